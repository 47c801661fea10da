#include "app/state.h"

#include <cstdlib>
#include <new>

// Zero-initialised before start-up runs; start-up sets every field it owns.
ProgramState state;

namespace {

// While the program is assembled, the weak stand-ins define the record too,
// and both definitions register its destructor: at exit it runs twice. A
// fresh record (empty strings own no memory) between the two makes the
// second one harmless, in whichever order they run. Remove this with the
// stand-ins.
void RenewStateAtExit() { new (&state) ProgramState(); }

const int renewRegistered = std::atexit(RenewStateAtExit);

}  // namespace
