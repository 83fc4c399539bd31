// Shared model of the song compiler: the parsed song, the pattern cells and the
// steps that turn one into the other. Private to songgen's own files.
#ifndef ZIBO_TOOLS_SONGGEN_MODEL_H
#define ZIBO_TOOLS_SONGGEN_MODEL_H

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "songgen.h"
#include "synth.h"

namespace songgen {

using namespace synth;

// ---------------------------------------------------------------- constants

constexpr double PAL_CLOCK = 3546894.6;
constexpr double PAL_C2_RATE = PAL_CLOCK / 428.0;  // sample rate of note C-2
constexpr int NOTE_COUNT = 36;                     // C-1 .. B-3
constexpr int PERIODS[NOTE_COUNT] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // octave 1
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  // octave 2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113   // octave 3
};
constexpr double OUT_LIMIT = 9900;  // highest partial allowed in the game's 22050 Hz output
constexpr int MAX_SAMPLE = 131070;

// Stereo placement (libmodplug's 8xx for this format: 0x00 left .. 0x40 centre .. 0x80 right).
// Hats and echo keep the format's default of right (the tempo commands sit in their columns).
constexpr int PAN[CHANNELS] = {0x40, -1, 0x40, 0x26, 0x34, -1, 0x5A, 0x4C};

// ---------------------------------------------------------------- errors

struct Fault {
  int line;
  std::string msg;
};

// Source line that faults are reported against.
extern thread_local int g_line;

// Throws a Fault at g_line.
[[noreturn]] void die(const std::string &msg);

// Parses a number in lo..hi, or dies naming `what`.
double real(const std::string &s, const std::string &what, double lo, double hi);
// Parses word i of w as a whole number in lo..hi, or dies.
long int_arg(const std::vector<std::string> &w, size_t i, long lo, long hi);

inline double midi_freq(double m) { return 440.0 * std::pow(2.0, (m - 69) / 12.0); }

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

// ---------------------------------------------------------------- song model

struct Chord {
  int root = -1;  // pitch class, -1 = no chord
  int third = 4, fifth = 7, seventh = 10;
  int bass = -1;  // pitch class the bass plays from instead of the root ("C/G"), -1 = the root
};

// A channel volume over a section: `from` at its first row, ramping to `to` at its last.
struct Level {
  unsigned channels = 0;  // bit per channel
  double from = 1, to = 1;
};

struct Section {
  std::vector<Chord> chords;                              // one per beat
  std::vector<std::string> drums, hats, bass, comp, pad;  // one entry per bar
  std::vector<std::string> melody, counter;               // motif references as written (a motif may span bars)
  int key = -1;                                           // pitch class of a key change, -1 = the song's key
  std::vector<int> mode;                                  // scale of the key change
  std::vector<Level> levels;
  std::map<std::string, int> voices;  // role -> instrument played in this section instead of the default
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
  bool once = false;        // played once (a jingle): it ends on its own last notes, no ring-out into a loop
  bool vary = true;         // repeated statements vary by rule (counter, hats, fills); false = as written
  std::vector<Inst> insts;  // index + 1 = instrument number
  int inst_lead = 0, inst_bass = 0, inst_comp = 0, inst_pad = 0, inst_counter = 0;
  std::map<char, int> drums;  // groove letter -> instrument
  std::map<std::string, std::string> dgroove, bgroove, cgroove;
  std::map<std::string, std::vector<std::vector<std::string>>> motifs;  // tokens of each bar
  std::map<std::string, int> named;                                     // named instruments (voices)
  std::map<std::string, Section> sections;
  std::vector<std::string> order;
};

// ---------------------------------------------------------------- patterns

struct CellT {
  int note = -1;  // tracker note index 0..35, -1 none
  int inst = 0, fx = 0, param = 0;
  bool has_fx = false;
  double vol = -1;  // accent: fraction of the instrument's volume, -1 = its default
};

typedef std::vector<std::vector<CellT>> Pattern;  // [row][channel]

inline void set_fx(CellT &c, int fx, int param) {
  c.fx = fx;
  c.param = param;
  c.has_fx = true;
}

struct Variant {
  int k = 0;          // occurrence of the section in the order, modulo 3
  bool fill = false;  // snare fill in the last beat (a different section follows)
  bool last = false;  // last pattern of the song
};

// ---------------------------------------------------------------- compiling

struct Built {
  Song song;
  std::vector<Pattern> pats;
  std::vector<int> order;
};

// ---------------------------------------------------------------- steps

// Reads a whole song source into `song`; dies on the first fault.
void parse_song(std::istream &in, Song &song);
// Whether `kind` names a drum, and whether it sounds on the hats channel.
bool drum_kind_known(const std::string &kind);
bool is_cymbal(const std::string &kind);
// Prepares the shared sine table; call before synthesizing.
void sine_init(void);
// Synthesizes an instrument's sample data (tonal or drum).
void make_tonal(Inst &in);
void make_drum(Inst &in);
// One pattern: a section as played at this point of the order.
Pattern build_section(const Song &tune, const Section &sec, const Variant &v);

}  // namespace songgen

#endif
