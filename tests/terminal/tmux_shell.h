// What the terminal tests share to drive a private tmux server: a shell
// command's output, and a bounded wait for text on the pane.
//
//     std::string tmux = "tmux -L zavro-test-123 -f /dev/null -u ";
//     Shell(tmux + "new-session -d -x 80 -y 25 sh");
//     ASSERT_TRUE(PaneShows(tmux, "$"));
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

inline std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t count;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  pclose(pipe);
  return output;
}

// Polls the pane until it shows text, for at most ten seconds.
inline bool PaneShows(const std::string& tmux, const std::string& text, const std::string& options = "") {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Shell(tmux + "capture-pane -p " + options).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}
