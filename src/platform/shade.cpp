// Darkening by the palette's ramps, through per-format tables built once.
#include "platform/shade.h"

#include <SDL/SDL.h>

namespace {

// The ramps of assets/gfx/palette.txt, in its order (a test keeps the two alike).
const uint32_t INK[] = {0x05050A, 0x0A0A12, 0x0C1424, 0x141A2E, 0};
const uint32_t GREY[] = {0x12141E, 0x1E2230, 0x303648, 0x4A5266, 0x6E7890, 0x9AA4BA, 0xC8D0E0, 0xF4F6FA, 0xFFFFFF, 0};
const uint32_t STEEL[] = {0x4A5A82, 0x7C92BC, 0xB8C8E4, 0xC8E0FF, 0xF4F8FF, 0};
const uint32_t BLUE[] = {0x0C1430, 0x10204A, 0x162A5C, 0x24489A, 0x3A72D0, 0x64A4F0, 0xA4D4FF, 0};
const uint32_t CYAN[] = {0x04101A, 0x081E26, 0x0A2A34, 0x0C3240, 0x10505E, 0x1888B8, 0x30B8D8, 0x50F0FF, 0xB8FCFF, 0};
const uint32_t TEAL[] = {0x04120E, 0x08201A, 0x0C2A22, 0x0E3028, 0x124434, 0x1E6E54, 0x2EA07C, 0x5CD0A8, 0xA8F4D8, 0};
const uint32_t GREEN[] = {0x050E06, 0x0A1A0C, 0x0F2612, 0x143218, 0x1E5226, 0x348A3C, 0x5CC05C, 0xA8EC88, 0};
const uint32_t LIME[] = {0x2C4410, 0x567C1C, 0x8CB830, 0xC4E864, 0xECFFB0, 0};
const uint32_t SAND[] = {0x100C08, 0x1C140C, 0x2E2014, 0x3C2A18, 0x46301E, 0x6E5034, 0xA07A4C, 0xD0A870, 0xF0D8A8, 0};
const uint32_t AMBER[] = {0x3A1C06, 0x7A3A0E, 0xC05810, 0xFF8A20, 0xFFC040, 0xFFD848, 0xFFE070, 0xFFF4C0, 0};
const uint32_t RED[] = {0x160408, 0x2A0810, 0x3E0C18, 0x4C1020, 0x5C1020, 0xA01830, 0xD83040, 0xFF4848, 0xFF9090, 0};
const uint32_t ROSE[] = {0x12040E, 0x24081C, 0x3A0C2C, 0x4C1038, 0x6C1A50, 0xA82C7C, 0xE050A8, 0xFF80C8, 0xFFC0E4, 0};
const uint32_t VIOLET[] = {0x0A0614, 0x140A28, 0x28144C, 0x34185E, 0x44267A, 0x6A3EAC, 0x9A6AE0, 0xC8A8FF, 0};

int dist2(uint32_t a, uint32_t b) {
  int dr = (int)(a >> 16 & 255) - (int)(b >> 16 & 255), dg = (int)(a >> 8 & 255) - (int)(b >> 8 & 255),
      db = (int)(a & 255) - (int)(b & 255);
  return dr * dr + dg * dg + db * db;
}

// The palette colour nearest to rgb: its ramp and step.
void nearest(uint32_t rgb, const uint32_t **ramp, int *step);

// One table per darkening depth, for the pixel format it was built for.
uint16_t table[SHADE_STEPS_MAX][65536];
uint32_t table_masks[3] = {0, 0, 0};
int table_ready = 0;

void build_tables(const SDL_PixelFormat *f) {
  for (uint32_t p = 0; p < 65536; p++) {
    Uint8 r, g, b;
    SDL_GetRGB(p, f, &r, &g, &b);
    const uint32_t *ramp;
    int step;
    nearest((uint32_t)r << 16 | (uint32_t)g << 8 | b, &ramp, &step);
    for (int s = 1; s <= SHADE_STEPS_MAX; s++) {
      uint32_t d = step - s >= 0 ? ramp[step - s] : INK[0];
      table[s - 1][p] = (uint16_t)SDL_MapRGB(f, (Uint8)(d >> 16), (Uint8)(d >> 8), (Uint8)d);
    }
  }
  table_masks[0] = f->Rmask;
  table_masks[1] = f->Gmask;
  table_masks[2] = f->Bmask;
  table_ready = 1;
}

}  // namespace

const uint32_t *const SHADE_RAMPS[] = {INK,  GREY, STEEL, BLUE, CYAN, TEAL,   GREEN,
                                       LIME, SAND, AMBER, RED,  ROSE, VIOLET, nullptr};

namespace {
void nearest(uint32_t rgb, const uint32_t **ramp, int *step) {
  int best = 1 << 30;
  *ramp = INK;
  *step = 0;
  for (int i = 0; SHADE_RAMPS[i]; i++)
    for (int k = 0; SHADE_RAMPS[i][k]; k++) {
      int d = dist2(rgb, SHADE_RAMPS[i][k]);
      if (d < best) {
        best = d;
        *ramp = SHADE_RAMPS[i];
        *step = k;
      }
    }
}
}  // namespace

uint32_t shade_rgb(uint32_t rgb, int steps) {
  if (steps <= 0) return rgb;
  const uint32_t *ramp;
  int step;
  nearest(rgb, &ramp, &step);
  return step - steps >= 0 ? ramp[step - steps] : INK[0];
}

void shade_rect(SDL_Surface *dst, int x, int y, int w, int h, int steps) {
  if (!dst || dst->format->BytesPerPixel != 2 || steps < 1 || steps > SHADE_STEPS_MAX) return;
  const SDL_PixelFormat *f = dst->format;
  if (!table_ready || table_masks[0] != f->Rmask || table_masks[1] != f->Gmask || table_masks[2] != f->Bmask)
    build_tables(f);
  int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int x1 = x + w > dst->w ? dst->w : x + w, y1 = y + h > dst->h ? dst->h : y + h;
  if (x0 >= x1 || y0 >= y1) return;
  const uint16_t *t = table[steps - 1];
  SDL_LockSurface(dst);
  for (int r = y0; r < y1; r++) {
    uint16_t *row = (uint16_t *)((uint8_t *)dst->pixels + r * dst->pitch);
    for (int c = x0; c < x1; c++) row[c] = t[row[c]];
  }
  SDL_UnlockSurface(dst);
}
