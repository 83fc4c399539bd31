// Move rules and the solver.
#include "level_rules.h"

#include <string.h>

#include <array>
#include <unordered_set>

namespace {

const int kDx[4] = {0, 0, -1, 1};
const int kDy[4] = {-1, 1, 0, 0};
const char kMoveChar[] = "UDLR";

int is_counted(int t) { return t == 1 || t == 2; }
int is_arrow(int t) { return t >= 6 && t <= 9; }
int arrow_dir(int t) { return t - 6; }  // 6 up, 7 down, 8 left, 9 right

// Whether the tile under the robot lets it start a move in dir.
int tile_allows(int t, int dir) {
  if (t == 4) return dir == DIR_UP || dir == DIR_DOWN;
  if (t == 5) return dir == DIR_LEFT || dir == DIR_RIGHT;
  if (is_arrow(t)) return arrow_dir(t) == dir;
  return 1;
}

// Whether the target cell accepts a walk in dir (arrows and teleports skip this test).
int target_accepts(int t, int dir) {
  if (t == 5) return dir == DIR_LEFT || dir == DIR_RIGHT;
  if (t == 4) return dir == DIR_UP || dir == DIR_DOWN;
  return 1;
}

void step_onto(Board *b, int x, int y) {
  b->rx = x;
  b->ry = y;
  if (is_counted(b->type[y][x])) b->state[y][x]++;
}

// The engine's per-frame sweep: left singles vanish, left doubles crack.
void clear_left(Board *b) {
  for (int y = 1; y <= LV_H; y++)
    for (int x = 1; x <= LV_W; x++) {
      if (b->state[y][x] < 2) continue;
      if (b->type[y][x] == 1) {
        b->type[y][x] = 0;
        b->tiles_left--;
      } else if (b->type[y][x] == 2) {
        b->type[y][x] = 1;
      }
      b->state[y][x] = 0;
    }
}

int is_tele(const Board &b, int x, int y) { return (x == b.t1x && y == b.t1y) || (x == b.t2x && y == b.t2y); }

}  // namespace

void board_from_level(Board *b, const LevelSource &src) {
  memset(b, 0, sizeof *b);
  int teles = 0, counted = 0;
  for (int y = 1; y <= LV_H; y++)
    for (int x = 1; x <= LV_W; x++) {
      const LevelRecord &r = src.rec[y - 1][x - 1];
      int px = r.pic_x, py = r.pic_y;
      if (r.tele != 0 || (px == 5 && py == 2)) {
        if (teles == 0) {
          b->t1x = x;
          b->t1y = y;
        } else if (teles == 1) {
          b->t2x = x;
          b->t2y = y;
        }
        teles++;
      }
      if (r.start != 0 || (px == 1 && py == 3)) {
        px = 3;
        py = 1;
        b->rx = x;
        b->ry = y;
      }
      int t = 0;
      if (px >= 1 && px <= 5 && (py == 1 || py == 2)) t = py == 1 ? px : px + 5;
      b->type[y][x] = (uint8_t)t;
      if (is_counted(t)) counted++;
    }
  b->tiles_left = counted;
  b->limit = counted < 20 ? 20 : (counted > 99 ? 99 : counted);
}

int board_falls_now(const Board &b) { return b.type[b.ry][b.rx] == 0; }

MoveResult board_move(Board *b, int dir, int *frames, int *pushes) {
  int x = b->rx, y = b->ry;
  int tx = x + kDx[dir], ty = y + kDy[dir];
  if (!tile_allows(b->type[y][x], dir) || !target_accepts(b->type[ty][tx], dir)) return MOVE_REFUSED;
  if (b->state[y][x] == 1) b->state[y][x] = 2;
  step_onto(b, tx, ty);
  clear_left(b);
  *frames += FRAMES_PER_STEP;
  for (int n = 0;; n++) {
    // Arrival: teleport first, then an arrow pushes on without any test.
    if (b->rx == b->t1x && b->ry == b->t1y) {
      b->rx = b->t2x;
      b->ry = b->t2y;
    } else if (b->rx == b->t2x && b->ry == b->t2y) {
      b->rx = b->t1x;
      b->ry = b->t1y;
    }
    int t = b->type[b->ry][b->rx];
    if (!is_arrow(t)) break;
    if (n >= MAX_PUSHES) return MOVE_LOOP;
    if (b->state[b->ry][b->rx] == 1) b->state[b->ry][b->rx] = 2;
    int d = arrow_dir(t);
    step_onto(b, b->rx + kDx[d], b->ry + kDy[d]);
    clear_left(b);
    *frames += FRAMES_PER_PUSH;
    (*pushes)++;
  }
  if (b->type[b->ry][b->rx] == 0) return MOVE_FELL;
  if (b->tiles_left == 0) return MOVE_WON;
  return MOVE_OK;
}

Replay replay_solution(const LevelSource &src, const std::string &moves) {
  Board b;
  board_from_level(&b, src);
  Replay r = {MOVE_OK, 0, 0, 0};
  if (board_falls_now(b)) {
    r.result = MOVE_FELL;
    return r;
  }
  if (b.tiles_left == 0) {
    r.result = MOVE_WON;
    return r;
  }
  for (char c : moves) {
    const char *p = strchr(kMoveChar, c);
    if (!p || !c) {
      r.result = MOVE_REFUSED;
      return r;
    }
    r.result = board_move(&b, (int)(p - kMoveChar), &r.frames, &r.pushes);
    if (r.result == MOVE_REFUSED) return r;
    r.moves_done++;
    if (r.result != MOVE_OK) return r;
  }
  return r;
}

double solution_seconds(int frames) { return (double)frames / FRAMES_PER_SECOND; }

int usable_seconds(int limit) { return limit - 2; }

int fits_time(int frames, int limit) {
  // frames / 30 <= 0.6 * usable, kept in integers.
  return frames * 10 <= usable_seconds(limit) * FRAMES_PER_SECOND * 6;
}

namespace {

// Whole-board key: robot cell plus type and state of every cell that can change.
struct Key {
  std::array<uint64_t, 13> w;
  bool operator==(const Key &o) const { return w == o.w; }
};

struct KeyHash {
  size_t operator()(const Key &k) const {
    uint64_t h = 1469598103934665603ull;
    for (uint64_t v : k.w) {
      h ^= v;
      h *= 1099511628211ull;
      h ^= h >> 29;
    }
    return (size_t)h;
  }
};

struct Search {
  int cells[LV_W * LV_H][2];  // cells that were counted at the start
  int ncells;
  long budget;
  SolveStats st;
  std::unordered_set<Key, KeyHash> seen;
  std::string path;
};

Key make_key(const Search &s, const Board &b) {
  Key k;
  k.w.fill(0);
  k.w[12] = (uint64_t)(b.ry * B_COLS + b.rx);
  for (int i = 0; i < s.ncells; i++) {
    int x = s.cells[i][0], y = s.cells[i][1];
    uint64_t v = (uint64_t)(b.type[y][x] & 3) | ((uint64_t)(b.state[y][x] & 1) << 2);
    int bit = i * 3;
    k.w[bit / 64] |= v << (bit % 64);
    if (bit % 64 > 61) k.w[bit / 64 + 1] |= v >> (64 - bit % 64);
  }
  return k;
}

// Cells the robot could still enter if no tile vanished from now on. A counted tile out
// of that set can never be cleared.
bool all_counted_reachable(const Board &b) {
  static uint8_t stand[B_ROWS][B_COLS], touch[B_ROWS][B_COLS];
  memset(stand, 0, sizeof stand);
  memset(touch, 0, sizeof touch);
  int queue[B_ROWS * B_COLS][2], head = 0, tail = 0;
  stand[b.ry][b.rx] = 1;
  queue[tail][0] = b.rx;
  queue[tail++][1] = b.ry;
  while (head < tail) {
    int x = queue[head][0], y = queue[head++][1];
    for (int d = 0; d < 4; d++) {
      int cx = x + kDx[d], cy = y + kDy[d];
      if (!tile_allows(b.type[y][x], d) || !target_accepts(b.type[cy][cx], d)) continue;
      touch[cy][cx] = 1;
      for (int n = 0; n < 64; n++) {
        if (cx == b.t1x && cy == b.t1y) {
          cx = b.t2x;
          cy = b.t2y;
        } else if (cx == b.t2x && cy == b.t2y) {
          cx = b.t1x;
          cy = b.t1y;
        }
        touch[cy][cx] = 1;
        int t = b.type[cy][cx];
        if (!is_arrow(t)) break;
        cx += kDx[arrow_dir(t)];
        cy += kDy[arrow_dir(t)];
        touch[cy][cx] = 1;
      }
      if (b.type[cy][cx] == 0 || is_arrow(b.type[cy][cx]) || stand[cy][cx]) continue;
      stand[cy][cx] = 1;
      queue[tail][0] = cx;
      queue[tail++][1] = cy;
    }
  }
  for (int y = 1; y <= LV_H; y++)
    for (int x = 1; x <= LV_W; x++)
      if (is_counted(b.type[y][x]) && !touch[y][x] && !(x == b.rx && y == b.ry)) return false;
  return true;
}

// A counted tile whose only neighbour is a plain single tile: reaching it clears that
// single, so there is no way back out.
bool has_trapped_leaf(const Board &b) {
  for (int y = 1; y <= LV_H; y++)
    for (int x = 1; x <= LV_W; x++) {
      if (!is_counted(b.type[y][x]) || is_tele(b, x, y)) continue;
      if (x == b.rx && y == b.ry) continue;
      int n = 0, nx = 0, ny = 0;
      for (int d = 0; d < 4; d++) {
        int cx = x + kDx[d], cy = y + kDy[d];
        if (b.type[cy][cx] != 0 || is_tele(b, cx, cy)) {
          n++;
          nx = cx;
          ny = cy;
        }
      }
      if (n != 1 || b.type[ny][nx] != 1 || is_tele(b, nx, ny)) continue;
      if (nx == b.rx && ny == b.ry && b.state[ny][nx] == 0) continue;
      return true;
    }
  return false;
}

// 1 solved, 0 no solution below this state, -1 budget spent.
int dfs(Search &s, const Board &b) {
  if (s.st.nodes >= s.budget) return -1;
  s.st.nodes++;
  bool went_on = false;
  for (int d = 0; d < 4; d++) {
    Board nb = b;
    int frames = 0, pushes = 0;
    MoveResult r = board_move(&nb, d, &frames, &pushes);
    if (r == MOVE_REFUSED || r == MOVE_FELL || r == MOVE_LOOP) continue;
    s.path.push_back(kMoveChar[d]);
    if (r == MOVE_WON) return 1;
    Key k = make_key(s, nb);
    if (s.seen.insert(k).second && all_counted_reachable(nb) && !has_trapped_leaf(nb)) {
      went_on = true;
      int sub = dfs(s, nb);
      if (sub != 0) return sub;
    }
    s.path.pop_back();
  }
  if (!went_on) s.st.dead_ends++;
  return 0;
}

}  // namespace

SolveStats solve_level(const Board &start, long node_budget) {
  static Search s;  // large: keep it off the stack
  s.ncells = 0;
  for (int y = 1; y <= LV_H; y++)
    for (int x = 1; x <= LV_W; x++)
      if (is_counted(start.type[y][x])) {
        s.cells[s.ncells][0] = x;
        s.cells[s.ncells++][1] = y;
      }
  s.budget = node_budget;
  s.st = SolveStats{0, "", 0, 0};
  s.seen.clear();
  s.path.clear();
  if (board_falls_now(start)) return s.st;
  if (start.tiles_left == 0) {
    s.st.solved = 1;
    return s.st;
  }
  s.seen.insert(make_key(s, start));
  int r = all_counted_reachable(start) && !has_trapped_leaf(start) ? dfs(s, start) : 0;
  s.st.solved = r;
  if (r == 1) s.st.moves = s.path;
  s.seen.clear();
  return s.st;
}
