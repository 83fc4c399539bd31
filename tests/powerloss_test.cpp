// Power loss while saving: the game is killed with SIGKILL at seeded random points of its
// file writing (before or after any call that creates, writes, flushes, closes or renames
// a file), and after every kill zibo.cfg and zibo.hi must each be the complete old file
// or the complete new one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

typedef std::vector<unsigned char> Bytes;

std::string shim(void) { return build_dir() + "/tests/powerloss/libzibo_savekill.so"; }

// The old files: a settings file in another order than the game writes it, and a
// highscore table whose names fill all seven bytes (the game writes them cut to six).
void write_old_files(const std::string &dir) {
  std::ofstream(dir + "/zibo.cfg") << "# saved by hand\nsfx_volume=30\nmus_volume=40\nlast_pw=ABCD\nk_pause=p\n";
  Bytes hi(66, 0);
  for (int k = 0; k < 6; k++) {
    hi[4 * k] = (unsigned char)(250 - 20 * k);
    memcpy(&hi[24 + 7 * k], "ABCDEFG", 7);
  }
  write_bytes(dir + "/zibo.hi", hi);
}

// Runs the game on a quit script with the shim; extra holds the shim's settings.
int run(const std::string &dir, const std::string &extra) {
  std::string env = "LD_PRELOAD='" + shim() +
                    "' ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:verify_asan_link_order=0\" ZIBO_SCRIPT=quit.txt " + extra;
  std::string out;
  return run_game(dir, env, "", &out);
}

TEST(PowerLoss, EverySaveIsTheOldOrTheNewFile) {
  std::string dir = make_temp_dir(false);
  ASSERT_EQ(system(("ln -s '" + build_dir() + "/data' '" + dir + "/data'").c_str()), 0);
  std::ofstream(dir + "/quit.txt") << "wait 3\nquit\n";

  // A full run gives the new files and the number of calls there are to kill at.
  write_old_files(dir);
  Bytes old_cfg = read_bytes(dir + "/zibo.cfg"), old_hi = read_bytes(dir + "/zibo.hi");
  ASSERT_EQ(run(dir, "ZIBO_KILL_COUNT=count.txt"), 0);
  Bytes new_cfg = read_bytes(dir + "/zibo.cfg"), new_hi = read_bytes(dir + "/zibo.hi");
  ASSERT_NE(new_cfg, old_cfg);
  ASSERT_NE(new_hi, old_hi);
  ASSERT_EQ(new_hi.size(), 66u);
  long calls = 0;
  std::ifstream(dir + "/count.txt") >> calls;
  ASSERT_GT(calls, 4);

  const char *runs_env = getenv("ZIBO_POWERLOSS_RUNS");
  int runs = runs_env ? atoi(runs_env) : 40;
  std::mt19937 rng(20261215);
  int killed = 0, old_seen = 0, new_seen = 0;
  for (int i = 0; i < runs; i++) {
    long at = std::uniform_int_distribution<long>(1, calls)(rng);
    bool after = rng() & 1;
    SCOPED_TRACE(testing::Message() << "kill " << (after ? "after" : "before") << " call " << at << " of " << calls);
    write_old_files(dir);
    int status = run(dir, std::string(after ? "ZIBO_KILL_AFTER=" : "ZIBO_KILL_AT=") + std::to_string(at));
    killed += status == -1 || status == 128 + 9;
    Bytes cfg = read_bytes(dir + "/zibo.cfg"), hi = read_bytes(dir + "/zibo.hi");
    EXPECT_TRUE(cfg == old_cfg || cfg == new_cfg) << std::string(cfg.begin(), cfg.end());
    EXPECT_TRUE(hi == old_hi || hi == new_hi) << hi.size() << " bytes";
    old_seen += cfg == old_cfg;
    new_seen += cfg == new_cfg;
  }
  // The kills did land, and on both sides of the save.
  EXPECT_GT(killed, runs / 2);
  if (runs >= 20) {
    EXPECT_GT(old_seen, 0);
    EXPECT_GT(new_seen, 0);
  }
  // Whatever a kill left behind, the next save goes through.
  write_old_files(dir);
  ASSERT_EQ(run(dir, ""), 0);
  EXPECT_EQ(read_bytes(dir + "/zibo.cfg"), new_cfg);
  EXPECT_EQ(read_bytes(dir + "/zibo.hi"), new_hi);
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
