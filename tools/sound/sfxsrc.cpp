/*
 * Reads an effect source line by line into global settings and a list of layers. It mixes each
 * layer into one buffer, where a layer is additive harmonics or held noise shaped by an envelope,
 * an exponential slide, vibrato and one-pole filters. Then it removes content under 20 Hz, fades
 * both ends and normalises the peak. With a category, the result is scaled to that category's
 * loudness plus gain. With a limit, it binary-searches a limiter threshold so that the re-levelled
 * effect peaks at the limit. The noise generator is reseeded with a fixed value at the start of
 * each render.
 */
#include "sfxsrc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "loudness.h"
#include "synth.h"

namespace sfxsrc {

using namespace synth;

const Category CATEGORIES[4] = {{"interface", -21.0}, {"movement", -20.0}, {"event", -17.0}, {"jingle", -14.0}};

// In the defaults, `to` and `lpto` at -1 mean no slide, `lp` and `hp` at 0 mean no filter, and
// `freq` at 0 on a noise layer means a fresh noise value on every sample.
struct Layer {
  Wave wave = W_SINE;
  double freq = 0, to = -1, amp = 1, at = 0, attack = 0.002, hold = 0, decay = 0.1;
  double duty = 0.5, vib = 0, vdepth = 0, lp = 0, lpto = -1, hp = 0;
  int harm = 40;
};

// Sets one layer key; false with a message for unknown keys and values out of range.
static bool set_key(Layer &l, const std::string &k, const std::string &v, std::string *why) {
  if (k == "wave") {
    if (parse_wave(v, &l.wave)) return true;
    *why = "unknown wave '" + v + "'";
    return false;
  }
  // The table covers every layer key except `wave`, which is handled above.
  static const struct {
    const char *key;
    double lo, hi;
  } ranges[] = {{"freq", 0, 11025}, {"to", 1, 11025},    {"amp", 0, 16},       {"at", 0, 1.5},  {"attack", 0, 1.5},
                {"hold", 0, 1.5},   {"decay", 0.001, 4}, {"duty", 0.01, 0.99}, {"vib", 0, 100}, {"vdepth", 0, 0.5},
                {"lp", 1, 11025},   {"lpto", 1, 11025},  {"hp", 1, 11025},     {"harm", 1, 400}};
  double d = 0;
  bool known = false;
  for (const auto &r : ranges) {
    if (k != r.key) continue;
    known = true;
    char *end = nullptr;
    d = strtod(v.c_str(), &end);
    // The whole value must parse. For example, "freq=12k" fails on the trailing text, and "nan",
    // "inf" or any value outside the key's range fails too.
    if (v.empty() || *end || !std::isfinite(d) || d < r.lo || d > r.hi) {
      char buf[96];
      snprintf(buf, sizeof buf, "%s must be a number in %g..%g", r.key, r.lo, r.hi);
      *why = buf;
      return false;
    }
  }
  if (!known) {
    *why = "unknown layer key '" + k + "'";
    return false;
  }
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
  // The envelope rises linearly over `attack`, holds at 1 over `hold`, then decays. The decay is
  // exp(-6.9·t/decay), about -60 dB at its end, multiplied by a linear ramp to zero. Halfway
  // through the decay, 0.032 × 0.5 gives about 0.016.
  if (t < 0) return 0;
  // This line is reached only when t ≥ 0, so an attack of 0 skips the ramp and never divides by
  // zero.
  if (t < l.attack) return t / l.attack;
  t -= l.attack;
  if (t < l.hold) return 1;
  t -= l.hold;
  if (t >= l.decay) return 0;
  double e = std::exp(-6.9 * t / l.decay);
  return e * (1.0 - t / l.decay);  // reaches exactly 0 at the end
}

// Harmonics fade in over the top of the band as a slide carries them there, so none
// switches on abruptly (a switched partial ticks and aliases).
static const double BAND = RATE * 0.45;
// The weight is 1 up to 70% of BAND (about 6946 Hz of 9922.5 Hz) and 0 from BAND upward, with a
// cos² curve in between. Midway, around 8434 Hz, it is 0.5.
static double band(double hz) {
  double lo = BAND * 0.7;
  if (hz <= lo) return 1;
  if (hz >= BAND) return 0;
  double c = std::cos(PI / 2 * (hz - lo) / (BAND - lo));
  return c * c;
}

static double layer_length(const Layer &l) { return l.attack + l.hold + l.decay; }

// The layer starts at sample at·RATE (at=0.1 gives sample 2205), runs for attack+hold+decay
// seconds, and is cut at the end of the buffer.
static void render_layer(const Layer &l, std::vector<double> &out) {
  double len = layer_length(l);
  long first = (long)(l.at * RATE);
  long n = (long)(len * RATE);
  double phase = 0, held = 0, step_phase = 1;
  OnePole lpf, lpf2, hpf;
  for (long i = 0; i < n && first + i < (long)out.size(); i++) {
    double t = (double)i / RATE, u = t / len;
    // The slide is exponential over the whole layer length. For freq 200 and to 800, the frequency
    // at u=0.5 is 200·4^0.5 = 400 Hz.
    double f = l.to > 0 ? l.freq * std::pow(l.to / l.freq, u) : l.freq;
    if (l.vib > 0) f *= 1.0 + l.vdepth * std::sin(2 * PI * l.vib * t);
    double x = 0;
    // When freq is set, noise is sample-and-hold: a new random value arrives each time step_phase
    // wraps, that is f times a second. Otherwise every sample is new noise.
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
      // Harmonics stop at `harm` or at the first one reaching BAND. Each is weighted by harmonic()
      // for the wave and by band() so that a slide fades it out instead of cutting it.
      for (int h = 1; h <= l.harm && h * f < BAND; h++) {
        double a = harmonic(l.wave, h, l.duty) * band(h * f);
        if (a != 0) x += a * std::sin(2 * PI * h * phase);
      }
    }
    // Two one-pole lowpass stages run in series. They are re-set on every sample because the
    // cutoff can slide from lp to lpto in the same way as the pitch slide.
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

// Builds "NAME:LINE: message" and returns false so that callers can `return fail(...)`.
static bool fail(const std::string &name, int line, const std::string &what, std::string *err) {
  *err = name + ":" + std::to_string(line) + ": " + what;
  return false;
}

// Exactly one value word is allowed, so "length" on its own or "length 0.2 0.3" fails.
static bool number(const std::vector<std::string> &w, double lo, double hi, double *out) {
  if (w.size() != 2) return false;
  char *end = nullptr;
  double d = strtod(w[1].c_str(), &end);
  if (w[1].empty() || *end || !std::isfinite(d) || d < lo || d > hi) return false;
  *out = d;
  return true;
}

// Look-ahead peak limiter: the gain dips smoothly over about 1.5 ms around every peak
// above `ceiling` and recovers over about 15 ms, so a transient loses level, not shape.
static void limit(std::vector<double> &v, double ceiling) {
  // The look-ahead la is 33 samples (22050·3/2000 in integer arithmetic). need is the gain that
  // brings each sample under the ceiling, and low is its minimum over ±la. The cost is O(n·la).
  size_t n = v.size(), la = RATE * 3 / 2000;
  std::vector<double> need(n), low(n), g(n);
  for (size_t i = 0; i < n; i++) need[i] = std::fabs(v[i]) > ceiling ? ceiling / std::fabs(v[i]) : 1.0;
  for (size_t i = 0; i < n; i++) {
    low[i] = 1.0;
    for (size_t j = i > la ? i - la : 0; j < n && j <= i + la; j++) low[i] = std::fmin(low[i], need[j]);
  }
  // The mean over half the window of minima over the whole window stays under every need.
  double rel = 1.0 / (0.015 * RATE), prev = 1.0;
  for (size_t i = 0; i < n; i++) {
    double sum = 0;
    int cnt = 0;
    for (size_t j = i > la / 2 ? i - la / 2 : 0; j < n && j <= i + la / 2; j++) sum += low[j], cnt++;
    // The gain may drop at once but rises by at most rel·(1−prev) per sample. From 0.5, that is
    // 0.5/330.75 per sample, a recovery of about 15 ms.
    g[i] = std::fmin(sum / cnt, prev + rel * (1 - prev));
    prev = g[i];
  }
  for (size_t i = 0; i < n; i++) v[i] *= g[i];
}

bool render(std::istream &in, const std::string &name, Effect *out, std::string *err) {
  double length = 0, peak = 0.89, seed = 0, ceiling = 0, gain = 0;
  std::vector<Layer> layers;
  std::string line, category;
  int ln = 0;
  // Seeding happens before parsing, so a `seed` line later in the source replaces this value for
  // every layer.
  noise_seed(0x12345678u);
  while (std::getline(in, line)) {
    ln++;
    std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    // A repeated setting line overwrites the earlier one, so the last value counts.
    if (w[0] == "length") {
      if (!number(w, 0.03, 1.5, &length)) return fail(name, ln, "length must be 0.03 .. 1.5 s", err);
    } else if (w[0] == "peak") {
      if (!number(w, 0.01, 0.99, &peak)) return fail(name, ln, "peak must be in (0, 0.99]", err);
    } else if (w[0] == "limit") {
      if (!number(w, 0.05, 0.99, &ceiling)) return fail(name, ln, "limit must be in 0.05 .. 0.99", err);
    } else if (w[0] == "gain") {
      if (!number(w, -6, 6, &gain)) return fail(name, ln, "gain must be -6 .. 6 dB", err);
    } else if (w[0] == "seed") {
      if (!number(w, 0, 4294967295.0, &seed)) return fail(name, ln, "seed must be 0 .. 4294967295", err);
      noise_seed((uint32_t)seed);
    } else if (w[0] == "category") {
      bool known = false;
      // Matches only a single word that equals one of the four category names.
      for (const Category &c : CATEGORIES) known |= w.size() == 2 && w[1] == c.name;
      if (!known) return fail(name, ln, "category must be interface, movement, event or jingle", err);
      category = w[1];
    } else if (w[0] == "layer") {
      Layer l;
      for (size_t i = 1; i < w.size(); i++) {
        std::string k, v, why = "bad layer key";
        if (!key_value(w[i], &k, &v) || !set_key(l, k, v, &why)) return fail(name, ln, why, err);
      }
      if (l.wave != W_NOISE && l.freq <= 0) return fail(name, ln, "tonal layer needs freq", err);
      if (l.to > 0 && l.freq <= 0) return fail(name, ln, "a slide needs freq", err);
      // The 65th layer line fails before anything is added.
      if (layers.size() >= 64) return fail(name, ln, "more than 64 layers", err);
      layers.push_back(l);
    } else {
      return fail(name, ln, "unknown line", err);
    }
  }
  // A source with no `length` line still has length 0 and fails here, reported against the last
  // line read.
  if (length < 0.03) return fail(name, ln, "length must be 0.03 .. 1.5 s", err);
  if (layers.empty()) return fail(name, ln, "no layers", err);
  // Any layer that runs past `length` is cut at the buffer's end.
  std::vector<double> v((size_t)(length * RATE), 0.0);
  for (const Layer &l : layers) render_layer(l, v);
  // No effect carries anything under 20 Hz: what is there is an offset (a slide's or an
  // uneven envelope's), which costs headroom and thumps the speaker when the effect starts.
  double r = 1 - 2 * PI * 20 / RATE, x1 = 0, y1 = 0;
  for (double &x : v) {
    double y = x - x1 + r * y1;
    x1 = x;
    x = y1 = y;
  }
  // Short fades at both ends keep the effect free of clicks.
  size_t fin = RATE / 1000, fout = RATE * 4 / 1000;
  for (size_t i = 0; i < fin && i < v.size(); i++) v[i] *= (double)i / fin;
  for (size_t i = 0; i < fout && i < v.size(); i++) v[v.size() - 1 - i] *= (double)i / fout;
  // A zero return from normalise is reported as a silent effect.
  if (normalise(v, peak) == 0) return fail(name, ln, "effect is silent", err);
  if (!category.empty()) {
    double target = 0;
    for (const Category &c : CATEGORIES)
      if (category == c.name) target = c.lufs + gain;
    loud::Audio a;
    a.s = v;
    // The scale is an amplitude ratio. At -23 LUFS against a -20 target it comes to 10^(3/20) ≈
    // 1.41, which fails, so loudness can only be brought down here.
    double now = loud::integrated(a), scale = std::pow(10.0, (target - now) / 20);
    if (scale > 1.0001) {
      char buf[160];
      snprintf(buf, sizeof buf, "%.1f LUFS at its peak ceiling, short of the %s target %.1f: raise peak or reshape",
               now, category.c_str(), target);
      return fail(name, ln, buf, err);
    }
    for (double &x : v) x *= scale;
    if (ceiling > 0) {
      // A limited effect reaches its loudness with its peaks at the limit: search the
      // limiter threshold at which the effect, brought back to its loudness, peaks there.
      std::vector<double> src = v, best;
      double top = 0;
      for (double x : v) top = std::fmax(top, std::fabs(x));
      // The search runs 24 halvings between 5% of the current peak and the peak itself. It is
      // skipped when the peak is already within the ceiling.
      double lo = top * 0.05, hi = top;
      for (int pass = 0; pass < 24 && top > ceiling; pass++) {
        double t = 0.5 * (lo + hi);
        std::vector<double> w = src;
        limit(w, t);
        a.s = w;
        // Each trial copy is limited, re-levelled to the target loudness, and its new peak
        // measured.
        double g = std::pow(10.0, (target - loud::integrated(a)) / 20), p = 0;
        for (double &x : w) x *= g, p = std::fmax(p, std::fabs(x));
        // A threshold that fits moves lo up and replaces best, so best ends as the highest fitting
        // threshold tried.
        if (p <= ceiling) {
          lo = t;
          best = w;
        } else {
          hi = t;
        }
      }
      if (top > ceiling) {
        if (best.empty()) {
          char buf[160];
          snprintf(buf, sizeof buf, "cannot reach the %s loudness with peaks at the limit: raise limit or reshape",
                   category.c_str());
          return fail(name, ln, buf, err);
        }
        v = best;
      }
    }
  }
  out->samples = v;
  out->category = category;
  out->peak = peak;
  return true;
}

}  // namespace sfxsrc
