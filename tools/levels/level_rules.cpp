// Whole moves on the game's rules, and the solver.
#include "level_rules.h"

#include <string.h>

#include <array>
#include <unordered_set>

namespace {

const int kDx[4] = {0, 0, -1, 1};
const int kDy[4] = {-1, 1, 0, 0};
const char kMoveChar[] = "UDLR";
// The rules' facing of each move U, D, L, R.
const int kFace[4] = {FACE_UP, FACE_DOWN, FACE_LEFT, FACE_RIGHT};

int is_counted(int t) { return t == TILE_SINGLE || t == TILE_DOUBLE; }
int is_arrow(int t) { return rules_arrow_face(t) >= 0; }

// The board as the rules see it: no clock, no points.
RulesGrid grid_of(Board *b) {
  RulesGrid g;
  g.type = &b->type[0][0];
  g.state = &b->state[0][0];
  g.stride = 1;
  g.tiles_left = &b->tiles_left;
  g.time = nullptr;
  g.score = nullptr;
  g.tele1_x = b->t1x;
  g.tele1_y = b->t1y;
  g.tele2_x = b->t2x;
  g.tele2_y = b->t2y;
  return g;
}

int is_tele(const Board &b, int x, int y) { return (x == b.t1x && y == b.t1y) || (x == b.t2x && y == b.t2y); }

}  // namespace

void board_from_level(Board *b, const LevelSource &src) {
  static_assert(B_ROWS == MAP_ROWS && B_COLS == MAP_COLS, "a board is the game's grid");
  static MapCell grid[MAP_ROWS][MAP_COLS];
  memset(grid, 0, sizeof grid);
  for (int y = 1; y <= LV_H; y++)
    for (int x = 1; x <= LV_W; x++) {
      const LevelRecord &r = src.rec[y - 1][x - 1];
      rules_record_to_cell(r.start, r.pic_x, r.pic_y, r.tele, &grid[y][x]);
    }
  MapDataRecord md;
  rules_setup_level(grid, &md, 0);
  memset(b, 0, sizeof *b);
  for (int y = 0; y < B_ROWS; y++)
    for (int x = 0; x < B_COLS; x++) b->type[y][x] = grid[y][x].type;
  b->rx = md.start_x;
  b->ry = md.start_y;
  b->t1x = md.tele1_x;
  b->t1y = md.tele1_y;
  b->t2x = md.tele2_x;
  b->t2y = md.tele2_y;
  b->tiles_left = md.tiles_left;
  b->limit = md.time;
}

int board_falls_now(const Board &b) {
  RulesGrid g = grid_of(const_cast<Board *>(&b));
  return rules_type(&g, b.rx, b.ry) == TILE_EMPTY;
}

int board_stranded(const Board &b) {
  RulesGrid g = grid_of(const_cast<Board *>(&b));
  static uint8_t cut[MAP_ROWS][MAP_COLS];
  return rules_stranded(&g, b.rx, b.ry, cut);
}

// One move frame by frame through the rules: the frame it is asked for, then the frames of
// motion until the robot stands again; each arrow push adds its frames.
MoveResult board_move(Board *b, int dir, int *frames, int *pushes) {
  RulesGrid g = grid_of(b);
  RobotState r = {b->rx, b->ry, -1, 0, 0};
  if (!rules_can_start(&g, &r, kFace[dir])) return MOVE_REFUSED;
  static RuleEvents ev;
  RulesOutcome end = rules_frame(&g, &r, FACE_BIT(kFace[dir]), 0, &ev);
  int n = 1, pushed = 0;
  while (end == RULES_PLAYING && r.move >= 0) {
    end = rules_frame(&g, &r, 0, 0, &ev);
    for (int i = 0; i < ev.count; i++)
      if (ev.ev[i].kind == EV_PUSH) {
        // Caught in an arrow loop: it would ride until the time runs out.
        if (pushed == MAX_PUSHES) return MOVE_LOOP;
        pushed++;
      }
    n++;
  }
  b->rx = r.cx;
  b->ry = r.cy;
  *frames += n;
  *pushes += pushed;
  if (end == RULES_FELL) return MOVE_FELL;
  if (end == RULES_WON) return MOVE_WON;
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

namespace {

// Whole-board key: robot cell plus type and state of every cell that can change.
struct Key {
  std::array<uint64_t, 13> w;
  bool operator==(const Key &o) const { return w == o.w; }
};

struct KeyHash {
  size_t operator()(const Key &k) const { return hash_board_words(k.w.data(), k.w.size()); }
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
  k.w[12] = (uint64_t)b.ry * B_COLS + (uint64_t)b.rx;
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
  RulesGrid g = grid_of(const_cast<Board *>(&b));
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
      RobotState r = {x, y, -1, 0, 0};
      if (!rules_can_start(&g, &r, kFace[d])) continue;
      touch[cy][cx] = 1;
      for (int n = 0; n < 64; n++) {
        rules_teleport(&g, &cx, &cy);
        touch[cy][cx] = 1;
        int f = rules_arrow_face(b.type[cy][cx]);
        if (f < 0) break;
        cx += FACE_DX[f];
        cy += FACE_DY[f];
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

size_t hash_board_words(const uint64_t *w, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; i++) {
    h ^= w[i];
    h *= 1099511628211ull;
    h ^= h >> 29;
  }
  return (size_t)h;
}
