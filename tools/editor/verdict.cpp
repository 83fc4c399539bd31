// The solver's verdict, off the frame loop.
#include "verdict.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "analysis.h"
#include "core/map_data.h"
#include "level_rules.h"
#include "platform/plat.h"

long verdict_budget = 200000;
long verdict_move_budget = 400000;  // as the build's zblsolve

namespace {

std::mutex lock;
std::condition_variable wake, done;
std::thread worker;
bool worker_running = false, stopping = false;
LevelSource wanted;
unsigned wanted_gen = 0;  // generation of the last request
unsigned result_gen = 0;  // generation the result belongs to
bool have_wanted = false;
bool busy = false;  // the worker is searching
Verdict result, quick;

int is_counted(int32_t type) { return type == TILE_SINGLE || type == TILE_DOUBLE; }

void work(void) {
  std::unique_lock<std::mutex> g(lock);
  for (;;) {
    wake.wait(g, [] { return stopping || have_wanted; });
    if (stopping) return;
    busy = true;
    LevelSource l = wanted;
    unsigned gen = wanted_gen;
    have_wanted = false;
    g.unlock();
    // The route first, then the slower figures, unless a newer level is waiting by then.
    Verdict v = verdict_search(l);
    g.lock();
    busy = have_wanted;
    if (gen != wanted_gen) continue;
    result = v;
    result_gen = gen;
    done.notify_all();
    if (v.kind != V_SOLVABLE) continue;
    busy = true;
    g.unlock();
    verdict_add_figures(l, &v);
    g.lock();
    if (gen == wanted_gen) result = v;
    busy = have_wanted;
  }
}

}  // namespace

Verdict verdict_quick(const LevelSource &l) {
  // The rules core alone (no solver state): safe beside a search in the worker.
  int n = 0;
  for (int y = 0; y < LV_H; y++)
    for (int x = 0; x < LV_W; x++) {
      const LevelRecord &r = l.rec[y][x];
      MapCell c{};
      rules_record_to_cell(r.start, r.pic_x, r.pic_y, r.tele, &c);
      n += is_counted(rules_tile_type(c.pic_x, c.pic_y));
    }
  Verdict v{};
  v.kind = V_PENDING;
  v.counted = n;
  v.limit = rules_time_limit(n);
  return v;
}

std::string verdict_simple_reason(const LevelSource &l) {
  Board b;
  board_from_level(&b, l);
  if (b.rx == 0) return "NO START";
  if (b.type[b.ry][b.rx] == TILE_EMPTY) return "START ON NO TILE";
  int counted = 0;
  for (int y = 1; y <= LV_H; y++)
    for (int x = 1; x <= LV_W; x++) counted += is_counted(b.type[y][x]);
  if (counted == 0) return "NO TILES TO CLEAR";
  // Cells the robot could ever stand on or pass, with every tile kept: a wider net than
  // play allows, so a counted tile outside it can never be cleared.
  static int seen[B_ROWS][B_COLS];
  static int queue[B_ROWS * B_COLS];
  memset(seen, 0, sizeof seen);
  int head = 0, tail = 0;
  seen[b.ry][b.rx] = 1;
  queue[tail++] = b.ry * B_COLS + b.rx;
  while (head < tail) {
    int y = queue[head] / B_COLS, x = queue[head] % B_COLS;
    head++;
    int32_t from = b.type[y][x];
    int tx = x, ty = y;
    RulesGrid grid{&b.type[0][0], &b.state[0][0], 1, nullptr, nullptr, nullptr, b.t1x, b.t1y, b.t2x, b.t2y};
    int nx[5], ny[5], n = 0;
    if (rules_teleport(&grid, &tx, &ty)) nx[n] = tx, ny[n++] = ty;
    for (int f = 0; f < 4; f++) {
      int ax = x + FACE_DX[f], ay = y + FACE_DY[f];
      if (ax < 1 || ax > LV_W || ay < 1 || ay > LV_H) continue;
      int32_t to = b.type[ay][ax];
      if (to == TILE_EMPTY) continue;
      // Arrows push onto tiles the tile rules would refuse, so they open every side.
      if (move_allowed(from, to, f) || rules_arrow_face(from) >= 0) nx[n] = ax, ny[n++] = ay;
    }
    for (int i = 0; i < n; i++)
      if (!seen[ny[i]][nx[i]]) {
        seen[ny[i]][nx[i]] = 1;
        queue[tail++] = ny[i] * B_COLS + nx[i];
      }
  }
  for (int y = 1; y <= LV_H; y++)
    for (int x = 1; x <= LV_W; x++)
      if (is_counted(b.type[y][x]) && !seen[y][x])
        return "TILE " + std::to_string(x) + "," + std::to_string(y) + " UNREACHABLE";
  return "";
}

bool verdict_reason_cell(const std::string &reason, int *x, int *y) {
  return sscanf(reason.c_str(), "TILE %d,%d", x, y) == 2 && *x >= 1 && *x <= LV_W && *y >= 1 && *y <= LV_H;
}

Verdict verdict_search(const LevelSource &l) {
  Verdict v = verdict_quick(l);
  std::string reason = verdict_simple_reason(l);
  if (!reason.empty()) {
    v.kind = V_UNSOLVABLE;
    v.reason = reason;
    verdict_reason_cell(reason, &v.cell_x, &v.cell_y);
    return v;
  }
  Board b;
  board_from_level(&b, l);
  SolveStats st = solve_level(b, verdict_budget);
  if (st.solved <= 0) {
    v.kind = st.solved == 0 ? V_UNSOLVABLE : V_UNDECIDED;
    // Every tile can be reached, but no order of moves clears them all.
    if (st.solved == 0) v.reason = "EVERY ROUTE STRANDS A TILE";
    return v;
  }
  v.kind = V_SOLVABLE;
  v.route = st.moves;
  Replay rp = replay_solution(l, st.moves);
  v.steps = rp.moves_done;
  v.pushes = rp.pushes;
  v.seconds = solution_seconds(rp.frames);
  v.used_pct = (int)lround(100.0 * v.seconds / usable_seconds(b.limit));
  return v;
}

void verdict_add_figures(const LevelSource &l, Verdict *v) {
  if (v->kind != V_SOLVABLE) return;
  LevelSource walked = l;
  walked.solution = v->route;
  LevelFigures fg = level_figures(walked, verdict_move_budget);
  v->decisions = fg.decisions;
  v->horizon = fg.horizon;
  v->dead_pct = fg.states ? (int)(100 * fg.dead / fg.states) : 0;
  v->forced = fg.forced_max;
  v->rest = fg.unsafe_max;
  v->routes = fg.routes;
  v->capped = fg.capped;
  v->difficulty = fg.difficulty;
  v->figures_ready = 1;
}

std::string verdict_line(const Verdict &v) {
  char buf[96], diff[16] = "...";
  switch (v.kind) {
    case V_SOLVABLE:
      if (v.figures_ready) snprintf(diff, sizeof diff, "%.1f", v.difficulty);
      // A route the clock cuts short wins nothing; the search takes the first route it
      // meets, so a quicker one may still exist.
      snprintf(buf, sizeof buf, "%s: %d STEPS %.1fS %d%% DIFF %s", v.used_pct > 100 ? "TOO SLOW" : "WON", v.steps,
               v.seconds, v.used_pct, diff);
      break;
    case V_UNSOLVABLE:
      snprintf(buf, sizeof buf, "CANNOT BE WON%s%s", v.reason.empty() ? "" : ": ", v.reason.c_str());
      break;
    case V_UNDECIDED: snprintf(buf, sizeof buf, "UNDECIDED: SEARCH BUDGET SPENT"); break;
    default: snprintf(buf, sizeof buf, "SOLVING..."); break;
  }
  return buf;
}

Verdict verdict_compute(const LevelSource &l) {
  Verdict v = verdict_search(l);
  verdict_add_figures(l, &v);
  return v;
}

void verdict_request(const LevelSource &l) {
  Verdict q = verdict_quick(l);
#ifdef __EMSCRIPTEN__
  const bool at_once = true;  // the browser build has no threads
#else
  const bool at_once = plat_scripted();
#endif
  if (at_once) {
    // Headless runs must not depend on thread timing: the verdict is ready at once.
    std::lock_guard<std::mutex> g(lock);
    wanted_gen++;
    result = verdict_compute(l);
    result_gen = wanted_gen;
    quick = q;
    return;
  }
  std::lock_guard<std::mutex> g(lock);
  if (!worker_running) {
    stopping = false;
    worker = std::thread(work);
    worker_running = true;
  }
  wanted = l;
  wanted_gen++;
  have_wanted = true;
  quick = q;
  wake.notify_one();
}

int verdict_poll(Verdict *out) {
  std::lock_guard<std::mutex> g(lock);
  if (result_gen == wanted_gen) {
    *out = result;
    return 1;
  }
  *out = quick;
  return 0;
}

void verdict_wait(Verdict *out) {
  std::unique_lock<std::mutex> g(lock);
  done.wait(g, [] { return result_gen == wanted_gen; });
  *out = result;
}

int verdict_shutdown(void) {
  {
    std::lock_guard<std::mutex> g(lock);
    if (!worker_running) return 0;
    stopping = true;
    wake.notify_one();
    if (busy) {
      // A search cannot be interrupted; quitting does not wait for it.
      worker.detach();
      worker_running = false;
      return 1;
    }
  }
  worker.join();
  worker_running = false;
  return 0;
}
