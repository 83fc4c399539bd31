// Instrument samples of the song compiler: tonal voices and drums.
#include "songgen_model.h"

#include <algorithm>
#include <cstdlib>

namespace songgen {

static const int SINE_N = 4096;
static float g_sine[SINE_N + 1];

void sine_init(void) {
  if (g_sine[SINE_N / 4] != 0) return;
  for (int i = 0; i <= SINE_N; i++) g_sine[i] = (float)std::sin(2 * PI * i / SINE_N);
}

// sin(2 pi x), table-interpolated.
static inline double sinc(double x) {
  x -= std::floor(x);
  double p = x * SINE_N;
  int i = (int)p;
  double f = p - i;
  return g_sine[i] + (g_sine[i + 1] - g_sine[i]) * f;
}

// Quantises to 8 bits at full scale.
static std::vector<int8_t> to8(std::vector<double> &v) {
  normalise(v, 126.0 / 127.0);
  std::vector<int8_t> out(v.size());
  for (size_t i = 0; i < v.size(); i++) out[i] = (int8_t)std::lrint(v[i] * 127.0);
  return out;
}

// Finds a loop of L samples holding exactly K cycles of f at the given rate,
// with L even, at least min_len and the tuning error below 1.5 cents.
static void find_loop(double f, double rate, int min_len, int *k_out, int *l_out) {
  for (int k = 1; k < 20000; k++) {
    int l = (int)std::lrint(k * rate / f / 2) * 2;
    if (l < min_len) continue;
    double err = 1200 * std::log2(k * rate / l / f);
    if (std::fabs(err) < 1.5) {
      *k_out = k;
      *l_out = l;
      return;
    }
  }
  die("no loop length found");
}

// Gain of a partial at frequency hz under band limit `lim`: partials are faded in smoothly
// over the top quarter of the band, never switched, so nothing aliases or ticks.
static inline double band(double hz, double lim) {
  hz = std::fabs(hz);
  if (hz >= lim) return 0;
  double lo = 0.75 * lim;
  if (hz <= lo) return 1;
  double c = std::cos(PI / 2 * (hz - lo) / (lim - lo));
  return c * c;
}

// Harmonic spectrum value with a smooth low-pass at harmonic number `cut`.
static double spectrum(Wave w, int n, double duty, double cut) {
  double a = harmonic(w, n, duty);
  double r = n / cut;
  return a / std::sqrt(1.0 + r * r * r * r);
}

// Playback-rate factor of the highest note the instrument plays (1 = C-2).
static double top_ratio(const Inst &in) { return in.top > 0 ? in.top : 1.0; }

// A tonal instrument: an attack part whose brightness and level settle into a seamless
// sustain loop (with optional pulse-width and filter sweeps of one cycle per loop), or a
// decaying one-shot (plucked strings, bells). FM tones are summed from their sidebands.
void make_tonal(Inst &in) {
  const Params &p = in.p;
  Wave w = W_SAW;
  if (!parse_wave(p.str("wave", "saw"), &w) || w == W_NOISE) die("bad wave");
  double duty = p.num("duty", 0.5, 0.02, 0.98), bright = p.num("bright", 12, 0.5, 200);
  double abright = p.num("abright", bright, 0.5, 200);
  double attack = p.num("attack", 0.05, 0, 2), sus = p.num("sus", 1.0, 0, 1), detune = p.num("detune", 0, 0, 8);
  double oneshot = p.num("oneshot", 0, 0, 1), decay = p.num("decay", 0.5, 0.02, 4), sub = p.num("sub", 0, 0, 4);
  double pwm = p.num("pwm", 0, 0, 0.45), sweep = p.num("sweep", 0, 0, 4), rise = p.num("rise", 0, 0, 2);
  double pluck = p.num("pluck", 0, 0, 8), loop_s = p.num("loop", pwm > 0 || sweep > 0 ? 0.8 : 0.07, 0.01, 3);
  double fm = p.num("fm", 0, 0, 16), index = p.num("index", 2, 0, 12), ifloor = p.num("ifloor", 0.3, 0, 1);
  double idecay = p.num("idecay", 0.3, 0.005, 4), cr = p.num("cr", 1, 0.25, 8);
  double lift = p.num("lift", 0, 0, 1.5);  // raises harmonics 2..6 towards the fundamental
  if (rise > attack && oneshot == 0) die("rise must not be longer than attack");
  if (fm > 0 && oneshot == 0 && (fm != std::floor(fm) || cr != std::floor(cr)))
    die("a looping FM tone needs whole-number ratios");
  double f = midi_freq(in.base), rate = PAL_C2_RATE;
  int k = 1, l = 2;
  find_loop(f, rate, (int)(loop_s * rate), &k, &l);
  f = k * rate / l;  // exact loop frequency
  int a = (int)(attack * rate) & ~1;
  long total = oneshot > 0 ? (long)(decay * rate) & ~1L : (long)a + l;
  if (total < 64) die("sample too short");
  if (total > MAX_SAMPLE) die("sample too long");
  double lim = std::fmin(0.45 * rate, OUT_LIMIT / top_ratio(in));
  int hmax = (int)(lim / f);
  std::vector<double> v(total);
  for (long i = 0; i < total; i++) {
    double t = (double)i / rate;
    bool looped = oneshot == 0 && i >= a;
    double lu = looped ? (double)(i - a) / l : 0;
    double u = oneshot > 0 ? (double)i / total : (a > 0 ? std::fmin(1.0, (double)i / a) : 1.0);
    double cut = bright + (abright - bright) * (1 - u) * (1 - u);
    if (looped && sweep > 0) cut *= std::pow(2.0, sweep * sinc(lu));
    double dty = duty + (looped ? pwm * sinc(lu) : 0);
    double env = oneshot > 0 ? std::exp(-5.0 * u) * (1 - u) : sus + (1 - sus) * std::pow(1 - u, 3);
    if (rise > 0 && t < rise) env *= std::pow(std::sin(PI / 2 * t / rise), 2);
    double x = 0;
    if (fm > 0) {
      double idx = index * (ifloor + (1 - ifloor) * std::exp(-t / idecay));
      if (looped) idx = index * (ifloor + (1 - ifloor) * std::exp(-(double)a / rate / idecay));
      double fc = f * cr, fmod = f * fm;
      for (int s = -12; s <= 12; s++) {
        double hz = fc + s * fmod, g = band(hz, lim);
        if (g == 0) continue;
        double j = std::cyl_bessel_j((double)std::abs(s), idx) * ((s < 0 && (s & 1)) ? -1 : 1);
        x += g * j * sinc(hz * t);
      }
    } else {
      for (int n = 1; n <= hmax; n++) {
        double amp = spectrum(w, n, dty, cut) * band(n * f, lim);
        if (amp == 0) continue;
        if (lift > 0) amp *= std::pow((double)std::min(n, 6), lift);
        if (pluck > 0) amp *= std::exp(-t * (5.0 / decay) * pluck * (n - 1) / 8.0);
        x += amp * sinc(n * f * t);
        if (detune > 0) {
          double df = detune * rate / l;  // whole cycles per loop: stays seamless
          x += 0.7 * amp * sinc(n * (f + df) * t + n * 0.16);
          x += 0.7 * amp * sinc(n * (f - df) * t + n * 0.32);
        }
      }
    }
    if (sub > 0) x += sub * sinc(f * t);  // extra fundamental weight
    v[i] = env * x;
  }
  if (oneshot > 0) {
    for (long i = 0; i < 32 && i < total; i++) v[i] *= i / 32.0;
  }
  in.data = to8(v);
  if (oneshot > 0) {
    in.data[0] = in.data[1] = 0;
  } else {
    in.loop_start = a;
    in.loop_len = l;
  }
}

// Drum kinds and the channel they sound on.
bool is_cymbal(const std::string &kind) {
  return kind == "hat" || kind == "ohat" || kind == "crash" || kind == "ride" || kind == "shaker";
}

bool drum_kind_known(const std::string &kind) {
  static const char *kinds[] = {"kick", "snare", "clap", "hat",    "ohat", "crash",
                                "tom",  "noise", "ride", "shaker", "rim"};
  for (const char *k : kinds)
    if (kind == k) return true;
  return false;
}

// Metallic ring: inharmonic sine partials (band-limited by construction).
static double ring(double base, double t, int kit) {
  static const double r1[6] = {1.0, 1.342, 1.738, 2.156, 2.625, 3.241};
  static const double r2[6] = {1.0, 1.483, 1.932, 2.546, 2.63, 3.897};
  const double *r = kit == 2 ? r2 : r1;
  double x = 0;
  for (int i = 0; i < 6; i++) {
    double hz = base * r[i];
    if (hz < 7800) x += sinc(hz * t) / (1 + i * 0.3);
  }
  return x / 4;
}

// Drum sounds, rendered at the rate of note C-3 and played at C-3. Each has a short
// transient layer (click or noise burst) over its body; kit=2 is the acoustic-style set,
// kit=1 the electronic one.
void make_drum(Inst &in) {
  const Params &p = in.p;
  const std::string &kind = in.kind;
  double rate = PAL_C2_RATE * 2;
  int kit = (int)p.num("kit", 1, 1, 2);
  double deflen = kind == "crash" ? 1.2 : kind == "ride" ? 0.9 : kind == "ohat" ? 0.35 : kind == "hat" ? 0.07 : 0.3;
  double len = p.num("len", deflen, 0.02, 3);
  double pitch = p.num("pitch", kind == "kick" ? 58 : kind == "tom" ? 110 : 190, 20, 2000);
  double tone = p.num("tone", 0.5, 0, 1), decay = p.num("decay", 0, 0, 400);
  double click = p.num("click", 1, 0, 4), punch = p.num("body", 190, 100, 400);
  double knock = p.num("knock", 500, 300, 900);
  noise_seed((uint32_t)(kind[0] * 131 + kind.size() + kit * 7));
  int n = (int)(len * rate) & ~1;
  std::vector<double> v(n);
  OnePole hp, lp;
  double phase = 0, phase2 = 0, phase3 = 0;
  for (int i = 0; i < n; i++) {
    double t = i / rate, u = (double)i / n, x = 0;
    double nz = noise();
    if (kind == "kick") {
      // A short sub thump, a punch at `body` Hz (150-300), a knock at `knock` Hz (400-600)
      // and the beater's click: the upper two carry the kick on a small speaker.
      double d = decay > 0 ? decay : (kit == 2 ? 14 : 9);
      double f = pitch + pitch * (kit == 2 ? 2.0 : 3.0) * std::exp(-t * 45);
      double fb = punch * (1 + 0.5 * std::exp(-t * 60));
      double fk = knock * (1 + 0.3 * std::exp(-t * 90));
      phase += f / rate;
      phase2 += fb / rate;
      phase3 += fk / rate;
      double sub = 0.8 * sinc(phase) * std::exp(-t * d * 1.3);
      double punchy = 0.9 * sinc(phase2) * std::exp(-t * d * 1.6);
      double knocky = 0.75 * sinc(phase3) * std::exp(-t * (kit == 2 ? 45 : 38));
      lp.set(kit == 2 ? 3500 : 5000, rate);
      hp.set(1500, rate);
      double beater = click * (0.5 * lp.lp(nz) * std::exp(-t * 250) + 0.3 * sinc(1600 * t) * std::exp(-t * 180) +
                               0.5 * hp.hp(nz) * std::exp(-t * 500));
      x = sub + punchy + knocky + beater;
    } else if (kind == "snare" || kind == "rim") {
      double d = decay > 0 ? decay : (kit == 2 ? 11 : 16);
      phase += pitch * (1 + 0.4 * std::exp(-t * 60)) / rate;
      phase2 += pitch * 1.62 * (1 + 0.4 * std::exp(-t * 60)) / rate;
      double body = (sinc(phase) + 0.5 * sinc(phase2)) * std::exp(-t * (kind == "rim" ? 60 : 28));
      hp.set(kit == 2 ? 700 : 1100, rate);
      lp.set(kit == 2 ? 7000 : 6000, rate);
      double wires = lp.lp(hp.hp(nz)) * std::exp(-t * (kind == "rim" ? 50 : d));
      double snap = click * 0.6 * hp.hp(nz) * std::exp(-t * 300);
      x = tone * body + (1 - tone) * 1.6 * wires + snap;
    } else if (kind == "clap") {
      hp.set(900, rate);
      lp.set(3500, rate);
      double bp = lp.lp(hp.hp(nz));
      double env = 0;
      for (int b = 0; b < 4; b++) {
        double tb = t - b * 0.011;
        if (tb >= 0)
          env = std::fmax(env, (b == 3 ? 1.0 : 0.8) * std::exp(-tb * (b == 3 ? (decay > 0 ? decay : 18) : 160)));
      }
      x = 2.2 * bp * env;
    } else if (is_cymbal(kind)) {
      double d = decay > 0 ? decay
                           : (kind == "hat"      ? 55
                              : kind == "ohat"   ? 8
                              : kind == "shaker" ? 30
                              : kind == "ride"   ? 3.5
                                                 : 2.6);
      hp.set(kind == "crash" ? 2500 : kind == "shaker" ? 3000 : 5000, rate);
      lp.set(7600, rate);
      double air = lp.lp(hp.hp(nz));
      double metal = ring(kind == "ride" ? 620 : 410 * (kit == 2 ? 1.1 : 1.0), t, kit);
      double mix = kind == "ride" ? 0.55 : kind == "shaker" ? 0.0 : 0.22;
      double env = std::exp(-t * d);
      if (kind == "shaker") env *= std::fmin(1.0, t / 0.012);
      double tick = click * 0.5 * air * std::exp(-t * 400);
      x = ((1 - mix) * air + mix * metal) * env + tick;
    } else if (kind == "tom") {
      // The membrane's modes over a stick attack. The fundamental fades first on a low tom;
      // the second mode is the body (150-300 Hz) and the upper ones carry it on a small
      // speaker.
      static const double ratio[6] = {1.0, 1.594, 2.136, 2.653, 3.501, 4.601};
      static const double level[6] = {1.0, 0.85, 0.5, 0.4, 0.35, 0.3};
      double d = decay > 0 ? decay : 10;
      double f = pitch * (1 + 0.6 * std::exp(-t * 20));
      phase += f / rate;
      double low = pitch < 150 ? 0.4 : 1.0;
      for (int m = 0; m < 6; m++) {
        if (ratio[m] * pitch > 6000) break;
        x += (m == 0 ? low : 1.0) * level[m] * sinc(phase * ratio[m]) * std::exp(-t * d * (1 + 0.5 * m));
      }
      lp.set(3000, rate);
      hp.set(1200, rate);
      x += 0.5 * click * lp.lp(nz) * std::exp(-t * 120) + 0.3 * click * hp.hp(nz) * std::exp(-t * 400);
    } else {  // chip-style noise drum
      lp.set(p.num("lp", 4000, 50, 11025), rate);
      x = lp.lp(nz) * std::exp(-t * (decay > 0 ? decay : 20));
    }
    v[i] = x * std::fmin(1.0, (1 - u) * 8);
  }
  in.data = to8(v);
  in.data[0] = in.data[1] = 0;
}

}  // namespace songgen
