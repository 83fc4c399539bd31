// Writes a compiled song as an 8-channel module.
#include "songgen_model.h"

namespace songgen {

// Big-endian order: the high byte goes first.
static void put_be16(std::vector<uint8_t> &o, int v) {
  o.push_back((uint8_t)(v >> 8));
  o.push_back((uint8_t)v);
}

// Always writes exactly n bytes, cutting s short or padding with zeros.
static void put_text(std::vector<uint8_t> &o, const std::string &s, size_t n) {
  for (size_t i = 0; i < n; i++) o.push_back(i < s.size() ? (uint8_t)s[i] : 0);
}

// Rounds, then clamps to 0..64. For example, 80.4 gives 64 and -3 gives 0.
static int scaled(double v) { return (int)std::fmin(64, std::fmax(0, std::lrint(v))); }

// Returns an empty vector if nothing is built. Otherwise it writes a 20-byte title, 31 instrument
// headers, the order count, the 127 byte, a 128-entry order table, the tag, the pattern cells, and
// then the raw sample data.
std::vector<uint8_t> Compiled::write(double gain) const {
  std::vector<uint8_t> o;
  if (!built) return o;
  const Song &song = built->song;
  put_text(o, song.title, 20);
  for (int i = 0; i < 31; i++) {
    if (i < (int)song.insts.size()) {
      const Inst &s = song.insts[i];
      put_text(o, s.kind.empty() ? s.role : s.kind, 22);
      // Lengths are counted in 16-bit words, so a 1000-byte sample is stored as 500.
      put_be16(o, (int)s.data.size() / 2);
      o.push_back(0);
      o.push_back((uint8_t)scaled(s.volume * gain));
      put_be16(o, s.loop_len ? s.loop_start / 2 : 0);
      // With no loop, the start is 0 and the length is 1.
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
  // Unused order slots are zero-filled. Entries past 128 are not written.
  for (int i = 0; i < 128; i++) o.push_back(i < (int)built->order.size() ? (uint8_t)built->order[i] : 0);
  o.insert(o.end(), {'8', 'C', 'H', 'N'});
  for (const Pattern &p : built->pats) {
    for (int r = 0; r < 64; r++) {
      for (int ch = 0; ch < CHANNELS; ch++) {
        const CellT &c = p[r][ch];
        int period = c.note >= 0 ? PERIODS[c.note] : 0;
        int fx = c.has_fx ? c.fx : 0, param = c.has_fx ? c.param : 0;
        // A note with an instrument and a volume but no effect gets effect 0xC. Its parameter is
        // instrument volume × gain × cell volume, so 40 × 1.0 × 0.5 gives 20.
        if (!c.has_fx && c.inst && c.note >= 0 && c.vol >= 0) {
          fx = 0xC;
          param = scaled(song.insts[c.inst - 1].volume * gain * c.vol);
        } else if (c.has_fx && c.fx == 0xC && c.param > 0) {
          param = scaled(c.param * gain);
        }
        // The instrument's high nibble shares this byte with the period's top bits. Its low nibble
        // shares the third byte with the effect. For example, instrument 17 (0x11) puts 0x10 here
        // and 0x1 in the upper half of the third byte.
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
