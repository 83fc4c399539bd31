// Boards for the level tools: whole moves played by the game's own rules, and a solver.
#ifndef ZIBO_LEVEL_RULES_H
#define ZIBO_LEVEL_RULES_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "core/rules.h"
#include "level_src.h"

#define B_ROWS 14
#define B_COLS 22

// Frames per move: the frame the step is asked for plus 5 frames of motion; a push by an
// arrow adds 5 more. The game runs 30 frames per second.
#define FRAMES_PER_STEP 6
#define FRAMES_PER_PUSH 5
#define FRAMES_PER_SECOND 30
// Pushes in one move after which the robot counts as caught in an arrow loop (it would
// ride until the time runs out).
#define MAX_PUSHES 1000

enum { DIR_UP, DIR_DOWN, DIR_LEFT, DIR_RIGHT };

// A level in play: what the engine keeps per cell plus the robot and the teleporter ends.
// The moves are played by the game's own rules (core/rules.h).
struct Board {
  int32_t type[B_ROWS][B_COLS];
  int32_t state[B_ROWS][B_COLS];
  int rx, ry;              // robot cell
  int t1x, t1y, t2x, t2y;  // teleporter ends, (0, 0) when missing
  int tiles_left;          // counted tiles (single, double) left
  int limit;               // time limit in seconds (without bonus time)
};

enum MoveResult { MOVE_REFUSED, MOVE_OK, MOVE_FELL, MOVE_WON, MOVE_LOOP };

// Builds the board from records with the game's own loader rules.
void board_from_level(Board *b, const LevelSource &src);
// Plays one asked-for move while standing; adds its frames and pushes to the counters.
MoveResult board_move(Board *b, int dir, int *frames, int *pushes);
// Single and double tiles the robot can no longer reach by any moves: the game greys them.
int board_stranded(const Board &b);
// 1 when the robot standing on the board falls at once (start on an empty cell).
int board_falls_now(const Board &b);

struct Replay {
  MoveResult result;  // of the last move made; MOVE_OK when the moves ran out
  int moves_done;     // moves made before the result (the refused one not counted)
  int frames, pushes;
};
// Plays a move string from the level's start.
Replay replay_solution(const LevelSource &src, const std::string &moves);

// Seconds a solution takes: its frames at 30 per second.
double solution_seconds(int frames);
// Time a player really has: the limit less the second taken in the first frame and up to
// one more for the clock phase.
int usable_seconds(int limit);

struct SolveStats {
  int solved;         // 1 found, 0 proven impossible, -1 search budget exhausted
  std::string moves;  // the first solution found
  long nodes;         // states expanded until the first solution (or the end)
  long dead_ends;     // states with no way on, met before the first solution
};
// Depth-first search over whole board states in U, D, L, R order, never visiting a state
// twice and cutting branches where a counted tile can no longer be reached or left.
SolveStats solve_level(const Board &start, long node_budget);

// Hash of a whole-board key of n 64-bit words, for the searches' position tables.
size_t hash_board_words(const uint64_t *w, size_t n);

#endif
