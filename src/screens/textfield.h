// A short fixed-length text edited with the directions and a cursor: the password screen's
// four letters and the highscore name entry's six characters.
#ifndef ZIBO_TEXTFIELD_H
#define ZIBO_TEXTFIELD_H

#include <stdint.h>

struct TextField {
  char *text;  // len characters
  int len;
  int cursor;  // 0 to len; len stands past the last character
};

// Steps *c one place back (delta -1) or on (+1) in the field's alphabet; 0 when it cannot.
typedef int (*FieldStep)(char *c, int delta);

// Removes the character before the cursor (the first at 0) and blanks the last one; at the
// end of the field it only blanks the last one and steps back.
void field_delete(TextField *f);
// One frame of held directions: up or down (or a re-click on the cursor's column) steps the
// character under the cursor, left and right move the cursor. After a change it plays the
// selection click and returns 5, the frames until the next repeat; else 0.
int field_edit(TextField *f, uint32_t held, int reclick, FieldStep step);

#endif
