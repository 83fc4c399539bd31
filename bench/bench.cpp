// Benchmark of the five scaling filters and of one unscaled play frame, against a memcpy of
// the 614,400 bytes a filter writes (the memory floor).
//
//   zibo_bench [REPS]          median time of each item over REPS runs (default 301), the
//                              memcpy median measured alongside it, and their ratio
//   zibo_bench count NAME N    runs item NAME N times and nothing else, for instruction counts:
//                              valgrind --tool=callgrind zibo_bench count simple 1 (and 11);
//                              the difference / 10 is the instructions of one call
//
// It runs in the build folder (data/ with the three archives), with SDL's dummy drivers.
#include <SDL/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "core/game.h"
#include "core/main.h"
#include "core/map_data.h"
#include "platform/gfx.h"
#include "platform/init.h"
#include "platform/scaling.h"
#include "platform/winksa.h"

namespace {

const size_t FILTER_BYTES = 640 * 480 * 2;
unsigned char copy_src[FILTER_BYTES], copy_dst[FILTER_BYTES];

void memory_floor(void) {
  memcpy(copy_dst, copy_src, FILTER_BYTES);
  __asm__ volatile("" : : "r"(copy_dst) : "memory");
}

// A play frame drawn by the engine's own frame drawing, into `screen`; nothing is presented.
// Every dissolve and four explosions are kept running, so each frame draws all of them.
void play_frame(void) {
  for (int i = 0; i < DISSOLVE_SLOTS; i++)
    if (dissolve[i].frame == 0) dissolve[i].frame = 1 + i % 16;
  for (int i = 0; i < 4; i++)
    if (explosions[i] == -1) explosions[i] = (3 + 3 * i) * 65536 + (3 + i) * 256 + 2 * i;
  draw_play_frame();
}

struct Item {
  const char *name;
  void (*run)(void);
};

const Item items[] = {
    {"memcpy", memory_floor}, {"simple", zoom2},    {"scale2x", Scale2X},      {"bilinear", Bilinear2},
    {"scanline", Scanline2x}, {"blur", antiAlias2}, {"playframe", play_frame},
};

double now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e9 + ts.tv_nsec;
}

// Median times of run and of the memcpy floor, measured alternately so that load from
// other processes affects both alike.
void medians(void (*run)(void), int reps, double *run_ns, double *floor_ns) {
  std::vector<double> t(reps), f(reps);
  for (int i = 0; i < 5; i++) run();  // warm caches and the blur buffer
  for (int i = 0; i < reps; i++) {
    double a = now_ns();
    memory_floor();
    double b = now_ns();
    run();
    double c = now_ns();
    f[i] = b - a;
    t[i] = c - b;
  }
  std::nth_element(t.begin(), t.begin() + reps / 2, t.end());
  std::nth_element(f.begin(), f.begin() + reps / 2, f.end());
  *run_ns = t[reps / 2];
  *floor_ns = f[reps / 2];
}

void setup(void) {
  if (chdir(ZIBO_BUILD_DIR) != 0) {
    printf("cannot enter %s\n", ZIBO_BUILD_DIR);
    exit(1);
  }
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  openArchives();
  zoom = 1;  // a 640 x 480 display, so every filter has its target
  start_media();
  if (!screen || !fscreen) {
    printf("no display\n");
    exit(1);
  }
  curr_map = 5;
  Player.score = 12345;
  Player.lives = 5;
  init_maps(curr_map, 0);
  setup_backgroundpattern();
  tiles = tiles1;
  px = 160;
  py = 128;
  dir = 3;
  for (int i = 0; i < DISSOLVE_SLOTS; i++) add_dissolve(1 + i, 1 + i % 12);
  for (int i = 0; i < EXPLOSION_SLOTS; i++) explosions[i] = -1;
  memset(copy_src, 0x5A, sizeof copy_src);
  play_frame();  // the filters enlarge this frame
}

}  // namespace

int main(int argc, char **argv) {
  setup();
  if (argc == 4 && strcmp(argv[1], "count") == 0) {
    for (const Item &it : items)
      if (strcmp(it.name, argv[2]) == 0) {
        for (int i = atoi(argv[3]); i > 0; i--) it.run();
        return 0;
      }
    printf("unknown item %s\n", argv[2]);
    return 1;
  }
  int reps = argc > 1 ? atoi(argv[1]) : 301;
  if (reps < 1) reps = 1;
  printf("%-10s %12s %12s %8s\n", "item", "median us", "memcpy us", "ratio");
  for (const Item &it : items) {
    if (it.run == memory_floor) continue;
    double ns, floor_ns;
    medians(it.run, reps, &ns, &floor_ns);
    printf("%-10s %12.1f %12.1f %8.2f\n", it.name, ns / 1000.0, floor_ns / 1000.0, ns / floor_ns);
  }
  return 0;
}
