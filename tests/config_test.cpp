// Configuration file: the reader's scan rules, the writer's lines, the file layer.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "core/main.h"
#include "platform/gfx.h"
#include "platform/init.h"
#include "system/config.h"
#include "system/control.h"
#include "system/sound.h"
#include "test_util.h"

namespace {

// Every global the configuration file carries, for whole-state comparisons.
struct Saved {
  // Music and effect volumes and the theme index, copied from music_volume, sound_volume and
  // gfx_scheme by current().
  int32_t mus, sfx, scheme;
  std::string pw;
  int32_t keys[6], joys[6];
  int32_t flags, resampling, rdepth, rdelay, bamount, brange, sdepth, sdelay;

  // The two button arrays are compared with memcmp over all six slots, so a binding that lands in
  // the wrong slot counts as a difference even when the same codes are present.
  bool operator==(const Saved &o) const {
    return mus == o.mus && sfx == o.sfx && scheme == o.scheme && pw == o.pw && !memcmp(keys, o.keys, sizeof keys) &&
           !memcmp(joys, o.joys, sizeof joys) && flags == o.flags && resampling == o.resampling && rdepth == o.rdepth &&
           rdelay == o.rdelay && bamount == o.bamount && brange == o.brange && sdepth == o.sdepth && sdelay == o.sdelay;
  }
};

// Prints every field, so a failed EXPECT_EQ between two Saved values shows which setting differs.
std::ostream &operator<<(std::ostream &os, const Saved &s) {
  os << "mus " << s.mus << " sfx " << s.sfx << " scheme " << s.scheme << " pw [" << s.pw << "] keys";
  for (int k : s.keys) os << " " << k;
  os << " joys";
  for (int j : s.joys) os << " " << j;
  return os << " flags " << s.flags << " res " << s.resampling << " reverb " << s.rdepth << "/" << s.rdelay << " bass "
            << s.bamount << "/" << s.brange << " surround " << s.sdepth << "/" << s.sdelay;
}

// The password is read as at most four bytes, stopping at the first zero byte. A password cut
// short by the end of the file therefore compares as the shorter string, such as "AB".
Saved current(void) {
  Saved s;
  s.mus = music_volume;
  s.sfx = sound_volume;
  s.scheme = gfx_scheme;
  s.pw = std::string(last_pw, strnlen(last_pw, 4));
  memcpy(s.keys, key_buttons, sizeof s.keys);
  memcpy(s.joys, joy_buttons, sizeof s.joys);
  s.flags = mpFlags;
  s.resampling = mpResamplingMode;
  s.rdepth = mpReverbDepth;
  s.rdelay = mpReverbDelay;
  s.bamount = mpBassAmount;
  s.brange = mpBassRange;
  s.sdepth = mpSurroundDepth;
  s.sdelay = mpSurroundDelay;
  return s;
}

// These are the values that dumpConfig writes out as kDefaultLines. mpFlags 3 comes out as the
// OVERSAMPLING and NOISE_REDUCTION lines set to 1 and the other flag lines set to 0.
void set_defaults(void) {
  music_volume = 100;
  sound_volume = 80;
  gfx_scheme = 0;
  memcpy(last_pw, "AAAA", 5);
  resetdefault_controls();
  mpFlags = 3;
  mpResamplingMode = 1;
  mpReverbDepth = mpReverbDelay = mpBassAmount = mpBassRange = mpSurroundDepth = mpSurroundDelay = 0;
  // Zoom 0, windowed, no double scale and 16 bits per pixel are written as gfxmode=1. Saved does
  // not carry these fields, so they are reset here separately.
  zoom = full_screen = double_scale = 0;
  cfgbpp = 16;
}

// ASSERT_NE inside a void helper returns only from the helper. A failed fopen skips the write, but
// the calling test goes on.
void write_file(const char *path, const std::string &text) {
  FILE *f = fopen(path, "wb");
  ASSERT_NE(f, nullptr);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old working directory is kept so that TearDown can return to it before it deletes the
    // temporary directory. Every file in these tests is named relative to the current directory.
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    dir = make_temp_dir(true);
    set_defaults();
    getConfigFolder();
  }
  void TearDown() override {
    // Restores the defaults so that whatever runs next starts from the same settings, whatever the
    // test changed.
    set_defaults();
    EXPECT_EQ(chdir(old_cwd), 0);
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
  }
  void write_cfg(const std::string &text) { write_file("zibo.cfg", text); }
  std::string read_cfg(void) {
    // The file is read as raw bytes, so line ends and any unusual byte come back exactly as
    // written.
    std::vector<unsigned char> b = read_bytes("zibo.cfg");
    return std::string(b.begin(), b.end());
  }
  char old_cwd[1024];
  std::string dir;
};

// This is the exact text written from set_defaults: twenty-nine lines in a fixed order, with
// gfxmode last. A key is written as a letter (k_pause=d) or as a number (k_action=13, the arrow
// codes).
const char kDefaultLines[] =
    "mus_volume=100\nsfx_volume=80\ngfx_scheme=0\nlast_pw=AAAA\n"
    "j_pause=3\nj_action=0\nj_up=-1\nj_down=-1\nj_left=-1\nj_right=-1\n"
    "k_pause=d\nk_action=13\nk_up=273\nk_down=274\nk_left=276\nk_right=275\n"
    "mpFlagsOVERSAMPLING=1\nmpResamplingMode=1\nmpFlagsNOISE_REDUCTION=1\nmpFlagsREVERB=0\n"
    "mpReverbDepth=0\nmpReverbDelay=0\nmpFlagsMEGABASS=0\nmpBassAmount=0\nmpBassRange=0\n"
    "mpFlagsSURROUND=0\nmpSurroundDepth=0\nmpSurroundDelay=0\ngfxmode=1\n";

// Reading the defaults back does not reproduce them exactly. The reverb delay, bass range and
// surround delay, written as 0, come back as 40, 10 and 5, the lower limits the reader raises them
// to. No .tmp file may be left behind.
TEST_F(ConfigTest, DefaultsWriteTheTwentyNineLinesAndReadBackWithClampedDelays) {
  dumpConfig();
  EXPECT_EQ(read_cfg(), kDefaultLines);
  EXPECT_NE(access("zibo.cfg.tmp", F_OK), 0) << "temporary file left behind";

  Saved expect = current();
  expect.rdelay = 40;
  expect.brange = 10;
  expect.sdelay = 5;
  loadConfig();
  EXPECT_EQ(current(), expect);
}

// Each file's expected state, starting from the defaults with all six keys at -1 (no
// key line found) unless the case itself names keys.
struct ReadCase {
  const char *name;
  std::string text;
  std::function<void(Saved *)> expect;
};

// Slot indices into key_buttons and joy_buttons. The file lists the bindings in a different order,
// starting with pause and action.
enum { UP, DOWN, LEFT, RIGHT, PAUSE, ACTION };

TEST_F(ConfigTest, ReaderRulesTable) {
  const ReadCase cases[] = {
      {"only music volume", "mus_volume=50\n", [](Saved *s) { s->mus = 50; }},
      {"negative volume", "mus_volume=-3\n", [](Saved *) {}},
      {"volume above range", "sfx_volume=120\n", [](Saved *s) { s->sfx = 100; }},
      {"volume at the ends", "mus_volume=100\nsfx_volume=0\n", [](Saved *s) { s->sfx = 0; }},
      {"unparsable volume reads 0", "mus_volume=abc\n", [](Saved *s) { s->mus = 0; }},
      {"later occurrence wins", "mus_volume=10\nmus_volume=20\n", [](Saved *s) { s->mus = 20; }},
      {"letter key", "k_pause=p\n", [](Saved *s) { s->keys[PAUSE] = 112; }},
      {"numeric key", "k_up=119\n", [](Saved *s) { s->keys[UP] = 119; }},
      {"later key line wins while the button is missing", "k_up=a\nk_up=b\n", [](Saved *s) { s->keys[UP] = 98; }},
      {"scan stops once key and button are found", "k_up=a\nj_up=2\nk_up=b\n",
       [](Saved *s) {
         // The third line, k_up=b, is never used: once both the key and the button for up are
         // found, the scan stops, so the first key, a, stays.
         s->keys[UP] = 97;
         s->joys[UP] = 2;
       }},
      {"key found inside other text", "comment xxk_down=9xx more\n", [](Saved *s) { s->keys[DOWN] = 9; }},
      {"value in the last byte is not found", "k_up=z", [](Saved *) {}},
      {"value before the line end is found", "k_up=z\n", [](Saved *s) { s->keys[UP] = 122; }},
      {"negative button keeps the binding", "j_pause=-1\n", [](Saved *) {}},
      {"button taken", "j_up=4\nj_pause=0\n",
       [](Saved *s) {
         s->joys[UP] = 4;
         s->joys[PAUSE] = 0;
       }},
      {"flag lines only set bits", "mpFlagsOVERSAMPLING=0\nmpFlagsNOISE_REDUCTION=0\nmpFlagsREVERB=1\n",
       [](Saved *s) { s->flags = 3 | 4; }},
      {"every flag", "mpFlagsREVERB=1\nmpFlagsMEGABASS=1\nmpFlagsSURROUND=1\n", [](Saved *s) { s->flags = 0x1F; }},
      {"flag value 2 sets nothing", "mpFlagsSURROUND=2\n", [](Saved *) {}},
      {"resampling out of range", "mpResamplingMode=9\n", [](Saved *s) { s->resampling = 1; }},
      {"resampling in range", "mpResamplingMode=3\n", [](Saved *s) { s->resampling = 3; }},
      {"clamps", "mpReverbDelay=10\nmpBassRange=500\nmpSurroundDelay=1\nmpBassAmount=-5\n",
       [](Saved *s) {
         // Lower limits: a reverb delay of 10 rises to 40 and a surround delay of 1 rises to 5. A
         // negative bass amount becomes 0, while a bass range of 500 is cut to 100.
         s->rdelay = 40;
         s->brange = 100;
         s->sdelay = 5;
         s->bamount = 0;
       }},
      {"clamps at the top", "mpReverbDepth=101\nmpReverbDelay=999\nmpSurroundDepth=1000\nmpSurroundDelay=41\n",
       [](Saved *s) {
         // Upper limits: depth 100 for both reverb and surround, reverb delay 200, and surround
         // delay 40 (41 is cut).
         s->rdepth = 100;
         s->rdelay = 200;
         s->sdepth = 100;
         s->sdelay = 40;
       }},
      {"password takes four bytes, line end included", "last_pw=AB\nmus_volume=50\n",
       [](Saved *s) {
         // Four bytes are copied straight after last_pw=. A two-letter value therefore also takes
         // the newline and the next line's first letter. The following mus_volume line is still
         // read.
         s->pw = "AB\nm";
         s->mus = 50;
       }},
      {"password cut by the end of the file", "last_pw=AB", [](Saved *s) { s->pw = "AB"; }},
      {"theme in range", "gfx_scheme=2\n", [](Saved *s) { s->scheme = 2; }},
      {"theme above range becomes 0", "gfx_scheme=7\n", [](Saved *) {}},
      {"negative theme becomes 0", "gfx_scheme=-1\n", [](Saved *) {}},
      {"no key lines at all", "hello world\n", [](Saved *) {}},
      {"jump and empty names are dropped", "k_jump=5\nj_jump=5\nk_=6\nj_=6\n", [](Saved *) {}},
  };
  for (const ReadCase &c : cases) {
    SCOPED_TRACE(c.name);
    set_defaults();
    Saved expect = current();
    for (int &k : expect.keys) k = -1;
    c.expect(&expect);
    write_cfg(c.text);
    loadConfig();
    EXPECT_EQ(current(), expect);
    // None of these files has a gfxmode line, so zoom must keep its default of 0.
    EXPECT_EQ(zoom, 0);
  }
}

// The screen mode comes back on the next start: the writer's gfxmode line read back, and
// values no writer makes left alone.
TEST_F(ConfigTest, ScreenModeIsReadBack) {
  struct {
    const char *text;
    int32_t zoom, dbl, full;
  } cases[] = {{"gfxmode=26\n", 3, 1, 1}, {"gfxmode=9\n", 1, 0, 0},  {"gfxmode=1\n", 0, 0, 0},
               {"gfxmode=44\n", 5, 0, 1}, {"gfxmode=48\n", 2, 1, 0}, {"gfxmode=-9\n", 2, 1, 0}};
  // For example, gfxmode=26 reads back as zoom 3 with double scale and full screen. The values 48
  // and -9 leave the zoom 2 and double scale 1 set just before.
  for (auto &c : cases) {
    SCOPED_TRACE(c.text);
    zoom = 2;  // what an earlier setting left
    double_scale = 1;
    full_screen = 0;
    write_cfg(c.text);
    loadConfig();
    EXPECT_EQ(zoom, c.zoom);
    EXPECT_EQ(double_scale, c.dbl);
    EXPECT_EQ(full_screen, c.full);
  }
}

TEST_F(ConfigTest, MissingOrEmptyFileChangesNothing) {
  // Both a missing file and a zero-length file leave every setting unchanged. A file with
  // unrelated text, in contrast, sets the keys to -1 (see "no key lines at all").
  Saved before = current();
  loadConfig();
  EXPECT_EQ(current(), before);
  write_cfg("");
  loadConfig();
  EXPECT_EQ(current(), before);
}

TEST_F(ConfigTest, WriterLines) {
  struct {
    int32_t zoom, dbl, full, bpp;
    const char *line;
  } modes[] = {{3, 1, 1, 16, "gfxmode=26\n"}, {0, 0, 0, 16, "gfxmode=1\n"}, {5, 0, 1, 15, "gfxmode=44\n"}};
  for (auto &m : modes) {
    zoom = m.zoom;
    double_scale = m.dbl;
    full_screen = m.full;
    cfgbpp = m.bpp;
    dumpConfig();
    std::string text = read_cfg();
    // The mode line must appear both as a whole line and as the very last bytes of the file.
    EXPECT_NE(text.find(std::string("\n") + m.line), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - strlen(m.line)), m.line);
  }
  set_defaults();
  struct {
    int32_t key;
    const char *line;
  } keys[] = {{122, "k_up=z\n"}, {97, "k_up=a\n"}, {96, "k_up=96\n"}, {123, "k_up=123\n"}, {-1, "k_up=-1\n"}};
  // Codes 97 to 122 are written as letters. Codes just outside that range (96, 123) and -1 are
  // written as numbers.
  for (auto &k : keys) {
    key_buttons[UP] = k.key;
    dumpConfig();
    EXPECT_NE(read_cfg().find(std::string("\n") + k.line), std::string::npos) << k.line;
  }
}

// Each value lies inside the reader's limits, such as reverb delay 120 between 40 and 200. Key
// code 300 and joystick slot -1 are also kept. So a load must restore the state exactly, and a
// second write must produce identical bytes.
TEST_F(ConfigTest, RoundTripChangesNothing) {
  music_volume = 30;
  sound_volume = 0;
  gfx_scheme = 2;
  memcpy(last_pw, "QXZW", 5);
  int32_t keys[6] = {'w', 's', 'a', 300, 'p', 32};
  int32_t joys[6] = {5, 6, -1, 8, 0, 11};
  memcpy(key_buttons, keys, sizeof keys);
  memcpy(joy_buttons, joys, sizeof joys);
  mpFlags = 0x1F;
  mpResamplingMode = 2;
  mpReverbDepth = 55;
  mpReverbDelay = 120;
  mpBassAmount = 7;
  mpBassRange = 99;
  mpSurroundDepth = 100;
  mpSurroundDelay = 5;
  Saved written = current();
  dumpConfig();
  std::string first = read_cfg();

  // Starting from the defaults makes any field the reader fails to set show up as a difference.
  set_defaults();
  loadConfig();
  EXPECT_EQ(current(), written);
  dumpConfig();
  EXPECT_EQ(read_cfg(), first);
}

TEST_F(ConfigTest, BlockedTemporaryFileStillSavesTheSettings) {
  write_cfg("mus_volume=40\n");
  // The temporary file cannot be created: the settings are written in place instead.
  ASSERT_EQ(mkdir("zibo.cfg.tmp", 0755), 0);
  dumpConfig();
  // The old one-line file is replaced entirely, not added to.
  EXPECT_EQ(read_cfg(), kDefaultLines);
  rmdir("zibo.cfg.tmp");
}

TEST_F(ConfigTest, FileLayer) {
  // The name, a dot and the extension are joined, with the folder and a slash in front only when a
  // folder is given. The result lives in the shared fname_buf, so each call overwrites the last
  // one.
  EXPECT_STREQ(filename(nullptr, "zibo", "hi"), "zibo.hi");
  EXPECT_STREQ(filename("/home/u/.zibo", "zibo", "cfg"), "/home/u/.zibo/zibo.cfg");
  EXPECT_EQ(filename("x", "y", "z"), fname_buf);

  // Size starts at -7 to show that a failed load, whether the file is missing or empty, leaves it
  // untouched.
  int32_t size = -7;
  EXPECT_EQ(loadBINFile("missing.bin", &size), nullptr);
  write_file("empty.bin", "");
  EXPECT_EQ(loadBINFile("empty.bin", &size), nullptr);
  EXPECT_EQ(size, -7);
  write_bytes("three.bin", {1, 2, 3});
  unsigned char *buf = loadBINFile("three.bin", &size);
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(buf[2], 3);
  free(buf);
  // A null size pointer is allowed; the buffer is still returned.
  buf = loadBINFile("three.bin", nullptr);
  EXPECT_NE(buf, nullptr);
  free(buf);

  // After one byte has been read, binfilesize still reports all 3 bytes and leaves the position at
  // 0, not at 1.
  FILE *f = fopen("three.bin", "rb");
  fgetc(f);
  EXPECT_EQ(binfilesize(f), 3);
  EXPECT_EQ(ftell(f), 0);
  fclose(f);
}

}  // namespace
