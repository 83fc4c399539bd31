// What a level is made of: where its tiles sit on the field and which play elements it
// uses. (What it asks of a player is in analysis.h.)
#ifndef ZIBO_LEVEL_FIGURES_H
#define ZIBO_LEVEL_FIGURES_H

#include "level_rules.h"
#include "level_src.h"

// Bounding box of a level's tiles (1-based, inclusive); false when it has none.
bool tile_box(const LevelSource &src, int *x0, int *y0, int *x1, int *y1);
// Centred: the box's centre within 1 column and 1 row of the field's, or the box spans a
// whole side of the field in that direction.
bool is_centred(const LevelSource &src);

// Play elements a level uses, as bits: what a player has to have met before.
enum {
  EL_DOUBLE = 1,       // double tiles (a second visit)
  EL_LANE = 2,         // vertical or horizontal tiles
  EL_ARROW = 4,        // arrows
  EL_TELE = 8,         // a working teleporter pair
  EL_SIDE_PUSH = 16,   // an arrow pushing onto a lane from the side
  EL_TELE_ARROW = 32,  // a teleporter end on an arrow
};
int level_elements(const LevelSource &src);

#endif
