// The temporary files of real copies of the program in a real terminal
// (tmux): two copies changing path in the same folder never answer each
// other's probe, and a copy ended by a hang-up while it lists an archive
// leaves no listing in the user's folder.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "terminal/zavro_in_tmux.h"

namespace {

class TempFilesTerminal : public ZavroInTmux {
 protected:
  // A second shell as the first, in a session of the same server.
  void StartSecondShell() {
    ShellOutput(tmux_ + "new-session -d -s zwei -x 80 -y 25 -c '" + box_.Path("c/work") +
                "' \"env ZAVRO_CODEPAGE=850 env " + Environment() + " sh\"");
  }
  void KeysTo(const std::string& session, const std::string& names) {
    ShellOutput(tmux_ + "send-keys -t " + session + " " + names);
  }
  void TypeTo(const std::string& session, const std::string& text) {
    ShellOutput(tmux_ + "send-keys -t " + session + " -l '" + text + "'");
  }
  bool Shows(const std::string& session, const std::string& text) {
    return PaneShows(tmux_, text, "-t " + session);
  }
  std::string ScreenOf(const std::string& session) { return Screen("-t " + session); }

  // The program the session's shell started, found as the shell's child.
  pid_t ProgramPid(const std::string& session) {
    std::string shell = ShellOutput(tmux_ + "display-message -p -t " + session + " '#{pane_pid}'");
    shell = shell.substr(0, shell.find('\n'));
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    pid_t pid = 0;
    children >> pid;
    return pid;
  }
};

TEST_F(TempFilesTerminal, TwoCopiesChangingPathInOneFolderNeverAnswerEachOther) {
  const char* folders[] = {"een", "twee", "drie"};
  for (const char* folder : folders) box_.File(std::string("c/work/") + folder + "/x.txt", "x\n");
  StartSecondShell();
  const char* sessions[] = {"0:", "zwei:"};
  for (const char* session : sessions) {
    ASSERT_TRUE(Shows(session, "$")) << ScreenOf(session);
    TypeTo(session, PROGRAM);
    KeysTo(session, "Enter");
    ASSERT_TRUE(Shows(session, "bestand(en)")) << ScreenOf(session);
  }
  for (int change = 0; change < 200; ++change) {
    std::string folder = std::string("C:\\work\\") + folders[change % 3];
    for (const char* session : sessions) {
      KeysTo(session, "'\\'");
      TypeTo(session, folder);
      KeysTo(session, "Enter");
    }
    for (const char* session : sessions) {
      ASSERT_TRUE(Shows(session, " Map van " + folder + "\\")) << "change " << change << ":\n" << ScreenOf(session);
    }
  }
  for (const char* session : sessions) {
    EXPECT_EQ(ScreenOf(session).find("Toegang geweigerd."), std::string::npos);
    KeysTo(session, "Escape");
  }
}

TEST_F(TempFilesTerminal, AHangUpWhileAnArchiveIsListedLeavesNoListing) {
  // A lister that takes its time, named in the settings as the ZIP lister.
  box_.File("c/bin/traag", "#!/bin/sh\nsleep 10\n");
  chmod(box_.Path("c/bin/traag").c_str(), 0755);
  box_.File("c/AppData/Zavro.ini", "C:\\bin\\traag\r\nUnRAR.exe\r\nNotepad.exe\r\nMOB.exe\r\nNotepad.exe\r\n");
  box_.File("c/work/a.zip", "PK");
  Run(PROGRAM);
  ASSERT_TRUE(WaitFor("a.zip")) << Screen();
  Keys("Down");
  Keys("u");
  // The redirection makes the listing as the lister starts.
  bool made = false;
  for (int tries = 0; tries < 500 && !made; ++tries) {
    made = box_.Exists("c/work/ZV1$T105.$0$");
    if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(made) << Screen();
  pid_t pid = ProgramPid("0:");
  ASSERT_GT(pid, 0);
  kill(pid, SIGHUP);
  ASSERT_TRUE(WaitForEnd(PROGRAM)) << Screen();
  EXPECT_FALSE(box_.Exists("c/work/ZV1$T105.$0$"));
}

}  // namespace
