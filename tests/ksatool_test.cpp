// ksatool: pack, list, cat and extract round trip, and its refusals.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <sstream>
#include <string>

#include "io/io.h"
#include "test_util.h"

namespace {

// Runs a ksatool command line; its standard output in *out, its errors dropped.
int run(const std::string &cmd, std::string *out = nullptr) { return io_run(cmd + " 2>/dev/null", out); }

// The path is quoted and prefixed with ZIBO_RUN_PREFIX, like the other tool runs.
std::string tool() { return ZIBO_RUN_PREFIX "'" + build_dir() + "/ksatool'"; }

TEST(Ksatool, PackListCatExtractRoundTrip) {
  std::string dir = make_temp_dir(false);
  mkdir((dir + "/data").c_str(), 0755);
  // 70000 bytes exceed what 16 bits can hold, so the listed size checks a wider field.
  std::vector<unsigned char> big(70000);
  for (size_t i = 0; i < big.size(); i++) big[i] = (unsigned char)(i * 7 + i / 300);
  write_bytes(dir + "/walk.wav", big);
  write_bytes(dir + "/lev001.zbl", {1, 2, 3});
  // An empty file must round trip as a zero-length entry.
  write_bytes(dir + "/empty.bmp", {});
  std::string cd = "cd '" + dir + "' && ";
  ASSERT_EQ(run(cd + tool() + " pack data/sfx.ksa walk.wav lev001.zbl empty.bmp"), 0);
  std::string listing;
  ASSERT_EQ(run(cd + tool() + " list data/sfx.ksa", &listing), 0);
  std::istringstream lines(listing);
  std::string name;
  unsigned size, packed, offset;
  // Each listing line gives the name, size, packed size and offset.
  lines >> name >> size >> packed >> offset;
  EXPECT_EQ(name, "walk.wav");
  EXPECT_EQ(size, 70000u);
  // The expected first offset follows a 4-byte header and 44 bytes per entry for the three
  // entries: 4 + 132 = 136.
  EXPECT_EQ(offset, 4u + 3 * 44);
  lines >> name >> size >> packed >> offset;
  EXPECT_EQ(name, "lev001.zbl");
  EXPECT_EQ(size, 3u);
  std::string cat;
  // cat takes an archive number, a name and an extension; 1 reads data/sfx.ksa under the working
  // folder.
  ASSERT_EQ(run(cd + tool() + " cat 1 walk wav", &cat), 0);
  EXPECT_EQ(std::vector<unsigned char>(cat.begin(), cat.end()), big);
  EXPECT_EQ(run(cd + tool() + " cat 1 Walk wav", &cat), 1);  // loader rules: case counts
  EXPECT_EQ(cat, "");
  EXPECT_EQ(run(cd + tool() + " cat 0 walk wav"), 1);  // no gfx archive here
  ASSERT_EQ(run(cd + tool() + " extract data/sfx.ksa out"), 0);
  EXPECT_EQ(read_bytes(dir + "/out/walk.wav"), big);
  EXPECT_EQ(read_bytes(dir + "/out/lev001.zbl"), (std::vector<unsigned char>{1, 2, 3}));
  struct stat st;
  // Extraction must still create the empty file, with size 0.
  EXPECT_EQ(stat((dir + "/out/empty.bmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
}

TEST(Ksatool, PackRefusesAndLeavesNoArchive) {
  std::string dir = make_temp_dir(false);
  std::string cd = "cd '" + dir + "' && ";
  write_bytes(dir + "/ok.bin", {1});
  // A 32-character name is refused; 31 is the longest accepted, as checked below.
  std::string long_name = std::string(32, 'n');
  write_bytes(dir + "/" + long_name, {1});
  std::string many;
  // 257 names on one command line.
  for (int i = 0; i < 257; i++) many += " ok.bin";
  struct {
    std::string args;
  } cases[] = {{""}, {" ok.bin missing.bin"}, {" " + long_name}, {many}};
  for (auto &c : cases) {
    // Every refused pack must exit 2 and leave neither the archive nor its .tmp file.
    EXPECT_EQ(run(cd + tool() + " pack a.ksa" + c.args), 2) << c.args.substr(0, 40);
    struct stat st;
    EXPECT_NE(stat((dir + "/a.ksa").c_str(), &st), 0);
    EXPECT_NE(stat((dir + "/a.ksa.tmp").c_str(), &st), 0);
  }
  // 31 characters is the longest name that fits.
  write_bytes(dir + "/" + std::string(31, 'm'), {1});
  EXPECT_EQ(run(cd + tool() + " pack a.ksa " + std::string(31, 'm')), 0);
}

}  // namespace
