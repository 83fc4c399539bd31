// Small synthesis helpers shared by the effect and module generators.
#ifndef ZIBO_TOOLS_SYNTH_H
#define ZIBO_TOOLS_SYNTH_H

#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr double PI = 3.14159265358979323846;

// Waveform names understood by the generators: sine, square, pulse, saw, tri, noise.
enum Wave { W_SINE, W_SQUARE, W_PULSE, W_SAW, W_TRI, W_NOISE };

// Parses a waveform name; returns false when unknown.
bool parse_wave(const std::string &s, Wave *out);

// Amplitude of harmonic n (1-based) of a band-limited waveform; duty is for W_PULSE.
double harmonic(Wave w, int n, double duty);

// Deterministic white noise in -1..1 (xorshift); reseed with noise_seed.
void noise_seed(uint32_t seed);
double noise(void);

// One-pole low-pass / high-pass filter state, cut-off in Hz at the given rate.
struct OnePole {
  double a = 0, z = 0;
  void set(double cutoff, double rate);
  double lp(double x);
  double hp(double x);
};

// Scales v so its peak is `peak` (0..1); returns the scale used (0 for silence).
double normalise(std::vector<double> &v, double peak);

// Writes mono 16-bit PCM WAV; samples in -1..1 are clamped. Returns false on I/O error.
bool write_wav16(const char *path, const std::vector<double> &v, int rate);

// Writes 16-bit stereo PCM WAV from interleaved samples. Returns false on I/O error.
bool write_wav16_stereo(const char *path, const int16_t *data, size_t frames, int rate);

// Splits a line into whitespace-separated words; a word starting with '#' begins a comment.
std::vector<std::string> words(const std::string &line);

// Parses "key=value" into key and value; returns false without '='.
bool key_value(const std::string &w, std::string *key, std::string *value);

}  // namespace synth

#endif
