// Painted in-play backdrops of the three themes.
#pragma once
#include "image.h"

// A theme's (0 to 2) four backdrops, one per level band, one under the other: each a place
// that repeats every BACKDROP_W x BACKDROP_H pixels, its first BACKDROP_PAD columns and rows
// repeated after that; all in the dark ground steps of the band's colours.
Image make_backdrops(int theme);
