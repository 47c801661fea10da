// The terminal backend; until it draws, programs on it stop at once.
#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"

int BackendOpen() {
  std::fputs("zavro: the terminal console is not available yet\n", stderr);
  std::exit(1);
}
void BackendPresent() {}
KeyCode BackendPollKey(bool&) { return ""; }
bool BackendKeyWaiting() { return false; }
void BackendPause(int) {}
void BackendBell() {}
int BackendSetSize(int, int rows) { return rows; }
void BackendBeginExternal() {}
void BackendEndExternal() {}
void BackendEnd(int exitCode) { std::exit(exitCode); }
void BackendOpenMeasured(const std::string&, int) {}
long BackendBytesWritten() { return 0; }
