// The terminal backend: the grid drawn with ncursesw on the alternate
// screen, keys read as raw bytes and decoded by keydecode. The only file that
// includes curses.
//
// Curses starts and ends the terminal's screen and holds its modes; the
// frames are the program's own: only the cells that changed since the last
// present are sent, rows that moved are scrolled rather than written again,
// and a frame goes out in one write, so a cursor move in a panel costs two
// rows of output and one system call.
// The program's headers come first: curses defines KEY_UP and the like as
// macros, which would clash with the program's own key constants.
#include "platform/console/backend.h"
#include "platform/console/codepage.h"
#include "platform/console/console.h"
#include "platform/console/keydecode.h"
#include "platform/files/files.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cwchar>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>

namespace {

// Boxes need 80 columns; fewer rows than this leave nothing to browse in.
constexpr int MIN_TERMINAL_ROWS = 10;

// Written by the signal handlers, which may not call curses: stop the
// mouse reports and the bracketed paste, reset the attributes, show the
// cursor, leave the alternate screen.
const char RESTORE_SEQUENCE[] = "\x1b[?1006l\x1b[?1000l\x1b[?2004l\x1b[0m\x1b[?25h\x1b[?1049l";
// Back from a suspension: the alternate screen again (the grid is repainted
// at the next present).
const char RETURN_SEQUENCE[] = "\x1b[?1049h";
// xterm's mouse reports of presses, releases and the wheel, in the SGR form.
const char MOUSE_ON_SEQUENCE[] = "\x1b[?1000h\x1b[?1006h";
const char MOUSE_OFF_SEQUENCE[] = "\x1b[?1006l\x1b[?1000l";
// The bracketed paste: the terminal marks what is pasted, so that pasted
// text never acts as keys (keydecode.h). A terminal without it ignores it.
const char PASTE_ON_SEQUENCE[] = "\x1b[?2004h";
const char PASTE_OFF_SEQUENCE[] = "\x1b[?2004l";

bool cursesRunning = false;
volatile sig_atomic_t handedOver = 0;  // an external program has the terminal
volatile sig_atomic_t mouseOn = 0;     // the terminal sends mouse reports
volatile sig_atomic_t pasteOn = 0;     // the terminal brackets pastes
volatile sig_atomic_t continued = 0;   // back from a stop: the terminal shows something else
volatile sig_atomic_t framing = 0;     // a frame is being written
volatile sig_atomic_t suspendAfterFrame = 0;  // the suspend key came while it was
volatile sig_atomic_t suspendAfterExternal = 0;  // a stop came while another program had the terminal
struct termios programTermios;         // the program's modes, kept over a stop
bool measuring = false;      // drawing into a file for the benchmark
int measuredRows = 25;
FILE* measureFile = nullptr;
struct termios savedTermios;
volatile sig_atomic_t terminalTaken = 0;
volatile sig_atomic_t terminalResized = 0;
int resizedRows = 0;         // the new row count, until the console takes it

int colorMode = 0;  // 16, 8 or 0 colours in use

// What stdscr holds, to hand curses only the cells that changed.
std::vector<ConsoleCell> shownCells;
int shownRows = 0;
int shownColumns = 0;
bool shownValid = false;
bool shownCursorVisible = true;
int shownCursorRow = 0;     // where the last frame left the cursor
int shownCursorColumn = 0;
unsigned long shownGeneration = 0;

KeyDecoder decoder;
DecodedKeys decoded;  // decoded keys not yet handed out, and the last mouse key's cell
long lastByteMilliseconds = 0;

void RestoreTerminalFromSignal() {
  if (!terminalTaken) return;
  ssize_t ignored = write(STDOUT_FILENO, RESTORE_SEQUENCE, sizeof RESTORE_SEQUENCE - 1);
  (void)ignored;
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
}

// Ctrl+C, SIGTERM, SIGHUP, crashes and every other signal that ends a
// process (SIGUSR1, SIGALRM, SIGXCPU ...): the terminal back as it was and
// the files made among others' gone, then the signal's own end, without the
// rest of the program's clean-up.
void EndingSignal(int signalNumber) {
  RestoreTerminalFromSignal();
  RemoveFilesAtEnd();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// A byte in this pipe wakes the wait for a key when a signal came: a
// resize or the return from a stop, so that the wait never sleeps through
// one that came just before it began.
int wakePipe[2] = {-1, -1};

void WakeWaiter() {
  if (wakePipe[1] < 0) return;
  ssize_t ignored = write(wakePipe[1], "!", 1);
  (void)ignored;
}

void ResizeSignal(int) {
  int savedErrno = errno;
  terminalResized = 1;
  WakeWaiter();
  errno = savedErrno;
}

void WriteSequence(const char* sequence, size_t length) {
  ssize_t ignored = write(STDOUT_FILENO, sequence, length);
  (void)ignored;
}

void SuspendSignal(int);

void InstallSuspendHandler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = SuspendSignal;
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
}

// Ctrl+Z (the terminal's suspend key) or a SIGTSTP from outside: the
// terminal goes back to the shell as at the end, the process stops, and on
// SIGCONT it takes the terminal again; the next present draws the whole
// grid. While an external program has the terminal, that program keeps it:
// when it stops too (the suspend key reaches it), this one stops with it
// (BackendStopWithExternal); when it goes on (a SIGTSTP sent to this
// process alone, a shell that takes no stop), this one stops once it ended,
// so that the keys typed meanwhile stay that program's.
void SuspendSignal(int) {
  if (framing) {  // the frame goes out whole first (Present stops then)
    suspendAfterFrame = 1;
    return;
  }
  if (handedOver) {
    suspendAfterExternal = 1;
    return;
  }
  int savedErrno = errno;
  bool ours = terminalTaken && !handedOver;
  if (ours) {
    tcgetattr(STDIN_FILENO, &programTermios);
    RestoreTerminalFromSignal();
  }
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Continued.
  InstallSuspendHandler();
  if (ours) {
    tcsetattr(STDIN_FILENO, TCSANOW, &programTermios);
    WriteSequence(RETURN_SEQUENCE, sizeof RETURN_SEQUENCE - 1);
    if (mouseOn) WriteSequence(MOUSE_ON_SEQUENCE, sizeof MOUSE_ON_SEQUENCE - 1);
    if (pasteOn) WriteSequence(PASTE_ON_SEQUENCE, sizeof PASTE_ON_SEQUENCE - 1);
    continued = 1;
  }
  WakeWaiter();
  errno = savedErrno;
}

// SIGTSTP waits while curses writes a frame, so that no sequence is cut.
struct SuspendDeferred {
  sigset_t previous;
  SuspendDeferred() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_BLOCK, &stop, &previous);
  }
  ~SuspendDeferred() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
};

// Signals whose default does not end the process (or that cannot be
// caught); every other one gives the terminal back before it ends it.
bool EndsTheProcess(int signalNumber) {
  const int OTHERS[] = {SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGCHLD, SIGURG, SIGWINCH, SIGPIPE};
  for (int other : OTHERS) {
    if (signalNumber == other) return false;
  }
  // The C library keeps the numbers below SIGRTMIN past the classic ones
  // for itself.
  return signalNumber < 32 || (signalNumber >= SIGRTMIN && signalNumber <= SIGRTMAX);
}

void InstallSignalHandlers() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  action.sa_handler = EndingSignal;
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (EndsTheProcess(signalNumber)) sigaction(signalNumber, &action, nullptr);
  }
  // A write to a pipe nobody reads is a write that failed (EPIPE), not the
  // end of the program; the programs it starts get the default back.
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
  action.sa_handler = ResizeSignal;
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
  InstallSuspendHandler();
}

// The mouse is the program's unless ZAVRO_MOUSE=0 leaves it to the terminal
// (for selecting text); Shift with the mouse does the same in most terminals.
bool MouseWanted() {
  const char* setting = std::getenv("ZAVRO_MOUSE");
  return !(setting && std::strcmp(setting, "0") == 0);
}

// The terminal's reporting modes (mouse reports, bracketed paste) are on
// while the program has the terminal and off whenever another program or
// the shell has it; the flag tells the suspend handler what to switch on
// again.
void SetReportingMode(volatile sig_atomic_t& mode, bool on, const char* onSequence, const char* offSequence) {
  if (measuring || on == static_cast<bool>(mode)) return;
  std::fflush(stdout);
  mode = on;
  const char* sequence = on ? onSequence : offSequence;
  WriteSequence(sequence, std::strlen(sequence));
}

void SetMouse(bool on) { SetReportingMode(mouseOn, on, MOUSE_ON_SEQUENCE, MOUSE_OFF_SEQUENCE); }
void SetPaste(bool on) { SetReportingMode(pasteOn, on, PASTE_ON_SEQUENCE, PASTE_OFF_SEQUENCE); }

// ncursesw draws code page 850 as Unicode only under a UTF-8 character type.
void UseUtf8Locale() {
  const char* CANDIDATES[] = {"", "C.UTF-8", "C.utf8", "en_US.UTF-8"};
  for (const char* name : CANDIDATES) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  }
}

// The console numbers blue 1 and red 4; curses the other way round.
short CursesColor(int consoleColor) {
  const short BASE[] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                        COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  return static_cast<short>(BASE[consoleColor & 7] + ((consoleColor & 8) ? 8 : 0));
}

void SetUpColors() {
  colorMode = 0;
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 256) {
    colorMode = 16;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    colorMode = 8;
  } else {
    return;
  }
  // Pair 0 is black on black, so every one of the pairs fits.
  assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  for (int background = 0; background < colorMode; ++background) {
    for (int foreground = 0; foreground < colorMode; ++foreground) {
      int pair = background * colorMode + foreground;
      if (pair > 0) init_pair(static_cast<short>(pair), CursesColor(foreground), CursesColor(background));
    }
  }
}

void ReadFrameStrings();

void SetUpCurses() {
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  // Output is never cut short for waiting keys: a frame goes out whole.
  typeahead(-1);
  SetUpColors();
  if (!measuring) {
    // Ctrl+C ends the program at once, even while it works, and the
    // terminal's suspend key (Ctrl+Z) stops it as it stops any program;
    // Ctrl+\ is a plain key.
    struct termios modes;
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
      modes.c_lflag |= ISIG;
      modes.c_cc[VQUIT] = _POSIX_VDISABLE;
      modes.c_cc[VSUSP] = savedTermios.c_cc[VSUSP];
      tcsetattr(STDIN_FILENO, TCSANOW, &modes);
      def_prog_mode();
    }
  }
  curs_set(0);
  shownCursorVisible = false;
  shownValid = false;
  // Curses sends what starts its screen; every frame after that is the
  // program's own (Present).
  doupdate();
  ReadFrameStrings();
}

void RestoreAtExit() {
  if (cursesRunning && !handedOver) {
    SetMouse(false);
    SetPaste(false);
    curs_set(1);
    endwin();
  }
  cursesRunning = false;
}

long NowMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void TakeResize() {
  terminalResized = 0;
  struct winsize size;
  if (!measuring && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
    resizedRows = std::clamp(static_cast<int>(size.ws_row), MIN_TERMINAL_ROWS, MAX_TERMINAL_ROWS);
  }
  shownValid = false;
}

// The terminal's own strings for what a frame needs, read once from its
// description; nullptr where it has none.
struct FrameStrings {
  const char* placeCursor = nullptr;   // cup
  const char* plain = nullptr;         // sgr0
  const char* foreground = nullptr;    // setaf
  const char* background = nullptr;    // setab
  const char* bold = nullptr;
  const char* reverse = nullptr;
  const char* underline = nullptr;     // smul
  const char* clearAll = nullptr;      // clear
  const char* scrollRegion = nullptr;  // csr
  const char* scrollUp = nullptr;      // ind: the region's rows move up one
  const char* scrollDown = nullptr;    // ri: they move down one
  bool lastCellScrolls = false;        // automatic margins without the pending wrap
  bool utf8 = false;                   // the character type is UTF-8
};
FrameStrings frameStrings;

const char* TerminalString(const char* name) {
  char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

void ReadFrameStrings() {
  FrameStrings& s = frameStrings;
  s.placeCursor = TerminalString("cup");
  s.plain = TerminalString("sgr0");
  s.foreground = TerminalString("setaf");
  s.background = TerminalString("setab");
  s.bold = TerminalString("bold");
  s.reverse = TerminalString("rev");
  s.underline = TerminalString("smul");
  s.clearAll = TerminalString("clear");
  s.scrollRegion = TerminalString("csr");
  s.scrollUp = TerminalString("ind");
  s.scrollDown = TerminalString("ri");
  s.lastCellScrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  s.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// A frame is built here and goes to the terminal in one write, so that the
// terminal never shows half of it and a key costs one system call of output.
std::string frame;
int framePen = -1;  // the colours the terminal writes in now; -1 when not known

// A string of the terminal's description without its padding ("$<5>", a
// delay a slow terminal of old needed; an emulator needs none).
void PutString(const char* capability) {
  if (capability == nullptr) return;
  for (const char* at = capability; *at != '\0'; ++at) {
    if (at[0] == '$' && at[1] == '<') {
      const char* end = at + 2;
      while ((*end >= '0' && *end <= '9') || *end == '.' || *end == '*' || *end == '/') ++end;
      if (*end == '>' && end > at + 2) {
        at = end;
        continue;
      }
    }
    frame += *at;
  }
}

void PutParameterized(const char* capability, int first, int second) {
  if (capability != nullptr) PutString(tiparm(capability, first, second));
}

void PutPlain() {
  PutString(frameStrings.plain);
  framePen = -1;
}

// How a terminal without colours tells cells apart: light backgrounds (the
// cursor bar, the boxes' cursor) and dark text on the grey of a marked row
// in reverse video; the grey background itself (marked rows, and nothing
// else) underlined, or bold where the terminal cannot underline, so that a
// marked row differs from an unmarked one and from the cursor.
constexpr int MONO_REVERSE = 1;
constexpr int MONO_MARKED = 2;
int MonoAttributes(int colors) {
  int foreground = colors & 15;
  int background = colors >> 4;
  int attributes = 0;
  if (background == 7 || background >= 9 || (background == 8 && foreground < 7)) attributes |= MONO_REVERSE;
  if (background == 8) attributes |= MONO_MARKED;
  return attributes;
}

// Colours as the console numbers them (background * 16 + foreground): 16
// colours as they are, 8 with bold for the bright foregrounds, none as
// MonoAttributes says.
void SetPen(unsigned char colors) {
  if (framePen == colors) return;
  const FrameStrings& s = frameStrings;
  int foreground = colors & 15;
  int background = colors >> 4;
  if (colorMode == 16) {
    if (framePen < 0 || (framePen & 15) != foreground) PutParameterized(s.foreground, CursesColor(foreground), 0);
    if (framePen < 0 || (framePen >> 4) != background) PutParameterized(s.background, CursesColor(background), 0);
  } else if (colorMode == 8) {
    bool wasBold = framePen >= 0 && (framePen & 8) != 0;
    bool bold = (foreground & 8) != 0;
    if (wasBold && !bold) PutPlain();
    if (bold && !wasBold) PutString(s.bold);
    PutParameterized(s.foreground, CursesColor(foreground & 7), 0);
    PutParameterized(s.background, CursesColor(background & 7), 0);
  } else {
    int attributes = MonoAttributes(colors);
    if (framePen < 0 || attributes != MonoAttributes(framePen)) {
      PutPlain();
      if (attributes & MONO_REVERSE) PutString(s.reverse);
      if (attributes & MONO_MARKED) PutString(s.underline != nullptr ? s.underline : s.bold);
    }
  }
  framePen = colors;
}

// A character in the terminal's encoding: UTF-8 as the code page layer
// writes it, else what the locale makes of it ('?' where it has none).
void PutCharacter(char32_t character) {
  if (character < 0x80 || frameStrings.utf8) {
    AppendUtf8(frame, character);
    return;
  }
  char bytes[MB_LEN_MAX];
  std::mbstate_t shift{};
  std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(character), &shift);
  if (length == static_cast<std::size_t>(-1)) {
    frame += '?';
  } else {
    frame.append(bytes, length);
  }
}

// The right half of a wide character reaches here only when its left half
// was written over; it shows as a blank.
void PutCell(const ConsoleCell& cell) {
  SetPen(cell.colors);
  PutCharacter(cell.shape == CELL_WIDE_RIGHT ? U' ' : cell.character);
  for (char32_t mark : cell.marks) {
    if (mark != 0) PutCharacter(mark);
  }
}

// A cell no grid holds: the row it stands in is drawn whole.
const ConsoleCell UNKNOWN_CELL = {0xFFFFFFFF, {0, 0}, 0, 0, CELL_SINGLE, 0};

const ConsoleCell* GridRow(const std::vector<ConsoleCell>& cells, int row) {
  return &cells[static_cast<std::size_t>(row - 1) * consoleGrid.columns];
}

bool SameRow(const ConsoleCell* a, const ConsoleCell* b) {
  return std::memcmp(a, b, static_cast<std::size_t>(consoleGrid.columns) * sizeof(ConsoleCell)) == 0;
}

// Rows the new frame shows a few rows higher or lower than the terminal does
// (a listing scrolled by a line) are moved there by the terminal's scrolling
// region, so that only the rows scrolled in are written. The band must be
// at least this many rows long to be worth the sequences.
constexpr int MIN_SCROLLED_ROWS = 3;

// A few of a row's cells folded into one number, so that rows are compared
// whole only where they may be equal; rows that differ only between the
// cells looked at are told apart by that comparison.
std::uint64_t RowHash(const ConsoleCell* row) {
  constexpr int STEP = 3;
  std::uint64_t hash = 14695981039346656037ULL;
  for (int column = 0; column < consoleGrid.columns; column += STEP) {
    hash = (hash ^ (row[column].character | static_cast<std::uint64_t>(row[column].colors) << 32)) * 1099511628211ULL;
  }
  return hash;
}

void ScrollMovedRows(const ConsoleGrid& grid, int rows) {
  const FrameStrings& s = frameStrings;
  if (s.scrollRegion == nullptr || s.scrollUp == nullptr || s.scrollDown == nullptr || s.placeCursor == nullptr) {
    return;
  }
  std::uint64_t wanted[MAX_TERMINAL_ROWS + 1];
  std::uint64_t shown[MAX_TERMINAL_ROWS + 1];
  bool changed[MAX_TERMINAL_ROWS + 1];
  int changedRows = 0;
  for (int row = 1; row <= rows; ++row) {
    wanted[row] = RowHash(GridRow(grid.cells, row));
    shown[row] = RowHash(GridRow(shownCells, row));
    changed[row] = wanted[row] != shown[row] || !SameRow(GridRow(grid.cells, row), GridRow(shownCells, row));
    if (changed[row]) ++changedRows;
  }
  if (changedRows < MIN_SCROLLED_ROWS) return;
  // The longest band of changed rows the new frame shows moved by shift
  // rows; the small shifts first, since a band moved by k rows is at most
  // rows - k long.
  int bestStart = 0, bestLength = 0, bestShift = 0;
  for (int distance = 1; distance <= rows / 2 && bestLength < rows - distance; ++distance) {
    for (int shift : {distance, -distance}) {
      int length = 0;
      for (int row = 1; row <= rows + 1; ++row) {
        int from = row + shift;
        bool moved = row <= rows && from >= 1 && from <= rows && changed[row] && wanted[row] == shown[from] &&
                     SameRow(GridRow(grid.cells, row), GridRow(shownCells, from));
        if (moved) {
          ++length;
          continue;
        }
        if (length > bestLength) {
          bestLength = length;
          bestStart = row - length;
          bestShift = shift;
        }
        length = 0;
      }
    }
  }
  if (bestLength < MIN_SCROLLED_ROWS) return;
  // The region holds the band where it is shown now and where it goes.
  int top = bestShift > 0 ? bestStart : bestStart + bestShift;
  int bottom = bestShift > 0 ? bestStart + bestLength - 1 + bestShift : bestStart + bestLength - 1;
  int count = std::abs(bestShift);
  PutPlain();  // rows scrolled in take the plain colours until drawn
  PutParameterized(s.scrollRegion, top - 1, bottom - 1);
  PutParameterized(s.placeCursor, bestShift > 0 ? bottom - 1 : top - 1, 0);
  for (int i = 0; i < count; ++i) PutString(bestShift > 0 ? s.scrollUp : s.scrollDown);
  PutParameterized(s.scrollRegion, 0, LINES - 1);
  // What the terminal shows now: the region's rows moved, those scrolled in unknown.
  std::vector<ConsoleCell> region(shownCells.begin() + static_cast<std::ptrdiff_t>(top - 1) * consoleGrid.columns,
                                  shownCells.begin() + static_cast<std::ptrdiff_t>(bottom) * consoleGrid.columns);
  for (int row = top; row <= bottom; ++row) {
    int from = row + bestShift;
    ConsoleCell* shown = &shownCells[static_cast<std::size_t>(row - 1) * consoleGrid.columns];
    if (from >= top && from <= bottom) {
      std::memcpy(shown, &region[static_cast<std::size_t>(from - top) * consoleGrid.columns],
                  static_cast<std::size_t>(consoleGrid.columns) * sizeof(ConsoleCell));
    } else {
      std::fill(shown, shown + consoleGrid.columns, UNKNOWN_CELL);
    }
  }
}

// A run of this many unchanged cells ends what is written of a row: placing
// the cursor past them costs less than writing them.
constexpr int UNCHANGED_CELLS_SKIPPED = 8;

// Writes the cells of one row from first to last, as they are wanted.
void PutCells(const ConsoleCell* wanted, ConsoleCell* shown, int row, int first, int last, int columns) {
  // A wide character goes out whole, as one character over both its cells.
  if (first > 0 && wanted[first].shape == CELL_WIDE_RIGHT) --first;
  if (last + 1 < columns && wanted[last].shape == CELL_WIDE) ++last;
  // Automatic margins without the pending wrap scroll the screen after the last cell.
  if (frameStrings.lastCellScrolls && row == LINES && columns == COLS && last == columns - 1) --last;
  if (last < first) return;
  PutParameterized(frameStrings.placeCursor, row - 1, first);
  for (int column = first; column <= last; ++column) {
    bool coveredByLeft = wanted[column].shape == CELL_WIDE_RIGHT && column > first &&
                         wanted[column - 1].shape == CELL_WIDE;
    if (!coveredByLeft) PutCell(wanted[column]);
    shown[column] = wanted[column];
  }
}

void WriteFrame() {
  int output = measuring ? fileno(measureFile) : STDOUT_FILENO;
  const char* bytes = frame.data();
  std::size_t left = frame.size();
  while (left > 0) {
    ssize_t written = write(output, bytes, left);
    if (written > 0) {
      bytes += written;
      left -= static_cast<std::size_t>(written);
    } else if (written < 0 && (errno == EINTR || errno == EAGAIN)) {
      if (errno == EAGAIN) {
        struct pollfd ready = {output, POLLOUT, 0};
        poll(&ready, 1, 100);
      }
    } else {
      break;  // the terminal is gone; the next read of a key ends the program
    }
  }
  frame.clear();
}

void Present() {
  if (!cursesRunning || handedOver) return;
  const ConsoleGrid& grid = consoleGrid;
  if (shownValid && grid.generation == shownGeneration && !continued && !terminalResized) return;
  framing = 1;
  if (continued) {
    continued = 0;
    shownValid = false;
    curs_set(1);  // the shell was given the cursor shown
    shownCursorVisible = true;
    terminalResized = 1;  // the terminal may have changed size meanwhile
  }
  if (terminalResized) TakeResize();
  bool cursorShows = grid.cursorVisible && grid.cursorRow <= LINES && grid.cursorColumn <= COLS;
  if (!cursorShows && shownCursorVisible) {
    curs_set(0);  // before the frame, so that it does not travel over the screen
    shownCursorVisible = false;
  }
  framePen = -1;
  if (!shownValid || shownRows != grid.rows || shownColumns != grid.columns) {
    // The rows and columns outside the grid stay in the terminal's own colours.
    PutPlain();
    PutString(frameStrings.clearAll);
    shownCells.assign(grid.cells.size(), UNKNOWN_CELL);
    shownRows = grid.rows;
    shownColumns = grid.columns;
  }
  int rows = std::min(grid.rows, LINES);
  int columns = std::min(grid.columns, COLS);
  if (shownValid) ScrollMovedRows(grid, rows);
  for (int row = 1; row <= rows; ++row) {
    const ConsoleCell* wanted = GridRow(grid.cells, row);
    ConsoleCell* shown = &shownCells[static_cast<std::size_t>(row - 1) * grid.columns];
    int column = 0;
    while (column < columns) {
      while (column < columns && std::memcmp(&wanted[column], &shown[column], sizeof(ConsoleCell)) == 0) ++column;
      if (column == columns) break;
      int first = column;
      int last = column;
      int unchanged = 0;
      for (++column; column < columns && unchanged < UNCHANGED_CELLS_SKIPPED; ++column) {
        if (std::memcmp(&wanted[column], &shown[column], sizeof(ConsoleCell)) == 0) {
          ++unchanged;
        } else {
          unchanged = 0;
          last = column;
        }
      }
      PutCells(wanted, shown, row, first, last, columns);
      column = std::max(column, last + 1);
    }
  }
  shownValid = true;
  bool cursorMoved = cursorShows && (grid.cursorRow != shownCursorRow || grid.cursorColumn != shownCursorColumn ||
                                     !shownCursorVisible);
  if (!frame.empty() || cursorMoved) {
    PutPlain();
    if (cursorShows) PutParameterized(frameStrings.placeCursor, grid.cursorRow - 1, grid.cursorColumn - 1);
    WriteFrame();
  }
  shownCursorRow = grid.cursorRow;
  shownCursorColumn = grid.cursorColumn;
  framing = 0;
  if (suspendAfterFrame) {
    suspendAfterFrame = 0;
    raise(SIGTSTP);
  }
  if (cursorShows && !shownCursorVisible) {
    curs_set(1);  // after the frame, where the cursor belongs
    shownCursorVisible = true;
  }
  shownGeneration = grid.generation;
}

// Reads no further than the next whole key, a byte at a time: what is
// typed after it stays in the terminal, for a program that may get the
// terminal with that key (Ctrl+O's shell, an editor) instead of reaching
// the panel after it. Only inside a paste, which no key ends, is it read
// in pieces.
void ReadKeyBytes() {
  if (!cursesRunning || measuring) return;
  char bytes[256];
  while (decoded.waiting.empty()) {
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) break;
    ssize_t count = read(STDIN_FILENO, bytes, decoder.pasting ? sizeof bytes : 1);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      // The terminal is gone: nobody can type another key.
      RestoreAtExit();
      std::exit(1);
    }
    std::vector<DecodedKey> keys;
    lastByteMilliseconds = NowMilliseconds();
    DecodeKeyBytes(decoder, std::string(bytes, static_cast<size_t>(count)), keys, lastByteMilliseconds);
    decoded.waiting.insert(decoded.waiting.end(), keys.begin(), keys.end());
  }
  if (KeyDecoderWaiting(decoder)) {
    std::vector<DecodedKey> keys;
    DecodeKeyPause(decoder, static_cast<int>(NowMilliseconds() - lastByteMilliseconds), keys);
    decoded.waiting.insert(decoded.waiting.end(), keys.begin(), keys.end());
  }
}

// The refusals come before anything else is set up, the interpreter's
// language too: ZAVRO_LANG=en is read here as the interpreter reads it.
const char* Said(const char* dutch, const char* english) {
  const char* language = std::getenv("ZAVRO_LANG");
  bool inEnglish = language && (language[0] == 'e' || language[0] == 'E') && (language[1] == 'n' || language[1] == 'N');
  return inEnglish ? english : dutch;
}

[[noreturn]] void RefuseSize(int columns, int rows) {
  std::fprintf(stderr,
               Said("zavro: de terminal heeft %d kolommen en %d regels; er zijn ten minste %d kolommen en %d regels "
                    "nodig\n",
                    "zavro: the terminal has %d columns and %d rows; it needs at least %d columns and %d rows\n"),
               columns, rows, SCREEN_COLUMNS, MIN_TERMINAL_ROWS);
  std::exit(1);
}

[[noreturn]] void RefuseType(const char* type) {
  std::fprintf(stderr,
               Said("zavro: het terminaltype \"%s\" is onbekend of kan de cursor niet plaatsen\n",
                    "zavro: the terminal type \"%s\" is not known or cannot place the cursor\n"),
               type == nullptr ? "" : type);
  std::exit(1);
}

// The character set the user's locale gives the terminal, "" for the C
// locale's plain ASCII (the screen then falls back to UTF-8, which every
// terminal of today reads). A locale that is not installed still names its
// set ("de_DE.ISO-8859-1").
std::string LocaleCharacterSet() {
  std::string previous = std::setlocale(LC_CTYPE, nullptr);
  std::string set;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    set = nl_langinfo(CODESET);
    if (set == "ANSI_X3.4-1968") set.clear();
  } else {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* name = std::getenv(variable);
      if (name == nullptr || *name == '\0') continue;
      const char* dot = std::strchr(name, '.');
      if (dot != nullptr) set.assign(dot + 1, std::strcspn(dot + 1, "@"));
      break;
    }
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  return set;
}

bool IsUtf8Name(const std::string& set) {
  std::string letters;
  for (char c : set) {
    if (c != '-' && c != '_') letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return letters == "utf8";
}

// The screen is drawn in UTF-8: a terminal told to use another set (Latin-1,
// say) would show every character past ASCII wrong and send typed ones in
// its own bytes.
void CheckLocale() {
  std::string set = LocaleCharacterSet();
  if (set.empty() || IsUtf8Name(set)) return;
  std::fprintf(stderr,
               Said("zavro: de tekenset van de taalinstelling (%s) is geen UTF-8; zavro heeft een UTF-8-taalinstelling "
                    "nodig, bijvoorbeeld LANG=C.UTF-8\n",
                    "zavro: the locale's character set (%s) is not UTF-8; zavro needs a UTF-8 locale, for example "
                    "LANG=C.UTF-8\n"),
               set.c_str());
  std::exit(1);
}

// Defined last in the file, where term.h may come in.
bool CanPlaceCursor(const char* type);

}  // namespace

void BackendCheck() {
  // Asked at start, before a slot is claimed, and again when the screen
  // opens: the second time would read the terminal's description anew.
  static bool passed = false;
  if (measuring || passed) return;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs(Said("zavro: heeft een terminal nodig voor zijn invoer en uitvoer\n",
                    "zavro: needs a terminal for its input and output\n"),
               stderr);
    std::exit(1);
  }
  struct winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      (size.ws_col < SCREEN_COLUMNS || size.ws_row < MIN_TERMINAL_ROWS)) {
    RefuseSize(size.ws_col, size.ws_row);
  }
  // Before curses first starts (the probe too), so that it leaves these
  // signals to us.
  InstallSignalHandlers();
  const char* type = std::getenv("TERM");
  if (!CanPlaceCursor(type)) RefuseType(type);
  CheckLocale();
  passed = true;
}

int BackendOpen() {
  if (measuring) return measuredRows;
  BackendCheck();
  UseUtf8Locale();
  if (tcgetattr(STDIN_FILENO, &savedTermios) != 0) {
    std::fputs(Said("zavro: kan de instellingen van de terminal niet lezen\n",
                    "zavro: cannot read the terminal's settings\n"),
               stderr);
    std::exit(1);
  }
  const char* type = std::getenv("TERM");
  if (newterm(nullptr, stdout, stdin) == nullptr) RefuseType(type);
  cursesRunning = true;
  terminalTaken = 1;
  std::atexit(RestoreAtExit);
  if (COLS < SCREEN_COLUMNS || LINES < MIN_TERMINAL_ROWS) {
    int columns = COLS;
    int rows = LINES;
    RestoreAtExit();
    RefuseSize(columns, rows);
  }
  SetUpCurses();
  SetMouse(MouseWanted());
  SetPaste(true);
  return std::min(LINES, MAX_TERMINAL_ROWS);
}

void BackendOpenMeasured(const std::string& path, int rows) {
  measuring = true;
  measuredRows = rows;
  UseUtf8Locale();
  measureFile = std::fopen(path.c_str(), "w+");
  FILE* noInput = std::fopen("/dev/null", "r");
  std::string rowText = std::to_string(rows);
  setenv("LINES", rowText.c_str(), 1);
  setenv("COLUMNS", "80", 1);
  const char* type = std::getenv("TERM");
  if (measureFile == nullptr || noInput == nullptr ||
      newterm(type != nullptr && *type != '\0' ? type : "xterm-256color", measureFile, noInput) == nullptr) {
    std::fputs("zavro: cannot draw into the measuring file\n", stderr);
    std::exit(1);
  }
  cursesRunning = true;
  SetUpCurses();
}

long BackendBytesWritten() {
  if (measureFile == nullptr) return 0;
  std::fflush(measureFile);
  struct stat status;
  return fstat(fileno(measureFile), &status) == 0 ? static_cast<long>(status.st_size) : 0;
}

void BackendPresent() { Present(); }

KeyCode BackendPollKey(bool& shift) {
  ReadKeyBytes();
  return TakeDecodedKey(decoded, shift);
}

void BackendMousePosition(int& row, int& column) {
  row = decoded.mouseRow;
  column = decoded.mouseColumn;
}

void BackendRepaint() {
  if (!cursesRunning || handedOver || measuring) return;
  shownValid = false;
  Present();
}

bool BackendKeyWaiting() {
  ReadKeyBytes();
  return !decoded.waiting.empty();
}

bool BackendKeyPending() { return BackendKeyWaiting(); }

bool BackendWaitInput(int fd, int milliseconds) {
  if (!cursesRunning || measuring || handedOver) {
    if (milliseconds != 0) BackendPause(milliseconds < 0 || milliseconds > 50 ? 50 : milliseconds);
    return false;
  }
  if (!decoded.waiting.empty()) return false;
  // A lone Escape is told from the start of a sequence by the pause after
  // it, a paste that lost its end by a longer one.
  if (KeyDecoderWaiting(decoder)) {
    int escapeLeft =
        std::max(0, KeyDecoderPatience(decoder) - static_cast<int>(NowMilliseconds() - lastByteMilliseconds));
    milliseconds = milliseconds < 0 ? escapeLeft : std::min(milliseconds, escapeLeft);
  }
  struct pollfd waits[3] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}, {fd, POLLIN, 0}};
  int count = poll(waits, 3, milliseconds);
  if (count <= 0) return false;
  if (waits[1].revents != 0) {
    char drained[64];
    while (read(wakePipe[0], drained, sizeof drained) > 0) {
    }
  }
  return fd >= 0 && (waits[2].revents & POLLIN) != 0;
}

void BackendPause(int milliseconds) {
  struct timespec pause = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

void BackendBell() {
  if (cursesRunning && !handedOver && !measuring) beep();
}

int BackendSetSize(int columns, int rows) {
  rows = std::clamp(rows, 1, MAX_TERMINAL_ROWS);
  if (cursesRunning && !handedOver && !measuring) {
    // xterm's window operation; terminals that cannot resize ignore it.
    char request[32];
    int length = std::snprintf(request, sizeof request, "\x1b[8;%d;%dt", rows, columns);
    std::fflush(stdout);
    ssize_t ignored = write(STDOUT_FILENO, request, static_cast<size_t>(length));
    (void)ignored;
  }
  return rows;
}

int BackendTerminalRows() {
  if (measuring) return measuredRows;
  struct winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) {
    return std::min<int>(size.ws_row, MAX_TERMINAL_ROWS);
  }
  return cursesRunning ? std::min(LINES, MAX_TERMINAL_ROWS) : MAX_TERMINAL_ROWS;
}

int BackendTerminalColumns() {
  if (measuring) return SCREEN_COLUMNS;
  struct winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return cursesRunning ? COLS : SCREEN_COLUMNS;
}

int BackendTakeResize() {
  if (terminalResized && cursesRunning && !handedOver) TakeResize();
  int rows = resizedRows;
  resizedRows = 0;
  return rows;
}

void BackendBeginExternal() {
  if (!cursesRunning || handedOver || measuring) return;
  Present();
  SuspendDeferred deferred;
  SetMouse(false);
  SetPaste(false);
  def_prog_mode();
  curs_set(1);
  endwin();
  std::fflush(stdout);
  handedOver = true;
}

void BackendEndExternal() {
  if (!handedOver) {
    if (measuring) {  // the benchmark's stand-in for a full repaint
      shownValid = false;
      Present();
    }
    return;
  }
  SuspendDeferred deferred;
  handedOver = false;
  reset_prog_mode();
  doupdate();  // curses takes the terminal back: its alternate screen, cleared
  shownCursorVisible = true;
  shownValid = false;
  terminalResized = 1;  // the other program may have left another size behind
  SetMouse(MouseWanted());
  SetPaste(true);
  Present();
  if (suspendAfterExternal) {
    suspendAfterExternal = 0;
    raise(SIGTSTP);  // taken as the deferred section ends
  }
}

static bool SameModes(const struct termios& a, const struct termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

void BackendStopWithExternal(int child, int childGroup) {
  if (!cursesRunning || measuring || !handedOver) return;
  suspendAfterExternal = 0;  // this is the stop
  // The terminal is handled from outside its foreground group (the child's
  // own): that must not stop this process on its own.
  sigset_t ttou, previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  struct termios childModes;
  bool haveModes = tcgetattr(STDIN_FILENO, &childModes) == 0;
  pid_t own = getpgrp();
  bool childHadTerminal = childGroup > 0 && childGroup != own && tcgetpgrp(STDIN_FILENO) == childGroup;
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
  raise(SIGSTOP);
  // Continued. Only in the foreground does the program give the terminal
  // back; in the background the child stops again at its first read, and
  // this one with it, until fg.
  if (tcgetpgrp(STDIN_FILENO) == own) {
    // Modes the child left as they were at its start are its to set again
    // (an editor does on SIGCONT); others it had when stopped are put back.
    if (haveModes && !SameModes(childModes, savedTermios)) tcsetattr(STDIN_FILENO, TCSANOW, &childModes);
    if (childHadTerminal) tcsetpgrp(STDIN_FILENO, childGroup);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (childGroup > 0 && childGroup != own) {
    kill(-childGroup, SIGCONT);
  } else if (child > 0) {
    kill(child, SIGCONT);
  }
}

void BackendEnd(int exitCode) {
  if (measuring && measureFile != nullptr) {
    endwin();
    cursesRunning = false;
    std::fclose(measureFile);
    measureFile = nullptr;
  }
  RestoreAtExit();
  if (!exitLine.empty()) std::fprintf(stderr, "%s\n", exitLine.c_str());
  std::exit(exitCode);
}

// Last: term.h names every capability as a macro (lines, columns and the
// like), which the code above would run into.
#include <term.h>

namespace {

// A terminal type whose description cannot place the cursor (dumb) would
// draw the grid as one unusable row. The description alone is read, for
// /dev/null, so the terminal itself sees nothing and no screen is made.
bool CanPlaceCursor(const char* type) {
  if (type == nullptr || *type == '\0') return false;
  int nowhere = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nowhere < 0) return false;
  bool can = false;
  int error = 0;
  if (setupterm(type, nowhere, &error) == OK) {
    char* placement = tigetstr("cup");
    can = placement != nullptr && placement != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
  }
  close(nowhere);
  return can;
}

}  // namespace
