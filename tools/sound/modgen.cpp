// modgen: writes an 8-channel ProTracker-family module ("8CHN") from a text song source,
// with every instrument sample synthesized here, at the gain that brings the tune to the
// common music loudness when the game plays it at full music volume.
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

// Integrated loudness of one play of the module as the game renders it at full volume.
static bool measure(const std::vector<uint8_t> &mod, double *lufs) {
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
  *lufs = loud::integrated(loud::from16(pcm.data(), pcm.size() / 2, 2, mpFrequency));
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
  // Volumes scale linearly, so a couple of measured corrections settle the gain.
  double gain = 1, lufs = 0;
  std::vector<uint8_t> mod;
  for (int pass = 0; pass < 4; pass++) {
    mod = song.write(gain);
    if (!measure(mod, &lufs)) {
      fprintf(stderr, "%s: libmodplug cannot load the module\n", argv[1]);
      return 1;
    }
    if (std::fabs(lufs - songgen::MUSIC_LUFS) < 0.25) break;
    if (lufs < -69) {
      fprintf(stderr, "%s:0: the song is silent\n", argv[1]);
      return 1;
    }
    gain *= std::pow(10.0, (songgen::MUSIC_LUFS - lufs) / 20);
    if (gain > song.max_gain * 1.02) {
      fprintf(stderr, "%s:0: too quiet for the music loudness even at full volumes (%.1f LUFS); raise vol\n", argv[1],
              lufs);
      return 1;
    }
  }
  if (std::fabs(lufs - songgen::MUSIC_LUFS) > 0.5) {
    fprintf(stderr, "%s:0: loudness %.1f LUFS misses the target %.1f\n", argv[1], lufs, songgen::MUSIC_LUFS);
    return 1;
  }
  FILE *f = fopen(argv[2], "wb");
  if (!f || fwrite(mod.data(), 1, mod.size(), f) != mod.size() || fclose(f) != 0) {
    fprintf(stderr, "%s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
