/*
 * Compiles a song source into patterns and synthesized instruments. It parses the source, builds
 * one pattern per order entry with variants chosen by repetition and position, and stores
 * identical patterns once. It then writes speed, tempo and pan commands into row 0 of the first
 * pattern played, records each instrument's highest pitch, and synthesizes the samples. Faults are
 * thrown as Fault carrying g_line, and compile turns them into "NAME:LINE: message".
 */
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

#include "songgen_model.h"

namespace songgen {

// parse_song advances this line number line by line, compile resets it to 0, and compile_song
// points it at the section or instrument being built. Because it is thread_local, compiles on
// separate threads keep separate numbers.
thread_local int g_line = 0;

[[noreturn]] void die(const std::string &msg) { throw Fault{g_line, msg}; }

// ---------------------------------------------------------------- compiling

// Records the highest pitch each instrument is played at, arpeggios included.
static void find_tops(Song &song, const std::vector<Pattern> &pats) {
  for (const Pattern &p : pats) {
    // The current instrument is tracked per channel and reset for each pattern. Notes before any
    // instrument number are skipped.
    int cur[CHANNELS] = {0};
    for (const auto &row : p)
      for (int ch = 0; ch < CHANNELS; ch++) {
        const CellT &c = row[ch];
        if (c.inst) cur[ch] = c.inst;
        if (c.note < 0 || !cur[ch]) continue;
        int arp = c.has_fx && c.fx == 0 ? std::max(c.param >> 4, c.param & 15) : 0;
        // The rate factor is 428/period, raised by the arpeggio's larger interval. C-3 (period
        // 214) with arpeggio 0x47 gives 2·2^(7/12) ≈ 3.0.
        double r = 428.0 / PERIODS[c.note] * std::pow(2.0, arp / 12.0);
        Inst &in = song.insts[cur[ch] - 1];
        in.top = std::max(in.top, r);
      }
  }
}

// Every cell field goes into the text key, so only patterns that match cell for cell (volume to
// three decimals) share one stored pattern.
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
    // k cycles 0, 1, 2 over the repeats of the same section name.
    v.k = seen[name]++ % 3;
    v.last = i + 1 == song.order.size() && !song.once;
    // The last entry looks back to the first, which is the loop.
    const std::string &next = song.order[(i + 1) % song.order.size()];
    // Fills lead into a new section at the end of every four-pattern phrase, on second
    // statements and into the loop.
    bool end = i + 1 == song.order.size();
    // For the order A A B, the second A (k=1, followed by B) gets a fill, while the first A,
    // followed by A, does not.
    v.fill = next != name && (v.k == 1 || v.last || i % 4 == 3) && song.order.size() > 1 && !(end && song.once);
    if (!song.vary) v.k = 0, v.fill = false;  // written out: every statement as written, fills in the grooves
    Pattern p = build_section(song, s->second, v);
    std::string key = key_of(p);
    if (!index.count(key)) {
      index[key] = (int)b.pats.size();
      b.pats.push_back(p);
    }
    b.order.push_back(index[key]);
  }
  // The 64-pattern limit applies after identical patterns are merged.
  if (b.pats.size() > 64) die("more than 64 patterns");
  // Row 0 of the first pattern sets speed, tempo and the channels' stereo places.
  auto &row0 = b.pats[b.order[0]][0];
  // These set_fx calls overwrite any command already in these cells. Hats and echo carry the
  // commands because PAN leaves them at -1.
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
    // Odd-length sample data is padded with one zero byte.
    if (in.data.size() & 1) in.data.push_back(0);
  }
}

bool compile(std::istream &src, const std::string &name, Compiled *out, std::string *err) {
  sine_init();
  // The built song is handed to *out only when compiling succeeds.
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
  // Starting at 1 keeps max_gain finite when every volume is 0. A loudest volume of 48 gives 64/48
  // ≈ 1.33.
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

}  // namespace songgen
