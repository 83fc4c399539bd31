// The solver's verdict on the level being edited: worked out off the editor's frame loop
// (a worker thread), or at once in script mode so that runs stay deterministic.
#ifndef ZIBO_VERDICT_H
#define ZIBO_VERDICT_H

#include <string>

#include "level_src.h"

enum VerdictKind { V_PENDING, V_SOLVABLE, V_UNSOLVABLE, V_UNDECIDED };

struct Verdict {
  int kind;           // VerdictKind
  int counted;        // single and double tiles
  int limit;          // seconds the game gives (without bonus time)
  std::string route;  // moves U, D, L, R of a winning route (solvable only)
  int steps, pushes;
  double seconds;                                  // time the route takes
  int used_pct;                                    // of the usable time
  int decisions, horizon, dead_pct, forced, rest;  // the build's figures, on the route found
  long routes;
  int capped;          // the figures' search met its cap: they are incomplete
  double difficulty;   // the figures table's difficulty figure
  int figures_ready;   // the figures above are worked out
  std::string reason;  // why it cannot be won ("NO START", "TILE 5,7 UNREACHABLE", ...)
  int cell_x, cell_y;  // the cell the reason names (1-based), 0 when none
};

extern long verdict_budget;       // search nodes before the verdict is undecided
extern long verdict_move_budget;  // positions the figures' search visits at most

// Works out the verdict of a level now, figures included (tests call it directly).
Verdict verdict_compute(const LevelSource &l);
// The verdict without the difficulty figures (the search and the route's time).
Verdict verdict_search(const LevelSource &l);
// Adds the difficulty figures to a solvable verdict of l (the slow part).
void verdict_add_figures(const LevelSource &l, Verdict *v);
// Counted tiles and time limit only (kind V_PENDING): at once, for the status line.
Verdict verdict_quick(const LevelSource &l);
// Why the level plainly cannot be won, found without a search: "NO START", "START ON NO
// TILE", "NO TILES TO CLEAR" or a counted tile no move sequence can reach ("TILE x,y
// UNREACHABLE", 1-based); empty when none is found.
std::string verdict_simple_reason(const LevelSource &l);

// The status line of a verdict: "WON: ..." for a route within the usable time, "TOO SLOW:
// ..." for one past it, "CANNOT BE WON: reason", "UNDECIDED: ..." or "SOLVING...".
std::string verdict_line(const Verdict &v);

// The cell a reason names ("TILE x,y ..."), or false.
bool verdict_reason_cell(const std::string &reason, int *x, int *y);

// Asks for the verdict of this level; a newer request supersedes older ones.
void verdict_request(const LevelSource &l);
// The verdict of the level last requested into out; 0 while it is still being worked out
// (out then holds the quick figures).
int verdict_poll(Verdict *out);
// Waits for the verdict of the last request.
void verdict_wait(Verdict *out);
// Stops the worker thread. 1 when a search was still running: it is left behind, and the
// program must end with _exit rather than run static destructors under it.
int verdict_shutdown(void);

#endif
