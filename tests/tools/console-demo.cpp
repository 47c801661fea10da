// A small program on the terminal console for the terminal tests and the
// output benchmark: coloured text at known places, the program's own
// characters, and every key typed shown by name until "q" ends it. "H"
// hands the terminal to a shell command and back; "A", "S" and "T" end the
// program by abort, a segmentation fault and SIGTERM.
//
//     console-demo                  interactive
//     console-demo --bench FILE     draws into FILE and prints byte counts
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console/backend.h"
#include "platform/console/console.h"

namespace {

struct KeyName {
  int code;
  const char* name;
};

const KeyName TWO_BYTE_NAMES[] = {
    {'H', "Up"},      {'P', "Down"},     {'K', "Left"},     {'M', "Right"},   {'G', "Home"},
    {'O', "End"},     {'I', "PgUp"},     {'Q', "PgDn"},     {'R', "Ins"},     {'S', "Del"},
    {';', "F1"},      {'<', "F2"},       {'=', "F3"},       {'>', "F4"},      {'?', "F5"},
    {'@', "F6"},      {'A', "F7"},       {'B', "F8"},       {'C', "F9"},      {'D', "F10"},
    {0x85, "F11"},    {0x86, "F12"},     {'s', "C-Left"},   {'t', "C-Right"}, {'w', "C-Home"},
    {'u', "C-End"},   {'v', "C-PgDn"},   {0x84, "C-PgUp"},  {0x8d, "C-Up"},   {0x91, "C-Down"},
    {0x0f, "S-Tab"},  {'T', "S-F1"},     {']', "S-F10"},
};

std::string NameOf(const KeyCode& key) {
  // A character the code page lacks, or any past ASCII on a UTF-8 console.
  if (IsCharacterKey(key)) return "char '" + key.substr(1) + "'";
  if (key.size() == 2) {
    int code = static_cast<unsigned char>(key[1]);
    for (const KeyName& named : TWO_BYTE_NAMES) {
      if (named.code == code) return named.name;
    }
    return "scan " + std::to_string(code);
  }
  int byte = static_cast<unsigned char>(key[0]);
  switch (byte) {
    case 13: return "Enter";
    case 27: return "Esc";
    case 9: return "Tab";
    case 8: return "BS";
    case 32: return "Space";
    default: break;
  }
  if (byte < 32) return std::string("C-") + static_cast<char>('a' + byte - 1);
  return "'" + key + "'";
}

std::string Padded(const std::string& text, size_t width) {
  return text.size() >= width ? text.substr(0, width) : text + std::string(width - text.size(), ' ');
}

void DrawScreen() {
  SetBackground(1);
  ClearScreen();
  SetColors(11, 5);
  MoveCursor(1, 1);
  PutText(Padded(" Console demo", 80));
  SetColors(14, 1);
  MoveCursor(3, 5);
  PutText("yellow on blue");
  SetColors(12, 0);
  MoveCursor(4, 5);
  PutText("light red on black");
  SetColors(15, 1);
  MoveCursor(6, 5);
  PutText("chars: \x89 \x82 \xb3");  // the program's own ë é │
  MoveCursor(8, 5);
  PutText("press keys, q ends");
}

// A panel-like screen with the cursor bar on bodyRow.
void DrawPanel(int barRow) {
  SetBackground(1);
  ClearScreen();
  SetColors(11, 5);
  MoveCursor(1, 1);
  PutText(Padded(" Map van C:\\Data\\", 80));
  for (int row = 2; row <= 24; ++row) {
    SetColors(15, row == barRow ? 3 : 1);
    MoveCursor(row, 1);
    PutText(Padded(" bestand" + std::to_string(row) + ".txt      12.345  15-12-2026  04:31", 80));
  }
  SetColors(0, 3);
  MoveCursor(25, 1);
  PutText(Padded(" 23 bestanden    1.234.567 bytes vrij", 80));
  MoveCursor(1, 1);
}

int Bench(const std::string& path) {
  BackendOpenMeasured(path, 25);
  SetCursorVisible(false);
  DrawPanel(5);
  FlushScreen();
  long firstFrame = BackendBytesWritten();
  DrawPanel(6);
  FlushScreen();
  long twoRows = BackendBytesWritten() - firstFrame;
  long before = BackendBytesWritten();
  BeginExternalProgram();
  EndExternalProgram();
  long fullRepaint = BackendBytesWritten() - before;
  std::printf("terminal bytes, first frame with set-up: %ld\n", firstFrame);
  std::printf("terminal bytes, cursor bar moved (two rows changed): %ld (target under 1024: %s)\n", twoRows,
              twoRows < 1024 ? "met" : "MISSED");
  std::printf("terminal bytes, full repaint of 80 x 25 cells: %ld\n", fullRepaint);
  std::fflush(stdout);
  EndProgram(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--bench") return Bench(argv[2]);
  DrawScreen();
  int count = 0;
  for (;;) {
    KeyCode key = WaitKey();
    bool shift = IsShiftDown();
    if (key == "q") EndProgram(0);
    if (key == "A") std::abort();
    if (key == "S") std::raise(SIGSEGV);
    if (key == "T") std::raise(SIGTERM);
    if (key == "H") {
      BeginExternalProgram();
      int ignored = std::system("echo handed over; read line");
      (void)ignored;
      EndExternalProgram();
    }
    ++count;
    SetColors(15, 1);
    MoveCursor(10, 5);
    PutText(Padded("key " + std::to_string(count) + ": " + NameOf(key) + (shift ? " +Shift" : ""), 60));
  }
}
