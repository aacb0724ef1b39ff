// The songs folder in the browser's storage (IndexedDB, mounted by the
// page before the program starts). The file system the program writes is
// in memory; every change is copied to the storage before the program
// goes on, so a score reported saved survives a reload.
#include <emscripten.h>

#include <cstdio>

#include "platform/web/web.h"

namespace pf::web {

namespace {
// 0 when the storage took the change.
EM_ASYNC_JS(int, zef_persist, (), { return await Module.zef.persist(); });
}  // namespace

bool persist_songs() {
  if (zef_persist() == 0) return true;
  std::fprintf(stderr, "zef_jq: the browser's storage did not take the change\n");
  return false;
}

}  // namespace pf::web
