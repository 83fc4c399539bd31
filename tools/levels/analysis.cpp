// Level figures from one memoised search of everything a player can do in a level.
//
// A position is the board after a tile visit: what is left of each counted tile and where
// the robot stands. Walking on permanent tiles (solid, lanes, teleporters, arrow rides
// between them) changes no tile, so those moves are merged into the position they start
// from; every move between positions then clears, cracks or marks a tile and the positions
// form a graph without cycles. Each position is searched once for: can it still be won,
// how many winning routes leave it, and, when it is lost, how many more tile visits (moves
// onto a single or double tile) the player can make before the loss shows (no tile left
// to visit, or a fall).
#include "analysis.h"

#include <ctype.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>

namespace {

const char kMoves[] = "UDLR";
const int kBack[4] = {DIR_DOWN, DIR_UP, DIR_RIGHT, DIR_LEFT};

bool permanent(int t) { return t == TILE_SOLID || t == TILE_VERTICAL || t == TILE_HORIZONTAL || t == TILE_TELEPORT; }

struct Key {
  std::array<uint64_t, 13> w;  // 3 bits per counted cell, then the robot's cell in w[12]
  bool operator==(const Key &o) const { return w == o.w; }
  bool same_tiles(const Key &o) const { return std::equal(w.begin(), w.begin() + 12, o.w.begin()); }
};

struct KeyHash {
  size_t operator()(const Key &k) const { return hash_board_words(k.w.data(), k.w.size()); }
};

struct Info {
  int16_t win;      // 1 can be won, 0 lost, -1 unknown (the cap was met below it)
  int16_t horizon;  // lost positions: tile visits until the loss shows
  int16_t seen;     // lost positions: tile visits until a tile is cut off or no move is left
  int32_t routes;   // winning routes from here, capped
  int16_t moves;    // moves open from here (to another position or the win)
  int16_t losing;   // of those, the ones into a lost position
};

struct Explorer {
  Board base;
  int cells[LV_W * LV_H][2];
  int ncells;
  long cap;
  int capped;
  std::unordered_map<Key, int, KeyHash> index;
  std::vector<Info> info;

  Key key(const Board &b) const {
    Key k;
    k.w.fill(0);
    k.w[12] = (uint64_t)b.ry * B_COLS + (uint64_t)b.rx;
    for (int i = 0; i < ncells; i++) {
      int x = cells[i][0], y = cells[i][1];
      uint64_t v = (uint64_t)(b.type[y][x] & 3) | ((uint64_t)(b.state[y][x] & 1) << 2);
      int bit = i * 3;
      k.w[bit / 64] |= v << (bit % 64);
      if (bit % 64 > 61) k.w[bit / 64 + 1] |= v >> (64 - bit % 64);
    }
    return k;
  }

  // Every board reached from b by walking on permanent tiles (b included).
  void walk_closure(const Board &b, std::vector<Board> *out) const {
    out->clear();
    out->push_back(b);
    Key k0 = key(b);
    std::set<int> seen = {b.ry * B_COLS + b.rx};
    for (size_t i = 0; i < out->size(); i++) {
      for (int d = 0; d < 4; d++) {
        Board t = (*out)[i];
        int fr = 0, pu = 0;
        MoveResult r = board_move(&t, d, &fr, &pu);
        if (r != MOVE_OK) continue;
        if (!key(t).same_tiles(k0)) continue;
        if (seen.insert(t.ry * B_COLS + t.rx).second) out->push_back(t);
      }
    }
  }

  // Searches position b; returns its index in info.
  int eval(const Board &b) {
    if (capped) return -1;
    Key k = key(b);
    auto it = index.find(k);
    if (it != index.end()) return it->second;
    if ((long)info.size() >= cap) {
      capped = 1;
      return -1;
    }
    Info me = {0, 0, 0, 0, 0, 0};
    std::vector<Board> walk;
    walk_closure(b, &walk);
    std::vector<Board> next;
    std::set<Key, bool (*)(const Key &, const Key &)> seen_next([](const Key &a, const Key &c) { return a.w < c.w; });
    bool unknown = false;
    long routes = 0;
    for (const Board &c : walk)
      for (int d = 0; d < 4; d++) {
        Board t = c;
        int fr = 0, pu = 0;
        MoveResult r = board_move(&t, d, &fr, &pu);
        if (r == MOVE_WON) {
          me.win = 1;
          routes++;
          me.moves++;
        }
        if (r != MOVE_OK) continue;
        Key tk = key(t);
        if (tk.same_tiles(k)) continue;  // a walk on permanent tiles: already in the closure
        if (seen_next.insert(tk).second) next.push_back(t);
      }
    for (const Board &t : next) {
      int onto = t.type[t.ry][t.rx] == TILE_SINGLE || t.type[t.ry][t.rx] == TILE_DOUBLE;
      int j = eval(t);
      if (j < 0) {
        unknown = true;
        continue;
      }
      const Info &s = info[j];
      me.moves++;
      me.losing += s.win == 0;
      if (s.win == 1) me.win = 1;
      if (s.win < 0) unknown = true;
      routes = std::min<long>(ROUTES_CAP, routes + s.routes);
      if (s.win == 0) {
        me.horizon = (int16_t)std::max<int>(me.horizon, onto + s.horizon);
        me.seen = (int16_t)std::max<int>(me.seen, onto + s.seen);
      }
    }
    if (capped) return -1;  // the search is over: keep within the cap
    if (!me.win && unknown) me.win = -1;
    // A tile out of reach shows the loss here, whatever is left to walk.
    if (me.win == 0 && me.seen > 0 && board_stranded(b) > 0) me.seen = 0;
    me.routes = (int32_t)std::min<long>(ROUTES_CAP, routes);
    int idx = (int)info.size();
    info.push_back(me);
    index.emplace(k, idx);
    return idx;
  }

  Info of(const Board &b) {
    int i = eval(b);
    if (i < 0) return Info{-1, 0, 0, 0, 0, 0};
    return info[i];
  }
};

}  // namespace

int used_percent(int frames, int limit) {
  return (int)lround(100.0 * solution_seconds(frames) / usable_seconds(limit));
}

double puzzle_difficulty(int decisions, int traps, double trap_share) {
  return decisions + traps / 2.0 + 10.0 * trap_share;
}

LevelFigures level_figures(const LevelSource &src, long state_cap) {
  LevelFigures f = {};
  static Explorer ex;  // large: keep it off the stack
  board_from_level(&ex.base, src);
  ex.ncells = 0;
  for (int y = 1; y <= LV_H; y++)
    for (int x = 1; x <= LV_W; x++)
      if (ex.base.type[y][x] == TILE_SINGLE || ex.base.type[y][x] == TILE_DOUBLE) {
        ex.cells[ex.ncells][0] = x;
        ex.cells[ex.ncells++][1] = y;
      }
  ex.cap = state_cap;
  ex.capped = 0;
  ex.index.clear();
  ex.info.clear();

  Board b = ex.base;
  if (board_falls_now(b)) return f;
  if (b.tiles_left == 0) {
    f.complete = f.winnable = 1;
    f.routes = 1;
    return f;
  }
  Info start = ex.of(b);
  f.winnable = start.win;
  f.routes = start.routes;
  f.capped = ex.capped;
  f.states = (long)ex.info.size();
  long open = 0, losing = 0;
  for (const Info &i : ex.info) {
    f.dead += i.win == 0;
    if (i.win != 1) continue;
    open += i.moves;
    losing += i.losing;
  }
  f.trap_share = open ? (double)losing / open : 0.0;

  // The shipped route, point by point.
  int forced = 0, unsafe = 0, last = -1;
  int prev_x = -1, prev_y = -1;
  for (char c : src.solution) {
    const char *p = strchr(kMoves, c);
    if (!p || !c) break;
    int shipped = (int)(p - kMoves);
    int open = 0, traps = 0;
    for (int d = 0; d < 4; d++) {
      Board t = b;
      int fr = 0, pu = 0;
      MoveResult r = board_move(&t, d, &fr, &pu);
      if (r == MOVE_REFUSED || r == MOVE_FELL) continue;
      open++;
      if (d == shipped || r == MOVE_WON) continue;
      int lost_after = -1, seen_after = 0;
      if (r == MOVE_LOOP) {
        lost_after = 0;  // an arrow loop: the clock runs out
      } else {
        Info s = ex.of(t);
        if (s.win == 0) {
          lost_after = s.horizon;
          seen_after = s.seen;
        }
      }
      if (lost_after < 0) continue;
      f.horizon = std::max(f.horizon, lost_after);
      f.seen = std::max(f.seen, seen_after);
      f.mistakes.push_back(Mistake{f.points, d, lost_after, seen_after});
      // Stepping straight back the way the robot came is no puzzle.
      bool back = last >= 0 && d == kBack[last] && t.rx == prev_x && t.ry == prev_y;
      if (!back) traps++;
    }
    f.points++;
    if (open >= 2 && traps) {
      f.decisions++;
      f.traps += traps;
    }
    forced = open == 1 ? forced + 1 : 0;
    f.forced_max = std::max(f.forced_max, forced);
    prev_x = b.rx;
    prev_y = b.ry;
    int pu = 0;
    MoveResult r = board_move(&b, shipped, &f.frames, &pu);
    last = shipped;
    if (r == MOVE_REFUSED) break;
    f.steps++;
    unsafe = permanent(b.type[b.ry][b.rx]) ? 0 : unsafe + 1;
    f.unsafe_max = std::max(f.unsafe_max, unsafe);
    if (r == MOVE_WON) {
      f.complete = f.steps == (int)src.solution.size();
      break;
    }
    if (r != MOVE_OK) break;
  }

  f.difficulty = puzzle_difficulty(f.decisions, f.traps, f.trap_share);
  ex.index.clear();
  ex.info.clear();
  return f;
}

namespace {

// Words of an idea line that carry meaning: lower case, four letters or more.
std::set<std::string> idea_words(const std::string &idea) {
  static const char *skip[] = {"that", "this",  "with", "from", "into", "then", "than", "each", "every",
                               "when", "where", "your", "they", "them", "only", "over", "must", "have"};
  std::set<std::string> out;
  std::string w;
  for (size_t i = 0; i <= idea.size(); i++) {
    char c = i < idea.size() ? idea[i] : ' ';
    if (isalpha((unsigned char)c)) {
      w += (char)tolower((unsigned char)c);
      continue;
    }
    bool keep = w.size() >= 4;
    for (const char *s : skip) keep = keep && w != s;
    if (keep) out.insert(w);
    w.clear();
  }
  return out;
}

// Kinds of tile: single, double, solid, lane, arrow, teleporter end.
void kind_mix(const Board &b, double mix[6]) {
  for (int i = 0; i < 6; i++) mix[i] = 0;
  for (int y = 1; y <= LV_H; y++)
    for (int x = 1; x <= LV_W; x++) {
      int t = b.type[y][x];
      if (t == 1) mix[0]++;
      if (t == 2) mix[1]++;
      if (t == 3) mix[2]++;
      if (t == 4 || t == 5) mix[3]++;
      if (t >= 6 && t <= 9) mix[4]++;
    }
  if (b.t2x) mix[5] = 2;
}

}  // namespace

double level_similarity(const LevelSource &a, const LevelSource &b) {
  Board ba, bb;
  board_from_level(&ba, a);
  board_from_level(&bb, b);
  // Cells in use, both layouts moved to the top left corner of their tiles.
  int ax = LV_W, ay = LV_H, bx = LV_W, by = LV_H;
  for (int y = 1; y <= LV_H; y++)
    for (int x = 1; x <= LV_W; x++) {
      if (ba.type[y][x]) ax = std::min(ax, x), ay = std::min(ay, y);
      if (bb.type[y][x]) bx = std::min(bx, x), by = std::min(by, y);
    }
  int both = 0, either = 0;
  for (int y = 0; y < LV_H; y++)
    for (int x = 0; x < LV_W; x++) {
      bool ia = ay + y <= LV_H && ax + x <= LV_W && ba.type[ay + y][ax + x];
      bool ib = by + y <= LV_H && bx + x <= LV_W && bb.type[by + y][bx + x];
      both += ia && ib;
      either += ia || ib;
    }
  double shape = either ? (double)both / either : 1.0;
  double ma[6], mb[6], dot = 0, na = 0, nb = 0;
  kind_mix(ba, ma);
  kind_mix(bb, mb);
  for (int i = 0; i < 6; i++) {
    dot += ma[i] * mb[i];
    na += ma[i] * ma[i];
    nb += mb[i] * mb[i];
  }
  double kinds = na > 0 && nb > 0 ? dot / sqrt(na * nb) : 1.0;
  std::set<std::string> wa = idea_words(a.idea), wb = idea_words(b.idea);
  int common = 0;
  for (const std::string &w : wa) common += (int)wb.count(w);
  int all = (int)(wa.size() + wb.size()) - common;
  double idea = all ? (double)common / all : 0.0;
  return 0.25 * shape + 0.25 * kinds + 0.5 * idea;
}
