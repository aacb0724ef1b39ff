// Start-up to the first frame of the editing screen: configuration, colour
// file, palette, frame, labels, score and the first bar page, up to the
// moment the editing loop first asks for a key. With and without the title
// (whose fade-in and pause run on the headless clock, so cost no real time),
// headless and in a real window.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "core/startup.h"
#include "platform/backend.h"

namespace {

namespace fs = std::filesystem;

// Thrown by the keyboard below when the editing loop first asks for a key.
struct FirstFrame {};

class FirstFrameKeyboard : public pf::Keyboard {
 public:
  std::string read() override { throw FirstFrame{}; }
  bool key_waiting() override { throw FirstFrame{}; }
  void arm_traps(bool) override {}
  std::optional<pf::Trap> take_trap() override { return std::nullopt; }
};

struct Setup {
  fs::path dir;
  std::string config;
  explicit Setup(bool title) {
    std::string templ = (fs::temp_directory_path() / "zef_bench_XXXXXX").string();
    dir = ::mkdtemp(templ.data());
    config = (dir / "ZEF_JQ.CFG").string();
    const fs::path data = fs::path(ZEF_SOURCE_DIR) / "data";
    std::ofstream(config, std::ios::binary)
        << "SYSTPATH = " << data.string() << "/\r\nDATAPATH = " << dir.string()
        << "/\r\nZEFTITLE = " << (title ? "ON" : "OFF") << "\r\n";
  }
  ~Setup() { fs::remove_all(dir); }
};

FirstFrameKeyboard first_frame_keys;

void start_once(pf::Platform& machine, const std::string& config) {
  machine.keys = &first_frame_keys;
  zef::Score score;
  zef::EditState ed;
  zef::PitchNames pitch;
  zef::Config cfg;
  cfg.command_line = config;
  zef::FileTables tables;
  zef::Workspace ws{machine, score, ed, pitch, cfg, tables};
  try {
    zef::start_up(ws);
  } catch (const FirstFrame&) {
  }
  benchmark::DoNotOptimize(machine.screen.generation());
}

void BM_StartUpHeadless(benchmark::State& state) {
  Setup setup(state.range(0) != 0);
  pf::Options opt;
  opt.headless = true;
  opt.snap_dir = (setup.dir / "snaps").string();
  for (auto _ : state) {
    auto machine = pf::make_headless(opt, "");
    start_once(*machine, setup.config);
  }
}
BENCHMARK(BM_StartUpHeadless)->Arg(0)->Arg(1)->ArgName("title")->Unit(benchmark::kMillisecond);

void BM_StartUpWindow(benchmark::State& state) {
  if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
    state.SkipWithError("no display (set DISPLAY, or SDL_VIDEODRIVER=dummy)");
    return;
  }
  Setup setup(false);
  pf::Options opt;
  for (auto _ : state) {
    std::unique_ptr<pf::Platform> machine;
    try {
      machine = pf::make_sdl(opt);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    start_once(*machine, setup.config);
    machine->idle();  // the first frame reaches the window
  }
}
BENCHMARK(BM_StartUpWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
