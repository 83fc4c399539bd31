// Wells, selection bars and plates behind the screens' texts.
#include "screens/backing.h"

#include "platform/gfx.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "platform/shade.h"

// Steps of the grey ramp: the well's ground, its shaded and lit edges, the bar and its line.
static const uint32_t WELL = 0x0A0A12, WELL_SHADE = 0x05050A, WELL_LIT = 0x303648;
static const uint32_t BAR = 0x1E2230, BAR_LIT = 0x4A5266;
// The small font's face, light to dark, and the greys of a row not chosen.
static const uint32_t SMALL_FACE[4] = {0xFFFFFF, 0xFFF4C0, 0xFFE070, 0xF0D8A8};
static const uint32_t SMALL_IDLE[4] = {0x9AA4BA, 0x9AA4BA, 0x6E7890, 0x6E7890};

void draw_well(int x, int y, int w, int h) {
  if (w < 3 || h < 3) return;
  plat_fill_rect(screen, x, y, w, h, plat_map_rgb(screen, WELL));
  plat_fill_rect(screen, x, y, w, 1, plat_map_rgb(screen, WELL_SHADE));
  plat_fill_rect(screen, x, y, 1, h, plat_map_rgb(screen, WELL_SHADE));
  plat_fill_rect(screen, x + 1, y + h - 1, w - 1, 1, plat_map_rgb(screen, WELL_LIT));
  plat_fill_rect(screen, x + w - 1, y + 1, 1, h - 1, plat_map_rgb(screen, WELL_LIT));
}

void draw_row_bar(int x, int y, int w, int h) {
  if (w < 1 || h < 2) return;
  plat_fill_rect(screen, x, y, w, h, plat_map_rgb(screen, BAR));
  plat_fill_rect(screen, x, y, w, 1, plat_map_rgb(screen, BAR_LIT));
}

// An outline of width 1 round the rectangle (x, y, w, h).
static void frame_rect(int x, int y, int w, int h, uint32_t colour) {
  plat_fill_rect(screen, x, y, w, 1, colour);
  plat_fill_rect(screen, x, y + h - 1, w, 1, colour);
  plat_fill_rect(screen, x, y, 1, h, colour);
  plat_fill_rect(screen, x + w - 1, y, 1, h, colour);
}

void draw_framed_plate(int x, int y, int w, int h) {
  if (w < 5 || h < 5) return;
  int t = gfx_scheme >= 0 && gfx_scheme <= 2 ? gfx_scheme : 0;
  shade_mute_rect(screen, x + 2, y + 2, w - 4, h - 4);
  frame_rect(x, y, w, h, plat_map_rgb(screen, THEME_RIM[t]));
  frame_rect(x + 1, y + 1, w - 2, h - 2, plat_map_rgb(screen, WELL_SHADE));
}

// "PASSWORD:" ends at x 77 and the password's line at y 27.
void draw_password_plate(void) { draw_framed_plate(-4, 2, 88, 32); }

void draw_option_list(int x, int y, int w, const char *const *labels, int n, int chosen) {
  if (n < 1) return;
  draw_well(x, y, w, 12 * n + 4);
  for (int i = 0; i < n; i++) {
    int ty = y + 4 + 12 * i;
    if (i + 1 == chosen) draw_row_bar(x + 1, ty - 2, w - 2, 12);
    put_text1(screen, x + 4, ty, labels[i]);
    if (i + 1 != chosen) shade_recolour_rect(screen, x + 4, ty, w - 6, 8, SMALL_FACE, SMALL_IDLE, 4);
  }
}
