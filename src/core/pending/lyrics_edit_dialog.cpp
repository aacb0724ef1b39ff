// Not yet built: the file dialog's lyric mode beeps and returns. Removed when
// the lyric commands define lyrics_edit_dialog (files/filedialog.h).
#include "files/filedialog.h"

void zef::lyrics_edit_dialog(Workspace& ws) {
  ws.ed.cancel = 1;
  ws.beep();
}
