// modgen: writes a 4-channel ProTracker "M.K." module from a text song source,
// with every instrument sample synthesized here.
//
// Channels: 1 drums, 2 bass, 3 chords (arpeggio or broken chords), 4 lead.
// A song is a set of sections (one pattern each) played in the order given.
// See assets/music/README.md for the source format.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "synth.h"

using namespace synth;

// ---------------------------------------------------------------- constants

static const double PAL_C2_RATE = 3546894.6 / 428.0;  // sample rate of note C-2
static const int NOTE_COUNT = 36;                     // C-1 .. B-3
static const int PERIODS[NOTE_COUNT] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // octave 1
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  // octave 2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113   // octave 3
};
enum { CH_DRUM, CH_BASS, CH_COMP, CH_LEAD, CHANNELS };

// ---------------------------------------------------------------- errors

static const char *g_src = "";
static int g_line = 0;

[[noreturn]] static void die(const std::string &msg) {
  fprintf(stderr, "%s:%d: %s\n", g_src, g_line, msg.c_str());
  exit(1);
}

// ---------------------------------------------------------------- pitches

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
  if (i >= s.size() || !isdigit((unsigned char)s[i])) die("bad note name '" + s + "'");
  return n + 12 * (atoi(s.c_str() + i) + 1);
}

static double midi_freq(double m) { return 440.0 * std::pow(2.0, (m - 69) / 12.0); }

// ---------------------------------------------------------------- samples

struct Sample {
  std::string name;
  std::vector<int8_t> data;
  int loop_start = 0, loop_len = 0;  // bytes; loop_len 0 = one-shot
  int volume = 64;
  int base = 60;  // MIDI note heard at tracker note C-2 (tonal instruments)
};

struct Params {
  std::map<std::string, std::string> kv;
  double num(const char *k, double def) const {
    auto it = kv.find(k);
    return it == kv.end() ? def : atof(it->second.c_str());
  }
  std::string str(const char *k, const char *def) const {
    auto it = kv.find(k);
    return it == kv.end() ? def : it->second;
  }
};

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
  for (int k = 1; k < 4000; k++) {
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

// Harmonic spectrum value with a smooth low-pass at harmonic number `cut`.
static double spectrum(Wave w, int n, double duty, double cut) {
  double a = harmonic(w, n, duty);
  double r = n / cut;
  return a / std::sqrt(1.0 + r * r * r * r);
}

// A tonal instrument: an attack part whose brightness and level settle into a
// seamless sustain loop, or (oneshot=1) a decaying sound without loop.
static Sample make_tonal(const Params &p) {
  Sample s;
  s.base = parse_note(p.str("base", "c4"));
  Wave w = W_SAW;
  if (!parse_wave(p.str("wave", "saw"), &w) || w == W_NOISE) die("bad wave");
  double duty = p.num("duty", 0.5), bright = p.num("bright", 12), abright = p.num("abright", bright);
  double attack = p.num("attack", 0.05), sus = p.num("sus", 1.0), detune = p.num("detune", 0);
  double oneshot = p.num("oneshot", 0), decay = p.num("decay", 0.5), sub = p.num("sub", 0);
  double f = midi_freq(s.base), rate = PAL_C2_RATE;
  int k = 1, l = 2;
  find_loop(f, rate, detune > 0 ? 2400 : 600, &k, &l);
  f = k * rate / l;  // exact loop frequency
  int a = (int)(attack * rate) & ~1;
  int total = oneshot > 0 ? (int)(decay * rate) & ~1 : a + l;
  int hmax = (int)(0.45 * rate / f);
  std::vector<double> v(total);
  for (int i = 0; i < total; i++) {
    double t = (double)i / rate;
    double u = oneshot > 0 ? (double)i / total : (a > 0 ? std::fmin(1.0, (double)i / a) : 1.0);
    double cut = bright + (abright - bright) * (1 - u) * (1 - u);
    double env = oneshot > 0 ? std::exp(-5.0 * u) * (1 - u) : sus + (1 - sus) * std::pow(1 - u, 3);
    double x = 0;
    for (int n = 1; n <= hmax; n++) {
      double amp = spectrum(w, n, duty, cut);
      if (amp == 0) continue;
      x += amp * std::sin(2 * PI * n * f * t);
      if (detune > 0) {
        double df = detune * rate / l;  // whole cycles per loop: stays seamless
        x += 0.7 * amp * std::sin(2 * PI * n * (f + df) * t + n);
        x += 0.7 * amp * std::sin(2 * PI * n * (f - df) * t + 2 * n);
      }
    }
    if (sub > 0) x += sub * std::sin(2 * PI * f * t);  // extra fundamental weight
    v[i] = env * x;
  }
  if (oneshot > 0) {
    for (int i = 0; i < 32 && i < total; i++) v[i] *= i / 32.0;
  }
  s.data = to8(v);
  if (oneshot > 0) {
    s.data[0] = s.data[1] = 0;
  } else {
    s.loop_start = a;
    s.loop_len = l;
  }
  return s;
}

// Drum sounds, rendered at the rate of note C-3 and played at C-3.
static Sample make_drum(const std::string &kind, const Params &p) {
  double rate = PAL_C2_RATE * 2;
  double len = p.num("len", kind == "crash" ? 1.2 : kind == "ohat" ? 0.35 : kind == "hat" ? 0.06 : 0.3);
  double pitch = p.num("pitch", kind == "kick" ? 55 : kind == "tom" ? 110 : 190);
  double tone = p.num("tone", 0.5);
  noise_seed((uint32_t)(kind[0] * 131 + kind.size()));
  int n = (int)(len * rate) & ~1;
  std::vector<double> v(n);
  OnePole hp, lp;
  double phase = 0;
  for (int i = 0; i < n; i++) {
    double t = i / rate, u = (double)i / n, x = 0;
    double fade = (1 - u);
    if (kind == "kick") {
      double f = pitch + pitch * 3.0 * std::exp(-t * 45);
      phase += f / rate;
      x = std::sin(2 * PI * phase) * std::exp(-t * p.num("decay", 9)) + 0.4 * noise() * std::exp(-t * 300);
    } else if (kind == "snare" || kind == "clap") {
      phase += pitch * (1 + 0.5 * std::exp(-t * 60)) / rate;
      double body = std::sin(2 * PI * phase) * std::exp(-t * 25);
      hp.set(kind == "clap" ? 900 : 500, rate);
      double nz = hp.hp(noise());
      double env = std::exp(-t * p.num("decay", 14));
      if (kind == "clap") env *= (t < 0.03) ? (0.6 + 0.4 * std::cos(2 * PI * t / 0.01)) : 1.0;
      x = tone * body + (1 - tone) * nz * env;
    } else if (kind == "hat" || kind == "ohat" || kind == "crash") {
      hp.set(kind == "crash" ? 3000 : 6000, rate);
      double nz = hp.hp(noise());
      // A few inharmonic square partials give the metallic ring.
      double ring = 0;
      static const double ratios[4] = {1.0, 1.47, 1.83, 2.41};
      for (double r : ratios) ring += (std::sin(2 * PI * 520 * r * t * 5.1) > 0 ? 1 : -1);
      double decay = p.num("decay", kind == "hat" ? 60 : kind == "ohat" ? 9 : 3);
      x = (nz * 0.8 + ring * 0.06) * std::exp(-t * decay);
    } else if (kind == "tom") {
      double f = pitch * (1 + 0.6 * std::exp(-t * 20));
      phase += f / rate;
      x = std::sin(2 * PI * phase) * std::exp(-t * p.num("decay", 10)) + 0.15 * noise() * std::exp(-t * 80);
    } else if (kind == "noise") {  // chip-style noise drum
      lp.set(p.num("lp", 4000), rate);
      x = lp.lp(noise()) * std::exp(-t * p.num("decay", 20));
    } else {
      die("unknown drum kind '" + kind + "'");
    }
    v[i] = x * std::fmin(1.0, fade * 8);
  }
  Sample s;
  s.data = to8(v);
  s.data[0] = s.data[1] = 0;
  return s;
}

// ---------------------------------------------------------------- song model

struct Chord {
  int root = -1;  // pitch class, -1 = no chord
  int third = 4, fifth = 7, seventh = 10;
};

struct Section {
  std::vector<Chord> chords;                           // one per beat
  std::vector<std::string> drums, bass, comp, melody;  // one entry per bar
  int line = 0;
};

struct Song {
  std::string title = "untitled";
  int tempo = 125, speed = 6, bar = 16, bars = 4;
  int key = 0;
  std::vector<int> mode = {0, 2, 4, 5, 7, 9, 11};
  int lead = 69, bassroot = 40, comproot = 57, vib = 0x34, porta = 0x20;
  std::vector<Sample> samples;                      // index + 1 = instrument number
  int inst_lead = 0, inst_bass = 0, inst_comp = 0;  // instrument numbers
  std::map<char, int> drums;                        // groove letter -> instrument
  std::map<std::string, std::string> dgroove, bgroove, cgroove;
  std::map<std::string, std::vector<std::string>> motifs;
  std::map<std::string, Section> sections;
  std::vector<std::string> order;
  bool fade_end = false;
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

static int add_sample(Song &song, Sample s, const std::string &name, const Params &p) {
  if (song.samples.size() >= 31) die("more than 31 instruments");
  s.name = name;
  s.volume = (int)p.num("vol", 48);
  if (s.volume < 0 || s.volume > 64) die("vol must be 0..64");
  if (s.data.size() > 131070) die("sample too long");
  if (s.data.size() & 1) s.data.push_back(0);
  song.samples.push_back(s);
  return (int)song.samples.size();
}

static void parse_inst(Song &song, const std::vector<std::string> &w) {
  if (w.size() < 2) die("inst needs a role");
  Params p = read_params(w, 2);
  int n = add_sample(song, make_tonal(p), w[1], p);
  if (w[1] == "lead")
    song.inst_lead = n;
  else if (w[1] == "bass")
    song.inst_bass = n;
  else if (w[1] == "comp")
    song.inst_comp = n;
  else
    die("inst role must be lead, bass or comp");
}

static void parse_drum(Song &song, const std::vector<std::string> &w) {
  if (w.size() < 3 || w[1].size() != 1) die("drum LETTER KIND key=value...");
  Params p = read_params(w, 3);
  song.drums[w[1][0]] = add_sample(song, make_drum(w[2], p), w[2], p);
}

// Repeats a per-bar list cyclically to `bars` entries.
static std::vector<std::string> per_bar(const std::vector<std::string> &w, int bars) {
  if (w.size() < 2) die(w[0] + " needs at least one entry");
  std::vector<std::string> out;
  for (int i = 0; i < bars; i++) out.push_back(w[1 + i % (w.size() - 1)]);
  return out;
}

static void parse_section_line(Song &song, Section &sec, const std::vector<std::string> &w) {
  int beats = song.bar / 4;
  if (w[0] == "chords") {
    Chord last;
    for (size_t i = 1; i < w.size(); i++) {
      if (w[i] == "|") continue;
      if (w[i] != ".") last = parse_chord(w[i]);
      sec.chords.push_back(last);
    }
    if ((int)sec.chords.size() != beats * song.bars) die("chords must give one token per beat");
  } else if (w[0] == "drums")
    sec.drums = per_bar(w, song.bars);
  else if (w[0] == "bass")
    sec.bass = per_bar(w, song.bars);
  else if (w[0] == "comp")
    sec.comp = per_bar(w, song.bars);
  else if (w[0] == "melody")
    sec.melody = per_bar(w, song.bars);
  else
    die("unknown section line '" + w[0] + "'");
}

static void parse_groove(std::map<std::string, std::string> &m, const Song &song, const std::vector<std::string> &w) {
  if (w.size() != 3 || (int)w[2].size() != song.bar) die(w[0] + " NAME CHARS (one char per row of a bar)");
  m[w[1]] = w[2];
}

static Song parse_song(const char *path) {
  std::ifstream in(path);
  if (!in) die("cannot read");
  Song song;
  std::string line, current;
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
    if (k == "title")
      song.title = line.substr(line.find("title") + 6);
    else if (k == "tempo")
      song.tempo = atoi(w.at(1).c_str());
    else if (k == "speed")
      song.speed = atoi(w.at(1).c_str());
    else if (k == "bar")
      song.bar = atoi(w.at(1).c_str());
    else if (k == "bars")
      song.bars = atoi(w.at(1).c_str());
    else if (k == "key")
      song.key = parse_note(w.at(1) + "4") % 12, song.mode = parse_mode(w.at(2));
    else if (k == "lead")
      song.lead = parse_note(w.at(1));
    else if (k == "bassroot")
      song.bassroot = parse_note(w.at(1));
    else if (k == "comproot")
      song.comproot = parse_note(w.at(1));
    else if (k == "vib")
      song.vib = (int)strtol(w.at(1).c_str(), nullptr, 16);
    else if (k == "porta")
      song.porta = (int)strtol(w.at(1).c_str(), nullptr, 16);
    else if (k == "fadeend")
      song.fade_end = true;
    else if (k == "inst")
      parse_inst(song, w);
    else if (k == "drum")
      parse_drum(song, w);
    else if (k == "dgroove")
      parse_groove(song.dgroove, song, w);
    else if (k == "bgroove")
      parse_groove(song.bgroove, song, w);
    else if (k == "cgroove")
      parse_groove(song.cgroove, song, w);
    else if (k == "motif")
      song.motifs[w.at(1)] = std::vector<std::string>(w.begin() + 2, w.end());
    else if (k == "section") {
      current = w.at(1);
      song.sections[current].line = g_line;
    } else if (k == "order")
      song.order.insert(song.order.end(), w.begin() + 1, w.end());
    else
      die("unknown line '" + k + "'");
  }
  if (song.bar % 4 || song.bar * song.bars > 64 || song.bars < 1) die("bar*bars must be <= 64, bar a multiple of 4");
  if (song.tempo < 32 || song.tempo > 255 || song.speed < 1 || song.speed > 31) die("bad tempo or speed");
  if (song.order.empty() || song.order.size() > 128) die("order must hold 1..128 sections");
  return song;
}

// ---------------------------------------------------------------- patterns

struct Cell {
  int note = -1;  // tracker note index 0..35, -1 none
  int inst = 0, fx = 0, param = 0;
  bool has_fx = false;
};

typedef std::vector<std::vector<Cell>> Pattern;  // [row][channel]

static void set_fx(Cell &c, int fx, int param) {
  c.fx = fx;
  c.param = param;
  c.has_fx = true;
}

// Converts a MIDI note played on instrument `inst` into a tracker note index.
static int tracker_note(const Song &song, int inst, int midi) {
  int n = midi - song.samples[inst - 1].base + 12;
  if (n < 0 || n >= NOTE_COUNT)
    die("note out of the instrument's range (instrument '" + song.samples[inst - 1].name + "')");
  return n;
}

static void note_on(const Song &song, Cell &c, int inst, int midi) {
  c.note = tracker_note(song, inst, midi);
  c.inst = inst;
}

static void cut(Cell &c) { set_fx(c, 0xC, 0); }

static void gen_drums(const Song &song, const Section &sec, Pattern &pat) {
  for (int b = 0; b < song.bars; b++) {
    auto it = song.dgroove.find(sec.drums[b]);
    if (it == song.dgroove.end()) die("unknown drum groove '" + sec.drums[b] + "'");
    for (int r = 0; r < song.bar; r++) {
      char ch = it->second[r];
      if (ch == '.') continue;
      auto d = song.drums.find((char)tolower(ch));
      if (d == song.drums.end()) die(std::string("no drum for letter '") + ch + "'");
      Cell &c = pat[b * song.bar + r][CH_DRUM];
      c.note = 24;  // C-3
      c.inst = d->second;
      if (isupper((unsigned char)ch)) {  // upper case: ghost note
        set_fx(c, 0xC, song.samples[d->second - 1].volume / 2);
      }
    }
  }
}

static const Chord &chord_at(const Section &sec, int row) { return sec.chords[row / 4 % (int)sec.chords.size()]; }

static int place(int pc, int low) { return low + ((pc - low) % 12 + 12) % 12; }

static void gen_bass(const Song &song, const Section &sec, Pattern &pat) {
  int rows = song.bar * song.bars;
  for (int b = 0; b < song.bars; b++) {
    auto it = song.bgroove.find(sec.bass[b]);
    if (it == song.bgroove.end()) die("unknown bass groove '" + sec.bass[b] + "'");
    for (int r = 0; r < song.bar; r++) {
      int row = b * song.bar + r;
      char ch = it->second[r];
      const Chord &c = chord_at(sec, row);
      Cell &cell = pat[row][CH_BASS];
      if (ch == '-') continue;
      if (ch == '.' || c.root < 0) {
        if (ch != '.' || r == 0 || it->second[r - 1] != '.') cut(cell);
        continue;
      }
      int root = place(c.root, song.bassroot), m = root;
      switch (ch) {
        case 'R': break;
        case 'O': m = root + 12; break;
        case '5': m = root + 7; break;
        case '3': m = root + c.third; break;
        case '7': m = root + 10; break;
        case 'L': m = root - 12 >= song.bassroot ? root - 12 : root; break;
        case 'A': {
          const Chord &next = chord_at(sec, (row / 4 + 1) * 4 % rows);
          m = next.root < 0 ? root + 7 : place(next.root, song.bassroot) - 1;
          break;
        }
        default: die(std::string("bad bass groove char '") + ch + "'");
      }
      note_on(song, cell, song.inst_bass, m);
    }
  }
}

static void gen_comp(const Song &song, const Section &sec, Pattern &pat) {
  for (int b = 0; b < song.bars; b++) {
    auto it = song.cgroove.find(sec.comp[b]);
    if (it == song.cgroove.end()) die("unknown comp groove '" + sec.comp[b] + "'");
    int held_root = -1;
    for (int r = 0; r < song.bar; r++) {
      int row = b * song.bar + r;
      char ch = it->second[r];
      const Chord &c = chord_at(sec, row);
      Cell &cell = pat[row][CH_COMP];
      int root = c.root < 0 ? -1 : place(c.root, song.comproot);
      if (ch == '.' || c.root < 0) {
        if (held_root >= 0 || ch != '.') cut(cell);
        held_root = -1;
        continue;
      }
      if (ch == '-' && held_root < 0) continue;  // nothing to hold
      if (ch == 'x' || (ch == '-' && held_root != root)) {
        note_on(song, cell, song.inst_comp, root);
        held_root = root;
      }
      if (ch == 'x' || ch == '-') {
        set_fx(cell, 0x0, (c.third << 4) | (c.fifth & 15));
        continue;
      }
      int m = root;
      switch (ch) {
        case '1': break;
        case '3': m += c.third; break;
        case '5': m += c.fifth > 8 ? 7 : c.fifth; break;
        case '7': m += c.seventh; break;
        case '8': m += 12; break;
        default: die(std::string("bad comp groove char '") + ch + "'");
      }
      note_on(song, cell, song.inst_comp, m);
      held_root = -1;
    }
  }
}

// Scale degree token ("3", "-2", "4#", "/5") to a MIDI note.
static int degree_note(const Song &song, const std::string &tok, int shift) {
  std::string t = tok[0] == '/' ? tok.substr(1) : tok;
  int acc = 0;
  if (!t.empty() && t.back() == '#')
    acc = 1, t.pop_back();
  else if (!t.empty() && t.back() == 'b')
    acc = -1, t.pop_back();
  char *end = nullptr;
  long d = strtol(t.c_str(), &end, 10);
  if (t.empty() || *end) die("bad melody token '" + tok + "'");
  d += shift;
  long oct = (d >= 0 ? d / 7 : -((-d + 6) / 7)), step = d - oct * 7;
  return song.lead + (int)oct * 12 + song.mode[step] + acc;
}

static void gen_melody(const Song &song, const Section &sec, Pattern &pat) {
  bool sounding = false;
  int start_row = 0;
  for (int b = 0; b < song.bars; b++) {
    std::string ref = sec.melody[b];
    if (ref == "_") {  // a silent bar
      if (sounding) cut(pat[b * song.bar][CH_LEAD]);
      sounding = false;
      continue;
    }
    int shift = 0;
    size_t sign = ref.find_first_of("+-", 1);
    if (sign != std::string::npos) {
      shift = atoi(ref.c_str() + sign);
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
      Cell &cell = pat[row][CH_LEAD];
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
      note_on(song, cell, song.inst_lead, degree_note(song, tok, shift));
      if (tok[0] == '/' && sounding) {
        set_fx(cell, 0x3, song.porta);
        cell.inst = 0;
      }
      sounding = true;
      start_row = row;
    }
  }
}

// Puts an effect into the first free effect column of the rows from `row` on.
static void place_fx(Pattern &pat, int row, int fx, int param) {
  for (int r = row; r < (int)pat.size(); r++) {
    for (int ch = 0; ch < CHANNELS; ch++) {
      if (!pat[r][ch].has_fx) {
        set_fx(pat[r][ch], fx, param);
        return;
      }
    }
  }
  die("no free effect column for the speed setting");
}

static Pattern build_section(const Song &song, const Section &sec) {
  int rows = song.bar * song.bars;
  Pattern pat(64, std::vector<Cell>(CHANNELS));
  if (sec.chords.empty()) die("section without chords");
  if (!sec.drums.empty()) gen_drums(song, sec, pat);
  if (!sec.bass.empty()) gen_bass(song, sec, pat);
  if (!sec.comp.empty()) gen_comp(song, sec, pat);
  if (!sec.melody.empty()) gen_melody(song, sec, pat);
  if (rows < 64) {
    bool placed = false;
    for (int ch = 0; ch < CHANNELS && !placed; ch++) {
      if (!pat[rows - 1][ch].has_fx) {
        set_fx(pat[rows - 1][ch], 0xD, 0);
        placed = true;
      }
    }
    if (!placed) die("no free effect column for the pattern break");
  }
  return pat;
}

// ---------------------------------------------------------------- writing

static void put_be16(std::vector<uint8_t> &o, int v) {
  o.push_back((uint8_t)(v >> 8));
  o.push_back((uint8_t)v);
}

static void put_text(std::vector<uint8_t> &o, const std::string &s, size_t n) {
  for (size_t i = 0; i < n; i++) o.push_back(i < s.size() ? (uint8_t)s[i] : 0);
}

static std::vector<uint8_t> write_module(const Song &song, const std::vector<Pattern> &pats,
                                         const std::vector<int> &order) {
  std::vector<uint8_t> o;
  put_text(o, song.title, 20);
  for (int i = 0; i < 31; i++) {
    if (i < (int)song.samples.size()) {
      const Sample &s = song.samples[i];
      put_text(o, s.name, 22);
      put_be16(o, (int)s.data.size() / 2);
      o.push_back(0);
      o.push_back((uint8_t)s.volume);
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
  o.push_back((uint8_t)order.size());
  o.push_back(127);
  for (int i = 0; i < 128; i++) o.push_back(i < (int)order.size() ? (uint8_t)order[i] : 0);
  o.insert(o.end(), {'M', '.', 'K', '.'});
  for (const Pattern &p : pats) {
    for (int r = 0; r < 64; r++) {
      for (int ch = 0; ch < CHANNELS; ch++) {
        const Cell &c = p[r][ch];
        int period = c.note >= 0 ? PERIODS[c.note] : 0;
        o.push_back((uint8_t)((c.inst & 0xF0) | (period >> 8)));
        o.push_back((uint8_t)(period & 0xFF));
        o.push_back((uint8_t)(((c.inst & 0x0F) << 4) | (c.has_fx ? c.fx : 0)));
        o.push_back((uint8_t)(c.has_fx ? c.param : 0));
      }
    }
  }
  for (const Sample &s : song.samples) o.insert(o.end(), s.data.begin(), s.data.end());
  return o;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: modgen SONG.song OUT.mod\n");
    return 2;
  }
  g_src = argv[1];
  Song song = parse_song(argv[1]);
  if (!song.inst_lead || !song.inst_bass || !song.inst_comp) die("song needs lead, bass and comp instruments");
  std::map<std::string, int> index;
  std::vector<Pattern> pats;
  std::vector<int> order;
  for (const std::string &name : song.order) {
    auto s = song.sections.find(name);
    if (s == song.sections.end()) die("unknown section '" + name + "' in order");
    if (!index.count(name)) {
      g_line = s->second.line;
      index[name] = (int)pats.size();
      pats.push_back(build_section(song, s->second));
    }
    order.push_back(index[name]);
  }
  // The first pattern carries the speed and tempo. At the song's end libmodplug fades the
  // voices out over a few milliseconds, so the jump back to the start does not click.
  place_fx(pats[order[0]], 0, 0xF, song.speed);
  place_fx(pats[order[0]], 0, 0xF, song.tempo);
  if (pats.size() > 64) die("more than 64 patterns");
  std::vector<uint8_t> mod = write_module(song, pats, order);
  FILE *f = fopen(argv[2], "wb");
  if (!f || fwrite(mod.data(), 1, mod.size(), f) != mod.size() || fclose(f) != 0) {
    fprintf(stderr, "%s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
