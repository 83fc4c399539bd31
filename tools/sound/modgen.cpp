// modgen: writes an 8-channel ProTracker-family module ("8CHN") from a text song source,
// with every instrument sample synthesized here, at the gain that brings the tune to the
// common loudness on a small speaker when the game plays it at full music volume. The
// gain stops short where the tune's peaks would leave the effects no headroom.
//
//   modgen SONG.song OUT.mod
//
// See assets/music/README.md for the source format.
#include <cmath>
#include <cstdio>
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
