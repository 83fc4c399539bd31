// What the game hands to SDL's picture loader, SDL_mixer and libmodplug: only data of the
// formats it uses, whole, reaches them; anything else counts as missing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/gfx.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "platform/winksa.h"
#include "system/sound.h"
#include "test_util.h"

namespace {

typedef std::vector<unsigned char> Bytes;

void put16(Bytes &b, size_t at, unsigned v) {
  b[at] = v & 255;
  b[at + 1] = (v >> 8) & 255;
}
void put32(Bytes &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = (v >> (8 * i)) & 255;
}

// A w x h BMP with a 40-byte header: bpp bits, palette of 2^bpp colours up to 8 bits,
// and for bit fields (compression 3) the three 8-8-8 masks after the header.
Bytes bmp(int w, int h, int bpp, uint32_t compression = 0) {
  size_t palette = bpp <= 8 ? (4u << bpp) : compression == 3 ? 12 : 0;
  size_t pitch = ((size_t)w * bpp + 31) / 32 * 4;
  Bytes b(54 + palette + pitch * abs(h), 0x55);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, (uint32_t)b.size());
  put32(b, 6, 0);
  put32(b, 10, (uint32_t)(54 + palette));
  put32(b, 14, 40);
  put32(b, 18, w);
  put32(b, 22, h);
  put16(b, 26, 1);
  put16(b, 28, bpp);
  put32(b, 30, compression);
  put32(b, 34, 0);
  put32(b, 38, 0);
  put32(b, 42, 0);
  put32(b, 46, 0);
  put32(b, 50, 0);
  if (bpp > 8 && compression == 3) {
    put32(b, 54, 0x00FF0000);
    put32(b, 58, 0x0000FF00);
    put32(b, 62, 0x000000FF);
  }
  return b;
}

TEST(PictureEntries, OnlyDrawableBitmapsLoad) {
  start_dummy_video();
  Bytes short_header = bmp(4, 4, 24);
  short_header.resize(34);
  put16(short_header, 28, 300);  // more than 255 bits per pixel: SDL takes it, blits crash
  Bytes cut_rows = bmp(8, 8, 16);
  cut_rows.resize(cut_rows.size() - 1);
  Bytes huge = bmp(2, 2, 8);
  put32(huge, 18, 100000);
  Bytes no_magic = bmp(2, 2, 24);
  no_magic[0] = 'X';
  Bytes zero_planes = bmp(2, 2, 24);
  put16(zero_planes, 26, 0);
  const struct {
    const char *what;
    Bytes data;
    bool loads;
  } cases[] = {
      {"24-bit", bmp(3, 2, 24), true},
      {"16-bit 5-5-5 (15 bits to sdl12-compat)", bmp(5, 3, 16), true},
      {"8-bit with palette", bmp(4, 4, 8), true},
      {"1-bit", bmp(9, 2, 1), true},
      {"top-down rows", bmp(3, -2, 24), true},
      {"32-bit with masks", bmp(2, 2, 32, 3), true},
      {"34 bytes claiming 300 bits per pixel", short_header, false},
      {"12 bits per pixel", bmp(2, 2, 12), false},
      {"run-length packed", bmp(4, 4, 8, 1), false},
      {"pixel rows cut short", cut_rows, false},
      {"100000 pixels wide", huge, false},
      {"large font, a cell for every byte (32 x 7168)", bmp(32, 7168, 8), true},
      {"long strip (5000 x 8)", bmp(5000, 8, 24), true},
      {"widest 32-bit row SDL can hold (16383 x 1)", bmp(16383, 1, 32, 3), true},
      {"32-bit row of 64 KiB (16384 x 1)", bmp(16384, 1, 32, 3), false},
      {"one pixel over the total (4097 x 4097)", bmp(4097, 4097, 1), false},
      {"no BM", no_magic, false},
      {"zero planes", zero_planes, false},
      {"empty", Bytes(), false},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    SDL_Surface *pic = ZIBO_LoadBMPMem(c.data.data(), (int)c.data.size());
    EXPECT_EQ(pic != nullptr, c.loads);
    if (pic) {
      // Whatever loads can be drawn.
      EXPECT_EQ(drawPic(screen, 0, 0, pic->w, pic->h, pic, 0, 0, pic->w, pic->h), 0);
      SDL_FreeSurface(pic);
    }
  }
}

// The crashing picture as the release game met it: the logo entry of the archive.
TEST(PictureEntries, AnUndrawableArchiveEntryIsAMissingPicture) {
  start_dummy_video();
  std::string dir = make_temp_dir(true);
  ASSERT_EQ(system("mkdir data"), 0);
  Bytes bad = bmp(4, 4, 24);
  bad.resize(34);
  put16(bad, 28, 300);
  write_archive("data/gfx.ksa", {{"ks-logo.bmp", bad}, {"good.bmp", bmp(2, 2, 24)}});
  closeArchives();
  openArchives();
  EXPECT_EQ(ZIBO_LoadBMP("gfx/ks-logo"), nullptr);
  SDL_Surface *good = ZIBO_LoadBMP("gfx/good");
  EXPECT_NE(good, nullptr);
  if (good) SDL_FreeSurface(good);
  closeArchives();
  EXPECT_EQ(chdir(build_dir().c_str()), 0);
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// Each theme brings its own background sheet; an archive without one keeps the sheet in use.
TEST(PictureEntries, BackgroundSheetFollowsTheTheme) {
  start_dummy_video();
  std::string dir = make_temp_dir(true);
  ASSERT_EQ(system("mkdir data"), 0);
  write_archive("data/gfx.ksa", {{"zibo-texturen.bmp", bmp(2, 2, 24)}, {"zibo-texturen3.bmp", bmp(3, 3, 24)}});
  closeArchives();
  openArchives();
  SDL_Surface *kept = tiles_back;
  tiles_back = ZIBO_LoadBMP("gfx/zibo-texturen");
  const int32_t old_scheme = gfx_scheme;
  struct {
    int32_t scheme;
    int width;
  } steps[] = {{0, 2}, {2, 3}, {1, 3}, {0, 2}, {1, 2}};  // theme 2 has no sheet of its own here
  for (auto &s : steps) {
    gfx_scheme = s.scheme;
    load_newtheme();
    ASSERT_NE(tiles_back, nullptr) << s.scheme;
    EXPECT_EQ(tiles_back->w, s.width) << "theme " << s.scheme;
  }
  free_picture(&tiles_back);
  tiles_back = kept;
  gfx_scheme = old_scheme;
  closeArchives();
  EXPECT_EQ(chdir(build_dir().c_str()), 0);
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// A RIFF WAVE: "fmt " (PCM unless format says otherwise) then "data" of data_len bytes,
// of which `present` are really there.
Bytes wav(uint32_t data_len, size_t present, unsigned format = 1, unsigned channels = 1, unsigned bits = 16) {
  Bytes b(44 + present, 0);
  memcpy(&b[0], "RIFF", 4);
  put32(b, 4, (uint32_t)(36 + data_len));
  memcpy(&b[8], "WAVEfmt ", 8);
  put32(b, 16, 16);
  put16(b, 20, format);
  put16(b, 22, channels);
  put32(b, 24, 22050);
  put32(b, 28, 22050 * channels * bits / 8);
  put16(b, 32, channels * bits / 8);
  put16(b, 34, bits);
  memcpy(&b[36], "data", 4);
  put32(b, 40, data_len);
  return b;
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir(build_dir().c_str()), 0);
    closeArchives();
    start_dummy_video();
    init_sound();
    ASSERT_TRUE(sound_available());
    SDL_PauseAudio(1);
  }
  void TearDown() override {
    destroy_sound();
    plat_reset();
    closeArchives();
  }
};

TEST_F(AudioTest, EffectHeadersMustFitTheEntry) {
  Bytes data_first = wav(4, 4);
  memcpy(&data_first[12], "data", 4);  // the sound before its format
  Bytes odd_frames = wav(3, 3, 1, 1, 16);
  Bytes header_only = wav(0, 0);
  header_only.resize(20);
  const struct {
    const char *what;
    Bytes data;
    bool loads;
  } cases[] = {
      {"16-bit mono", wav(400, 400), true},
      {"8-bit stereo", wav(64, 64, 1, 2, 8), true},
      {"data claiming 3 GB", wav(3000000000u, 16), false},
      {"data one byte short", wav(400, 399), false},
      {"ADPCM", wav(64, 64, 2), false},
      {"three channels", wav(60, 60, 1, 3), false},
      {"24-bit", wav(60, 60, 1, 1, 24), false},
      {"data before its format", data_first, false},
      {"half a frame", odd_frames, false},
      {"header only", header_only, false},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    Mix_Chunk *chunk = ZIBO_LoadWAVMem(c.data.data(), (int)c.data.size());
    EXPECT_EQ(chunk != nullptr, c.loads);
    if (chunk) Mix_FreeChunk(chunk);
  }
}

// A ProTracker module of one empty pattern (room for 8 channels) and one short sample.
Bytes module(const char *tag) {
  Bytes b(1084 + 2048 + 64, 0);
  memcpy(&b[0], "title", 5);
  put16(b, 20 + 22, 32);  // sample 1: 32 words
  b[20 + 25] = 64;
  put16(b, 20 + 28, 1);
  b[950] = 1;
  b[951] = 127;
  memcpy(&b[1080], tag, 4);
  for (int i = 0; i < 64; i++) b[1084 + 2048 + i] = (unsigned char)(i * 8);
  return b;
}

TEST_F(AudioTest, OnlyProTrackerModulesReachTheModulePlayer) {
  Bytes ult(2108, 0);
  memcpy(&ult[0], "MAS_UTrack_V004", 15);
  Bytes s3m = module("M.K.");
  memcpy(&s3m[44], "SCRM", 4);  // another format's mark inside the first sample header
  Bytes loud = module("M.K.");
  loud[20 + 25] = 65;
  Bytes long_song = module("M.K.");
  long_song[950] = 129;
  Bytes cut = module("M.K.");
  cut.resize(1083);
  // Inputs that crash the module library's own loaders when it is fed raw bytes: its MIDI
  // loader reads past "MThd", its PAT loader shifts by a negative count on "K:M".
  Bytes midi = {'M', 'T', 'h', 'd'}, pat = {'K', ':', 'M'};
  Bytes midi_title = module("M.K.");
  memcpy(&midi_title[0], "MThd", 4);  // blanked before the library looks at it
  const struct {
    const char *what;
    Bytes data;
    bool plays;
  } cases[] = {
      {"M.K.", module("M.K."), true},
      {"M!K!", module("M!K!"), true},
      {"FLT4", module("FLT4"), true},
      {"6CHN", module("6CHN"), true},
      {"8CHN", module("8CHN"), true},
      {"no tag", module("\0\0\0\0"), false},
      {"16 channels", module("16CH"), false},
      {"an ULT header", ult, false},
      {"SCRM at 44", s3m, false},
      {"volume 65", loud, false},
      {"song of 129 positions", long_song, false},
      {"cut before the tag", cut, false},
      {"MThd alone", midi, false},
      {"K:M alone", pat, false},
      {"M.K. titled MThd", midi_title, true},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    free(music[MUS_MENU]);
    music[MUS_MENU] = (unsigned char *)malloc(c.data.size() + 1);
    memcpy(music[MUS_MENU], c.data.data(), c.data.size());
    musiclength[MUS_MENU] = (int32_t)c.data.size();
    play_music(MUS_MENU, 1);
    EXPECT_EQ(MP_PlayingMusic() == 1, c.plays);
    if (c.plays) {
      EXPECT_EQ(memcmp(music[MUS_MENU], "\0\0\0\0\0", 5), 0) << "title blanked";
    }
    stop_music();
  }
}

}  // namespace
