// Marking entries by a pattern of names, as users of other file managers
// do: '+' asks for a pattern ("*.jpg", "IMG_2024????.*"; the interpreter's
// '?' and '*', letters in either case alike) and marks every entry of the
// folder shown that it fits, '-' takes the marks of those entries away, and
// '*' turns the marks of the files over (folders keep theirs). The marks are
// then the selection as Space makes it: they follow their entries across new
// listings, and 'd', 'k' and 'v' act on them.
//
//     MarkByPattern();    // '+': a box asks "Markeren:", Enter marks
//     UnmarkByPattern();  // '-': "Niet meer markeren:"
//     InvertFileMarks();  // '*'
//
// The pattern is matched by dir itself ("dir /b /a" of the folder shown with
// the pattern as its last part), so that it fits exactly the names that dir,
// copy and the other commands take it for. A pattern with a separator, a
// colon or a double quote is no pattern of names and is refused with the
// bell; an empty one or Escape changes nothing.
#pragma once

void MarkByPattern();
void UnmarkByPattern();
void InvertFileMarks();
