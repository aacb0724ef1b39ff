// CP932 through the host's iconv.
#include <iconv.h>

#include <cerrno>

#include "platform/sjis_codec.h"

namespace pf {

namespace {

// One open conversion descriptor for a direction, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  // A copy would make two destructors close the same descriptor.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // iconv_open reports failure as -1, not null; convert() then returns false for every piece.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts one whole piece; false when iconv refuses any of it.
  bool convert(std::string_view in, std::string& out) {
    if (!ok()) return false;
    // Resets the conversion state, which an earlier refused piece may have left midway.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* ip = const_cast<char*>(in.data());
    size_t il = in.size();
    char buf[64];
    std::string result;
    while (il > 0) {
      char* op = buf;
      size_t ol = sizeof buf;
      size_t r = iconv(cd_, &ip, &il, &op, &ol);
      result.append(buf, static_cast<size_t>(op - buf));
      // E2BIG only means buf is full; ip and il have already advanced, so 100 ASCII bytes take two
      // rounds, 64 and then 36.
      if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    char* op = buf;
    size_t ol = sizeof buf;
    iconv(cd_, nullptr, nullptr, &op, &ol);
    result.append(buf, static_cast<size_t>(op - buf));
    // Appending only now keeps a piece refused halfway from leaving partial text in out.
    out += result;
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& to_sjis() {
  // One per thread, because a descriptor carries state that concurrent conversions would corrupt.
  static thread_local Converter c("CP932", "UTF-8");
  return c;
}
Converter& from_sjis() {
  static thread_local Converter c("UTF-8", "CP932");
  return c;
}

}  // namespace

bool utf8_to_cp932(std::string_view utf8, std::string& out) { return to_sjis().convert(utf8, out); }
bool cp932_to_utf8(std::string_view sjis, std::string& out) { return from_sjis().convert(sjis, out); }

}  // namespace pf
