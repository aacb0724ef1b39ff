// The README's first section, followed key for key: docs/first_five_minutes.keys
// does what the section says, its snapshot is the section's picture, and
// what it leaves behind is a saved score with timed lyric lines that exports
// as a WAV.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "support/program.h"
#include "support/scratch.h"

namespace readme_test {
namespace {

namespace fs = std::filesystem;
using test_support::read_bytes;
using test_support::run_built_program;
using test_support::ScratchDir;

const fs::path kSource = ZEF_SOURCE_DIR;

// The picture's pixels as RGB, whatever the encoder made of the file.
bool read_rgb(const fs::path& file, std::vector<uint8_t>& pixels, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  pixels.assign(PNG_IMAGE_SIZE(image), 0);
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

TEST(FirstFiveMinutes, TheReadmeWalkThroughGivesItsPictureASavedSongWithTimedLyricsAndAWav) {
  if (!test_support::built_program()) GTEST_SKIP() << "ZEF_JQ (the built program) is not set";
  ScratchDir dir("readme");
  fs::create_directory_symlink(kSource / "data", dir.path() / "data");
  dir.folder("songs");

  const std::string keys = (kSource / "docs" / "first_five_minutes.keys").string();
  const int status = run_built_program("--headless --keys '" + keys +
                                           "' --snap-dir snaps --time '2024-01-01 12:00:00' "
                                           "data/ZEF_JQ.CFG >/dev/null 2>snaps.err",
                                       dir.path());
  ASSERT_EQ(status, 3) << "the keys run out in the editor: " << dir.read("snaps.err");

  // The picture in the README is this run's snapshot, pixel for pixel.
  // ZEF_UPDATE_PICTURES=1 writes it anew after an intended change.
  const fs::path shot = dir.path() / "snaps" / "first_five_minutes.png";
  const fs::path picture = kSource / "docs" / "first_five_minutes.png";
  if (const char* update = std::getenv("ZEF_UPDATE_PICTURES"); update && std::string(update) == "1")
    fs::copy_file(shot, picture, fs::copy_options::overwrite_existing);
  std::vector<uint8_t> got, want;
  int gw = 0, gh = 0, ww = 0, wh = 0;
  ASSERT_TRUE(read_rgb(shot, got, gw, gh));
  ASSERT_TRUE(read_rgb(picture, want, ww, wh)) << picture;
  EXPECT_EQ(gw, ww);
  EXPECT_EQ(gh, wh);
  EXPECT_TRUE(got == want) << "the README's picture is stale: run this test with ZEF_UPDATE_PICTURES=1";

  // The saved score: the lyric lines stand before the bars they were stamped
  // in, the first at bar 1 and the second two seconds later, at bar 2.
  const std::string song = dir.read("songs/SONG.MDC");
  ASSERT_FALSE(song.empty()) << "no songs/SONG.MDC";
  const size_t first = song.find(pf::sj(";\"さくらさくら"));
  const size_t second = song.find(pf::sj(";\"やよいのそらは"));
  const size_t bar1_end = song.find(";  - 1 -");
  const size_t bar2_end = song.find(";  - 2 -");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(bar2_end, std::string::npos);
  EXPECT_LT(first, bar1_end);
  EXPECT_GT(second, bar1_end);
  EXPECT_LT(second, bar2_end);
  EXPECT_FALSE(fs::exists(dir.path() / "songs" / "ZEF_JQ.RCV")) << "a saved score needs no recovery file";

  // The export the section ends with: three bars at tempo 120, six seconds.
  ASSERT_EQ(run_built_program("--export-wav songs/SONG.MDC songs/SONG.wav 2>/dev/null", dir.path()), 0);
  const std::string wav = dir.read("songs/SONG.wav");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  const double seconds = static_cast<double>(wav.size() - 44) / (48000.0 * 2.0);
  EXPECT_NEAR(seconds, 6.0, 0.1);
}

}  // namespace
}  // namespace readme_test
