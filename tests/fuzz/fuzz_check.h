// The one assertion every fuzz harness uses: a broken promise aborts, so
// libFuzzer keeps the input that broke it, and the message names the check.
// Unlike assert() it stays on in release builds, where the harnesses run.
#pragma once

#include <cstdio>
#include <cstdlib>

#define CHECK(cond)                                                          \
  do {                                                                       \
    if (!(cond)) {                                                           \
      std::fprintf(stderr, "check failed: %s (line %d)\n", #cond, __LINE__); \
      std::abort();                                                          \
    }                                                                        \
  } while (0)
