// Font pictures and scaled lettering from the 5 x 7 glyph set.
#include "fonts.h"

#include "letterforms.h"

#include <algorithm>

namespace {

// Glyph grid of a text: 5 ink columns plus the gap per letter, 7 rows.
InkMask glyph_grid(const GlyphSet &g, const std::string &text, int spacing) {
  int pitch = 5 + spacing;
  InkMask grid(std::max(1, int(text.size()) * pitch - spacing), 7);
  for (size_t i = 0; i < text.size(); i++)
    for (int y = 0; y < 7; y++)
      for (int x = 0; x < 5; x++)
        if (g.at((unsigned char)text[i], x, y)) grid.set(int(i) * pitch + x, y);
  return grid;
}

// Scales the grid by sx across and sy down; when smoothing, outer corners are cut and the
// inner corners of stair steps filled, so that diagonals come out smooth. A corner between
// two strokes that meet square (the junction of a T, the serifs of an I, the foot of an L)
// stays sharp: filling it turns a T into a funnel.
InkMask scale_grid(const InkMask &grid, int sx, int sy, bool smooth) {
  InkMask out(grid.w * sx, grid.h * sy);
  int s = std::min(sx, sy), r = smooth && s >= 3 ? s / 2 : 0;
  for (int cy = 0; cy < grid.h; cy++)
    for (int cx = 0; cx < grid.w; cx++) {
      bool ink = grid.at(cx, cy);
      bool up = grid.at(cx, cy - 1), dn = grid.at(cx, cy + 1);
      bool lf = grid.at(cx - 1, cy), rt = grid.at(cx + 1, cy);
      // a corner that a diagonal stroke passes through is never cut
      bool ul = grid.at(cx - 1, cy - 1), ur = grid.at(cx + 1, cy - 1);
      bool dl = grid.at(cx - 1, cy + 1), dr = grid.at(cx + 1, cy + 1);
      for (int py = 0; py < sy; py++)
        for (int px = 0; px < sx; px++) {
          bool tl = px + py < r, tr = (sx - 1 - px) + py < r;
          bool bl = px + (sy - 1 - py) < r, br = (sx - 1 - px) + (sy - 1 - py) < r;
          bool on;
          if (ink)
            on = !((tl && !up && !lf && !ul) || (tr && !up && !rt && !ur) || (bl && !dn && !lf && !dl) ||
                   (br && !dn && !rt && !dr));
          else
            on = (tl && up && lf && !ul) || (tr && up && rt && !ur) || (bl && dn && lf && !dl) ||
                 (br && dn && rt && !dr);
          if (on) out.set(cx * sx + px, cy * sy + py);
        }
    }
  return out;
}

InkMask dilate(const InkMask &m, int w) {
  InkMask out(m.w, m.h);
  for (int y = 0; y < m.h; y++)
    for (int x = 0; x < m.w; x++) {
      bool on = false;
      for (int dy = -w; dy <= w && !on; dy++)
        for (int dx = -w; dx <= w && !on; dx++)
          if (dx * dx + dy * dy <= w * w + w && m.at(x + dx, y + dy)) on = true;
      if (on) out.set(x, y);
    }
  return out;
}

uint32_t ramp_at(const std::vector<uint32_t> &ramp, int y, int h) {
  if (ramp.size() == 1 || h <= 1) return ramp[0];
  int segs = int(ramp.size()) - 1;
  int pos = std::clamp(y, 0, h - 1) * segs * 256 / (h - 1);
  int s = std::min(pos / 256, segs - 1);
  return mix(ramp[s], ramp[s + 1], pos - s * 256);
}

int margin(const LetterStyle &st) { return st.outline_w; }
int across(const LetterStyle &st) { return st.scale_x > 0 ? st.scale_x : st.scale; }
int extra(const LetterStyle &st) { return std::max(st.shadow, st.extrude); }

}  // namespace

int letters_width(const std::string &text, const LetterStyle &st) {
  int n = int(text.size());
  return std::max(1, n * (5 + st.spacing) - st.spacing) * across(st) + 2 * margin(st) + extra(st);
}

int letters_height(const LetterStyle &st) { return 7 * st.scale + 2 * margin(st) + extra(st); }

void draw_letters(Image &img, int x, int y, const GlyphSet &g, const std::string &text, const LetterStyle &st) {
  InkMask ink = scale_grid(glyph_grid(g, text, st.spacing), across(st), st.scale, st.smooth);
  // Work on a padded canvas so the outline and effects are not clipped.
  int pad = margin(st) + extra(st);
  InkMask big(ink.w + 2 * pad, ink.h + 2 * pad);
  for (int j = 0; j < ink.h; j++)
    for (int i = 0; i < ink.w; i++)
      if (ink.at(i, j)) big.set(i + pad, j + pad);
  InkMask body = st.outline_w > 0 ? dilate(big, st.outline_w) : big;
  int ox = x + margin(st) - pad, oy = y + margin(st) - pad;
  for (int d = extra(st); d >= 1; d--) {
    bool ext = d <= st.extrude;
    uint32_t c = ext ? shade(st.extrude_col, -(d * 96 / std::max(1, st.extrude))) : st.shadow_col;
    for (int j = 0; j < body.h; j++)
      for (int i = 0; i < body.w; i++)
        if (body.at(i, j)) img.set(ox + i + (ext ? 0 : d), oy + j + d, c);
  }
  for (int j = 0; j < body.h; j++)
    for (int i = 0; i < body.w; i++)
      if (body.at(i, j)) img.set(ox + i, oy + j, st.outline);
  int bw = std::max(1, st.scale / 4);
  for (int j = 0; j < big.h; j++)
    for (int i = 0; i < big.w; i++) {
      if (!big.at(i, j)) continue;
      uint32_t c = ramp_at(st.ramp, j - pad, ink.h);
      if (st.bevel) {
        bool top = false, bottom = false;
        for (int k = 1; k <= bw; k++) {
          // smoothed letters take light from the top left so that their diagonal
          // edges are lit as one line; blocky letters from straight above
          int kx = st.smooth ? k : 0;
          top = top || !big.at(i - kx, j - k);
          bottom = bottom || !big.at(i + kx, j + k);
        }
        if (top)
          c = shade(c, 110);
        else if (bottom)
          c = shade(c, -70);
      }
      img.set(ox + i, oy + j, c);
    }
}

void draw_letters_centred(Image &img, int cx, int y, const GlyphSet &g, const std::string &text,
                          const LetterStyle &st) {
  draw_letters(img, cx - letters_width(text, st) / 2, y, g, text, st);
}

// The character drawn into each small-font glyph slot; 44 to 46 stay empty.
static int small_slot_char(int glyph) {
  char c = SMALL_GLYPH_ORDER[glyph];
  return c == ' ' ? -1 : c;
}

Image make_font_small(const GlyphSet &g) {
  Image img(400, 8);
  LetterStyle st;
  st.scale = 1;
  st.ramp = {0xFFFFFF, 0xFFF0B0, 0xF0C060};
  st.outline_w = 0;
  st.shadow = 1;
  st.shadow_col = 0x101828;
  for (int glyph = 0; glyph < SMALL_GLYPH_SLOTS; glyph++) {
    int c = small_slot_char(glyph);
    if (c > 0) draw_letters(img, glyph * 8 + 1, 0, g, std::string(1, char(c)), st);
  }
  return img;
}

namespace {

// Look of a column font's glyphs: ink ramp from top to bottom, outline, drop shadow.
struct CellStyle {
  int cell, top, outline_w, shadow;
  std::vector<uint32_t> ramp;
  uint32_t outline, shadow_col, highlight;
};

// Draws one glyph's ink into its cell: centred across, its top ink row at st.top, with the
// outline around it and the shadow below right, all inside the cell.
void draw_cell(Image &img, int cell_y, const InkMask &ink, const CellStyle &st) {
  int minx = ink.w, maxx = -1, miny = ink.h, maxy = -1;
  for (int y = 0; y < ink.h; y++)
    for (int x = 0; x < ink.w; x++)
      if (ink.at(x, y)) {
        minx = std::min(minx, x), maxx = std::max(maxx, x);
        miny = std::min(miny, y), maxy = std::max(maxy, y);
      }
  if (maxx < 0) return;
  int c = st.cell;
  // centre of the outlined glyph (the shadow hangs to the right) on the cell's centre
  int ox = (c - st.shadow - (maxx - minx + 1) + 1) / 2 - minx;
  int oy = st.top;
  InkMask at(c, c);
  for (int y = 0; y < ink.h; y++)
    for (int x = 0; x < ink.w; x++)
      if (ink.at(x, y)) at.set(x + ox, y + oy);
  auto near = [&](int x, int y, int r) {
    for (int dy = -r; dy <= r; dy++)
      for (int dx = -r; dx <= r; dx++)
        if (std::abs(dx) + std::abs(dy) <= r + 1 && at.at(x + dx, y + dy)) return true;
    return false;
  };
  InkMask body(c, c);
  for (int y = 0; y < c; y++)
    for (int x = 0; x < c; x++)
      if (near(x, y, st.outline_w)) body.set(x, y);
  for (int y = 0; y < c; y++)
    for (int x = 0; x < c; x++) {
      uint32_t col = KEY;
      if (at.at(x, y)) {
        int span = std::max(1, maxy - miny);
        int t = (y - oy - miny) * 256 / span;
        int segs = int(st.ramp.size()) - 1, pos = std::clamp(t, 0, 256) * segs;
        int k = std::min(pos / 256, segs - 1);
        col = mix(st.ramp[k], st.ramp[k + 1], pos - k * 256);
        if (!at.at(x, y - 1)) col = mix(col, st.highlight, 150);  // lit top edges
      } else if (body.at(x, y)) {
        col = st.outline;
      } else if (st.shadow && body.at(x - st.shadow, y - st.shadow)) {
        col = st.shadow_col;
      }
      if (col != KEY) img.set(x, cell_y + y, col);
    }
}

}  // namespace

void fill_counters(Image &img, int x0, int y0, int w, int h, uint32_t fill, int max_size) {
  // flood the transparent pixels reachable from the box's border; the rest are enclosed
  std::vector<char> seen(size_t(w) * h, 0);
  std::vector<int> todo;
  auto push = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h || seen[size_t(y) * w + x] || img.get(x0 + x, y0 + y) != KEY) return;
    seen[size_t(y) * w + x] = 1;
    todo.push_back(y * w + x);
  };
  for (int i = 0; i < w; i++) push(i, 0), push(i, h - 1);
  for (int j = 0; j < h; j++) push(0, j), push(w - 1, j);
  while (!todo.empty()) {
    int p = todo.back();
    todo.pop_back();
    int x = p % w, y = p / w;
    push(x + 1, y), push(x - 1, y), push(x, y + 1), push(x, y - 1);
  }
  // each enclosed region in turn: filled unless it has max_size pixels or more
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      if (seen[size_t(y) * w + x] || img.get(x0 + x, y0 + y) != KEY) continue;
      std::vector<int> region;
      push(x, y);
      while (!todo.empty()) {
        int p = todo.back();
        todo.pop_back();
        region.push_back(p);
        int px = p % w, py = p / w;
        push(px + 1, py), push(px - 1, py), push(px, py + 1), push(px, py - 1);
      }
      if (max_size > 0 && int(region.size()) >= max_size) continue;
      for (int p : region) img.set(x0 + p % w, y0 + p / w, fill);
    }
}

namespace {

Image make_column_font(const CellStyle &st, InkMask (*ink)(int), bool marker) {
  Image img(st.cell, st.cell * 95);
  for (int code = 33; code <= 126; code++) {
    if (code == '~' || !has_letterform(code)) continue;  // the end marker cell stays empty
    if (marker && code == '.') {
      // the selection marker sits high in its cell, clear of a text line 14 pixels below
      CellStyle m = st;
      m.top = 2;
      m.shadow = 0;
      draw_cell(img, (code - 32) * st.cell, marker_ink(), m);
      continue;
    }
    draw_cell(img, (code - 32) * st.cell, ink(code), st);
    // closed counters are filled, so nothing shows through the middle of an O or a 0
    fill_counters(img, 0, (code - 32) * st.cell, st.cell, st.cell, st.outline);
  }
  return img;
}

}  // namespace

Image make_font_medium(const GlyphSet &) {
  // ice white to pale steel: reads on every theme's panel without taking a theme's colour
  CellStyle st{16, 2, 1, 1, {0xFFFFFF, 0xF4F8FF, 0xC8E0FF, 0xA4D4FF}, 0x0A0A12, 0x05050A, 0xFFFFFF};
  return make_column_font(st, medium_ink, true);
}

LetterStyle display_style(int scale, const std::vector<uint32_t> &ramp) {
  LetterStyle st;
  st.scale = scale;
  st.ramp = ramp;
  st.outline = 0x0A0A12;
  st.outline_w = std::max(1, (scale + 1) / 3);  // LET'S GO and PAUSED alike at 2
  st.extrude = std::max(2, scale * 2 / 3);
  st.extrude_col = 0x303648;
  st.bevel = true;
  st.smooth = scale >= 3;  // the HUD badge too: every size cuts its corners the same way
  return st;
}

// The large font is the display lettering of the titles, in the game's own gold ramp. The
// game sets it on a fixed 32-pixel pitch, so its glyphs are drawn wide, five pixels across
// and four down a glyph pixel: 29 x 32 with outline and extrusion, and the words read as
// words instead of letters strung out with gaps.
Image make_font_big(const GlyphSet &g) {
  Image img(32, 32 * 95);
  LetterStyle st = display_style(4, {0xFFF4C0, 0xFFE070, 0xFFC040, 0xFF8A20});
  st.scale_x = 5;
  for (int code = 33; code <= 126; code++) {
    if (code == '~' || !g.has(code)) continue;
    std::string s(1, char(code));
    // counters stay open: the game draws the words on a banner, which shows through them;
    // only pinholes too small to read as a counter are closed
    draw_letters(img, (32 - letters_width(s, st)) / 2 + 1, (code - 32) * 32, g, s, st);
    fill_counters(img, 0, (code - 32) * 32, 32, 32, st.outline, 6);
  }
  return img;
}

void text_small(Image &dst, const Image &font, int x, int y, const char *s) {
  if (unsigned(y) > 232) return;
  for (; *s && *s != '~'; s++, x += 8) {
    int gl = small_glyph((unsigned char)*s);
    if (gl >= 0) blit(dst, x, y, font, gl * 8, 0, 8, 8);
  }
}

void text_medium(Image &dst, const Image &font, int x, int y, const char *s) {
  if (unsigned(y) > 224) return;
  for (; *s; s++, x += 16) blit(dst, x, y, font, 0, ((unsigned char)*s - 32) * 16, 16, 16);
}

void text_large(Image &dst, const Image &font, int x, int y, const char *s) {
  for (; *s; s++, x += 32) blit(dst, x, y, font, 0, ((unsigned char)*s - 32) * 32, 32, 32);
}
