// Level model: converting level records, preparing MapData, loading from the archive.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/main.h"
#include "core/map_data.h"
#include "platform/winksa.h"
#include "test_util.h"

namespace {

// A level file image: 240 empty records, with cells set by column x and row y (1-based).
struct LevelFile {
  std::vector<unsigned char> bytes = std::vector<unsigned char>(LEVEL_FILE_SIZE, 0);
  void set(int x, int y, int32_t start, int32_t px, int32_t py, int32_t tele) {
    unsigned char *p = &bytes[((y - 1) * MAP_W + (x - 1)) * LEVEL_RECORD_SIZE];
    int32_t v[4] = {start, px, py, tele};
    for (int i = 0; i < 4; i++)
      for (int b = 0; b < 4; b++) p[i * 4 + b] = ((uint32_t)v[i] >> (8 * b)) & 0xff;
  }
};

void load(const LevelFile &f) {
  memset(Map, 0, sizeof Map);
  ASSERT_EQ(convert_level(f.bytes.data(), (int)f.bytes.size()), 1);
  setup_map_data();
}

class MapDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Player.bonus_time = 0;
    memset(&MapData, 0, sizeof MapData);
  }
};

}  // namespace

TEST_F(MapDataTest, RecordsBecomeCellsAndTypes) {
  LevelFile f;
  f.set(1, 1, 1, 2, 1, 0);   // start flag over a double picture: solid start
  f.set(2, 1, 0, 1, 3, 0);   // column 1, row 3 marks a start too (the later one wins)
  f.set(3, 1, 0, 5, 2, 0);   // teleporter picture without its flag
  f.set(4, 1, 0, 3, 1, 7);   // solid tile with the teleporter flag
  f.set(5, 1, 0, 1, 1, -1);  // single tile, flag -1: a third teleporter end
  f.set(6, 1, 0, 6, 1, 0);   // unknown pictures are empty cells
  f.set(7, 1, 0, 0, 2, 0);
  f.set(8, 1, 0, 4, 3, 0);
  f.set(20, 12, 0, 4, 2, 0);  // arrow right in the bottom right corner
  f.set(1, 2, 0, 2, 1, 0);
  load(f);
  struct {
    int x, y, type, start, tele, pic_x, pic_y;
  } cases[] = {
      {1, 1, TILE_SOLID, 1, 0, 3, 1},  {2, 1, TILE_SOLID, 1, 0, 3, 1},  {3, 1, TILE_TELEPORT, 0, 1, 5, 2},
      {4, 1, TILE_SOLID, 0, 1, 3, 1},  {5, 1, TILE_SINGLE, 0, 1, 1, 1}, {6, 1, TILE_EMPTY, 0, 0, 6, 1},
      {7, 1, TILE_EMPTY, 0, 0, 0, 2},  {8, 1, TILE_EMPTY, 0, 0, 4, 3},  {20, 12, TILE_RIGHT, 0, 0, 4, 2},
      {1, 2, TILE_DOUBLE, 0, 0, 2, 1}, {9, 1, TILE_EMPTY, 0, 0, 0, 0},
  };
  for (auto &c : cases) {
    const MapCell &m = Map[c.y][c.x];
    EXPECT_EQ(m.type, c.type) << c.x << "," << c.y;
    EXPECT_EQ(m.start, c.start) << c.x << "," << c.y;
    EXPECT_EQ(m.teleport, c.tele) << c.x << "," << c.y;
    EXPECT_EQ(m.pic_x, c.pic_x) << c.x << "," << c.y;
    EXPECT_EQ(m.pic_y, c.pic_y) << c.x << "," << c.y;
    EXPECT_EQ(m.state, 0);
  }
  EXPECT_EQ(MapData.start_x, 2);
  EXPECT_EQ(MapData.start_y, 1);
  // Only the first two teleporter ends in reading order count.
  EXPECT_EQ(MapData.tele1_x, 3);
  EXPECT_EQ(MapData.tele1_y, 1);
  EXPECT_EQ(MapData.tele2_x, 4);
  EXPECT_EQ(MapData.tele2_y, 1);
  EXPECT_EQ(MapData.tiles_left, 2);
  // The border stays empty.
  for (int x = 0; x < MAP_COLS; x++) {
    EXPECT_EQ(Map[0][x].type, TILE_EMPTY);
    EXPECT_EQ(Map[13][x].type, TILE_EMPTY);
  }
  EXPECT_EQ(Map[12][21].type, TILE_EMPTY);
}

TEST_F(MapDataTest, NoStartAndOneTeleporterLeaveZeros) {
  LevelFile f;
  f.set(10, 5, 0, 5, 2, 0);
  load(f);
  EXPECT_EQ(MapData.start_x, 0);
  EXPECT_EQ(MapData.start_y, 0);
  EXPECT_EQ(MapData.tele1_x, 10);
  EXPECT_EQ(MapData.tele2_x, 0);
  EXPECT_EQ(MapData.tele2_y, 0);
  EXPECT_EQ(MapData.tiles_left, 0);
  EXPECT_EQ(MapData.time, 20);
}

TEST_F(MapDataTest, TimeLimitIsTheCountClampedPlusBonus) {
  struct {
    int count, bonus, want;
  } cases[] = {{0, 0, 20},   {10, 0, 20},     {20, 0, 20},     {45, 0, 45},     {99, 0, 99},
               {150, 0, 99}, {10, 999, 1019}, {45, 999, 1044}, {150, 999, 1098}};
  for (auto &c : cases) {
    LevelFile f;
    for (int i = 0; i < c.count; i++) f.set(1 + i % 20, 1 + i / 20, 0, 1 + i % 2, 1, 0);
    Player.bonus_time = c.bonus;
    load(f);
    EXPECT_EQ(MapData.tiles_left, c.count);
    EXPECT_EQ(MapData.time, c.want) << c.count << " + " << c.bonus;
  }
}

TEST_F(MapDataTest, ShortFileIsRefusedAndLongFileReadToItsRecords) {
  LevelFile f;
  f.set(20, 12, 0, 3, 1, 0);
  memset(Map, 0, sizeof Map);
  EXPECT_EQ(convert_level(f.bytes.data(), LEVEL_FILE_SIZE - 1), 0);
  EXPECT_EQ(Map[12][20].pic_x, 0);
  EXPECT_EQ(convert_level(nullptr, LEVEL_FILE_SIZE), 0);
  f.bytes.resize(LEVEL_FILE_SIZE + 16, 0xff);  // trailing bytes are ignored
  EXPECT_EQ(convert_level(f.bytes.data(), (int)f.bytes.size()), 1);
  EXPECT_EQ(Map[12][20].pic_x, 3);
  EXPECT_EQ(Map[12][21].pic_x, 0);
  EXPECT_EQ(Map[13][1].pic_x, 0);
}

TEST(MapDataNames, EntryNamesFollowTheSet) {
  char name[32];
  struct {
    int level, classic;
    const char *want;
  } cases[] = {{7, 0, "zibo-007"}, {7, 1, "lev007"}, {32, 1, "lev032"}, {33, 1, "zibo-033"}, {48, 0, "zibo-048"}};
  for (auto &c : cases) {
    level_entry_name(name, sizeof name, c.level, c.classic);
    EXPECT_STREQ(name, c.want);
  }
}

TEST(MapDataPasswords, SixtyFourDistinctWordsNoneReserved) {
  const char *reserved[] = {"AAAA", "KVEB", "PLOM", "TWIQ", "RUFD", "WOZN"};
  for (int i = 0; i < PW_COUNT; i++) {
    ASSERT_EQ(strlen(pw[i]), 4u) << i;
    for (int k = 0; k < 4; k++) EXPECT_TRUE(pw[i][k] >= 'A' && pw[i][k] <= 'Z') << i;
    for (const char *r : reserved) EXPECT_STRNE(pw[i], r);
    for (int j = 0; j < i; j++) EXPECT_STRNE(pw[i], pw[j]);
  }
}

namespace {

// Runs the test in a folder of its own with the archives opened there; the folder and the
// build's archives come back however the test ends.
struct ArchivesIn {
  char cwd[1024] = "";
  explicit ArchivesIn(const std::string &dir) {
    if (!getcwd(cwd, sizeof cwd) || chdir(dir.c_str()) != 0) abort();
    closeArchives();
    openArchives();
  }
  ~ArchivesIn() {
    closeArchives();
    if (chdir(cwd) != 0) abort();
    openArchives();
  }
};

}  // namespace

TEST_F(MapDataTest, InitMapsLoadsFromTheArchive) {
  std::string dir = make_temp_dir(false);
  LevelFile normal, classic;
  normal.set(3, 4, 1, 0, 0, 0);
  normal.set(4, 4, 0, 1, 1, 0);
  classic.set(5, 6, 1, 0, 0, 0);
  classic.set(6, 6, 0, 2, 1, 0);
  classic.set(7, 6, 0, 2, 1, 0);
  std::vector<unsigned char> short_file(LEVEL_FILE_SIZE - 16, 0);
  ASSERT_EQ(mkdir((dir + "/data").c_str(), 0755), 0);
  write_archive(dir + "/data/maps.ksa",
                {{"zibo-002.zbl", normal.bytes}, {"lev002.zbl", classic.bytes}, {"zibo-003.zbl", short_file}});
  ArchivesIn here(dir);

  Map[1][1].type = TILE_SOLID;  // left over from an earlier level
  EXPECT_NE(init_maps(2, 0), 0);
  EXPECT_EQ(Map[1][1].type, TILE_EMPTY);
  EXPECT_EQ(MapData.start_x, 3);
  EXPECT_EQ(MapData.start_y, 4);
  EXPECT_EQ(MapData.tiles_left, 1);
  EXPECT_EQ(Map[4][4].type, TILE_SINGLE);

  EXPECT_NE(init_maps(2, 1), 0);
  EXPECT_EQ(MapData.start_x, 5);
  EXPECT_EQ(MapData.tiles_left, 2);

  // Missing and short files: grid cleared, MapData kept.
  MapDataRecord before = MapData;
  EXPECT_EQ(init_maps(9, 0), 0);
  EXPECT_EQ(Map[6][6].type, TILE_EMPTY);
  EXPECT_EQ(Map[6][6].pic_x, 0);
  EXPECT_EQ(memcmp(&before, &MapData, sizeof before), 0);
  EXPECT_EQ(init_maps(3, 0), 0);
  EXPECT_EQ(LoadLevel(3, 0), 0);
  EXPECT_EQ(memcmp(&before, &MapData, sizeof before), 0);
}
