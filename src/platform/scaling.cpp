// Scaling filters. Each is one pass over the 320 x 240 frame, written as plain loops over
// whole 16-bit pixels that the compiler turns into vector code: no branches in the inner
// loops, __restrict rows, duplicated rows copied whole.
#include "platform/scaling.h"

#include <stdlib.h>
#include <string.h>

#include "platform/gfx.h"

const char *zoom_modes[6] = {"NOT AVAILABLE", "SIMPLE", "SCALE2X", "BILINEAR AA", "SCANLINE", "BLUR"};

namespace {

const int SW = 320, SH = 240;  // source size of the fixed-size workers
// The blur filter's share of aabuf: the masked source pixels in padded rows.
const size_t AABUF_USED = (size_t)(SW + 16) * SH * sizeof(uint16_t);

typedef uint16_t px;

// Row kernels stay out of line: inlined into the frame loop, GCC loses the __restrict
// guarantees and stops vectorising them. On x86-64 GCC also builds an AVX2 copy of each
// kernel, picked at load time when the processor has it (same source, wider vectors).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define NOINLINE __attribute__((noinline, target_clones("avx2", "default")))
#else
#define NOINLINE __attribute__((noinline))
#endif

px *row_of(SDL_Surface *s, int y) { return (px *)((Uint8 *)s->pixels + (size_t)y * s->pitch); }

// 1 when src is a 320 x 240 and dst a (top + 480) x 640 surface, both 2 bytes per pixel.
int fits(SDL_Surface *src, SDL_Surface *dst, int top) {
  return src && dst && src->format->BytesPerPixel == 2 && dst->format->BytesPerPixel == 2 && src->w >= SW &&
         src->h >= SH && dst->w >= 2 * SW && top >= 0 && dst->h >= top + 2 * SH;
}

void lock_both(SDL_Surface *src, SDL_Surface *dst) {
  SDL_LockSurface(dst);
  SDL_LockSurface(src);
}

void unlock_both(SDL_Surface *src, SDL_Surface *dst) {
  SDL_UnlockSurface(src);
  SDL_UnlockSurface(dst);
}

// floor((a + b) / 2) of two masked pixels without leaving 16 bits.
inline px avg16(px a, px b) { return (px)((a & b) + ((a ^ b) >> 1)); }

// Rows are 320 pixels plus one: kernels read their right neighbour at x + 1 for every x, so
// each source row gets a copy of its last pixel after it. Their loops then run a fixed 320
// times, which lets the compiler vectorise them without any tail code; the few output pixels
// of the last column that the uniform loop gets wrong are set right afterwards.
const int PAD = SW + 16;  // padded row length (a multiple of 16 pixels)

NOINLINE void double_row(const px *__restrict in, px *__restrict out) {
  for (int x = 0; x < SW; x++) {
    out[2 * x] = in[x];
    out[2 * x + 1] = in[x];
  }
}

NOINLINE void scale2x_row(const px *__restrict up, const px *__restrict cur, const px *__restrict down,
                          px *__restrict o0, px *__restrict o1) {
  // The row with its end pixels repeated, so the left and right neighbours need no tests.
  px line[SW + 2];
  line[0] = cur[0];
  memcpy(line + 1, cur, SW * sizeof(px));
  line[SW + 1] = cur[SW - 1];
  for (int x = 0; x < SW; x++) {
    px d = line[x], e = line[x + 1], f = line[x + 2], b = up[x], h = down[x];
    bool c = (b != h) & (d != f);
    o0[2 * x] = (c & (d == b)) ? d : e;
    o0[2 * x + 1] = (c & (b == f)) ? f : e;
    o1[2 * x] = (c & (d == h)) ? d : e;
    o1[2 * x + 1] = (c & (h == f)) ? f : e;
  }
}

// One source row prepared for the bilinear filter: m the masked pixels, h the averages of
// each pixel with its right neighbour (the last one with itself). A row's h serves as the
// horizontal blend of its own output row and as the lower half of the diagonal blend above.
NOINLINE void bilinear_prepare(const px *__restrict in, px *__restrict m, px *__restrict h, px mask) {
  for (int x = 0; x < SW; x++) m[x] = in[x] & mask;
  m[SW] = m[SW - 1];
  for (int x = 0; x < SW; x++) h[x] = avg16(m[x], m[x + 1]);
}

// Output rows 2y and 2y + 1 from source row p (raw) and rows y and y + 1 prepared.
NOINLINE void bilinear_rows(const px *__restrict p, const px *__restrict m, const px *__restrict h,
                            const px *__restrict mn, const px *__restrict hn, px *__restrict o0, px *__restrict o1,
                            px mask) {
  for (int x = 0; x < SW; x++) {
    o0[2 * x] = p[x];
    o0[2 * x + 1] = h[x];
    o1[2 * x] = avg16(m[x], mn[x]);
    o1[2 * x + 1] = avg16(h[x] & mask, hn[x] & mask);
  }
  // The last column is copied, not blended with itself.
  o0[2 * SW - 1] = p[SW - 1];
  o1[2 * SW - 1] = o1[2 * SW - 2];
}

NOINLINE void bilinear_last_row(const px *__restrict p, const px *__restrict h, px *__restrict o) {
  for (int x = 0; x < SW; x++) {
    o[2 * x] = p[x];
    o[2 * x + 1] = h[x];
  }
  o[2 * SW - 1] = p[SW - 1];
}

NOINLINE void scanline_rows(const px *__restrict in, px *__restrict o0, px *__restrict o1, px mask) {
  for (int x = 0; x < SW; x++) {
    px p = in[x];
    px dark = (px)((p & mask) >> 2);
    o0[2 * x] = p;
    o0[2 * x + 1] = p;
    o1[2 * x] = dark;
    o1[2 * x + 1] = dark;
  }
}

// Blur, one output row from the padded raw row p and masked rows k (this row) and kn (the
// next). The even form doubles the row, the odd form blends it with the row below.
NOINLINE void blur_even_row(const px *__restrict p, const px *__restrict k, px *__restrict o) {
  for (int x = 0; x < SW; x++) {
    o[2 * x] = p[x];
    o[2 * x + 1] = avg16(k[x], k[x + 1]);
  }
  o[2 * SW - 1] = p[SW - 1];  // column 639 repeats column 638
}

NOINLINE void blur_odd_row(const px *__restrict k, const px *__restrict kn, px last, px *__restrict o) {
  for (int x = 0; x < SW; x++) {
    o[2 * x] = avg16(k[x], kn[x]);
    o[2 * x + 1] = avg16(k[x + 1], kn[x]);
  }
  o[2 * SW - 2] = o[2 * SW - 1] = last;
}

// The masked plane of the source: padded rows of PAD pixels.
NOINLINE void fill_blur_row(const px *__restrict in, px *__restrict masked, px mask) {
  for (int x = 0; x < SW; x++) masked[x] = in[x] & mask;
  masked[SW] = masked[SW - 1];
}

// aabuf at the size the display mode asks for; 0 when it cannot be had.
int ensure_aabuf(void) {
  if (aabuf) return 1;
  if (full_width <= 0 || full_height <= 0) return 0;
  size_t size = (size_t)full_width * (size_t)full_height * 4;
  if (size < AABUF_USED) return 0;
  aabuf = malloc(size);
  return aabuf != NULL;
}

}  // namespace

uint16_t half_mask(const SDL_PixelFormat *fmt) { return (uint16_t)(blur_mask(fmt) | 1); }

uint16_t blur_mask(const SDL_PixelFormat *fmt) {
  return (uint16_t)(0xFFFFu & ~((1u << fmt->Rshift) | (1u << fmt->Gshift) | (1u << fmt->Bshift)));
}

uint16_t scanline_mask(const SDL_PixelFormat *fmt) {
  // The top bit of each channel: 0x80 >> loss is its highest bit before the shift.
  return (uint16_t)(((0x80u >> fmt->Rloss) << fmt->Rshift) | ((0x80u >> fmt->Gloss) << fmt->Gshift) |
                    ((0x80u >> fmt->Bloss) << fmt->Bshift));
}

void zoom2_320(SDL_Surface *src, SDL_Surface *dst) {
  if (!src || !dst || src->format->BytesPerPixel != 2 || dst->format->BytesPerPixel != 2) return;
  int w = src->w, h = src->h;
  if (w > dst->w / 2) w = dst->w / 2;
  if (h > dst->h / 2) h = dst->h / 2;
  lock_both(src, dst);
  for (int y = 0; y < h; y++) {
    const px *in = row_of(src, y);
    px *out = row_of(dst, 2 * y);
    if (w == SW) {
      double_row(in, out);
    } else {
      for (int x = 0; x < w; x++) out[2 * x] = out[2 * x + 1] = in[x];
    }
    memcpy(row_of(dst, 2 * y + 1), out, (size_t)w * 2 * sizeof(px));
  }
  unlock_both(src, dst);
}

void Scale2X_320(void) {
  if (!fits(screen, fscreen, 0)) return;
  lock_both(screen, fscreen);
  for (int y = 0; y < SH; y++) {
    const px *cur = row_of(screen, y);
    const px *up = y > 0 ? row_of(screen, y - 1) : cur;
    const px *down = y < SH - 1 ? row_of(screen, y + 1) : cur;
    scale2x_row(up, cur, down, row_of(fscreen, 2 * y), row_of(fscreen, 2 * y + 1));
  }
  unlock_both(screen, fscreen);
}

void Bilinear2_320(void) {
  if (!fits(screen, fscreen, 0)) return;
  px mask = half_mask(screen->format);
  static px rows[2][2][PAD];  // [this row, next row][masked, horizontal blend]
  px(*cur)[PAD] = rows[0], (*nxt)[PAD] = rows[1];
  lock_both(screen, fscreen);
  bilinear_prepare(row_of(screen, 0), cur[0], cur[1], mask);
  for (int y = 0; y < SH - 1; y++) {
    bilinear_prepare(row_of(screen, y + 1), nxt[0], nxt[1], mask);
    bilinear_rows(row_of(screen, y), cur[0], cur[1], nxt[0], nxt[1], row_of(fscreen, 2 * y), row_of(fscreen, 2 * y + 1),
                  mask);
    px(*t)[PAD] = cur;
    cur = nxt;
    nxt = t;
  }
  px *last = row_of(fscreen, 2 * SH - 2);
  bilinear_last_row(row_of(screen, SH - 1), cur[1], last);
  memcpy(row_of(fscreen, 2 * SH - 1), last, 2 * SW * sizeof(px));
  unlock_both(screen, fscreen);
}

void Scanline2x_320(void) {
  if (!fits(screen, fscreen, 0)) return;
  px mask = scanline_mask(screen->format);
  lock_both(screen, fscreen);
  for (int y = 0; y < SH; y++)
    scanline_rows(row_of(screen, y), row_of(fscreen, 2 * y), row_of(fscreen, 2 * y + 1), mask);
  unlock_both(screen, fscreen);
}

void antiAlias2_320(void) {
  int top = fscreen ? (fscreen->h - 2 * SH) / 2 : 0;
  if (!fits(screen, fscreen, top)) return;
  if (!ensure_aabuf()) {
    // No work buffer: the frame is still shown, plainly doubled.
    zoom2_320(screen, fscreen);
    return;
  }
  // aabuf holds the masked value of every source pixel, computed once; the raw values are
  // read from the source itself.
  px *masked = (px *)aabuf;
  px mask = blur_mask(screen->format);
  lock_both(screen, fscreen);
  for (int y = 0; y < SH; y++) fill_blur_row(row_of(screen, y), masked + y * PAD, mask);
  for (int y = 0; y < SH - 1; y++) {
    const px *k = masked + y * PAD;
    blur_even_row(row_of(screen, y), k, row_of(fscreen, top + 2 * y));
    blur_odd_row(k, k + PAD, row_of(screen, y + 1)[SW - 1], row_of(fscreen, top + 2 * y + 1));
  }
  // The last source row has no row below to blend with: output row 478 repeats row 479.
  px *last = row_of(fscreen, top + 2 * SH - 1);
  blur_even_row(row_of(screen, SH - 1), masked + (SH - 1) * PAD, last);
  memcpy(row_of(fscreen, top + 2 * SH - 2), last, 2 * SW * sizeof(px));
  unlock_both(screen, fscreen);
}

void zoom2(void) { zoom2_320(screen, fscreen); }
void Scale2X(void) { Scale2X_320(); }
void Bilinear2(void) { Bilinear2_320(); }
void Scanline2x(void) { Scanline2x_320(); }
void antiAlias2(void) { antiAlias2_320(); }
