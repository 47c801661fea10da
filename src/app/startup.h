// Start-up: everything between the program's start and its first panel.
//
//     StartUp({"C:\\Program", "Files"});   // then MainLoop()
//
// Claims an instance slot (or ends silently when all ten are held), loads
// the settings, measures the console, finds the column where dir prints
// names, enters the start folder and fills the state record. Every field is
// set afresh, so a second run in one process starts clean.
#pragma once

#include <string>
#include <vector>

void StartUp(const std::vector<std::string>& args);

// The slot steps on their own: the clean-up of files left by copies that
// ended without shutdown, and the claim of the first free slot (false when
// none is free). ClaimSlot sets state.slotDigit.
void CleanUpStaleSlots();
bool ClaimSlot();
