// Runs of the built program (ctest names it in ZEF_JQ) through the shell,
// the way a user or a reviewer starts it, and the snapshots the headless
// harness leaves.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

// The built program, or nullptr when the tests run without one.
inline const char* built_program() { return std::getenv("ZEF_JQ"); }

// Runs the built program with `args` after its name as they stand (quotes,
// redirections and all), from directory `dir` when one is given. Returns
// the exit status; -1 when the program did not end by exiting or there is
// no built program.
inline int run_built_program(const std::string& args, const std::filesystem::path& dir = {}) {
  const char* exe = built_program();
  if (!exe) return -1;
  std::string cmd = "'" + std::string(exe) + "' " + args;
  if (!dir.empty()) cmd = "cd '" + dir.string() + "' && " + cmd;
  const int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A snapshot's text screen (NAME.txt, UTF-8) or attributes (NAME.attr) as
// its 25 rows, trailing blanks as the harness wrote them.
inline std::vector<std::string> snapshot_rows(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  rows.resize(25);
  return rows;
}

}  // namespace test_support
