// What the benchmarks share: the time a piece of work takes, the best of
// several runs, and a shell command for the reference tools.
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
