// Highscore file, insertion with name entry, and the table screen.
#include <sys/stat.h>

#include "screens/highscores.h"
#include "screens_fixture.h"

namespace {

// Fixture for these tests: each one starts from a known descending table, so a rejected or failed
// read shows up as the table staying exactly as it was.
class HighscoreTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // Scores run 600 down to 100 in steps of 100; the rejection tests check that index 0 still
    // holds 600 and "ONE" after the read.
    set_table({600, 500, 400, 300, 200, 100}, {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"});
  }
  // Writes straight into the globals high_scores and high_names. Each name slot is zeroed over 7
  // bytes before strncpy copies at most 6 characters, so every name ends in a NUL and the bytes
  // after it are zero; for example "THREE" becomes T H R E E 0 0. Both vectors must hold at least
  // six entries.
  static void set_table(std::vector<int32_t> scores, std::vector<const char *> names) {
    for (int k = 0; k < 6; k++) {
      high_scores[k] = scores[k];
      memset(high_names[k], 0, 7);
      strncpy(high_names[k], names[k], 6);
    }
  }
  // Builds the expected file bytes: the scores as 4-byte little-endian values, then each name as a
  // 7-byte field. With six of each that is 24 + 42 = 66 bytes. For example 9000 = 0x2328 is
  // written as 28 23 00 00.
  static std::vector<unsigned char> file_image(const std::vector<int32_t> &scores,
                                               const std::vector<std::string> &fields) {
    std::vector<unsigned char> out;
    for (int32_t s : scores)
      for (int b = 0; b < 4; b++) out.push_back((unsigned char)((uint32_t)s >> (8 * b)));
    for (const std::string &f : fields) {
      std::string field = f;
      // Shorter names are padded with NULs and longer ones are cut to 7 bytes, so a 7-character
      // name fills its field with no NUL at all.
      field.resize(7, '\0');
      out.insert(out.end(), field.begin(), field.end());
    }
    return out;
  }
  // Returns true when the name equals one of the score_names entries, the handles that name entry
  // falls back on.
  static bool is_handle(const char *name) {
    for (const char *h : score_names)
      if (strcmp(h, name) == 0) return true;
    return false;
  }
};

// Files of 0, 65 and 67 bytes must all be rejected without touching the table. Resizing drops the
// last byte for 65 and appends an 'x' for 67.
TEST_F(HighscoreTest, ReadAcceptsOnly66Bytes) {
  std::vector<unsigned char> good = file_image({9000, 800, -70, 6, 5, 4}, {"ALPHA", "B", "", "D D", "E", "FFFFFF"});
  for (size_t size : {0, 65, 67}) {
    std::vector<unsigned char> bad = good;
    bad.resize(size, 'x');
    write_bytes("zibo.hi", bad);
    read_highscores();
    EXPECT_EQ(high_scores[0], 600) << size;
    EXPECT_STREQ(high_names[0], "ONE") << size;
  }
  // The exact 66-byte image is then accepted, including a negative score, an empty name and a name
  // that fills all six characters.
  write_bytes("zibo.hi", good);
  read_highscores();
  const int32_t want[6] = {9000, 800, -70, 6, 5, 4};
  const char *names[6] = {"ALPHA", "B", "", "D D", "E", "FFFFFF"};
  for (int k = 0; k < 6; k++) {
    EXPECT_EQ(high_scores[k], want[k]);
    EXPECT_STREQ(high_names[k], names[k]);
  }
}

TEST_F(HighscoreTest, MissingFileLeavesTheTable) {
  read_highscores();
  EXPECT_EQ(high_scores[5], 100);
  EXPECT_STREQ(high_names[5], "SIX");
}

// The first field holds seven 'A's and no NUL; the read keeps six of them, so the seventh byte
// never runs into the name.
TEST_F(HighscoreTest, NameFieldWithoutNulIsCutAtSix) {
  std::vector<unsigned char> img = file_image({6, 5, 4, 3, 2, 1}, {"AAAAAAA", "BB", "CC", "DD", "EE", "FF"});
  write_bytes("zibo.hi", img);
  read_highscores();
  EXPECT_STREQ(high_names[0], "AAAAAA");
  EXPECT_STREQ(high_names[1], "BB");
}

TEST_F(HighscoreTest, WriteKeepsThe66ByteLayoutAndRoundTrips) {
  // Large, zero and negative scores are used, down to -2000000000, near the lower int32 limit.
  set_table({123456, 70000, 5, 0, -1, -2000000000}, {"ZIBO", "AB    ", "", "X", "MARVOK", "Q"});
  // Bytes after a name's NUL are written as they are in memory.
  high_names[3][3] = ' ';
  write_highscores();
  std::vector<unsigned char> img = read_bytes("zibo.hi");
  ASSERT_EQ(img.size(), 66u);
  std::vector<unsigned char> want =
      file_image({123456, 70000, 5, 0, -1, -2000000000}, {"ZIBO", "AB    ", "", "X", "MARVOK", "Q"});
  // The byte's offset in the image is 24 score bytes, plus 3 fields of 7 before name 3, plus 3
  // into that field: 24 + 21 + 3 = 48.
  want[24 + 3 * 7 + 3] = ' ';
  EXPECT_EQ(img, want);
  // The table is overwritten with ones and empty names, so every value checked next has to come
  // from the file.
  set_table({1, 1, 1, 1, 1, 1}, {"", "", "", "", "", ""});
  read_highscores();
  EXPECT_EQ(high_scores[0], 123456);
  EXPECT_EQ(high_scores[5], -2000000000);
  // Trailing blanks survive the round trip because names are stored as they are, not trimmed.
  EXPECT_STREQ(high_names[1], "AB    ");
  EXPECT_STREQ(high_names[4], "MARVOK");
}

TEST_F(HighscoreTest, WriteReplacesTheFileAtomically) {
  // The old file holds 'k' bytes, so a replacement shows in byte 0. That byte becomes the low byte
  // of 600 (0x258), which is 0x58.
  write_bytes("zibo.hi", std::vector<unsigned char>(66, 'k'));
  write_highscores();
  EXPECT_EQ(read_bytes("zibo.hi").size(), 66u);
  EXPECT_NE(read_bytes("zibo.hi")[0], 'k');
  struct stat st;
  // stat fails when the path does not exist, so a nonzero result means the temporary file was
  // renamed or removed.
  EXPECT_NE(stat("zibo.hi.tmp", &st), 0) << "no temporary file is left behind";

  // When no temporary file can be made, the table is written in place.
  ASSERT_EQ(mkdir("zibo.hi.tmp", 0700), 0);
  high_scores[0] = 999999;
  write_highscores();
  std::vector<unsigned char> now = read_bytes("zibo.hi");
  ASSERT_EQ(now.size(), 66u);
  // Only the low three bytes are compared: 999999 = 0x0F423F fits in 24 bits, and the bytes 3F 42
  // 0F rebuild it little-endian.
  EXPECT_EQ(now[0] | now[1] << 8 | now[2] << 16, 999999);
  // The directory is removed so later tests can create zibo.hi.tmp again.
  rmdir("zibo.hi.tmp");
}

TEST_F(HighscoreTest, RemoveDeletesOnlyTheFile) {
  write_highscores();
  remove_highscores();
  struct stat st;
  EXPECT_NE(stat("zibo.hi", &st), 0);
  // Removing the file leaves the in-memory table as it was.
  EXPECT_EQ(high_scores[0], 600);
  remove_highscores();  // nothing there: no harm
}

// check_highscore returns the 1-based rank the score takes, or 0 when it does not enter. A score
// of 100 equals the sixth entry and still gets 0, so a score must beat the sixth to enter. 600
// ties the first and lands below it at rank 2. The old sixth entry drops off.
TEST_F(HighscoreTest, InsertionShiftsAndTiesGoBelow) {
  struct {
    int32_t score;
    int rank;
    std::vector<int32_t> scores;
    std::vector<std::string> names;  // "*" for the new entry
  } cases[] = {
      {100, 0, {600, 500, 400, 300, 200, 100}, {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"}},
      {50, 0, {600, 500, 400, 300, 200, 100}, {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"}},
      {101, 6, {600, 500, 400, 300, 200, 101}, {"ONE", "TWO", "THREE", "FOUR", "FIVE", "*"}},
      {600, 2, {600, 600, 500, 400, 300, 200}, {"ONE", "*", "TWO", "THREE", "FOUR", "FIVE"}},
      {601, 1, {601, 600, 500, 400, 300, 200}, {"*", "ONE", "TWO", "THREE", "FOUR", "FIVE"}},
      {350, 4, {600, 500, 400, 350, 300, 200}, {"ONE", "TWO", "THREE", "*", "FOUR", "FIVE"}},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.score);
    set_table({600, 500, 400, 300, 200, 100}, {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"});
    // The script types "NEW" then Return, which the name entry pads to "NEW   ". Scores that do
    // not enter leave the script unused.
    script("key n\nwait 1\nkey e\nwait 1\nkey w\nwait 1\nkey return\n");
    EXPECT_EQ(check_highscore(c.score), c.rank);
    for (int k = 0; k < 6; k++) {
      EXPECT_EQ(high_scores[k], c.scores[k]) << k;
      EXPECT_STREQ(high_names[k], c.names[k] == "*" ? "NEW   " : c.names[k].c_str()) << k;
    }
  }
  // Only the four entering scores report an event, and blanks in the name show as underscores in
  // the event text.
  std::vector<std::string> want = {"highscore 6 101 NEW___", "highscore 2 600 NEW___", "highscore 1 601 NEW___",
                                   "highscore 4 350 NEW___"};
  EXPECT_EQ(events("highscore"), want);
}

// enter_highscore(2) edits high_names[2] under the script and leaves the result there.
TEST_F(HighscoreTest, NameEntryRules) {
  struct {
    const char *name, *script, *result;  // result "?" : a default handle
    int quit;
  } cases[] = {
      {"untouched name gets a default handle", "key return\n", "?", 0},
      {"a typed blank alone still gets a handle", "key space\nwait 1\nkey return\n", "?", 0},
      {"typed name is padded with blanks", "key a\nwait 1\nkey b\nwait 1\nkey return\n", "AB    ", 0},
      {"digits and blanks are typed", "key 7\nwait 1\nkey space\nwait 1\nkey q\nwait 1\nkey return\n", "7 Q   ", 0},
      {"characters outside the set are ignored", "key -\nwait 1\nkey .\nwait 1\nkey a\nwait 1\nkey return\n", "A     ",
       0},
      {"typing stops after six",
       "key a\nwait 1\nkey b\nwait 1\nkey c\nwait 1\nkey d\nwait 1\nkey e\nwait 1\n"
       "key f\nwait 1\nkey g\nwait 1\nkey return\n",
       "ABCDEF", 0},
      {"backspace removes the last typed", "key a\nwait 1\nkey b\nwait 1\nkey backspace\nwait 1\nkey return\n",
       "A     ", 0},
      {"backspace at the end blanks the sixth",
       "key a\nwait 1\nkey b\nwait 1\nkey c\nwait 1\nkey d\nwait 1\n"
       "key e\nwait 1\nkey f\nwait 1\nkey backspace\nwait 1\nkey z\n"
       "wait 1\nkey return\n",
       "ABCDEZ", 0},
      {"backspace at 0 removes the first",
       "key a\nwait 1\nkey b\nwait 1\nclick 116 205\nwait 1\n"
       "key backspace\nwait 1\nkey return\n",
       "B     ", 0},
      {"up on A gives 9", "key a\nwait 1\nkey left\nwait 6\nkey up\nwait 1\nkey return\n", "9     ", 0},
      {"up on the blank gives Z", "key up\nwait 1\nkey return\n", "Z     ", 0},
      {"down on the blank gives 0", "key down\nwait 1\nkey return\n", "0     ", 0},
      {"down on Z gives a blank",
       "key z\nwait 1\nkey x\nwait 1\nkey left\nwait 6\nkey left\nwait 6\n"
       "key down\nwait 1\nkey return\n",
       " X    ", 0},
      {"down on 9 gives A", "key 9\nwait 1\nkey left\nwait 6\nkey down\nwait 1\nkey return\n", "A     ", 0},
      {"held directions act every 6 frames", "hold down\nwait 7\nrelease down\nwait 1\nkey return\n", "1     ", 0},
      {"a click on a letter moves the cursor, a re-click advances it",
       "key a\nwait 1\nkey b\nwait 1\nclick 116 205\nwait 1\nclick 120 220\nwait 1\nkey return\n", "BB    ", 0},
      {"a click outside the band ends the entry as it is", "key a\nwait 1\nclick 10 10\nwait 5\n", "A     ", 0},
      {"a click above the name ends it too", "key a\nwait 1\nclick 130 180\nwait 5\n", "A     ", 0},
      {"quit keeps the name as typed", "key a\nwait 1\n", "A     ", 1},
      {"quit on an untouched name keeps the blanks", "", "      ", 1},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    quit_zibo = 0;
    high_scores[2] = 4242;
    script(c.script);
    enter_highscore(2);
    // Any of the default handles is accepted here, since the test does not fix which one is
    // chosen.
    if (strcmp(c.result, "?") == 0) {
      EXPECT_TRUE(is_handle(high_names[2])) << "[" << high_names[2] << "]";
    } else {
      EXPECT_STREQ(high_names[2], c.result);
    }
    // Scripts with no Return or ending click run out, which scripted input reports as a quit, so
    // quit_zibo becomes 1.
    EXPECT_EQ(quit_zibo, c.quit);
  }
}

// Each handle must be 3 to 6 characters drawn from capitals, '7' and '.'. Repeats in the array are
// counted once, and 21 different handles are required.
TEST(HighscoreHandles, TwentyOneDistinctHandlesInTheirAlphabet) {
  std::vector<std::string> distinct;
  for (const char *h : score_names) {
    ASSERT_NE(h, nullptr);
    std::string s = h;
    EXPECT_GE(s.size(), 3u) << s;
    EXPECT_LE(s.size(), 6u) << s;
    EXPECT_EQ(s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ7."), std::string::npos) << s;
    if (std::find(distinct.begin(), distinct.end(), s) == distinct.end()) distinct.push_back(s);
  }
  EXPECT_EQ(distinct.size(), 21u);
}

TEST_F(HighscoreTest, TableClosesOnAControlOrAfter30Seconds) {
  got_highscore = 2;
  // Waits cover the frame they start on, so the click lands on frame 5 and key left on frame 10.
  // Only the key closes the table.
  script("wait 4\nclick 100 100\nwait 5\nkey left\nwait 3\n");
  show_highscores();
  EXPECT_EQ(plat_frame(), 10u) << "a click does not close it, a key does";
  EXPECT_EQ(got_highscore, 0);

  got_highscore = 4;
  // The wait outlasts the 30 s limit, so the screen closes on its own between 30000 and 30100 ms
  // of virtual time, with the script not yet run out.
  script("wait 2000\n");
  uint32_t start = plat_ticks();
  show_highscores();
  EXPECT_EQ(got_highscore, 0);
  EXPECT_GE(plat_ticks() - start, 30000u);
  EXPECT_LT(plat_ticks() - start, 30100u);
  EXPECT_EQ(quit_zibo, 0);
}

}  // namespace
