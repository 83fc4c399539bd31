// What a level asks of a player: the whole reachable play of a level searched once, and
// the shipped route measured against it (real decisions, how soon a fatal mistake shows,
// forced stretches, rests, routes). The build's level rules are checked on these figures.
#ifndef ZIBO_LEVEL_ANALYSIS_H
#define ZIBO_LEVEL_ANALYSIS_H

#include <string>
#include <vector>

#include "level_rules.h"
#include "level_src.h"

// Routes are counted up to this many.
#define ROUTES_CAP 9999

// A fatal move open at a point of the shipped route.
struct Mistake {
  int point;    // moves of the route made before it
  int dir;      // DIR_UP .. DIR_RIGHT
  int horizon;  // tile visits it allows before the loss shows
  int seen;     // tile visits before a tile is cut off (or no move is left)
};

struct LevelFigures {
  int complete;       // 1 when the shipped route wins with its last move
  int steps;          // moves of the shipped route
  int frames;         // frames the shipped route takes (steps and pushes)
  int points;         // standing points of the route: one before each move
  int decisions;      // points with two or more open moves, one of which loses the level
  int traps;          // losing open moves at those points: a choice among three counts more
  int forced_max;     // longest run of points with a single open move
  int unsafe_max;     // longest stretch of steps without standing on a permanent tile
  int horizon;        // most tile visits a fatal mistake on the route allows before it shows
  int seen;           // the same, until the loss can be seen: a tile out of reach for good
  long states;        // reachable positions (a tile visit apart; walking on permanent tiles merged)
  long dead;          // of those, positions from which the level can no longer be won
  long routes;        // winning routes (sequences of tile visits), at most ROUTES_CAP
  double trap_share;  // of the moves open from winnable positions, the share that loses
  int capped;         // 1 when the search met its state cap: the figures are incomplete
  int winnable;       // 1 the level can be won, 0 it cannot, -1 unknown (capped)
  double difficulty;
  std::vector<Mistake> mistakes;  // every fatal open move along the route (stepping back too)
};

// Searches the level (at most state_cap positions) and walks the shipped route.
LevelFigures level_figures(const LevelSource &src, long state_cap);

// Share of the usable time the shipped route takes, in percent.
int used_percent(int frames, int limit);
// The puzzle figure: real decisions, plus half the traps at them (a choice with more wrong
// ways is harder), plus ten times the share of open moves that lose. Neither length nor a
// late-showing mistake (that is unfair, not hard) adds anything.
double puzzle_difficulty(int decisions, int traps, double trap_share);

// Likeness of two levels from 0 (nothing shared) to 1: half layout (cells in use and the
// mix of tile kinds), half idea (words the two `idea:` lines share).
double level_similarity(const LevelSource &a, const LevelSource &b);

#endif
