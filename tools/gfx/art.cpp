// Parsing of the glyph and pixel-art text sources.
#include "art.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>
#include <vector>

// The file is opened in binary mode so every byte arrives as stored; split_lines later drops a
// trailing '\r', so CRLF and LF sources parse alike.
bool read_text(const std::string &path, std::string &text, std::string &err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = "cannot open " + path;
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// getline strips each '\n', and a last line without one is still kept. For example, "a\r\nb" gives
// {"a", "b"}, while a final newline adds no empty line.
static std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

// Only a truly empty line or one starting with '#' is skipped; a line of spaces is not, and the
// parsers below reject it.
static bool skippable(const std::string &l) { return l.empty() || l[0] == '#'; }

bool load_glyphs(const std::string &path, GlyphSet &out, std::string &err) {
  std::string text;
  return read_text(path, text, err) && parse_glyphs(text, path, out, err);
}

bool parse_glyphs(const std::string &text, const std::string &path, GlyphSet &out, std::string &err) {
  std::vector<std::string> lines = split_lines(text);
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string &l = lines[i];
    if (skippable(l)) continue;
    // The header is exactly nine characters, with the glyph's character at index 7.
    if (l.size() != 9 || l.compare(0, 7, "glyph '") != 0 || l[8] != '\'') {
      err = path + ":" + std::to_string(i + 1) + ": expected glyph 'c'";
      return false;
    }
    int code = (unsigned char)l[7];
    // The check i + 7 < size guarantees seven row lines follow. The slot is code - 32, so 'A' (65)
    // fills slot 33. A repeated glyph overwrites the earlier one.
    if (code < 32 || code > 126 || i + 7 >= lines.size()) {
      err = path + ":" + std::to_string(i + 1) + ": bad glyph";
      return false;
    }
    for (int y = 0; y < 7; y++) {
      const std::string &row = lines[i + 1 + y];
      if (row.size() != 5 || row.find_first_not_of(".#") != std::string::npos) {
        err = path + ":" + std::to_string(i + 2 + y) + ": glyph rows are 5 of '.' or '#'";
        return false;
      }
      // Rows are written as they pass the check, so a failure partway through leaves earlier ink
      // rows of that glyph in out without its present flag.
      for (int x = 0; x < 5; x++) out.ink[code - 32][y][x] = row[x] == '#';
    }
    out.present[code - 32] = true;
    // Together with the loop's own i++, this skips the header and its seven rows.
    i += 7;
  }
  return true;
}

bool load_art(const std::string &path, std::map<std::string, Image> &out, std::string &err) {
  std::string text;
  return read_text(path, text, err) && parse_art(text, path, out, err);
}

// Palettes live only within this text and must precede the pictures that name them. pal points at
// the palette whose entries are being read. std::map nodes never move, so adding more palettes
// leaves it valid.
bool parse_art(const std::string &text, const std::string &path, std::map<std::string, Image> &out, std::string &err) {
  std::vector<std::string> lines = split_lines(text);
  std::map<std::string, std::map<char, uint32_t>> palettes;
  std::map<char, uint32_t> *pal = nullptr;
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string &l = lines[i];
    std::string where = path + ":" + std::to_string(i + 1) + ": ";
    if (skippable(l)) continue;
    std::istringstream ss(l);
    std::string word;
    ss >> word;
    if (word == "palette") {
      std::string name;
      ss >> name;
      // Naming an existing palette again reopens it, and its new entries add to or replace the old
      // ones.
      pal = &palettes[name];
    } else if (word == "picture") {
      std::string name, pname;
      int w = 0, h = 0;
      ss >> name >> w >> h >> pname;
      // The check i + h >= size refuses a header whose h rows would run past the end of the text.
      if (!palettes.count(pname) || w <= 0 || h <= 0 || i + h >= lines.size()) {
        err = where + "bad picture header";
        return false;
      }
      const auto &p = palettes[pname];
      // Every row is checked before the picture is made, so a header claiming a huge
      // size is refused by its short rows instead of allocating that size.
      for (int y = 0; y < h; y++) {
        const std::string &row = lines[i + 1 + y];
        if (row.size() != size_t(w)) {
          err = path + ":" + std::to_string(i + 2 + y) + ": row width differs from picture width";
          return false;
        }
        for (int x = 0; x < w; x++)
          if (!p.count(row[x])) {
            err = path + ":" + std::to_string(i + 2 + y) + ": colour not in palette";
            return false;
          }
      }
      Image img(w, h);
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) img.set(x, y, p.at(lines[i + 1 + y][x]));
      // A later picture of the same name replaces the earlier one.
      out[name] = img;
      i += h;
      // Clearing pal makes palette entry lines after a picture an "unexpected line" until a new
      // palette header appears.
      pal = nullptr;
    } else if (pal && word.size() == 1) {
      std::string value;
      ss >> value;
      if (value == "key")
        (*pal)[word[0]] = KEY;
      else if (value.size() == 6 && value.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
        (*pal)[word[0]] = uint32_t(std::strtoul(value.c_str(), nullptr, 16));
      else {
        err = where + "palette entries are CHAR RRGGBB or CHAR key";
        return false;
      }
    } else {
      err = where + "unexpected line";
      return false;
    }
  }
  return true;
}

bool parse_palette(const std::string &text, const std::string &path, Palette &out, std::string &err) {
  std::vector<std::string> lines = split_lines(text);
  // ramps is cleared first, so out never mixes old and new ramps. Duplicate ramp names are both
  // kept, and ramp() finds the first.
  out.ramps.clear();
  for (size_t i = 0; i < lines.size(); i++) {
    if (skippable(lines[i])) continue;
    std::istringstream ss(lines[i]);
    std::string word, name, value;
    ss >> word >> name;
    std::vector<uint32_t> colours;
    bool ok = word == "ramp" && !name.empty();
    // The first bad value sets ok false and ends the loop, which rejects the whole line.
    while (ok && ss >> value) {
      ok = value.size() == 6 && value.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
      if (ok) colours.push_back(uint32_t(std::strtoul(value.c_str(), nullptr, 16)));
    }
    if (!ok || colours.empty()) {
      err = path + ":" + std::to_string(i + 1) + ": expected ramp NAME RRGGBB...";
      return false;
    }
    out.ramps.emplace_back(name, colours);
  }
  if (out.ramps.empty()) {
    err = path + ": no ramps";
    return false;
  }
  return true;
}

const std::vector<uint32_t> &Palette::ramp(const std::string &name) const {
  // A static empty vector lets a missing name return a reference that stays valid.
  static const std::vector<uint32_t> none;
  for (auto &r : ramps)
    if (r.first == name) return r.second;
  return none;
}

bool Palette::has(uint32_t c) const {
  for (auto &r : ramps)
    for (uint32_t p : r.second)
      if (p == c) return true;
  return false;
}

namespace {

struct Lab {
  double l, a, b;
};

// This converts sRGB to CIELAB against the D65 white: it linearises, maps to XYZ, normalises x and
// z by the white point, then applies f. For white (0xFFFFFF), y is 1 and f(1) is 1, so L is 100.
Lab to_lab(uint32_t c) {
  auto lin = [](int v) {
    double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  double r = lin(int(c >> 16 & 255)), g = lin(int(c >> 8 & 255)), b = lin(int(c & 255));
  double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047, y = 0.2126 * r + 0.7152 * g + 0.0722 * b,
         z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

}  // namespace

uint32_t Palette::nearest(uint32_t c) const {
  if (c == KEY) return KEY;
  Lab q = to_lab(c);
  uint32_t best = 0;
  double bd = 1e30;
  for (auto &r : ramps)
    for (uint32_t p : r.second) {
      Lab l = to_lab(p);
      // This is the squared CIE76 distance. Omitting the square root keeps the same ordering.
      double d = (l.l - q.l) * (l.l - q.l) + (l.a - q.a) * (l.a - q.a) + (l.b - q.b) * (l.b - q.b);
      // The strict < keeps the first of equal matches in ramp order. An empty palette returns 0.
      if (d < bd) bd = d, best = p;
    }
  return best;
}

void to_palette(Image &img, const Palette &pal) {
  std::unordered_map<uint32_t, uint32_t> seen;
  for (uint32_t &p : img.px) {
    auto it = seen.find(p);
    // The cache means nearest, with its Lab conversions of every palette colour, runs once per
    // distinct colour rather than once per pixel.
    if (it == seen.end()) it = seen.emplace(p, pal.nearest(p)).first;
    p = it->second;
  }
}
