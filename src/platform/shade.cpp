// Darkening by the palette's ramps, through per-format tables built once.
#include "platform/shade.h"

#include <SDL/SDL.h>
#include <math.h>

#include "palette_table.h"

namespace {

// The palette's darkest ink: below a ramp's first step, and the ground of muted areas.
const uint32_t INK0 = PALETTE_RAMP_ink[0];

int dist2(uint32_t a, uint32_t b) {
  int dr = (int)(a >> 16 & 255) - (int)(b >> 16 & 255), dg = (int)(a >> 8 & 255) - (int)(b >> 8 & 255),
      db = (int)(a & 255) - (int)(b & 255);
  return dr * dr + dg * dg + db * db;
}

// The palette colour nearest to rgb: its ramp and step.
void nearest(uint32_t rgb, const uint32_t **ramp, int *step);

// Relative luminance of 0xRRGGBB (sRGB).
double luminance(uint32_t rgb) {
  double c[3];
  for (int i = 0; i < 3; i++) {
    double v = (double)(rgb >> (16 - 8 * i) & 255) / 255.0;
    c[i] = v <= 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4);
  }
  return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
}

// The muted colour of rgb: of the two darkest inks and the two darkest greys, the one
// nearest in luminance to a tenth of rgb's, so nothing keeps its hue or more than 15 % of
// its light and the lightest tile stays a faint shape behind a banner's letters.
uint32_t muted(uint32_t rgb) {
  const uint32_t cand[4] = {PALETTE_RAMP_ink[0], PALETTE_RAMP_ink[1], PALETTE_RAMP_grey[0], PALETTE_RAMP_grey[1]};
  double want = luminance(rgb) / 10, best = 2;
  uint32_t pick = cand[0];
  for (uint32_t c : cand) {
    double l = luminance(c), d = l > want ? l - want : want - l;
    if (l <= luminance(rgb) * 0.15 && d < best) {
      best = d;
      pick = c;
    }
  }
  return pick;
}

// One table per darkening depth and one for muting, for the pixel format it was built for.
uint16_t table[SHADE_STEPS_MAX + 1][65536];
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
      uint32_t d = step - s >= 0 ? ramp[step - s] : INK0;
      table[s - 1][p] = (uint16_t)SDL_MapRGB(f, (Uint8)(d >> 16), (Uint8)(d >> 8), (Uint8)d);
    }
    uint32_t m = muted((uint32_t)r << 16 | (uint32_t)g << 8 | b);
    table[SHADE_STEPS_MAX][p] = (uint16_t)SDL_MapRGB(f, (Uint8)(m >> 16), (Uint8)(m >> 8), (Uint8)m);
  }
  table_masks[0] = f->Rmask;
  table_masks[1] = f->Gmask;
  table_masks[2] = f->Bmask;
  table_ready = 1;
}

}  // namespace

const uint32_t *const SHADE_RAMPS[] = {PALETTE_RAMP_LIST};
const uint32_t *const THEME_RIM = PALETTE_THEME_RIM;
const uint32_t *const THEME_RIM_SHADE = PALETTE_THEME_RIM_SHADE;

namespace {
void nearest(uint32_t rgb, const uint32_t **ramp, int *step) {
  int best = 1 << 30;
  *ramp = SHADE_RAMPS[0];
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
  return step - steps >= 0 ? ramp[step - steps] : INK0;
}

namespace {

// Runs the rectangle (x, y, w, h) of a 16-bit surface, clipped to it, through table t.
void map_rect(SDL_Surface *dst, int x, int y, int w, int h, int t) {
  const SDL_PixelFormat *f = dst->format;
  if (!table_ready || table_masks[0] != f->Rmask || table_masks[1] != f->Gmask || table_masks[2] != f->Bmask)
    build_tables(f);
  int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int x1 = x + w > dst->w ? dst->w : x + w, y1 = y + h > dst->h ? dst->h : y + h;
  if (x0 >= x1 || y0 >= y1) return;
  const uint16_t *map = table[t];
  SDL_LockSurface(dst);
  for (int r = y0; r < y1; r++) {
    uint16_t *row = (uint16_t *)((uint8_t *)dst->pixels + r * dst->pitch);
    for (int c = x0; c < x1; c++) row[c] = map[row[c]];
  }
  SDL_UnlockSurface(dst);
}

}  // namespace

void shade_rect(SDL_Surface *dst, int x, int y, int w, int h, int steps) {
  if (!dst || dst->format->BytesPerPixel != 2 || steps < 1 || steps > SHADE_STEPS_MAX) return;
  map_rect(dst, x, y, w, h, steps - 1);
}

uint32_t shade_muted_rgb(uint32_t rgb) { return muted(rgb); }

void shade_mute_rect(SDL_Surface *dst, int x, int y, int w, int h) {
  if (!dst || dst->format->BytesPerPixel != 2) return;
  map_rect(dst, x, y, w, h, SHADE_STEPS_MAX);
}

void shade_recolour_rect(SDL_Surface *dst, int x, int y, int w, int h, const uint32_t *from, const uint32_t *to,
                         int n) {
  if (!dst || dst->format->BytesPerPixel != 2 || n < 1 || n > SHADE_RECOLOUR_MAX) return;
  uint16_t f[SHADE_RECOLOUR_MAX], t[SHADE_RECOLOUR_MAX];
  for (int i = 0; i < n; i++) {
    f[i] = (uint16_t)SDL_MapRGB(dst->format, (Uint8)(from[i] >> 16), (Uint8)(from[i] >> 8), (Uint8)from[i]);
    t[i] = (uint16_t)SDL_MapRGB(dst->format, (Uint8)(to[i] >> 16), (Uint8)(to[i] >> 8), (Uint8)to[i]);
  }
  int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int x1 = x + w > dst->w ? dst->w : x + w, y1 = y + h > dst->h ? dst->h : y + h;
  if (x0 >= x1 || y0 >= y1) return;
  SDL_LockSurface(dst);
  for (int r = y0; r < y1; r++) {
    uint16_t *row = (uint16_t *)((uint8_t *)dst->pixels + r * dst->pitch);
    for (int c = x0; c < x1; c++)
      for (int i = 0; i < n; i++)
        if (row[c] == f[i]) {
          row[c] = t[i];
          break;
        }
  }
  SDL_UnlockSurface(dst);
}
