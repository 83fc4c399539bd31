/*
 * Shared audio helpers for the tools: waveform names and Fourier harmonic amplitudes for additive
 * synthesis, a global xorshift noise source, a one-pole filter, peak normalisation, little-endian
 * 16-bit WAV writers, and word and key=value parsing for text input. The noise state is one global
 * value, so each sequence depends on the last noise_seed and on how many noise() calls came
 * before.
 */
#include "synth.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace synth {

// The position in names matches the Wave enum order, which the cast relies on.
bool parse_wave(const std::string &s, Wave *out) {
  static const char *names[] = {"sine", "square", "pulse", "saw", "tri", "noise"};
  for (int i = 0; i < 6; i++) {
    if (s == names[i]) {
      *out = (Wave)i;
      return true;
    }
  }
  return false;
}

// Returns Fourier coefficients. A square wave has zero even harmonics, and n=3 gives 4/(3π) ≈
// 0.424. Triangle signs alternate over odd n: + for 1, - for 3, + for 5.
double harmonic(Wave w, int n, double duty) {
  switch (w) {
    case W_SINE: return n == 1 ? 1.0 : 0.0;
    case W_SQUARE: return (n & 1) ? 4.0 / (PI * n) : 0.0;
    case W_PULSE: return 4.0 / (PI * n) * std::sin(PI * n * duty);
    case W_SAW: return 2.0 / (PI * n) * ((n & 1) ? 1 : -1);
    case W_TRI: return (n & 1) ? 8.0 / (PI * PI * n * n) * (((n / 2) & 1) ? -1 : 1) : 0.0;
    case W_NOISE: return 0.0;
  }
  return 0.0;
}

static uint32_t g_noise = 0x12345678u;

// Zero is mapped to 1 because an xorshift state of zero would stay zero forever.
void noise_seed(uint32_t seed) { g_noise = seed ? seed : 1; }

double noise(void) {
  g_noise ^= g_noise << 13;
  g_noise ^= g_noise >> 17;
  g_noise ^= g_noise << 5;
  // The low 24 bits span 0..16777215. Dividing by 8388607.5 gives 0..2, and subtracting 1 gives
  // -1..1.
  return (double)(g_noise & 0xFFFFFF) / 8388607.5 - 1.0;
}

void OnePole::set(double cutoff, double rate) {
  if (cutoff <= 0) cutoff = 1;
  // At a rate of 44100, a cut-off of 1000 Hz gives a ≈ 0.133. A non-positive cut-off is forced to
  // 1 Hz.
  a = 1.0 - std::exp(-2.0 * PI * cutoff / rate);
}

double OnePole::lp(double x) {
  z += a * (x - z);
  return z;
}

// Uses the same z as lp, so mixing lp and hp calls on one object advances a single state.
double OnePole::hp(double x) { return x - lp(x); }

double normalise(std::vector<double> &v, double peak) {
  double m = 0;
  for (double x : v) m = std::fmax(m, std::fabs(x));
  // For silence, the samples are left unchanged.
  if (m <= 0) return 0;
  double s = peak / m;
  for (double &x : v) x *= s;
  return s;
}

// Little-endian order, as WAV requires.
static void put16(FILE *f, unsigned v) {
  fputc(v & 0xFF, f);
  fputc((v >> 8) & 0xFF, f);
}

static void put32(FILE *f, uint32_t v) {
  put16(f, v & 0xFFFF);
  put16(f, v >> 16);
}

static bool wav_header(FILE *f, uint32_t data_bytes, int rate, int chans) {
  fwrite("RIFF", 1, 4, f);
  put32(f, 36 + data_bytes);
  fwrite("WAVEfmt ", 1, 8, f);
  put32(f, 16);
  put16(f, 1);
  put16(f, chans);
  put32(f, rate);
  // The byte rate and block align assume 2 bytes per sample per channel.
  put32(f, rate * 2 * chans);
  put16(f, 2 * chans);
  put16(f, 16);
  fwrite("data", 1, 4, f);
  put32(f, data_bytes);
  return !ferror(f);
}

bool write_wav16(const char *path, const std::vector<double> &v, int rate) {
  FILE *f = fopen(path, "wb");
  if (!f) return false;
  // A header write error shows up in the ferror check after the samples.
  wav_header(f, (uint32_t)v.size() * 2, rate, 1);
  for (double x : v) {
    double c = std::fmax(-1.0, std::fmin(1.0, x));
    // Clamped values are scaled to ±32767, so 0.5 becomes about 16384.
    put16(f, (unsigned)(int16_t)std::lrint(c * 32767.0) & 0xFFFF);
  }
  bool ok = !ferror(f);
  return fclose(f) == 0 && ok;
}

bool write_wav16_stereo(const char *path, const int16_t *data, size_t frames, int rate) {
  FILE *f = fopen(path, "wb");
  if (!f) return false;
  wav_header(f, (uint32_t)(frames * 4), rate, 2);
  // data must hold frames × 2 interleaved samples.
  for (size_t i = 0; i < frames * 2; i++) put16(f, (unsigned)data[i] & 0xFFFF);
  bool ok = !ferror(f);
  return fclose(f) == 0 && ok;
}

std::vector<std::string> words(const std::string &line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string w;
  while (in >> w && w[0] != '#') out.push_back(w);
  return out;
}

bool key_value(const std::string &w, std::string *key, std::string *value) {
  // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c".
  size_t eq = w.find('=');
  if (eq == std::string::npos) return false;
  *key = w.substr(0, eq);
  *value = w.substr(eq + 1);
  return true;
}

}  // namespace synth
