// sfxgen: synthesizes one sound effect from a text source into a 22050 Hz 16-bit WAV.
//
// Source lines ('#' starts a comment):
//   length SECONDS          total length (0.03 .. 1.5)
//   peak LEVEL              peak after normalising, 0..1 (default 0.89)
//   seed N                  noise seed
//   layer key=value ...     one voice, mixed into the result
// Layer keys: wave (sine square pulse saw tri noise), freq, to (end frequency of an
// exponential slide over the layer), amp, at (start time), attack, hold, decay
// (seconds to fall by 60 dB), duty, vib (Hz), vdepth (fraction), lp, lpto, hp (Hz),
// harm (max harmonics). Noise with freq > 0 holds each value for 1/freq s.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "synth.h"

using namespace synth;

static const int RATE = 22050;

struct Layer {
  Wave wave = W_SINE;
  double freq = 0, to = -1, amp = 1, at = 0, attack = 0.002, hold = 0, decay = 0.1;
  double duty = 0.5, vib = 0, vdepth = 0, lp = 0, lpto = -1, hp = 0;
  int harm = 40;
};

static bool set_key(Layer &l, const std::string &k, const std::string &v) {
  if (k == "wave") return parse_wave(v, &l.wave);
  double d = atof(v.c_str());
  if (k == "freq")
    l.freq = d;
  else if (k == "to")
    l.to = d;
  else if (k == "amp")
    l.amp = d;
  else if (k == "at")
    l.at = d;
  else if (k == "attack")
    l.attack = d;
  else if (k == "hold")
    l.hold = d;
  else if (k == "decay")
    l.decay = d;
  else if (k == "duty")
    l.duty = d;
  else if (k == "vib")
    l.vib = d;
  else if (k == "vdepth")
    l.vdepth = d;
  else if (k == "lp")
    l.lp = d;
  else if (k == "lpto")
    l.lpto = d;
  else if (k == "hp")
    l.hp = d;
  else if (k == "harm")
    l.harm = (int)d;
  else
    return false;
  return true;
}

// Envelope of a layer at local time t (seconds since its start).
static double envelope(const Layer &l, double t) {
  if (t < 0) return 0;
  if (t < l.attack) return t / l.attack;
  t -= l.attack;
  if (t < l.hold) return 1;
  t -= l.hold;
  if (t >= l.decay) return 0;
  double e = std::exp(-6.9 * t / l.decay);
  return e * (1.0 - t / l.decay);  // reaches exactly 0 at the end
}

static double layer_length(const Layer &l) { return l.attack + l.hold + l.decay; }

static void render_layer(const Layer &l, std::vector<double> &out) {
  double len = layer_length(l);
  long first = (long)(l.at * RATE);
  long n = (long)(len * RATE);
  double phase = 0, held = 0, step_phase = 1;
  OnePole lpf, lpf2, hpf;
  for (long i = 0; i < n && first + i < (long)out.size(); i++) {
    double t = (double)i / RATE, u = t / len;
    double f = l.to > 0 ? l.freq * std::pow(l.to / l.freq, u) : l.freq;
    if (l.vib > 0) f *= 1.0 + l.vdepth * std::sin(2 * PI * l.vib * t);
    double x = 0;
    if (l.wave == W_NOISE) {
      if (l.freq > 0) {
        step_phase += f / RATE;
        if (step_phase >= 1) {
          step_phase -= std::floor(step_phase);
          held = noise();
        }
        x = held;
      } else {
        x = noise();
      }
    } else {
      phase += f / RATE;
      phase -= std::floor(phase);
      for (int h = 1; h <= l.harm && h * f < RATE * 0.45; h++) {
        double a = harmonic(l.wave, h, l.duty);
        if (a != 0) x += a * std::sin(2 * PI * h * phase);
      }
    }
    if (l.lp > 0) {
      double c = l.lpto > 0 ? l.lp * std::pow(l.lpto / l.lp, u) : l.lp;
      lpf.set(c, RATE);
      lpf2.set(c, RATE);
      x = lpf2.lp(lpf.lp(x));
    }
    if (l.hp > 0) {
      hpf.set(l.hp, RATE);
      x = hpf.hp(x);
    }
    out[first + i] += l.amp * envelope(l, t) * x;
  }
}

static int fail(const char *src, int line, const char *what) {
  fprintf(stderr, "%s:%d: %s\n", src, line, what);
  return 1;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: sfxgen SOURCE.sfx OUT.wav\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) return fail(argv[1], 0, "cannot read");
  double length = 0, peak = 0.89;
  std::vector<Layer> layers;
  std::string line;
  int ln = 0;
  while (std::getline(in, line)) {
    ln++;
    std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    if (w[0] == "length" && w.size() == 2)
      length = atof(w[1].c_str());
    else if (w[0] == "peak" && w.size() == 2)
      peak = atof(w[1].c_str());
    else if (w[0] == "seed" && w.size() == 2)
      noise_seed((uint32_t)atol(w[1].c_str()));
    else if (w[0] == "layer") {
      Layer l;
      for (size_t i = 1; i < w.size(); i++) {
        std::string k, v;
        if (!key_value(w[i], &k, &v) || !set_key(l, k, v)) return fail(argv[1], ln, "bad layer key");
      }
      if (l.wave != W_NOISE && l.freq <= 0) return fail(argv[1], ln, "tonal layer needs freq");
      layers.push_back(l);
    } else {
      return fail(argv[1], ln, "unknown line");
    }
  }
  if (length < 0.03 || length > 1.5) return fail(argv[1], ln, "length must be 0.03 .. 1.5 s");
  if (layers.empty()) return fail(argv[1], ln, "no layers");
  if (peak <= 0 || peak > 0.99) return fail(argv[1], ln, "peak must be in (0, 0.99]");
  std::vector<double> out((size_t)(length * RATE), 0.0);
  for (const Layer &l : layers) render_layer(l, out);
  // Short fades at both ends keep the effect free of clicks.
  size_t fin = RATE / 1000, fout = RATE * 4 / 1000;
  for (size_t i = 0; i < fin && i < out.size(); i++) out[i] *= (double)i / fin;
  for (size_t i = 0; i < fout && i < out.size(); i++) out[out.size() - 1 - i] *= (double)i / fout;
  if (normalise(out, peak) == 0) return fail(argv[1], ln, "effect is silent");
  if (!write_wav16(argv[2], out, RATE)) return fail(argv[2], 0, "cannot write");
  return 0;
}
