#include "formats/lrc.h"

#include <cmath>
#include <algorithm>
#include <cstdio>

#include "formats/songtime.h"
#include "platform/sjis.h"

namespace zef {

std::string lrc_time(double seconds) {
  const long long cs = std::llround(std::max(0.0, seconds) * 100.0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld.%02lld", cs / 6000, cs / 100 % 60, cs % 100);
  return buf;
}

std::string score_to_lrc(const Score& score, const FileTables& tables, int last_bar, const std::string& title) {
  const SongTimeline song(score, last_bar);
  const std::vector<StampedLine> lines = stamped_lines(tables, song);
  std::string out = "[ti:" + title + "]\n[re:zef_jq]\n[length:" + lrc_time(song.end_seconds()).substr(0, 5) + "]\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string at = lrc_time(song.seconds_at(lines[i].slot));
    if (lines[i].blank) {
      out += "[" + at + "]\n";
      continue;
    }
    const double end = i + 1 < lines.size() ? song.seconds_at(lines[i + 1].slot) : song.end_seconds();
    out += "[" + at + "] <" + at + "> " + pf::to_utf8(lines[i].text) + " <" + lrc_time(end) + ">\n";
  }
  return out;
}

}  // namespace zef
