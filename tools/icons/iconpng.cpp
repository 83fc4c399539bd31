// iconpng: cuts a rectangle out of a picture in the game's picture archive and writes it
// as a square PNG icon of the size asked for. Pixel art stays crisp: nearest-neighbour
// scaling (a whole-number factor when the icon is at least as big as the picture),
// centred on a transparent square; the game's transparent colour (magenta) becomes
// transparent.
#include <SDL/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "image.h"
#include "platform/winksa.h"

namespace {

int usage(void) {
  fprintf(stderr,
          "usage: iconpng ARCHIVE PICTURE X Y W H SIZE OUT.png\n"
          "  cuts W x H pixels at (X, Y) out of PICTURE (a BMP entry of the picture archive,\n"
          "  without \".bmp\") and writes a SIZE x SIZE icon\n");
  return 2;
}

// One 8-bit channel from a packed pixel, with its low bits filled so white stays white.
Uint8 channel(Uint32 px, Uint32 mask, Uint8 shift, Uint8 loss) {
  Uint32 v = ((px & mask) >> shift) << loss;
  if (loss > 0) v |= v >> (8 - loss);
  return (Uint8)v;
}

Uint32 pixel_at(SDL_Surface *s, int x, int y) {
  const Uint8 *p = (const Uint8 *)s->pixels + y * s->pitch + x * s->format->BytesPerPixel;
  switch (s->format->BytesPerPixel) {
    case 1: return *p;
    case 2: return *(const Uint16 *)p;
    case 3:
      return SDL_BYTEORDER == SDL_LIL_ENDIAN ? (Uint32)(p[0] | p[1] << 8 | p[2] << 16)
                                             : (Uint32)(p[2] | p[1] << 8 | p[0] << 16);
    default: return *(const Uint32 *)p;
  }
}

// RGBA of the picture's pixel; magenta is fully transparent.
void rgba_at(SDL_Surface *s, int x, int y, Uint8 out[4]) {
  Uint32 px = pixel_at(s, x, y);
  const SDL_PixelFormat *f = s->format;
  if (f->palette) {
    SDL_Color c = f->palette->colors[px & 0xFF];
    out[0] = c.r, out[1] = c.g, out[2] = c.b;
  } else {
    out[0] = channel(px, f->Rmask, f->Rshift, f->Rloss);
    out[1] = channel(px, f->Gmask, f->Gshift, f->Gloss);
    out[2] = channel(px, f->Bmask, f->Bshift, f->Bloss);
  }
  out[3] = (px == SDL_MapRGB(s->format, 255, 0, 255)) ? 0 : 255;
  if (!out[3]) out[0] = out[1] = out[2] = 0;
}

bool number(const char *s, int lo, int hi, int *out) {
  char *end;
  long v = strtol(s, &end, 10);
  if (*s == 0 || *end != 0 || v < lo || v > hi) return false;
  *out = (int)v;
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 9) return usage();
  int x, y, w, h, size;
  if (!number(argv[3], 0, 65535, &x) || !number(argv[4], 0, 65535, &y) || !number(argv[5], 1, 65535, &w) ||
      !number(argv[6], 1, 65535, &h) || !number(argv[7], 1, 4096, &size))
    return usage();

  // The game's own archive reader, on this one file in slot 0.
  ksa_file[0] = fopen(argv[1], "rb");
  if (!ksa_file[0] || loadKSAHeader(0) != 0) {
    fprintf(stderr, "iconpng: %s is not a readable archive\n", argv[1]);
    return 1;
  }
  int len = 0;
  unsigned char *bmp = loadKSAFile(0, argv[2], "bmp", &len);
  closeArchives();
  SDL_Surface *pic = bmp ? SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp, len), 1) : nullptr;
  free(bmp);
  if (!pic) {
    fprintf(stderr, "iconpng: no picture %s in %s\n", argv[2], argv[1]);
    return 1;
  }
  if (x + w > pic->w || y + h > pic->h) {
    fprintf(stderr, "iconpng: %dx%d at (%d, %d) lies outside %s (%dx%d)\n", w, h, x, y, argv[2], pic->w, pic->h);
    SDL_FreeSurface(pic);
    return 1;
  }

  // Whole-number upscaling keeps every source pixel the same size; smaller icons sample.
  int longest = w > h ? w : h;
  int num = size >= longest ? size / longest : size;
  int den = size >= longest ? 1 : longest;
  int out_w = w * num / den, out_h = h * num / den;
  int ox = (size - out_w) / 2, oy = (size - out_h) / 2;
  std::vector<unsigned char> rgba((size_t)size * size * 4, 0);
  SDL_LockSurface(pic);
  for (int j = 0; j < out_h; j++)
    for (int i = 0; i < out_w; i++)
      rgba_at(pic, x + i * den / num, y + j * den / num, &rgba[((size_t)(oy + j) * size + (ox + i)) * 4]);
  SDL_UnlockSurface(pic);
  SDL_FreeSurface(pic);

  std::vector<unsigned char> png = encode_png(size, size, 4, rgba);
  std::string tmp = std::string(argv[8]) + ".part";
  FILE *f = !png.empty() ? fopen(tmp.c_str(), "wb") : nullptr;
  bool ok = f && fwrite(png.data(), 1, png.size(), f) == png.size();
  if (f && fclose(f) != 0) ok = false;
  if (!ok || rename(tmp.c_str(), argv[8]) != 0) {
    remove(tmp.c_str());
    fprintf(stderr, "iconpng: cannot write %s\n", argv[8]);
    return 1;
  }
  return 0;
}
