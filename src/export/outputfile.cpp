#include "export/outputfile.h"

namespace zef {

namespace {

// The reason as the command line reports it.
std::string reason_of(const pf::WriteResult& r) {
  if (r.ok()) return "";
  if (r.failure == pf::WriteFailure::NotRegularFile) return "is a directory or not a file";
  return r.reason();
}

}  // namespace

std::string OutputFile::open(const std::string& path) {
  return reason_of(file_.open(path, pf::SpecialFiles::WriteThrough));
}

std::string OutputFile::commit() { return reason_of(file_.commit()); }

}  // namespace zef
