#include "app/settings.h"

#include <string>

#include "app/state.h"
#include "platform/files.h"

namespace {

std::string SettingsFile() { return GetEnv("appdata") + "\\Zavro.ini"; }

// The five values in the order of the file's lines.
std::string* HelperFields[] = {&state.helpers.zipTool, &state.helpers.rarTool,
                               &state.helpers.textEditor, &state.helpers.hexEditor,
                               &state.helpers.secondTextEditor};

const char* const DEFAULT_HELPERS[] = {"7za.exe", "UnRAR.exe", "Notepad.exe", "MOB.exe",
                                       "Notepad.exe"};

void WriteValues(const char* const* values) {
  TextFile* file = OpenTextWrite(SettingsFile());
  if (!file) return;
  for (int i = 0; i < 5; ++i) WriteTextLine(file, values[i]);
  CloseText(file);
}

}  // namespace

void LoadSettings() {
  TextFile* probe = OpenTextRead(SettingsFile());
  if (probe) {
    CloseText(probe);
  } else {
    WriteValues(DEFAULT_HELPERS);
  }
  for (std::string* field : HelperFields) field->clear();
  TextFile* file = OpenTextRead(SettingsFile());
  if (!file) return;
  for (std::string* field : HelperFields) {
    if (!ReadTextLine(file, *field)) {
      field->clear();
      break;
    }
  }
  CloseText(file);
}

void SaveSettings() {
  const char* values[5];
  for (int i = 0; i < 5; ++i) values[i] = HelperFields[i]->c_str();
  WriteValues(values);
}
