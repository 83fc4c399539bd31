// Pen strokes of every printable character and their rasterisation.
#include "letterforms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Polylines "x,y x,y ..." separated by "|" on a 10 x 10 grid, y downwards; lower case is
// drawn as small capitals from the same strokes. A polyline of one point is a dot.
const char *stroke_text(int c) {
  // Covers only the upper-case letters, digits and punctuation; callers map lower case onto the
  // upper-case strings first. Every other code, blank and "~" among them, falls to nullptr, which
  // has_letterform and strokes both rely on.
  switch (c) {
    case 'A': return "0,10 0,3 3,0 7,0 10,3 10,10|0,6 10,6";
    case 'B': return "0,0 8,0 10,2 10,3 8,5 0,5|8,5 10,7 10,8 8,10 0,10 0,0";
    case 'C': return "10,2 8,0 2,0 0,2 0,8 2,10 8,10 10,8";
    case 'D': return "0,0 7,0 10,3 10,7 7,10 0,10 0,0";
    case 'E': return "10,0 0,0 0,10 10,10|0,5 7,5";
    case 'F': return "10,0 0,0 0,10|0,5 7,5";
    case 'G': return "10,2 8,0 2,0 0,2 0,8 2,10 8,10 10,8 10,5 5,5";
    case 'H': return "0,0 0,10|10,0 10,10|0,5 10,5";
    case 'I': return "2,0 8,0|5,0 5,10|2,10 8,10";
    case 'J': return "3,0 10,0|10,0 10,8 8,10 2,10 0,8 0,7";
    case 'K': return "0,0 0,10|10,0 5,5 10,10|0,5 5,5";
    case 'L': return "0,0 0,10 10,10";
    case 'M': return "0,10 0,0 5,5 10,0 10,10";
    case 'N': return "0,10 0,0 10,10 10,0";
    case 'O': return "2,0 8,0 10,2 10,8 8,10 2,10 0,8 0,2 2,0";
    case 'P': return "0,10 0,0 8,0 10,2 10,3 8,5 0,5";
    case 'Q': return "2,0 8,0 10,2 10,8 8,10 2,10 0,8 0,2 2,0|6,6 10,10";
    case 'R': return "0,10 0,0 8,0 10,2 10,3 8,5 0,5|5,5 10,10";
    case 'S': return "10,2 8,0 2,0 0,2 0,3 2,5 8,5 10,7 10,8 8,10 2,10 0,8";
    case 'T': return "0,0 10,0|5,0 5,10";
    case 'U': return "0,0 0,8 2,10 8,10 10,8 10,0";
    case 'V': return "0,0 0,5 5,10 10,5 10,0";
    case 'W': return "0,0 0,10 5,5 10,10 10,0";
    case 'X': return "0,0 10,10|10,0 0,10";
    case 'Y': return "0,0 5,5 10,0|5,5 5,10";
    case 'Z': return "0,0 10,0 0,10 10,10";
    case '0': return "3,0 7,0 9,2 9,8 7,10 3,10 1,8 1,2 3,0|5,5";
    case '1': return "2,2 5,0 5,10|2,10 8,10";
    case '2': return "0,2 2,0 8,0 10,2 10,3 8,5 2,5 0,7 0,10 10,10";
    case '3': return "0,2 2,0 8,0 10,2 10,3 8,5 10,7 10,8 8,10 2,10 0,8|4,5 8,5";
    case '4': return "7,10 7,0 0,7 10,7";
    case '5': return "10,0 0,0 0,5 8,5 10,7 10,8 8,10 2,10 0,8";
    case '6': return "9,0 3,0 0,3 0,8 2,10 8,10 10,8 10,7 8,5 0,5";
    case '7': return "0,0 10,0 10,2 5,7 5,10";
    case '8': return "2,5 0,3 0,2 2,0 8,0 10,2 10,3 8,5 2,5 0,7 0,8 2,10 8,10 10,8 10,7 8,5";
    case '9': return "1,10 7,10 10,7 10,2 8,0 2,0 0,2 0,3 2,5 10,5";
    case '!': return "5,0 5,6|5,9 5,10";
    case '"': return "3,0 3,3|7,0 7,3";
    case '#': return "3,0 3,10|7,0 7,10|0,3 10,3|0,7 10,7";
    case '$': return "10,1 2,1 0,3 2,5 8,5 10,7 8,9 0,9|5,0 5,10";
    case '%': return "0,10 10,0|1,1 2,2|8,8 9,9";
    case '&': return "10,10 2,4 2,1 3,0 5,0 6,1 6,2 0,7 0,9 1,10 5,10 10,5";
    case '\'': return "5,0 5,3";
    case '(': return "7,0 4,3 4,7 7,10";
    case ')': return "3,0 6,3 6,7 3,10";
    case '*': return "5,1 5,9|1,3 9,7|9,3 1,7";
    case '+': return "1,5 9,5|5,1 5,9";
    case ',': return "5,8 5,9 4,10";
    case '-': return "2,5 8,5";
    case '.': return "5,9 5,10";
    case '/': return "10,0 0,10";
    case ':': return "5,2 5,3|5,7 5,8";
    case ';': return "5,2 5,3|5,7 5,8 4,10";
    case '<': return "8,1 2,5 8,9";
    case '=': return "1,3 9,3|1,7 9,7";
    case '>': return "2,1 8,5 2,9";
    case '?': return "0,2 2,0 8,0 10,2 10,3 5,6 5,7|5,10 5,10";
    case '@': return "8,7 8,3 4,3 4,7 8,7 10,7 10,2 8,0 2,0 0,2 0,8 2,10 9,10";
    case '[': return "7,0 4,0 4,10 7,10";
    case '\\': return "0,0 10,10";
    case ']': return "3,0 6,0 6,10 3,10";
    case '^': return "2,4 5,1 8,4";
    case '_': return "0,10 10,10";
    case '`': return "4,0 6,2";
    case '{': return "7,0 5,0 5,4 3,5 5,6 5,10 7,10";
    case '|': return "5,0 5,10";
    case '}': return "3,0 5,0 5,4 7,5 5,6 5,10 3,10";
    default: return nullptr;
  }
}

// Coordinates are doubles, so small capitals can be squeezed by 0.7 and the pens can scale and
// offset them without rounding.
struct Pt {
  double x, y;
};

// Tokens are split on whitespace, and a "|" inside a token ends the current polyline. For 'E',
// "10,10|0,5" puts (10,10) at the end of the first polyline and starts the second with (0,5). That
// gives {(10,0),(0,0),(0,10),(10,10)} and {(0,5),(7,5)}.
std::vector<std::vector<Pt>> strokes(int code) {
  bool lower = code >= 'a' && code <= 'z';
  const char *t = stroke_text(lower ? code - 'a' + 'A' : code);
  std::vector<std::vector<Pt>> out(1);
  // An unknown code yields no polylines at all, so the sweep stamps nothing and the mask stays
  // blank.
  if (!t) return {};
  std::istringstream ss(t);
  std::string tok;
  while (ss >> tok) {
    size_t bar;
    while ((bar = tok.find('|')) != std::string::npos) {  // "a,b|c,d" splits a polyline
      std::string head = tok.substr(0, bar);
      // atof stops at the comma when reading x; y is read from the character after the comma.
      if (!head.empty()) out.back().push_back({std::atof(head.c_str()), std::atof(head.c_str() + head.find(',') + 1)});
      out.emplace_back();
      tok = tok.substr(bar + 1);
    }
    if (!tok.empty()) out.back().push_back({std::atof(tok.c_str()), std::atof(tok.c_str() + tok.find(',') + 1)});
  }
  // For example, y 0 becomes 3 and y 10 stays 10, so lower case spans rows 3 to 10 and sits on the
  // same baseline as capitals.
  if (lower)  // small capitals: three tenths lower, the same width
    for (auto &line : out)
      for (Pt &p : line) p.y = 3 + p.y * 0.7;
  return out;
}

// Sweeps a pen along every stroke: pen(mask, x, y) stamps one position.
template <class Pen>
void sweep(const std::vector<std::vector<Pt>> &lines, double scale, double step, Pen pen) {
  for (const auto &line : lines) {
    // A one-point polyline has no segments, so it is stamped once here. A repeated point such as
    // "5,10 5,10" instead goes through the segment loop.
    if (line.size() == 1) pen(line[0].x * scale, line[0].y * scale);
    for (size_t i = 1; i < line.size(); i++) {
      double x0 = line[i - 1].x * scale, y0 = line[i - 1].y * scale;
      double x1 = line[i].x * scale, y1 = line[i].y * scale;
      // The count of stamps keeps neighbours at most step apart along the longer axis, and n is at
      // least 1 for a zero-length segment. From (0,0) to (10,3) at scale 1 and step 1, n is 10: x
      // moves 1 and y moves 0.3 per stamp. Both ends are stamped, so joints are covered by both
      // segments.
      int n = std::max(1, int(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / step)));
      for (int k = 0; k <= n; k++) pen(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n);
    }
  }
}

}  // namespace

// Lower case is folded exactly as strokes folds it, so the answer matches whether strokes would
// find any lines.
bool has_letterform(int code) {
  if (code >= 'a' && code <= 'z') code = code - 'a' + 'A';
  return stroke_text(code) != nullptr;
}

InkMask medium_ink(int code) {
  // The design grid reaches 10 and the 2 x 2 pen adds one more pixel, so 12 x 12 holds every
  // glyph.
  InkMask m(12, 12);
  // a 2 x 2 pen on whole pixels: straight strokes are exactly two pixels wide
  sweep(strokes(code), 1.0, 1.0, [&](double x, double y) {
    // The pen covers (px, py) and the pixel right and below it, so a point at grid 10 fills
    // columns 10 and 11.
    int px = int(std::lround(x)), py = int(std::lround(y));
    for (int j = 0; j < 2; j++)
      for (int i = 0; i < 2; i++) m.set(px + i, py + j);
  });
  return m;
}

InkMask pen_ink(int code, double scale, double r, int size) {
  InkMask m(size, size);
  // octagonal pen: square strokes keep their corners, diagonals stay as thick as straights
  sweep(strokes(code), scale, 0.25, [&](double cx, double cy) {
    // Offsetting the centre by about r - 0.1 moves the pen's reach inside the mask. With
    // large_ink, design x 0 gives cx 2.5, and its leftmost inked pixel is column 0.
    cx += r - 0.1;
    cy += r - 0.1;
    // The range runs one pixel past the pen's box on every side, so truncation by int never drops
    // a pixel the test below would accept.
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; y++)
      for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; x++) {
        double dx = std::abs(x + 0.5 - (cx + 0.5)), dy = std::abs(y + 0.5 - (cy + 0.5));
        // The first two terms make a square of half-width r - 0.1; the third cuts its corners into
        // an octagon. With r 2.6, offset (2,1) passes (2.28 ≤ 2.5), but (2,2) fails (3.04).
        if (std::max({dx, dy, (dx + dy) * 0.76}) <= r - 0.1) m.set(x, y);
      }
  });
  return m;
}

// Scale 2 maps grid 10 to 20, and the pen radius and the centre offset add the rest of the
// 27-pixel mask.
InkMask large_ink(int code) { return pen_ink(code, 2.0, 2.6, 27); }

InkMask marker_ink() {
  InkMask m(10, 10);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 10; x++)
      if (std::abs(2 * x - 9) + std::abs(2 * y - 9) <= 10) m.set(x, y);
  return m;
}
