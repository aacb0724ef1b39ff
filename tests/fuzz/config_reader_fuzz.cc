// libFuzzer harness: any bytes as the main configuration, the colour file,
// the header template and the help file, read from memory the way the
// files are read. No reader may crash or hand over what a line cannot
// hold: every value and line stays within the line bound, holds no line
// end and no byte 26, and the only error is the one for a line without
// "=".
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "files/config.h"
#include "files/errors.h"
#include "help/DISPHELP.h"
#include "platform/files.h"

namespace {

bool one_line(std::string_view s) {
  return s.size() <= pf::LineReader::kMaxLine && s.find_first_of("\r\n\x1a") == std::string_view::npos;
}

bool trimmed(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  return s.empty() || (!blank(s.front()) && !blank(s.back()));
}

void check_value(const std::string& v) {
  CHECK(one_line(v));
  CHECK(trimmed(v));
}

void read_lines(std::string_view bytes, size_t size) {
  pf::LineReader in;
  in.open_bytes(bytes);
  size_t total = 0, lines = 0;
  while (!in.eof()) {
    const std::string line = in.next_line();
    CHECK(one_line(line));
    total += line.size();
    ++lines;
    CHECK(lines <= size);  // every line took at least one byte of input
  }
  CHECK(total <= size);
  CHECK(in.next_line().empty());
  CHECK(in.next_byte() == -1);
}

void read_configuration(std::string_view bytes) {
  zef::Config cfg;
  pf::LineReader in;
  in.open_bytes(bytes);
  try {
    zef::read_configuration_lines(cfg, in);
  } catch (const zef::RunTimeError& e) {
    CHECK(e.number == zef::kErrIllegalCall && e.location == zef::kErrAtMainConfigLine);
  }
  for (const std::string* v : {&cfg.systpath, &cfg.datapath, &cfg.editprog, &cfg.datafile,
                               &cfg.temppath, &cfg.helpfile, &cfg.zeftitle})
    check_value(*v);
}

void read_colours(std::string_view bytes) {
  zef::Config cfg;
  pf::LineReader in;
  in.open_bytes(bytes);
  try {
    zef::read_colour_lines(cfg, in);
  } catch (const zef::RunTimeError& e) {
    CHECK(e.number == zef::kErrIllegalCall && e.location == zef::kErrAtColourFile);
  }
  for (const std::string* v : {&cfg.bakcolor, &cfg.tr1color, &cfg.tr2color}) {
    check_value(*v);
    CHECK(v->find(',') == std::string::npos);  // a comma ends an item
    const int value = zef::palette_value(*v);
    CHECK(value >= 0 && value <= 0xFFF);
  }
}

void read_template(std::string_view bytes) {
  zef::FileTables tables;
  pf::LineReader in;
  in.open_bytes(bytes);
  zef::read_template_lines(tables, in, "1992-07-04", "09:15:30");
  CHECK(tables.header[1].empty() && tables.header[2].empty() && tables.header[8].empty());
  for (int e = 3; e <= 7; ++e) CHECK(one_line(tables.header[e]));
}

void read_help(std::string_view bytes) {
  const std::vector<std::string> lines = zef::help_lines(bytes);
  CHECK(lines.size() <= static_cast<size_t>(zef::kHelpMaxLines));
  for (const std::string& l : lines) {
    CHECK(one_line(l));
    const size_t b = l.find_first_not_of(' ');
    CHECK(b == std::string::npos || l.substr(b, l.find_last_not_of(' ') - b + 1) != ":");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  read_lines(bytes, size);
  read_configuration(bytes);
  read_colours(bytes);
  read_template(bytes);
  read_help(bytes);
  return 0;
}
