// Internal to the two tree-copy engines (treecopy_posix.cpp,
// treecopy_win32.cpp and treeremove_win32.cpp): what they say and decide
// alike, whatever system they walk.
//
//     if (replace && !MayReplaceTarget(job, sameFile, targetIsFolder, readOnly, dstPath)) return !job.failed;
//     ...the copy gets its name...
//     ListCopied(job, shownRelative);
#pragma once

#include <string>

#include "platform/files/treecopy.h"

// "D:\x - <the interpreter's words for error>"
void ReportFailure(const std::string& systemPath, int error);
// ReportFailure, and the job stops; false.
bool Fail(TreeCopy& job, const std::string& systemPath, int error);
// The user stopped the work: the job ends without a message of its own.
bool Stopped(TreeCopy& job);
const char* CyclicCopyText();
// A FIFO, socket or device (on Windows also a link or junction the engine
// cannot copy as itself) is named and passed over; a move fails whole.
bool SkipSpecial(TreeCopy& job, const std::string& systemPath);
// Counts a copied file, and names it unless the job is quiet.
void ListCopied(TreeCopy& job, const std::string& shownRelative);
// Decides whether an existing target may be replaced; false with job.failed
// or job.declined set when it may not.
bool MayReplaceTarget(TreeCopy& job, bool sameFile, bool targetIsFolder, bool readOnly, const std::string& dstPath);
// A source that changed while it was copied: the job is incomplete, and a
// copy (not a move, which says so when it leaves the source) names it.
void ReportChangedWhileCopied(TreeCopy& job, const std::string& systemPath);
// A moved file left at its source because it changed since it was copied.
void ReportChangedSinceMoved(const std::string& systemPath);
// The message for a folder another volume is mounted on, which a removal
// leaves with what it holds.
void ReportMountStays(const std::string& systemPath);

// Scratch names: "zv~HOST~PID~N". Host and process tell a later copy which
// ones a killed copy left. No dot name, so that a hidden flag stored on the
// file is kept as a flag.
extern const char SCRATCH_PREFIX[];
// The host's name as a scratch name carries it (no separator, no '~').
std::string ScratchHostTag(std::string hostName);
std::string ScratchName(const std::string& hostTag, unsigned long process);
// The process a scratch name of this host carries; 0 for any other name.
unsigned long ScratchOwner(const std::string& name, const std::string& hostTag);
