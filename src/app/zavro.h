// The whole program run: start-up, the main loop, shutdown.
//
//     RunZavro({"C:\\Program", "Files"});   // never returns normally
#pragma once

#include <string>
#include <vector>

// Starts in the folder named by args joined by blanks and runs until Escape
// or 'x'; ends through EndProgram.
void RunZavro(const std::vector<std::string>& args);
