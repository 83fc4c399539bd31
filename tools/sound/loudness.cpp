/*
 * Measures the loudness of interleaved audio. kweighted_power runs each channel through the
 * K-weighting shelf and high-pass and sums the squared outputs per frame; integrated, window_lufs,
 * short_term and loudness_range all read that per-frame power. speaker models a small band-limited
 * speaker, and low_share and peak_db read the raw samples. Each Biquad keeps its own filter
 * history, so every routine builds fresh sections per channel and feeds them that channel's
 * samples in order.
 */
#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace loud {

static const double PI = 3.14159265358979323846;

double Biquad::run(double x) {
  // Direct form I: the output mixes the current input with the last two inputs and outputs, then
  // shifts that history, so a section must see one channel's samples in sequence.
  double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return y;
}

// Bilinear-transform designs (the usual audio cookbook forms).
Biquad lowpass(double cutoff, double rate, double q) {
  // w is the cutoff in radians per sample (400 Hz at 22050 Hz gives about 0.114), and al sets the
  // resonance from q. Every coefficient is divided by a0 so that run can treat a0 as 1.
  double w = 2 * PI * cutoff / rate, c = std::cos(w), al = std::sin(w) / (2 * q), a0 = 1 + al;
  Biquad f;
  f.b0 = (1 - c) / 2 / a0;
  f.b1 = (1 - c) / a0;
  f.b2 = f.b0;
  f.a1 = -2 * c / a0;
  f.a2 = (1 - al) / a0;
  return f;
}

Biquad highpass(double cutoff, double rate, double q) {
  double w = 2 * PI * cutoff / rate, c = std::cos(w), al = std::sin(w) / (2 * q), a0 = 1 + al;
  Biquad f;
  f.b0 = (1 + c) / 2 / a0;
  f.b1 = -(1 + c) / a0;
  f.b2 = f.b0;
  f.a1 = -2 * c / a0;
  f.a2 = (1 - al) / a0;
  return f;
}

// The K-weighting pair at any rate: a high shelf of +4 dB above about 1.7 kHz for the
// head's effect, then a high-pass near 38 Hz.
static void kfilters(double rate, Biquad *shelf, Biquad *hp) {
  double f0 = 1681.974450955533, g = 3.999843853973347, q = 0.7071752369554196;
  // k prewarps f0 for the bilinear transform at this rate, so the shelf corner stays put at any
  // sample rate.
  double k = std::tan(PI * f0 / rate), vh = std::pow(10.0, g / 20.0), vb = std::pow(vh, 0.4996667741545416);
  double a0 = 1.0 + k / q + k * k;
  shelf->b0 = (vh + vb * k / q + k * k) / a0;
  shelf->b1 = 2.0 * (k * k - vh) / a0;
  shelf->b2 = (vh - vb * k / q + k * k) / a0;
  shelf->a1 = 2.0 * (k * k - 1.0) / a0;
  shelf->a2 = (1.0 - k / q + k * k) / a0;
  f0 = 38.13547087602444;
  q = 0.5003270373238773;
  k = std::tan(PI * f0 / rate);
  a0 = 1.0 + k / q + k * k;
  hp->b0 = 1;
  hp->b1 = -2;
  hp->b2 = 1;
  hp->a1 = 2.0 * (k * k - 1.0) / a0;
  hp->a2 = (1.0 - k / q + k * k) / a0;
}

Audio from16(const int16_t *pcm, size_t frames, int chans, int rate) {
  Audio a;
  a.chans = chans;
  a.rate = rate;
  a.s.resize(frames * chans);
  // Dividing by 32768 maps -32768..32767 onto -1 up to just under 1.
  for (size_t i = 0; i < a.s.size(); i++) a.s[i] = pcm[i] / 32768.0;
  return a;
}

Audio speaker(const Audio &a) {
  Audio out = a;
  for (int c = 0; c < a.chans; c++) {
    // 4th-order Butterworth each: two sections with the pair's Q values.
    Biquad h1 = highpass(400, a.rate, 0.5412), h2 = highpass(400, a.rate, 1.3066);
    Biquad l1 = lowpass(8000, a.rate, 0.5412), l2 = lowpass(8000, a.rate, 1.3066);
    for (size_t i = c; i < out.s.size(); i += a.chans) out.s[i] = l2.run(l1.run(h2.run(h1.run(out.s[i]))));
  }
  return out;
}

std::vector<double> kweighted_power(const Audio &a) {
  std::vector<double> p(a.frames(), 0.0);
  for (int c = 0; c < a.chans; c++) {
    Biquad shelf, hp;
    kfilters(a.rate, &shelf, &hp);
    for (size_t i = 0; i < p.size(); i++) {
      // Frame i of channel c sits at index i * chans + c.
      double y = hp.run(shelf.run(a.s[i * a.chans + c]));
      p[i] += y * y;
    }
  }
  return p;
}

// -200 stands for silence when the power is zero, keeping log10 away from zero.
static double lufs(double mean_power) { return mean_power > 0 ? -0.691 + 10 * std::log10(mean_power) : -200; }

double window_lufs(const std::vector<double> &power, size_t from, size_t to) {
  // to is clamped to the data length; an empty range yields -200.
  to = std::min(to, power.size());
  if (from >= to) return -200;
  double sum = 0;
  for (size_t i = from; i < to; i++) sum += power[i];
  return lufs(sum / (to - from));
}

double integrated(const Audio &a) {
  std::vector<double> p = kweighted_power(a);
  if (p.empty()) return -200;
  // 400 ms blocks overlapping by 75 %; a sound shorter than a block is one block.
  size_t block = std::min(p.size(), (size_t)(a.rate * 0.4)), hop = std::max<size_t>(1, block / 4);
  std::vector<double> z;
  for (size_t at = 0; at + block <= p.size(); at += hop) {
    double sum = 0;
    for (size_t i = at; i < at + block; i++) sum += p[i];
    z.push_back(sum / block);
  }
  double sum = 0;
  int n = 0;
  for (double v : z)
    if (lufs(v) > -70) sum += v, n++;
  if (!n) return -200;
  // The relative gate sits 10 LU under the mean of the blocks that pass -70. The loudest block
  // always clears it, so n cannot be zero at the final division.
  double gate = lufs(sum / n) - 10;
  sum = 0;
  n = 0;
  for (double v : z)
    if (lufs(v) > -70 && lufs(v) > gate) sum += v, n++;
  return lufs(sum / n);
}

std::vector<double> short_term(const std::vector<double> &power, int rate) {
  std::vector<double> out;
  // Audio shorter than 3 s yields no values.
  size_t win = (size_t)rate * 3, hop = (size_t)rate;
  for (size_t at = 0; at + win <= power.size(); at += hop) {
    double l = window_lufs(power, at, at + win);
    if (l > -70) out.push_back(l);
  }
  return out;
}

double loudness_range(const std::vector<double> &power, int rate) {
  // Short-term values 3 s long every 0.1 s, gated absolutely at -70 and 20 LU under their mean.
  std::vector<double> st;
  size_t win = (size_t)rate * 3, hop = (size_t)rate / 10;
  for (size_t at = 0; at + win <= power.size(); at += hop) {
    double l = window_lufs(power, at, at + win);
    if (l > -70) st.push_back(l);
  }
  if (st.size() < 2) return 0;
  double sum = 0;
  // LUFS values are turned back into power before averaging, so the mean is taken over energy.
  for (double l : st) sum += std::pow(10.0, (l + 0.691) / 10);
  double gate = lufs(sum / st.size()) - 20;
  std::vector<double> kept;
  for (double l : st)
    if (l > gate) kept.push_back(l);
  if (kept.size() < 2) return 0;
  std::sort(kept.begin(), kept.end());
  // With 21 kept values, 0.95 picks kept[19] and 0.10 picks kept[2].
  auto pct = [&](double q) { return kept[(size_t)std::lrint(q * (kept.size() - 1))]; };
  return pct(0.95) - pct(0.10);
}

double low_share(const Audio &a) {
  double low = 0, all = 0;
  for (int c = 0; c < a.chans; c++) {
    Biquad f1 = lowpass(200, a.rate, 0.5412), f2 = lowpass(200, a.rate, 1.3066);  // 4th-order Butterworth
    for (size_t i = c; i < a.s.size(); i += a.chans) {
      double y = f2.run(f1.run(a.s[i]));
      low += y * y;
      all += a.s[i] * a.s[i];
    }
  }
  // Capped at 1; silent input gives 0.
  return all > 0 ? std::min(1.0, low / all) : 0;
}

double peak_db(const Audio &a) {
  double m = 0;
  for (double x : a.s) m = std::max(m, std::fabs(x));
  // An all-zero signal reports -200.
  return m > 0 ? 20 * std::log10(m) : -200;
}

void print_line(const Audio &a) {
  // speaker works on a copy, so the same input yields both the plain and the speaker figures.
  printf("I %.1f LUFS  speaker %.1f LUFS  low %.0f%%  peak %.1f dBFS", integrated(a), integrated(speaker(a)),
         100 * low_share(a), peak_db(a));
}

}  // namespace loud
