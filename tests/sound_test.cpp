// Sound module: effect loading and channel rotation, the music hook's repetition rules,
// restart and resume, volumes, failures, and the virtual-clock rendering of script mode.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

#include "platform/plat.h"
#include "platform/winksa.h"
#include "system/sound.h"
#include "test_util.h"

namespace {

const int BUF_BYTES = 4096;  // 1024 stereo frames

// Exact number of frames one play of music idx renders with the game's settings.
size_t one_play_frames(int idx) {
  apply_mp_settings();
  ModPlugFile *f = ModPlug_Load(music[idx], musiclength[idx]);
  if (!f) return 0;
  size_t bytes = 0;
  char buf[BUF_BYTES];
  int n;
  while ((n = ModPlug_Read(f, buf, sizeof buf)) > 0) bytes += n;
  ModPlug_Unload(f);
  return bytes / 4;
}

// The first `frames` frames of music idx as libmodplug renders them at full volume.
std::vector<unsigned char> reference_render(int idx, size_t frames) {
  apply_mp_settings();
  ModPlugFile *f = ModPlug_Load(music[idx], musiclength[idx]);
  std::vector<unsigned char> out(frames * 4);
  ModPlug_SetMasterVolume(f, mp_master_volume(100));
  ModPlug_Seek(f, 0);
  size_t got = 0;
  while (got < out.size()) {
    int n = ModPlug_Read(f, out.data() + got, (int)(out.size() - got));
    if (n <= 0) break;
    got += n;
  }
  ModPlug_Unload(f);
  return out;
}

// Drives the hook as the audio thread would, one buffer at a time, until the module is
// released or max_frames have passed; returns the frames rendered.
size_t render(size_t max_frames, std::vector<int16_t> *out = nullptr) {
  Uint8 buf[BUF_BYTES];
  size_t frames = 0;
  while (frames < max_frames) {
    SDL_LockAudio();
    ModPlugFile *f = music_file;
    if (f) MP_HookMusic(f, buf, sizeof buf);
    SDL_UnlockAudio();
    if (!f) break;
    if (out) out->insert(out->end(), (int16_t *)buf, (int16_t *)(buf + sizeof buf));
    frames += BUF_BYTES / 4;
  }
  return frames;
}

// libmodplug's noise-reduction filter carries its state from one module to the next, so a
// fresh start may differ from a reference in its very first frames only.
const size_t SETTLE = 4 * 4;  // bytes

bool same_sound(const void *a, const void *b, size_t bytes) {
  return bytes <= SETTLE || memcmp((const char *)a + SETTLE, (const char *)b + SETTLE, bytes - SETTLE) == 0;
}

double rms(const std::vector<int16_t> &s) {
  double sum = 0;
  for (int16_t x : s) sum += (double)x * x;
  return s.empty() ? 0 : sqrt(sum / s.size());
}

std::string captured(void) {
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

int count(const std::string &s, const std::string &what) {
  int n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) n++;
  return n;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(chdir(build_dir().c_str()), 0);
    closeArchives();
    start_dummy_video();
    music_volume = 100;
    sound_volume = 80;
    init_sound();
    ASSERT_TRUE(sound_available());
    SDL_PauseAudio(1);  // the tests drive the hook themselves
  }
  void TearDown() override {
    destroy_sound();
    plat_reset();
    unsetenv("ZIBO_AUDIO_OUT");
    closeArchives();
    ASSERT_EQ(chdir(build_dir().c_str()), 0);
  }
};

TEST_F(SoundTest, EveryEffectDecodesAndTheJingleIsCachedAtStart) {
  for (int i = 0; i < SFX_COUNT; i++) {
    ASSERT_NE(sfxs[i], nullptr) << snd_names[i];
    double seconds = sfxs[i]->alen / (22050.0 * 4);
    EXPECT_GE(seconds, 0.03) << snd_names[i];
    EXPECT_LE(seconds, 1.5) << snd_names[i];
  }
  EXPECT_NE(music[MUS_JINGLE], nullptr);
  for (int i = 0; i < MUS_JINGLE; i++) EXPECT_EQ(music[i], nullptr) << "only the jingle is read at start";
  EXPECT_EQ(MP_PlayingMusic(), 0);
}

TEST_F(SoundTest, TableNamesMapToArchiveEntries) {
  EXPECT_STREQ(sound_entry_name("sfx/alarm"), "alarm");
  EXPECT_STREQ(sound_entry_name("sfx\\intro"), "intro");
  EXPECT_STREQ(sound_entry_name("a/b\\c"), "b\\c");
  EXPECT_STREQ(sound_entry_name("walk"), "walk");
}

TEST_F(SoundTest, JingleWithOneLoopEndsByItself) {
  play_music(MUS_JINGLE, 1);
  ASSERT_EQ(MP_PlayingMusic(), 1);
  size_t len = one_play_frames(MUS_JINGLE);
  size_t frames = render(len * 4);
  EXPECT_EQ(MP_PlayingMusic(), 0);
  EXPECT_GE(frames, len);
  EXPECT_LT(frames, len + BUF_BYTES / 4 + 1);
}

TEST_F(SoundTest, LoopCountsGiveTheNumberOfPlays) {
  struct {
    int loops;
    int plays;  // 0: never ends
  } cases[] = {{2, 2}, {1, 1}, {0, 1}, {3, 3}, {-1, 0}};
  size_t len = 0;
  for (auto c : cases) {
    play_music(MUS_JINGLE, c.loops);
    if (!len) len = one_play_frames(MUS_JINGLE);
    size_t frames = render(len * 5);
    if (c.plays == 0) {
      EXPECT_EQ(MP_PlayingMusic(), 1) << "loops -1 never stops";
      EXPECT_GE(frames, len * 5);
    } else {
      EXPECT_EQ(MP_PlayingMusic(), 0) << "loops " << c.loops;
      EXPECT_GE(frames, len * c.plays) << "loops " << c.loops;
      EXPECT_LE(frames, len * c.plays + BUF_BYTES / 4) << "loops " << c.loops;
    }
  }
  stop_music();
}

TEST_F(SoundTest, RepeatsWithoutAGapAtTheLoopPoint) {
  play_music(MUS_JINGLE, 2);
  size_t len = one_play_frames(MUS_JINGLE);
  std::vector<int16_t> out;
  render(len * 3, &out);
  std::vector<unsigned char> ref = reference_render(MUS_JINGLE, 4096);
  // The second play starts exactly where the first ended, even inside one buffer.
  ASSERT_GE(out.size(), (len + 4096) * 2);
  EXPECT_TRUE(same_sound(&out[len * 2], ref.data(), ref.size()));
}

TEST_F(SoundTest, PlayingTheSameIndexRestartsIt) {
  play_music(MUS_JINGLE, -1);
  std::vector<int16_t> first, again;
  render(1024, &first);
  render(8 * 1024);
  play_music(MUS_JINGLE, -1);
  render(1024, &again);
  ASSERT_EQ(first.size(), again.size());
  EXPECT_TRUE(same_sound(first.data(), again.data(), first.size() * 2));
  std::vector<unsigned char> ref = reference_render(MUS_JINGLE, 1024);
  EXPECT_TRUE(same_sound(first.data(), ref.data(), ref.size()));
}

TEST_F(SoundTest, StopAndResumeWithoutMusicDoNothing) {
  stop_music();
  stop_music();
  resume_music();
  MP_VolumeMusic(25);
  EXPECT_EQ(MP_PlayingMusic(), 0);
  play_music(MUS_JINGLE, -1);
  MP_PauseMusic();
  EXPECT_EQ(MP_PlayingMusic(), 1) << "paused music stays loaded";
  resume_music();
  resume_music();  // already playing: unchanged
  EXPECT_EQ(MP_PlayingMusic(), 1);
  stop_music();
  resume_music();
  EXPECT_EQ(MP_PlayingMusic(), 0);
  EXPECT_EQ(music_file, nullptr);
  EXPECT_NE(music[MUS_JINGLE], nullptr) << "the cache stays";
}

TEST_F(SoundTest, VolumeChangesTheModuleButNotTheSetting) {
  std::vector<int16_t> full, quarter;
  play_music(MUS_GAME1, -1);
  render(22050, &full);
  play_music(MUS_GAME1, -1);
  MP_VolumeMusic(25);
  EXPECT_EQ(music_volume, 100);
  render(22050, &quarter);
  double ratio = rms(quarter) / rms(full);
  EXPECT_GT(ratio, 0.15);
  EXPECT_LT(ratio, 0.35);
  std::vector<int16_t> silent;
  MP_VolumeMusic(0);
  render(4096, &silent);
  EXPECT_EQ(rms(silent), 0.0);
  stop_music();
}

TEST_F(SoundTest, NinthEffectReusesTheFirstChannel) {
  for (int i = 0; i < 8; i++) play_sfx(i);
  int first = -1;
  for (int ch = 0; ch < 8; ch++) {
    ASSERT_TRUE(Mix_Playing(ch)) << ch;
    if (Mix_GetChunk(ch) == sfxs[0]) first = ch;
  }
  ASSERT_GE(first, 0);
  Mix_Chunk *before[8];
  for (int ch = 0; ch < 8; ch++) before[ch] = Mix_GetChunk(ch);
  play_sfx(SFX_PAUSE);
  for (int ch = 0; ch < 8; ch++) EXPECT_EQ(Mix_GetChunk(ch), ch == first ? sfxs[SFX_PAUSE] : before[ch]) << ch;
  play_sfx(-1);  // out of range: ignored
  play_sfx(SFX_COUNT);
}

TEST_F(SoundTest, EachStepPlaysTheNextPitchedCopy) {
  // Steps cycle through copies of the one step sound, each as long as its pitch makes it,
  // so no two steps running sound the same; the cycle starts on the step itself.
  ASSERT_EQ(step_chunks[0], sfxs[SFX_WALK]);
  for (int i = 0; i < 2 * STEP_VARIANTS; i++) {
    play_sfx(SFX_WALK);
    Mix_Chunk *now = nullptr;
    for (int ch = 0; ch < 8; ch++)
      if (Mix_Playing(ch)) now = Mix_GetChunk(ch);
    int v = i % STEP_VARIANTS;
    ASSERT_NE(now, nullptr) << i;
    ASSERT_EQ(now, step_chunks[v]) << i;
    EXPECT_NEAR(now->alen, sfxs[SFX_WALK]->alen / step_pitch[v], 8) << v;
    Mix_HaltChannel(-1);
  }
}

TEST(SoundResample, PlaysFramesFasterOrSlowerByInterpolation) {
  // A stereo ramp: left rises by 100 a frame, right falls.
  int16_t in[8];
  for (int i = 0; i < 4; i++) in[2 * i] = (int16_t)(100 * i), in[2 * i + 1] = (int16_t)(-100 * i);
  struct Case {
    double factor;
    std::vector<int16_t> left;
  } cases[] = {
      {1.0, {0, 100, 200, 300}},
      {2.0, {0, 200}},
      {0.5, {0, 50, 100, 150, 200, 250, 300}},
      {1.5, {0, 150, 300}},
  };
  for (const Case &c : cases) {
    int16_t out[32];
    size_t n = resample_pcm16(in, 4, 2, c.factor, out);
    ASSERT_EQ(n, c.left.size()) << c.factor;
    for (size_t i = 0; i < n; i++) {
      EXPECT_EQ(out[2 * i], c.left[i]) << c.factor << " frame " << i;
      EXPECT_EQ(out[2 * i + 1], -c.left[i]) << c.factor << " frame " << i;
    }
  }
  int16_t none[2];
  EXPECT_EQ(resample_pcm16(in, 0, 2, 1.0, none), 0u);
}

// A stereo test signal as the mixer sums it (at 1 / MIX_HEADROOM): quiet, then a burst
// whose peaks would pass full scale once the level is restored, then quiet again.
std::vector<Sint16> burst_signal(double quiet, double loud, size_t frames) {
  std::vector<Sint16> s(2 * frames);
  for (size_t i = 0; i < frames; i++) {
    double a = i >= frames / 4 && i < frames / 2 ? loud : quiet;
    s[2 * i] = (Sint16)lrint(a * 32767 * sin(2 * M_PI * 220 * i / 22050.0));
    s[2 * i + 1] = (Sint16)lrint(a * 32767 * sin(2 * M_PI * 330 * i / 22050.0 + 1));
  }
  return s;
}

TEST(SoundLimiter, HoldsLoudBlocksUnderTheCeilingAndPassesQuietOnes) {
  struct Case {
    double level;  // peak of the restored mix, in full scale
    bool held;     // the limiter must act
  } cases[] = {{0.3, false}, {0.85, false}, {1.0, true}, {1.6, true}, {1.99, true}};
  for (const Case &c : cases) {
    limiter_reset(22050);
    const size_t frames = 22050;
    std::vector<Sint16> in(2 * frames);
    for (size_t i = 0; i < frames; i++)
      in[2 * i] = in[2 * i + 1] = (Sint16)lrint(c.level / MIX_HEADROOM * 32767 * sin(2 * M_PI * 440 * i / 22050.0));
    std::vector<Sint16> out = in;
    limiter_run(out.data(), (int)frames);
    int d = limiter_delay();
    EXPECT_EQ(d, 44) << "2 ms of look-ahead at 22050 Hz";
    int peak = 0;
    bool same = true;
    for (size_t i = d; i < frames; i++)
      for (int ch = 0; ch < 2; ch++) {
        peak = std::max(peak, abs(out[2 * i + ch]));
        same &= out[2 * i + ch] == in[2 * (i - d) + ch] * MIX_HEADROOM;
      }
    EXPECT_LE(peak, LIMIT_CEILING) << c.level;
    EXPECT_EQ(same, !c.held) << c.level;
    if (c.held) {
      EXPECT_GE(peak, LIMIT_CEILING * 0.97) << c.level << ": held at the ceiling, not far under it";
    }
  }
}

TEST(SoundLimiter, BlockEdgesAndGainChangesMakeNoClicks) {
  const size_t frames = 22050;
  std::vector<Sint16> in = burst_signal(0.2, 0.95, frames);
  // One block against the buffer sizes a device may ask for, odd ones included.
  limiter_reset(22050);
  std::vector<Sint16> whole = in;
  limiter_run(whole.data(), (int)frames);
  const int sizes[] = {2048, 1, 37, 512, 1000};
  limiter_reset(22050);
  std::vector<Sint16> pieces = in;
  std::vector<double> gain;
  for (size_t at = 0, k = 0; at < frames; k++) {
    int n = (int)std::min<size_t>(sizes[k % 5], frames - at);
    limiter_run(pieces.data() + 2 * at, n);
    at += n;
  }
  EXPECT_EQ(pieces, whole);
  // Frame by frame: the gain falls over the look-ahead, never in one step, and recovers
  // over tens of milliseconds after the burst.
  limiter_reset(22050);
  std::vector<Sint16> one = in;
  double worst_step = 0, lowest = 1;
  for (size_t i = 0; i < frames; i++) {
    double before = limiter_gain();
    limiter_run(one.data() + 2 * i, 1);
    worst_step = std::max(worst_step, fabs(limiter_gain() - before));
    lowest = std::min(lowest, limiter_gain());
    gain.push_back(limiter_gain());
  }
  EXPECT_EQ(one, whole);
  EXPECT_LT(lowest, 0.6) << "the burst is held down";
  EXPECT_LT(worst_step, 0.03) << "a step of the gain is a click";
  size_t end = frames / 2 + limiter_delay();  // the burst's last frame leaves the limiter
  EXPECT_LT(gain[end + 22050 / 100], 0.95) << "10 ms after the burst the gain is still recovering";
  EXPECT_GT(gain[end + 22050 / 4], 0.99) << "250 ms after the burst it is back";
}

TEST_F(SoundTest, SoundAndMusicAreTraced) {
  std::string dir = make_temp_dir(false);
  std::string path = dir + "/trace.txt";
  setenv("ZIBO_TRACE", path.c_str(), 1);
  plat_init();
  play_sfx(SFX_BEEP4);
  play_music(MUS_JINGLE, 1);
  play_music(MUS_GAME2, -1);
  plat_shutdown();
  unsetenv("ZIBO_TRACE");
  std::vector<std::string> want = {sfx_text(SFX_BEEP4), music_text(MUS_JINGLE, 1), music_text(MUS_GAME2, -1)};
  EXPECT_EQ(trace_events(path, ""), want);
}

TEST_F(SoundTest, MissingMusicIsReportedOnEveryAttempt) {
  // An archive with the jingle and one effect only.
  int size = 0;
  unsigned char *jingle = loadKSAFile(1, "intro", "mod", &size);
  ASSERT_NE(jingle, nullptr);
  TestEntry intro{"intro.mod", std::vector<unsigned char>(jingle, jingle + size)};
  free(jingle);
  unsigned char *walk = loadKSAFile(1, "walk", "wav", &size);
  ASSERT_NE(walk, nullptr);
  TestEntry step{"walk.wav", std::vector<unsigned char>(walk, walk + size)};
  free(walk);
  destroy_sound();
  closeArchives();
  std::string dir = make_temp_dir(true);
  ASSERT_EQ(mkdir("data", 0755), 0);
  write_archive("data/sfx.ksa", {intro, step});

  testing::internal::CaptureStdout();
  init_sound();
  SDL_PauseAudio(1);
  EXPECT_EQ(captured(), "");
  EXPECT_NE(sfxs[SFX_WALK], nullptr);
  EXPECT_EQ(sfxs[SFX_ALARM], nullptr);
  play_sfx(SFX_ALARM);  // a missing effect plays nothing, silently

  play_music(MUS_JINGLE, -1);
  ASSERT_EQ(MP_PlayingMusic(), 1);
  testing::internal::CaptureStdout();
  play_music(MUS_GAME4, -1);
  std::string out = captured();
  EXPECT_EQ(count(out, "Failed with "), 1) << out;
  EXPECT_EQ(MP_PlayingMusic(), 0) << "the previous music has stopped";
  testing::internal::CaptureStdout();
  play_music(MUS_GAME4, -1);
  resume_music();
  EXPECT_EQ(count(captured(), "Failed with "), 1);
  EXPECT_EQ(MP_PlayingMusic(), 0);
  EXPECT_EQ(music[MUS_GAME4], nullptr);
}

TEST_F(SoundTest, MissingJingleIsReportedAtStart) {
  destroy_sound();
  closeArchives();
  make_temp_dir(true);  // no archive at all
  testing::internal::CaptureStdout();
  init_sound();
  std::string out = captured();
  EXPECT_EQ(out.rfind("Failed with ", 0), 0u) << out;
  EXPECT_EQ(count(out, "\n"), 1);
  for (int i = 0; i < SFX_COUNT; i++) EXPECT_EQ(sfxs[i], nullptr);
  testing::internal::CaptureStdout();
  play_music(MUS_JINGLE, 1);
  EXPECT_EQ(count(captured(), "Failed with "), 1) << "tried again";
  EXPECT_EQ(MP_PlayingMusic(), 0);
}

TEST_F(SoundTest, FailedDeviceLeavesTheGameRunningSilently) {
  destroy_sound();
  // The device is already held (here by a plain SDL_OpenAudio), so the mixer cannot open
  // it. An unknown SDL_AUDIODRIVER would not do: SDL2 under sdl12-compat falls back to
  // another driver and opens anyway.
  SDL_AudioSpec held = {};
  held.freq = 22050;
  held.format = AUDIO_S16LSB;
  held.channels = 2;
  held.samples = 512;
  held.callback = [](void *, Uint8 *stream, int len) { memset(stream, 0, len); };
  ASSERT_EQ(SDL_OpenAudio(&held, nullptr), 0) << SDL_GetError();
  testing::internal::CaptureStdout();
  init_sound();
  std::string out = captured();
  SDL_CloseAudio();
  EXPECT_EQ(out.rfind("Error initializing SDL_mixer: ", 0), 0u) << out;
  EXPECT_FALSE(sound_available());
  EXPECT_TRUE(SDL_WasInit(SDL_INIT_VIDEO));
  SDL_Surface *display = SDL_GetVideoSurface();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(SDL_FillRect(display, nullptr, 0), 0);
  // Every sound call is a harmless no-op now.
  play_sfx(SFX_BEEP4);
  play_music(MUS_GAME1, -1);
  play_music(MUS_JINGLE, 1);
  MP_VolumeMusic(50);
  MP_PauseMusic();
  resume_music();
  stop_music();
  EXPECT_EQ(MP_PlayingMusic(), 0);
  destroy_sound();
  init_sound();  // the fixture's TearDown expects a working device again
  EXPECT_TRUE(sound_available());
}

class ScriptSoundTest : public SoundTest {
 protected:
  std::string out_path;
  void SetUp() override {
    SoundTest::SetUp();
    destroy_sound();
    char err[64];
    ASSERT_EQ(plat_load_script("wait 100000\n", err, sizeof err), 0);
    out_path = make_temp_dir(false) + "/music.raw";
    setenv("ZIBO_AUDIO_OUT", out_path.c_str(), 1);
    init_sound();
  }
  // Lets n frames of 33 ms pass on the virtual clock.
  static void frames(int n) {
    for (int i = 0; i < n; i++) {
      plat_delay(33);
      plat_poll_begin();
    }
  }
  size_t out_bytes() { return read_bytes(out_path).size(); }
};

TEST_F(ScriptSoundTest, MusicFollowsTheVirtualClock) {
  play_music(MUS_GAME1, -1);
  frames(30);
  EXPECT_EQ(out_bytes(), 990u * 22050 / 1000 * 4);
  MP_PauseMusic();
  frames(10);
  EXPECT_EQ(out_bytes(), 990u * 22050 / 1000 * 4) << "nothing renders while paused";
  resume_music();
  frames(10);
  // The resumed music continued exactly where it stood.
  std::vector<unsigned char> got = read_bytes(out_path);
  std::vector<unsigned char> ref = reference_render(1, got.size() / 4);
  EXPECT_EQ(got.size(), (990u * 22050 / 1000 + 330u * 22050 / 1000) * 4);
  EXPECT_TRUE(same_sound(got.data(), ref.data(), got.size()));
  play_music(MUS_GAME1, -1);
  frames(3);
  got = read_bytes(out_path);
  size_t restart = (990u * 22050 / 1000 + 330u * 22050 / 1000) * 4;
  ASSERT_GT(got.size(), restart);
  EXPECT_TRUE(same_sound(got.data() + restart, ref.data(), got.size() - restart)) << "restarted from the top";
}

TEST_F(ScriptSoundTest, JingleEndsAfterTheSameNumberOfFrames) {
  size_t len = one_play_frames(MUS_JINGLE);
  int runs[2];
  for (int &n : runs) {
    play_music(MUS_JINGLE, 1);
    n = 0;
    while (MP_PlayingMusic() && n < 1000) {
      frames(1);
      n++;
    }
  }
  EXPECT_EQ(runs[0], runs[1]);
  double ms = len * 1000.0 / 22050;
  EXPECT_GE(runs[0] * 33, ms);
  EXPECT_LE(runs[0] * 33, ms + 100) << "ends within a few frames of its length";
}

}  // namespace
