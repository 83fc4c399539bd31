// modrender: renders a music module to a WAV through the game's own music hook and
// libmodplug settings, and prints loudness figures; also measures any 16-bit WAV.
//
//   modrender [-l LOOPS] [-v PERCENT] MUSIC OUT.wav
//       MUSIC: a .mod file, or a music of ./data/sfx.ksa by index (0..11) or name ("game3").
//   modrender -s FILE.wav
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "io/io.h"
#include "loudness.h"
#include "playback.h"
#include "synth.h"
#include "system/sound.h"

static std::vector<unsigned char> read_file(const char *path) {
  std::vector<unsigned char> out;
  io_read_file(path, &out);
  return out;
}

// Module bytes of a file path, a table index or a table name.
static std::vector<unsigned char> load_source(const char *src) {
  std::vector<unsigned char> data = read_file(src);
  if (!data.empty()) return data;
  char *end = nullptr;
  long idx = strtol(src, &end, 10);
  if (*end) {
    idx = -1;
    for (int i = 0; i < MUSIC_COUNT; i++)
      if (!strcmp(sound_entry_name(mus_names[i]), sound_entry_name(src))) idx = i;
  }
  if (idx < 0 || idx >= MUSIC_COUNT) return data;
  int32_t len = 0;
  unsigned char *raw = LoadBuffer(mus_names[idx], &len);
  if (raw) data.assign(raw, raw + len);
  free(raw);
  return data;
}

// Prints length, peak, RMS, clipped samples and the largest step between neighbours;
// seam (a frame index, or 0) also reports the step across that point.
static void print_stats(const int16_t *s, size_t frames, int chans, int rate, size_t seam) {
  double sum = 0, peak = 0, step = 0, seam_step = 0;
  size_t clipped = 0;
  for (size_t i = 0; i < frames * chans; i++) {
    double x = s[i];
    sum += x * x;
    peak = fmax(peak, fabs(x));
    if (s[i] >= 32767 || s[i] <= -32768) clipped++;
    if (i >= (size_t)chans) {
      double d = fabs(x - s[i - chans]);
      step = fmax(step, d);
      if (seam && i / chans == seam) seam_step = fmax(seam_step, d);
    }
  }
  double rms = sqrt(sum / fmax(1.0, (double)(frames * chans)));
  printf("length %.2f s  peak %.1f dBFS  rms %.1f dBFS  clipped %zu  max step %.0f", (double)frames / rate,
         20 * log10(fmax(peak, 1) / 32768), 20 * log10(fmax(rms, 1) / 32768), clipped, step);
  if (seam) printf("  seam step %.0f", seam_step);
  printf("\n");
}

// Frame at which the second play starts in pcm: the hook continues where the first play's
// sound ended, so it is found by the module's opening frames (past the first few, which
// still carry libmodplug's filter state). 0 when not found.
static size_t find_seam(std::vector<unsigned char> &mod, const std::vector<int16_t> &pcm, int volume) {
  ModPlugFile *f = ModPlug_Load(mod.data(), (int)mod.size());
  if (!f) return 0;
  ModPlug_SetMasterVolume(f, mp_master_volume(volume));
  std::vector<int16_t> start(4096);
  size_t bytes = 0, total = 0;
  int n;
  while ((n = ModPlug_Read(f, (char *)start.data() + bytes, (int)(start.size() * 2 - bytes))) > 0 &&
         bytes < start.size() * 2)
    bytes += n;
  char buf[16384];
  while ((n = ModPlug_Read(f, buf, sizeof buf)) > 0) total += n;
  ModPlug_Unload(f);
  size_t one = (bytes + total) / 4;
  for (size_t p = one > 8192 ? one - 8192 : 1; p <= one && (p + 2048) * 2 <= pcm.size(); p++) {
    bool same = true;
    for (size_t i = 64; i < start.size() && same; i++) same = abs(pcm[p * 2 + i] - start[i]) <= 2;
    if (same) return p;
  }
  return 0;
}

static int stats_wav(const char *path) {
  std::vector<unsigned char> w = read_file(path);
  if (w.size() < 44 || memcmp(w.data(), "RIFF", 4) != 0 || memcmp(w.data() + 8, "WAVE", 4) != 0) {
    fprintf(stderr, "%s: not a WAV file\n", path);
    return 1;
  }
  int chans = w[22] | w[23] << 8, rate = w[24] | w[25] << 8 | w[26] << 16, bits = w[34] | w[35] << 8;
  if (chans < 1 || chans > 8 || rate < 1000 || rate > 192000) {
    fprintf(stderr, "%s: bad WAV format (%d channels at %d Hz)\n", path, chans, rate);
    return 1;
  }
  size_t pos = 12;
  while (pos + 8 <= w.size()) {
    size_t len = w[pos + 4] | w[pos + 5] << 8 | w[pos + 6] << 16 | (size_t)w[pos + 7] << 24;
    if (!memcmp(&w[pos], "data", 4) && bits == 16) {
      len = std::min(len, w.size() - pos - 8);
      size_t frames = len / 2 / chans;
      std::vector<int16_t> pcm(frames * chans);
      memcpy(pcm.data(), &w[pos + 8], pcm.size() * 2);  // the data chunk may sit at an odd offset
      printf("%s: ", path);
      print_stats(pcm.data(), frames, chans, rate, 0);
      loud::print_line(loud::from16(pcm.data(), frames, chans, rate));
      printf("\n");
      return 0;
    }
    pos += 8 + len + (len & 1);
  }
  fprintf(stderr, "%s: no 16-bit data\n", path);
  return 1;
}

int main(int argc, char **argv) {
  int loops = 1, volume = music_volume, opt = 1;
  if (argc == 3 && !strcmp(argv[1], "-s")) return stats_wav(argv[2]);
  for (; opt + 1 < argc && argv[opt][0] == '-'; opt += 2) {
    if (!strcmp(argv[opt], "-l"))
      loops = atoi(argv[opt + 1]);
    else if (!strcmp(argv[opt], "-v"))
      volume = atoi(argv[opt + 1]);
  }
  if (argc - opt != 2 || loops < 1) {
    fprintf(stderr, "usage: modrender [-l LOOPS] [-v PERCENT] MUSIC OUT.wav\n       modrender -s FILE.wav\n");
    return 2;
  }
  std::vector<unsigned char> mod = load_source(argv[opt]);
  if (mod.empty()) {
    fprintf(stderr, "%s: no such file or music\n", argv[opt]);
    return 1;
  }
  apply_mp_settings();
  ModPlugFile *probe = ModPlug_Load(mod.data(), (int)mod.size());
  if (!probe) {
    fprintf(stderr, "%s: libmodplug cannot load it\n", argv[opt]);
    return 1;
  }
  int ms = ModPlug_GetLength(probe);
  ModPlug_Unload(probe);
  // The game's own hook renders and repeats the module, ten minutes at most.
  std::vector<int16_t> pcm = hook_render(mod, loops, volume, 600, true, 8192);
  size_t seam = loops > 1 ? find_seam(mod, pcm, volume) : 0;
  printf("%s: module length %d ms  ", argv[opt], ms);
  print_stats(pcm.data(), pcm.size() / 2, 2, mpFrequency, seam);
  loud::print_line(loud::from16(pcm.data(), pcm.size() / 2, 2, mpFrequency));
  printf("\n");
  if (!synth::write_wav16_stereo(argv[opt + 1], pcm.data(), pcm.size() / 2, mpFrequency)) {
    fprintf(stderr, "%s: cannot write\n", argv[opt + 1]);
    return 1;
  }
  return 0;
}
