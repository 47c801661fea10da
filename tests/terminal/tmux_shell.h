// What the terminal tests share to drive a private tmux server: a bounded
// wait for text on the pane (commands run through the harness's ShellOutput).
//
//     std::string tmux = "tmux -L zavro-test-123 -f /dev/null -u ";
//     ShellOutput(tmux + "new-session -d -x 80 -y 25 sh");
//     ASSERT_TRUE(PaneShows(tmux, "$"));
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "support/harness.h"

// Polls the pane until it shows (or, with shown false, no longer shows)
// text, for at most ten seconds.
inline bool PaneShows(const std::string& tmux, const std::string& text, const std::string& options = "",
                      bool shown = true) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    bool found = ShellOutput(tmux + "capture-pane -p " + options).find(text) != std::string::npos;
    if (found == shown) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}
