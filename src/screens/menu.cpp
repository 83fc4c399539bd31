// Main menu, the bouncing scroll line under it, and the sine/cosine tables.
#include "screens/menu.h"

#include <stdint.h>
#include <string.h>

#include "core/fpshelper.h"
#include "core/main.h"
#include "core/map_data.h"
#include "platform/gfx.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "screens/highscores.h"
#include "screens/password.h"
#include "system/control.h"
#include "system/settings.h"

// sin(2 pi i / 512) * 1024, truncated toward zero.
const int32_t tsin[512] = {
    0,     12,    25,    37,    50,    62,    75,    87,    100,   112,   125,   137,   150,   162,   175,   187,
    199,   212,   224,   236,   248,   260,   273,   285,   297,   309,   321,   333,   344,   356,   368,   380,
    391,   403,   414,   426,   437,   449,   460,   471,   482,   493,   504,   515,   526,   537,   547,   558,
    568,   579,   589,   599,   609,   620,   629,   639,   649,   659,   668,   678,   687,   696,   706,   715,
    724,   732,   741,   750,   758,   767,   775,   783,   791,   799,   807,   814,   822,   829,   837,   844,
    851,   858,   865,   871,   878,   884,   890,   897,   903,   908,   914,   920,   925,   930,   936,   941,
    946,   950,   955,   959,   964,   968,   972,   976,   979,   983,   986,   990,   993,   996,   999,   1001,
    1004,  1006,  1008,  1010,  1012,  1014,  1016,  1017,  1019,  1020,  1021,  1022,  1022,  1023,  1023,  1023,
    1024,  1023,  1023,  1023,  1022,  1022,  1021,  1020,  1019,  1017,  1016,  1014,  1012,  1010,  1008,  1006,
    1004,  1001,  999,   996,   993,   990,   986,   983,   979,   976,   972,   968,   964,   959,   955,   950,
    946,   941,   936,   930,   925,   920,   914,   908,   903,   897,   890,   884,   878,   871,   865,   858,
    851,   844,   837,   829,   822,   814,   807,   799,   791,   783,   775,   767,   758,   750,   741,   732,
    724,   715,   706,   696,   687,   678,   668,   659,   649,   639,   629,   620,   609,   599,   589,   579,
    568,   558,   547,   537,   526,   515,   504,   493,   482,   471,   460,   449,   437,   426,   414,   403,
    391,   380,   368,   356,   344,   333,   321,   309,   297,   285,   273,   260,   248,   236,   224,   212,
    199,   187,   175,   162,   150,   137,   125,   112,   100,   87,    75,    62,    50,    37,    25,    12,
    0,     -12,   -25,   -37,   -50,   -62,   -75,   -87,   -100,  -112,  -125,  -137,  -150,  -162,  -175,  -187,
    -199,  -212,  -224,  -236,  -248,  -260,  -273,  -285,  -297,  -309,  -321,  -333,  -344,  -356,  -368,  -380,
    -391,  -403,  -414,  -426,  -437,  -449,  -460,  -471,  -482,  -493,  -504,  -515,  -526,  -537,  -547,  -558,
    -568,  -579,  -589,  -599,  -609,  -620,  -629,  -639,  -649,  -659,  -668,  -678,  -687,  -696,  -706,  -715,
    -724,  -732,  -741,  -750,  -758,  -767,  -775,  -783,  -791,  -799,  -807,  -814,  -822,  -829,  -837,  -844,
    -851,  -858,  -865,  -871,  -878,  -884,  -890,  -897,  -903,  -908,  -914,  -920,  -925,  -930,  -936,  -941,
    -946,  -950,  -955,  -959,  -964,  -968,  -972,  -976,  -979,  -983,  -986,  -990,  -993,  -996,  -999,  -1001,
    -1004, -1006, -1008, -1010, -1012, -1014, -1016, -1017, -1019, -1020, -1021, -1022, -1022, -1023, -1023, -1023,
    -1024, -1023, -1023, -1023, -1022, -1022, -1021, -1020, -1019, -1017, -1016, -1014, -1012, -1010, -1008, -1006,
    -1004, -1001, -999,  -996,  -993,  -990,  -986,  -983,  -979,  -976,  -972,  -968,  -964,  -959,  -955,  -950,
    -946,  -941,  -936,  -930,  -925,  -920,  -914,  -908,  -903,  -897,  -890,  -884,  -878,  -871,  -865,  -858,
    -851,  -844,  -837,  -829,  -822,  -814,  -807,  -799,  -791,  -783,  -775,  -767,  -758,  -750,  -741,  -732,
    -724,  -715,  -706,  -696,  -687,  -678,  -668,  -659,  -649,  -639,  -629,  -620,  -609,  -599,  -589,  -579,
    -568,  -558,  -547,  -537,  -526,  -515,  -504,  -493,  -482,  -471,  -460,  -449,  -437,  -426,  -414,  -403,
    -391,  -380,  -368,  -356,  -344,  -333,  -321,  -309,  -297,  -285,  -273,  -260,  -248,  -236,  -224,  -212,
    -199,  -187,  -175,  -162,  -150,  -137,  -125,  -112,  -100,  -87,   -75,   -62,   -50,   -37,   -25,   -12,
};

// cos(2 pi i / 512) * 1024, truncated toward zero.
const int32_t tcos[512] = {
    1024,  1023,  1023,  1023,  1022,  1022,  1021,  1020,  1019,  1017,  1016,  1014,  1012,  1010,  1008,  1006,
    1004,  1001,  999,   996,   993,   990,   986,   983,   979,   976,   972,   968,   964,   959,   955,   950,
    946,   941,   936,   930,   925,   920,   914,   908,   903,   897,   890,   884,   878,   871,   865,   858,
    851,   844,   837,   829,   822,   814,   807,   799,   791,   783,   775,   767,   758,   750,   741,   732,
    724,   715,   706,   696,   687,   678,   668,   659,   649,   639,   629,   620,   609,   599,   589,   579,
    568,   558,   547,   537,   526,   515,   504,   493,   482,   471,   460,   449,   437,   426,   414,   403,
    391,   380,   368,   356,   344,   333,   321,   309,   297,   285,   273,   260,   248,   236,   224,   212,
    199,   187,   175,   162,   150,   137,   125,   112,   100,   87,    75,    62,    50,    37,    25,    12,
    0,     -12,   -25,   -37,   -50,   -62,   -75,   -87,   -100,  -112,  -125,  -137,  -150,  -162,  -175,  -187,
    -199,  -212,  -224,  -236,  -248,  -260,  -273,  -285,  -297,  -309,  -321,  -333,  -344,  -356,  -368,  -380,
    -391,  -403,  -414,  -426,  -437,  -449,  -460,  -471,  -482,  -493,  -504,  -515,  -526,  -537,  -547,  -558,
    -568,  -579,  -589,  -599,  -609,  -620,  -629,  -639,  -649,  -659,  -668,  -678,  -687,  -696,  -706,  -715,
    -724,  -732,  -741,  -750,  -758,  -767,  -775,  -783,  -791,  -799,  -807,  -814,  -822,  -829,  -837,  -844,
    -851,  -858,  -865,  -871,  -878,  -884,  -890,  -897,  -903,  -908,  -914,  -920,  -925,  -930,  -936,  -941,
    -946,  -950,  -955,  -959,  -964,  -968,  -972,  -976,  -979,  -983,  -986,  -990,  -993,  -996,  -999,  -1001,
    -1004, -1006, -1008, -1010, -1012, -1014, -1016, -1017, -1019, -1020, -1021, -1022, -1022, -1023, -1023, -1023,
    -1024, -1023, -1023, -1023, -1022, -1022, -1021, -1020, -1019, -1017, -1016, -1014, -1012, -1010, -1008, -1006,
    -1004, -1001, -999,  -996,  -993,  -990,  -986,  -983,  -979,  -976,  -972,  -968,  -964,  -959,  -955,  -950,
    -946,  -941,  -936,  -930,  -925,  -920,  -914,  -908,  -903,  -897,  -890,  -884,  -878,  -871,  -865,  -858,
    -851,  -844,  -837,  -829,  -822,  -814,  -807,  -799,  -791,  -783,  -775,  -767,  -758,  -750,  -741,  -732,
    -724,  -715,  -706,  -696,  -687,  -678,  -668,  -659,  -649,  -639,  -629,  -620,  -609,  -599,  -589,  -579,
    -568,  -558,  -547,  -537,  -526,  -515,  -504,  -493,  -482,  -471,  -460,  -449,  -437,  -426,  -414,  -403,
    -391,  -380,  -368,  -356,  -344,  -333,  -321,  -309,  -297,  -285,  -273,  -260,  -248,  -236,  -224,  -212,
    -199,  -187,  -175,  -162,  -150,  -137,  -125,  -112,  -100,  -87,   -75,   -62,   -50,   -37,   -25,   -12,
    0,     12,    25,    37,    50,    62,    75,    87,    100,   112,   125,   137,   150,   162,   175,   187,
    199,   212,   224,   236,   248,   260,   273,   285,   297,   309,   321,   333,   344,   356,   368,   380,
    391,   403,   414,   426,   437,   449,   460,   471,   482,   493,   504,   515,   526,   537,   547,   558,
    568,   579,   589,   599,   609,   620,   629,   639,   649,   659,   668,   678,   687,   696,   706,   715,
    724,   732,   741,   750,   758,   767,   775,   783,   791,   799,   807,   814,   822,   829,   837,   844,
    851,   858,   865,   871,   878,   884,   890,   897,   903,   908,   914,   920,   925,   930,   936,   941,
    946,   950,   955,   959,   964,   968,   972,   976,   979,   983,   986,   990,   993,   996,   999,   1001,
    1004,  1006,  1008,  1010,  1012,  1014,  1016,  1017,  1019,  1020,  1021,  1022,  1022,  1023,  1023,  1023,
};

// 40 blanks lead in from the right edge; the "~" ends the line. The version comes from the
// build (one number for the whole project); the blanks after it keep the length at 1169.
static const char SCROLL_TEXT[] =
    "                                        zibo version " ZIBO_VERSION
    "   ---  brought to you by kitesto"
    "ne games, made with care on a rainy seashore.  the story so far.  somewhere high above the"
    " atmosphere float 48 fields, and every one of them is full of mines. help zibo, a small bu"
    "t very brave robot, and his human master marvok to disarm them all. every tile zibo walks "
    "off crumbles into the void, so plan every single step, collect the coins you earn by destr"
    "oying fields and mines, and whatever you do, do not fall off the playing field. the clock "
    "is ticking, so keep moving, zibo.  this game is free of charge, so share it with everyone "
    "you know.  this release is much improved over the earlier one, with fresh graphics, new mu"
    "sic, new levels and many more options to play with.  we would love to hear from you, so se"
    "nd us your feedback, and do try our other games too.  and now, as is the custom, a word of"
    " warning. scroll texts never carry any information, so there is no need to keep reading th"
    "is one.                                             oh there are cheat codes too          "
    "                        see, told you, nothing informative in here after all.           ~";

// The wrap in put_scrolltext measures SCROLL_TEXT itself, not the string this pointer refers to.
const char *scrolltext = SCROLL_TEXT;
// The character index is scrolltextpos / 8 and the pixel offset within that character is
// scrolltextpos % 8; for example, 83 means character 10, shifted 3 pixels left.
int32_t scrolltextpos = 0;
int32_t scrollIndex = 0;
// Recomputed every frame as 223 + (tsin >> 7), so it stays within 215 to 231.
int32_t bouncey = 224;

namespace {

// The five labels sit 24 pixels apart from y 100; the band width and row height go to
// check_controls for pointer hit-testing.
const int MENU_X = 96, MENU_Y = 100, MENU_ROW = 24, MENU_BAND = 120;
// Label i belongs to selection i + 1, because selection counts from 1.
const char *const menu_labels[5] = {"RUN ZIBO", "CONTINUE", "PASSWORD", "SETTINGS", "  EXIT"};

// Result of activating a menu item.
enum { STAY = 0, LEAVE = 1, QUIT_NOW = 2 };

// Decides what activating a row means: RUN ZIBO leaves with curr_map unchanged, CONTINUE first
// takes curr_map from last_pw, PASSWORD and SETTINGS run their screen and stay, and every other
// value quits.
int activate(int selection, uint32_t *idle_tick) {
  switch (selection) {
    case 1: return LEAVE;
    case 2: check_lastpw(); return LEAVE;
    case 3:
      enter_pw();
      *idle_tick = plat_ticks();
      return STAY;
    case 4:
      settings();
      *idle_tick = plat_ticks();
      return STAY;
    // This covers row 5 (EXIT) and any value outside 1 to 4.
    default: quit_zibo = 1; return QUIT_NOW;
  }
}

void change_theme(int step) {
  // Adding 3 keeps the sum non-negative before %, so stepping back from scheme 0 gives 2 instead
  // of -1.
  gfx_scheme = (gfx_scheme + step + 3) % 3;
  load_newtheme();
}

void draw_menu(int selection) {
  // The whole background is redrawn each frame, which removes the previous cursor and scroll line.
  drawPic(screen, 0, 0, 320, 240, zibomenu, 0, 0, 320, 240);
  for (int i = 0; i < 5; i++) put_text(screen, MENU_X, MENU_Y + MENU_ROW * i, menu_labels[i]);
  // put_text advances 16 pixels per character, the same width the centring code elsewhere uses, so
  // the dots fall at x 64 and 240 and bracket even the 8-character labels, which end at 224.
  put_text(screen, MENU_X - 32, MENU_Y + MENU_ROW * (selection - 1), ".          .");
  // The scroll line is drawn last, so it lies on top of the menu picture.
  put_scrolltext();
}

}  // namespace

void check_lastpw(void) {
  // The loop does not stop at the first match, so the last matching level wins; with no match,
  // curr_map keeps its value.
  for (int n = 1; n <= maxmap && n <= PW_COUNT; n++)
    if (strncmp(last_pw, pw[n - 1], 4) == 0) curr_map = n;
}

namespace {

// The scroll line's backing strip over screen columns x0 to x1 - 1: the 16 x 12 piece of
// the background sheet, repeated in step with the screen so it tiles seamlessly.
void scroll_backing(int x0, int x1) {
  // put_scrolltext pads each run by 4 pixels on both sides, so the requested span can run off
  // either edge of the screen.
  if (x0 < 0) x0 = 0;
  if (x1 > 320) x1 = 320;
  for (int x = x0; x < x1;) {
    // The strip is copied in pieces that never cross a 16-pixel tile boundary; for example,
    // columns 5 to 29 take 11 pixels from sx 5, then 14 pixels from sx 0.
    int sx = x & 15, w = 16 - sx < x1 - x ? 16 - sx : x1 - x;
    // The strip starts 2 pixels above the text line and is 12 high, matching the side patches
    // drawn after the text.
    drawPic(screen, x, bouncey - 2, w, 12, tiles_back, 512 + sx, 0, w, 12);
    x += w;
  }
}

}  // namespace

void put_scrolltext(void) {
  // The strip backs the words only, 4 pixels round each run of them, so the long runs of
  // blanks (the lead-in among them) leave the panel clear instead of an empty bar.
  const char *text = scrolltext + scrolltextpos / 8;
  // x0 is 0 to -7, the part of the first character already scrolled off the left edge; a run of -1
  // means no word is open.
  int x0 = -(scrolltextpos % 8), run = -1;
  for (int k = 0;; k++) {
    int x = x0 + 8 * k;
    // Columns at or beyond the right edge read as 0, which closes an open word there and ends the
    // scan without reading past the visible text.
    char c = x < 320 ? text[k] : 0;
    bool word = c && c != ENDCHAR && c != ' ';
    // A run begins at the first non-blank character after a gap; its x is remembered for the
    // strip.
    if (word && run < 0) run = x;
    if (!word && run >= 0) {
      // As an example, the word "zibo" starting at x 40 closes at the blank at x 72, and the strip
      // covers 36 to 75.
      scroll_backing(run - 4, x + 4);
      run = -1;
    }
    // The test comes after the closing step, so the word before the end marker or the screen edge
    // still gets its strip.
    if (!c || c == ENDCHAR || x >= 320) break;
  }
  put_text1(screen, -(scrolltextpos % 8), bouncey, text);
  // The line runs inside the title's panel: its sides (rim and a margin) are drawn again
  // over the strip, so the text slides in under the frame instead of crossing it.
  drawPic(screen, 0, bouncey - 2, 8, 12, zibomenu, 0, bouncey - 2, 8, 12);
  drawPic(screen, 312, bouncey - 2, 8, 12, zibomenu, 312, bouncey - 2, 8, 12);
  // The index steps by 8 through 0 to 504, so one bounce takes 64 frames.
  scrollIndex = scrollIndex == 504 ? 0 : scrollIndex + 8;
  // An arithmetic shift (rounding down), as GCC and Clang define it for negative values.
  // cppcheck-suppress shiftNegativeLHS
  bouncey = 223 + (tsin[scrollIndex] >> 7);
  scrolltextpos++;
  // sizeof counts the terminating NUL, so the text restarts once its last character, the "~" at
  // index 1168, has scrolled 8 pixels, that is, after 9352 frames.
  if (scrolltextpos / 8 == (int32_t)(sizeof SCROLL_TEXT - 1)) scrolltextpos = 0;
}

void menu(void) {
  int selection = 1;
  // Only the highscore display and the password and settings screens reset this clock; key presses
  // do not.
  uint32_t idle_tick = plat_ticks();
  initFPS();
  plat_trace("screen menu");
  for (;;) {
    // Every 30 s of menu time (key presses do not count), or right after a new entry.
    if ((uint32_t)(plat_ticks() - idle_tick) > 30000 || got_highscore != 0) {
      show_highscores();
      idle_tick = plat_ticks();
    }
    // row stays -1 unless check_controls reports a pointer hit; only rows 1 to 5 are acted on.
    int32_t ox = MENU_X, oy = MENU_Y, row = -1;
    uint32_t bits = check_controls(&ox, &oy, MENU_BAND, MENU_ROW, &row);
    int outcome = STAY;
    if (row >= 1 && row <= 5) {
      // Clicking the row that is already selected activates it; clicking another row only moves
      // the selection there.
      if (row == selection) outcome = activate(selection, &idle_tick);
      if (outcome == QUIT_NOW) return;
      selection = row;
    }
    if (bits & CTRL_UP) selection = selection == 1 ? 5 : selection - 1;
    if (bits & CTRL_DOWN) selection = selection == 5 ? 1 : selection + 1;
    // Left and right change the theme only while RUN ZIBO is selected.
    if (selection == 1) {
      if (bits & CTRL_LEFT) change_theme(-1);
      if (bits & CTRL_RIGHT) change_theme(1);
    }
    if (bits & (CTRL_ACTION | CTRL_PAUSE)) {
      // This can be a second activation in the same frame as a click; if either one leaves, the
      // menu leaves.
      int second = activate(selection, &idle_tick);
      if (second == QUIT_NOW) return;
      if (second == LEAVE) outcome = LEAVE;
    }
    if (quit_zibo) return;
    // Even on LEAVE the frame is drawn and flipped, so the menu's last state shows before the game
    // starts.
    draw_menu(selection);
    GFX_Flip(screen);
    controlFPS();
    if (outcome == LEAVE) return;
  }
}
