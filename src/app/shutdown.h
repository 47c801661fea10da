// Shutdown: frees the instance slot and leaves the exit batch (and its
// POSIX companion) with which the shell can follow the user to the folder
// last shown after 'x'.
//
//     MainLoop();
//     Shutdown();   // never returns
#pragma once

[[noreturn]] void Shutdown();

// The exit batch's lines for state.currentKey and state.currentPath.
void WriteExitBatch();
