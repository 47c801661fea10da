#include <string>

#include "app/state.h"
#include "app/tempfiles.h"
#include "console/boxes.h"
#include "console/input.h"
#include "console/messages.h"
#include "extras/extras.h"
#include "panel/draw.h"
#include "panel/split.h"
#include "platform/interp/command.h"
#include "platform/console/console.h"
#include "platform/files/files.h"
#include "platform/console/textcolumns.h"

namespace {

constexpr int BOX_WIDTH = 45;
constexpr int FIELD_WIDTH = 32;  // the longest label a drive takes

// What label wrote: the label after the first ": is " of its first line
// (empty for "has no label", "heeft geen naam" and anything else, so that
// the field never shows the label of another drive), and the serial number
// as the last nine characters of its second line.
void ReadLabelOutput(std::string& label, std::string& serial) {
  label.clear();
  serial.clear();
  TextFile* file = OpenTextRead(SlotFilePath(DESTINATION_TAIL));
  if (!file) return;
  std::string line;
  if (ReadTextLine(file, line)) {
    std::size_t at = line.find(": is ");
    if (at != std::string::npos) label = line.substr(at + 5);
  }
  if (ReadTextLine(file, line)) serial = line.size() > 9 ? line.substr(line.size() - 9) : line;
  CloseText(file);
}

// Row 1 as the panel draws it, over whatever label wrote there.
void DrawHeaderRow() {
  SetColors(11, 5);
  MoveCursor(1, 1);
  PutText(BuildHeaderLine());
  if (TextColumns(state.currentPath) < 55) {
    MoveCursor(1, 71);
    PutText("F1 = help");
  }
}

void DrawLabelBox(const std::string& label, const std::string& serial) {
  MoveCursor(5, KEEP);
  SetColors(15, 2);
  for (int row = 0; row < 5; ++row) {
    MoveCursor(KEEP, 18);
    PutLine(std::string(BOX_WIDTH, ' '));
  }
  MoveCursor(8, 21);
  PutText("Volumenummer: ");
  PutLine(serial);
  MoveCursor(6, 21);
  PutText("Label: ");
  SetColors(7, 0);
  PutLine(std::string(FIELD_WIDTH, ' '));
  MoveCursor(6, 28);
  PutLine(label);
  DrawShadow(19, 63, 6, 10, 8, 0);
}

// The typed label as one quoted word, so that nothing in it ('>', '|',
// '%temp%') can redirect or expand. A double quote cannot stand inside the
// quotes: it is closed, escaped and opened again, so that label sees the
// quote and refuses it rather than the line silently dropping it.
std::string QuotedLabel(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"^\"\"") : std::string(1, c);
  return quoted + "\"";
}

// label answers an empty line by asking whether to remove the present
// label; "j" says yes on a Dutch system, "y" on an English one.
void RemoveLabel() {
  TextFile* answers = OpenTextWrite(SlotFilePath(DESTINATION_TAIL));
  if (answers) {
    for (const char* line : {"", "j", "y"}) WriteTextLine(answers, line);
    CloseText(answers);
  }
  MoveCursor(1, 1);
  SetColors(11, 5);
  RunCommand("label<" + SlotFileInCommand(DESTINATION_TAIL) + ">nul");
}

}  // namespace

void VolumeLabelCommand() {
  MoveCursor(1, 1);
  SetColors(11, 5);
  RunCommand("echo.|label>" + SlotFileInCommand(DESTINATION_TAIL));
  DrawHeaderRow();
  std::string label, serial;
  ReadLabelOutput(label, serial);
  DrawLabelBox(label, serial);

  SetColors(7, 0);
  MoveCursor(6, 28);
  std::string text = InputLine();
  // A label refused (too long, a character no label holds) says so on the
  // header row until the next key.
  ForgetCommandMessage();
  if (!text.empty() && text.find_first_not_of(' ') == std::string::npos) {
    RemoveLabel();
  } else if (!text.empty()) {
    RunKeepingMessage("label " + QuotedLabel(text));
  }
  QueueBothHalves();  // the box reaches into the other half
  ShowCommandMessage();
  SetColors(7, 0);
  // The typed label must not reach the main loop's key tests: a label "x"
  // would otherwise end the program.
  state.currentKey = KeyCode(1, ' ');
}
