#include "panel/layout.h"

#include "app/state.h"
#include "platform/console/console.h"
#include "platform/files/files.h"

bool FullWidthAsked() { return GetEnv("ZAVRO_COLUMNS") == "full"; }

bool UsePanelWidth() { return UseTerminalWidth(state.fullWidth == 1); }

void ToggleFullWidth() { state.fullWidth = 1 - state.fullWidth; }

int PanelColumns() { return GetConsoleColumns(); }

int AskedColumns() { return state.fullWidth == 1 ? GetTerminalColumns() : SCREEN_COLUMNS; }

bool WidePanel() { return PanelColumns() > SCREEN_COLUMNS; }

namespace {

// The divider takes two columns; an odd width gives the right half the extra one.
int LeftHalfColumns() { return (PanelColumns() - 2) / 2; }

}  // namespace

int HalfColumns(int half) { return half == 0 ? LeftHalfColumns() : PanelColumns() - 2 - LeftHalfColumns(); }

int HalfOffset(int half) { return half == 0 ? 0 : LeftHalfColumns() + 2; }
