// Internal to the file built-ins: long work (a tree copied, moved or
// removed) shows how far it is and can be stopped. Once the work has run
// quietMilliseconds (ShowWorkProgress), it shows the files and bytes done
// and the current name, a few times a second, in the place the program set
// for questions (AskQuestionsIn) or else on the header row; every key typed
// meanwhile is taken there, and Escape asks "Afbreken? (J/N)". After "J"
// WorkStopped is true until the next command (or, within a command group,
// until the group ends), and the work ends between two reads.
//
//     StartWork();                       // RunCommand does this
//     WorkOn(name);
//     while (more) { if (!WorkBytes(got)) return ECANCELED; }
//     WorkFileDone();
//     if (WorkStopped()) InterpError(StoppedText(done, "gekopieerd", "copied"));
//     EndWork();                         // RunCommand does this too
//
// The total comes from a count of the tree beside the work (WorkCount),
// advanced a few hundred entries at every report, so that it stays ahead of
// a removal walking the same tree; once it is whole the figures read
// "127 van 400 bestanden" and "x van y bytes".
#pragma once

#include <cstdint>
#include <string>

// The place a command's own box offers for the figures and the stop
// question: width columns of row from column, in white on background; row
// 0 gives it up (the questions' place, else the header row, again). A
// narrow place shows the files alone, or the bytes of a single file.
void ShowProgressIn(int row, int column, int width, int background);
// Resets the counters and the clock for a new command line.
void StartWork();
// The command line is done: a count not yet whole stops and lets go of the
// folders it holds open, so that none stays busy (a stick that cannot be
// unmounted) while the panel waits for the next key.
void EndWork();
// The entry now worked on; false once the work is stopped.
bool WorkOn(const char* name);
// Bytes done; false once the work is stopped.
bool WorkBytes(std::uint64_t bytes);
// One file done; false once the work is stopped.
bool WorkFileDone();
// One file counted (dir /s), without a look at the clock.
void WorkCounted(std::uint64_t bytes);
bool WorkStopped();
// Counts what the work will do at posixPath beside it: regular files and
// their bytes (copy, regularOnly) or every entry that is no folder (rd /s);
// folders only at the top unless recurse. No count where no progress is
// ever shown (zavro-cmd).
void WorkCount(const std::string& posixPath, bool recurse, bool regularOnly);
// The counted total once the count is whole and no smaller than what was
// done; -1 before that.
int WorkTotalFiles();
// The files done since the command began.
int WorkFilesDone();
// Ends a command group's stop (see BeginCommandGroup).
void SetWorkGroup(bool grouped);
// For tests: called at every report while progress is on, with the files
// done so far, so that a test types its keys in the middle of the work. A
// quiet time of 0 (ShowWorkProgress) also looks at the keys at every report.
extern void (*workReportHook)(int filesDone);

// "127 van 400 bestanden gekopieerd; afgebroken." (without "van 400"
// where the total is not known)
std::string StoppedText(int done, const char* dutchVerb, const char* englishVerb);
