// Typed paths as a shell user types them, in the fields that take a folder
// or a destination ('\', and the destinations of 'k' "3" and 'v' "2"): "~"
// and "~\..." (or "~/...") stand for the home folder, and Tab completes the
// folder or name being typed.
//
//     std::string entry = WithHomeFolder(InputLineInRow(true));   // "~\Werk" -> "C:\home\anna\Werk"
//
//     std::vector<std::string> candidates;
//     std::string head = CompletedPath("C:\\Da", candidates);    // "C:\Data\"
//
// A name is completed case-blind, as the system finds names; names
// beginning with a dot only when the typed part does. One candidate is
// taken whole, a folder with a "\" after it; several give their longest
// common start, and candidates holds them all (folders with their "\") for
// a second Tab to list.
#pragma once

#include <string>
#include <vector>

std::string WithHomeFolder(const std::string& typed);
std::string CompletedPath(const std::string& head, std::vector<std::string>& candidates);
// Writes the candidates in columns on the rows firstRow to the last but one
// (in the current colours), as many as fit, "..." when some did not.
void ShowCandidates(int firstRow, const std::vector<std::string>& candidates);
