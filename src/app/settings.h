// The settings file: the five helper programs, one a line, in
// "<appdata>\Zavro.ini". Read once at start-up, written by the settings
// dialog only.
//
//     LoadSettings();                       // creates the file with defaults if needed
//     state.helpers.textEditor = "vim";
//     SaveSettings();
#pragma once

// Creates the file with the five defaults when it cannot be opened, then
// reads its first five lines into state.helpers (missing lines stay empty).
void LoadSettings();
// Writes the five values, each ended by CR LF.
void SaveSettings();
