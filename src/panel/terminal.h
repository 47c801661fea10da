// The panel's habits of a terminal program: a shell a key away and the
// mouse. Each is a command of the main loop's key dispatch, run with the
// key in state.currentKey:
//
//     if (state.currentKey == KEY_CTRL_O) ShellCommand();
//     if (IsMouseKey(state.currentKey)) PanelMouseCommand();
#pragma once

// Ctrl+O: the terminal goes to the user's shell, started in the folder
// shown; when it ends, the panel comes back and lists its folder afresh.
void ShellCommand();
// A mouse event (GetMousePosition tells its cell): the wheel moves the
// cursor three rows; a click on a listed row puts the cursor there, a
// double click then acts as Enter; a click on the other half of a split
// screen makes it active, as Tab does. Anywhere else it does nothing.
void PanelMouseCommand();
