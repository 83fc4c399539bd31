// Scaling filters: enlarge the 320 x 240 `screen` into a 640 x 480 area of `fscreen`.
// Every worker checks the surfaces (2 bytes per pixel, large enough) and writes nothing
// when they do not fit.
#ifndef ZIBO_SCALING_H
#define ZIBO_SCALING_H

#include <SDL/SDL.h>
#include <stdint.h>

extern const char *zoom_modes[6];  // names of the zoom values 0 to 5

// Masks derived from a pixel format's channel shifts.
uint16_t half_mask(const SDL_PixelFormat *fmt);      // BILINEAR AA: channel low bits cleared, bit 0 kept
uint16_t blur_mask(const SDL_PixelFormat *fmt);      // BLUR: channel low bits cleared
uint16_t scanline_mask(const SDL_PixelFormat *fmt);  // SCANLINE: top bit of each channel

// SIMPLE: zoom2_320(screen, fscreen).
void zoom2(void);
// Every src pixel doubled in both directions into the top-left of dst (any src size;
// clipped to what dst holds).
void zoom2_320(SDL_Surface *src, SDL_Surface *dst);
// SCALE2X: the Scale2x rule, edges standing in by the pixel itself.
void Scale2X(void);
void Scale2X_320(void);
// BILINEAR AA: averages of horizontal, vertical and diagonal neighbours.
void Bilinear2(void);
void Bilinear2_320(void);
// SCANLINE: doubled pixels, every odd output row darkened to the channels' top bits >> 2.
void Scanline2x(void);
void Scanline2x_320(void);
// BLUR: blended neighbours through the work buffer `aabuf`, placed at row (h - 480) / 2.
// Column 639 and row 478 repeat their left and lower neighbours. When `aabuf` cannot be
// allocated the frame is shown with SIMPLE instead.
void antiAlias2(void);
void antiAlias2_320(void);

#endif
