// The lyrics editor's lines and cursor: moving and deleting by characters
// over Shift-JIS text, splitting and joining lines.
#include <gtest/gtest.h>

#include "lyricedit/textbuffer.h"
#include "platform/sjis.h"

namespace zef {
namespace {

using Lines = std::vector<std::string>;

Lines sj_lines(std::initializer_list<const char*> utf8) {
  Lines out;
  for (const char* l : utf8) out.push_back(pf::sj(l));
  return out;
}

TEST(TextBuffer, MovesByCharactersAndAcrossLineEnds) {
  TextBuffer b(sj_lines({"a歌ｶ", "xy"}));
  b.right();
  b.right();
  EXPECT_EQ(b.cursor(), (TextPlace{0, 3}));  // past the double-byte character
  b.right();
  b.right();
  EXPECT_EQ(b.cursor(), (TextPlace{1, 0}));  // past the end: the next line
  b.left();
  EXPECT_EQ(b.cursor(), (TextPlace{0, 4}));
  b.left();
  b.left();
  EXPECT_EQ(b.cursor(), (TextPlace{0, 1}));
  b.home();
  EXPECT_EQ(b.cursor(), (TextPlace{0, 0}));
  b.left();  // nothing before the text
  EXPECT_EQ(b.cursor(), (TextPlace{0, 0}));
  b.end_of_text();
  EXPECT_EQ(b.cursor(), (TextPlace{1, 2}));
  b.right();
  EXPECT_EQ(b.cursor(), (TextPlace{1, 2}));
}

TEST(TextBuffer, UpAndDownKeepTheColumnNeverLandingInsideACharacter) {
  TextBuffer b(sj_lines({"abcdef", "日本語", "x", "abcdef"}));
  for (int i = 0; i < 3; ++i) b.right();  // column 3
  b.down();
  EXPECT_EQ(b.cursor(), (TextPlace{1, 2}));  // 3 would split 本
  b.down();
  EXPECT_EQ(b.cursor(), (TextPlace{2, 1}));  // the line's end
  b.down();
  EXPECT_EQ(b.cursor(), (TextPlace{3, 3}));  // back to the column it aimed at
  b.up(10);
  EXPECT_EQ(b.cursor(), (TextPlace{0, 3}));
  b.down(10);
  EXPECT_EQ(b.cursor(), (TextPlace{3, 3}));
}

TEST(TextBuffer, BackSpaceAndDelTakeWholeCharactersAndJoinLines) {
  TextBuffer b(sj_lines({"a歌b", "二行"}));
  b.right();
  b.right();  // after 歌
  ASSERT_TRUE(b.back_space());
  EXPECT_EQ(b.lines(), sj_lines({"ab", "二行"}));
  EXPECT_EQ(b.cursor(), (TextPlace{0, 1}));
  ASSERT_TRUE(b.del());  // b
  ASSERT_TRUE(b.del());  // the line end: the next line joins
  EXPECT_EQ(b.lines(), sj_lines({"a二行"}));
  ASSERT_TRUE(b.del());  // 二, both bytes
  EXPECT_EQ(b.lines(), sj_lines({"a行"}));
  b.end_of_text();
  EXPECT_FALSE(b.del());
  b.home();
  EXPECT_FALSE(b.back_space());
  EXPECT_EQ(b.lines(), sj_lines({"a行"}));
}

TEST(TextBuffer, ReturnSplitsAndBackSpaceAtALineStartJoinsAgain) {
  TextBuffer b(sj_lines({"はるのうた"}));
  b.right();
  b.right();
  b.split();
  EXPECT_EQ(b.lines(), sj_lines({"はる", "のうた"}));
  EXPECT_EQ(b.cursor(), (TextPlace{1, 0}));
  EXPECT_TRUE(b.changed());
  ASSERT_TRUE(b.back_space());
  EXPECT_EQ(b.lines(), sj_lines({"はるのうた"}));
  EXPECT_EQ(b.cursor(), (TextPlace{0, 4}));
  EXPECT_FALSE(b.changed());  // back as it was read
  b.type(pf::sj("ｶ"));
  b.type(pf::sj("歌"));
  EXPECT_EQ(b.lines(), sj_lines({"はるｶ歌のうた"}));
  EXPECT_EQ(b.cursor(), (TextPlace{0, 7}));
  b.mark_saved();
  EXPECT_FALSE(b.changed());
}

TEST(TextBuffer, ATrailByteThatLooksLikeALeadByteIsNotACharacterStart) {
  // 0x81 0x81 0x81 0x40 is two characters, the second starting with a
  // byte that is a lead byte as well.
  TextBuffer b({std::string("\x81\x81\x81\x40z")});
  b.end_of_text();
  b.left();
  b.left();
  EXPECT_EQ(b.cursor(), (TextPlace{0, 2}));
  ASSERT_TRUE(b.back_space());
  EXPECT_EQ(b.lines(), (Lines{std::string("\x81\x40z")}));
}

TEST(TextBuffer, NoLinesIsOneEmptyLine) {
  TextBuffer b({});
  EXPECT_EQ(b.line_count(), 1);
  EXPECT_FALSE(b.changed());
  b.type("x");
  EXPECT_EQ(b.lines(), (Lines{"x"}));
}

}  // namespace
}  // namespace zef
