// Frame time of the compositor: the shown page through the palette with the
// text screen laid over it, as every presented frame needs.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/screen.h"
#include "platform/sjis.h"

namespace {

// A screen as busy as the editor's: a filled staff area, lines, note heads
// and every text cell in use.
pf::Screen busy_screen() {
  pf::Screen s;
  s.set_palette(11, 0x999);
  s.fill_box(12, 30, 628, 367, 11);
  for (int slot = 1; slot <= 33; ++slot) s.line(16 * slot + 72, 42, 16 * slot + 72, 358, 1, 0xAAAA);
  for (int p = 20; p >= -20; p -= 2) s.line(24, 200 - 8 * p, 620, 200 - 8 * p, 3);
  for (int slot = 1; slot <= 32; ++slot) {
    int x = 16 * slot + 72, y = 200 - 8 * ((slot * 5) % 30 - 15);
    s.circle(x, y, 7, 3);
    s.paint(x + 1, y + 1, 3, 3);
  }
  std::string row = pf::sj("● 小節ｺﾋﾟｰ  Te:120 O:4C+ Tr:1 ");
  for (int r = 1; r <= pf::kTextRows; ++r) {
    s.colour(r % 8, r % 3 == 0 ? 7 : -1);
    s.locate(r, 1);
    while (s.cursor_row() == r && s.cursor_col() < pf::kTextCols - 40) s.print(row);
  }
  s.show_cursor(true);
  return s;
}

void BM_Compose(benchmark::State& state) {
  pf::Screen s = busy_screen();
  std::vector<uint32_t> rgb(pf::kScreenWidth * pf::kScreenHeight);
  for (auto _ : state) {
    s.compose(rgb.data());
    benchmark::DoNotOptimize(rgb.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Compose)->Unit(benchmark::kMicrosecond);

void BM_ComposeBlankText(benchmark::State& state) {
  pf::Screen s;
  s.fill_box(0, 0, 639, 399, 11);
  std::vector<uint32_t> rgb(pf::kScreenWidth * pf::kScreenHeight);
  for (auto _ : state) {
    s.compose(rgb.data());
    benchmark::DoNotOptimize(rgb.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComposeBlankText)->Unit(benchmark::kMicrosecond);

}  // namespace
