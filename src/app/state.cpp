#include "app/state.h"

// Zero-initialised before start-up runs; start-up sets every field it owns.
ProgramState state;
