// Size of the painted in-play backdrops, shared by the game and the picture generator.
#ifndef ZIBO_BACKDROP_H
#define ZIBO_BACKDROP_H

// One backdrop repeats every BACKDROP_W x BACKDROP_H pixels (the playfield and the score
// strip above it); its picture repeats its first BACKDROP_PAD columns and rows after that,
// so any 16 x 16 window starting inside the period is one copy. A theme's sheet holds the
// four level bands' backdrops one under the other.
enum { BACKDROP_W = 320, BACKDROP_H = 208, BACKDROP_PAD = 16, BACKDROP_BANDS = 4 };

#endif
