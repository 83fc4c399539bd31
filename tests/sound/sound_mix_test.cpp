// The mix as the game plays it: the loudness meter itself, even music loudness, effects
// balanced by category and never clipping over music, a bass that survives a small speaker,
// clean high end in the effects, and loop joins without a dip.
#include <gtest/gtest.h>
#include <libmodplug/modplug.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "loudness.h"
#include "mixscan.h"
#include "platform/winksa.h"
#include "playback.h"
#include "songgen.h"
#include "sound_fixture.h"
#include "system/sound.h"

namespace {

// Mono 16-bit samples of an effect WAV as the tools write it (44-byte header).
std::vector<int16_t> effect(const char *name) {
  Bytes b = entry(name, "wav");
  std::vector<int16_t> s;
  if (b.size() > 44) {
    s.resize((b.size() - 44) / 2);
    memcpy(s.data(), &b[44], s.size() * 2);
  }
  return s;
}

loud::Audio mono(const std::vector<int16_t> &s) { return loud::from16(s.data(), s.size(), 1, 22050); }

loud::Audio stereo(const std::vector<int16_t> &pcm) { return loud::from16(pcm.data(), pcm.size() / 2, 2, 22050); }

// Energy above 9 kHz in 64-sample windows; true when a window jumps more than 12 dB over
// the three before it while carrying real energy (a partial switched on, a click).
bool high_step(const std::vector<double> &x, double *worst_db) {
  loud::Biquad a = loud::highpass(9000, 22050, 0.5412), b = loud::highpass(9000, 22050, 1.3066);
  std::vector<double> e;
  double total = 0;
  for (size_t i = 0; i < x.size(); i++) {
    double y = b.run(a.run(x[i]));
    if (i % 64 == 0) e.push_back(0);
    e.back() += y * y;
  }
  double all = 0;
  for (double v : x) all += v * v;
  total = all / std::max<size_t>(1, e.size());  // mean full-band energy per window
  bool step = false;
  *worst_db = -100;
  for (size_t i = 3; i < e.size(); i++) {
    double before = std::max({e[i - 1], e[i - 2], e[i - 3]});
    if (e[i] < total * 1e-4) continue;  // 40 dB under the effect's own level
    double db = 10 * std::log10(e[i] / std::max(before, 1e-12));
    *worst_db = std::max(*worst_db, db);
    step |= db > 12;
  }
  return step;
}

using SoundMix = SoundData;

TEST(LoudnessMeter, ReadsReferenceTonesAndGatesSilence) {
  // A 997 Hz sine at -20 dBFS on both channels reads -20 LUFS; the same tone followed
  // by a long silence reads the same (the gates drop the silence).
  std::vector<int16_t> tone(22050 * 4 * 2);
  for (size_t i = 0; i < tone.size() / 2; i++)
    tone[2 * i] = tone[2 * i + 1] = (int16_t)std::lrint(3276.8 * std::sin(2 * M_PI * 997 * i / 22050.0));
  EXPECT_NEAR(loud::integrated(stereo(tone)), -20.0, 0.2);
  std::vector<int16_t> gap = tone;
  gap.resize(tone.size() * 3, 0);
  EXPECT_NEAR(loud::integrated(stereo(gap)), -20.0, 0.2);
  // The speaker model keeps 1 kHz and loses 100 Hz.
  std::vector<int16_t> low(tone.size());
  for (size_t i = 0; i < low.size() / 2; i++)
    low[2 * i] = low[2 * i + 1] = (int16_t)std::lrint(3276.8 * std::sin(2 * M_PI * 100 * i / 22050.0));
  EXPECT_NEAR(loud::integrated(loud::speaker(stereo(tone))), -20.0, 1.0);
  EXPECT_LT(loud::integrated(loud::speaker(stereo(low))), loud::integrated(stereo(low)) - 20);
  EXPECT_GT(loud::low_share(stereo(low)), 0.95);
  EXPECT_LT(loud::low_share(stereo(tone)), 0.01);
}

TEST(LoudnessMeter, HighStepDetectorSeesSwitchedPartials) {
  // A 9.6 kHz partial that switches on mid-tone is a step; the same partial faded in is not.
  std::vector<double> hard(11025), soft(11025);
  for (size_t i = 0; i < hard.size(); i++) {
    double t = i / 22050.0, base = 0.5 * std::sin(2 * M_PI * 1200 * t), hi = 0.05 * std::sin(2 * M_PI * 9600 * t);
    hard[i] = base + (i >= 5000 ? hi : 0);
    soft[i] = base + hi * std::min(1.0, std::max(0.0, (i - 5000.0) / 4000.0));
  }
  double db = 0;
  EXPECT_TRUE(high_step(hard, &db)) << db;
  EXPECT_FALSE(high_step(soft, &db)) << db;
}

TEST_F(SoundMix, EveryTuneSitsAtTheSpeakerLoudnessOrItsPeakCeiling) {
  // On the small speaker every tune reads the common loudness, unless its peaks already
  // touch the ceiling that keeps room for the effects or a sample plays at full volume
  // (64); none is louder, none peaks higher.
  for (const char *name : TUNES) {
    Bytes mod = entry(name, "mod");
    ASSERT_GT(mod.size(), 1084u) << name;
    int top_volume = 0;
    for (int k = 0; k < 31; k++) top_volume = std::max(top_volume, (int)mod[20 + 30 * k + 25]);
    loud::Audio a = stereo(hook_render(mod, 1, 100));
    double spk = loud::integrated(loud::speaker(a)), peak = loud::peak_db(a);
    EXPECT_LE(spk, songgen::SPEAKER_LUFS + 0.5) << name;
    EXPECT_LE(peak, songgen::MUSIC_PEAK_DB + 0.2) << name;
    if (spk < songgen::SPEAKER_LUFS - 0.5) {
      EXPECT_TRUE(peak > songgen::MUSIC_PEAK_DB - 0.5 || top_volume >= 64) << name << " " << spk << " " << peak;
    }
  }
}

TEST_F(SoundMix, EffectsBalanceByCategory) {
  // Category of each effect, from its source.
  std::map<std::string, std::vector<std::pair<std::string, double>>> by_cat;
  std::map<std::string, double> level;
  for (const char *name : EFFECTS) {
    std::ifstream src(std::string(SOUND_ASSET_DIR) + "/sfx/" + name + ".sfx");
    std::string line, cat;
    while (std::getline(src, line))
      if (line.rfind("category ", 0) == 0) cat = line.substr(9);
    ASSERT_FALSE(cat.empty()) << name << " has no category";
    level[name] = loud::integrated(mono(effect(name)));
    by_cat[cat].push_back({name, level[name]});
  }
  EXPECT_EQ(by_cat.size(), 4u);
  for (auto &c : by_cat) {
    double lo = 1e9, hi = -1e9;
    for (auto &e : c.second) lo = std::min(lo, e.second), hi = std::max(hi, e.second);
    EXPECT_LE(hi - lo, 3.0) << c.first;
  }
  EXPECT_GE(level["level_over_win"], level["level_over_die"] - 0.1)
      << "the win fanfare is quieter than the lose jingle";
  // The crack sits with the other play cues; the step, heard most, 1 to 2 dB over them so it
  // reads over the music (more and it clips with the countdown tick over the music).
  EXPECT_NEAR(level["explode"], level["beep3"], 1.5);
  EXPECT_NEAR(level["walk"] - level["beep3"], 1.5, 0.5);
  // Walk, spring and big blast carry their energy where a small speaker plays.
  for (const char *name : {"walk", "beep3", "explode2"}) {
    loud::Audio a = mono(effect(name));
    loud::Biquad h1 = loud::highpass(300, 22050, 0.5412), h2 = loud::highpass(300, 22050, 1.3066);
    loud::Biquad l1 = loud::lowpass(3000, 22050, 0.5412), l2 = loud::lowpass(3000, 22050, 1.3066);
    double band = 0, all = 0;
    for (double x : a.s) {
      double y = l2.run(l1.run(h2.run(h1.run(x))));
      band += y * y;
      all += x * x;
    }
    EXPECT_GT(band / all, 0.5) << name;
  }
}

TEST_F(SoundMix, EffectsHaveNoClicksOrSwitchedPartials) {
  for (const char *name : EFFECTS) {
    loud::Audio a = mono(effect(name));
    ASSERT_GT(a.s.size(), 600u) << name;
    double db = 0;
    EXPECT_FALSE(high_step(a.s, &db)) << name << ": energy step above 9 kHz of " << db << " dB";
  }
}

TEST_F(SoundMix, NoEffectClipsOverAnyTune) {
  // Each effect at the default effect volume, started every 10 ms across the loudest
  // second of each tune at the default music volume.
  double fx_gain = sound_volume / 128.0;
  std::vector<std::vector<int16_t>> fx;
  for (const char *name : EFFECTS) fx.push_back(effect(name));
  for (const char *tune : TUNES) {
    std::vector<int16_t> pcm = hook_render(entry(tune, "mod"), 1, 100);
    size_t frames = pcm.size() / 2, sec = 22050, best = 0;
    double best_e = -1;
    for (size_t at = 0; at + sec <= frames; at += 2205) {
      double e = 0;
      for (size_t i = at * 2; i < (at + sec) * 2; i++) e += (double)pcm[i] * pcm[i];
      if (e > best_e) best_e = e, best = at;
    }
    for (size_t k = 0; k < fx.size(); k++) {
      // Every effect is scanned: a bound from the two peaks alone would let a louder tune
      // or effect pass without a single sample being checked.
      int worst = 0;
      for (size_t off = best; off < best + sec && off < frames; off += 220) {
        for (size_t i = 0; i < fx[k].size() && off + i < frames; i++) {
          double e = fx[k][i] * fx_gain;
          worst = std::max(worst, (int)std::fabs(pcm[(off + i) * 2] + e));
          worst = std::max(worst, (int)std::fabs(pcm[(off + i) * 2 + 1] + e));
        }
      }
      EXPECT_LT(worst, 32767) << EFFECTS[k] << " clips over " << tune;
    }
  }
}

// The clip scan against starting the effect at every grid point of a looping tune, one
// by one (the sum wraps into the next play).
double brute_over_tune_db(const std::vector<double> &mix, const std::vector<int16_t> &pcm) {
  size_t frames = pcm.size() / 2;
  double worst = 0;
  for (size_t o = 0; o < frames; o += mixscan::GRID)
    for (size_t i = 0; i < mix.size(); i++)
      for (int c = 0; c < 2; c++) worst = std::max(worst, fabs(mix[i] + pcm[(o + i) % frames * 2 + c] / 32768.0));
  return 20 * log10(worst);
}

TEST(MixScan, FindsTheWorstStartAnywhereInTheTuneAndAcrossTheLoop) {
  struct Case {
    const char *what;
    size_t frames;
    size_t spike_at;  // a lone hot sample in a quiet tune, or none (0)
  } cases[] = {
      // Reached only by an effect started 2950 frames before the end: its sample 3000 lands
      // on frame 50 of the next play.
      {"hot start after the loop point", 46950, 50},
      {"hot frame near the end", 46951, 46900},
      {"busy tune, no lone peak", 30001, 0},
  };
  std::vector<double> impulse(3001, 0.0), burst(4000);
  impulse[3000] = 0.5;
  for (size_t i = 0; i < burst.size(); i++) burst[i] = 0.4 * exp(-(double)i / 800) * sin(0.3 * i);
  for (const Case &c : cases) {
    std::vector<int16_t> pcm(2 * c.frames);
    for (size_t i = 0; i < c.frames; i++) {
      double busy = c.spike_at ? 0 : 0.35 * sin(0.013 * i) * sin(0.0021 * i);
      pcm[2 * i] = (int16_t)lrint(32767 * (0.3 * sin(0.05 * i) + busy));
      pcm[2 * i + 1] = (int16_t)lrint(32767 * (0.3 * sin(0.07 * i) - busy));
    }
    if (c.spike_at) pcm[2 * c.spike_at] = (int16_t)lrint(0.6 * 32767);
    mixscan::Reach r = mixscan::reach(pcm, 1.0, burst.size());
    for (const std::vector<double> *fx : {&impulse, &burst}) {
      double scan = mixscan::over_tune_db(*fx, r, 1.0), brute = brute_over_tune_db(*fx, pcm);
      EXPECT_GE(scan, brute - 1e-9) << c.what << ": the scan missed a start";
      EXPECT_LE(scan, brute + 0.3) << c.what << ": the scan counts starts that never happen";
    }
    if (c.spike_at == 50) {
      EXPECT_GT(mixscan::over_tune_db(impulse, r, 1.0), 0.8) << "0.5 over a 0.6 peak";
    }
    // The game lowers the music to a quarter under some effects.
    EXPECT_LT(mixscan::over_tune_db(impulse, r, 0.25), -3.0) << c.what;
  }
}

TEST_F(SoundMix, BassCarriesOnASmallSpeaker) {
  // Through the speaker model (fourth order at 400 Hz) the bass loses at most 2 LU more
  // than the whole tune does.
  for (const char *tune : TUNES) {
    Bytes mod = entry(tune, "mod");
    loud::Audio mix = stereo(hook_render(mod, 1, 100)),
                bass = stereo(hook_render(only_channel(mod, songgen::CH_BASS), 1, 100));
    double mix_loss = loud::integrated(mix) - loud::integrated(loud::speaker(mix));
    double bass_loss = loud::integrated(bass) - loud::integrated(loud::speaker(bass));
    EXPECT_LE(bass_loss, mix_loss + 2.05) << tune << ": bass loses " << bass_loss << " LU, the tune " << mix_loss;
  }
}

TEST_F(SoundMix, LoopsJoinWithoutDip) {
  // The hook starts the next play right where one play's sound ends, so the 100 ms before
  // the loop point are one play's last 100 ms: no more than 6 dB under the tune's median
  // short-term loudness.
  for (const char *tune : TUNES) {
    if (!strcmp(tune, "intro")) continue;
    std::vector<int16_t> one = hook_render(entry(tune, "mod"), 1, 100);
    ASSERT_GT(one.size(), 2u * 22050 * 10) << tune;
    size_t seam = one.size() / 2;
    std::vector<double> power = loud::kweighted_power(stereo(one));
    std::vector<double> st = loud::short_term(power, 22050);
    ASSERT_FALSE(st.empty());
    std::nth_element(st.begin(), st.begin() + st.size() / 2, st.end());
    double median = st[st.size() / 2], before = loud::window_lufs(power, seam - 2205, seam);
    EXPECT_GT(before, median - 6) << tune << ": " << before << " LUFS before the loop, median " << median;
  }
}

}  // namespace

namespace {

// Rows of the first markdown table after the report marker: cells split at '|'.
std::vector<std::vector<std::string>> table_rows(const std::string &text) {
  std::vector<std::vector<std::string>> rows;
  size_t at = text.find("<!-- report:");
  if (at == std::string::npos) return rows;
  std::istringstream in(text.substr(at));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind('|', 0) != 0) {
      if (!rows.empty()) break;
      continue;
    }
    if (line.find("---") != std::string::npos) continue;
    std::vector<std::string> cells;
    std::istringstream cs(line.substr(1));
    std::string c;
    while (std::getline(cs, c, '|')) {
      c.erase(0, c.find_first_not_of(' '));
      c.erase(c.find_last_not_of(' ') + 1);
      cells.push_back(c);
    }
    rows.push_back(cells);
  }
  return rows;
}

TEST(SoundReport, ReadmeTablesMatchTheBuiltSounds) {
  // The tables in the asset READMEs are what the report tool measures now (regenerate them
  // with `soundreport --write` after changing a source).
  for (const char *kind : {"music", "sfx"}) {
    std::string out = temp_base() + "/zibo-sound-report-" + std::to_string(getpid());
    ASSERT_EQ(system((std::string(SOUNDREPORT) + " " + kind + " " + SOUND_ASSET_DIR + " >" + out).c_str()), 0);
    std::string measured = "<!-- report: -->\n" + slurp(out);
    unlink(out.c_str());
    auto want = table_rows(measured);
    auto have = table_rows(slurp(std::string(SOUND_ASSET_DIR) + "/" + kind + "/README.md"));
    ASSERT_GT(want.size(), 10u) << kind;
    ASSERT_EQ(have.size(), want.size()) << kind << " table rows";
    for (size_t r = 0; r < want.size(); r++) {
      ASSERT_EQ(have[r].size(), want[r].size()) << kind << " row " << r;
      for (size_t c = 0; c < want[r].size(); c++) {
        char *e1 = nullptr, *e2 = nullptr;
        double a = strtod(want[r][c].c_str(), &e1), b = strtod(have[r][c].c_str(), &e2);
        if (r == 0 || e1 == want[r][c].c_str())
          EXPECT_EQ(have[r][c], want[r][c]) << kind << " row " << r;
        else
          // Tenths of a dB may differ between builds; whole percentages by one.
          EXPECT_NEAR(b, a, want[r][c].back() == '%' ? 1.01 : 0.35)
              << kind << " " << want[r][0] << " column " << want[0][c];
      }
    }
  }
}

TEST(SoundReport, TempoColumnReadsEverySongsTempoSwungOrNot) {
  // A swung tune's first row carries its long row's speed; the beat is the mean of both.
  auto rows = table_rows(slurp(std::string(SOUND_ASSET_DIR) + "/music/README.md"));
  ASSERT_GT(rows.size(), 10u);
  size_t col = std::find(rows[0].begin(), rows[0].end(), "Tempo (bpm)") - rows[0].begin();
  ASSERT_LT(col, rows[0].size());
  for (size_t r = 1; r < rows.size(); r++) {
    std::ifstream src(std::string(SOUND_ASSET_DIR) + "/music/" + rows[r][0] + ".song");
    std::string line;
    int tempo = 0;
    while (std::getline(src, line))
      if (line.rfind("tempo ", 0) == 0) tempo = atoi(line.c_str() + 6);
    EXPECT_EQ(atoi(rows[r][col].c_str()), tempo) << rows[r][0];
  }
}

}  // namespace
