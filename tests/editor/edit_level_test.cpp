// The editor's level model and verdicts: painting, undo and redo, saving sources, and what
// the solver says about small boards.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>

#include "analysis.h"
#include "edit_level.h"
#include "figures.h"
#include "level_rules.h"
#include "platform/plat.h"
#include "test_util.h"
#include "verdict.h"

namespace {

// A level source with the given grid rows (missing rows empty).
std::string source(const std::string &title, std::initializer_list<const char *> rows, const std::string &sol) {
  std::string s = "title: " + title + "\ngrid:\n";
  int n = 0;
  for (const char *r : rows) {
    std::string row = r;
    row.resize(LV_W, '.');
    s += row + "\n";
    n++;
  }
  for (; n < LV_H; n++) s += "....................\n";
  return s + "solution: " + sol + "\n";
}

LevelSource level_of(const std::string &text) {
  LevelSource l;
  std::string err;
  EXPECT_TRUE(parse_level_text(text, &l, &err)) << err;
  return l;
}

std::string grid_row(int y) {
  std::string r;
  for (int x = 1; x <= LV_W; x++) r += ed_cell_char(x, y) ? ed_cell_char(x, y) : '?';
  return r;
}

TEST(EditLevel, EveryShippedSourceSavesBackByteForByte) {
  std::string dir = make_temp_dir(false);
  int checked = 0;
  for (const char *set : {"normal", "classic"}) {
    std::string from = std::string(ZIBO_SOURCE_DIR) + "/assets/levels/" + set;
    DIR *d = opendir(from.c_str());
    ASSERT_TRUE(d);
    while (struct dirent *e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() < 5 || name.substr(name.size() - 4) != ".txt") continue;
      std::string path = from, err, out = dir;
      path += "/" + name;
      out += "/" + name;
      ASSERT_TRUE(ed_load(path.c_str(), &err)) << err;
      // A route other than the shipped one must not replace it while the grid is unchanged.
      ASSERT_TRUE(ed_save(out.c_str(), "UDLR", &err)) << err;
      EXPECT_EQ(read_text(out), read_text(path)) << name;
      checked++;
    }
    closedir(d);
  }
  EXPECT_EQ(checked, 80);
}

TEST(EditLevel, PaintUndoRedo) {
  ed_new();
  EXPECT_FALSE(ed_undo());
  ed_checkpoint();
  EXPECT_TRUE(ed_paint(3, 2, 'S'));
  ed_checkpoint();
  EXPECT_TRUE(ed_paint(4, 2, '1'));
  EXPECT_TRUE(ed_paint(5, 2, '2'));  // one stroke, one undo step
  ed_checkpoint();
  EXPECT_FALSE(ed_paint(5, 2, '2'));  // nothing changes: the empty stroke is dropped
  ed_checkpoint_unused();
  EXPECT_EQ(grid_row(2), "..S12...............");
  EXPECT_TRUE(ed_undo());
  EXPECT_EQ(grid_row(2), "..S.................");
  EXPECT_TRUE(ed_redo());
  EXPECT_EQ(grid_row(2), "..S12...............");
  EXPECT_FALSE(ed_redo());
  EXPECT_TRUE(ed_undo());
  EXPECT_TRUE(ed_undo());
  EXPECT_EQ(grid_row(2), "....................");
  EXPECT_FALSE(ed_undo());
  EXPECT_TRUE(ed_redo());
  ed_checkpoint();  // a new change drops what could be redone
  ed_paint(1, 1, '#');
  EXPECT_FALSE(ed_redo());
  EXPECT_EQ(grid_row(2), "..S.................");
}

TEST(EditLevel, EveryPaletteCharacterPaintsItsRecordAndStartsMove) {
  ed_new();
  for (int i = 0; i < ED_PALETTE; i++) {
    ed_paint(i + 1, 1, ED_PALETTE_CHARS[i]);
    EXPECT_EQ(ed_cell_char(i + 1, 1), ED_PALETTE_CHARS[i]);
  }
  // Only one start: a new one (either kind) clears the old.
  ed_paint(1, 5, 'S');
  EXPECT_EQ(ed_cell_char(12, 1), '.');
  EXPECT_EQ(ed_cell_char(13, 1), '.');
  EXPECT_EQ(ed_cell_char(1, 5), 'S');
  EXPECT_FALSE(ed_paint(0, 1, '1'));
  EXPECT_FALSE(ed_paint(1, 13, '1'));
  EXPECT_FALSE(ed_paint(1, 1, 'Q'));
}

TEST(EditLevel, ChangedLevelSavesWithTheRouteAndATitle) {
  std::string dir = make_temp_dir(false), path = dir + "/mine.txt", err;
  std::ofstream(path) << source("Old", {"S111#..............."}, "RRRR");
  ASSERT_TRUE(ed_load(path.c_str(), &err));
  ed_set_title("New Row");
  ASSERT_TRUE(ed_save(path.c_str(), "LL", &err));  // grid unchanged: the route stays
  EXPECT_EQ(read_text(path), source("New Row", {"S111#..............."}, "RRRR"));
  ed_checkpoint();
  ed_paint(6, 1, '1');
  ed_paint(5, 1, '1');
  ASSERT_TRUE(ed_save(path.c_str(), "RRRRR", &err));
  EXPECT_EQ(read_text(path), source("New Row", {"S11111.............."}, "RRRRR"));
  EXPECT_FALSE(ed_dirty);
  EXPECT_FALSE(ed_save((dir + "/no/such/folder.txt").c_str(), "", &err));
  // A bad source is refused with its line, and the level on screen stays.
  std::ofstream(path) << "title: x\ngrid:\n....\n";
  EXPECT_FALSE(ed_load(path.c_str(), &err));
  EXPECT_NE(err.find("line 3"), std::string::npos) << err;
  EXPECT_EQ(ed_level.title, "New Row");
}

// What the editor opens: a new level with an empty title, sources without a solution or
// with a tile set line, and older sources; a binary file is refused in printable words.
TEST(EditLevel, OpensWhatAModderWrites) {
  std::string dir = make_temp_dir(false), path = dir + "/lvl.txt", err;
  ed_new();
  EXPECT_EQ(ed_level.title, "");
  EXPECT_EQ(ed_text("").compare(0, 16, "title: Untitled\n"), 0);  // still a valid source

  std::string no_solution = source("Bare", {"S111#"}, "");
  no_solution.erase(no_solution.rfind("solution:"));
  std::ofstream(path) << no_solution;
  ASSERT_TRUE(ed_load(path.c_str(), &err)) << err;
  EXPECT_EQ(ed_level.title, "Bare");
  LevelSource strict;
  EXPECT_FALSE(parse_level_text(no_solution, &strict, &err));  // the level compiler still wants one

  // The tile set line: written when chosen, read back, absent in older sources.
  std::string old = source("Old", {"S111#"}, "RRRR");
  std::ofstream(path) << old;
  ASSERT_TRUE(ed_load(path.c_str(), &err)) << err;
  EXPECT_EQ(ed_level.tileset, 0);
  ed_set_tileset(3);
  EXPECT_TRUE(ed_dirty);
  ASSERT_TRUE(ed_save(path.c_str(), "RRRR", &err)) << err;
  std::string saved = read_text(path);
  EXPECT_EQ(saved.compare(0, 28, "title: Old\ntileset: classic\n"), 0) << saved;
  ASSERT_TRUE(ed_load(path.c_str(), &err)) << err;
  EXPECT_EQ(ed_level.tileset, 3);
  EXPECT_TRUE(ed_undo() == 0 && !ed_dirty);  // a fresh load has no history
  LevelSource l;
  EXPECT_FALSE(parse_level_text("title: t\ntileset: 4\n", &l, &err));
  EXPECT_NE(err.find("line 2"), std::string::npos) << err;

  std::string elf(
      "\x7f"
      "ELF\x02\x01\x01\x00\x00\x00",
      10);
  elf += std::string(300, '\x01');
  std::ofstream(path, std::ios::binary) << elf;
  EXPECT_FALSE(ed_load(path.c_str(), &err));
  for (unsigned char c : err) EXPECT_TRUE(c >= 32 && c < 127) << err;
  EXPECT_NE(err.find("line 1: unknown line '\\x7fELF\\x02"), std::string::npos) << err;
  EXPECT_LT(err.size(), 200u);
}

struct VerdictCase {
  const char *what;
  std::initializer_list<const char *> rows;
  int kind;
  const char *reason;
  int cell_x, cell_y;  // the cell the reason names
};

TEST(Verdict, SmallBoards) {
  const VerdictCase cases[] = {
      {"row to a solid end", {"S111#"}, V_SOLVABLE, "", 0, 0},
      {"no start", {"#111#"}, V_UNSOLVABLE, "NO START", 0, 0},
      {"nothing to clear", {"S##|-"}, V_UNSOLVABLE, "NO TILES TO CLEAR", 0, 0},
      {"island tile", {"S1#..", ".....", "...1."}, V_UNSOLVABLE, "TILE 4,3 UNREACHABLE", 4, 3},
      {"vertical lane refuses the side", {"S|1#"}, V_UNSOLVABLE, "TILE 3,1 UNREACHABLE", 3, 1},
      {"stuck on the double", {"S12"}, V_UNSOLVABLE, "EVERY ROUTE STRANDS A TILE", 0, 0},
      {"an arrow reaches past a lane", {"S>|", "..1", "..#"}, V_SOLVABLE, "", 0, 0},
  };
  for (const VerdictCase &c : cases) {
    std::string text = "title: t\ngrid:\n";
    int n = 0;
    for (const char *r : c.rows) {
      std::string row = r;
      row.resize(LV_W, '.');
      text += row + "\n";
      n++;
    }
    for (; n < LV_H; n++) text += std::string(LV_W, '.') + "\n";
    text += "solution:\n";
    Verdict v = verdict_compute(level_of(text));
    EXPECT_EQ(v.kind, c.kind) << c.what;
    EXPECT_EQ(v.reason, c.reason) << c.what;
    EXPECT_EQ(v.cell_x, c.cell_x) << c.what;
    EXPECT_EQ(v.cell_y, c.cell_y) << c.what;
    if (v.kind == V_SOLVABLE) {
      LevelSource l = level_of(text);
      Replay r = replay_solution(l, v.route);
      EXPECT_EQ(r.result, MOVE_WON) << c.what;
      EXPECT_EQ(v.steps, (int)v.route.size()) << c.what;
    }
  }
}

TEST(Verdict, FiguresMatchTheShippedTable) {
  // Level 2's found route, steps and limit as the published figures give them.
  std::string err;
  ASSERT_TRUE(ed_load(ZIBO_SOURCE_DIR "/assets/levels/normal/zibo-002.txt", &err));
  Verdict v = verdict_compute(ed_level);
  ASSERT_EQ(v.kind, V_SOLVABLE);
  EXPECT_EQ(v.counted, 8);
  EXPECT_EQ(v.limit, 20);
  EXPECT_GT(v.steps, 0);
  EXPECT_GE(v.difficulty, 0.0);
  // The figures are the build's, measured on the route the search found.
  LevelSource walked = ed_level;
  walked.solution = v.route;
  LevelFigures f = level_figures(walked, verdict_move_budget);
  EXPECT_EQ(v.decisions, f.decisions);
  EXPECT_EQ(v.horizon, f.horizon);
  EXPECT_EQ(v.forced, f.forced_max);
  EXPECT_EQ(v.rest, f.unsafe_max);
  EXPECT_EQ(v.difficulty, f.difficulty);
}

// The status line says WON only for a route inside the usable time: a long walk of solid
// tiles to the one tile (every route over 100 %) is too slow.
TEST(Verdict, LineTellsARouteTooSlowFromAWin) {
  Verdict quick = verdict_compute(level_of(source("row", {"S111#"}, "")));
  EXPECT_EQ(verdict_line(quick).rfind("WON: 4 STEPS 0.8S ", 0), 0u) << verdict_line(quick);
  const char *full = "####################", *right = "...................#", *left = "#...................";
  Verdict slow = verdict_compute(level_of(
      source("snake",
             {"S###################", right, full, left, full, right, full, left, "###################1", right}, "")));
  ASSERT_EQ(slow.kind, V_SOLVABLE);
  EXPECT_GT(slow.used_pct, 100);
  EXPECT_EQ(verdict_line(slow).rfind("TOO SLOW: ", 0), 0u) << verdict_line(slow);
}

TEST(Verdict, UndecidedWhenTheBudgetRunsOut) {
  std::string row(LV_W, '2');
  std::string text = "title: t\ngrid:\n";
  for (int y = 0; y < LV_H; y++) text += (y == 0 ? "S" + row.substr(1) : row) + "\n";
  text += "solution:\n";
  long saved = verdict_budget;
  verdict_budget = 50;
  Verdict v = verdict_compute(level_of(text));
  verdict_budget = saved;
  EXPECT_EQ(v.kind, V_UNDECIDED);
  EXPECT_EQ(v.counted, LV_W * LV_H - 1);
  EXPECT_EQ(v.limit, 99);
}

TEST(Verdict, WorkerAnswersTheLatestRequest) {
  plat_reset();  // not scripted: the worker thread does the search
  LevelSource open = level_of(source("a", {"S12"}, "")), row = level_of(source("b", {"S111#"}, ""));
  verdict_request(open);
  verdict_request(row);
  Verdict v;
  verdict_wait(&v);
  EXPECT_EQ(v.kind, V_SOLVABLE);
  EXPECT_EQ(v.route, "RRRR");
  EXPECT_TRUE(verdict_poll(&v));
  verdict_request(open);
  verdict_wait(&v);
  EXPECT_EQ(v.kind, V_UNSOLVABLE);
  verdict_shutdown();
}

}  // namespace
