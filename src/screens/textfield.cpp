// The text field shared by the password screen and the highscore name entry.
#include "screens/textfield.h"

#include <string.h>

#include "system/control.h"
#include "system/sound.h"

// Cursor 0 deletes the first character instead; e.g. "ABCD" with cursor 2 gives at 1, "CD" shifts
// left to make "ACD ", and the cursor moves to 1.
void field_delete(TextField *f) {
  char *t = f->text;
  int n = f->len;
  if (f->cursor == n) {
    t[n - 1] = ' ';
    f->cursor = n - 1;
    return;
  }
  int at = f->cursor > 0 ? f->cursor - 1 : 0;
  memmove(t + at, t + at + 1, n - 1 - at);
  t[n - 1] = ' ';
  if (f->cursor > 0) f->cursor--;
}

int field_edit(TextField *f, uint32_t held, int reclick, FieldStep step) {
  // Only one direction acts per frame, up first; stepping needs a character under the cursor, so
  // at len only left and right do anything.
  if ((held & CTRL_UP) && f->cursor < f->len) {
    if (!step(&f->text[f->cursor], -1)) return 0;
  } else if (((held & CTRL_DOWN) || reclick) && f->cursor < f->len) {
    if (!step(&f->text[f->cursor], 1)) return 0;
  } else if (held & CTRL_LEFT) {
    if (f->cursor > 0) f->cursor--;
  } else if (held & CTRL_RIGHT) {
    if (f->cursor < f->len) f->cursor++;
  } else {
    return 0;
  }
  play_sfx(SFX_SELECT);
  return 5;
}
