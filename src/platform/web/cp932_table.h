// The CP932 tables of the browser build, generated from the host's iconv
// (tablegen/cp932gen.cpp). Each is sorted by `from`.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pf::cp932 {

struct Entry {
  uint16_t from;
  uint16_t to;
};

// Single bytes -> code points.
extern const Entry kSingle[];
extern const size_t kSingleSize;
// Double-byte codes (lead << 8 | trail) -> code points.
extern const Entry kPairs[];
extern const size_t kPairsSize;
// Code points -> their code: one byte (< 0x100) or lead << 8 | trail.
extern const Entry kEncoded[];
extern const size_t kEncodedSize;

}  // namespace pf::cp932
