// What the benchmarks share: the time a piece of work takes, the best of
// several runs, a shell command for the reference tools, and the program
// started up to its first panel.
//
//     double ours = Best(5, [] { DrawPanel(); });
//     double theirs = Best(5, [] { Shell("ls -la > /dev/null"); });
//     std::printf("%.2f\n", ours / theirs);
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/zavro.h"
#include "platform/console/virtual_console.h"

inline double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The machine is shared: the best run is the one least disturbed.
inline double Best(int runs, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(work));
  return best;
}

// A failing reference command is said, and the run goes on.
inline void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

// Starts the program in the current folder on a 25-row virtual console and
// stops it at its first key wait, so that its state is filled and its first
// panel drawn; false when it ended at start.
inline bool StartToFirstPanel() {
  VirtualReset(25);
  try {
    RunZavro({});
  } catch (const ScriptExhausted&) {
    return true;
  } catch (const ProgramEnded&) {
    return false;
  }
  return true;
}
