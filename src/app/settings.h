// The settings file: the five helper programs, one a line, in
// "<appdata>\Zavro.ini". Read once at start-up, written by the settings
// dialog only.
//
//     LoadSettings();                       // creates the file with defaults if needed
//     state.helpers.textEditor = "vim";
//     SaveSettings();
#pragma once

// Creates the file with the five defaults when nothing has its name (its
// folder too, when that is missing), then reads its first five lines into
// state.helpers (missing lines stay empty). When no file can be made the
// defaults hold in memory, and SettingsUnsaved says so.
void LoadSettings();
// True when the last LoadSettings found no settings file and could make none.
bool SettingsUnsaved();
// True when that was because the file's name is taken by something that is
// no file it can read (a folder, a FIFO, a link to a device, a file without
// read permission); it is left as it is.
bool SettingsFileUnusable();
// Writes the five values, each ended by CR LF.
void SaveSettings();
