// The songs folder in the browser's storage (IndexedDB, mounted by the
// page before the program starts). The file system the program writes is
// in memory; every change is copied to the storage before the program
// goes on, so a score reported saved survives a reload.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>

#include "platform/web/web.h"

namespace pf::web {

namespace {

// The browser's C library starts with a mask that takes every right away,
// so that every file the program wrote (a saved score, an export) would be
// unreadable, to the page and after a reload. Files get the rights they
// get on the desktop, in every run of the program, its export modes too.
[[maybe_unused]] const mode_t kDesktopMask = ::umask(022);

// 0 when the storage took the change.
EM_ASYNC_JS(int, zef_persist, (), { return await Module.zef.persist(); });
}  // namespace

bool persist_songs() {
  if (zef_persist() == 0) return true;
  std::fprintf(stderr, "zef_jq: the browser's storage did not take the change\n");
  return false;
}

}  // namespace pf::web
