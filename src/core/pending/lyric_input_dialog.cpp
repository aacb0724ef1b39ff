// Not yet built: the file dialog's lyric mode beeps and returns. Removed when
// the lyric commands define lyric_input_dialog (files/filedialog.h).
#include "files/filedialog.h"

void zef::lyric_input_dialog(Workspace& ws) {
  ws.ed.cancel = 1;
  ws.beep();
}
