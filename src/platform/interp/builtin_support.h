// Internal to the file built-ins (dir, copy, xcopy, move, rd, md, attrib,
// label, chkdsk, start and external programs): the pieces they share. The
// tree-copy engine (treecopy.h), the questions (questions.h) and the
// interpreter's messages (wintexts.h) have headers of their own, included
// here; this one adds the names a typed path or destination stands for.
//
//     std::string landing;
//     if (LandingPath(destination, srcPath, landing)) CopyEntry(job, srcPath, landing);
//     out += CountLine(job.filesCopied, "bestand(en) gekopieerd.", "File(s) copied.");
#pragma once

#include <cstdint>
#include <string>

#include "platform/interp/interp.h"
#include "platform/interp/questions.h"
#include "platform/files/treecopy.h"
#include "platform/interp/wintexts.h"

// How the user sees an entry in a message: its Windows path, or at least its
// shown name when it lies outside every drive.
std::string ShownPath(const std::string& posixPath);

// The last component of a POSIX path and the folder before it ("/" for a
// top-level entry).
std::string BaseName(const std::string& posixPath);
std::string ParentPath(const std::string& posixPath);
std::string JoinPath(const std::string& folder, const std::string& name);
// A typed Windows path cut before its last name ("D:\X\", "D:", "" for a
// bare name) and that name ("" for a root); separators at the end are
// passed over.
void SplitLastName(const std::string& winPath, std::string& folder, std::string& name);
// The real name a typed last name stands for when it is the source's shown
// form holding '?' ("??.txt" for "文件.txt"), or that form with the copy mark
// ("??(Kopie).txt"); "" otherwise.
std::string RealNameFor(const std::string& typedName, const std::string& srcPath);
// True unless a typed name holds a character Windows forbids in names
// (* ? " < > | : and the control characters): no new entry may be made with
// one, so that none can show like a neighbour.
bool NameAllowed(const std::string& typedName);
// The existing entry a typed destination names. Its last name is taken
// exactly, as for any entry a command may replace; only a folder that
// merely takes the source in under the source's own name (entersFolder)
// may also be found case-blind, never by a pattern. False when there is
// none.
bool FindDestination(const std::string& destination, bool entersFolder, std::string& posixPath);
// The entry a typed destination of copy, xcopy or move names. A last name
// RealNameFor maps stands for that real name; otherwise an existing entry is
// found by FindDestination (a folder entered), and a new name is taken as
// typed. exists tells which. False, with the message given, when
// the folder before the last name is missing or a new name is forbidden.
bool ResolveDestination(const std::string& destination, const std::string& srcPath, std::string& posixPath,
                        bool& exists);
// Where a copy or move of srcPath to the typed destination lands: inside an
// existing folder under the source's own name, else the destination itself.
// False, with the message given, when it cannot.
bool LandingPath(const std::string& destination, const std::string& srcPath, std::string& landing);
// The same for a destination ResolveDestination has resolved already.
bool LandingIn(const std::string& destination, const std::string& srcPath, const std::string& destPath,
               bool exists, std::string& landing);
// True when the Windows path names a folder by its form ("D:\", "x\").
bool EndsInSeparator(const std::string& winPath);
// True when inner is outer or lies inside it, comparing resolved folders.
bool IsInsideOrSame(const std::string& inner, const std::string& outer);

// True for "/" and for the root of a mapped drive: never moved or removed.
bool IsDriveRoot(const std::string& posixPath);

// Makes the folder winPath and any missing folders before it. existed tells
// that the last one was already there. posixPath is the folder's POSIX path.
// lastName, when given, is the real name of the last folder (RealNameFor).
// A new folder whose name is forbidden is refused with
// the message.
bool MakeFolders(const std::string& winPath, std::string& posixPath, bool& existed,
                 const std::string& lastName = "");

// A figure as dir writes it and the screen shows it: 34.893.824 (a blank
// or other separator as given; English output writes ",").
std::string FormatNumber(std::int64_t value, char separator);
