// Start-up credits: the makers' list scrolls up and slides under the title picture.
#include "screens/opensourcescreen.h"

#include "core/fpshelper.h"
#include "core/main.h"
#include "platform/gfx.h"
#include "platform/init.h"
#include "platform/plat.h"
#include "screens/backing.h"
#include "system/control.h"

namespace {

const int LINE_COUNT = 24, LINE_GAP = 24, BAND_Y = 108;
const int START_Y = 224, END_Y = -512;

// Headings use the medium font, persons the small one.
struct CreditLine {
  bool heading;
  const char *text;
};

const CreditLine credits[LINE_COUNT] = {
    {true, "CODE:~"},
    {false, "tomas -quill- varenne~"},
    {false, "ilka -nibble- sorensby~"},
    {true, "HANDHELD PORT:~"},
    {false, "ilka -nibble- sorensby~"},
    {true, "CHARACTER DESIGN:~"},
    {false, "maren -doodle- hollisk~"},
    {true, "GRAPHICS:~"},
    {false, "maren -doodle- hollisk~"},
    {false, "pavo -gridlock- teruel~"},
    {false, "ansel -moss- whitacre~"},
    {false, "juno -pixelwren- dalgaard~"},
    {true, "FONTS:~"},
    {false, "unknown~"},
    {true, "MUSIC:~"},
    {false, "orla -fourbar- kenwick~"},
    {false, "basil -tracker- omondi~"},
    {true, "SFX:~"},
    {false, "basil -tracker- omondi~"},
    {true, "LEVELS:~"},
    {false, "tomas -quill- varenne~"},
    {false, "rikke -mazecat- lindqvar~"},
    {true, "PROJECT MANAGEMENT:~"},
    {false, "edda -clipboard- ferrant~"},
};

// Characters of a line before its end marker.
int visible_length(const char *text) {
  int n = 0;
  while (text[n] && text[n] != '~') n++;
  return n;
}

void draw_credits(int p) {
  drawPic(screen, 0, BAND_Y, 320, 240 - BAND_Y, zibomenu, 0, BAND_Y, 320, 240 - BAND_Y);
  // the roll passes through a well that runs off the bottom, like the panel around it
  draw_well(6, BAND_Y + 2, 308, 240 - BAND_Y);
  // Every line centred on the panel, headings over their persons, as a credits roll reads;
  // the widest heading still keeps clear of the panel's rims.
  for (int k = 0; k < LINE_COUNT; k++) {
    int y = p + LINE_GAP * k;
    int n = visible_length(credits[k].text);
    if (credits[k].heading)
      put_text(screen, 160 - 8 * n, y, credits[k].text);
    else
      put_text1(screen, 160 - 4 * n, y, credits[k].text);
  }
  // The upper band hides every line that has moved above it.
  drawPic(screen, 0, 0, 320, BAND_Y, zibomenu, 0, 0, 320, BAND_Y);
}

}  // namespace

void show_opensource(void) {
  int p = START_Y;
  initFPS();
  plat_trace("screen credits");
  for (;;) {
    uint32_t bits = check_controls(nullptr, nullptr, 0, 0, nullptr);
    if (bits & CTRL_QUIT) quit_zibo = 1;
    bool skip = bits & (CTRL_QUIT | CTRL_UP | CTRL_ACTION | CTRL_PAUSE);
    draw_credits(p);
    GFX_Flip(screen);
    controlFPS();
    if (p == END_Y) return;
    p -= 2;
    if (skip) return;
  }
}
