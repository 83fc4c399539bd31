// Highscore table: the 66-byte file, insertion with name entry, and the table screen.
#include "screens/highscores.h"

#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/fpshelper.h"
#include "core/main.h"
#include "platform/gfx.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "platform/shade.h"
#include "platform/winksa.h"
#include "screens/backing.h"
#include "screens/menu.h"
#include "screens/textfield.h"
#include "system/config.h"
#include "system/control.h"
#include "system/savefile.h"
#include "system/sound.h"

int32_t high_scores[6];
char high_names[6][7];
const char hiscore_letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789";
// 21 handles; the first few come up more often.
const char *score_names[32] = {
    "ZIBO",   "MARVOK", "TUMO",   "BLIP7",  "ORBITA", "QWEX",  "B.O.T.", "DUSTY",  "KLIK",   "MOLLO", "ZEPH",
    "NUBBIN", "FAX7",   "TINKER", "GROOVE", "VELDA",  "PIPPO", "J.J.",   "SKYE",   "WOBBLE", "777",   "ZIBO",
    "MARVOK", "TUMO",   "BLIP7",  "ORBITA", "ZIBO",   "QWEX",  "DUSTY",  "MARVOK", "KLIK",   "ZIBO",
};

namespace {

const int FILE_SIZE = 66;
const int NAME_LEN = 6;
const char *const name_cursor_rows[7] = {".      ", " .     ", "  .    ", "   .   ", "    .  ", "     . ", "      ."};

const char *highscore_path(void) { return filename(configFolder, "zibo", "hi"); }

void copy_default_handle(char *name) { snprintf(name, 7, "%s", score_names[rand() % 32]); }

int letter_index(char c) {
  if (c == 0) return -1;
  const char *at = strchr(hiscore_letters, c);
  return at ? (int)(at - hiscore_letters) : -1;
}

// A name character steps through the handle alphabet and wraps; others do not step.
int step_name_char(char *c, int delta) {
  const int n = (int)sizeof hiscore_letters - 1;
  int k = letter_index(*c);
  if (k < 0) return 0;
  *c = hiscore_letters[(k + n + delta) % n];
  return 1;
}

void draw_entry(const char *score_text, const char *name, int cursor) {
  drawPic(screen, 0, 0, 320, 240, zibomenu, 0, 0, 320, 240);
  // The name plate is the scoreboard plate widened to 120 pixels (its halves with its even
  // middle columns between), so the six letters keep clear of its edges.
  drawPic(screen, 100, 196, 52, 24, scoreboard, 0, 0, 52, 24);
  drawPic(screen, 152, 196, 16, 24, scoreboard, 44, 0, 16, 24);
  drawPic(screen, 168, 196, 52, 24, scoreboard, 52, 0, 52, 24);
  put_text(screen, 64, 128, "NEW HIGHSCORE");
  put_text(screen, 160 - 8 * (int)strlen(score_text), 152, score_text);
  put_text(screen, 80, 176, "ENTER NAME");
  put_text(screen, 112, 200, name);
  put_text(screen, 112, 216, name_cursor_rows[cursor]);
}

void trace_entry(int row) {
  char shown[7];
  snprintf(shown, sizeof shown, "%s", high_names[row]);
  for (char *c = shown; *c; c++)
    if (*c == ' ') *c = '_';
  plat_trace("highscore %d %d %s", row + 1, (int)high_scores[row], shown);
}

void draw_table(int blink) {
  drawPic(screen, 0, 0, 320, 240, zibomenu, 0, 0, 320, 240);
  put_text(screen, 80, 118, "HIGHSCORES");
  // the table in a well, the new score's row on a bar
  draw_well(72, 136, 176, 74);
  if (got_highscore >= 1 && got_highscore <= 6) draw_row_bar(73, 126 + 12 * got_highscore, 174, 12);
  for (int k = 1; k <= 6; k++) {
    const char *fmt = (k == got_highscore && blink) ? "   %10d %s~" : "%02d %10d %s~";
    if (fmt[0] == ' ')
      snprintf(tmp_string, sizeof tmp_string, fmt, (int)high_scores[k - 1], high_names[k - 1]);
    else
      snprintf(tmp_string, sizeof tmp_string, fmt, k, (int)high_scores[k - 1], high_names[k - 1]);
    put_text1(screen, 80, 128 + 12 * k, tmp_string);
    // the blank left by the blinking rank shows the rank dimmed, so the row pulses rather
    // than losing its place in the table
    if (fmt[0] == ' ') {
      snprintf(tmp_string, sizeof tmp_string, "%02d~", k);
      put_text1(screen, 80, 128 + 12 * k, tmp_string);
      shade_rect(screen, 80, 128 + 12 * k, 16, 8, 2);
    }
  }
}

}  // namespace

void fill_default_highscores(void) {
  for (int k = 0; k < 6; k++) {
    int r = rand();
    high_scores[k] = 569 - 100 * k - (r % 64);
    int r2 = rand();
    snprintf(high_names[k], sizeof high_names[k], "%s", score_names[r2 % 32]);
  }
}

void read_highscores(void) {
  int32_t size = 0;
  unsigned char *buf = loadBINFile(highscore_path(), &size);
  read_highscores_mem(buf, size);
  free(buf);
}

void read_highscores_mem(const unsigned char *buf, int32_t size) {
  if (!buf) return;
  if (size == FILE_SIZE) {
    for (int k = 0; k < 6; k++) {
      const unsigned char *b = buf + 4 * k;
      high_scores[k] = (int32_t)read_le32(b);
    }
    memcpy(high_names, buf + 24, sizeof high_names);
    // A field without a NUL in its 7 bytes is cut to 6 characters.
    for (int k = 0; k < 6; k++) high_names[k][NAME_LEN] = 0;
  }
}

void write_highscores(void) {
  unsigned char out[FILE_SIZE];
  for (int k = 0; k < 6; k++) {
    uint32_t v = (uint32_t)high_scores[k];
    for (int b = 0; b < 4; b++) out[4 * k + b] = (unsigned char)(v >> (8 * b));
  }
  memcpy(out + 24, high_names, sizeof high_names);
  save_file(highscore_path(), out, sizeof out);
}

void remove_highscores(void) { remove_save_file(highscore_path()); }

int check_highscore(int32_t score) {
  int i = 0;
  while (i < 6 && high_scores[i] >= score) i++;
  if (i == 6) return 0;
  for (int j = 5; j > i; j--) {
    high_scores[j] = high_scores[j - 1];
    // The name moves down with what follows its end left as it was (as a "%s" copy would).
    size_t n = strnlen(high_names[j - 1], NAME_LEN);
    memcpy(high_names[j], high_names[j - 1], n);
    high_names[j][n] = 0;
  }
  high_scores[i] = score;
  enter_highscore(i);
  return i + 1;
}

void enter_highscore(int row) {
  if (row < 0 || row > 5) return;
  char score_text[16];
  snprintf(score_text, sizeof score_text, "%d", (int)high_scores[row]);
  char *name = high_names[row];
  memcpy(name, "      ", 7);
  TextField field = {name, NAME_LEN, 0};
  int delay = 0;
  initFPS();
  plat_trace("screen entry");
  for (;;) {
    last_key = -1;
    int32_t cx = -1, cy = -1;
    uint32_t bits = check_controls(&cx, &cy, 0, 0, nullptr);
    if (bits & CTRL_QUIT) quit_zibo = 1;
    bool reclick = false;
    if (cx != -1 || cy != -1) {
      // The band covers the name row and its cursor row (y 196 to 231).
      if (cx < 115 || cx > 205 || cy < 196 || cy > 231) break;
      int col = (cx - 115) / 15;
      reclick = col == field.cursor;
      field.cursor = col;
    }
    if (bits & CTRL_ACTION) {
      if (memcmp(name, "      ", 7) == 0) copy_default_handle(name);
      break;
    }
    if (quit_zibo) break;
    uint32_t held = get_controls();
    if (last_key >= 32 && last_key <= 126 && field.cursor < NAME_LEN) {
      int k = letter_index((char)toupper(last_key));
      if (k >= 0) name[field.cursor++] = hiscore_letters[k];
    }
    if (last_key == 127 || last_key == 8) field_delete(&field);
    if (delay > 0)
      delay--;
    else
      delay = field_edit(&field, held, reclick, step_name_char);
    draw_entry(score_text, name, field.cursor);
    GFX_Flip(screen);
    controlFPS();
  }
  trace_entry(row);
}

void show_highscores(void) {
  uint32_t start = plat_ticks();
  int blink = 0, frames = 0;
  initFPS();
  plat_trace("screen highscores");
  for (;;) {
    if ((uint32_t)(plat_ticks() - start) >= 30000) break;
    uint32_t bits = check_controls(nullptr, nullptr, 0, 0, nullptr);
    draw_table(blink);
    put_scrolltext();
    GFX_Flip(screen);
    controlFPS();
    frames = (frames + 1) % 8;
    if (frames == 0) blink ^= 1;
    if (bits) break;
  }
  got_highscore = 0;
}
