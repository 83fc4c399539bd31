// The five pictures of each graphics theme.
#pragma once
#include "art.h"
#include "image.h"

// Theme 0, 1 or 2; hero is the 56 x 56 pose of the robot the picture shows.
Image make_title(int theme, const GlyphSet &g, const Image &hero);
Image make_letsgo(int theme, const GlyphSet &g, const Image &hero);
Image make_gameover(int theme, const GlyphSet &g, const Image &hero);
Image make_paused(int theme, const GlyphSet &g, const Image &hero);
// 320 x 48 top bar; transparent at x 128..319, y 32..47 where the background strip shows.
Image make_top(int theme, const GlyphSet &g);
// Copies a rectangle enlarged by a whole factor (keyed).
void blit_scaled(Image &dst, int dx, int dy, const Image &src, int sx, int sy, int sw, int sh, int s);
// Colour of the outer rim of the panels of a theme's pictures.
uint32_t theme_rim(int theme);
