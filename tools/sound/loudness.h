// Loudness measurement for the sound tools: integrated loudness in LUFS (K-weighted,
// 400 ms blocks with absolute and relative gates, the usual broadcast method), the same
// through a small-speaker model, and the share of energy in the bass.
#ifndef ZIBO_TOOLS_LOUDNESS_H
#define ZIBO_TOOLS_LOUDNESS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace loud {

// A second-order IIR section (direct form I).
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double run(double x);
};

Biquad lowpass(double cutoff, double rate, double q = 0.7071);
Biquad highpass(double cutoff, double rate, double q = 0.7071);

// Audio as floats in -1..1, channels interleaved.
struct Audio {
  std::vector<double> s;
  int chans = 1, rate = 22050;
  size_t frames() const { return chans ? s.size() / chans : 0; }
};

Audio from16(const int16_t *pcm, size_t frames, int chans, int rate);

// The small handheld speaker: high-pass 400 Hz and low-pass 8 kHz (fourth order each).
Audio speaker(const Audio &a);

// K-weighted mean square per frame, summed over channels.
std::vector<double> kweighted_power(const Audio &a);

// Integrated loudness in LUFS; -70 or below for silence.
double integrated(const Audio &a);

// Mean K-weighted loudness (LUFS, ungated) of frames [from, to).
double window_lufs(const std::vector<double> &power, size_t from, size_t to);

// Short-term (3 s windows, hopped by 1 s) loudness values in LUFS, gated at -70.
std::vector<double> short_term(const std::vector<double> &power, int rate);

// Loudness range in LU: the spread between the 10th and 95th percentile of the gated
// short-term loudness (3 s windows every 0.1 s).
double loudness_range(const std::vector<double> &power, int rate);

// Share (0..1) of the signal's energy below 200 Hz.
double low_share(const Audio &a);

// Sample peak in dBFS.
double peak_db(const Audio &a);

// One line of figures: "I -16.2 LUFS  speaker -19.8 LUFS  low 41%  peak -3.1 dBFS".
void print_line(const Audio &a);

}  // namespace loud

#endif
