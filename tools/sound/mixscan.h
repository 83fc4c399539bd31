// Worst peak of effects over a whole looping tune: the effects start on a 5 ms grid from
// the tune's first frame to its last, and one that starts near the end runs on into the
// next play. Used by soundreport's clip check.
#ifndef ZIBO_TOOLS_MIXSCAN_H
#define ZIBO_TOOLS_MIXSCAN_H

#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

namespace mixscan {

static const size_t GRID = 110;  // 5 ms at 22050 Hz

// For each channel and each place on the grid, the highest and lowest sample of the tune
// there, and the same over its first `head` frames alone (where an effect started near the
// end meets the next play), so the worst sum of an effect over the whole tune takes one
// pass over the effect.
struct Reach {
  size_t frames = 0, wrap = 0;
  std::vector<double> hi[2], lo[2], head_hi[2], head_lo[2];
};

// Reach of interleaved stereo 16-bit samples played at `volume` (0..1), for effects of at
// most `head` frames.
inline Reach reach(const std::vector<int16_t> &pcm, double volume, size_t head) {
  Reach t;
  t.frames = pcm.size() / 2;
  t.wrap = t.frames % GRID;
  for (int c = 0; c < 2; c++) {
    t.hi[c].assign(GRID, -2.0);
    t.lo[c].assign(GRID, 2.0);
    for (size_t i = 0; i < t.frames; i++) {
      if (i == head) t.head_hi[c] = t.hi[c], t.head_lo[c] = t.lo[c];
      double x = pcm[2 * i + c] / 32768.0 * volume;
      t.hi[c][i % GRID] = std::max(t.hi[c][i % GRID], x);
      t.lo[c][i % GRID] = std::min(t.lo[c][i % GRID], x);
    }
    if (t.head_hi[c].empty()) t.head_hi[c] = t.hi[c], t.head_lo[c] = t.lo[c];
  }
  return t;
}

// Worst peak (dBFS) of a mono effect mix (full scale 1) over the tune scaled by `music`.
// Sample i of the effect meets the tune in place i of the grid or, past the loop point, in
// place i - wrap of the tune's head. Each place is taken whole (a few frames more than the
// starts reach), so the figure never reads under the worst start.
inline double over_tune_db(const std::vector<double> &mix, const Reach &t, double music) {
  double worst = 0;
  for (size_t i = 0; i < mix.size() && t.frames >= GRID; i++) {
    size_t r1 = i % GRID, r2 = (i + GRID - t.wrap) % GRID;
    for (int c = 0; c < 2; c++) {
      worst = std::max(worst, mix[i] + music * std::max(t.hi[c][r1], t.head_hi[c][r2]));
      worst = std::max(worst, -(mix[i] + music * std::min(t.lo[c][r1], t.head_lo[c][r2])));
    }
  }
  return worst > 0 ? 20 * log10(worst) : -200;
}

}  // namespace mixscan

#endif
