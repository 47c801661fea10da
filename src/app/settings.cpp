#include "app/settings.h"

#include <string>

#include "app/state.h"
#include "platform/files/files.h"
#include "platform/files/session.h"

namespace {

// "" when appdata names no folder on a drive (yet): the file is never put
// anywhere else.
std::string SettingsFile() {
  std::string folder = GetEnv("appdata");
  return folder.empty() ? "" : folder + "\\Zavro.ini";
}

// The five values in the order of the file's lines.
std::string* HelperFields[] = {&state.helpers.zipTool, &state.helpers.rarTool,
                               &state.helpers.textEditor, &state.helpers.hexEditor,
                               &state.helpers.secondTextEditor};

const char* const DEFAULT_HELPERS[] = {"7za.exe", "UnRAR.exe", "Notepad.exe", "MOB.exe",
                                       "Notepad.exe"};

bool settingsUnsaved = false;  // the defaults hold in memory only

void WriteValues(const char* const* values) {
  TextFile* file = OpenTextWrite(SettingsFile());
  if (!file) return;
  for (int i = 0; i < 5; ++i) WriteTextLine(file, values[i]);
  CloseText(file);
}

bool SettingsFileThere() {
  TextFile* probe = OpenTextRead(SettingsFile());
  if (probe) CloseText(probe);
  return probe != nullptr;
}

}  // namespace

void LoadSettings() {
  settingsUnsaved = false;
  // A fresh account may lack the settings folder itself: it is made first.
  if (!SettingsFileThere() && MakeSettingsFolder()) WriteValues(DEFAULT_HELPERS);
  for (std::string* field : HelperFields) field->clear();
  TextFile* file = OpenTextRead(SettingsFile());
  if (!file) {
    for (int i = 0; i < 5; ++i) *HelperFields[i] = DEFAULT_HELPERS[i];
    settingsUnsaved = true;
    return;
  }
  for (std::string* field : HelperFields) {
    if (!ReadTextLine(file, *field)) {
      field->clear();
      break;
    }
  }
  CloseText(file);
}

bool SettingsUnsaved() { return settingsUnsaved; }

void SaveSettings() {
  const char* values[5];
  for (int i = 0; i < 5; ++i) values[i] = HelperFields[i]->c_str();
  WriteValues(values);
}
