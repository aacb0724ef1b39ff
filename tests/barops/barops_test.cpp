// Copy, paste, clear, delete, delete all, last bar and jump: the operations
// and their dialogs, checked in the score.
#include <gtest/gtest.h>

#include "barops/barops.h"
#include "barops/bench_fixture.h"
#include "platform/sjis.h"

using zef::CopyRequest;

namespace {

// A score of `bars` marked bars, current bar `current`.
std::unique_ptr<EditorBench> marked_score(int bars, int current, const std::string& script = "") {
  auto b = std::make_unique<EditorBench>(script, bars);
  for (int i = 1; i <= bars; ++i) {
    b->mark_bar(i);
    b->score.key_signature[i] = static_cast<int16_t>(i % 5);
  }
  b->ed.current_bar = static_cast<int16_t>(current);
  return b;
}

}  // namespace

TEST(BarCopy, RangeAfterTheLastBarExtendsTheScoreAndJumps) {
  auto b = marked_score(8, 5);
  zef::copy_bars(*b->ws, CopyRequest{2, 3, 9, true, true});
  EXPECT_EQ(b->cell(9, 1, 1), EditorBench::note_for(2));
  EXPECT_EQ(b->cell(10, 1, 1), EditorBench::note_for(3));
  EXPECT_EQ(b->cell(9, 1, 0), zef::tempo_cell(42));
  EXPECT_EQ(b->score.key_signature[9], 2);
  EXPECT_EQ(b->score.key_signature[10], 3);
  EXPECT_EQ(b->cell(11, 1, 1), zef::kEmptyCell) << "bar 11 is a new empty bar";
  EXPECT_EQ(zef::bar_string(b->score, 11, 1).size(), 132u);
  EXPECT_EQ(b->ed.last_bar, 10);
  EXPECT_EQ(b->ed.current_bar, 10);
  EXPECT_EQ(b->ed.bookmarks[6], " 5");
  EXPECT_EQ(b->ed.paste.first, 2);
  EXPECT_EQ(b->ed.paste.last, 3);
}

TEST(BarCopy, OverlappingTargetCopiesWhatWasJustWritten) {
  auto b = marked_score(8, 5);
  zef::copy_bars(*b->ws, CopyRequest{3, 5, 5, true, false});
  EXPECT_EQ(b->cell(5, 1, 1), EditorBench::note_for(3));
  EXPECT_EQ(b->cell(6, 1, 1), EditorBench::note_for(4));
  EXPECT_EQ(b->cell(7, 1, 1), EditorBench::note_for(3));
  EXPECT_EQ(b->ed.current_bar, 5) << "jump off shows the remembered bar again";
  EXPECT_EQ(b->ed.bookmarks[6], "") << "and leaves the return bar alone";
}

TEST(BarCopy, SingleTrackFromThreeFourOntoFourFour) {
  auto b = marked_score(4, 4);
  // Bar 1 becomes a 3/4 bar at tempo 100; bar 3 keeps a note in track 2.
  zef::store_bar(b->score, 1, zef::tempo_cell(100) + zef::fill_bar(3.0f),
                 zef::tempo_cell(100) + zef::fill_bar(3.0f));
  auto [t1, t2] = zef::read_bar(b->score, 3);
  t2.replace(4, 4, "O3G ");
  zef::store_bar(b->score, 3, t1, t2);
  b->ed.current_track = 1;
  zef::copy_bars(*b->ws, CopyRequest{1, 1, 3, false, false});
  EXPECT_EQ(zef::bar_string(b->score, 3, 1).size(), 100u);
  EXPECT_EQ(zef::bar_string(b->score, 3, 2).size(), 100u) << "the kept track is cut to 24 slots";
  EXPECT_EQ(b->cell(3, 2, 0), zef::tempo_cell(100)) << "and takes the copied tempo cell";
  EXPECT_EQ(b->cell(3, 2, 1), "O3G ") << "the kept track's notes stay";
}

TEST(BarCopy, SingleTrackOntoAShorterBarExtendsTheKeptTrack) {
  auto b = marked_score(4, 4);
  zef::store_bar(b->score, 2, zef::tempo_cell(90) + zef::fill_bar(2.0f), zef::tempo_cell(90) + zef::fill_bar(2.0f));
  b->ed.current_track = 2;
  zef::copy_bars(*b->ws, CopyRequest{1, 1, 2, false, false});
  EXPECT_EQ(zef::bar_string(b->score, 2, 1).size(), 132u);
  EXPECT_EQ(b->cell(2, 1, 32), zef::kEmptyCell);
  EXPECT_EQ(b->cell(2, 1, 0), zef::tempo_cell(41));
}

TEST(BarCopy, FifteenBarsCopiedElevenPastedBack) {
  auto b = marked_score(20, 1);
  zef::copy_bars(*b->ws, CopyRequest{1, 15, 21, true, false});
  EXPECT_EQ(b->ed.last_bar, 35);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(b->cell(21 + i, 1, 1), EditorBench::note_for(1 + i));
  EXPECT_EQ(b->ed.paste.first, 1);
  EXPECT_EQ(b->ed.paste.last, 11);
  zef::paste_bars(*b->ws, 36, true, false);
  EXPECT_EQ(b->ed.last_bar, 46) << "a paste writes the 11 bars of the buffer";
  EXPECT_EQ(b->cell(46, 1, 1), EditorBench::note_for(11));
  EXPECT_EQ(b->cell(47, 1, 1), zef::kEmptyCell);
}

TEST(BarCopy, EndingInsideAndBeyondTheLastBarKeepsTheBarAfterIt) {
  // From bar 7 the copy runs to bar 11 with the last bar at 8: bars 9..12
  // must all exist afterwards, bar 12 empty.
  auto b = marked_score(8, 1);
  zef::copy_bars(*b->ws, CopyRequest{1, 5, 7, true, false});
  EXPECT_EQ(b->ed.last_bar, 11);
  EXPECT_EQ(zef::bar_string(b->score, 12, 1).size(), 132u);
  EXPECT_EQ(zef::bar_string(b->score, 12, 2).size(), 132u);
}

TEST(BarCopyDialog, OpensOnThePreviousBarAndShowsTheTargetRange) {
  auto b = marked_score(8, 5, "ESC");
  b->ed.memory.copy[3] = b->ed.memory.copy[4] = zef::kOn;
  zef::copy_dialog(*b->ws);
  EXPECT_EQ(b->ed.cancel, 1);
  EXPECT_EQ(b->ed.memory.copy[0], "4");
  EXPECT_EQ(b->ed.memory.copy[1], "4");
  EXPECT_EQ(b->ed.memory.copy[2], "5");
  EXPECT_EQ(b->text_row(22).substr(36, 5), pf::sj("～") + "  5");
}

TEST(BarCopyDialog, TargetOfLastBarPlusOneAcceptedPlusTwoRefused) {
  // Fields: first origin, last origin, target. Target 10 with last bar 8 is
  // refused with a beep; 9 is accepted and copies.
  auto b = marked_score(8, 5, R"("2" DOWN "3" DOWN "10" RETURN "9" RETURN "y")");
  zef::copy_dialog(*b->ws);
  EXPECT_EQ(b->beeps(), 1);
  EXPECT_EQ(b->ed.last_bar, 10);
  EXPECT_EQ(b->cell(9, 1, 1), EditorBench::note_for(2));
}

TEST(BarCopyDialog, FourthDigitBeepsAndStartsTheFieldAgain) {
  auto b = marked_score(8, 5, R"("1234" ESC)");
  zef::copy_dialog(*b->ws);
  EXPECT_EQ(b->beeps(), 1);
  EXPECT_EQ(b->ed.memory.copy[0], "4");
}

TEST(BarCopyDialog, NoAtTheQuestionKeepsTheFields) {
  auto b = marked_score(8, 5, R"("2" RETURN "n" ESC)");
  zef::copy_dialog(*b->ws);
  EXPECT_EQ(b->ed.memory.copy[0], "2");
  EXPECT_EQ(b->ed.cancel, 1);
  EXPECT_EQ(b->cell(5, 1, 1), EditorBench::note_for(5)) << "nothing was copied";
}

TEST(BarPasteDialog, PasteBeforeAnyCutBeepsWithItsNotice) {
  auto b = marked_score(3, 2, "RETURN ESC");
  zef::paste_dialog(*b->ws);
  EXPECT_EQ(b->beeps(), 1);
  EXPECT_NE(b->text_row(22).find(pf::sj("● ﾍﾟｰｽﾄするﾃﾞｰﾀがありません")), std::string::npos);
}

TEST(BarClear, ClearTakesTheShownBarsTimeAndTempo) {
  auto b = marked_score(8, 2);
  // Bar 2 is shown as a 3/4 bar at tempo 100.
  zef::store_bar(b->score, 2, zef::tempo_cell(100) + zef::fill_bar(3.0f), zef::tempo_cell(100) + zef::fill_bar(3.0f));
  b->ed.beats = 3.0f;
  b->ed.current_tempo = 100;
  zef::clear_bars(*b->ws, 4, 6);
  for (int bar = 4; bar <= 6; ++bar) {
    EXPECT_EQ(zef::bar_string(b->score, bar, 1), zef::tempo_cell(100) + zef::fill_bar(3.0f));
    EXPECT_EQ(b->score.key_signature[bar], 3) << "the key signature of bar 3";
  }
  EXPECT_EQ(b->ed.paste.entries[0].first.substr(4, 4), EditorBench::note_for(4));
  EXPECT_EQ(b->ed.paste.entries[2].first.substr(4, 4), EditorBench::note_for(6));
  EXPECT_EQ(b->ed.paste.first, 4);
  EXPECT_EQ(b->ed.paste.last, 6);
  EXPECT_EQ(b->ed.current_bar, 2);
  EXPECT_EQ(b->ed.bookmarks[6], " 2");
}

TEST(BarDelete, LaterBarsMoveUpWithTheirKeySignatures) {
  auto b = marked_score(10, 10);
  zef::delete_bars(*b->ws, 3, 4);
  for (int v = 5; v <= 10; ++v) {
    EXPECT_EQ(b->cell(v - 2, 1, 1), EditorBench::note_for(v));
    EXPECT_EQ(b->score.key_signature[v - 2], v % 5);
  }
  EXPECT_EQ(b->ed.last_bar, 8);
  EXPECT_EQ(b->ed.current_bar, 8);
  EXPECT_EQ(b->cell(9, 1, 1), zef::kEmptyCell);
}

TEST(BarDelete, WholeScoreLeavesTwoEmptyBars) {
  auto b = marked_score(5, 3);
  zef::delete_bars(*b->ws, 1, 5);
  EXPECT_EQ(b->ed.last_bar, 1);
  EXPECT_EQ(b->ed.current_bar, 1);
  EXPECT_EQ(b->cell(1, 1, 1), zef::kEmptyCell);
  EXPECT_EQ(b->cell(2, 1, 1), zef::kEmptyCell) << "no deleted music behind the last bar";
}

TEST(BarDelete, TwentyBarsGoButElevenCanComeBack) {
  auto b = marked_score(30, 1);
  zef::delete_bars(*b->ws, 1, 20);
  EXPECT_EQ(b->ed.last_bar, 10);
  EXPECT_EQ(b->ed.paste.last, 11);
  zef::paste_bars(*b->ws, 1, true, false);
  EXPECT_EQ(b->cell(11, 1, 1), EditorBench::note_for(11));
  EXPECT_EQ(b->ed.last_bar, 11);
}

TEST(BarDeleteDialog, OpensOnTheCurrentBarAndChecksTheRange) {
  // Last bar 10: a range 3..12 is refused (field 1), 3..4 deletes.
  auto b = marked_score(10, 3, R"(DOWN "12" RETURN "4" RETURN "y")");
  zef::clear_delete_dialog(*b->ws, zef::RemoveKind::Delete);
  EXPECT_EQ(b->beeps(), 1);
  EXPECT_EQ(b->ed.last_bar, 8);
}

TEST(DeleteAll, AnsweredNoChangesNothing) {
  for (const char* answer : {"\"n\"", "ESC"}) {
    auto b = marked_score(6, 4, answer);
    zef::delete_all_dialog(*b->ws);
    EXPECT_EQ(b->ed.cancel, 1);
    EXPECT_EQ(b->ed.last_bar, 6);
    EXPECT_EQ(b->cell(4, 1, 1), EditorBench::note_for(4));
  }
}

TEST(DeleteAll, YesStartsAfreshButKeepsThePasteBuffer) {
  auto b = marked_score(6, 4, "\"y\"");
  zef::clear_bars(*b->ws, 2, 2);
  b->ed.cancel = 1;
  zef::delete_all_dialog(*b->ws);
  EXPECT_EQ(b->ed.cancel, 0);
  EXPECT_EQ(b->ed.last_bar, 1);
  EXPECT_EQ(b->ed.current_bar, 1);
  EXPECT_EQ(b->cell(1, 1, 1), zef::kEmptyCell);
  EXPECT_EQ(b->cell(2, 1, 1), zef::kEmptyCell);
  EXPECT_EQ(b->ed.paste.first, 2);
}

TEST(LastBar, LoweredWithoutJumpDrawsNothing) {
  auto b = marked_score(20, 12);
  zef::set_last_bar(*b->ws, 15, false);
  EXPECT_EQ(b->ed.last_bar, 15);
  EXPECT_EQ(b->cell(16, 1, 1), zef::kEmptyCell);
  EXPECT_EQ(b->ed.cancel, 1);
  EXPECT_EQ(b->ed.current_bar, 12);
}

TEST(LastBar, CurrentBarBeyondOrJumpShowsTheNewLastBar) {
  auto beyond = marked_score(20, 18);
  zef::set_last_bar(*beyond->ws, 15, false);
  EXPECT_EQ(beyond->ed.current_bar, 15);
  EXPECT_EQ(beyond->ed.cancel, 0);

  auto jump = marked_score(20, 12);
  zef::set_last_bar(*jump->ws, 15, true);
  EXPECT_EQ(jump->ed.current_bar, 15);
  EXPECT_EQ(jump->ed.bookmarks[6], " 12");
}

TEST(LastBarDialog, RaisingIsRefusedAndOtherKeysBeep) {
  auto b = marked_score(20, 12, R"("25" RETURN "x" ESC)");
  zef::last_bar_dialog(*b->ws);
  EXPECT_EQ(b->beeps(), 2);
  EXPECT_EQ(b->ed.last_bar, 20);
}

TEST(JumpDialog, JumpsAndRemembersTheReturnBar) {
  auto b = marked_score(9, 7, R"("2" RETURN)");
  zef::jump_dialog(*b->ws);
  EXPECT_EQ(b->ed.current_bar, 2);
  EXPECT_EQ(b->ed.cursor_slot, 1);
  EXPECT_EQ(b->ed.bookmarks[6], " 7");
  EXPECT_EQ(b->ed.cancel, 0);
}

TEST(JumpDialog, ZeroOrBeyondTheLastBarBeepsAndStays) {
  auto b = marked_score(9, 7, R"("0" RETURN "10" RETURN ESC)");
  zef::jump_dialog(*b->ws);
  EXPECT_EQ(b->beeps(), 2);
  EXPECT_EQ(b->ed.current_bar, 7);
  EXPECT_EQ(b->ed.cancel, 1);
}
