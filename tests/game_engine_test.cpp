// Play engine on tiny levels: tile rules, arrows, teleports, double tiles, standing too
// long, the end checks, the timer, pointer steering, warp, the pause results and scoring.
#include <gtest/gtest.h>

#include "game_harness.h"

namespace {

using gh::Outcome;

class GameEngine : public ::testing::Test {
 protected:
  void SetUp() override { gh::reset_state(); }
  void TearDown() override { gh::end(); }
};

// A driver addition that ends the run with a quit at poll n, after noting the robot's cell.
struct StopAt {
  uint32_t n;
  int x = -1, y = -1;
  std::function<void(uint32_t)> fn() {
    return [this](uint32_t p) {
      if (p == n) {
        x = engine_state.cx;
        y = engine_state.cy;
        gh::quit();
      }
    };
  }
};

struct RuleCase {
  char from, to, move;
  bool moves;
};

// The robot stands on `from` at (5, 5) with `to` on all four sides and asks for one move.
TEST_F(GameEngine, TileRulesDecideWhichMovesAreMade) {
  const RuleCase cases[] = {
      {'1', '#', 'U', true},  {'1', '#', 'D', true},  {'1', '#', 'L', true},  {'1', '#', 'R', true},
      {'2', '#', 'L', true},  {'#', '#', 'D', true},  {'T', '#', 'R', true},  {'|', '#', 'U', true},
      {'|', '#', 'D', true},  {'|', '#', 'L', false}, {'|', '#', 'R', false}, {'-', '#', 'U', false},
      {'-', '#', 'D', false}, {'-', '#', 'L', true},  {'-', '#', 'R', true},  {'^', '#', 'U', true},
      {'^', '#', 'D', false}, {'^', '#', 'L', false}, {'v', '#', 'D', true},  {'v', '#', 'U', false},
      {'<', '#', 'L', true},  {'<', '#', 'R', false}, {'>', '#', 'R', true},  {'>', '#', 'L', false},
      {'#', '-', 'U', false}, {'#', '-', 'D', false}, {'#', '-', 'L', true},  {'#', '-', 'R', true},
      {'#', '|', 'L', false}, {'#', '|', 'R', false}, {'#', '|', 'U', true},  {'#', '|', 'D', true},
      {'#', '1', 'U', true},  {'#', '2', 'R', true},  {'#', 'T', 'D', true},
  };
  for (const RuleCase &c : cases) {
    SCOPED_TRACE(std::string("from ") + c.from + " to " + c.to + " move " + c.move);
    gh::reset_state();
    gh::build({"1"});  // a tile that keeps the level from being won
    gh::put_char(5, 5, c.from);
    gh::put_char(5, 4, c.to);
    gh::put_char(5, 6, c.to);
    gh::put_char(4, 5, c.to);
    gh::put_char(6, 5, c.to);
    setup_map_data();
    MapData.start_x = 5;
    MapData.start_y = 5;
    StopAt stop{12};
    gh::play(std::string(1, c.move), stop.fn());
    int ex = 5 + (c.move == 'L' ? -1 : c.move == 'R' ? 1 : 0);
    int ey = 5 + (c.move == 'U' ? -1 : c.move == 'D' ? 1 : 0);
    if (!c.moves) ex = ey = 5;
    EXPECT_EQ(stop.x, ex);
    EXPECT_EQ(stop.y, ey);
    EXPECT_EQ(gh::sfx_count(SFX_WALK), c.moves ? 1 : 0);
  }
}

TEST_F(GameEngine, OnlyTheFirstHeldDirectionIsTried) {
  // Up and down held on a horizontal tile: up is tried and refused, down is never tried.
  gh::build({"1", "", "", "....#", "....-", "....#"});
  MapData.start_x = 5;
  MapData.start_y = 5;
  StopAt stop{12};
  gh::play("", [&](uint32_t p) {
    if (p == 2) gh::hold(CTRL_UP | CTRL_DOWN);
    stop.fn()(p);
  });
  EXPECT_EQ(stop.x, 5);
  EXPECT_EQ(stop.y, 5);
}

struct PushCase {
  const char *row;
  int end_x;
  bool falls;
  int pushes;
};

// Arrows push the robot onto any cell, without the tile rules.
TEST_F(GameEngine, ArrowsPushOntoAnyCell) {
  const PushCase cases[] = {
      {"S>|", 3, false, 1},    // onto a vertical tile from the side
      {"S>.", 3, true, 1},     // onto an empty cell
      {"S>>>#", 5, false, 3},  // a chain of arrows
  };
  for (const PushCase &c : cases) {
    SCOPED_TRACE(c.row);
    gh::reset_state();
    gh::build({c.row, "", "", "", "", "", "", "", "", "", "", "1"});
    StopAt stop{40};
    Outcome o = gh::play("R", stop.fn());
    EXPECT_EQ(engine_state.cx, c.end_x);
    EXPECT_EQ(o.seq, c.falls ? SEQ_FALL : 0);
    EXPECT_EQ(gh::sfx_count(SFX_BEEP3), c.pushes);
    EXPECT_EQ(dir, c.falls ? 5 : 3);
  }
  // An up arrow pushes onto a horizontal tile from below, which a step could not do.
  gh::reset_state();
  gh::build({"", "-", "^", "S", "", "", "", "", "", "", "", "1"});
  StopAt stop{40};
  Outcome o = gh::play("U", stop.fn());
  EXPECT_EQ(o.seq, 0);
  EXPECT_EQ(engine_state.cx, 1);
  EXPECT_EQ(engine_state.cy, 2);
}

TEST_F(GameEngine, ArrowPushTakesFiveFramesAfterArrival) {
  gh::build({"S>#", "", "", "", "", "", "", "", "", "", "", "1"});
  std::vector<int> cx(20);
  gh::play("R", [&](uint32_t p) {
    if (p < 20) cx[p] = engine_state.cx;
    if (p == 19) gh::quit();
  });
  // The step starts in poll 2 (frame 1), arrives on the arrow in poll 7 and is pushed
  // straight on; the push arrives in poll 12.
  EXPECT_EQ(cx[3], 2);
  EXPECT_EQ(cx[8], 3);
  EXPECT_EQ(engine_state.move, -1);
  EXPECT_EQ(px, 32);
}

TEST_F(GameEngine, TeleportersMoveTheRobotToTheOtherEnd) {
  gh::build({"ST...T#", "", "", "", "", "", "", "", "", "", "", "1"});
  std::vector<std::pair<int, int>> cells;
  std::string moves = "RRLL";
  StopAt stop{60};
  gh::play(moves, [&](uint32_t p) {
    if (engine_state.move < 0 && (cells.empty() || cells.back() != std::make_pair(engine_state.cx, engine_state.cy)))
      cells.push_back({engine_state.cx, engine_state.cy});
    stop.fn()(p);
  });
  // Onto the first end -> second end; on to the solid tile; back onto the second end ->
  // first end; stepping off an end does not teleport.
  std::vector<std::pair<int, int>> want = {{1, 1}, {6, 1}, {7, 1}, {2, 1}, {1, 1}};
  EXPECT_EQ(cells, want);
  EXPECT_EQ(gh::sfx_count(SFX_BEEP4), 2);
}

TEST_F(GameEngine, ArrowOnATeleporterEndPushesAfterTheTeleport) {
  gh::build({"ST...>#", "", "", "", "", "", "", "", "", "", "", "1"});
  Map[1][6].teleport = 1;
  setup_map_data();
  StopAt stop{40};
  Outcome o = gh::play("R", stop.fn());
  EXPECT_EQ(o.seq, 0);
  EXPECT_EQ(engine_state.cx, 7);
  EXPECT_EQ(gh::sfx_count(SFX_BEEP4), 1);
  EXPECT_EQ(gh::sfx_count(SFX_BEEP3), 1);
}

// Walking off the only tile that joins two parts leaves the far part out of reach: the
// engine marks it as soon as the robot stands, and a new attempt starts with no marks.
TEST_F(GameEngine, TilesOutOfReachAreMarkedOnceTheRobotStands) {
  gh::build({"S11#", ".1..", ".1.."});
  StopAt stop{40};
  gh::play("RRR", stop.fn());  // over both tiles onto the solid one: the column below is cut off
  EXPECT_EQ(cut_off[2][2], 1);
  EXPECT_EQ(cut_off[3][2], 1);
  EXPECT_EQ(cut_off[1][4], 0);
  gh::reset_state();
  gh::build({"S11#", ".1..", ".1.."});
  StopAt early{40};
  gh::play("R", early.fn());  // still joined
  EXPECT_EQ(cut_off[2][2] + cut_off[3][2] + cut_off[1][3], 0);
}

TEST_F(GameEngine, DoubleTileCracksWhenLeftAndVanishesTheNextTime) {
  gh::build({"S2#", "", "", "", "", "", "", "", "", "", "", "1"});
  int after_crack_type = -1, after_crack_tiles = -1, after_crack_score = -1;
  Outcome o = gh::play("RRLL", [&](uint32_t p) {
    if (p == 14) {  // second move started in poll 8; its first frame cracked the tile
      after_crack_type = Map[1][2].type;
      after_crack_tiles = MapData.tiles_left;
      after_crack_score = Player.score;
    }
    if (p == 60) gh::quit();
  });
  EXPECT_EQ(after_crack_type, TILE_SINGLE);
  EXPECT_EQ(after_crack_tiles, 2);
  EXPECT_EQ(after_crack_score, 2);
  EXPECT_EQ(gh::sfx_count(SFX_EXPLODE), 1);
  // Back over the cracked tile and off it again: it dissolves for one more point.
  EXPECT_EQ(Map[1][2].type, TILE_EMPTY);
  EXPECT_EQ(MapData.tiles_left, 1);
  EXPECT_EQ(Player.score, 3);
  EXPECT_EQ(o.seq, 0);
}

struct StandCase {
  const char *row;
  uint32_t alarm1, crack, alarm2, fall_seq;
};

// Standing still on a double tile: alarm in the 24th standing frame, crack in the 50th,
// alarm again 25 frames later and the give-way in the 51st; a push onto the tile starts
// the counter from 0 instead of 1.
TEST_F(GameEngine, StandingTooLongCracksThenDrops) {
  const StandCase cases[] = {
      {"S2", 31, 57, 82, 109},   // walked on: arrival in poll 7, standing frame k = poll 7 + k
      {"S>2", 37, 63, 88, 115},  // pushed on: arrival in poll 12, counter one behind
  };
  for (const StandCase &c : cases) {
    SCOPED_TRACE(c.row);
    gh::reset_state();
    gh::build({c.row, "", "", "", "", "", "", "", "", "", "", "1"});
    int x = (int)strlen(c.row);
    std::vector<int> type(200, -1);
    Outcome o = gh::play("R", [&](uint32_t p) {
      if (p < 200) type[p] = Map[1][x].type;
    });
    EXPECT_EQ(gh::sfx_poll(SFX_ALARM, 0), c.alarm1);
    EXPECT_EQ(gh::sfx_poll(SFX_ALARM, 1), c.alarm2);
    EXPECT_EQ(type[c.crack], TILE_DOUBLE);
    EXPECT_EQ(type[c.crack + 1], TILE_SINGLE);
    EXPECT_EQ(o.seq, SEQ_FALL);
    EXPECT_EQ(o.polls, c.fall_seq);
    EXPECT_EQ(gh::sfx_count(SFX_EXPLODE), 0);  // cracking by standing is silent
    EXPECT_EQ(Player.score, 0);                // and gives no points
    EXPECT_EQ(MapData.tiles_left, 1);
    EXPECT_EQ(Player.lives, 2);
  }
}

TEST_F(GameEngine, CrackedByStandingIsNotClearedWhenLeft) {
  gh::build({"S2#", "", "", "", "", "", "", "", "", "", "", "1"});
  gh::play("", [&](uint32_t p) {
    if (p == 2) gh::hold(CTRL_RIGHT);
    if (p == 60) gh::hold(CTRL_RIGHT);  // after the crack in poll 57
    if (p == 80) gh::quit();
  });
  EXPECT_EQ(engine_state.cx, 3);
  EXPECT_EQ(Map[1][2].type, TILE_SINGLE);
  EXPECT_EQ(MapData.tiles_left, 2);
}

TEST_F(GameEngine, FallCheckComesBeforeWinCheck) {
  gh::build({"S1."});
  Outcome o = gh::play("RR");
  EXPECT_EQ(o.seq, SEQ_FALL);
  EXPECT_EQ(MapData.tiles_left, 0);
  EXPECT_EQ(Player.lives, 2);
  EXPECT_EQ(Player.flawless, 0);
  EXPECT_EQ(Player.score, 1);
  EXPECT_EQ(curr_map, 1);
}

TEST_F(GameEngine, WinningAddsLifeBonusAndNextLevel) {
  gh::build({"S1#"});
  curr_map = 7;
  Outcome o = gh::play("RR");
  EXPECT_EQ(o.seq, SEQ_WON);
  EXPECT_EQ(Player.lives, 4);
  EXPECT_EQ(curr_map, 8);
  EXPECT_EQ(Player.score, 1 + MapData.time + 100);
  EXPECT_GE(MapData.time, 17);
}

TEST_F(GameEngine, LevelWithoutTilesIsWonInItsFirstFrame) {
  gh::build({"S"});
  curr_map = 48;
  Outcome o = gh::play("");
  EXPECT_EQ(o.seq, SEQ_WON);
  EXPECT_EQ(o.polls, 3u);
  EXPECT_EQ(curr_map, 1);
}

TEST_F(GameEngine, TimerTakesASecondInTheFirstFrameAndBeepsFromFive) {
  gh::build({"S", "", "", "", "", "", "", "", "", "", "", "1"});
  std::vector<int> t(1000, -1);
  Outcome o = gh::play("", [&](uint32_t p) {
    if (p < 1000) t[p] = MapData.time;
  });
  EXPECT_EQ(t[2], 20);  // the level start and the first frame show the full limit
  EXPECT_EQ(t[3], 19);
  EXPECT_EQ(o.seq, SEQ_TIMEUP);
  // 5, 4, 3, 2, 1 and 0 each beep; the first beep comes in the frame that shows 5.
  EXPECT_EQ(gh::sfx_count(SFX_BEEP1), 6);
  uint32_t first = gh::sfx_poll(SFX_BEEP1, 0);
  ASSERT_GT(first, 0u);
  EXPECT_EQ(t[first], 6);
  EXPECT_EQ(t[first + 1], 5);
  EXPECT_EQ(Player.lives, 2);
  EXPECT_EQ(Player.flawless, 1);  // running out of time is not a fall
}

TEST_F(GameEngine, KeepLivesMakesFallsAndTimeoutsFree) {
  gh::build({"S."});
  Player.keep_lives = 1;
  EXPECT_EQ(gh::play("R").seq, SEQ_FALL);
  EXPECT_EQ(Player.lives, 3);
  gh::reset_state();
  Player.keep_lives = 1;
  gh::build({"S", "1"});
  EXPECT_EQ(gh::play("").seq, SEQ_TIMEUP);
  EXPECT_EQ(Player.lives, 3);
}

struct ClickCase {
  int x, y;
  char move;  // 0: no move
};

// The robot stands at (5, 5): picture at (64, 112), centre (72, 120).
TEST_F(GameEngine, PointerSteersByTheLongerDistance) {
  const ClickCase cases[] = {
      {72, 120, 0},   {82, 130, 0},   {62, 110, 0},   {83, 120, 'R'}, {61, 120, 'L'},
      {72, 131, 'D'}, {72, 109, 'U'}, {83, 131, 'R'}, {61, 109, 'L'}, {48, 96, 'L'},
      {47, 120, 0},   {96, 144, 'R'}, {97, 120, 0},   {72, 145, 0},   {80, 144, 'D'},
  };
  for (const ClickCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    gh::reset_state();
    gh::build({"1", "", "", "....#", "...###", "....#"});
    MapData.start_x = 5;
    MapData.start_y = 5;
    StopAt stop{12};
    gh::play("", [&](uint32_t p) {
      if (p == 2) gh::click(c.x, c.y);
      stop.fn()(p);
    });
    int ex = 5 + (c.move == 'L' ? -1 : c.move == 'R' ? 1 : 0);
    int ey = 5 + (c.move == 'U' ? -1 : c.move == 'D' ? 1 : 0);
    EXPECT_EQ(stop.x, ex);
    EXPECT_EQ(stop.y, ey);
  }
}

TEST_F(GameEngine, PointerIsIgnoredAboveThePlayfieldAndWhileMoving) {
  // Robot in row 1: its picture starts at y 48, so a click above it steers nowhere.
  gh::build({"#S#", "###", "", "", "", "", "", "", "", "", "", "1"});
  StopAt stop{12};
  gh::play("", [&](uint32_t p) {
    if (p == 2) gh::click(24, 40);
    stop.fn()(p);
  });
  EXPECT_EQ(stop.y, 1);
  EXPECT_EQ(stop.x, 2);

  gh::reset_state();
  gh::build({"S##", "###", "", "", "", "", "", "", "", "", "", "1"});
  StopAt stop2{14};
  gh::play("R", [&](uint32_t p) {
    if (p == 4) gh::click(24, 80);  // below the moving robot
    stop2.fn()(p);
  });
  EXPECT_EQ(stop2.x, 2);
  EXPECT_EQ(stop2.y, 1);
}

TEST_F(GameEngine, WarpChordWinsOnlyWhenEnabled) {
  for (int enabled = 0; enabled <= 1; enabled++) {
    SCOPED_TRACE(enabled);
    gh::reset_state();
    level_warp_activated = enabled;
    gh::build({"S", "", "", "1"});
    StopAt stop{20};
    Outcome o = gh::play("", [&](uint32_t p) {
      if (p >= 2) gh::hold(CTRL_WARP);
      stop.fn()(p);
    });
    EXPECT_EQ(o.seq, enabled ? SEQ_WON : 0);
    EXPECT_EQ(curr_map, enabled ? 2 : 1);
  }
}

struct PauseCase {
  int lives, keep, result;
  int want_lives, want_cont;  // cont is 1 from the level start sequence unless the pause changes it
  bool leaves;
};

TEST_F(GameEngine, PauseResults) {
  const PauseCase cases[] = {
      {3, 0, 1, 3, 1, false}, {3, 0, 2, 2, 2, true}, {2, 0, 2, 1, 2, true}, {1, 0, 2, 1, 1, false},
      {3, 1, 2, 2, 2, true},  {3, 0, 3, 0, 0, true}, {1, 0, 3, 0, 0, true}, {3, 1, 3, 0, 0, true},
  };
  for (int key : {SDLK_d, SDLK_RETURN}) {
    for (const PauseCase &c : cases) {
      SCOPED_TRACE(testing::Message() << "lives " << c.lives << " keep " << c.keep << " result " << c.result);
      gh::reset_state();
      gh::build({"S", "", "", "1"});
      Player.lives = c.lives;
      Player.keep_lives = c.keep;
      gh::pause_result = c.result;
      Outcome o = gh::play("", [&](uint32_t p) {
        if (p == 2) gh::press(key);
        if (p == 20) gh::quit();
      });
      EXPECT_EQ(gh::pause_calls, 1);
      EXPECT_EQ(gh::sfx_count(SFX_PAUSE), 1);
      EXPECT_EQ(Player.lives, c.want_lives);
      EXPECT_EQ(cont, c.want_cont);
      EXPECT_EQ(o.last, c.leaves ? 2u : 20u);
    }
  }
}

struct ScoreCase {
  const char *row;
  const char *moves;
  int start, want;
};

TEST_F(GameEngine, ScoreStopsGrowingAtTheLimit) {
  const ScoreCase cases[] = {
      {"S11#", "RRR", 99999, 100000},  // the first tile reaches the limit, the second adds nothing
      {"S11#", "RRR", 99998, 100000},
      {"S2#", "RR", 99999, 100001},  // the crossing addition is made in full
      {"S2#", "RR", 100000, 100000},
  };
  for (const ScoreCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << " from " << c.start);
    gh::reset_state();
    gh::build({c.row, "", "", "", "", "", "", "", "", "", "", "1"});
    Player.score = c.start;
    StopAt stop{40};
    gh::play(c.moves, stop.fn());
    EXPECT_EQ(Player.score, c.want);
  }
  // The level bonus: seconds left + 100, in full when the score is below the limit.
  gh::reset_state();
  gh::build({"S1#"});
  Player.score = 99950;
  EXPECT_EQ(gh::play("RR").seq, SEQ_WON);
  EXPECT_EQ(Player.score, 99951 + MapData.time + 100);
  gh::reset_state();
  gh::build({"S1#"});
  Player.score = 99999;
  gh::play("RR");
  EXPECT_EQ(Player.score, 100000);
}

TEST_F(GameEngine, SeventeenthDissolveIsNotShownButTheTileGoes) {
  for (int i = 0; i < DISSOLVE_SLOTS; i++) dissolve[i].frame = 0;
  for (int i = 0; i < DISSOLVE_SLOTS; i++) add_dissolve(i + 1, 12);
  add_dissolve(20, 12);
  for (int i = 0; i < DISSOLVE_SLOTS; i++) EXPECT_EQ(dissolve[i].x, i);
  // Each draw advances every slot; after 16 draws all are free again.
  for (int f = 0; f < 16; f++) draw_dissolves(screen);
  for (int i = 0; i < DISSOLVE_SLOTS; i++) EXPECT_EQ(dissolve[i].frame, 0);
}

// A level without a start cell puts the robot on the empty border cell (0, 0): it falls in
// the first play frame whatever is held, and never walks off the grid. Both with a level
// that has tiles but no start, and with the all-zero grid and record of a level that
// could not be read at all.
TEST_F(GameEngine, RobotWithoutStartCellFallsInTheFirstFrame) {
  for (int zeros = 0; zeros < 2; zeros++) {
    for (const char *held : {"", "U", "D", "L", "R"}) {
      SCOPED_TRACE(std::string(zeros ? "all zero, " : "no start, ") + "held " + held);
      gh::reset_state();
      if (!zeros) gh::build({"1#1", "#2#"});
      Outcome o = gh::play(held);
      EXPECT_EQ(o.seq, SEQ_FALL);
      EXPECT_EQ(gh::sfx_poll(SFX_EXPLODE2, 0), 2u) << "falls in the first play frame";
      EXPECT_EQ(gh::sfx_count(SFX_WALK), 0);
      EXPECT_EQ(engine_state.cx, 0);
      EXPECT_EQ(engine_state.cy, 0);
      EXPECT_EQ(Player.lives, 2);
    }
  }
}

}  // namespace
