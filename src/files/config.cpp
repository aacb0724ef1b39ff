// Readers of the three small files that set the program up: the main
// configuration, the colour file and the header template.
#include "files/config.h"

#include <algorithm>
#include <string_view>

#include "files/errors.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace zef {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_left(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view trim(std::string_view s) { return trim_right(trim_left(s)); }

struct KeyValue {
  std::string_view key, value;
};

// KEY = value: the key before the first "=", the value after it, both
// trimmed. A text without "=" cannot be cut; that is a run-time error.
KeyValue split_at_equals(std::string_view item, int location) {
  size_t eq = item.find('=');
  if (eq == std::string_view::npos) throw RunTimeError{kErrIllegalCall, location};
  return {trim_right(item.substr(0, eq)), trim(item.substr(eq + 1))};
}

// Replaces, in place, the first occurrence of a placeholder by as many
// characters of the value as the placeholder holds.
void overwrite_first(std::string& line, std::string_view placeholder, const std::string& value) {
  size_t at = line.find(placeholder);
  if (at == std::string::npos) return;
  size_t n = std::min(placeholder.size(), value.size());
  line.replace(at, n, value, 0, n);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void read_configuration(Config& cfg) {
  // The error handler is in force from the first line: main hands every
  // RunTimeError to it.
  std::string name{trim_left(cfg.command_line)};
  if (name.empty()) name = "ZEF_JQ.CFG";
  if (!pf::file_exists(name)) throw RunTimeError{kErrFileNotFound, kErrAtMainConfig};
  pf::LineReader in;
  if (!in.open(name)) throw RunTimeError{kErrAccessDenied, kErrAtMainConfig};
  read_configuration_lines(cfg, in);
  if (in.failed()) throw RunTimeError{kErrAccessDenied, kErrAtMainConfigLine};
}

void read_configuration_lines(Config& cfg, pf::LineReader& in) {
  struct Slot {
    std::string_view key;
    std::string Config::*value;
  };
  static constexpr Slot kSlots[] = {
      {"SYSTPATH", &Config::systpath}, {"DATAPATH", &Config::datapath},
      {"EDITPROG", &Config::editprog}, {"DATAFILE", &Config::datafile},
      {"TEMPPATH", &Config::temppath}, {"HELPFILE", &Config::helpfile},
      {"ZEFTITLE", &Config::zeftitle},
  };
  while (!in.eof()) {
    const std::string raw = in.next_line();
    std::string_view line = trim(raw);
    if (line.empty()) continue;
    KeyValue kv = split_at_equals(line, kErrAtMainConfigLine);
    for (const Slot& slot : kSlots) {
      if (kv.key == slot.key) cfg.*slot.value = std::string{kv.value};
    }
  }
}

void read_colours(Config& cfg) {
  std::string name = cfg.systpath + "ZEF_JQC.CFG";
  // A colour the file does not name keeps its default: left empty, it would
  // turn the background or a track black, and the colour dialog would write
  // the empty value back.
  cfg.bakcolor = "&H15";
  cfg.tr1color = "&HDF";
  cfg.tr2color = "&HF0";
  if (!pf::file_exists(name)) return;
  pf::LineReader in;
  if (!in.open(name)) throw RunTimeError{kErrAccessDenied, kErrAtColourFile};
  read_colour_lines(cfg, in);
  if (in.failed()) throw RunTimeError{kErrAccessDenied, kErrAtColourFile};
}

void read_colour_lines(Config& cfg, pf::LineReader& in) {
  while (!in.eof()) {
    const std::string line = in.next_line();
    // Items end at a comma as well as at the end of the line.
    std::string_view rest = line;
    for (;;) {
      size_t comma = rest.find(',');
      std::string_view item = trim(rest.substr(0, comma));
      if (item == ":") return;
      if (!item.empty()) {
        KeyValue kv = split_at_equals(item, kErrAtColourFile);
        if (kv.key == "BAKCOLOR") cfg.bakcolor = std::string{kv.value};
        if (kv.key == "TR1COLOR") cfg.tr1color = std::string{kv.value};
        if (kv.key == "TR2COLOR") cfg.tr2color = std::string{kv.value};
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
}

void read_header_template(FileTables& tables, const Config& cfg, pf::Clock& clock) {
  // A missing or short template leaves the comment lines as they are.
  pf::LineReader in;
  if (!in.open(cfg.systpath + "ZEF_JQ.FMT")) return;
  read_template_lines(tables, in, clock.date(), clock.time_of_day());
}

void read_template_lines(FileTables& tables, pf::LineReader& in, const std::string& date,
                         const std::string& time) {
  for (int entry = 3; entry <= 7 && !in.eof(); ++entry) {
    std::string line = in.next_line();
    overwrite_first(line, "DDDD-DD-DD", date);
    overwrite_first(line, "TT:TT:TT", time);
    tables.header[entry] = line;
  }
}

int palette_value(const std::string& text) {
  std::string_view s = trim_left(text);
  if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) {
    int v = 0;
    for (size_t i = 2; i < s.size() && hex_digit(s[i]) >= 0; ++i) {
      v = ((v << 4) | hex_digit(s[i])) & 0xFFFF;  // a 16-bit number, as everywhere
    }
    return v & 0xFFF;
  }
  // Not hexadecimal notation: read as a decimal number, kept to 12 bits.
  int v = 0;
  for (size_t i = 0; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = std::min(v * 10 + (s[i] - '0'), 0xFFF);
  }
  return v;
}

}  // namespace zef
