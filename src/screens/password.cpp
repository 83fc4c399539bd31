// Password entry with the special words, and the level chooser of the -debug run.
#include "screens/password.h"

#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "core/fpshelper.h"
#include "core/main.h"
#include "core/map_data.h"
#include "platform/gfx.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "screens/backing.h"
#include "screens/textfield.h"
#include "system/control.h"
#include "system/sound.h"

// Set by the WOZN word; nothing in this file resets it.
int32_t level_warp_activated = 0;

namespace {

enum Verdict { V_NONE, V_LEVEL, V_NOTVALID, V_CHEATER, V_CLASSIC, V_WARP };

// field.cursor indexes this table and can reach 4, one past the last letter, because a click at cx
// 190 gives column 60 / 15 = 4.
const char *const cursor_rows[5] = {".    ", " .   ", "  .  ", "   . ", "    ."};

// Judges the four characters of buf: special words first, then the level passwords.
Verdict confirm(const char *buf) {
  // The special words are checked before the level passwords and return at once, so they win even
  // over a matching password.
  if (memcmp(buf, "KVEB", 4) == 0) {
    // enter_pw clears these three bonuses on entry and closes after a single verdict, so each
    // visit applies at most one of them.
    Player.bonus_lives = 3;
    return V_CHEATER;
  }
  if (memcmp(buf, "PLOM", 4) == 0) {
    Player.keep_lives = 1;
    return V_CHEATER;
  }
  if (memcmp(buf, "TWIQ", 4) == 0) {
    Player.bonus_time = 999;
    return V_CHEATER;
  }
  if (memcmp(buf, "RUFD", 4) == 0) {
    classic_mode = 1;
    maxmap = 32;
    curr_map = 1;
    play_music(MUS_CLASSIC_MENU, -1);
    return V_CLASSIC;
  }
  if (memcmp(buf, "WOZN", 4) == 0) {
    level_warp_activated = 1;
    return V_WARP;
  }
  Verdict v = V_NOTVALID;
  // Only levels up to both maxmap and PW_COUNT are accepted; if several passwords match, the
  // highest-numbered one wins.
  for (int n = 1; n <= maxmap && n <= PW_COUNT; n++) {
    if (memcmp(buf, pw[n - 1], 4) == 0) {
      curr_map = n;
      v = V_LEVEL;
    }
  }
  return v;
}

// A password letter steps through A to Z and wraps; anything below A steps back to Z.
int step_letter(char *c, int delta) {
  // For example, 'A' or '@' stepped back gives 'Z', and 'Z' stepped forward gives 'A'.
  if (delta < 0)
    *c = *c <= 'A' ? 'Z' : *c - 1;
  else
    *c = *c > 'Y' ? 'A' : *c + 1;
  return 1;
}

// Typed keys and held directions of one frame; returns the new repeat delay.
int edit(TextField *f, bool reclick) {
  uint32_t held = get_controls();
  if (last_key != -1) {
    int c = toupper(last_key & 0xff);
    // Only letters are typed, and only while the cursor is still on one of the four places.
    if (c >= 'A' && c <= 'Z' && f->cursor < f->len) {
      f->text[f->cursor++] = (char)c;
      play_sfx(SFX_SELECT);
    }
  }
  // Both DEL (127) and backspace (8) delete.
  if (last_key == 127 || last_key == 8) field_delete(f);
  return field_edit(f, held, reclick, step_letter);
}

void draw_password(const char *buf, int cursor) {
  drawPic(screen, 0, 0, 320, 240, zibomenu, 0, 0, 320, 240);
  drawPic(screen, 108, 148, 104, 24, scoreboard, 0, 0, 104, 24);
  put_text(screen, 96, 128, "PASSWORD~");
  // a dim slot under each of the four places, so a blanked letter still shows its place
  for (int i = 0; i < 4; i++) plat_fill_rect(screen, 130 + 16 * i, 168, 12, 1, plat_map_rgb(screen, 0x4A5266));
  put_text(screen, 128, 152, buf);
  put_text(screen, 128, 176, cursor_rows[cursor]);
}

void draw_verdict(Verdict v) {
  // the verdict and its note in a well, clear of the picture under the panel
  draw_well(56, 188, 208, 34);
  switch (v) {
    case V_LEVEL:
      snprintf(tmp_string, sizeof tmp_string, "LEVEL %d", (int)curr_map);
      // (20 - len) * 8 centres the text on 160 with 16-pixel characters; "LEVEL 12" lands at x 96.
      put_text(screen, (20 - (int)strlen(tmp_string)) * 8, 190, tmp_string);
      plat_trace("verdict level %d", (int)curr_map);
      // Returning here leaves a level verdict without the note about going back to the menu.
      return;
    case V_NOTVALID:
      put_text(screen, 88, 190, "NOT VALID");
      plat_trace("verdict notvalid");
      break;
    case V_CHEATER:
      put_text(screen, 96, 190, "CHEATER!~");
      plat_trace("verdict cheater");
      break;
    case V_CLASSIC:
      put_text(screen, 64, 190, "INDEED RUFD!~");
      plat_trace("verdict classic");
      break;
    default: plat_trace("verdict warp"); break;
  }
  put_text1(screen, 76, 210, "RETURNING TO MENU NOW~");
}

}  // namespace

void enter_pw(void) {
  Player.bonus_lives = 0;
  Player.keep_lives = 0;
  Player.bonus_time = 0;
  char buf[5] = "AAAA";
  TextField field = {buf, 4, 0};
  int delay = 0;
  initFPS();
  plat_trace("screen password");
  for (;;) {
    // Cleared before polling so that a key from an earlier frame is not typed again.
    last_key = -1;
    int32_t cx = -1, cy = -1;
    uint32_t bits = check_controls(&cx, &cy, 0, 0, nullptr);
    if (bits & CTRL_QUIT) quit_zibo = 1;
    Verdict verdict = V_NONE;
    bool reclick = false;
    // A pointer event inside the letter box moves the cursor; a pointer event anywhere else
    // confirms.
    if (cx != -1 || cy != -1) {
      if (cx >= 130 && cx <= 190 && cy >= 160 && cy <= 192) {
        int col = (cx - 130) / 15;
        // A click on the column that already holds the cursor is passed to field_edit as a
        // reclick.
        reclick = col == field.cursor;
        field.cursor = col;
      } else {
        verdict = confirm(buf);
      }
    }
    if (bits & CTRL_ACTION) verdict = confirm(buf);
    if (quit_zibo) return;
    // Editing happens only when the delay has counted down to 0, which paces held directions.
    if (delay > 0)
      delay--;
    else
      delay = edit(&field, reclick);
    draw_password(buf, field.cursor);
    if (verdict != V_NONE) draw_verdict(verdict);
    GFX_Flip(screen);
    controlFPS();
    if (verdict != V_NONE) {
      // The verdict stays on screen for one second before the password screen returns.
      plat_delay(1000);
      return;
    }
  }
}

void select_level(void) {
  int level = curr_map >= 1 && curr_map <= maxmap ? curr_map : 1;
  initFPS();
  plat_trace("screen select");
  for (;;) {
    uint32_t bits = check_controls(nullptr, nullptr, 0, 0, nullptr);
    if (bits & CTRL_QUIT) quit_zibo = 1;
    bool done = bits & (CTRL_QUIT | CTRL_ACTION);
    uint32_t held = get_controls();
    plat_fill(screen, 0);
    put_text(screen, 10, 10, "SELECT");
    snprintf(tmp_string, sizeof tmp_string, "LEVEL: %d", level);
    put_text(screen, 10, 26, tmp_string);
    // This is set before the level changes, so on the frame where ACTION ends the screen, curr_map
    // equals the number drawn.
    curr_map = level;
    // Held bits, not presses, are used here, so holding a direction changes the level once per
    // frame, wrapping at both ends.
    if (held & CTRL_UP)
      level = level >= maxmap ? 1 : level + 1;
    else if (held & CTRL_DOWN)
      level = level <= 1 ? maxmap : level - 1;
    GFX_Flip(screen);
    controlFPS();
    if (done) return;
  }
}
