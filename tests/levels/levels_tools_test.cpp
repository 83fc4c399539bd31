// Level source format, compiler round trip, the move rules and the solver, and the proof
// of every shipped level.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis.h"
#include "figures.h"
#include "io/io.h"
#include "level_rules.h"
#include "level_src.h"

namespace {

// A 12-row level text from a few top rows; the rest of the field is empty.
std::string level(const char *rows, const std::string &solution, const char *extra = "") {
  std::string s = "title: t\ngrid:\n", in(rows);
  std::istringstream lines(in);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    line.resize(20, '.');
    s += line + "\n";
    n++;
  }
  for (; n < 12; n++) s += "....................\n";
  return s + extra + "solution: " + solution + "\n";
}

LevelSource parse_ok(const std::string &text) {
  LevelSource src;
  std::string err;
  EXPECT_TRUE(parse_level_text(text, &src, &err)) << err;
  return src;
}

std::string read_file(const std::string &path) {
  std::string text;
  io_read_file(path, &text);
  return text;
}

}  // namespace

TEST(LevelSource, GridCharactersAndExtraLinesMakeTheirRecords) {
  LevelSource src = parse_ok(level("S12#|-^v<>T@*", "R", "tele 2 1\nraw 20 12 0 7 9 3\n"));
  struct {
    int x, y;
    LevelRecord want;
  } cases[] = {
      {0, 0, {1, 3, 1, 0}},  {1, 0, {0, 1, 1, 1}},  {2, 0, {0, 2, 1, 0}},   {3, 0, {0, 3, 1, 0}},
      {4, 0, {0, 4, 1, 0}},  {5, 0, {0, 5, 1, 0}},  {6, 0, {0, 1, 2, 0}},   {7, 0, {0, 2, 2, 0}},
      {8, 0, {0, 3, 2, 0}},  {9, 0, {0, 4, 2, 0}},  {10, 0, {0, 5, 2, 1}},  {11, 0, {0, 1, 3, 0}},
      {12, 0, {0, 3, 1, 1}}, {13, 0, {0, 0, 0, 0}}, {19, 11, {0, 7, 9, 3}},
  };
  for (auto &c : cases) {
    const LevelRecord &r = src.rec[c.y][c.x];
    EXPECT_EQ(r.start, c.want.start) << c.x;
    EXPECT_EQ(r.pic_x, c.want.pic_x) << c.x;
    EXPECT_EQ(r.pic_y, c.want.pic_y) << c.x;
    EXPECT_EQ(r.tele, c.want.tele) << c.x;
  }
}

TEST(LevelSource, FaultsAreReportedWithTheLine) {
  struct {
    std::string text;
    const char *want;
  } cases[] = {
      {"title: t\ngrid:\n..\n", "line 3: grid rows need 20"},
      {level("S1x", "R"), "line 3: unknown tile 'x'"},
      {level("S1", "RX"), "moves are U, D, L, R"},
      // A NUL is neither a move nor a tile, wherever it sits.
      {level("S1", std::string("R\0R", 3)), "line 15: moves are U, D, L, R"},
      {"title: t\ngrid:\n" + std::string("S1\0", 3) + std::string(17, '.') + "\n", "line 3: unknown tile code 0"},
      {level("S1", "R", "tele 21 1\n"), "cell outside the field"},
      {level("S1", "R", "raw 1 1 0 1\n"), "raw needs"},
      {"grid:\n" + std::string(12 * 21, '.'), "grid rows need 20"},
      {"solution: R\n", "no grid"},
      {"title: t\ntele 1 1\n", "tele before the grid"},
      {level("S1", "R").substr(9), "no title"},
      {"title: t\nwhat: 1\n", "unknown line 'what:'"},
  };
  for (auto &c : cases) {
    LevelSource src;
    std::string err;
    EXPECT_FALSE(parse_level_text(c.text, &src, &err)) << c.want;
    EXPECT_NE(err.find(c.want), std::string::npos) << err << " / " << c.want;
  }
}

TEST(LevelSource, CompiledRecordsRoundTripThroughBytesAndText) {
  LevelSource src = parse_ok(level("S12#|-^v<>T@*\n..2\n", "RRD", "tele 3 2\nraw 4 2 5 2 1 -1\nraw 5 2 0 1 3 7\n"));
  unsigned char bytes[LV_FILE_SIZE];
  level_to_bytes(src, bytes);
  // Little-endian records: the start cell's start flag and picture column.
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[4], 3);
  EXPECT_EQ(bytes[3 * 16 * 20 + 0], 0);
  const unsigned char *neg = bytes + (20 + 3) * 16 + 12;  // raw 4 2: tele -1
  EXPECT_EQ(neg[0], 0xff);
  EXPECT_EQ(neg[3], 0xff);
  LevelSource back;
  ASSERT_TRUE(level_from_bytes(bytes, LV_FILE_SIZE, &back));
  EXPECT_FALSE(level_from_bytes(bytes, LV_FILE_SIZE - 1, &back));
  back.title = src.title;
  back.solution = src.solution;
  LevelSource again = parse_ok(level_to_text(back));
  unsigned char bytes2[LV_FILE_SIZE];
  level_to_bytes(again, bytes2);
  EXPECT_EQ(memcmp(bytes, bytes2, LV_FILE_SIZE), 0);
}

TEST(Rules, MovesFollowTheTileRules) {
  Board b;
  board_from_level(&b, parse_ok(level("S|", "R")));
  int f = 0, p = 0;
  EXPECT_EQ(board_move(&b, DIR_RIGHT, &f, &p), MOVE_REFUSED);  // vertical from the side
  board_from_level(&b, parse_ok(level(".#..1\nS-", "R")));
  EXPECT_EQ(board_move(&b, DIR_RIGHT, &f, &p), MOVE_OK);
  EXPECT_EQ(board_move(&b, DIR_UP, &f, &p), MOVE_REFUSED);  // horizontal allows no up
  EXPECT_EQ(f, FRAMES_PER_STEP);
}

// Tiles out of reach for good: the robot's moves, pushes and teleports decide, not distance.
TEST(Rules, TilesOutOfReachAreCounted) {
  struct {
    const char *rows, *extra;
    int cut_off;
  } cases[] = {
      {"S11\n..1", "", 0},  // all joined
      {"S1.1", "", 1},      // across a gap
      {"S|1", "", 1},       // a lane refuses the side step
      {"S\n|\n1", "", 0},   // a lane taken along its axis
      {"S>.1", "", 1},      // the arrow pushes into the gap, never over it
      {"S>.\n..1", "", 1},  // nor round a corner
      {"1<S#.1", "", 1},    // the arrow carries on to a tile; the gap stops the walk
      {"ST..T1", "", 0},    // the teleporter bridges the gap
      {"S*..*1", "", 0},    // solid ends work as the teleporter does
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rows);
    Board b;
    board_from_level(&b, parse_ok(level(c.rows, "R", c.extra)));
    EXPECT_EQ(board_stranded(b), c.cut_off);
  }
}

TEST(Rules, ReplaysEndTheWayTheEngineWould) {
  struct {
    const char *rows, *extra, *moves;
    MoveResult want;
    int frames, pushes;
  } cases[] = {
      // A double needs two visits: cracked on the first leave, gone on the second.
      {"S2#", "", "RR", MOVE_OK, 12, 0},
      {"S2#", "", "RRLR", MOVE_WON, 24, 0},
      // Leaving the last single onto an empty cell still falls: fall comes first.
      {"S1", "", "RR", MOVE_FELL, 12, 0},
      // An arrow pushes onto a vertical tile from the side without any test.
      {"..1#\nS>|", "", "RUR", MOVE_WON, 18 + 5, 1},
      // Teleport on arrival; the far end is an arrow that pushes on at once.
      {"S1T....>1#", "tele 8 1\n", "RRR", MOVE_WON, 18 + 5, 1},
      // Arrows pointing at each other hold the robot until the time runs out.
      {"S1><", "", "RR", MOVE_LOOP, 0, 0},
      // A single tile teleporter end is entered (state 1) and left behind by the jump:
      // only the next visit clears it, and the jump still happens on the empty cell.
      {"S1##\n...#", "tele 2 1\ntele 4 2\n", "RUL", MOVE_OK, 18, 0},
      {"S1##\n...#", "tele 2 1\ntele 4 2\n", "RULL", MOVE_WON, 24, 0},
      // One teleporter end only: the jump lands on the empty border.
      {"S11T", "", "RRR", MOVE_FELL, 18, 0},
  };
  for (auto &c : cases) {
    Replay r = replay_solution(parse_ok(level(c.rows, "U", c.extra)), c.moves);
    EXPECT_EQ(r.result, c.want) << c.rows << " " << c.moves;
    if (c.want != MOVE_LOOP) {
      EXPECT_EQ(r.frames, c.frames) << c.rows;
      EXPECT_EQ(r.pushes, c.pushes) << c.rows;
    }
  }
}

TEST(Rules, StartWithoutStartCellOrTilesEndsAtOnce) {
  EXPECT_EQ(replay_solution(parse_ok(level("#11#", "R")), "R").result, MOVE_FELL);
  EXPECT_EQ(replay_solution(parse_ok(level("S#", "R")), "").result, MOVE_WON);
  // The later of two start cells wins.
  Board b;
  board_from_level(&b, parse_ok(level("S..S1#", "R")));
  EXPECT_EQ(b.rx, 4);
}

TEST(Rules, TimeLimitAndShareOfUsableTime) {
  Board b;
  board_from_level(&b, parse_ok(level("S111112222#", "R")));
  EXPECT_EQ(b.limit, 20);
  EXPECT_EQ(b.tiles_left, 9);
  // 18 usable seconds: 54 steps take 10.8 s, 60 %; 90 steps all of it.
  EXPECT_EQ(used_percent(54 * FRAMES_PER_STEP, 20), 60);
  EXPECT_EQ(used_percent(90 * FRAMES_PER_STEP, 20), 100);
}

TEST(Solver, TinyBoardsWithKnownAnswers) {
  struct {
    const char *rows, *extra;
    int solved;
  } cases[] = {
      {"S1111#", "", 1},
      {"S1111", "", 0},                     // no tile to stand on at the end
      {"S11\n..1\n..1#\n..1\n..1", "", 0},  // two tails: one is a dead end
      {"S2#", "", 1},                       // double: there and back again
      {"S2", "", 1},                        // the start is a rest both ways
      {"S12", "", 0},                       // double behind a single
      {"S>|\n..1\n..#", "", 1},             // arrow onto a vertical tile
      {"S|1#", "", 0},                      // no way onto it from the side
      {"S1T..T1#", "", 1},                  // teleport across a gap
      {"S1T..*1#", "", 1},                  // teleporter end on a solid tile
      {"S1T..>1#\n..1", "tele 6 1\n", 0},   // pushed past the single below
      {"S1T..T..T1#", "", 0},               // the third end does not work
      {"S11\n.11\n.1#", "", 1},
  };
  for (auto &c : cases) {
    Board b;
    board_from_level(&b, parse_ok(level(c.rows, "U", c.extra)));
    SolveStats st = solve_level(b, 100000);
    EXPECT_EQ(st.solved, c.solved) << c.rows;
    if (st.solved == 1) {
      EXPECT_EQ(replay_solution(parse_ok(level(c.rows, "U", c.extra)), st.moves).result, MOVE_WON) << c.rows;
    }
  }
}

TEST(Solver, BudgetRunsOutUndecided) {
  Board b;
  board_from_level(&b, parse_ok(level("S1111111111111111111\n11111111111111111111\n"
                                      "1111111111111111111#",
                                      "R")));
  SolveStats st = solve_level(b, 3);
  EXPECT_EQ(st.solved, -1);
  EXPECT_EQ(st.nodes, 3);
}

TEST(Figures, ElementsOfALevel) {
  struct {
    const char *rows, *extra;
    int want;
  } cases[] = {
      {"S11#", "", 0},
      {"S21#", "", EL_DOUBLE},
      {"S1|-#", "", EL_LANE},
      {"S>1#", "", EL_ARROW},
      {"S>|\n..1\n..#", "", EL_ARROW | EL_LANE | EL_SIDE_PUSH},
      {"S1T..T1#", "", EL_TELE},
      {"S1T..>1#", "tele 6 1\n", EL_TELE | EL_ARROW | EL_TELE_ARROW},
      {"S1T..1#", "", 0},  // one end alone is no pair
  };
  for (auto &c : cases) EXPECT_EQ(level_elements(parse_ok(level(c.rows, "R", c.extra))), c.want) << c.rows;
}

TEST(Figures, CentringOfTheTileBox) {
  std::string row(20, '.');
  struct {
    int x0, y0, x1, y1;  // a filled box, 1-based
    bool centred;
  } cases[] = {
      {9, 6, 12, 7, true},    // dead centre
      {8, 5, 12, 7, true},    // half a cell off each way
      {10, 6, 13, 8, true},   // one cell right and down
      {11, 6, 14, 7, false},  // two cells right
      {9, 7, 12, 9, false},   // two rows down
      {1, 1, 5, 12, false},   // full height, squeezed to the left
      {1, 1, 20, 3, false},   // full width, at the top
      {1, 5, 20, 8, true},    // full width, middle rows
      {8, 1, 13, 12, true},   // full height, middle columns
  };
  for (auto &c : cases) {
    std::string rows;
    for (int y = 1; y <= 12; y++) {
      std::string r = row;
      for (int x = c.x0; x <= c.x1 && y >= c.y0 && y <= c.y1; x++) r[x - 1] = '#';
      if (y == c.y0) r[c.x0 - 1] = 'S';
      rows += r + "\n";
    }
    EXPECT_EQ(is_centred(parse_ok(level(rows.c_str(), "R"))), c.centred) << c.x0 << "," << c.y0;
  }
}

TEST(Analysis, FiguresOfSmallLevels) {
  struct {
    const char *rows, *moves;
    int decisions, traps, forced, rest, horizon, seen;
    long states, dead, routes;
    double trap_share;
  } cases[] = {
      // A plain line: the only mistake is stepping back onto the start, and that is no
      // decision; it shows at once, with no tile visited after it. Of the six moves open
      // from winnable positions only that step back loses.
      {"S1111#", "RRRRR", 0, 0, 3, 4, 0, 0, 6, 1, 1, 1.0 / 6},
      // A ring round a start in its middle: two ways round win, the top first loses, but only
      // after the robot has walked most of the ring.
      {"#1111\n1..S1\n1111#", "RULLLLDDRRRU", 3, 3, 3, 5, 9, 9, 142, 119, 4, -1},
      // Walking to and fro on solid tiles is no decision either; the one trap is the tail.
      {"S##1#\n...1.\n...#.", "RRRDD", 1, 1, 1, 2, 0, 0, 5, 2, 1, -1},
      // Three ways on from the double: only up round the one-way loop wins; right meets the
      // arrow head on, down walks into the tail. One decision with two traps; the tail
      // shows last, after the robot has come back and walked most of the loop.
      {"..111\n..1.v\nS1211\n..1..\n..#..", "RRUURRDLLDD", 1, 2, 7, 10, 7, 7, 38, 27, 1, -1},
      // A wrong first step walks the whole line before it is stuck, but the tile behind the
      // start is cut off at the next visit.
      {"1S1111#", "LRRRRRR", 1, 1, 3, 4, 3, 1, 15, 8, 1, -1},
  };
  for (auto &c : cases) {
    LevelFigures f = level_figures(parse_ok(level(c.rows, c.moves)), 100000);
    EXPECT_EQ(f.complete, 1) << c.rows;
    EXPECT_EQ(f.winnable, 1) << c.rows;
    EXPECT_EQ(f.steps, (int)strlen(c.moves)) << c.rows;
    EXPECT_EQ(f.decisions, c.decisions) << c.rows;
    EXPECT_EQ(f.traps, c.traps) << c.rows;
    if (c.trap_share >= 0) {
      EXPECT_DOUBLE_EQ(f.trap_share, c.trap_share) << c.rows;
    }
    EXPECT_GT(f.trap_share, 0) << c.rows;
    EXPECT_LT(f.trap_share, 1) << c.rows;
    EXPECT_EQ(f.forced_max, c.forced) << c.rows;
    EXPECT_EQ(f.unsafe_max, c.rest) << c.rows;
    EXPECT_EQ(f.horizon, c.horizon) << c.rows;
    EXPECT_EQ(f.seen, c.seen) << c.rows;
    EXPECT_EQ(f.states, c.states) << c.rows;
    EXPECT_EQ(f.dead, c.dead) << c.rows;
    EXPECT_EQ(f.routes, c.routes) << c.rows;
    EXPECT_EQ(f.capped, 0) << c.rows;
    EXPECT_DOUBLE_EQ(f.difficulty, puzzle_difficulty(f.decisions, f.traps, f.trap_share));
  }
}

TEST(Analysis, CapAndLostLevels) {
  // A field of doubles has far more positions than the cap: the figures say so.
  std::string rows;
  for (int y = 0; y < 6; y++) rows += std::string(y ? "" : "S") + std::string(y ? 20 : 19, '2') + "\n";
  LevelFigures f = level_figures(parse_ok(level(rows.c_str(), "R")), 500);
  EXPECT_EQ(f.capped, 1);
  EXPECT_EQ(f.winnable, -1);
  EXPECT_LE(f.states, 500);
  // Two tails: proven lost, every position dead.
  f = level_figures(parse_ok(level("S11\n..1\n..1#\n..1\n..1", "R")), 100000);
  EXPECT_EQ(f.winnable, 0);
  EXPECT_EQ(f.routes, 0);
  EXPECT_EQ(f.dead, f.states);
}

TEST(Analysis, LikenessOfLayoutsAndIdeas) {
  LevelSource a = parse_ok(level("S1111#", "R")), b = a, c = parse_ok(level("S>|\n..1\n..#", "R"));
  a.idea = b.idea = "the arrow pushes you past the gap";
  EXPECT_DOUBLE_EQ(level_similarity(a, b), 1.0);
  // The same layout moved elsewhere on the field is the same layout.
  LevelSource moved = parse_ok(level("\n\n....S1111#", "R"));
  moved.idea = a.idea;
  EXPECT_DOUBLE_EQ(level_similarity(a, moved), 1.0);
  b.idea = "double tiles crossed twice";
  EXPECT_DOUBLE_EQ(level_similarity(a, b), 0.5);  // layout alone
  c.idea = "double tiles crossed in the right order";
  EXPECT_LT(level_similarity(a, c), 0.3);
  EXPECT_GT(level_similarity(b, c), level_similarity(a, c));
}

// zblsolve itself on broken sources: each is refused with the reason, never a crash.
TEST(Zblsolve, RejectsBadSourcesWithTheirLine) {
  struct {
    std::string text;
    const char *want;
  } cases[] = {
      {level("S1", std::string("R\0R", 3)), "line 15: moves are U, D, L, R"},
      {level("S1", "RRLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"), "shipped solution falls at move 2"},
      {level("S1|1#", "RRR"), "shipped solution refused at move 2"},
  };
  int n = 0;
  for (auto &c : cases) {
    std::string path = testing::TempDir() + "zblsolve_bad_" + std::to_string(n++) + ".txt";
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(c.text.data(), 1, c.text.size(), f);
    fclose(f);
    std::string cmd = std::string("'") + ZBLSOLVE_BIN + "' '" + path + "' 2>&1";
    std::string out;
    EXPECT_EQ(io_run(cmd, &out), 1) << out;
    EXPECT_NE(out.find(c.want), std::string::npos) << out;
    remove(path.c_str());
  }
}

namespace {

// Runs zblsolve with args on sources written to a fresh folder; the exit code and output.
int zblsolve_on(const std::string &args, const std::vector<std::pair<std::string, std::string>> &files,
                std::string *out) {
  static int run = 0;
  std::string dir = testing::TempDir() + "zblsolve_rules_" + std::to_string(run++);
  std::string cmd = "mkdir -p '" + dir + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
  std::string paths;
  for (auto &f : files) {
    std::ofstream(dir + "/" + f.first) << f.second;
    paths += " '" + dir + "/" + f.first + "'";
  }
  cmd = std::string("'") + ZBLSOLVE_BIN + "' " + args + paths + " 2>&1";
  FILE *p = popen(cmd.c_str(), "r");
  EXPECT_TRUE(p);
  out->clear();
  char buf[256];
  while (p && fgets(buf, sizeof buf, p)) *out += buf;
  int rc = p ? pclose(p) : -1;
  cmd = "rm -rf '" + dir + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The level with its own title in place of the helper's "t", and an idea line.
std::string with_idea(const std::string &text, const char *idea, const std::string &title = "") {
  std::string t = text;
  if (!title.empty()) t.replace(0, t.find('\n'), "title: " + title);
  return "idea: " + std::string(idea) + "\n" + t;
}

}  // namespace

// The rules of an enforced set: each broken rule stops the run with its reason; the same
// levels pass when the set is not enforced.
TEST(Zblsolve, EnforcedRulesNameWhatIsBroken) {
  std::string ring = level("#1111\n1..S1\n1111#", "RULLLLDDRRRU"), line = level("S1111#", "RRRRR");
  // A winding line of singles with nowhere to rest, and a wide ring whose wrong start shows late.
  std::string snake = level("S1111111111111111111\n...................1\n11111111111111111111\n1\n1111#",
                            "RRRRRRRRRRRRRRRRRRRDDLLLLLLLLLLLLLLLLLLLDDRRRR");
  std::string wide = level("#11111111111\n1.........S1\n11111111111#", "RULLLLLLLLLLLDDRRRRRRRRRRU");
  std::vector<std::pair<std::string, std::string>> files = {
      {"lev001.txt", with_idea(ring, "round the ring", "Ring One")},
      {"lev002.txt", with_idea(ring, "round the ring", "Ring Two")},
      {"lev003.txt", with_idea(ring, "round the ring", "Ring Three")},
      {"lev004.txt", with_idea(line, "a line", "Line")},
      {"lev005.txt", line},
      {"lev011.txt", with_idea(snake, "a snake", "Snake")},
      {"lev012.txt", with_idea(wide, "a wide ring", "Wide Ring")},
  };
  std::string out;
  EXPECT_EQ(zblsolve_on("--enforce classic", files, &out), 1);
  const char *want[] = {
      "lev004.txt: a forced walk: 0 real decisions, fewer than 2",
      "lev005.txt: no idea: line",
      "lev002.txt: as alike as 1.00 to lev001",
      "lev005.txt: the 4-level average of the difficulty falls",
      "lev011.txt: 45 steps of the route without a permanent tile to rest on, more than",
      "lev012.txt: a fatal mistake shows only after",
  };
  for (const char *w : want) EXPECT_NE(out.find(w), std::string::npos) << w << "\n" << out;
  EXPECT_EQ(out.find("lev001.txt: a forced"), std::string::npos) << out;  // levels 1-3 may be walks
  EXPECT_EQ(zblsolve_on("", files, &out), 0) << out;
  // A set not yet put in order of the figure keeps every rule but the curve.
  EXPECT_EQ(zblsolve_on("--enforce classic --unordered classic", files, &out), 1);
  EXPECT_EQ(out.find("average of the difficulty falls"), std::string::npos) << out;
  EXPECT_NE(out.find("lev004.txt: a forced walk"), std::string::npos) << out;
  // Copies and titles are checked across both sets: a classic level may not copy a main
  // one nor take its title, even when only the classic set is enforced.
  files = {{"zibo-001.txt", with_idea(ring, "round the ring", "Ring")},
           {"lev001.txt", with_idea(ring, "round the ring", "Ring")},
           {"lev002.txt", with_idea(line, "a line", "Line")}};
  EXPECT_EQ(zblsolve_on("--enforce classic", files, &out), 1);
  EXPECT_NE(out.find("lev001.txt: as alike as 1.00 to zibo-001"), std::string::npos) << out;
  EXPECT_NE(out.find("lev001.txt: the title \"Ring\" is also zibo-001's"), std::string::npos) << out;
  EXPECT_EQ(out.find("lev002.txt: the title"), std::string::npos) << out;
  EXPECT_EQ(out.find("zibo-001.txt: as alike"), std::string::npos) << out;  // main not enforced
  // --explain points at the late-showing mistakes of the route.
  // Going up first from the start leaves the far side of the ring for last: stranded, which
  // shows only after 23 tile visits; a mistake that shows after 21 is under the bar asked.
  EXPECT_EQ(zblsolve_on("--explain 21", {{"lev012.txt", with_idea(wide, "a wide ring")}}, &out), 0) << out;
  EXPECT_NE(out.find("lev012 (t): decisions 3, traps 3"), std::string::npos) << out;
  EXPECT_NE(out.find("after 0 moves () U shows after 23 visits"), std::string::npos) << out;
  EXPECT_EQ(out.find("after 3 moves"), std::string::npos) << out;
  // The main set also needs six levels against the clock.
  EXPECT_EQ(zblsolve_on("--enforce main", {{"zibo-001.txt", with_idea(line, "a line")}}, &out), 1);
  EXPECT_NE(out.find("main set: 0 levels need 70% of their time or more, fewer than 6"), std::string::npos) << out;
}

// Every shipped level: the source parses, its solution wins with its last move inside the
// time margin, the search does not prove it impossible, and the compiled file matches.
TEST(ShippedLevels, AllEightyAreProven) {
  for (int set = 0; set < 2; set++) {
    for (int i = 1; i <= (set ? 32 : 48); i++) {
      char name[32];
      snprintf(name, sizeof name, set ? "lev%03d" : "zibo-%03d", i);
      std::string path = std::string(LEVEL_SRC_DIR) + (set ? "/classic/" : "/normal/") + name + ".txt";
      LevelSource src;
      std::string err;
      ASSERT_TRUE(load_level_source(path.c_str(), &src, &err)) << err;
      Replay r = replay_solution(src, src.solution);
      EXPECT_EQ(r.result, MOVE_WON) << name;
      EXPECT_EQ(r.moves_done, (int)src.solution.size()) << name;
      Board b;
      board_from_level(&b, src);
      EXPECT_LE(used_percent(r.frames, b.limit), 100) << name;
      EXPECT_NE(solve_level(b, 20000).solved, 0) << name;
      unsigned char bytes[LV_FILE_SIZE];
      level_to_bytes(src, bytes);
      std::string zbl = read_file(std::string(LEVEL_OUT_DIR) + "/" + name + ".zbl");
      ASSERT_EQ(zbl.size(), (size_t)LV_FILE_SIZE) << name;
      EXPECT_EQ(memcmp(zbl.data(), bytes, LV_FILE_SIZE), 0) << name;
    }
  }
}

namespace {

struct SetInfo {
  const char *dir, *fmt;
  int count;
};
const SetInfo kSets[] = {{"/normal/", "zibo-%03d", 48}, {"/classic/", "lev%03d", 32}};

std::string shipped_name(const SetInfo &s, int i) {
  char name[32];
  snprintf(name, sizeof name, s.fmt, i);
  return name;
}

LevelSource shipped_source(const SetInfo &s, int i) {
  LevelSource src;
  std::string err, path = std::string(LEVEL_SRC_DIR) + s.dir + shipped_name(s, i) + ".txt";
  EXPECT_TRUE(load_level_source(path.c_str(), &src, &err)) << err;
  return src;
}

// Difficulty per level from the published table (the column before the last).
std::map<std::string, double> published_difficulty() {
  std::map<std::string, double> out;
  std::istringstream in(read_file(std::string(LEVEL_SRC_DIR) + "/FIGURES.md"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("| zibo-", 0) != 0 && line.rfind("| lev", 0) != 0) continue;
    if (std::count(line.begin(), line.end(), '|') < 10) continue;  // the table of ideas
    size_t last = line.find_last_of('|', line.size() - 2);
    size_t before = line.find_last_of('|', last - 1);
    if (before == std::string::npos) continue;
    out[line.substr(2, line.find(' ', 2) - 2)] = atof(line.c_str() + before + 1);
  }
  return out;
}

// Sets whose rules the build enforces: one switch per set.
const bool MAIN_ENFORCED = LEVEL_RULES_MAIN_ON, CLASSIC_ENFORCED = LEVEL_RULES_CLASSIC_ON;
bool enforced(const SetInfo &s) { return s.dir[1] == 'n' ? MAIN_ENFORCED : CLASSIC_ENFORCED; }
// A set's order is held to the difficulty curve once it is ordered by the current figure.
const bool MAIN_ORDERED = LEVEL_CURVE_MAIN_ON, CLASSIC_ORDERED = LEVEL_CURVE_CLASSIC_ON;
bool ordered(const SetInfo &s) { return enforced(s) && (s.dir[1] == 'n' ? MAIN_ORDERED : CLASSIC_ORDERED); }

}  // namespace

TEST(ShippedLevels, EveryLayoutIsCentred) {
  for (const SetInfo &s : kSets)
    for (int i = 1; i <= s.count; i++) {
      LevelSource src = shipped_source(s, i);
      int x0, y0, x1, y1;
      ASSERT_TRUE(tile_box(src, &x0, &y0, &x1, &y1)) << shipped_name(s, i);
      EXPECT_TRUE(is_centred(src)) << shipped_name(s, i) << " box " << x0 << "," << y0 << " - " << x1 << "," << y1;
    }
}

// Within each set: the 4-level moving average of the published difficulty never falls,
// and each of the last 8 levels is harder than the average level before them.
TEST(ShippedLevels, DifficultyRisesThroughEachSet) {
  std::map<std::string, double> diff = published_difficulty();
  for (const SetInfo &s : kSets) {
    if (!ordered(s)) continue;  // a set still in the works is measured, not yet ordered
    std::vector<double> d;
    for (int i = 1; i <= s.count; i++) {
      ASSERT_TRUE(diff.count(shipped_name(s, i))) << shipped_name(s, i);
      d.push_back(diff[shipped_name(s, i)]);
    }
    double prev = -1;
    for (int i = 0; i + 4 <= s.count; i++) {
      double ma = (d[i] + d[i + 1] + d[i + 2] + d[i + 3]) / 4;
      EXPECT_GE(ma + 1e-9, prev) << "average falls at " << shipped_name(s, i + 4);
      prev = ma;
    }
    double early = 0;
    for (int i = 0; i < s.count - 8; i++) early += d[i] / (s.count - 8);
    for (int i = s.count - 8; i < s.count; i++)
      EXPECT_GT(d[i], early) << shipped_name(s, i + 1) << " is not among the hardest";
  }
}

// The first level to use a play element brings no other new element with it.
TEST(ShippedLevels, EachElementIsIntroducedOnItsOwn) {
  for (const SetInfo &s : kSets) {
    int seen = 0;
    for (int i = 1; i <= s.count; i++) {
      int el = level_elements(shipped_source(s, i)), fresh = el & ~seen;
      EXPECT_EQ(fresh & (fresh - 1), 0) << shipped_name(s, i) << " brings in elements " << fresh;
      seen |= el;
    }
  }
}
