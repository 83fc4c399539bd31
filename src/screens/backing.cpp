// Wells and selection bars behind the screens' texts.
#include "screens/backing.h"

#include "platform/gfx.h"
#include "platform/plat.h"

// Steps of the grey ramp: the well's ground, its shaded and lit edges, the bar and its line.
static const uint32_t WELL = 0x0A0A12, WELL_SHADE = 0x05050A, WELL_LIT = 0x303648;
static const uint32_t BAR = 0x1E2230, BAR_LIT = 0x4A5266;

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
