// The settings file: the five helper programs, one a line, in
// "<appdata>\Zavro.ini". Read once at start-up, written by the settings
// dialog only.
//
//     LoadSettings();                       // creates the file with defaults if needed
//     state.helpers.textEditor = "vim";
//     SaveSettings();
#pragma once

// Creates the file with the five defaults when it cannot be opened (its
// folder too, when that is missing), then reads its first five lines into
// state.helpers (missing lines stay empty). When no file can be made the
// defaults hold in memory, and SettingsUnsaved says so.
void LoadSettings();
// True when the last LoadSettings found no settings file and could make none.
bool SettingsUnsaved();
// Writes the five values, each ended by CR LF.
void SaveSettings();
