// Start-up: everything between the program's start and its first panel.
//
//     StartUp({"C:\\Program", "Files"});   // then MainLoop()
//
// Stops with a message when the temp or settings folder cannot serve or the
// terminal cannot show the program, before anything is claimed; then claims
// an instance slot (or ends silently when all ten are held), loads
// the settings, measures the console, finds the column where dir prints
// names, enters the start folder and fills the state record. Every field is
// set afresh, so a second run in one process starts clean.
#pragma once

#include <string>
#include <vector>

void StartUp(const std::vector<std::string>& args);

// The claim of a slot on its own: the first slot without a file whose lock
// is free, else the oldest slot file whose copy is gone (its files are
// removed); false when every slot's lock is held. Sets state.slotDigit.
// The files of every other slot whose copy is gone (a copy killed leaves
// them) are removed too.
bool ClaimSlot();
