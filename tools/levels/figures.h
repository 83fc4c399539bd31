// How hard a level feels along its shipped route: the choices, traps and decision points
// a player meets, and the one difficulty figure the level order is checked against.
#ifndef ZIBO_LEVEL_FIGURES_H
#define ZIBO_LEVEL_FIGURES_H

#include "level_rules.h"
#include "level_src.h"

struct RouteFigures {
  int points;       // standing points walked: one before each move of the shipped route
  int traps;        // points where a legal move that does not fall makes the level unwinnable
  int decisions;    // points with two or more moves that keep the level winnable
  int undecided;    // moves whose outcome the search could not settle within its budget
  long open_moves;  // moves at all points that are neither refused nor falling
  int complete;     // 1 when the shipped route won; 0 when it stopped early (the rest is unwalked)
};

// Walks the shipped route and sizes up every other move at every point with the solver
// (budget in nodes per move). Stops at the first move that does not go on normally.
RouteFigures route_figures(const LevelSource &src, long budget);

// Mean number of moves that are neither refused nor falling per standing point.
double mean_choice(const RouteFigures &f);
// Per 10 steps of the route.
double per_ten(int count, int steps);
// The figure the curve is measured on: traps and decisions, in total and per 10 steps.
double difficulty(int traps, int decisions, int steps);

// Bounding box of a level's tiles (1-based, inclusive); false when it has none.
bool tile_box(const LevelSource &src, int *x0, int *y0, int *x1, int *y1);
// Centred: the box's centre within 1 column and 1 row of the field's, or the box spans a
// whole side of the field in that direction.
bool is_centred(const LevelSource &src);

// Play elements a level uses, as bits: what a player has to have met before.
enum {
  EL_DOUBLE = 1,        // double tiles (a second visit)
  EL_LANE = 2,          // vertical or horizontal tiles
  EL_ARROW = 4,         // arrows
  EL_TELE = 8,          // a working teleporter pair
  EL_SIDE_PUSH = 16,    // an arrow pushing onto a lane from the side
  EL_TELE_ARROW = 32,   // a teleporter end on an arrow
};
int level_elements(const LevelSource &src);

#endif
