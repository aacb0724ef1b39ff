// Idle cost of the editor's key-poll loop on the real window backend: a
// read that finds no key, the clock, and idle(), over and over, as the
// editing loop does while nobody types. Reported as the share of one core
// the process used over the wall time (the goal: under 1 %).
//
// Needs an X display (run it under xvfb-run where there is none): SDL's
// offscreen driver cannot wait for events and would measure itself, not
// the loop. Sound goes to SDL's dummy driver.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/backend.h"

namespace {

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_IdlePollLoop(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  pf::Options opt;
  opt.scale = 1;
  std::unique_ptr<pf::Platform> p;
  try {
    p = pf::make_sdl(opt);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  // Five stretches of two seconds; the goal is decided on their median.
  std::vector<double> shares;
  long passes = 0;
  double wall_all = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_seconds();
    std::string shown;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
      benchmark::DoNotOptimize(p->keys->read());
      std::string now = p->clock->time_of_day();
      if (now != shown) {  // the clock field changes once a second
        p->screen.print_at(24, 71, now);
        shown = now;
      }
      p->idle();
      ++passes;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    shares.push_back(100.0 * (cpu_seconds() - cpu_start) / wall);
    wall_all += wall;
  }
  std::sort(shares.begin(), shares.end());
  const double share = shares[shares.size() / 2];
  state.counters["cpu_percent_of_one_core"] = share;
  state.counters["polls_per_second"] = static_cast<double>(passes) / wall_all;
  std::fprintf(stderr, "idle: %.2f %% of one core (median of %zu; %.2f-%.2f), %.1f polls/s\n", share,
               shares.size(), shares.front(), shares.back(), static_cast<double>(passes) / wall_all);
  if (share >= 1.0) state.SkipWithError("idle poll loop uses 1 % of a core or more");
}
BENCHMARK(BM_IdlePollLoop)->Iterations(5)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
