// What a console backend provides to the grid (console.cpp). Exactly one
// backend is linked into a program: terminal_backend.cpp or
// virtual_backend.cpp. Internal to src/platform.
#pragma once

#include <string>

#include "platform/keys.h"

// Called once before the first console operation; returns the backend's row
// count (at most 121 rows are used).
int BackendOpen();
// The grid changed; the backend may show it now or at the next Present.
void BackendPresent();
// The next decoded key or "", and whether Shift was held with it.
KeyCode BackendPollKey(bool& shift);
bool BackendKeyWaiting();
void BackendPause(int milliseconds);
// Asks the terminal for a new size; returns the row count now in force.
int BackendSetSize(int columns, int rows);
void BackendBeginExternal();
void BackendEndExternal();
[[noreturn]] void BackendEnd(int exitCode);
