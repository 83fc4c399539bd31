// Every shipped level played through the real engine from its shipped solution.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "game_harness.h"
#include "level_src.h"  // the level sources' own reader (text form -> the record file)

namespace {

struct Shipped {
  std::string path;
  int number;
  int classic;
};

std::vector<Shipped> shipped_levels(void) {
  std::vector<Shipped> out;
  const char *sets[2] = {"normal", "classic"};
  for (int classic = 0; classic < 2; classic++) {
    std::string dir = source_dir() + "/assets/levels/" + sets[classic];
    DIR *d = opendir(dir.c_str());
    if (!d) continue;
    while (struct dirent *e = readdir(d)) {
      std::string name = e->d_name;
      int n = 0;
      if (name.size() < 4 || name.substr(name.size() - 4) != ".txt") continue;
      if (sscanf(name.c_str(), classic ? "lev%d.txt" : "zibo-%d.txt", &n) != 1) continue;
      out.push_back({dir + "/" += name, n, classic});
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end(), [](const Shipped &a, const Shipped &b) {
    return a.classic != b.classic ? a.classic < b.classic : a.number < b.number;
  });
  return out;
}

// Loads the level into the grid through the game's own conversion, as init_maps does.
bool load(const Shipped &lv, LevelSource *src) {
  std::string err;
  if (!load_level_source(lv.path.c_str(), src, &err)) {
    ADD_FAILURE() << lv.path << ": " << err;
    return false;
  }
  static unsigned char bytes[LV_FILE_SIZE];
  level_to_bytes(*src, bytes);
  memset(Map, 0, sizeof Map);
  if (!convert_level(bytes, LV_FILE_SIZE)) return false;
  setup_map_data();
  curr_map = lv.number;
  classic_mode = lv.classic;
  maxmap = lv.classic ? 32 : 48;
  return true;
}

TEST(GameLevels, EveryShippedSolutionWinsWithoutLosingALife) {
  std::vector<Shipped> levels = shipped_levels();
  ASSERT_FALSE(levels.empty());
  for (const Shipped &lv : levels) {
    SCOPED_TRACE(lv.path);
    gh::reset_state();
    LevelSource src;
    if (!load(lv, &src)) continue;
    ASSERT_FALSE(src.solution.empty());
    gh::Outcome o = gh::play(src.solution);
    EXPECT_EQ(o.seq, SEQ_WON);
    EXPECT_EQ(MapData.tiles_left, 0);
    EXPECT_EQ(Player.lives, 4);  // 3 and the flawless bonus: no life lost on the way
    EXPECT_EQ(curr_map, lv.number == maxmap ? 1 : lv.number + 1);
  }
}

// Without its last move no solution wins: the robot falls (often when the last tile gives
// way under it) or the time runs out.
TEST(GameLevels, TruncatedSolutionFallsOrTimesOut) {
  std::vector<Shipped> levels = shipped_levels();
  ASSERT_FALSE(levels.empty());
  for (const Shipped &lv : levels) {
    SCOPED_TRACE(lv.path);
    gh::reset_state();
    LevelSource src;
    if (!load(lv, &src) || src.solution.empty()) continue;
    gh::Outcome o = gh::play(src.solution.substr(0, src.solution.size() - 1));
    EXPECT_TRUE(o.seq == SEQ_FALL || o.seq == SEQ_TIMEUP) << "outcome " << o.seq;
    EXPECT_EQ(Player.lives, 2);
  }
}

}  // namespace
