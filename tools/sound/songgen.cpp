#include "songgen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "synth.h"

namespace songgen {

using namespace synth;

// ---------------------------------------------------------------- constants

static const double PAL_CLOCK = 3546894.6;
static const double PAL_C2_RATE = PAL_CLOCK / 428.0;  // sample rate of note C-2
static const int NOTE_COUNT = 36;                     // C-1 .. B-3
static const int PERIODS[NOTE_COUNT] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // octave 1
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  // octave 2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113   // octave 3
};
static const double OUT_LIMIT = 9900;  // highest partial allowed in the game's 22050 Hz output
static const int MAX_SAMPLE = 131070;

// Stereo placement (libmodplug's 8xx for this format: 0x00 left .. 0x40 centre .. 0x80 right).
// Hats and echo keep the format's default of right (the tempo commands sit in their columns).
static const int PAN[CHANNELS] = {0x40, -1, 0x40, 0x26, 0x34, -1, 0x5A, 0x4C};

// ---------------------------------------------------------------- errors

struct Fault {
  int line;
  std::string msg;
};

static thread_local int g_line = 0;

[[noreturn]] static void die(const std::string &msg) { throw Fault{g_line, msg}; }

// ---------------------------------------------------------------- numbers and pitches

static long int_arg(const std::vector<std::string> &w, size_t i, long lo, long hi) {
  if (w.size() <= i) die(w[0] + " needs a value");
  const std::string &s = w[i];
  char *end = nullptr;
  errno = 0;
  long v = strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || errno || v < lo || v > hi)
    die(w[0] + " must be a whole number in " + std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

static double real(const std::string &s, const std::string &what, double lo, double hi) {
  char *end = nullptr;
  double v = strtod(s.c_str(), &end);
  if (s.empty() || *end || !std::isfinite(v) || v < lo || v > hi) {
    char buf[96];
    snprintf(buf, sizeof buf, " must be a number in %g..%g", lo, hi);
    die(what + buf);
  }
  return v;
}

// Parses a note name like "c4", "f#2", "bb3" into a MIDI number.
static int parse_note(const std::string &s) {
  static const int pc[7] = {9, 11, 0, 2, 4, 5, 7};  // a..g
  if (s.size() < 2 || s[0] < 'a' || s[0] > 'g') die("bad note name '" + s + "'");
  int n = pc[s[0] - 'a'];
  size_t i = 1;
  if (s[i] == '#')
    n++, i++;
  else if (s[i] == 'b' && i + 1 < s.size())
    n--, i++;
  if (i + 1 != s.size() || !isdigit((unsigned char)s[i])) die("bad note name '" + s + "'");
  return n + 12 * (s[i] - '0' + 1);
}

static double midi_freq(double m) { return 440.0 * std::pow(2.0, (m - 69) / 12.0); }

// ---------------------------------------------------------------- instruments

struct Params {
  std::map<std::string, std::string> kv;
  bool has(const char *k) const { return kv.count(k) != 0; }
  double num(const char *k, double def, double lo, double hi) const {
    auto it = kv.find(k);
    return it == kv.end() ? def : real(it->second, k, lo, hi);
  }
  std::string str(const char *k, const char *def) const {
    auto it = kv.find(k);
    return it == kv.end() ? def : it->second;
  }
};

struct Inst {
  std::string role, kind;  // kind: drum kind, empty for tonal instruments
  Params p;
  int base = 60;  // MIDI note heard at tracker note C-2
  int volume = 48;
  double top = 0;  // playback-rate factor of the highest note played (1 = C-2), 0 unused
  int line = 0;
  // Synthesized data.
  std::vector<int8_t> data;
  int loop_start = 0, loop_len = 0;  // bytes; loop_len 0 = one-shot
};

static const int SINE_N = 4096;
static float g_sine[SINE_N + 1];

static void sine_init(void) {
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
static void make_tonal(Inst &in) {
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
static bool is_cymbal(const std::string &kind) {
  return kind == "hat" || kind == "ohat" || kind == "crash" || kind == "ride" || kind == "shaker";
}

static bool drum_kind_known(const std::string &kind) {
  static const char *kinds[] = {"kick", "snare", "clap", "hat",  "ohat",  "crash",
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
static void make_drum(Inst &in) {
  const Params &p = in.p;
  const std::string &kind = in.kind;
  double rate = PAL_C2_RATE * 2;
  int kit = (int)p.num("kit", 1, 1, 2);
  double deflen = kind == "crash" ? 1.2 : kind == "ride" ? 0.9 : kind == "ohat" ? 0.35 : kind == "hat" ? 0.07 : 0.3;
  double len = p.num("len", deflen, 0.02, 3);
  double pitch = p.num("pitch", kind == "kick" ? 58 : kind == "tom" ? 110 : 190, 20, 2000);
  double tone = p.num("tone", 0.5, 0, 1), decay = p.num("decay", 0, 0, 400);
  double click = p.num("click", 1, 0, 4);
  noise_seed((uint32_t)(kind[0] * 131 + kind.size() + kit * 7));
  int n = (int)(len * rate) & ~1;
  std::vector<double> v(n);
  OnePole hp, lp;
  double phase = 0, phase2 = 0;
  for (int i = 0; i < n; i++) {
    double t = i / rate, u = (double)i / n, x = 0;
    double nz = noise();
    if (kind == "kick") {
      double d = decay > 0 ? decay : (kit == 2 ? 14 : 9);
      double f = pitch + pitch * (kit == 2 ? 2.0 : 3.0) * std::exp(-t * 45);
      phase += f / rate;
      phase2 += 2 * f / rate;
      double body = sinc(phase) * std::exp(-t * d);
      double knock = 0.35 * sinc(phase2) * std::exp(-t * d * 3);  // carries on small speakers
      lp.set(kit == 2 ? 3500 : 5000, rate);
      double beater = click * (0.5 * lp.lp(nz) * std::exp(-t * 250) + 0.3 * sinc(1600 * t) * std::exp(-t * 180));
      x = body + knock + beater;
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
        if (tb >= 0) env = std::fmax(env, (b == 3 ? 1.0 : 0.8) * std::exp(-tb * (b == 3 ? (decay > 0 ? decay : 18) : 160)));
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
      double d = decay > 0 ? decay : 10;
      double f = pitch * (1 + 0.6 * std::exp(-t * 20));
      phase += f / rate;
      lp.set(3000, rate);
      x = sinc(phase) * std::exp(-t * d) + 0.25 * click * lp.lp(nz) * std::exp(-t * 120);
    } else {  // chip-style noise drum
      lp.set(p.num("lp", 4000, 50, 11025), rate);
      x = lp.lp(nz) * std::exp(-t * (decay > 0 ? decay : 20));
    }
    v[i] = x * std::fmin(1.0, (1 - u) * 8);
  }
  in.data = to8(v);
  in.data[0] = in.data[1] = 0;
}

// ---------------------------------------------------------------- song model

struct Chord {
  int root = -1;  // pitch class, -1 = no chord
  int third = 4, fifth = 7, seventh = 10;
};

struct Section {
  std::vector<Chord> chords;  // one per beat
  std::vector<std::string> drums, hats, bass, comp, pad, melody, counter;  // one entry per bar
  int line = 0;
};

struct Song {
  std::string title = "untitled";
  int tempo = 125, speed = 6, bar = 16, bars = 4;
  int key = 0;
  std::vector<int> mode = {0, 2, 4, 5, 7, 9, 11};
  int lead = 69, bassroot = 40, comproot = 57, padroot = 57, counterlead = 57, vib = 0x34, porta = 0x20;
  int swing = 0, echo_rows = 3, bassporta = 0x18;
  double echo_level = 0.45;
  std::vector<Inst> insts;  // index + 1 = instrument number
  int inst_lead = 0, inst_bass = 0, inst_comp = 0, inst_pad = 0, inst_counter = 0;
  std::map<char, int> drums;  // groove letter -> instrument
  std::map<std::string, std::string> dgroove, bgroove, cgroove;
  std::map<std::string, std::vector<std::string>> motifs;
  std::map<std::string, Section> sections;
  std::vector<std::string> order;
};

static Chord parse_chord(const std::string &s) {
  static const int pc[7] = {9, 11, 0, 2, 4, 5, 7};
  Chord c;
  if (s == "N") return c;
  if (s.empty() || s[0] < 'A' || s[0] > 'G') die("bad chord '" + s + "'");
  c.root = pc[s[0] - 'A'];
  size_t i = 1;
  if (i < s.size() && s[i] == '#')
    c.root++, i++;
  else if (i < s.size() && s[i] == 'b')
    c.root += 11, i++;
  c.root %= 12;
  std::string q = s.substr(i);
  if (q == "") {
  } else if (q == "m")
    c.third = 3;
  else if (q == "7")
    c.seventh = 10;
  else if (q == "m7")
    c.third = 3, c.seventh = 10;
  else if (q == "maj7")
    c.seventh = 11;
  else if (q == "sus4")
    c.third = 5;
  else if (q == "sus2")
    c.third = 2;
  else if (q == "dim")
    c.third = 3, c.fifth = 6, c.seventh = 9;
  else if (q == "aug")
    c.fifth = 8;
  else if (q == "5")
    c.third = 7, c.fifth = 12;
  else
    die("bad chord quality '" + q + "'");
  if (q == "m7" || q == "7" || q == "maj7") c.fifth = c.seventh;  // arpeggio shows the 7th
  return c;
}

static std::vector<int> parse_mode(const std::string &m) {
  if (m == "major") return {0, 2, 4, 5, 7, 9, 11};
  if (m == "minor") return {0, 2, 3, 5, 7, 8, 10};
  if (m == "dorian") return {0, 2, 3, 5, 7, 9, 10};
  if (m == "phrygian") return {0, 1, 3, 5, 7, 8, 10};
  if (m == "mixolydian") return {0, 2, 4, 5, 7, 9, 10};
  if (m == "lydian") return {0, 2, 4, 6, 7, 9, 11};
  if (m == "harmonic") return {0, 2, 3, 5, 7, 8, 11};
  die("unknown mode '" + m + "'");
}

static Params read_params(const std::vector<std::string> &w, size_t from) {
  Params p;
  for (size_t i = from; i < w.size(); i++) {
    std::string k, v;
    if (!key_value(w[i], &k, &v)) die("expected key=value, got '" + w[i] + "'");
    p.kv[k] = v;
  }
  return p;
}

static int add_inst(Song &song, Inst in) {
  if (song.insts.size() >= 31) die("more than 31 instruments");
  in.volume = (int)in.p.num("vol", 48, 0, 64);
  in.line = g_line;
  song.insts.push_back(in);
  return (int)song.insts.size();
}

static void parse_inst(Song &song, const std::vector<std::string> &w) {
  if (w.size() < 2) die("inst needs a role");
  Inst in;
  in.role = w[1];
  in.p = read_params(w, 2);
  in.base = parse_note(in.p.str("base", "c4"));
  Wave wv;
  if (!parse_wave(in.p.str("wave", "saw"), &wv) || wv == W_NOISE) die("bad wave");
  int n = add_inst(song, in);
  if (w[1] == "lead")
    song.inst_lead = n;
  else if (w[1] == "bass")
    song.inst_bass = n;
  else if (w[1] == "comp")
    song.inst_comp = n;
  else if (w[1] == "pad")
    song.inst_pad = n;
  else if (w[1] == "counter")
    song.inst_counter = n;
  else
    die("inst role must be lead, bass, comp, pad or counter");
}

static void parse_drum(Song &song, const std::vector<std::string> &w) {
  if (w.size() < 3 || w[1].size() != 1 || !islower((unsigned char)w[1][0])) die("drum LETTER KIND key=value...");
  if (w[1][0] == 'r') die("drum letter 'r' is the snare roll");
  if (!drum_kind_known(w[2])) die("unknown drum kind '" + w[2] + "'");
  Inst in;
  in.role = "drum";
  in.kind = w[2];
  in.p = read_params(w, 3);
  song.drums[w[1][0]] = add_inst(song, in);
}

// Repeats a per-bar list cyclically to `bars` entries.
static std::vector<std::string> per_bar(const std::vector<std::string> &w, int bars) {
  if (w.size() < 2) die(w[0] + " needs at least one entry");
  std::vector<std::string> out;
  for (int i = 0; i < bars; i++) out.push_back(w[1 + i % (w.size() - 1)]);
  return out;
}

// Instrument number of the song's last drum of this kind (in groove-letter order), 0 if none.
static int drum_of_kind(const Song &song, const char *kind) {
  int inst = 0;
  for (auto &d : song.drums)
    if (song.insts[d.second - 1].kind == kind) inst = d.second;
  return inst;
}

// A pattern holds at most 64 rows, made of whole beats.
static void check_shape(const Song &song) {
  if (song.bar % 4 || song.bar * song.bars > 64) die("bar*bars must be <= 64, bar a multiple of 4");
}

static void parse_section_line(Song &song, Section &sec, const std::vector<std::string> &w) {
  int beats = song.bar / 4;
  if (w[0] == "chords") {
    Chord last;
    for (size_t i = 1; i < w.size(); i++) {
      if (w[i] == "|") continue;
      if (w[i] != ".") last = parse_chord(w[i]);
      sec.chords.push_back(last);
      if (sec.chords.size() > 64) die("chords must give one token per beat");
    }
    if ((int)sec.chords.size() != beats * song.bars) die("chords must give one token per beat");
    return;
  }
  // The other lines give one pattern per bar, each into its part of the section.
  static const struct {
    const char *name;
    decltype(Section::drums) Section::*part;
  } parts[] = {{"drums", &Section::drums}, {"hats", &Section::hats},     {"bass", &Section::bass},
               {"comp", &Section::comp},   {"pad", &Section::pad},       {"melody", &Section::melody},
               {"counter", &Section::counter}};
  for (const auto &p : parts)
    if (w[0] == p.name) {
      sec.*p.part = per_bar(w, song.bars);
      return;
    }
  die("unknown section line '" + w[0] + "'");
}

static void parse_groove(std::map<std::string, std::string> &m, const Song &song, const std::vector<std::string> &w) {
  if (w.size() != 3 || (int)w[2].size() != song.bar) die(w[0] + " NAME CHARS (one char per row of a bar)");
  m[w[1]] = w[2];
}

static void need(const std::vector<std::string> &w, size_t n) {
  if (w.size() < n) die(w[0] + " needs a value");
}

static void parse_song(std::istream &in, Song &song) {
  std::string line, current;
  bool header_done = false;
  while (std::getline(in, line)) {
    g_line++;
    std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    const std::string &k = w[0];
    if (!current.empty()) {
      if (k == "end")
        current.clear();
      else
        parse_section_line(song, song.sections[current], w);
      continue;
    }
    bool shape = k == "bar" || k == "bars";
    if (shape && header_done) die(k + " must come before grooves and sections");
    if (k == "title") {
      need(w, 2);
      size_t at = line.find("title") + 5;
      size_t from = line.find_first_not_of(" \t", at);
      song.title = line.substr(from);
      while (!song.title.empty() && isspace((unsigned char)song.title.back())) song.title.pop_back();
    } else if (k == "tempo")
      song.tempo = (int)int_arg(w, 1, 32, 255);
    else if (k == "speed")
      song.speed = (int)int_arg(w, 1, 1, 31);
    else if (k == "bar")
      song.bar = (int)int_arg(w, 1, 4, 64);
    else if (k == "bars")
      song.bars = (int)int_arg(w, 1, 1, 16);
    else if (k == "key") {
      need(w, 3);
      song.key = parse_note(w[1] + "4") % 12, song.mode = parse_mode(w[2]);
    } else if (k == "lead") {
      need(w, 2);
      song.lead = parse_note(w[1]);
    } else if (k == "bassroot") {
      need(w, 2);
      song.bassroot = parse_note(w[1]);
    } else if (k == "comproot") {
      need(w, 2);
      song.comproot = song.padroot = parse_note(w[1]);
    } else if (k == "padroot") {
      need(w, 2);
      song.padroot = parse_note(w[1]);
    } else if (k == "counterlead") {
      need(w, 2);
      song.counterlead = parse_note(w[1]);
    } else if (k == "vib" || k == "porta" || k == "bassporta") {
      need(w, 2);
      char *end = nullptr;
      long v = strtol(w[1].c_str(), &end, 16);
      if (*end || v < 0 || v > 255) die(k + " must be a hex byte");
      (k == "vib" ? song.vib : k == "porta" ? song.porta : song.bassporta) = (int)v;
    } else if (k == "swing")
      song.swing = (int)int_arg(w, 1, 0, 3);
    else if (k == "echo") {
      song.echo_rows = (int)int_arg(w, 1, 0, 16);
      need(w, 3);
      song.echo_level = real(w[2], "echo level", 0, 1);
    } else if (k == "fadeend")
      ;
    else if (k == "inst")
      parse_inst(song, w);
    else if (k == "drum")
      parse_drum(song, w);
    else if (k == "dgroove" || k == "bgroove" || k == "cgroove") {
      check_shape(song);
      header_done = true;
      parse_groove(k == "dgroove" ? song.dgroove : k == "bgroove" ? song.bgroove : song.cgroove, song, w);
    } else if (k == "motif") {
      need(w, 2);
      song.motifs[w[1]] = std::vector<std::string>(w.begin() + 2, w.end());
    } else if (k == "section") {
      need(w, 2);
      check_shape(song);
      header_done = true;
      current = w[1];
      song.sections[current] = Section();
      song.sections[current].line = g_line;
    } else if (k == "order") {
      song.order.insert(song.order.end(), w.begin() + 1, w.end());
      if (song.order.size() > 128) die("order must hold 1..128 sections");
    } else
      die("unknown line '" + k + "'");
  }
  if (!current.empty()) die("section '" + current + "' has no end");
  check_shape(song);
  if (song.order.empty()) die("order must hold 1..128 sections");
  if (song.swing >= song.speed) die("swing must be less than speed");
}

// ---------------------------------------------------------------- patterns

struct CellT {
  int note = -1;  // tracker note index 0..35, -1 none
  int inst = 0, fx = 0, param = 0;
  bool has_fx = false;
  double vol = -1;  // accent: fraction of the instrument's volume, -1 = its default
};

typedef std::vector<std::vector<CellT>> Pattern;  // [row][channel]

static void set_fx(CellT &c, int fx, int param) {
  c.fx = fx;
  c.param = param;
  c.has_fx = true;
}

// Converts a MIDI note played on instrument `inst` into a tracker note index.
static int tracker_note(const Song &song, int inst, int midi) {
  int n = midi - song.insts[inst - 1].base + 12;
  if (n < 0 || n >= NOTE_COUNT) die("note out of the instrument's range (instrument '" + song.insts[inst - 1].role + "')");
  return n;
}

static void note_on(const Song &song, CellT &c, int inst, int midi, double vol = -1) {
  c.note = tracker_note(song, inst, midi);
  c.inst = inst;
  c.vol = vol;
}

static void cut(CellT &c) { set_fx(c, 0xC, 0); }

// Metric weight of a row: downbeats strongest, off-beat sixteenths weakest.
static double accent(const Song &song, int r) {
  if (r % song.bar == 0) return 1.0;
  if (r % 8 == 0) return 0.92;
  if (r % 4 == 0) return 0.86;
  if (r % 2 == 0) return 0.76;
  return 0.66;
}

struct Variant {
  int k = 0;          // occurrence of the section in the order, modulo 3
  bool fill = false;  // snare fill in the last beat (a different section follows)
  bool last = false;  // last pattern of the song
};

static void gen_drums(const Song &song, const Section &sec, const Variant &v, Pattern &pat) {
  for (int b = 0; b < song.bars; b++) {
    auto it = song.dgroove.find(sec.drums[b]);
    if (it == song.dgroove.end()) die("unknown drum groove '" + sec.drums[b] + "'");
    for (int r = 0; r < song.bar; r++) {
      char ch = it->second[r];
      if (ch == '.') continue;
      bool roll = ch == 'r';
      auto d = song.drums.find(roll ? 's' : (char)tolower(ch));
      if (d == song.drums.end()) die(std::string("no drum for letter '") + ch + "'");
      int row = b * song.bar + r;
      bool hat = is_cymbal(song.insts[d->second - 1].kind);
      CellT &c = pat[row][hat ? CH_HATS : CH_DRUM];
      c.note = 24;  // C-3
      c.inst = d->second;
      if (roll)
        set_fx(c, 0xE, 0x93);  // retrigger every third tick
      else if (isupper((unsigned char)ch))
        c.vol = 0.5;  // ghost note
      else if (hat)
        c.vol = r % 4 == 0 ? 1.0 : r % 2 == 0 ? 0.8 : 0.62;
    }
  }
  int rows = song.bar * song.bars;
  auto snare = song.drums.find('s');
  if (v.fill && snare != song.drums.end() && rows >= 8) {
    // A short snare fill leads into the next section: two hits, then a roll.
    // Into the loop the roll starts a sixteenth earlier and ends at full strength.
    static const double level[4] = {0.55, 0.72, 0.86, 1.0};
    for (int i = 0; i < 4; i++) {
      CellT &c = pat[rows - 4 + i][CH_DRUM];
      c = CellT();
      c.note = 24;
      c.inst = snare->second;
      if (i >= (v.last ? 1 : 2))
        set_fx(c, 0xE, 0x93);
      else
        c.vol = level[i];
    }
  }
  int ohat = drum_of_kind(song, "ohat");
  if (v.k == 2 && ohat) {
    // Third time round an open hat lifts the end of every bar.
    for (int b = 0; b < song.bars; b++) {
      CellT &c = pat[b * song.bar + song.bar - 2][CH_HATS];
      if (c.note >= 0 && !c.has_fx) c.inst = ohat, c.vol = 0.8;
    }
  }
  if (v.k == 1) {
    // Second time round the hats double up with soft sixteenths where the groove rests.
    int hat = drum_of_kind(song, "hat");
    bool any = false;
    for (int r = 0; r < rows; r++) any |= pat[r][CH_HATS].inst == hat && hat;
    for (int r = 1; any && r < rows; r += 2) {
      CellT &c = pat[r][CH_HATS];
      if (c.note < 0 && !c.has_fx && pat[r - 1][CH_HATS].inst == hat) {
        c.note = 24;
        c.inst = hat;
        c.vol = 0.42;
      }
    }
  }
}

static void gen_hats(const Song &song, const Section &sec, Pattern &pat) {
  for (int b = 0; b < song.bars; b++) {
    auto it = song.dgroove.find(sec.hats[b]);
    if (it == song.dgroove.end()) die("unknown drum groove '" + sec.hats[b] + "'");
    for (int r = 0; r < song.bar; r++) {
      char ch = it->second[r];
      if (ch == '.') continue;
      auto d = song.drums.find((char)tolower(ch));
      if (d == song.drums.end()) die(std::string("no drum for letter '") + ch + "'");
      CellT &c = pat[b * song.bar + r][CH_HATS];
      c.note = 24;
      c.inst = d->second;
      c.vol = isupper((unsigned char)ch) ? 0.45 : (r % 4 == 0 ? 1.0 : r % 2 == 0 ? 0.8 : 0.62);
    }
  }
}

static const Chord &chord_at(const Section &sec, int row) { return sec.chords[row / 4 % (int)sec.chords.size()]; }

static int place(int pc, int low) { return low + ((pc - low) % 12 + 12) % 12; }

static void gen_bass(const Song &song, const Section &sec, const Variant &v, Pattern &pat) {
  int rows = song.bar * song.bars;
  int last = -1;
  for (int b = 0; b < song.bars; b++) {
    auto it = song.bgroove.find(sec.bass[b]);
    if (it == song.bgroove.end()) die("unknown bass groove '" + sec.bass[b] + "'");
    for (int r = 0; r < song.bar; r++) {
      int row = b * song.bar + r;
      char ch = it->second[r];
      const Chord &c = chord_at(sec, row);
      CellT &cell = pat[row][CH_BASS];
      if (ch == '-') continue;
      if (ch == '.' || c.root < 0) {
        if (ch != '.' || r == 0 || it->second[r - 1] != '.') cut(cell);
        last = -1;
        continue;
      }
      int root = place(c.root, song.bassroot), m = root;
      if (v.k == 2 && ch == 'R' && r % 4 == 2) ch = 'O';  // third time round: octave bounce
      const Chord &next = chord_at(sec, (row / 4 + 1) * 4 % rows);
      switch (ch) {
        case 'R': break;
        case 'O': m = root + 12; break;
        case '5': m = root + 7; break;
        case '3': m = root + c.third; break;
        case '7': m = root + 10; break;
        case 'L': m = root - 12 >= song.bassroot ? root - 12 : root; break;
        case 'A': m = next.root < 0 ? root + 7 : place(next.root, song.bassroot) - 1; break;
        case 'S': m = next.root < 0 ? root : place(next.root, song.bassroot); break;
        default: die(std::string("bad bass groove char '") + ch + "'");
      }
      if (ch == 'S' && last >= 0) {
        // Slide from the sounding note into the next chord's root.
        cell.note = tracker_note(song, song.inst_bass, m);
        set_fx(cell, 0x3, song.bassporta);
      } else {
        note_on(song, cell, song.inst_bass, m, accent(song, row));
      }
      last = m;
    }
  }
}

static int chord_tone(const Chord &c, int root, char ch) {
  switch (ch) {
    case '1': return root;
    case '3': return root + c.third;
    case '5': return root + (c.fifth > 8 ? 7 : c.fifth);
    case '7': return root + c.seventh;
    case '8': return root + 12;
    default: die(std::string("bad comp groove char '") + ch + "'");
  }
}

// Chord channel: arpeggios ('x'), held chords ('-') and single chord tones; on the pad
// channel 'v' holds the chord tone nearest the previous one (smooth voice leading).
static void gen_chords(const Song &song, const Section &sec, const std::vector<std::string> &grooves, int ch_out,
                       int inst, int low, Pattern &pat) {
  int prev = low + 4, held_root = -1;
  for (int b = 0; b < song.bars; b++) {
    auto it = song.cgroove.find(grooves[b]);
    if (it == song.cgroove.end()) die("unknown comp groove '" + grooves[b] + "'");
    if (held_root < 1000) held_root = -1;  // a voice-led pad tone may hold across the bar line
    for (int r = 0; r < song.bar; r++) {
      int row = b * song.bar + r;
      char ch = it->second[r];
      const Chord &c = chord_at(sec, row);
      CellT &cell = pat[row][ch_out];
      int root = c.root < 0 ? -1 : place(c.root, low);
      if (ch == '.' || c.root < 0) {
        if (held_root >= 0 || ch != '.') cut(cell);
        held_root = -1;
        continue;
      }
      if (ch == '-' && held_root < 0) continue;  // nothing to hold
      if (ch == 'x' || (ch == '-' && held_root != root && held_root < 1000)) {
        note_on(song, cell, inst, root, accent(song, row));
        held_root = root;
      }
      if (ch == 'x' || (ch == '-' && held_root < 1000)) {
        set_fx(cell, 0x0, (c.third << 4) | (c.fifth & 15));
        continue;
      }
      if (ch == '-' || (ch == 'v' && held_root >= 1000)) {
        // A held voice-led tone moves only when the chord no longer holds it.
        int pc = (held_root - 1000) % 12;
        int ok = (pc == c.root % 12) || pc == (c.root + c.third) % 12 || pc == (c.root + c.fifth) % 12 ||
                 pc == (c.root + (c.fifth > 8 ? 7 : c.fifth)) % 12;
        if (ok) continue;
        ch = 'v';
      }
      int m;
      if (ch == 'v') {
        int best = root, dist = 99;
        int tones[4] = {0, c.third, c.fifth > 8 ? 7 : c.fifth, c.fifth > 8 ? c.seventh : -1};
        for (int t : tones) {
          if (t < 0) continue;
          for (int o = -12; o <= 12; o += 12) {
            int cand = root + t + o;
            if (cand < low - 2 || cand > low + 14) continue;
            if (std::abs(cand - prev) < dist) dist = std::abs(cand - prev), best = cand;
          }
        }
        m = best;
        held_root = 1000 + m;
      } else {
        m = chord_tone(c, root, ch);
        held_root = -1;
      }
      note_on(song, cell, inst, m, accent(song, row));
      prev = m;
    }
  }
}

// Scale degree token ("3", "-2", "4#", "/5") to a MIDI note.
static int degree_note(const Song &song, int lead, const std::string &tok, int shift) {
  std::string t = tok[0] == '/' ? tok.substr(1) : tok;
  int acc = 0;
  if (!t.empty() && t.back() == '#')
    acc = 1, t.pop_back();
  else if (!t.empty() && t.back() == 'b')
    acc = -1, t.pop_back();
  char *end = nullptr;
  long d = strtol(t.c_str(), &end, 10);
  if (t.empty() || *end || d < -60 || d > 60) die("bad melody token '" + tok + "'");
  d += shift;
  long oct = (d >= 0 ? d / 7 : -((-d + 6) / 7)), step = d - oct * 7;
  return lead + (int)oct * 12 + song.mode[step] + acc;
}

static void gen_line(const Song &song, const std::vector<std::string> &bars, int ch_out, int inst, int lead,
                     Pattern &pat) {
  bool sounding = false;
  int start_row = 0;
  for (int b = 0; b < song.bars; b++) {
    std::string ref = bars[b];
    if (ref == "_") {  // a silent bar
      if (sounding) cut(pat[b * song.bar][ch_out]);
      sounding = false;
      continue;
    }
    int shift = 0;
    size_t sign = ref.find_first_of("+-", 1);
    if (sign != std::string::npos) {
      std::vector<std::string> w = {"motif shift", ref.substr(sign + (ref[sign] == '+'))};
      shift = (int)int_arg(w, 1, -60, 60);
      ref = ref.substr(0, sign);
    }
    std::vector<std::string> toks;
    if (ref != "=") {
      auto it = song.motifs.find(ref);
      if (it == song.motifs.end()) die("unknown motif '" + ref + "'");
      toks = it->second;
    } else {
      toks = {"-"};
    }
    if (toks.empty() || song.bar % (int)toks.size()) die("motif '" + ref + "' length must divide the bar");
    int step = song.bar / (int)toks.size();
    for (int r = 0; r < song.bar; r++) {
      int row = b * song.bar + r;
      CellT &cell = pat[row][ch_out];
      const std::string &tok = toks[r / step];
      bool first = r % step == 0;
      if (tok == "-" || !first) {
        if (sounding && song.vib && row - start_row >= 2 && !cell.has_fx) set_fx(cell, 0x4, song.vib);
        continue;
      }
      if (tok == ".") {
        if (sounding) cut(cell);
        sounding = false;
        continue;
      }
      note_on(song, cell, inst, degree_note(song, lead, tok, shift), r % 4 == 0 ? 1.0 : 0.88);
      if (tok[0] == '/' && sounding) {
        set_fx(cell, 0x3, song.porta);
        cell.inst = 0;
        cell.vol = -1;
      }
      sounding = true;
      start_row = row;
    }
  }
}

// The echo voice: the lead again, quieter and a few rows later, within the pattern.
static void gen_echo(const Song &song, Pattern &pat, int rows) {
  if (song.echo_rows <= 0 || song.echo_level <= 0) return;
  for (int r = rows - 1 - song.echo_rows; r >= 0; r--) {
    const CellT &src = pat[r][CH_LEAD];
    CellT &dst = pat[r + song.echo_rows][CH_ECHO];
    dst = src;
    if (src.note >= 0 && src.inst) dst.vol = song.echo_level * (src.vol < 0 ? 1.0 : src.vol);
  }
  for (int r = 0; r < song.echo_rows && r < rows; r++) pat[r][CH_ECHO] = CellT();
}

// Swing: rows alternate between longer and shorter (speed + swing, speed - swing ticks),
// so every off-beat sixteenth comes late on all channels alike and the effect columns stay
// free for accents. Called once the pattern is complete.
static void apply_swing(const Song &song, Pattern &pat, int rows) {
  if (!song.swing) return;
  for (int r = 0; r < rows; r++) {
    int ticks = song.speed + (r % 2 ? -song.swing : song.swing);
    bool placed = false;
    for (int pass = 0; pass < 2 && !placed; pass++)
      for (int ch = CHANNELS - 1; ch >= 0 && !placed; ch--) {
        CellT &c = pat[r][ch];
        // First a free column, then one that only holds an accent (the note keeps its
        // instrument's own volume).
        if (!c.has_fx && (pass == 1 || c.vol < 0 || c.note < 0)) {
          set_fx(c, 0xF, ticks);
          c.vol = -1;
          placed = true;
        }
      }
    if (!placed) die("no free effect column for the swing");
  }
}

// The song's last beat keeps sounding into the player's end-of-song fade, so the loop
// back to the start has no dip: no cuts there, and the bass and chords hold the last chord.
static void ring_out(const Song &song, const Section &sec, Pattern &pat, int rows) {
  int from = rows - 4;
  if (from < 0) return;
  const Chord &c = chord_at(sec, from);
  for (int ch = 0; ch < CHANNELS; ch++)
    for (int r = from; r < rows; r++) {
      CellT &cell = pat[r][ch];
      if (cell.has_fx && cell.fx == 0xC && cell.param == 0 && cell.note < 0) cell = CellT();
      if (cell.has_fx && cell.fx == 0xE && (cell.param >> 4) == 0xC) cell = CellT();
    }
  if (int crash = drum_of_kind(song, "crash")) {
    CellT &cell = pat[rows - 1][CH_HATS];
    cell = CellT();
    cell.note = 24;
    cell.inst = crash;
    set_fx(cell, 0xE, 0xD2);  // pushed a little late, so it rings on into the fade
  }
  if (c.root < 0) return;
  struct {
    int ch, inst, low;
  } voices[] = {{CH_BASS, song.inst_bass, song.bassroot},
                {CH_COMP, song.inst_comp, song.comproot},
                {CH_PAD, song.inst_pad, song.padroot}};
  for (auto &v : voices) {
    if (!v.inst) continue;
    bool sounding = false;  // the channel's last event is a note, not a cut
    for (int r = rows - 1; r >= 0; r--) {
      const CellT &cell = pat[r][v.ch];
      if (cell.note >= 0) {
        sounding = true;
        break;
      }
      if (cell.has_fx && cell.fx == 0xC && cell.param == 0) break;
    }
    if (sounding) continue;
    CellT &cell = pat[from][v.ch];
    int root = place(c.root, v.low);
    note_on(song, cell, v.inst, v.ch == CH_PAD ? root + c.third : root, 0.9);
    if (v.ch == CH_COMP) {
      cell.vol = -1;
      set_fx(cell, 0x0, (c.third << 4) | (c.fifth & 15));
      for (int r = from + 1; r < rows; r++)
        if (!pat[r][v.ch].has_fx) set_fx(pat[r][v.ch], 0x0, (c.third << 4) | (c.fifth & 15));
    }
  }
}

static Pattern build_section(const Song &song, const Section &sec, const Variant &v) {
  int rows = song.bar * song.bars;
  Pattern pat(64, std::vector<CellT>(CHANNELS));
  if (sec.chords.empty()) die("section without chords");
  if (!sec.drums.empty()) gen_drums(song, sec, v, pat);
  if (!sec.hats.empty()) gen_hats(song, sec, pat);
  if (!sec.bass.empty()) gen_bass(song, sec, v, pat);
  if (!sec.comp.empty()) gen_chords(song, sec, sec.comp, CH_COMP, song.inst_comp, song.comproot, pat);
  if (!sec.pad.empty()) {
    if (!song.inst_pad) die("pad line without a pad instrument");
    gen_chords(song, sec, sec.pad, CH_PAD, song.inst_pad, song.padroot, pat);
  }
  if (!sec.melody.empty()) gen_line(song, sec.melody, CH_LEAD, song.inst_lead, song.lead, pat);
  if (!sec.counter.empty()) {
    if (!song.inst_counter) die("counter line without a counter instrument");
    if (v.k >= 1) gen_line(song, sec.counter, CH_COUNTER, song.inst_counter, song.counterlead, pat);
  }
  if (v.last) ring_out(song, sec, pat, rows);
  if (v.k != 2 || sec.counter.empty()) gen_echo(song, pat, rows);  // the harmony line takes over
  if (rows < 64) {
    bool placed = false;
    for (int ch = CHANNELS - 1; ch >= 0 && !placed; ch--) {
      if (!pat[rows - 1][ch].has_fx) {
        set_fx(pat[rows - 1][ch], 0xD, 0);
        placed = true;
      }
    }
    if (!placed) die("no free effect column for the pattern break");
  }
  apply_swing(song, pat, rows);
  return pat;
}

// ---------------------------------------------------------------- compiling

struct Built {
  Song song;
  std::vector<Pattern> pats;
  std::vector<int> order;
};

// Records the highest pitch each instrument is played at, arpeggios included.
static void find_tops(Song &song, const std::vector<Pattern> &pats) {
  for (const Pattern &p : pats) {
    int cur[CHANNELS] = {0};
    for (const auto &row : p)
      for (int ch = 0; ch < CHANNELS; ch++) {
        const CellT &c = row[ch];
        if (c.inst) cur[ch] = c.inst;
        if (c.note < 0 || !cur[ch]) continue;
        int arp = c.has_fx && c.fx == 0 ? std::max(c.param >> 4, c.param & 15) : 0;
        double r = 428.0 / PERIODS[c.note] * std::pow(2.0, arp / 12.0);
        Inst &in = song.insts[cur[ch] - 1];
        in.top = std::max(in.top, r);
      }
  }
}

static std::string key_of(const Pattern &p) {
  std::string k;
  for (const auto &row : p)
    for (const CellT &c : row) {
      char buf[64];
      snprintf(buf, sizeof buf, "%d,%d,%d,%d,%d,%.3f;", c.note, c.inst, c.has_fx ? c.fx : -1, c.param, 0, c.vol);
      k += buf;
    }
  return k;
}

static void compile_song(std::istream &src, Built &b) {
  Song &song = b.song;
  parse_song(src, song);
  if (!song.inst_lead || !song.inst_bass || !song.inst_comp) die("song needs lead, bass and comp instruments");
  std::map<std::string, int> seen, index;
  for (size_t i = 0; i < song.order.size(); i++) {
    const std::string &name = song.order[i];
    auto s = song.sections.find(name);
    if (s == song.sections.end()) die("unknown section '" + name + "' in order");
    g_line = s->second.line;
    Variant v;
    v.k = seen[name]++ % 3;
    v.last = i + 1 == song.order.size();
    const std::string &next = song.order[(i + 1) % song.order.size()];
    // Fills lead into a new section at the end of every four-pattern phrase, on second
    // statements and into the loop.
    v.fill = next != name && (v.k == 1 || v.last || i % 4 == 3) && song.order.size() > 1;
    Pattern p = build_section(song, s->second, v);
    std::string key = key_of(p);
    if (!index.count(key)) {
      index[key] = (int)b.pats.size();
      b.pats.push_back(p);
    }
    b.order.push_back(index[key]);
  }
  if (b.pats.size() > 64) die("more than 64 patterns");
  // Row 0 of the first pattern sets speed, tempo and the channels' stereo places.
  auto &row0 = b.pats[b.order[0]][0];
  set_fx(row0[CH_HATS], 0xF, song.speed + song.swing);
  set_fx(row0[CH_ECHO], 0xF, song.tempo);
  for (int ch = 0; ch < CHANNELS; ch++)
    if (PAN[ch] >= 0) set_fx(row0[ch], 0x8, PAN[ch]);
  find_tops(song, b.pats);
  for (Inst &in : song.insts) {
    g_line = in.line;
    if (in.kind.empty())
      make_tonal(in);
    else
      make_drum(in);
    if (in.data.size() > (size_t)MAX_SAMPLE) die("sample too long");
    if (in.data.size() & 1) in.data.push_back(0);
  }
}

bool compile(std::istream &src, const std::string &name, Compiled *out, std::string *err) {
  sine_init();
  auto b = std::make_shared<Built>();
  g_line = 0;
  try {
    compile_song(src, *b);
  } catch (const Fault &f) {
    *err = name + ":" + std::to_string(f.line) + ": " + f.msg;
    return false;
  } catch (const std::exception &e) {
    *err = name + ":" + std::to_string(g_line) + ": " + e.what();
    return false;
  }
  int loudest = 1;
  for (const Inst &in : b->song.insts) loudest = std::max(loudest, in.volume);
  out->built = b;
  out->max_gain = 64.0 / loudest;
  return true;
}

bool compile_file(const char *path, Compiled *out, std::string *err) {
  std::ifstream in(path);
  if (!in) {
    *err = std::string(path) + ":0: cannot read";
    return false;
  }
  return compile(in, path, out, err);
}

int Compiled::patterns() const { return built ? (int)built->pats.size() : 0; }
int Compiled::instruments() const { return built ? (int)built->song.insts.size() : 0; }

// ---------------------------------------------------------------- writing

static void put_be16(std::vector<uint8_t> &o, int v) {
  o.push_back((uint8_t)(v >> 8));
  o.push_back((uint8_t)v);
}

static void put_text(std::vector<uint8_t> &o, const std::string &s, size_t n) {
  for (size_t i = 0; i < n; i++) o.push_back(i < s.size() ? (uint8_t)s[i] : 0);
}

static int scaled(double v) { return (int)std::fmin(64, std::fmax(0, std::lrint(v))); }

std::vector<uint8_t> Compiled::write(double gain) const {
  std::vector<uint8_t> o;
  if (!built) return o;
  const Song &song = built->song;
  put_text(o, song.title, 20);
  for (int i = 0; i < 31; i++) {
    if (i < (int)song.insts.size()) {
      const Inst &s = song.insts[i];
      put_text(o, s.kind.empty() ? s.role : s.kind, 22);
      put_be16(o, (int)s.data.size() / 2);
      o.push_back(0);
      o.push_back((uint8_t)scaled(s.volume * gain));
      put_be16(o, s.loop_len ? s.loop_start / 2 : 0);
      put_be16(o, s.loop_len ? s.loop_len / 2 : 1);
    } else {
      put_text(o, "", 22);
      put_be16(o, 0);
      o.push_back(0);
      o.push_back(0);
      put_be16(o, 0);
      put_be16(o, 1);
    }
  }
  o.push_back((uint8_t)built->order.size());
  o.push_back(127);
  for (int i = 0; i < 128; i++) o.push_back(i < (int)built->order.size() ? (uint8_t)built->order[i] : 0);
  o.insert(o.end(), {'8', 'C', 'H', 'N'});
  for (const Pattern &p : built->pats) {
    for (int r = 0; r < 64; r++) {
      for (int ch = 0; ch < CHANNELS; ch++) {
        const CellT &c = p[r][ch];
        int period = c.note >= 0 ? PERIODS[c.note] : 0;
        int fx = c.has_fx ? c.fx : 0, param = c.has_fx ? c.param : 0;
        if (!c.has_fx && c.inst && c.note >= 0 && c.vol >= 0) {
          fx = 0xC;
          param = scaled(song.insts[c.inst - 1].volume * gain * c.vol);
        } else if (c.has_fx && c.fx == 0xC && c.param > 0) {
          param = scaled(c.param * gain);
        }
        o.push_back((uint8_t)((c.inst & 0xF0) | (period >> 8)));
        o.push_back((uint8_t)(period & 0xFF));
        o.push_back((uint8_t)(((c.inst & 0x0F) << 4) | fx));
        o.push_back((uint8_t)param);
      }
    }
  }
  for (const Inst &s : song.insts) o.insert(o.end(), s.data.begin(), s.data.end());
  return o;
}

}  // namespace songgen
