// Finding an entry by typing its name ('z' in the panel): a prompt on the
// header row, and each typed character moves the cursor to the first entry
// at or below it (round to the top) whose name begins with the text typed,
// else to the first whose name holds it, letters in either case alike.
//
//     JumpToName();   // Enter keeps the cursor there, Escape puts it back
//
// Down and Up go to the next and previous entry the text fits; Backspace
// takes a character back, and the cursor back to where the shorter text
// led. A character no name fits is refused with the bell.
#pragma once

void JumpToName();
