// Listing a folder of 100 000 score files, as the load dialog does with
// DATAPATH + DATAFILE ("*.MDC") and with a pattern of many stars that a
// backtracking matcher would never finish on long names. The goal: under a
// second for the whole folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "files/filedialog.h"
#include "platform/files.h"
#include "support/scratch.h"

namespace {

constexpr int kNames = 100'000;

// One folder for every benchmark of the run: making 100 000 files is the
// slow part.
const std::string& folder() {
  static test_support::ScratchDir dir("listing_bench");
  static const std::string path = [] {
    for (int i = 0; i < kNames; ++i) {
      // Long names, most of them scores; every tenth is something else.
      char number[16];
      std::snprintf(number, sizeof number, "%06d", i);
      const std::string name = dir.path().string() + "/song_number_" + number +
                               "_aaaaaaaaaaaaaaaaaaaaaaaa." + (i % 10 ? "MDC" : "WRD");
      const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (fd >= 0) ::close(fd);
    }
    return dir.path().string() + "/";
  }();
  return path;
}

void list_with(benchmark::State& state, const std::string& name_pattern, size_t expected) {
  const std::string pattern = folder() + name_pattern;
  for (auto _ : state) {
    const auto names = pf::list_files(pattern);
    if (names.size() != expected) state.SkipWithError("wrong number of names");
    benchmark::DoNotOptimize(names.data());
  }
  state.counters["names"] = static_cast<double>(kNames);
}

void BM_ListScores(benchmark::State& state) { list_with(state, "*.MDC", kNames - kNames / 10); }
void BM_ListEverything(benchmark::State& state) { list_with(state, "*.*", kNames); }
void BM_ListManyStars(benchmark::State& state) {
  list_with(state, "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", 0);
}

// The load dialog's list: the first 50 names of the folder.
void BM_DialogList(benchmark::State& state) {
  for (auto _ : state) {
    std::string pattern = folder() + "*.MDC";
    zef::FileList list;
    benchmark::DoNotOptimize(zef::list_files(pattern, list));
  }
}

BENCHMARK(BM_ListScores)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListEverything)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListManyStars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogList)->Unit(benchmark::kMillisecond);

}  // namespace
