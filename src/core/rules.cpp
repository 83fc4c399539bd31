// The play rules, frame by frame, on any grid seen through RulesGrid.
#include "core/rules.h"

#include <string.h>

#include "system/sound_ids.h"

const int FACE_DX[4] = {0, 0, -1, 1};
const int FACE_DY[4] = {1, -1, 0, 0};

namespace {

// Facing of the arrow tiles TILE_UP .. TILE_RIGHT.
const int ARROW_FACE[4] = {FACE_UP, FACE_DOWN, FACE_LEFT, FACE_RIGHT};
// Order in which asked-for directions are tried: up, down, left, right.
const int TRY_ORDER[4] = {FACE_UP, FACE_DOWN, FACE_LEFT, FACE_RIGHT};

int inside(int x, int y) { return x >= 0 && x < MAP_COLS && y >= 0 && y < MAP_ROWS; }

int32_t &type_at(const RulesGrid *g, int x, int y) { return g->type[(y * MAP_COLS + x) * g->stride]; }
int32_t &state_at(const RulesGrid *g, int x, int y) { return g->state[(y * MAP_COLS + x) * g->stride]; }

int counted(int32_t t) { return t == TILE_SINGLE || t == TILE_DOUBLE; }

void emit(RuleEvents *ev, int kind, int a, int b = 0) {
  if (ev->count < RULE_EVENTS_MAX) ev->ev[ev->count++] = RuleEvent{kind, a, b};
}

void add_score(const RulesGrid *g, int points) {
  if (g->score) rules_add_score(g->score, points);
}

// The robot arrives on (x, y) by a step or a push: a counted tile notes it.
void enter_cell(const RulesGrid *g, RobotState *r, int x, int y) {
  r->cx = x;
  r->cy = y;
  if (counted(type_at(g, x, y))) state_at(g, x, y)++;
}

// The robot leaves its cell: a tile it stepped onto is cleared in this frame's sweep.
void mark_left(const RulesGrid *g, const RobotState *r) {
  int32_t &s = state_at(g, r->cx, r->cy);
  if (s == 1) s = 2;
}

void crack(const RulesGrid *g, int x, int y, RuleEvents *ev) {
  type_at(g, x, y) = TILE_SINGLE;
  state_at(g, x, y) = 0;
  emit(ev, EV_CRACK, x, y);
}

void vanish(const RulesGrid *g, int x, int y, RuleEvents *ev) {
  (*g->tiles_left)--;
  type_at(g, x, y) = TILE_EMPTY;
  state_at(g, x, y) = 0;
  emit(ev, EV_DISSOLVE, x, y);
}

// Dissolves single tiles and cracks double tiles whose state says the robot has left them.
void clear_left_tiles(const RulesGrid *g, RuleEvents *ev) {
  for (int y = 1; y <= MAP_H; y++) {
    for (int x = 1; x <= MAP_W; x++) {
      if (state_at(g, x, y) < 2) continue;
      int32_t t = type_at(g, x, y);
      if (t == TILE_SINGLE) {
        vanish(g, x, y, ev);
        add_score(g, 1);
      } else if (t == TILE_DOUBLE) {
        crack(g, x, y, ev);
        emit(ev, EV_EXPLOSION, x, y);
        emit(ev, EV_SOUND, SFX_EXPLODE);
        add_score(g, 2);
      }
    }
  }
}

// The robot stands on a tile too long: a double tile cracks, a single one gives way.
void stand_still(const RulesGrid *g, RobotState *r, RuleEvents *ev) {
  int32_t t = type_at(g, r->cx, r->cy);
  if (r->stand == STAND_LIMIT) {
    if (t == TILE_DOUBLE) {
      crack(g, r->cx, r->cy, ev);
      r->stand = 0;
    } else if (t == TILE_SINGLE) {
      vanish(g, r->cx, r->cy, ev);
      r->stand = 0;
    }
    return;
  }
  if (counted(t)) {
    r->stand++;
    if (r->stand == STAND_ALARM) emit(ev, EV_SOUND, SFX_ALARM);
  }
}

void standing_step(const RulesGrid *g, RobotState *r, int asked, RuleEvents *ev) {
  int d = -1;
  for (int k = 0; k < 4 && d < 0; k++)
    if (asked & FACE_BIT(TRY_ORDER[k])) d = TRY_ORDER[k];
  if (d >= 0 && rules_can_start(g, r, d)) {
    mark_left(g, r);
    emit(ev, EV_FACE, d);
    emit(ev, EV_SOUND, SFX_WALK);
    enter_cell(g, r, r->cx + FACE_DX[d], r->cy + FACE_DY[d]);
    r->stand = counted(type_at(g, r->cx, r->cy)) ? 1 : 0;
    r->move = d;
    r->step = 0;
    return;
  }
  stand_still(g, r, ev);
}

// End of a move: a teleporter end sends the robot to the other end, then an arrow pushes
// it on without any test of the next cell.
void arrive(const RulesGrid *g, RobotState *r, RuleEvents *ev) {
  if (rules_teleport(g, &r->cx, &r->cy)) emit(ev, EV_SOUND, SFX_BEEP4);
  int d = rules_arrow_face(rules_type(g, r->cx, r->cy));
  if (d >= 0 && inside(r->cx + FACE_DX[d], r->cy + FACE_DY[d])) {
    mark_left(g, r);
    emit(ev, EV_FACE, d);
    emit(ev, EV_PUSH, d);
    enter_cell(g, r, r->cx + FACE_DX[d], r->cy + FACE_DY[d]);
    emit(ev, EV_SOUND, SFX_BEEP3);
    r->stand = 0;
    r->step = 0;
    r->move = d;
    return;
  }
  r->move = -1;
  r->step = 0;
}

void moving_step(const RulesGrid *g, RobotState *r, RuleEvents *ev) {
  r->step++;
  if (r->step >= MOVE_FRAMES) arrive(g, r, ev);
}

// Where a robot arriving on (x, y) comes to stand after teleports and pushes, marking the
// cells it passes in reach; -1 when it falls or rides an arrow loop.
int settle(const RulesGrid *g, int x, int y, uint8_t reach[MAP_ROWS][MAP_COLS]) {
  for (int n = 0; n <= MAP_ROWS * MAP_COLS; n++) {
    if (!inside(x, y) || type_at(g, x, y) == TILE_EMPTY) return -1;
    reach[y][x] = 1;
    if (rules_teleport(g, &x, &y)) reach[y][x] = 1;
    int d = rules_arrow_face(type_at(g, x, y));
    if (d < 0 || !inside(x + FACE_DX[d], y + FACE_DY[d])) return y * MAP_COLS + x;
    x += FACE_DX[d];
    y += FACE_DY[d];
  }
  return -1;
}

}  // namespace

void rules_record_to_cell(int32_t start, int32_t pic_x, int32_t pic_y, int32_t tele, MapCell *c) {
  if (tele != 0 || (pic_x == 5 && pic_y == 2)) c->teleport = 1;
  if (start != 0 || (pic_x == 1 && pic_y == 3)) {
    // A start cell is always a solid tile, whatever picture the record holds.
    c->start = 1;
    c->pic_x = 3;
    c->pic_y = 1;
  } else {
    c->pic_x = pic_x;
    c->pic_y = pic_y;
  }
}

int32_t rules_tile_type(int32_t pic_x, int32_t pic_y) {
  if (pic_x < 1 || pic_x > 5) return TILE_EMPTY;
  if (pic_y == 1) return pic_x;
  if (pic_y == 2) return pic_x + 5;
  return TILE_EMPTY;
}

int rules_time_limit(int counted) { return counted < 20 ? 20 : (counted > 99 ? 99 : counted); }

void rules_setup_level(MapCell grid[MAP_ROWS][MAP_COLS], MapDataRecord *md, int32_t bonus_time) {
  memset(md, 0, sizeof *md);
  int teleports = 0, n = 0;
  for (int y = 1; y <= MAP_H; y++) {
    for (int x = 1; x <= MAP_W; x++) {
      MapCell &c = grid[y][x];
      c.state = 0;
      if (c.teleport == 1) {
        // Only the first two teleporter cells are the ends; further ones are plain tiles.
        if (teleports == 0) {
          md->tele1_x = x;
          md->tele1_y = y;
        } else if (teleports == 1) {
          md->tele2_x = x;
          md->tele2_y = y;
        }
        teleports++;
      }
      if (c.start == 1) {
        md->start_x = x;
        md->start_y = y;
      }
      c.type = rules_tile_type(c.pic_x, c.pic_y);
      if (counted(c.type)) n++;
    }
  }
  md->tiles_left = n;
  md->time = bonus_time + rules_time_limit(n);
}

void rules_add_score(int32_t *score, int points) {
  if (*score < SCORE_LIMIT) *score += points;
}

int move_allowed(int32_t from_type, int32_t to_type, int face) {
  int vertical = face == FACE_DOWN || face == FACE_UP;
  switch (from_type) {
    case TILE_VERTICAL:
      if (!vertical) return 0;
      break;
    case TILE_HORIZONTAL:
      if (vertical) return 0;
      break;
    case TILE_UP:
    case TILE_DOWN:
    case TILE_LEFT:
    case TILE_RIGHT:
      if (ARROW_FACE[from_type - TILE_UP] != face) return 0;
      break;
    default: break;
  }
  if (vertical && to_type == TILE_HORIZONTAL) return 0;
  if (!vertical && to_type == TILE_VERTICAL) return 0;
  return 1;
}

int rules_arrow_face(int32_t type) { return type >= TILE_UP && type <= TILE_RIGHT ? ARROW_FACE[type - TILE_UP] : -1; }

int rules_teleport(const RulesGrid *g, int *x, int *y) {
  if (*x == g->tele1_x && *y == g->tele1_y) {
    *x = g->tele2_x;
    *y = g->tele2_y;
    return 1;
  }
  if (*x == g->tele2_x && *y == g->tele2_y) {
    *x = g->tele1_x;
    *y = g->tele1_y;
    return 1;
  }
  return 0;
}

int32_t rules_type(const RulesGrid *g, int x, int y) { return inside(x, y) ? type_at(g, x, y) : TILE_EMPTY; }

int rules_can_start(const RulesGrid *g, const RobotState *r, int face) {
  int32_t from = rules_type(g, r->cx, r->cy);
  int tx = r->cx + FACE_DX[face], ty = r->cy + FACE_DY[face];
  if (from == TILE_EMPTY || !inside(tx, ty)) return 0;
  return move_allowed(from, type_at(g, tx, ty), face);
}

int rules_stranded(const RulesGrid *g, int x, int y, uint8_t cut_off[MAP_ROWS][MAP_COLS]) {
  // A search over the cells the robot can stand on; tiles never vanish in it, so a tile it
  // misses is out of reach for good.
  uint8_t reach[MAP_ROWS][MAP_COLS], stood[MAP_ROWS][MAP_COLS];
  int queue[MAP_ROWS * MAP_COLS], head = 0, tail = 0;
  memset(reach, 0, sizeof reach);
  memset(stood, 0, sizeof stood);
  memset(cut_off, 0, sizeof(uint8_t) * MAP_ROWS * MAP_COLS);
  if (inside(x, y)) {
    reach[y][x] = stood[y][x] = 1;
    queue[tail++] = y * MAP_COLS + x;
  }
  while (head < tail) {
    int cx = queue[head] % MAP_COLS, cy = queue[head] / MAP_COLS;
    head++;
    for (int f = 0; f < 4; f++) {
      int tx = cx + FACE_DX[f], ty = cy + FACE_DY[f];
      if (!inside(tx, ty) || type_at(g, tx, ty) == TILE_EMPTY) continue;
      if (!move_allowed(type_at(g, cx, cy), type_at(g, tx, ty), f)) continue;
      int at = settle(g, tx, ty, reach);
      if (at < 0 || stood[at / MAP_COLS][at % MAP_COLS]) continue;
      stood[at / MAP_COLS][at % MAP_COLS] = 1;
      queue[tail++] = at;
    }
  }
  int n = 0;
  for (int cy = 1; cy <= MAP_H; cy++)
    for (int cx = 1; cx <= MAP_W; cx++)
      if (counted(type_at(g, cx, cy)) && !reach[cy][cx]) {
        cut_off[cy][cx] = 1;
        n++;
      }
  return n;
}

RulesOutcome rules_frame(RulesGrid *g, RobotState *r, int asked, int flags, RuleEvents *ev) {
  ev->count = 0;
  if ((flags & RULES_NEW_SECOND) && g->time) {
    (*g->time)--;
    if (*g->time <= 5) emit(ev, EV_SOUND, SFX_BEEP1);
  }
  if (flags & RULES_WARP) *g->tiles_left = 0;
  if (r->move < 0)
    standing_step(g, r, asked, ev);
  else
    moving_step(g, r, ev);
  clear_left_tiles(g, ev);
  // End checks in this order: a fall before a win, so the last tile left for the void still
  // drops the robot; falls and wins only while standing, the time at any moment.
  if (r->move < 0 && rules_type(g, r->cx, r->cy) == TILE_EMPTY) return RULES_FELL;
  if (r->move < 0 && *g->tiles_left == 0) return RULES_WON;
  if (g->time && *g->time <= 0) return RULES_TIMEUP;
  return RULES_PLAYING;
}
