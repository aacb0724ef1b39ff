// LOCAL ONLY
#include <gtest/gtest.h>
#include "playback/testplay.h"
#include "files/filedialog.h"
#include "playback/lyricsteps.h"
#include "display/GAMEN.h"
#include "rig.h"
namespace zef {
TEST(LocalSnaps, Dialogs) {
  testing::Rig r("local_snaps", "DOWN \"2\" snap:tp_dialog RETURN wait:700 SPACE snap:tp_stopped wait:10 ESC");
  r.set_bar(1, testing::bar_of("T120", 4.0f, testing::repeat("O4C ", 12)), testing::bar_of("T120", 4.0f, "O3E+"));
  r.set_bar(2, testing::bar_of("T120", 4.0f), testing::bar_of("T120", 4.0f));
  r.tables.lyrics[1] = "\"$21Hello " + pf::sj("歌詞です") + "1  0 ";
  r.tables.lyric_index[1] = 1;
  draw_frame(r.machine->screen, 19, 3, 23, 78, 12, 7);
  test_play_dialog(*r.ws);
}
TEST(LocalSnaps, LyricInput) {
  testing::Rig r("local_snaps2", "RETURN RETURN wait:100 RETURN wait:300 snap:li_run wait:3000 \"x\" snap:li_after ESC");
  std::ofstream cfgfile(r.dir / "ZEF_JQ.CFG");
  cfgfile << "DATAPATH = " << r.dir.string() << "/\n";
  cfgfile.close();
  r.cfg.command_line = (r.dir / "ZEF_JQ.CFG").string();
  { std::ofstream f(r.dir / "ZEF_JQ.WRD"); f << "First line\r\n$21Second " << pf::sj("歌詞") << "\r\nThird\r\n"; }
  draw_frame(r.machine->screen, 19, 3, 23, 78, 12, 7);
  file_dialog(*r.ws, kLyricInputMode);
}
}
