// Parser of the song source format (see assets/music/README.md).
#include "songgen_model.h"

#include <cerrno>
#include <cstdlib>
#include <istream>
#include <set>
#include <sstream>

namespace songgen {

// ---------------------------------------------------------------- numbers and pitches

long int_arg(const std::vector<std::string> &w, size_t i, long lo, long hi) {
  if (w.size() <= i) die(w[0] + " needs a value");
  const std::string &s = w[i];
  char *end = nullptr;
  // errno is cleared first so that an out-of-range strtol result is caught.
  errno = 0;
  long v = strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || errno || v < lo || v > hi)
    die(w[0] + " must be a whole number in " + std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

double real(const std::string &s, const std::string &what, double lo, double hi) {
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
  // Semitones above C for a..g. "c4" gives 0+12·5 = 60, "a4" gives 69, and "bb3" gives 10+48 = 58.
  // Only a single octave digit is read.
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

// Pitch class of a chord or slash-bass name ("C", "F#", "Bb"); *used gets the letters read.
static int parse_pitch_class(const std::string &s, size_t *used) {
  static const int pc[7] = {9, 11, 0, 2, 4, 5, 7};
  if (s.empty() || s[0] < 'A' || s[0] > 'G') die("bad chord '" + s + "'");
  int r = pc[s[0] - 'A'];
  size_t i = 1;
  // A flat adds 11 before the mod 12, so "Cb" gives 11.
  if (i < s.size() && s[i] == '#')
    r++, i++;
  else if (i < s.size() && s[i] == 'b')
    r += 11, i++;
  *used = i;
  return r % 12;
}

static Chord parse_chord(const std::string &text) {
  Chord c;
  // "N" leaves root at -1, which means no chord.
  if (text == "N") return c;
  std::string s = text;
  size_t slash = s.find('/');
  if (slash != std::string::npos) {
    // "C/G": the bass plays from G under the C chord (inversions, pedal points).
    size_t used = 0;
    std::string b = s.substr(slash + 1);
    c.bass = parse_pitch_class(b, &used);
    if (used != b.size()) die("bad bass note in chord '" + text + "'");
    s = s.substr(0, slash);
  }
  size_t i = 0;
  c.root = parse_pitch_class(s, &i);
  std::string q = s.substr(i);
  // Each quality edits the default triad (third 4, fifth 7), whose seventh is 10.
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
  // For seventh chords the seventh replaces the fifth, so a three-note arpeggio plays root, third
  // and seventh.
  if (q == "m7" || q == "7" || q == "maj7") c.fifth = c.seventh;  // arpeggio shows the 7th
  return c;
}

static void need(const std::vector<std::string> &w, size_t n) {
  if (w.size() < n) die(w[0] + " needs a value");
}

// Each mode is given as scale steps in semitones above the key note.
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

// Reads "KEY NOTE MODE" words (w[1], w[2]) into a pitch class and a scale.
static void parse_key(const std::vector<std::string> &w, int *key, std::vector<int> *mode) {
  need(w, 3);
  *key = parse_note(w[1] + "4") % 12;
  *mode = parse_mode(w[2]);
}

static Params read_params(const std::vector<std::string> &w, size_t from) {
  Params p;
  for (size_t i = from; i < w.size(); i++) {
    std::string k, v;
    if (!key_value(w[i], &k, &v)) die("expected key=value, got '" + w[i] + "'");
    // If a key repeats, its later value overwrites the earlier one.
    p.kv[k] = v;
  }
  return p;
}

static int add_inst(Song &song, Inst in) {
  // The limit is 31 instruments. The returned number is 1-based, matching index + 1 in song.insts.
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
  // A noise wave is rejected for tonal instruments.
  if (!parse_wave(in.p.str("wave", "saw"), &wv) || wv == W_NOISE) die("bad wave");
  if (w[1] != "lead" && w[1] != "bass" && w[1] != "comp" && w[1] != "pad" && w[1] != "counter")
    die("inst role must be lead, bass, comp, pad or counter");
  int n = add_inst(song, in);
  if (in.p.has("name")) {
    // A named voice: sections switch to it with "voice ROLE NAME"; it is the role's
    // default only when the role has no other instrument.
    std::string name = in.p.str("name", "");
    if (song.named.count(name)) die("instrument name '" + name + "' used twice");
    song.named[name] = n;
    int *def = w[1] == "lead"   ? &song.inst_lead
               : w[1] == "bass" ? &song.inst_bass
               : w[1] == "comp" ? &song.inst_comp
               : w[1] == "pad"  ? &song.inst_pad
                                : &song.inst_counter;
    // A named instrument fills its role only when the slot is empty. An unnamed one always takes
    // the slot, replacing any earlier instrument of that role.
    if (!*def) *def = n;
    return;
  }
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
  // A drum letter must be a single lowercase letter, and 'r' is reserved.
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
  // The list cycles: "bass A B" over 4 bars gives A B A B.
  for (int i = 0; i < bars; i++) out.push_back(w[1 + i % (w.size() - 1)]);
  return out;
}

// A pattern holds at most 64 rows, made of whole beats.
static void check_shape(const Song &song) {
  // Rows come in beats of 4, so bar 16 with 4 bars (64 rows) passes, while 16 with 5 bars fails.
  if (song.bar % 4 || song.bar * song.bars > 64) die("bar*bars must be <= 64, bar a multiple of 4");
}

static unsigned level_channels(const std::string &k) {
  static const struct {
    const char *name;
    unsigned mask;
  } keys[] = {{"all", 0xFFu},          {"drums", 1u << CH_DRUM},     {"hats", 1u << CH_HATS},
              {"bass", 1u << CH_BASS}, {"comp", 1u << CH_COMP},      {"lead", (1u << CH_LEAD) | (1u << CH_ECHO)},
              {"pad", 1u << CH_PAD},   {"counter", 1u << CH_COUNTER}};
  for (const auto &e : keys)
    if (k == e.name) return e.mask;
  die("level names all, drums, hats, bass, comp, lead, pad or counter, not '" + k + "'");
}

// "level lead=0.8 drums=0.5>1": channel volumes over the section, a ramp written FROM>TO.
static void parse_levels(Section &sec, const std::vector<std::string> &w) {
  if (w.size() < 2) die("level needs CHANNEL=VOLUME");
  for (size_t i = 1; i < w.size(); i++) {
    std::string k, v;
    if (!key_value(w[i], &k, &v)) die("expected CHANNEL=VOLUME, got '" + w[i] + "'");
    Level l;
    l.channels = level_channels(k);
    size_t gt = v.find('>');
    l.from = real(v.substr(0, gt), "level", 0, 1);
    // "0.5>1" ramps from 0.5 to 1. Without '>', the single value is both ends.
    l.to = gt == std::string::npos ? l.from : real(v.substr(gt + 1), "level", 0, 1);
    sec.levels.push_back(l);
  }
}

static void parse_section_line(Song &song, Section &sec, const std::vector<std::string> &w) {
  int beats = song.bar / 4;
  if (w[0] == "melody" || w[0] == "counter") {
    if (w.size() < 2) die(w[0] + " needs at least one entry");
    (w[0] == "melody" ? sec.melody : sec.counter).assign(w.begin() + 1, w.end());
    return;
  }
  if (w[0] == "key") {
    parse_key(w, &sec.key, &sec.mode);
    return;
  }
  if (w[0] == "level") {
    parse_levels(sec, w);
    return;
  }
  if (w[0] == "voice") {
    if (w.size() != 3) die("voice ROLE NAME");
    if (w[1] != "lead" && w[1] != "bass" && w[1] != "comp" && w[1] != "pad" && w[1] != "counter")
      die("voice role must be lead, bass, comp, pad or counter");
    auto it = song.named.find(w[2]);
    if (it == song.named.end() || song.insts[it->second - 1].role != w[1])
      die("no " + w[1] + " instrument named '" + w[2] + "'");
    sec.voices[w[1]] = it->second;
    return;
  }
  if (w[0] == "chords") {
    Chord last;
    for (size_t i = 1; i < w.size(); i++) {
      // "|" only separates bars. "." repeats the previous chord, or gives no chord at the start of
      // a line.
      if (w[i] == "|") continue;
      if (w[i] != ".") last = parse_chord(w[i]);
      sec.chords.push_back(last);
      // This early check stops a long line before the exact count below, which for bar 16 and 4
      // bars is 16 tokens.
      if (sec.chords.size() > 64) die("chords must give one token per beat");
    }
    if ((int)sec.chords.size() != beats * song.bars) die("chords must give one token per beat");
    return;
  }
  // The other lines give one pattern per bar, each into its part of the section.
  static const struct {
    const char *name;
    // These are member pointers, so one loop fills whichever per-bar list the line names.
    decltype(Section::drums) Section::*part;
  } parts[] = {{"drums", &Section::drums},
               {"hats", &Section::hats},
               {"bass", &Section::bass},
               {"comp", &Section::comp},
               {"pad", &Section::pad}};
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

void parse_song(std::istream &in, Song &song) {
  std::string line, current;
  bool header_done = false;
  while (std::getline(in, line)) {
    g_line++;
    std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    const std::string &k = w[0];
    // Inside a section, every line up to "end" goes to the section parser.
    if (!current.empty()) {
      if (k == "end")
        current.clear();
      else
        parse_section_line(song, song.sections[current], w);
      continue;
    }
    bool shape = k == "bar" || k == "bars";
    // Grooves and sections are checked against bar and bars, so those two lines cannot come after
    // them.
    if (shape && header_done) die(k + " must come before grooves and sections");
    if (k == "title") {
      need(w, 2);
      // The title keeps the rest of the raw line, inner spaces included, with trailing whitespace
      // removed.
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
    else if (k == "key")
      parse_key(w, &song.key, &song.mode);
    else if (k == "lead") {
      need(w, 2);
      song.lead = parse_note(w[1]);
    } else if (k == "bassroot") {
      need(w, 2);
      song.bassroot = parse_note(w[1]);
    } else if (k == "comproot") {
      need(w, 2);
      // comproot also sets padroot; a later padroot line overrides it.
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
      // The value is read as hex, so "34" means 0x34.
      long v = strtol(w[1].c_str(), &end, 16);
      if (*end || v < 0 || v > 255) die(k + " must be a hex byte");
      (k == "vib" ? song.vib : k == "porta" ? song.porta : song.bassporta) = (int)v;
    } else if (k == "swing")
      song.swing = (int)int_arg(w, 1, 0, 3);
    else if (k == "echo") {
      // Both the number of rows and the level are required.
      song.echo_rows = (int)int_arg(w, 1, 0, 16);
      need(w, 3);
      song.echo_level = real(w[2], "echo level", 0, 1);
    } else if (k == "fadeend")
      ;
    else if (k == "once")
      song.once = true;
    else if (k == "vary") {
      need(w, 2);
      if (w[1] != "auto" && w[1] != "none") die("vary must be auto or none");
      song.vary = w[1] == "auto";
    } else if (k == "inst")
      parse_inst(song, w);
    else if (k == "drum")
      parse_drum(song, w);
    else if (k == "dgroove" || k == "bgroove" || k == "cgroove") {
      check_shape(song);
      header_done = true;
      parse_groove(k == "dgroove" ? song.dgroove : k == "bgroove" ? song.bgroove : song.cgroove, song, w);
    } else if (k == "motif") {
      need(w, 2);
      // Bars of a longer phrase are separated by '|'.
      std::vector<std::vector<std::string>> bars(1);
      for (size_t i = 2; i < w.size(); i++)
        if (w[i] == "|")
          bars.emplace_back();
        else
          bars.back().push_back(w[i]);
      if (bars.size() > 1)
        for (const auto &b : bars)
          if (b.empty()) die("motif '" + w[1] + "' has an empty bar");
      song.motifs[w[1]] = bars;
    } else if (k == "section") {
      need(w, 2);
      check_shape(song);
      header_done = true;
      current = w[1];
      // Declaring a section name a second time starts that section over, empty.
      song.sections[current] = Section();
      song.sections[current].line = g_line;
    } else if (k == "order") {
      song.order.insert(song.order.end(), w.begin() + 1, w.end());
      // Order lines add to one another; the total may not pass 128.
      if (song.order.size() > 128) die("order must hold 1..128 sections");
    } else
      die("unknown line '" + k + "'");
  }
  if (!current.empty()) die("section '" + current + "' has no end");
  check_shape(song);
  if (song.order.empty()) die("order must hold 1..128 sections");
  // Swing is added to speed on row 0 of the first pattern played, and it must stay below speed.
  if (song.swing >= song.speed) die("swing must be less than speed");
}

}  // namespace songgen
