// Glyph order of the 8 x 8 font, shared by the game's text drawing and the picture generator.
#ifndef ZIBO_GLYPHS_H
#define ZIBO_GLYPHS_H

// The character drawn in each of the font's 50 slots; a blank marks an empty slot.
static const char SMALL_GLYPH_ORDER[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!,.+-%:*   /()";
static const int SMALL_GLYPH_SLOTS = 50;

// Slot of the 8 x 8 font that draws c, or -1 when nothing is drawn (blank, "~").
// Lower case shares the capitals, "?" shares ":", and any other code is its own slot
// number, so "/" finds slot 47 and codes of 50 or more fall outside the font.
inline int small_glyph(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  switch (c) {
    case ' ':
    case '~': return -1;
    case '!': return 36;
    case ',': return 37;
    case '.': return 38;
    case '+': return 39;
    case '-': return 40;
    case '%': return 41;
    case ':':
    case '?': return 42;
    case '*': return 43;
    case '(': return 48;
    case ')': return 49;
    default: return c;
  }
}

#endif
