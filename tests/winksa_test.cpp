// Resource archives: table reading, look-up rules and damaged archives.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include "platform/winksa.h"
#include "test_util.h"

namespace {

std::vector<unsigned char> bytes_of(const std::string &s) { return std::vector<unsigned char>(s.begin(), s.end()); }

// Each test runs in a fresh temporary folder with an empty data/ beside it, which is where
// openArchives finds gfx.ksa, sfx.ksa and maps.ksa as slots 0, 1 and 2.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[1024];
    // The starting folder is kept so that TearDown can leave the temporary folder before deleting
    // it.
    old_dir_ = getcwd(buf, sizeof buf);
    dir_ = make_temp_dir(true);
    mkdir("data", 0755);
  }
  void TearDown() override {
    // The archives are global, so they are closed here; otherwise the next test would see this
    // test's open files and tables.
    closeArchives();
    if (chdir(old_dir_.c_str()) != 0) abort();
    system(("rm -rf '" + dir_ + "'").c_str());
  }
  // Returns the entry's bytes as a string, or "<null>" when loadKSAFile gives nothing. The buffer
  // belongs to the caller and is freed here, and *size is written only on success.
  std::string load(int index, const char *name, const char *ext, int *size = nullptr) {
    int n = -1;
    unsigned char *d = loadKSAFile(index, name, ext, &n);
    if (!d) return "<null>";
    std::string s((char *)d, (size_t)n);
    free(d);
    if (size) *size = n;
    return s;
  }
  std::string old_dir_, dir_;
};

// The key is name + "." + ext, matched exactly: "walk" misses "Walk.wav". Slot 1 has no file here,
// and slot 7 is outside the archive slots; both give null.
TEST_F(ArchiveTest, LoadsEntriesByExactName) {
  write_archive("data/gfx.ksa", {{"zibo-tiles-1.bmp", bytes_of("tiles")},
                                 {"Walk.wav", bytes_of("upper")},
                                 {"dup.bmp", bytes_of("first")},
                                 {"dup.bmp", bytes_of("second")}});
  openArchives();
  int n = 0;
  EXPECT_EQ(load(0, "zibo-tiles-1", "bmp", &n), "tiles");
  EXPECT_EQ(n, 5);
  EXPECT_EQ(load(0, "walk", "wav"), "<null>");  // letter case counts
  EXPECT_EQ(load(0, "Walk", "wav"), "upper");
  EXPECT_EQ(load(0, "dup", "bmp"), "first");  // the first of two equal names wins
  EXPECT_EQ(load(0, "missing", "bmp"), "<null>");
  EXPECT_EQ(load(1, "zibo-tiles-1", "bmp"), "<null>");  // no sfx archive here
  EXPECT_EQ(load(7, "zibo-tiles-1", "bmp"), "<null>");
}

// With 256 entries the count no longer fits in one byte. e255 is the last entry, so it loads only
// if the whole table was read; its data is "1785" (255 * 7).
TEST_F(ArchiveTest, EntryCountFromFourthByte) {
  write_archive("data/maps.ksa", {{"one.zbl", bytes_of("1")}});
  std::vector<TestEntry> many;
  for (int i = 0; i < 256; i++) many.push_back({"e" + std::to_string(i) + ".bmp", bytes_of(std::to_string(i * 7))});
  write_archive("data/gfx.ksa", many);
  openArchives();
  EXPECT_EQ(ksa_count[2], 1);
  EXPECT_EQ(ksa_count[0], 256);
  EXPECT_EQ(load(0, "e255", "bmp"), std::to_string(255 * 7));
  EXPECT_EQ(load(2, "one", "zbl"), "1");
}

// A 32-byte name field without a terminating NUL is stored cut to 31 characters. So a key matches
// only up to 31 characters: 27 + ".mod" is 31, while 28 + ".mod" is 32 and can never match.
TEST_F(ArchiveTest, NameFieldOf32CharactersReadsAs31) {
  std::string full32(32, 'n');
  write_archive("data/gfx.ksa", {{full32, bytes_of("x")}});
  openArchives();
  EXPECT_EQ(strlen(ksa_header[0][0].name), 31u);
  // A key of 31 characters can match: "nnn...n" (27) + ".bmp".
  write_archive("data/sfx.ksa", {{std::string(27, 'a') + ".mod", bytes_of("ok")}});
  closeArchives();
  openArchives();
  EXPECT_EQ(load(1, std::string(27, 'a').c_str(), "mod"), "ok");
  EXPECT_EQ(load(1, std::string(28, 'a').c_str(), "mod"), "<null>");  // key of 32: no match
}

// The sfx file begins with another format's signature, so it is closed again. The missing gfx
// archive leaves both its file and its table null.
TEST_F(ArchiveTest, MissingOrForeignArchiveStaysEmpty) {
  write_bytes("data/sfx.ksa", bytes_of("PK\x03\x04 not ours"));
  openArchives();
  EXPECT_EQ(ksa_file[0], nullptr);
  EXPECT_EQ(ksa_header[0], nullptr);
  EXPECT_EQ(ksa_file[1], nullptr);  // closed after the bad signature
  EXPECT_EQ(load(1, "x", "wav"), "<null>");
  EXPECT_EQ(load(0, "x", "bmp"), "<null>");
}

// closeID closes only the file and keeps the table, and the next load reopens the file. closeKSA
// also drops the table and the count. loadKSAHeader returns 0 on success and 1 when the slot has
// no archive.
TEST_F(ArchiveTest, CloseIdReopensWithoutReadingTableAgain) {
  write_archive("data/sfx.ksa", {{"intro.mod", bytes_of("music")}});
  openArchives();
  KSAEntry *table = ksa_header[1];
  EXPECT_EQ(closeID(1), 0);
  EXPECT_EQ(ksa_file[1], nullptr);
  EXPECT_EQ(closeID(1), 0);  // nothing open
  EXPECT_EQ(load(1, "intro", "mod"), "music");
  EXPECT_NE(ksa_file[1], nullptr);
  EXPECT_EQ(ksa_header[1], table);
  closeKSA(1);
  EXPECT_EQ(ksa_header[1], nullptr);
  EXPECT_EQ(ksa_count[1], 0);
  EXPECT_EQ(loadKSAHeader(1), 0);  // reads the table again on demand
  EXPECT_EQ(loadKSAHeader(1), 0);
  EXPECT_EQ(loadKSAHeader(3), 1);  // a slot without an archive
}

// Layout used below: a 4-byte head, then 44-byte entries whose offset, size and packed size sit at
// bytes 32, 36 and 40. With two entries the table ends at 4 + 88, where entry a's stream begins.
// set32 writes little-endian.
TEST_F(ArchiveTest, DamagedArchivesNeverReadOutsideBuffers) {
  std::string payload(5000, 'z');
  write_archive("data/gfx.ksa", {{"a.bmp", bytes_of(payload)}, {"b.bmp", bytes_of("bee")}});
  std::vector<unsigned char> good = read_bytes("data/gfx.ksa");
  auto set32 = [](std::vector<unsigned char> &v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; i++) v[at + i] = (unsigned char)(x >> (8 * i));
  };
  struct Case {
    const char *what;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"table cut short", std::vector<unsigned char>(good.begin(), good.begin() + 60)});
  cases.push_back({"entry cut short", std::vector<unsigned char>(good.begin(), good.begin() + 4 + 88 + 20)});
  std::vector<unsigned char> v = good;
  set32(v, 4 + 32, 0xFFFFFFF0u);  // offset past the end
  cases.push_back({"offset past end", v});
  v = good;
  set32(v, 4 + 36, 0xFFFFFFFFu);  // size of 4 GiB
  cases.push_back({"size 4 GiB", v});
  v = good;
  set32(v, 4 + 36, 4000);  // stream unpacks to more than size
  cases.push_back({"size too small", v});
  v = good;
  set32(v, 4 + 36, 6000);  // stream unpacks to less than size
  cases.push_back({"size too large", v});
  v = good;
  set32(v, 4 + 40, 0xFFFFFFFFu);  // packed size of 4 GiB
  cases.push_back({"packed size 4 GiB", v});
  v = good;
  v[4 + 88 + 10] ^= 0xFF;  // damage the stream of entry a
  cases.push_back({"damaged stream", v});
  for (const Case &c : cases) {
    closeArchives();
    write_bytes("data/gfx.ksa", c.bytes);
    openArchives();
    // Only the first 8 characters are compared, so a failed case prints a short message instead of
    // the 5000-byte payload.
    EXPECT_EQ(load(0, "a", "bmp").substr(0, 8), "<null>") << c.what;
  }
  // Entry b is untouched by the per-entry damage and still loads.
  closeArchives();
  // cases[2] damages only entry a's offset, so entry b's record and stream are untouched.
  write_bytes("data/gfx.ksa", cases[2].bytes);
  openArchives();
  EXPECT_EQ(load(0, "b", "bmp"), "bee");
}

// uncompressKSA returns zlib's status and writes the unpacked length (17 here) into *olen. A
// 4-byte output buffer gives Z_BUF_ERROR.
TEST(Uncompress, ReportsStatusAndLength) {
  const char *text = "hello hello hello";
  unsigned char packed[64];
  uLongf plen = sizeof packed;
  compress(packed, &plen, (const Bytef *)text, strlen(text));
  unsigned char out[64];
  unsigned long olen = sizeof out;
  EXPECT_EQ(uncompressKSA(out, &olen, packed, plen), Z_OK);
  EXPECT_EQ(olen, strlen(text));
  unsigned long small = 4;
  EXPECT_EQ(uncompressKSA(out, &small, packed, plen), Z_BUF_ERROR);
}

}  // namespace
