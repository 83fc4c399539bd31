// modcompare: figures for choosing the module library, built once per library with the
// same source. For each module: CPU time per second of music, whether two renders of the
// same start give the same samples, and whether a play after a seek back to the start
// (how the game repeats a tune) sounds exactly like the first play.
// Usage: modcompare FILE.mod...
// Built with src/io/io.cpp and src/system/mpsettings.cpp (the game's own mixer settings).
#include <libmodplug/modplug.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <vector>

#include "io/io.h"
#include "system/mpsettings.h"

namespace {

std::vector<unsigned char> read_file(const char *path) {
  std::vector<unsigned char> d;
  io_read_file(path, &d);
  return d;
}

// Up to `bytes` of the tune from its start (or after a seek back when `again`).
std::vector<unsigned char> render(ModPlugFile *m, size_t bytes) {
  std::vector<unsigned char> out(bytes);
  size_t got = 0;
  while (got < bytes) {
    int n = ModPlug_Read(m, out.data() + got, (int)(bytes - got > 4096 ? 4096 : bytes - got));
    if (n <= 0) break;
    got += n;
  }
  out.resize(got);
  return out;
}

double cpu_s(void) {
  struct timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

}  // namespace

int main(int argc, char **argv) {
  apply_mp_settings();
  const size_t SECOND = 22050 * 4;
  int same_runs = 0, same_seeks = 0, n = 0;
  double cpu = 0, music = 0;
  for (int i = 1; i < argc; i++) {
    std::vector<unsigned char> d = read_file(argv[i]);
    ModPlugFile *a = ModPlug_Load(d.data(), (int)d.size());
    ModPlugFile *b = ModPlug_Load(d.data(), (int)d.size());
    if (!a || !b) {
      printf("%s: not loaded\n", argv[i]);
      continue;
    }
    double t0 = cpu_s();
    std::vector<unsigned char> first = render(a, 600 * SECOND);  // one whole play
    double t1 = cpu_s();
    std::vector<unsigned char> other = render(b, first.size());
    ModPlug_Seek(a, 0);
    std::vector<unsigned char> again = render(a, first.size());
    bool same_run = first == other, same_seek = first == again;
    double secs = first.size() / (double)SECOND;
    printf("%-40s %6.1f s of music, %.4f s CPU per s, two renders %s, replay after seek %s\n", argv[i], secs,
           (t1 - t0) / secs, same_run ? "equal" : "DIFFER", same_seek ? "equal" : "DIFFERS");
    n++;
    same_runs += same_run;
    same_seeks += same_seek;
    cpu += t1 - t0;
    music += secs;
    ModPlug_Unload(a);
    ModPlug_Unload(b);
  }
  printf("total: %d modules, %.1f s of music, %.4f s CPU per s, equal renders %d/%d, equal replays %d/%d\n", n, music,
         music > 0 ? cpu / music : 0, same_runs, n, same_seeks, n);
  return 0;
}
