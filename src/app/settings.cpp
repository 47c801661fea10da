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
bool settingsFileUnusable = false;  // because the file is not a file that can be read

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
  settingsFileUnusable = false;
  // A fresh account may lack the settings folder itself: it is made first.
  bool folderThere = SettingsFileThere() || MakeSettingsFolder();
  // Only where nothing has the name: an entry that cannot be read (a file
  // the user may only write, say) keeps what it holds.
  if (!SettingsFileThere() && folderThere && !FileExists(SettingsFile())) WriteValues(DEFAULT_HELPERS);
  for (std::string* field : HelperFields) field->clear();
  TextFile* file = OpenTextRead(SettingsFile());
  if (!file) {
    for (int i = 0; i < 5; ++i) *HelperFields[i] = DEFAULT_HELPERS[i];
    settingsUnsaved = true;
    // Something under the file's name (a folder, a FIFO, a link to a
    // device, a file it may not read) stays as it is.
    settingsFileUnusable = folderThere && FileExists(SettingsFile());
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

bool SettingsFileUnusable() { return settingsFileUnusable; }

void SaveSettings() {
  const char* values[5];
  for (int i = 0; i < 5; ++i) values[i] = HelperFields[i]->c_str();
  WriteValues(values);
}
