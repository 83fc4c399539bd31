// modgen: writes an 8-channel ProTracker-family module ("8CHN") from a text song source,
// with every instrument sample synthesized here, at the gain that brings the tune to the
// common loudness on a small speaker when the game plays it at full music volume. The
// gain stops short where the tune's peaks would leave the effects no headroom.
//
//   modgen SONG.song OUT.mod
//
// See assets/music/README.md for the source format.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "loudness.h"
#include "songgen.h"
#include "system/sound.h"

// Loudness through the small-speaker model and sample peak (dBFS) of one play of the
// module as the game renders it at full volume.
static bool measure(const std::vector<uint8_t> &mod, double *speaker_lufs, double *peak_db) {
  apply_mp_settings();
  ModPlugFile *f = ModPlug_Load(mod.data(), (int)mod.size());
  if (!f) return false;
  ModPlug_SetMasterVolume(f, mp_master_volume(100));
  std::vector<int16_t> pcm;
  int16_t buf[8192];
  int n;
  while ((n = ModPlug_Read(f, buf, sizeof buf)) > 0 && pcm.size() < (size_t)mpFrequency * 2 * 600)
    pcm.insert(pcm.end(), buf, buf + n / 2);
  ModPlug_Unload(f);
  loud::Audio a = loud::from16(pcm.data(), pcm.size() / 2, 2, mpFrequency);
  *speaker_lufs = loud::integrated(loud::speaker(a));
  *peak_db = loud::peak_db(a);
  return true;
}

// One-shot samples (drums, plucks) end where they fall 36 dB under their peak, with a short
// fade: below that an 8-bit decay is a few steps of the smallest sizes, heard as grain
// rather than as a tail. Looping samples keep every byte.
static void cut_tails(std::vector<uint8_t> &mod) {
  const double FLOOR = std::pow(10.0, -36 / 20.0);
  const size_t FADE = 32;  // bytes of fade before the cut
  if (mod.size() < 1084) return;
  size_t patterns = 0;
  for (int k = 0; k < mod[950]; k++) patterns = std::max<size_t>(patterns, mod[952 + k] + 1u);
  std::vector<uint8_t> out(mod.begin(), mod.begin() + 1084 + patterns * 2048);
  size_t at = out.size();
  for (int k = 0; k < 31; k++) {
    uint8_t *h = &out[20 + 30 * k];
    size_t len = (size_t)(h[22] << 8 | h[23]) * 2, loop_len = (size_t)(h[28] << 8 | h[29]) * 2;
    if (at + len > mod.size()) return;  // not a module this tool wrote: leave it whole
    std::vector<uint8_t> data(mod.begin() + at, mod.begin() + at + len);
    at += len;
    if (loop_len <= 2 && len > 2 * FADE) {
      int peak = 0;
      for (uint8_t b : data) peak = std::max(peak, std::abs((int)(int8_t)b));
      size_t end = len;
      while (end > 0 && std::abs((int)(int8_t)data[end - 1]) < peak * FLOOR) end--;
      end = std::max(end + (end & 1), 2 * FADE);  // whole words, never shorter than the fade
      if (end < len) {
        for (size_t i = 0; i < FADE; i++) {
          size_t j = end - FADE + i;
          data[j] = (uint8_t)(int8_t)std::lrint((int8_t)data[j] * (double)(FADE - 1 - i) / FADE);
        }
        data.resize(end);
        h[22] = (uint8_t)(end / 2 >> 8);
        h[23] = (uint8_t)(end / 2);
      }
    }
    out.insert(out.end(), data.begin(), data.end());
  }
  mod.swap(out);
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: modgen SONG.song OUT.mod\n");
    return 2;
  }
  songgen::Compiled song;
  std::string err;
  if (!songgen::compile_file(argv[1], &song, &err)) {
    fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  // Volumes scale linearly, so a couple of measured corrections settle the gain: the
  // speaker target, or less where the peaks or the volume ceiling of 64 come first.
  double gain = 1, spk = 0, peak = 0;
  const char *held = nullptr;
  std::vector<uint8_t> mod;
  for (int pass = 0; pass < 5; pass++) {
    mod = song.write(gain);
    cut_tails(mod);
    if (!measure(mod, &spk, &peak)) {
      fprintf(stderr, "%s: libmodplug cannot load the module\n", argv[1]);
      return 1;
    }
    if (spk < -69) {
      fprintf(stderr, "%s:0: the song is silent\n", argv[1]);
      return 1;
    }
    double want = std::pow(10.0, (songgen::SPEAKER_LUFS - spk) / 20);
    double room = std::pow(10.0, (songgen::MUSIC_PEAK_DB - 0.05 - peak) / 20);
    double step = want;
    held = nullptr;
    if (room < step) step = room, held = "its peaks";
    if (gain * step > song.max_gain) step = song.max_gain / gain, held = "the volume ceiling";
    if (std::fabs(20 * std::log10(step)) < 0.1) break;
    gain *= step;
  }
  if (peak > songgen::MUSIC_PEAK_DB + 0.2) {
    fprintf(stderr, "%s:0: peaks at %.1f dBFS, above %.1f\n", argv[1], peak, songgen::MUSIC_PEAK_DB);
    return 1;
  }
  // A tune held under the target still builds; soundreport shows by how much.
  if (held && spk < songgen::SPEAKER_LUFS - 0.5)
    fprintf(stderr, "%s: %.1f LUFS on the speaker, held %.1f LU under the target by %s\n", argv[1], spk,
            songgen::SPEAKER_LUFS - spk, held);
  FILE *f = fopen(argv[2], "wb");
  if (!f || fwrite(mod.data(), 1, mod.size(), f) != mod.size() || fclose(f) != 0) {
    fprintf(stderr, "%s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
