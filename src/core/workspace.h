// What one command of the editor is handed: the machine and the program's
// state, each a plain struct, by reference. Nothing here is owned.
#pragma once

#include "core/score.h"
#include "files/config.h"
#include "files/tables.h"
#include "platform/platform.h"

namespace zef {

struct Workspace {
  pf::Platform& pf;
  Score& score;
  EditState& ed;
  PitchNames& pitch;
  Config& cfg;
  FileTables& tables;

  pf::Screen& screen() { return pf.screen; }
  void beep() { pf.sound->beep(); }
};

}  // namespace zef
