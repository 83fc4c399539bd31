// The sound tools and what they build: effect WAVs, ProTracker modules, the render tool.
#include <gtest/gtest.h>
#include <libmodplug/modplug.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "loudness.h"
#include "platform/winksa.h"
#include "playback.h"
#include "sfxsrc.h"
#include "songgen.h"
#include "songgen_model.h"
#include "sound_fixture.h"
#include "system/sound.h"

namespace {

void write_file(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

// Runs a shell command; returns its exit status and its stderr in *err.
int run(const std::string &cmd, std::string *err = nullptr) {
  std::string log = temp_base() + "/zibo-sound-tool-" + std::to_string(getpid()) + ".err";
  int rc = system((cmd + " 2>" + log).c_str());
  if (err) *err = slurp(log);
  unlink(log.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A 16-bit PCM WAV as the tools write it.
struct Wav {
  int channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;
};

bool parse_wav(const Bytes &b, Wav *w) {
  if (b.size() < 44 || memcmp(&b[0], "RIFF", 4) != 0 || memcmp(&b[8], "WAVEfmt ", 8) != 0) return false;
  w->channels = b[22] | b[23] << 8;
  w->rate = b[24] | b[25] << 8 | b[26] << 16;
  w->bits = b[34] | b[35] << 8;
  if (memcmp(&b[36], "data", 4) != 0) return false;
  size_t len = b[40] | b[41] << 8 | b[42] << 16 | (size_t)b[43] << 24;
  if (44 + len > b.size()) return false;
  w->samples.resize(len / 2);
  memcpy(w->samples.data(), &b[44], len);
  return true;
}

int peak(const std::vector<int16_t> &s, size_t from = 0, size_t to = SIZE_MAX) {
  int p = 0;
  for (size_t i = from; i < s.size() && i < to; i++) p = std::max(p, std::abs((int)s[i]));
  return p;
}

double rms_dbfs(const std::vector<int16_t> &s) {
  double sum = 0;
  for (int16_t x : s) sum += (double)x * x;
  return 20 * log10(std::max(1.0, sqrt(sum / std::max<size_t>(1, s.size()))) / 32768);
}

// Renders `plays` plays of a module through the game's hook; *one gets one play's frames
// as libmodplug renders them alone, *start its first 2048 frames.
std::vector<int16_t> render_music(const Bytes &mod, int plays, size_t *one, std::vector<int16_t> *start) {
  apply_mp_settings();
  ModPlugFile *probe = ModPlug_Load(mod.data(), (int)mod.size());
  if (probe) ModPlug_SetMasterVolume(probe, mp_master_volume(100));
  size_t bytes = 0;
  char buf[4096];
  int n;
  start->clear();
  while (probe && (n = ModPlug_Read(probe, buf, sizeof buf)) > 0) {
    bytes += n;
    if (start->size() < 4096) start->insert(start->end(), (int16_t *)buf, (int16_t *)(buf + n));
  }
  if (probe) ModPlug_Unload(probe);
  *one = bytes / 4;
  return hook_render(mod, plays, 100, 0, false);
}

// Longest run of near-silent stereo frames between two sample positions.
size_t longest_quiet(const std::vector<int16_t> &pcm, size_t from, size_t to) {
  size_t quiet = 0, longest = 0;
  for (size_t i = from; i + 1 < to && i + 1 < pcm.size(); i += 2) {
    quiet = std::abs(pcm[i]) + std::abs(pcm[i + 1]) < 16 ? quiet + 1 : 0;
    longest = std::max(longest, quiet);
  }
  return longest;
}

struct MusicRange {
  const char *name;
  double min_s, max_s;
  int min_patterns;
};
// Level tunes loop for two to three minutes over 12 to 20 patterns; the menus likewise
// with fewer demands on variety; the jingle is a few seconds.
const MusicRange MUSIC[] = {{"menu", 120, 180, 8},       {"game1", 120, 180, 12},     {"game2", 120, 180, 12},
                            {"game3", 120, 180, 12},     {"game4", 120, 180, 12},     {"game5", 120, 180, 12},
                            {"game6", 120, 180, 12},     {"game7", 120, 180, 12},     {"game8", 120, 180, 12},
                            {"zibo-clsx1", 120, 180, 8}, {"zibo-clsx2", 120, 180, 8}, {"intro", 2, 4, 1}};

TEST_F(SoundData, EffectsAreShortCleanMonoWavs) {
  for (const char *name : EFFECTS) {
    Wav w;
    ASSERT_TRUE(parse_wav(entry(name, "wav"), &w)) << name;
    EXPECT_EQ(w.channels, 1) << name;
    EXPECT_EQ(w.rate, 22050) << name;
    EXPECT_EQ(w.bits, 16) << name;
    double seconds = w.samples.size() / 22050.0;
    EXPECT_GE(seconds, 0.03) << name;
    EXPECT_LE(seconds, 1.5) << name;
    int p = peak(w.samples);
    // -17 dBFS at least: the countdown tick, a held tone 2 dB under its category, is as loud
    // as it should be at a lower peak than the noisy effects.
    EXPECT_GE(p, 32768 * 0.14) << name << " is too quiet";
    EXPECT_LT(p, 32767) << name << " clips";
    // Silent edges: no click when the effect starts or is cut at its end.
    EXPECT_LT(std::abs(w.samples.front()), 300) << name;
    EXPECT_LT(std::abs(w.samples.back()), 300) << name;
  }
}

TEST_F(SoundData, EffectsCanBeToldApart) {
  // Length, brightness (zero crossings per second) and where the energy sits in time.
  struct Shape {
    double len, zcr, centre;
  };
  std::vector<Shape> shapes;
  for (const char *name : EFFECTS) {
    Wav w;
    ASSERT_TRUE(parse_wav(entry(name, "wav"), &w));
    double zc = 0, e = 0, te = 0;
    for (size_t i = 1; i < w.samples.size(); i++) {
      zc += (w.samples[i] >= 0) != (w.samples[i - 1] >= 0);
      double x = (double)w.samples[i] * w.samples[i];
      e += x;
      te += x * i;
    }
    double n = (double)w.samples.size();
    shapes.push_back({n / 22050, zc / n * 22050, te / e / 22050});
  }
  auto near = [](double a, double b) { return std::fabs(a - b) <= 0.15 * std::max(a, b); };
  for (size_t i = 0; i < shapes.size(); i++)
    for (size_t j = i + 1; j < shapes.size(); j++)
      EXPECT_FALSE(near(shapes[i].len, shapes[j].len) && near(shapes[i].zcr, shapes[j].zcr) &&
                   near(shapes[i].centre, shapes[j].centre))
          << EFFECTS[i] << " sounds like " << EFFECTS[j];
}

TEST_F(SoundData, ModulesAreEightChannelSongsOfTheirLength) {
  for (const MusicRange &m : MUSIC) {
    Bytes mod = entry(m.name, "mod");
    ASSERT_GT(mod.size(), 1084u) << m.name;
    EXPECT_EQ(memcmp(&mod[1080], "8CHN", 4), 0) << m.name;
    int songlen = mod[950], patterns = 0;
    ASSERT_GE(songlen, 1);
    for (int i = 0; i < 128; i++) patterns = std::max(patterns, mod[952 + i] + 1);
    // Only standard effects: arpeggio, slide to note, vibrato, panning, volume, break,
    // retrigger, note cut, note delay, speed.
    std::set<Bytes> distinct;
    for (int p = 0; p < patterns; p++) {
      const unsigned char *pat = &mod[1084 + p * 2048];
      distinct.insert(Bytes(pat, pat + 2048));
      for (int c = 0; c < 512; c++) {
        int fx = pat[c * 4 + 2] & 15, param = pat[c * 4 + 3];
        bool ok = fx == 0 || fx == 3 || fx == 4 || fx == 8 || fx == 0xC || fx == 0xD || fx == 0xF ||
                  (fx == 0xE && ((param >> 4) == 0xC || (param >> 4) == 9 || (param >> 4) == 0xD));
        EXPECT_TRUE(ok) << m.name << " pattern " << p << " effect " << fx;
      }
    }
    size_t samples = 0;
    int instruments = 0;
    for (int s = 0; s < 31; s++) {
      int words = mod[20 + s * 30 + 22] << 8 | mod[20 + s * 30 + 23];
      samples += 2 * words;
      instruments += words > 0;
    }
    EXPECT_EQ(mod.size(), 1084u + patterns * 2048u + samples) << m.name;
    EXPECT_GE((int)distinct.size(), m.min_patterns) << m.name;
    EXPECT_LE(distinct.size(), 20u) << m.name;
    if (m.min_patterns >= 12) {
      EXPECT_GE(instruments, 8) << m.name;
      EXPECT_LE(instruments, 12) << m.name;
    }

    ModPlugFile *f = ModPlug_Load(mod.data(), (int)mod.size());
    ASSERT_NE(f, nullptr) << m.name;
    EXPECT_EQ(ModPlug_NumChannels(f), 8) << m.name;
    double seconds = ModPlug_GetLength(f) / 1000.0;
    EXPECT_GE(seconds, m.min_s) << m.name;
    EXPECT_LE(seconds, m.max_s) << m.name;
    ModPlug_Unload(f);
  }
}

TEST_F(SoundData, OneShotSamplesEndWhereTheyFall36dBUnderTheirPeak) {
  // An 8-bit decay below -36 dB is a few of its smallest steps, heard as grain: one-shot
  // samples stop there with a short fade; looping samples keep every byte.
  int cut = 0;
  for (const char *tune : TUNES) {
    Bytes mod = entry(tune, "mod");
    ASSERT_GT(mod.size(), 1084u) << tune;
    int patterns = 0;
    for (int i = 0; i < mod[950]; i++) patterns = std::max(patterns, mod[952 + i] + 1);
    size_t at = 1084 + patterns * 2048u;
    for (int s = 0; s < 31; s++) {
      const unsigned char *h = &mod[20 + s * 30];
      size_t len = 2u * (h[22] << 8 | h[23]), loop = 2u * (h[28] << 8 | h[29]);
      ASSERT_LE(at + len, mod.size()) << tune;
      const int8_t *d = (const int8_t *)&mod[at];
      at += len;
      if (loop > 2 || len < 128) continue;
      int peak = 0;
      for (size_t i = 0; i < len; i++) peak = std::max(peak, abs(d[i]));
      size_t last_loud = 0;
      for (size_t i = 0; i < len; i++)
        if (abs(d[i]) >= peak * 0.0158) last_loud = i;
      EXPECT_GE(last_loud + 256, len) << tune << " sample " << s + 1 << ": a long tail under -36 dB";
      EXPECT_LE(abs(d[len - 1]), std::max(1, peak / 50)) << tune << " sample " << s + 1 << ": cut, not faded";
      cut++;
    }
  }
  EXPECT_GT(cut, 12) << "the drums at least are one-shot samples";
}

TEST_F(SoundData, MusicIsAudibleNeverClipsAndLoopsCleanly) {
  for (const MusicRange &m : MUSIC) {
    size_t one = 0;
    bool loops = strcmp(m.name, "intro") != 0;
    std::vector<int16_t> start;
    std::vector<int16_t> pcm = render_music(entry(m.name, "mod"), loops ? 2 : 1, &one, &start);
    ASSERT_GT(one, 0u) << m.name;
    ASSERT_GE(pcm.size(), one * 2 * (loops ? 2 : 1) - 4096) << m.name;
    std::vector<int16_t> first(pcm.begin(), pcm.begin() + one * 2 - 4096);
    EXPECT_GT(rms_dbfs(first), -30) << m.name << " is too quiet";
    EXPECT_LT(peak(pcm), 32767) << m.name << " clips";
    if (!loops) {
      // The jingle dies away before it ends.
      EXPECT_LT(peak(pcm, one * 2 - 2205, one * 2), 1500) << m.name;
      continue;
    }
    // The second play starts a little before the end of the first (where its
    // trailing silence was dropped); find it by its first frames, after the few in which
    // libmodplug's noise filter still carries the previous play's state.
    size_t seam = 0;
    for (size_t p = one * 2 - 4 * 4096; p <= one * 2 && !seam; p += 2) {
      int diff = 0;
      for (size_t i = 64; i < start.size() && diff <= 2; i++) diff = std::max(diff, std::abs(pcm[p + i] - start[i]));
      if (diff <= 2) seam = p;
    }
    ASSERT_GT(seam, 0u) << m.name << ": second play not found";
    int jump = 0;
    for (size_t i = seam - 2; i < seam + 2; i++) jump = std::max(jump, std::abs(pcm[i + 2] - pcm[i]));
    EXPECT_LT(jump, 2500) << m.name;
    // The loop point adds no pause beyond the rests the song itself has.
    size_t body = longest_quiet(pcm, 0, seam - 44100), around = longest_quiet(pcm, seam - 44100, seam + 44100);
    EXPECT_LE(around, body + 22050 / 40) << m.name << ": silence at the loop point";
  }
}

// Each test works in a folder of its own under $TMPDIR, removed when it ends.
class SoundTools : public ::testing::Test {
 protected:
  std::string dir = temp_dir();
  void TearDown() override { remove_tree(dir); }
};

const char *TINY_SONG = R"(title Tiny
tempo 125
key c major
lead c4
bassroot c1
comproot c3
inst lead wave=square base=c4 vol=40
inst bass wave=saw base=c2 vol=50
inst comp wave=tri base=c3 vol=30
drum k kick vol=60
dgroove A k...k...k...k...
bgroove A R.......O.......
cgroove A x---x---x---x---
motif a 0 - 2 - 4 - 7 -
section A
chords C . . . | F . . . | G . . . | C . . .
drums A
bass A
comp A
melody a
end
section B
chords Am . . . | F . . . | G . . . | C . . .
drums A
bass A
comp A
melody a+1 a _ =
end
order A B A
)";

TEST_F(SoundTools, ModgenWritesTheSongAsWritten) {
  write_file(dir + "/tiny.song", TINY_SONG);
  ASSERT_EQ(run(std::string(MODGEN) + " " + dir + "/tiny.song " + dir + "/tiny.mod"), 0);
  Bytes mod = read_file(dir + "/tiny.mod");
  ASSERT_GT(mod.size(), 1084u);
  EXPECT_EQ(std::string((char *)&mod[0]), "Tiny");
  EXPECT_EQ(mod[950], 3);  // three orders
  EXPECT_EQ(mod[952], 0);  // A B A, where the closing A rings on into the loop: a pattern of its own
  EXPECT_EQ(mod[953], 1);
  EXPECT_EQ(mod[954], 2);
  EXPECT_EQ(mod.size() % 2, 0u);
  EXPECT_EQ(mod[20 + 4 * 30], 0) << "four samples only";
  // Row 0, lead channel: degree 0 = C4 = tracker C-2 (period 428) on sample 1.
  const unsigned char *lead = &mod[1084 + songgen::CH_LEAD * 4];
  EXPECT_EQ((lead[0] & 15) << 8 | lead[1], 428);
  EXPECT_EQ((lead[0] & 0xF0) | lead[2] >> 4, 1);
  // Chord channel: C3 (comp base c3 = C-2) in row 0, held as a C major arpeggio 047.
  const unsigned char *comp = &mod[1084 + songgen::CH_COMP * 4];
  EXPECT_EQ((comp[0] & 15) << 8 | comp[1], 428);
  const unsigned char *held = comp + 32;
  EXPECT_EQ((held[0] & 15) << 8 | held[1], 0);
  EXPECT_EQ(held[2] & 15, 0);
  EXPECT_EQ(held[3], 0x47);
  // The echo voice repeats the lead three rows later, quieter.
  const unsigned char *echo = &mod[1084 + 3 * 32 + songgen::CH_ECHO * 4];
  EXPECT_EQ((echo[0] & 15) << 8 | echo[1], 428);
  EXPECT_EQ(echo[2] & 15, 0xC);
  EXPECT_LT(echo[3], mod[20 + 25] * 0.6) << "below the lead's volume";
  ModPlugFile *f = ModPlug_Load(mod.data(), (int)mod.size());
  ASSERT_NE(f, nullptr);
  EXPECT_NEAR(ModPlug_GetLength(f), 3 * 64 * 6 * 2500 / 125.0, 1000);
  ModPlug_Unload(f);
}

TEST_F(SoundTools, ModgenLevelsOnTheSpeakerUnderThePeakCeiling) {
  // A tune reaches the common speaker loudness unless its peaks or the volume ceiling of 64
  // come first; then it stops there and says which held it.
  struct Case {
    const char *what;
    std::vector<std::pair<const char *, const char *>> edits;
    const char *held;  // nullptr: reaches the target
  } cases[] = {
      {"full band", {}, nullptr},
      {"loud low chords under a faint lead",
       {{"wave=square base=c4 vol=40", "wave=sine base=c4 vol=12"},
        {"wave=tri base=c3 vol=30", "wave=sine base=c3 vol=64 sus=1"},
        {"vol=50", "vol=64"}},
       "by its peaks"},
      {"all faint but the low end",
       {{"wave=square base=c4 vol=40", "wave=sine base=c4 vol=4"},
        {"wave=tri base=c3 vol=30", "wave=sine base=c3 vol=4"}},
       "by the volume ceiling"},
  };
  for (const Case &c : cases) {
    std::string song = TINY_SONG;
    for (const auto &e : c.edits) song.replace(song.find(e.first), strlen(e.first), e.second);
    write_file(dir + "/lv.song", song);
    std::string err;
    ASSERT_EQ(run(std::string(MODGEN) + " " + dir + "/lv.song " + dir + "/lv.mod", &err), 0) << c.what << err;
    std::vector<int16_t> pcm = hook_render(read_file(dir + "/lv.mod"), 1, 100);
    loud::Audio a = loud::from16(pcm.data(), pcm.size() / 2, 2, mpFrequency);
    double spk = loud::integrated(loud::speaker(a)), pk = loud::peak_db(a);
    EXPECT_LE(pk, songgen::MUSIC_PEAK_DB + 0.1) << c.what;
    if (!c.held) {
      EXPECT_NEAR(spk, songgen::SPEAKER_LUFS, 0.3) << c.what;
      EXPECT_EQ(err, "") << c.what;
      continue;
    }
    EXPECT_LT(spk, songgen::SPEAKER_LUFS - 2) << c.what;
    EXPECT_NE(err.find(c.held), std::string::npos) << c.what << ": " << err;
    if (!strcmp(c.held, "by its peaks")) {
      EXPECT_GT(pk, songgen::MUSIC_PEAK_DB - 0.3) << c.what;
    }
  }
}

TEST_F(SoundTools, ModgenBreaksShortPatterns) {
  // Two bars of 3/4: 24 rows, ended by a pattern break in the last row.
  std::string song = TINY_SONG;
  song.insert(song.find("key c major"), "bar 12\nbars 2\n");
  auto swap = [&](const std::string &from, const std::string &to) { song.replace(song.find(from), from.size(), to); };
  swap("k...k...k...k...", "k...k...k...");
  swap("R.......O.......", "R...O...5...");
  swap("x---x---x---x---", "x---x---x---");
  swap("motif a 0 - 2 - 4 - 7 -", "motif a 0 - 2 - 4 -");
  swap("chords C . . . | F . . . | G . . . | C . . .", "chords C . . | G . .");
  swap("chords Am . . . | F . . . | G . . . | C . . .", "chords Am . . | F . .");
  swap("melody a+1 a _ =", "melody a+1 =");
  write_file(dir + "/waltz.song", song);
  std::string err;
  ASSERT_EQ(run(std::string(MODGEN) + " " + dir + "/waltz.song " + dir + "/waltz.mod", &err), 0) << err;
  Bytes mod = read_file(dir + "/waltz.mod");
  ASSERT_GT(mod.size(), 1084u + 4096u);
  for (int p = 0; p < 2; p++) {
    int breaks = 0;
    for (int row = 0; row < 64; row++)
      for (int ch = 0; ch < 8; ch++) {
        const unsigned char *cell = &mod[1084 + p * 2048 + row * 32 + ch * 4];
        if ((cell[2] & 15) == 0xD) {
          EXPECT_EQ(row, 23);
          breaks++;
        }
      }
    EXPECT_EQ(breaks, 1) << "pattern " << p;
  }
  ModPlugFile *f = ModPlug_Load(mod.data(), (int)mod.size());
  ASSERT_NE(f, nullptr);
  EXPECT_NEAR(ModPlug_GetLength(f), 3 * 24 * 6 * 2500 / 125.0, 1000);
  ModPlug_Unload(f);
}

TEST_F(SoundTools, ModgenRejectsBadSourcesWithTheirLine) {
  struct {
    const char *from, *to;
    const char *why;
  } cases[] = {
      {"melody a\n", "melody b\n", "unknown motif"},
      {"motif a 0 - 2 - 4 - 7 -", "motif a 0 - 2", "divide"},
      {"motif a 0 - 2 - 4 - 7 -", "motif a 0 - 2 - 4 - 30 -", "range"},
      {"chords C . . . | F . . . | G . . . | C . . .", "chords C . . . | F", "one token per beat"},
      {"drums A\nbass A\ncomp A\nmelody a\n", "drums Z\nbass A\ncomp A\nmelody a\n", "unknown drum groove"},
      {"bgroove A R.......O.......", "bgroove A R.......Q.......", "bass groove"},
      {"order A B A", "order A C", "unknown section"},
      {"tempo 125", "tempo 12", "tempo"},
      // Sources that once crashed the tool or overflowed.
      {"title Tiny", "title", "title needs a value"},
      {"tempo 125", "tempo", "tempo needs a value"},
      {"inst lead wave=square base=c4 vol=40", "inst lead wave=square base=c4 vol=40 oneshot=1 decay=0", "decay"},
      {"drum k kick vol=60", "drum k kick vol=60 len=0", "len"},
      {"lead c4\n", "lead c99999999999\n", "bad note"},
      {"inst bass wave=saw base=c2 vol=50", "inst bass wave=saw base=c2 vol=1e30", "vol"},
      {"tempo 125", "tempo 99999999999999999999", "tempo"},
      {"motif a 0 - 2 - 4 - 7 -", "motif a 0 - 2 - 4 - 99999999999 -", "melody token"},
      {"melody a+1 a _ =", "melody a+99999999999 a _ =", "motif shift"},
      // The written-music lines.
      {"melody a\n", "melody a a a a a\n", "runs past"},
      {"motif a 0 - 2 - 4 - 7 -", "motif a 0 - 2 - | | 4 - 7 -", "empty bar"},
      {"melody a\n", "melody a\nlevel loud=1\n", "level names"},
      {"melody a\n", "melody a\nlevel lead=0.5>2\n", "level"},
      {"melody a\n", "melody a\nvoice lead flute\n", "no lead instrument named"},
      {"melody a\n", "melody a\nkey h minor\n", "bad note"},
      {"tempo 125", "tempo 125\nvary maybe", "vary"},
      {"chords C . . . | F . . . | G . . . | C . . .", "chords C/H . . . | F . . . | G . . . | C . . .", "bad chord"},
  };
  for (auto c : cases) {
    std::string song = TINY_SONG;
    size_t at = song.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    song.replace(at, strlen(c.from), c.to);
    write_file(dir + "/bad.song", song);
    std::string err;
    EXPECT_EQ(run(std::string(MODGEN) + " " + dir + "/bad.song " + dir + "/bad.mod", &err), 1) << c.to;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_NE(err.find("bad.song:"), std::string::npos) << err;
  }
}

TEST_F(SoundTools, CheckFailsALoopWhoseDrumsVanishOnTheSpeaker) {
  // A lone low kick under a full band fails the build, for the menu and a level tune alike.
  write_file(dir + "/tiny.song", TINY_SONG);
  ASSERT_EQ(run(std::string(MODGEN) + " " + dir + "/tiny.song " + dir + "/menu.mod"), 0);
  ASSERT_EQ(run(std::string(MODGEN) + " " + dir + "/tiny.song " + dir + "/game5.mod"), 0);
  std::string err;
  EXPECT_EQ(run("SOUNDREPORT_MODS=" + dir + " " + SOUNDREPORT + " --check " + SOUND_ASSET_DIR, &err), 1);
  EXPECT_NE(err.find("soundreport: menu: drum channel"), std::string::npos) << err;
  EXPECT_NE(err.find("soundreport: game5: drum channel"), std::string::npos) << err;
  // Two copies of one tune are as alike as tunes get: a warning while that rule only warns.
  EXPECT_NE(err.find("soundreport: warning: menu: 0.0 from game5"), std::string::npos) << err;
}

TEST_F(SoundTools, SfxgenNormalisesAndChecksItsSource) {
  write_file(dir + "/ok.sfx", "length 0.2\npeak 0.5\nlayer wave=sine freq=440 amp=3 decay=0.15\n");
  ASSERT_EQ(run(std::string(SFXGEN) + " " + dir + "/ok.sfx " + dir + "/ok.wav"), 0);
  Wav w;
  ASSERT_TRUE(parse_wav(read_file(dir + "/ok.wav"), &w));
  EXPECT_EQ(w.samples.size(), 4410u);
  EXPECT_NEAR(peak(w.samples), 0.5 * 32767, 2);
  const char *bad[] = {
      "length 2\nlayer wave=sine freq=440\n",
      "length 0.01\nlayer wave=sine freq=440\n",
      "length 0.2\nlayer wave=sine freq=440 loud=1\n",
      "length 0.2\nlayer wave=sine\n",
      "length 0.2\n",
      "length 0.2\nlayer wave=sine freq=440 at=1\n",
      // Once wrote before its buffer.
      "length 0.2\nlayer wave=sine freq=440 at=-1\n",
      "length 0.2\nlayer wave=noise to=400\n",
      "length 0.2\nlayer wave=sine freq=1e400\n",
      "length 0.2\ncategory loud\nlayer wave=sine freq=440\n",
      "length 0.2\ncategory event\ngain 7\nlayer wave=sine freq=440\n",
  };
  for (const char *src : bad) {
    write_file(dir + "/bad.sfx", src);
    std::string err;
    EXPECT_EQ(run(std::string(SFXGEN) + " " + dir + "/bad.sfx " + dir + "/bad.wav", &err), 1) << src;
    EXPECT_NE(err.find("bad.sfx:"), std::string::npos) << err;
  }
  // A category sets the effect's loudness, whatever its peak setting; gain moves it off
  // the category's level.
  for (double gain : {0.0, 2.5, -3.0}) {
    write_file(dir + "/cat.sfx", "length 0.3\npeak 0.9\ncategory interface\ngain " + std::to_string(gain) +
                                     "\nlayer wave=tri freq=660 hold=0.2\n");
    ASSERT_EQ(run(std::string(SFXGEN) + " " + dir + "/cat.sfx " + dir + "/cat.wav"), 0) << gain;
    ASSERT_TRUE(parse_wav(read_file(dir + "/cat.wav"), &w));
    EXPECT_NEAR(loud::integrated(loud::from16(w.samples.data(), w.samples.size(), 1, 22050)),
                sfxsrc::CATEGORIES[0].lufs + gain, 0.2)
        << gain;
  }
}

TEST_F(SoundTools, ModrenderRendersArchiveMusicAndFiles) {
  std::string out = dir + "/r.wav";
  // By name from ./data/sfx.ksa, twice.
  ASSERT_EQ(run(std::string(MODRENDER) + " -l 2 intro " + out + " >/dev/null"), 0);
  Wav w;
  ASSERT_TRUE(parse_wav(read_file(out), &w));
  EXPECT_EQ(w.channels, 2);
  EXPECT_EQ(w.rate, 22050);
  double seconds = w.samples.size() / 2.0 / 22050.0;
  EXPECT_GT(seconds, 4.0);
  EXPECT_LT(seconds, 8.0);
  // By index, and from a file.
  EXPECT_EQ(run(std::string(MODRENDER) + " 11 " + out + " >/dev/null"), 0);
  write_file(dir + "/tiny.song", TINY_SONG);
  ASSERT_EQ(run(std::string(MODGEN) + " " + dir + "/tiny.song " + dir + "/tiny.mod"), 0);
  EXPECT_EQ(run(std::string(MODRENDER) + " " + dir + "/tiny.mod " + out + " >/dev/null"), 0);
  EXPECT_EQ(run(std::string(MODRENDER) + " -s " + out + " >/dev/null"), 0);
  EXPECT_EQ(run(std::string(MODRENDER) + " nosuchtune " + out), 1);
  // A WAV claiming no channels is refused, not divided by.
  Bytes wav = read_file(out);
  ASSERT_GT(wav.size(), 48u);
  wav[22] = wav[23] = 0;
  std::ofstream(dir + "/nochan.wav", std::ios::binary).write((const char *)wav.data(), wav.size());
  std::string err;
  EXPECT_EQ(run(std::string(MODRENDER) + " -s " + dir + "/nochan.wav", &err), 1);
  EXPECT_NE(err.find("channels"), std::string::npos) << err;
}

TEST(SongSource, LoopKeepsTheSongsOwnRestAtItsEnd) {
  // One short note, then three and a half bars of rest: at the loop the hook drops only the
  // silence libmodplug pads its last render step with, never the rest itself.
  std::string src = TINY_SONG;
  src.insert(src.find("key c major"), "once\n");
  src.replace(src.find("inst lead wave=square base=c4 vol=40"), 36,
              "inst lead wave=square base=c4 vol=40 oneshot=1 decay=0.2");
  src.replace(src.find("order A B A"), 11,
              "section R\nchords C . . . | C . . . | C . . . | C . . .\nmelody r _ _ _\nend\norder R");
  src.insert(src.find("motif a"), "motif r 0 . . . . . . .\n");
  songgen::Compiled song;
  std::string err;
  std::istringstream in(src);
  ASSERT_TRUE(songgen::compile(in, "rest", &song, &err)) << err;
  Bytes mod = song.write(1.0);
  // One play's length as the hook renders it, in steps of 128 frames (libmodplug pads the
  // last read of a song to its full size).
  apply_mp_settings();
  ModPlugFile *f = ModPlug_Load(mod.data(), (int)mod.size());
  ASSERT_NE(f, nullptr);
  size_t one = 0;
  char step[512];
  int n;
  while ((n = ModPlug_Read(f, step, sizeof step)) > 0) one += n / 4;
  ModPlug_Unload(f);
  // The game's buffer of 2048 frames: the whole rest of a buffer after the song's end is quiet.
  std::vector<int16_t> pcm = hook_render(mod, 2, 100, 0, false, 8192);
  auto onset = [&](size_t from) {
    for (size_t i = from; i < pcm.size() / 2; i++)
      if (std::abs(pcm[2 * i]) > 64) return i;
    return pcm.size();
  };
  size_t first = onset(0), second = onset(one / 2) - first;
  EXPECT_GE(second + 128, one) << "the rest before the loop was cut short";
  EXPECT_LE(second, one) << "the loop added a gap";
}

// Period, instrument and effect of a cell of a module written by songgen.
struct Cell {
  int period, inst, fx, param;
};
static Cell cell_at(const std::vector<uint8_t> &mod, int pat, int row, int ch) {
  const uint8_t *c = &mod[1084 + pat * 2048 + row * 32 + ch * 4];
  return {(c[0] & 15) << 8 | c[1], (c[0] & 0xF0) | c[2] >> 4, c[2] & 15, c[3]};
}

TEST(SongSource, WrittenLinesHarmonyAndDynamicsReachThePatterns) {
  // Instruments: 1 lead, 2 flute (a second lead voice), 3 bass, 4 comp, 5 counter.
  const char *src = R"(title Written
tempo 125
vary none
key c major
lead c4
counterlead c3
bassroot c2
comproot c3
echo 0 0
inst lead wave=square base=c4 vol=40
inst lead name=flute wave=sine base=c4 vol=40
inst bass wave=saw base=c2 vol=50
inst comp wave=tri base=c3 vol=30
inst counter wave=tri base=c3 vol=30
bgroove A R...............
cgroove A x---------------
cgroove H ----------------
motif q 0 - - - | 4 - - -
motif c 4 . . . . . . .
section A
chords C . . . | C . . . | F/C . . . | G/C . . .
bass A
comp A H A H
melody q
counter c
end
section B
key a minor
level lead=0.5>1
voice lead flute
chords Am . . . | Am . . . | Am . . . | Am . . .
bass A
melody q
end
order A A B
)";
  songgen::Compiled song;
  std::string err;
  std::istringstream in(src);
  ASSERT_TRUE(songgen::compile(in, "written", &song, &err)) << err;
  ASSERT_EQ(song.patterns(), 2) << "written out, a repeated section is the same pattern";
  std::vector<uint8_t> mod = song.write(1.0);
  const int C2 = 428, E2 = 339, F2 = 320, G2 = 285, A1 = 508;
  // A two-bar phrase fills two bars, then repeats.
  EXPECT_EQ(cell_at(mod, 0, 0, songgen::CH_LEAD).period, C2);
  EXPECT_EQ(cell_at(mod, 0, 16, songgen::CH_LEAD).period, G2);
  EXPECT_EQ(cell_at(mod, 0, 32, songgen::CH_LEAD).period, C2);
  // The written counter line plays from the first statement, in its own rhythm.
  EXPECT_EQ(cell_at(mod, 0, 0, songgen::CH_COUNTER).period, G2);
  EXPECT_EQ(cell_at(mod, 0, 2, songgen::CH_COUNTER).fx, 0xC) << "cut after an eighth";
  // Slash chords: the bass holds C under F and G (a pedal point).
  EXPECT_EQ(cell_at(mod, 0, 32, songgen::CH_BASS).period, C2);
  EXPECT_EQ(cell_at(mod, 0, 48, songgen::CH_BASS).period, C2);
  EXPECT_EQ(cell_at(mod, 0, 32, songgen::CH_COMP).period, F2);
  // A chord held over the bar line keeps its arpeggio; a new chord under a hold is struck.
  Cell held = cell_at(mod, 0, 16, songgen::CH_COMP);
  EXPECT_EQ(held.period, 0);
  EXPECT_EQ(held.fx, 0);
  EXPECT_EQ(held.param, 0x47);
  EXPECT_EQ(cell_at(mod, 0, 48, songgen::CH_COMP).period, G2);
  // Section B: A minor, played by the flute, fading in from half volume.
  Cell b0 = cell_at(mod, 1, 0, songgen::CH_LEAD), b1 = cell_at(mod, 1, 16, songgen::CH_LEAD);
  EXPECT_EQ(b0.period, A1) << "degree 0 moves to the nearest A";
  EXPECT_EQ(b0.inst, 2);
  EXPECT_EQ(b1.period, E2) << "degree 4 of A minor";
  ASSERT_EQ(b0.fx, 0xC);
  ASSERT_EQ(b1.fx, 0xC);
  EXPECT_EQ(b0.param, 20);
  EXPECT_GT(b1.param, b0.param);
  EXPECT_LT(b1.param, 40);
}

TEST(SongSource, KicksAndTomsCarryOnASmallSpeaker) {
  // A drum hit every half second, measured whole and through the speaker model: the kick's
  // knock and click and the toms' upper modes must survive it, while the kick keeps its
  // low thump. Sub-only drums lost 9 to 13 LU here.
  struct Case {
    const char *kind, *params;
    double most_loss;
  } cases[] = {
      {"kick", "", 8},
      {"kick", "kit=2 pitch=45 body=240 decay=6", 8},
      {"kick", "kit=2 body=250 click=1 decay=5 len=0.45", 8.5},
      {"tom", "kit=2 pitch=110", 8},
      {"tom", "kit=1 pitch=180", 8},
  };
  songgen::sine_init();
  for (const Case &c : cases) {
    songgen::Inst in;
    in.role = "drum";
    in.kind = c.kind;
    std::istringstream words(c.params);
    for (std::string kv; words >> kv;) in.p.kv[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
    songgen::make_drum(in);
    int rate = (int)(songgen::PAL_C2_RATE * 2);
    loud::Audio a;
    a.rate = rate;
    a.s.assign((size_t)rate * 6, 0.0);
    for (int hit = 0; hit < 12; hit++)
      for (size_t i = 0; i < in.data.size() && hit * rate / 2 + i < a.s.size(); i++)
        a.s[hit * rate / 2 + i] += in.data[i] / 128.0;
    double loss = loud::integrated(a) - loud::integrated(loud::speaker(a));
    EXPECT_LE(loss, c.most_loss) << c.kind << " " << c.params;
    if (std::string(c.kind) == "kick") {
      EXPECT_GT(loud::low_share(a), 0.3) << "a kick without its thump";
    }
  }
}

TEST(SongSource, CompilesFromMemoryAndReportsFaultsByLine) {
  songgen::Compiled song;
  std::string err;
  std::istringstream good(TINY_SONG);
  ASSERT_TRUE(songgen::compile(good, "tiny", &song, &err)) << err;
  EXPECT_EQ(song.patterns(), 3);
  EXPECT_EQ(song.instruments(), 4);
  std::vector<uint8_t> loud = song.write(1.0), soft = song.write(0.5);
  ASSERT_EQ(loud.size(), soft.size());
  EXPECT_EQ(loud[20 + 25], 40) << "lead volume";
  EXPECT_EQ(soft[20 + 25], 20) << "gain scales the volumes";
  std::istringstream bad("title x\ntempo\n");
  EXPECT_FALSE(songgen::compile(bad, "mem", &song, &err));
  EXPECT_EQ(err.rfind("mem:2: ", 0), 0u) << err;
  sfxsrc::Effect fx;
  std::istringstream sfx("length 0.1\nlayer wave=sine freq=300 at=-0.5\n");
  EXPECT_FALSE(sfxsrc::render(sfx, "mem", &fx, &err));
  EXPECT_EQ(err.rfind("mem:2: ", 0), 0u) << err;
}

}  // namespace
