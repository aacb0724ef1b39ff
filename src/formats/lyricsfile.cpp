#include "formats/lyricsfile.h"

#include <algorithm>
#include <cctype>

namespace zef {

bool ends_with_score_extension(std::string_view name) {
  if (name.size() < kScoreExtension.size()) return false;
  return std::equal(kScoreExtension.begin(), kScoreExtension.end(),
                    name.end() - kScoreExtension.size(), [](char a, char b) {
                      return std::toupper(static_cast<unsigned char>(a)) ==
                             std::toupper(static_cast<unsigned char>(b));
                    });
}

std::string lyrics_file_for_editing(FileTables& tables, const Config& cfg) {
  std::string& name = tables.header[1];
  if (ends_with_score_extension(name)) name.resize(name.size() - kScoreExtension.size());
  return cfg.datapath + (name.empty() ? std::string(kUnnamedScore) : name) + std::string(kLyricsExtension);
}

std::string lyric_input_score_name(const FileTables& tables) {
  const std::string& name = tables.header[1];
  if (name.empty()) return std::string(kUnnamedScore);
  if (ends_with_score_extension(name)) return name.substr(0, name.find('.'));
  return name;
}

bool cut_at_end_mark(std::string& line) {
  const size_t eof = line.find('\x1a');
  if (eof == std::string::npos) return false;
  line.resize(eof);
  return true;
}

}  // namespace zef
