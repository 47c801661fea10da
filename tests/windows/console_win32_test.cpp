// The Win32 console backend in-process, in a real console: what a present
// puts in the screen buffer's cells, keys and mouse events put in the
// console's input arriving as the program's keys, and what only a Windows
// console does (skipped under Wine with the reason). Run in a console:
// under Wine through tests/windows/console_wine_test.sh in a tmux pane.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/console/backend.h"
#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "platform/console/textcolumns.h"
#include "platform/files/files.h"
#include "platform/files/folderwatch.h"
#include "support/wine.h"

namespace {

bool HaveConsole() {
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info);
}

// The screen buffer the console shows now: the program's own once it runs.
HANDLE ActiveBuffer() {
  static HANDLE active = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  return active;
}

CHAR_INFO CellShown(int row, int column) {
  CHAR_INFO cell = {};
  SMALL_RECT region = {static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1), static_cast<SHORT>(column - 1),
                       static_cast<SHORT>(row - 1)};
  ReadConsoleOutputW(ActiveBuffer(), &cell, COORD{1, 1}, COORD{0, 0}, &region);
  return cell;
}

std::wstring RowShown(int row, int columns) {
  std::wstring text;
  for (int column = 1; column <= columns; ++column) text += CellShown(row, column).Char.UnicodeChar;
  return text;
}

INPUT_RECORD KeyRecord(bool down, WORD virtualKey, WORD scanCode, wchar_t character, DWORD state) {
  INPUT_RECORD record = {};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.wVirtualScanCode = scanCode;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

void Put(const INPUT_RECORD* records, DWORD count) {
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), records, count, &written));
  ASSERT_EQ(written, count);
}

class Win32Console : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveConsole()) GTEST_SKIP() << "needs a console for its input and output";
    _putenv_s("ZAVRO_CODEPAGE", "850");
    ChooseConsoleCodePage();
    SetColors(7, 1);
    ClearScreen();
    FlushScreen();
  }
};

}  // namespace

TEST_F(Win32Console, CellsHoldTheCharactersAndColoursWritten) {
  SetColors(14, 1);
  MoveCursor(3, 5);
  PutText("yellow \x89\xb3");  // the program's own ë and │
  FlushScreen();
  EXPECT_EQ(RowShown(3, 14), L"    yellow \u00EB\u2502 ");
  EXPECT_EQ(CellShown(3, 5).Attributes & 0xFF, 14 + 16 * 1);
  EXPECT_EQ(CellShown(3, 20).Attributes & 0xFF, 7 + 16 * 1);
  EXPECT_EQ(GetConsoleOutputCP(), 850u) << "the console takes the program's code page while it runs";
}

// A present writes the rows that changed and no other; a repaint (Ctrl+L)
// writes them all, whatever else wrote into the buffer.
TEST_F(Win32Console, OnlyChangedRowsAreWrittenAndARepaintWritesAll) {
  DWORD written = 0;
  WriteConsoleOutputCharacterW(ActiveBuffer(), L"Z", 1, COORD{0, 19}, &written);
  MoveCursor(5, 1);
  PutText("row five");
  FlushScreen();
  EXPECT_EQ(RowShown(5, 8), L"row five");
  EXPECT_EQ(CellShown(20, 1).Char.UnicodeChar, L'Z') << "an unchanged row was written again";
  INPUT_RECORD ctrlL = KeyRecord(true, 'L', 38, 12, LEFT_CTRL_PRESSED);
  Put(&ctrlL, 1);
  EXPECT_EQ(PollKey(), "") << "Ctrl+L is the console's own";
  EXPECT_EQ(CellShown(20, 1).Char.UnicodeChar, L' ') << "Ctrl+L did not draw the whole screen";
}

TEST_F(Win32Console, KeyEventsArriveAsTheProgramsKeysWithShift) {
  INPUT_RECORD records[] = {
      KeyRecord(true, VK_SHIFT, 42, 0, SHIFT_PRESSED),      KeyRecord(true, VK_DOWN, 80, 0, SHIFT_PRESSED),
      KeyRecord(false, VK_DOWN, 80, 0, SHIFT_PRESSED),      KeyRecord(false, VK_SHIFT, 42, 0, 0),
      KeyRecord(true, VK_F1, 59, 0, 0),                     KeyRecord(true, 'X', 45, L'x', LEFT_ALT_PRESSED),
      KeyRecord(true, VK_OEM_1, 39, L'\u00EB', 0),
  };
  Put(records, 5 + 2);
  EXPECT_EQ(WaitKey(), KEY_DOWN);
  EXPECT_TRUE(IsShiftDown());
  EXPECT_EQ(WaitKey(), KEY_F1);
  EXPECT_FALSE(IsShiftDown());
  EXPECT_EQ(WaitKey(), KeyCode("\xff" "-"));  // Alt+x: the x key's scan code, 45
  EXPECT_EQ(WaitKey(), "\x89");
}

TEST_F(Win32Console, MouseEventsArriveAsMouseKeysWithTheirCell) {
  INPUT_RECORD records[3] = {};
  for (INPUT_RECORD& record : records) {
    record.EventType = MOUSE_EVENT;
    record.Event.MouseEvent.dwMousePosition = COORD{11, 4};
  }
  records[0].Event.MouseEvent.dwButtonState = FROM_LEFT_1ST_BUTTON_PRESSED;
  records[1].Event.MouseEvent.dwButtonState = 0;
  records[2].Event.MouseEvent.dwButtonState = static_cast<DWORD>(-120) << 16;
  records[2].Event.MouseEvent.dwEventFlags = MOUSE_WHEELED;
  Put(records, 2);
  EXPECT_EQ(PollKey(), "") << "a box waiting for its answer sees no mouse";
  Put(records, 3);
  EXPECT_EQ(WaitKeyOrMouse(), KEY_MOUSE_CLICK);
  int row = 0;
  int column = 0;
  GetMousePosition(row, column);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(column, 12);
  EXPECT_EQ(WaitKeyOrMouse(), KEY_WHEEL_DOWN);
}

TEST_F(Win32Console, SetConsoleSizeChangesTheWindow) {
  if (UnderWine()) GTEST_SKIP() << "Wine's console in a terminal takes no size from the program and sends no resize events";
  int rows = GetConsoleRows();
  SetConsoleSize(80, 34);
  EXPECT_EQ(GetConsoleRows(), 34);
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(GetConsoleScreenBufferInfo(ActiveBuffer(), &info));
  EXPECT_EQ(info.srWindow.Bottom - info.srWindow.Top + 1, 34);
  EXPECT_EQ(info.dwSize.Y, 34) << "no rows below the window";
  SetConsoleSize(80, rows);
  TakeTerminalResize();
  EXPECT_EQ(GetConsoleRows(), rows);
}

TEST_F(Win32Console, AWideCharacterFillsTwoCells) {
  if (UnderWine()) GTEST_SKIP() << "Wine's console shows a wide character in one cell";
  _putenv_s("ZAVRO_CODEPAGE", "65001");
  ChooseConsoleCodePage();
  MoveCursor(2, 1);
  PutText("\xe6\xbc\xa2x");  // 漢x
  FlushScreen();
  EXPECT_EQ(CellShown(2, 1).Char.UnicodeChar, L'\u6F22');
  EXPECT_NE(CellShown(2, 1).Attributes & COMMON_LVB_LEADING_BYTE, 0);
  EXPECT_NE(CellShown(2, 2).Attributes & COMMON_LVB_TRAILING_BYTE, 0);
  EXPECT_EQ(CellShown(2, 3).Char.UnicodeChar, L'x');
}

// The wait for a key ends for a change in a folder the panel shows too.
TEST_F(Win32Console, AChangeInAWatchedFolderEndsTheWait) {
  wchar_t temp[MAX_PATH + 1];
  ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
  // A folder of the test's own right below the temp folder's drive root:
  // the folders above a watched one are watched too, and in the temp folder
  // every test program running beside this one makes and removes its
  // sandbox, which would end the wait before the change.
  std::wstring folder;
  for (int made = 1; folder.empty(); ++made) {
    std::wstring name = std::wstring(temp, 3) + L"zavro-watched-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(made);
    if (CreateDirectoryW(name.c_str(), nullptr)) {
      folder = name;
    } else {
      ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    }
  }
  ReloadEnvironment();
  std::string path(folder.begin(), folder.end());  // the drive root's path is plain ASCII here
  WatchFolder(0, path);
  ASSERT_TRUE(FolderWatchedInFull(0));
  EXPECT_FALSE(BackendWaitInput(FolderWatchDescriptor(), 0));
  std::wstring file = folder + L"\\nieuw.txt";
  CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  EXPECT_TRUE(BackendWaitInput(FolderWatchDescriptor(), 10000)) << "the change did not end the wait";
  ExpectWatchEvents();
  EXPECT_TRUE(FolderChangeReported(0));
  StopWatching(0);
  DeleteFileW(file.c_str());
  RemoveDirectoryW(folder.c_str());
}
