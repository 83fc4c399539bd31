// zblsolve: proves levels, measures them and checks the level rules.
//   zblsolve [--cap N] [--enforce SET]... [--table FILE] SOURCE...
//       replay each shipped solution, search each level's whole play (at most N positions)
//       and write the figures table; with --enforce main or --enforce classic the rules
//       below are checked for the levels of that set (zibo-NNN: main, levNNN: classic)
//   zblsolve --unordered SET ...                     do not hold that set's difficulty curve
//       (a set measured by a new figure before it is put back in order)
//   zblsolve --explain N ...                         also print each route's fatal moves that
//       show only after more than N tile visits (where to look when the horizon is too long)
//   zblsolve --find [--budget N] SOURCE              print a solution the search finds
// Exit 1 when a level fails: bad source, shipped solution not winning, no win possible,
// or a rule of an enforced set broken.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "analysis.h"
#include "level_rules.h"

namespace {

// The level rules of an enforced set.
const int kFirstPuzzle = 4;   // from here on no level is a forced walk
const int kMinDecisions = 2;  // real decisions a level needs
const int kMaxForced = 25;    // longest run of forced moves
const int kFirstFair = 11;    // from here on mistakes show early and rests come often
// A fatal mistake shows within this many tile visits, and a permanent tile to stand and
// think on comes at least every this many steps of the route (the aim is a horizon of 8).
const int kStrictHorizon = 12;
const int kStrictRest = 14;
// What each set (main, classic) is held to: both sets meet the strict figures.
const int kMaxHorizon[2] = {kStrictHorizon, kStrictHorizon};
const int kMaxUnsafe[2] = {kStrictRest, kStrictRest};
const int kMaxUsed = 90;          // share of the usable time a route may need (a player is no robot)
const int kLongUsed = 70;         // a level against the clock needs at least this share
const int kMinClockLevels = 6;    // main set: levels against the clock
const double kMaxLikeness = 0.6;  // two levels this alike, in one set or across both, are copies

struct Row {
  std::string path, name, title, idea;
  int set;     // 0 main, 1 classic, 2 neither
  int number;  // level number in its set
  LevelSource src;
  int singles, doubles, limit, pushes, used;
  LevelFigures fg;
  std::string alike;
  double likeness;
  bool ok;
};

const char *kSetName[3] = {"main", "classic", "other"};

std::string base_name(const std::string &path) {
  std::string s = path.substr(path.find_last_of('/') + 1);
  if (s.size() > 4 && s.compare(s.size() - 4, 4, ".txt") == 0) s.resize(s.size() - 4);
  return s;
}

bool load_row(const char *path, long cap, Row *row) {
  std::string err;
  row->path = path;
  row->name = base_name(path);
  row->set = 2;
  row->number = 0;
  if (sscanf(row->name.c_str(), "zibo-%d", &row->number) == 1)
    row->set = 0;
  else if (sscanf(row->name.c_str(), "lev%d", &row->number) == 1)
    row->set = 1;
  if (!load_level_source(path, &row->src, &err)) {
    fprintf(stderr, "zblsolve: %s\n", err.c_str());
    return false;
  }
  row->title = row->src.title;
  row->idea = row->src.idea;
  Board b;
  board_from_level(&b, row->src);
  row->singles = row->doubles = 0;
  for (int y = 1; y <= LV_H; y++)
    for (int x = 1; x <= LV_W; x++) {
      row->singles += b.type[y][x] == 1;
      row->doubles += b.type[y][x] == 2;
    }
  row->limit = b.limit;
  Replay rp = replay_solution(row->src, row->src.solution);
  row->pushes = rp.pushes;
  row->used = used_percent(rp.frames, b.limit);
  bool ok = true;
  if (rp.result != MOVE_WON) {
    static const char *what[] = {"refused", "ends before the level is won", "falls", "won", "rides an arrow loop"};
    fprintf(stderr, "zblsolve: %s: shipped solution %s at move %d\n", path, what[rp.result],
            rp.moves_done + (rp.result == MOVE_REFUSED ? 1 : 0));
    ok = false;
  } else if (rp.moves_done != (int)row->src.solution.size()) {
    fprintf(stderr, "zblsolve: %s: shipped solution has moves after the win\n", path);
    ok = false;
  } else if (row->used > 100) {
    fprintf(stderr, "zblsolve: %s: solution takes %.1f s, more than the usable %d s\n", path,
            solution_seconds(rp.frames), usable_seconds(b.limit));
    ok = false;
  }
  if (!ok) return false;  // the figures walk the shipped solution: only a sound one
  row->fg = level_figures(row->src, cap);
  if (row->fg.winnable == 0) {
    fprintf(stderr, "zblsolve: %s: the search finds no solution\n", path);
    return false;
  }
  return true;
}

// The rules of an enforced set, for one level.
bool check_rules(const Row &r) {
  bool ok = true;
  auto fail = [&](const std::string &why) {
    fprintf(stderr, "zblsolve: %s: %s\n", r.path.c_str(), why.c_str());
    ok = false;
  };
  auto n = [](long v) { return std::to_string(v); };
  const LevelFigures &f = r.fg;
  if (r.idea.empty()) fail("no idea: line");
  if (f.capped) fail("the search met its cap of " + n(f.states) + " positions");
  if (r.used > kMaxUsed) fail("the route needs " + n(r.used) + "% of the usable time, more than " + n(kMaxUsed) + "%");
  if (r.number >= kFirstPuzzle) {
    if (f.decisions < kMinDecisions)
      fail("a forced walk: " + n(f.decisions) + " real decisions, fewer than " + n(kMinDecisions));
    if (f.forced_max > kMaxForced) fail(n(f.forced_max) + " forced moves in a row, more than " + n(kMaxForced));
  }
  if (r.number >= kFirstFair) {
    int horizon = kMaxHorizon[r.set], rest = kMaxUnsafe[r.set];
    if (f.horizon > horizon)
      fail("a fatal mistake shows only after " + n(f.horizon) + " tile visits, more than " + n(horizon));
    if (f.unsafe_max > rest)
      fail(n(f.unsafe_max) + " steps of the route without a permanent tile to rest on, more than " + n(rest));
  }
  return ok;
}

// Rules between the levels of an enforced set: no copies, a rising curve, the clock.
bool check_set(const std::vector<Row> &rows, int set, bool ordered) {
  bool ok = true;
  std::vector<const Row *> lv;
  for (const Row &r : rows)
    if (r.set == set) lv.push_back(&r);
  for (const Row *r : lv)
    if (r->likeness > kMaxLikeness) {
      fprintf(stderr, "zblsolve: %s: as alike as %.2f to %s (at most %.2f)\n", r->path.c_str(), r->likeness,
              r->alike.c_str(), kMaxLikeness);
      ok = false;
    }
  double prev = -1e9;
  for (size_t i = 0; ordered && i + 4 <= lv.size(); i++) {
    double ma = 0;
    for (size_t k = i; k < i + 4; k++) ma += lv[k]->fg.difficulty / 4;
    if (ma + 1e-9 < prev) {
      fprintf(stderr, "zblsolve: %s: the 4-level average of the difficulty falls (%.2f after %.2f)\n",
              lv[i + 3]->path.c_str(), ma, prev);
      ok = false;
    }
    prev = ma;
  }
  if (set == 0) {
    int clock = 0;
    for (const Row *r : lv) clock += r->used >= kLongUsed;
    if (clock < kMinClockLevels) {
      fprintf(stderr, "zblsolve: main set: %d levels need %d%% of their time or more, fewer than %d\n", clock,
              kLongUsed, kMinClockLevels);
      ok = false;
    }
  }
  return ok;
}

// Each level's most alike neighbour in either set: a classic level must not copy a main one.
void find_alike(std::vector<Row> &rows) {
  for (Row &a : rows) {
    a.likeness = 0;
    for (const Row &b : rows) {
      if (&a == &b || !a.ok || !b.ok) continue;
      double s = level_similarity(a.src, b.src);
      if (s > a.likeness) {
        a.likeness = s;
        a.alike = b.name;
      }
    }
  }
}

// Titles name levels across both sets (menus, the password list): no two may share one.
bool check_titles(const std::vector<Row> &rows, const bool enforced[2]) {
  bool ok = true;
  for (size_t i = 0; i < rows.size(); i++)
    for (size_t j = i + 1; j < rows.size(); j++) {
      const Row &a = rows[i], &b = rows[j];
      bool held = (a.set < 2 && enforced[a.set]) || (b.set < 2 && enforced[b.set]);
      if (!held || a.title.empty() || a.title != b.title) continue;
      fprintf(stderr, "zblsolve: %s: the title \"%s\" is also %s's\n", b.path.c_str(), b.title.c_str(), a.name.c_str());
      ok = false;
    }
  return ok;
}

double correlation(const std::vector<double> &x, const std::vector<double> &y) {
  double n = (double)x.size(), sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (size_t i = 0; i < x.size(); i++) {
    sx += x[i];
    sy += y[i];
    sxx += x[i] * x[i];
    syy += y[i] * y[i];
    sxy += x[i] * y[i];
  }
  double d = sqrt(n * sxx - sx * sx) * sqrt(n * syy - sy * sy);
  return d > 0 ? (n * sxy - sx * sy) / d : 0.0;
}

void write_table(FILE *f, const std::vector<Row> &rows, const bool enforced[2]) {
  fprintf(f, "# Level figures\n\n");
  fprintf(f,
          "Generated by `zblsolve --table`; do not edit. assets/levels/README.md says how each figure "
          "is found. *Steps*, *pushes* and *used* are those of the shipped route (used: its time as a "
          "share of the usable limit, limit - 2 s). *Decisions*: points of the route with two or more "
          "open moves where one loses the level. *Dead*: share of reachable positions from which the "
          "level is lost. *Horizon*: most tile visits a fatal mistake on the route allows before it "
          "shows (no move left, or a fall). *Seen*: the same until the loss can be seen, a tile cut off "
          "for good (the game greys it) or no move left. *Forced*: longest run of moves with no other open move. "
          "*Rest*: longest stretch of "
          "steps without a permanent tile to stand on. *Routes*: winning routes (\"%d+\" when capped). "
          "*Traps*: the losing open moves at the decisions (a choice among three with two losing counts "
          "two). *Trap %%*: of the moves open from positions that can still be won, the share that "
          "loses. *Difficulty* = decisions + traps / 2 + 10 x trap share: what there is to get right; "
          "neither length nor a late-showing mistake adds to it. *Alike*: the most alike level of "
          "either set, layout and idea together (0 to 1). A level whose search met its cap (*positions* "
          "shows >N) has ? for the figures the search could not finish.\n",
          ROUTES_CAP);
  for (int set = 0; set < 3; set++) {
    std::vector<const Row *> lv;
    for (const Row &r : rows)
      if (r.set == set) lv.push_back(&r);
    if (lv.empty()) continue;
    fprintf(f, "\n## The %s set%s\n\n", kSetName[set], set < 2 && enforced[set] ? "" : " (rules not enforced)");
    fprintf(f,
            "| Level | Title | Single | Double | Limit s | Steps | Pushes | Used %% | Decisions | Dead %% | "
            "Traps | Trap %% | Horizon | Seen | Forced | Rest | Routes | Positions | Difficulty | Alike |\n");
    fprintf(f, "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
    std::vector<double> steps, diff;
    for (const Row *r : lv) {
      const LevelFigures &g = r->fg;
      // A capped search leaves decisions, dead share, horizon and routes unfinished: no
      // number is better than a wrong one.
      char dec[16] = "?", dead[16] = "?", hor[16] = "?", seen[16] = "?", routes[16] = "?", dif[16] = "?";
      char traps[16] = "?", share[16] = "?";
      if (!g.capped) {
        snprintf(dec, sizeof dec, "%d", g.decisions);
        snprintf(traps, sizeof traps, "%d", g.traps);
        snprintf(share, sizeof share, "%.0f", 100.0 * g.trap_share);
        snprintf(dead, sizeof dead, "%.0f", g.states ? 100.0 * g.dead / g.states : 0.0);
        snprintf(hor, sizeof hor, "%d", g.horizon);
        snprintf(seen, sizeof seen, "%d", g.seen);
        snprintf(routes, sizeof routes, g.routes >= ROUTES_CAP ? "%ld+" : "%ld", g.routes);
        snprintf(dif, sizeof dif, "%.2f", g.difficulty);
        steps.push_back(g.steps);
        diff.push_back(g.difficulty);
      }
      fprintf(f,
              "| %s | %s | %d | %d | %d | %d | %d | %d | %s | %s | %s | %s | %s | %s | %d | %d | %s | %s%ld | %s | %s "
              "%.2f |\n",
              r->name.c_str(), r->title.c_str(), r->singles, r->doubles, r->limit, g.steps, r->pushes, r->used, dec,
              dead, traps, share, hor, seen, g.forced_max, g.unsafe_max, routes, g.capped ? ">" : "", g.states, dif,
              r->alike.c_str(), r->likeness);
    }
    fprintf(f, "\nCorrelation of difficulty with route length: r = %.2f", correlation(steps, diff));
    if (steps.size() < lv.size()) fprintf(f, " (the %zu levels searched in full)", steps.size());
    fprintf(f, ".\n");
    bool any_idea = false;
    for (const Row *r : lv) any_idea = any_idea || !r->idea.empty();
    if (!any_idea) continue;
    fprintf(f, "\n| Level | Idea |\n|---|---|\n");
    for (const Row *r : lv) fprintf(f, "| %s | %s |\n", r->name.c_str(), r->idea.c_str());
  }
}

// Where the route's late-showing mistakes are: the point, the fatal move and its horizon.
void explain_row(const Row &r, int above) {
  if (!r.ok) return;
  printf("%s (%s): decisions %d, traps %d, trap share %.2f, horizon %d, seen %d, rest %d\n", r.name.c_str(),
         r.title.c_str(), r.fg.decisions, r.fg.traps, r.fg.trap_share, r.fg.horizon, r.fg.seen, r.fg.unsafe_max);
  // The figures every set is to meet, for a set still held to looser ones.
  if (r.set < 2 && r.number >= kFirstFair && (r.fg.horizon > kStrictHorizon || r.fg.unsafe_max > kStrictRest))
    printf("  above the strict figures (horizon %d, rest %d)\n", kStrictHorizon, kStrictRest);
  for (const Mistake &m : r.fg.mistakes)
    if (m.horizon > above)
      printf("  after %d moves (%s) %c shows after %d visits (seen after %d)\n", m.point,
             r.src.solution.substr(0, m.point).c_str(), "UDLR"[m.dir], m.horizon, m.seen);
}

int find_main(const std::vector<const char *> &files, long budget) {
  int rc = 0;
  for (const char *path : files) {
    LevelSource src;
    std::string err;
    if (!load_level_source(path, &src, &err)) {
      fprintf(stderr, "zblsolve: %s\n", err.c_str());
      return 1;
    }
    Board b;
    board_from_level(&b, src);
    SolveStats st = solve_level(b, budget);
    printf("%s: %s nodes=%ld dead_ends=%ld\n", path,
           st.solved == 1   ? "solved"
           : st.solved == 0 ? "unsolvable"
                            : "undecided",
           st.nodes, st.dead_ends);
    if (st.solved == 1) printf("solution: %s\n", st.moves.c_str());
    if (st.solved != 1) rc = 1;
  }
  return rc;
}

}  // namespace

int main(int argc, char **argv) {
  long budget = 200000, cap = 400000;
  const char *table = nullptr;
  bool find = false, help = false, enforced[2] = {false, false}, unordered[2] = {false, false};
  int explain = -1;
  std::vector<const char *> files;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--budget") && i + 1 < argc) {
      budget = atol(argv[++i]);
    } else if (!strcmp(argv[i], "--cap") && i + 1 < argc) {
      cap = atol(argv[++i]);
    } else if (!strcmp(argv[i], "--table") && i + 1 < argc) {
      table = argv[++i];
    } else if ((!strcmp(argv[i], "--enforce") || !strcmp(argv[i], "--unordered")) && i + 1 < argc) {
      bool *which = argv[i][2] == 'e' ? enforced : unordered;
      const char *s = argv[++i];
      if (!strcmp(s, "main")) {
        which[0] = true;
      } else if (!strcmp(s, "classic")) {
        which[1] = true;
      } else if (*s) {
        fprintf(stderr, "zblsolve: %s takes main or classic\n", argv[i - 1]);
        return 2;
      }
    } else if (!strcmp(argv[i], "--explain") && i + 1 < argc) {
      explain = atoi(argv[++i]);
    } else if (!strcmp(argv[i], "--find")) {
      find = true;
    } else if (!strcmp(argv[i], "--help")) {
      help = true;
    } else {
      files.push_back(argv[i]);
    }
  }
  // The usage names the command as it was started (zibo-zblsolve when installed).
  const char *self = strrchr(argv[0], '/') ? strrchr(argv[0], '/') + 1 : argv[0];
  if (help || files.empty()) {
    fprintf(help ? stdout : stderr,
            "usage: %s [--find] [--budget N] [--cap N] [--enforce main|classic] [--unordered main|classic] "
            "[--explain N] [--table FILE] "
            "SOURCE...\n",
            self);
    return help ? 0 : 2;
  }
  if (find) return find_main(files, budget);
  std::vector<Row> rows(files.size());
  int failed = 0;
  for (size_t i = 0; i < files.size(); i++) {
    rows[i].ok = load_row(files[i], cap, &rows[i]);
    if (!rows[i].ok) failed = 1;
  }
  find_alike(rows);
  if (explain >= 0)
    for (const Row &r : rows) explain_row(r, explain);
  for (const Row &r : rows)
    if (r.ok && r.set < 2 && enforced[r.set] && !check_rules(r)) failed = 1;
  for (int set = 0; set < 2; set++)
    if (enforced[set] && !check_set(rows, set, !unordered[set])) failed = 1;
  if (!check_titles(rows, enforced)) failed = 1;
  if (table) {
    FILE *f = fopen(table, "w");
    if (!f) {
      fprintf(stderr, "zblsolve: cannot write %s\n", table);
      return 1;
    }
    write_table(f, rows, enforced);
    fclose(f);
  }
  return failed;
}
