// Pattern generation: drums, bass, chords, lines and echo of one section.
#include "songgen_model.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace songgen {

// Converts a MIDI note played on instrument `inst` into a tracker note index.
static int tracker_note(const Song &song, int inst, int midi) {
  int n = midi - song.insts[inst - 1].base + 12;
  if (n < 0 || n >= NOTE_COUNT)
    die("note out of the instrument's range (instrument '" + song.insts[inst - 1].role + "')");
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

// Instrument number of the song's last drum of this kind (in groove-letter order), 0 if none.
static int drum_of_kind(const Song &song, const char *kind) {
  int inst = 0;
  for (auto &d : song.drums)
    if (song.insts[d.second - 1].kind == kind) inst = d.second;
  return inst;
}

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

// Pitch class the bass builds on: the slash note if the chord has one.
static int bass_pc(const Chord &c) { return c.bass >= 0 ? c.bass : c.root; }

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
      int root = place(bass_pc(c), song.bassroot), m = root;
      if (v.k == 2 && ch == 'R' && r % 4 == 2) ch = 'O';  // third time round: octave bounce
      const Chord &next = chord_at(sec, (row / 4 + 1) * 4 % rows);
      switch (ch) {
        case 'R': break;
        case 'O': m = root + 12; break;
        case '5': m = root + 7; break;
        case '3': m = root + c.third; break;
        case '7': m = root + 10; break;
        case 'L': m = root - 12 >= song.bassroot ? root - 12 : root; break;
        case 'A': m = next.root < 0 ? root + 7 : place(bass_pc(next), song.bassroot) - 1; break;
        case 'S': m = next.root < 0 ? root : place(bass_pc(next), song.bassroot); break;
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
    // A voice-led pad tone may hold across the bar line, and so may a chord the next bar
    // opens by holding.
    if (held_root < 1000 && it->second[0] != '-') held_root = -1;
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

// Scale degree token ("3", "-2", "4#", "/5") to a MIDI note, in the scale `mode`.
static int degree_note(const std::vector<int> &mode, int lead, const std::string &tok, int shift) {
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
  return lead + (int)oct * 12 + mode[step] + acc;
}

// One bar of a line: the tokens of one bar of a motif, moved by `shift` scale steps.
struct LineBar {
  std::vector<std::string> toks;  // empty = a silent bar
  int shift = 0;
};

// Expands a line's motif references into its bars: a motif of several bars fills as many,
// and a shorter line repeats to the length of the section.
static std::vector<LineBar> line_bars(const Song &song, const std::vector<std::string> &refs) {
  std::vector<LineBar> out;
  for (std::string ref : refs) {
    LineBar lb;
    if (ref == "_") {
      out.push_back(lb);
      continue;
    }
    size_t sign = ref.find_first_of("+-", 1);
    if (sign != std::string::npos) {
      std::vector<std::string> w = {"motif shift", ref.substr(sign + (ref[sign] == '+'))};
      lb.shift = (int)int_arg(w, 1, -60, 60);
      ref = ref.substr(0, sign);
    }
    if (ref == "=") {
      lb.toks = {"-"};
      out.push_back(lb);
      continue;
    }
    auto it = song.motifs.find(ref);
    if (it == song.motifs.end()) die("unknown motif '" + ref + "'");
    for (const auto &bar : it->second) {
      lb.toks = bar;
      if (lb.toks.empty() || song.bar % (int)lb.toks.size()) die("motif '" + ref + "' length must divide the bar");
      out.push_back(lb);
    }
  }
  if ((int)out.size() > song.bars) die("line runs past the end of the section");
  for (size_t i = out.size(), n = out.size(); (int)i < song.bars; i++) out.push_back(out[i % n]);
  return out;
}

static void gen_line(const Song &song, const std::vector<LineBar> &bars, const std::vector<int> &mode, int ch_out,
                     int inst, int lead, Pattern &pat) {
  bool sounding = false;
  int start_row = 0;
  for (int b = 0; b < song.bars; b++) {
    const std::vector<std::string> &toks = bars[b].toks;
    if (toks.empty()) {  // a silent bar
      if (sounding) cut(pat[b * song.bar][ch_out]);
      sounding = false;
      continue;
    }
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
      note_on(song, cell, inst, degree_note(mode, lead, tok, bars[b].shift), r % 4 == 0 ? 1.0 : 0.88);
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
    int root = place(v.ch == CH_BASS ? bass_pc(c) : c.root, v.low);
    note_on(song, cell, v.inst, v.ch == CH_PAD ? root + c.third : root, 0.9);
    if (v.ch == CH_COMP) {
      cell.vol = -1;
      set_fx(cell, 0x0, (c.third << 4) | (c.fifth & 15));
      for (int r = from + 1; r < rows; r++)
        if (!pat[r][v.ch].has_fx) set_fx(pat[r][v.ch], 0x0, (c.third << 4) | (c.fifth & 15));
    }
  }
}

// Channel volumes written for the section; a note whose row carries an arpeggio gives
// that row to its volume (the chord sounds from the next row on).
static void apply_levels(const Section &sec, Pattern &pat, int rows) {
  for (const Level &l : sec.levels)
    for (int r = 0; r < rows; r++) {
      double f = l.from + (l.to - l.from) * (rows > 1 ? r / (rows - 1.0) : 0.0);
      for (int ch = 0; ch < CHANNELS; ch++) {
        CellT &c = pat[r][ch];
        if (!(l.channels >> ch & 1) || c.note < 0 || !c.inst) continue;
        if (c.has_fx && c.fx == 0x0) {
          c.has_fx = false;
          c.fx = c.param = 0;
          c.vol = f;
        } else if (!c.has_fx) {
          c.vol = (c.vol < 0 ? 1.0 : c.vol) * f;
        }
      }
    }
}

// Semitones from the song's key to the section's, the smaller way round.
static int key_shift(const Song &song, const Section &sec) {
  if (sec.key < 0) return 0;
  int d = ((sec.key - song.key) % 12 + 12) % 12;
  return d > 6 ? d - 12 : d;
}

Pattern build_section(const Song &tune, const Section &sec, const Variant &v) {
  // The section's own voices replace the song's default instruments.
  Song song = tune;
  for (const auto &vo : sec.voices) {
    int *role = vo.first == "lead"   ? &song.inst_lead
                : vo.first == "bass" ? &song.inst_bass
                : vo.first == "comp" ? &song.inst_comp
                : vo.first == "pad"  ? &song.inst_pad
                                     : &song.inst_counter;
    *role = vo.second;
  }
  const std::vector<int> &mode = sec.key >= 0 ? sec.mode : song.mode;
  int shift = key_shift(song, sec);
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
  if (!sec.melody.empty())
    gen_line(song, line_bars(song, sec.melody), mode, CH_LEAD, song.inst_lead, song.lead + shift, pat);
  if (!sec.counter.empty()) {
    if (!song.inst_counter) die("counter line without a counter instrument");
    // By rule the counter line joins from the second statement on; written out, it always plays.
    if (v.k >= 1 || !song.vary)
      gen_line(song, line_bars(song, sec.counter), mode, CH_COUNTER, song.inst_counter, song.counterlead + shift, pat);
  }
  if (v.last) ring_out(song, sec, pat, rows);
  if (v.k != 2 || sec.counter.empty()) gen_echo(song, pat, rows);  // the harmony line takes over
  apply_levels(sec, pat, rows);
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

}  // namespace songgen
