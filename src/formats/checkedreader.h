// A reader over bytes that cannot step past its input: every access is
// bounds-checked, and running out gives an end marker instead of a read
// beyond the data. The score reader takes all its bytes and lines through
// it, whatever the file holds.
#pragma once

#include <cstddef>
#include <string_view>

namespace zef {

class CheckedReader {
 public:
  explicit CheckedReader(std::string_view data) : data_(data) {}

  bool at_end() const { return pos_ >= data_.size(); }
  size_t position() const { return pos_; }
  size_t size() const { return data_.size(); }

  // The next byte (0..255), or -1 at the end.
  int next() { return at_end() ? -1 : static_cast<unsigned char>(data_[pos_++]); }
  // The byte `ahead` places on without taking it, or -1 past the end.
  int peek(size_t ahead = 0) const {
    return ahead < data_.size() - pos_ ? static_cast<unsigned char>(data_[pos_ + ahead]) : -1;
  }
  // Up to n bytes (fewer at the end).
  std::string_view take(size_t n) {
    std::string_view s = data_.substr(pos_, n < data_.size() - pos_ ? n : data_.size() - pos_);
    pos_ += s.size();
    return s;
  }
  // The next line without its end. A line ends at CR LF, at a lone CR or at
  // a lone LF; the last line may have no end. Call only while !at_end().
  std::string_view next_line() {
    size_t start = pos_;
    while (pos_ < data_.size() && data_[pos_] != '\r' && data_[pos_] != '\n') ++pos_;
    std::string_view line = data_.substr(start, pos_ - start);
    if (pos_ < data_.size() && data_[pos_] == '\r') ++pos_;
    else if (pos_ < data_.size() && data_[pos_] == '\n') { ++pos_; return line; }
    if (pos_ < data_.size() && data_[pos_] == '\n' && data_[pos_ - 1] == '\r') ++pos_;
    return line;
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

// Character i (0-based) of a text, or 0 beyond its end.
inline char char_at(std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; }
// Up to n characters of a text from position i (nothing beyond its end).
inline std::string_view part(std::string_view s, size_t i, size_t n) {
  return i < s.size() ? s.substr(i, n) : std::string_view{};
}

}  // namespace zef
