// A command acts on exactly the entry the screen showed. The entry under the
// cursor and the selected entries carry the identity (device and inode) they
// were listed with, the clipboard's entries the identity they had when 'k' or
// 'v' put them there. Before a command acts, and again after its questions,
// it asks here; an entry that is gone, or is another file by now (removed and
// made again, a file become a folder, a name that no longer names one entry),
// fails the check, which says so on the header row in the interpreter's words
// with the panel listed again, and the command does nothing.
//
//     if (!CursorEntryUnchanged()) return;   // message shown, panel listed
//     RunKeepingMessage("rd /s /q " + Quoted(EntryName(state.currentLine)));
//
//     state.clipboard = state.currentPath + name;
//     KeepClipboardIdentities();             // 'k' "1": the listed identity
//     ...
//     if (!ClipboardUnchanged()) return;     // 'p'
#pragma once

#include <string>

inline constexpr const char* ENTRY_GONE_TEXT = "Het systeem kan het opgegeven bestand niet vinden.";

// The entry under the cursor (state.currentLine, state.currentIdentity).
bool CursorEntryUnchanged();
// Every selected entry of the listing ("." and ".." left out).
bool SelectionUnchanged();
// Every entry of the clipboard.
bool ClipboardUnchanged();

// The clipboard's identities: from the entry under the cursor (one entry),
// from the selected lines (a list collected from the selection), or as the
// entries stand on disk now (copies the command has just made).
void KeepCursorIdentityForClipboard();
void KeepSelectionIdentitiesForClipboard();
void KeepClipboardIdentitiesFromDisk();

// What the screen showed when a key was typed before a change the watch
// reported was drawn: the entry under the cursor and the selected entries.
// After the drawing, a key that acts on entries goes on only while they
// are the same entries (name and identity); else the header row says
// "Map is gewijzigd; kijk opnieuw." and the bell sounds once.
//
//     NoteShownEntries();            // the key is held, the folder listed again
//     ...
//     if (!ShownEntriesUnchanged()) return;   // said so; the command does nothing
inline constexpr const char* FOLDER_CHANGED_TEXT = "Map is gewijzigd; kijk opnieuw.";
void NoteShownEntries();
bool ShownEntriesUnchanged();

// A key that comes just after the screen changed by itself cannot have been
// aimed at what the change put there: a person needs about a quarter of a
// second to notice a change and more to read a name. After each drawing
// the main loop tells what the half showed, and whether a change from
// outside (the folder watch, the timer) caused the drawing; for a command
// that changes, copies, moves or opens entries it asks whether the entries
// it acts on were shown long enough: not when a drawing from outside less
// than CHANGE_SEEN_MILLISECONDS ago put another entry under the cursor,
// changed the selection, or changed the row the cursor went to since (a
// click). Then it says FOLDER_CHANGED_TEXT and rings, and the command does
// nothing; the same key a moment later acts.
//
//     DrawPanel();
//     NoteDrawing(DrawingChangeAsked());
//     ...
//     if (KeyIsLetter('d') && !ChangeSeenLongEnough()) return;
inline constexpr long long CHANGE_SEEN_MILLISECONDS = 1000;
void NoteDrawing(bool fromOutside);
bool ChangeSeenLongEnough();

// The message of a failed check, on the header row over the panel listed
// again, until the next key (which stays for the main loop).
void SayEntryGone();
