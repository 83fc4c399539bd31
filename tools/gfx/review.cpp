// Review sheet: every picture plus sample screens composed the way the game draws them.
#include <cstdio>
#include <map>

#include "fonts.h"
#include "gfxset.h"
#include "themes.h"

namespace {

using Set = std::map<std::string, Image>;

// A small sample level: 0 empty, 1 single, 2 double, 3 solid, 4 vertical, 5 horizontal,
// 6..9 arrows up/down/left/right, 10 teleporter.
const char *kLevel[12] = {
    "....................", ".11111111....333....", ".1222221.1..31113...", ".1211121.1..31.13...",
    ".1211121.4..31113...", ".12222219.5511111...", ".1111111.....1..1...", "...6.........1..1...",
    "...1..:1111117..1...", "...1111.....11111:..", "......8111111.......", "....................",
};

int cell_type(char c) {
  if (c == '.') return 0;
  if (c == ':') return 10;
  return c - '0';
}

void draw_playfield(Image &scr, const Set &s, const std::string &tiles, int pattern_col, int pattern_row, int frame) {
  const Image &t = s.at(tiles), &back = s.at("zibo-texturen");
  for (int x = 128; x < 320; x += 16) blit(scr, x, 32, back, 16 * pattern_col, 16 * pattern_row, 16, 16, false);
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 20; x++) {
      int type = cell_type(kLevel[y][x]), sx = 16 * x, sy = 48 + 16 * y;
      if (type == 0) {
        blit(scr, sx, sy, back, 16 * pattern_col, 16 * pattern_row, 16, 16, false);
      } else if (type == 2) {
        blit(scr, sx, sy, t, 16 * (5 + (x + y + frame) % 4), 0, 16, 16);
      } else if (type == 10) {
        blit(scr, sx, sy, t, 16 * (5 + frame), 16, 16, 16);
      } else {
        int row = type <= 5 ? 0 : 1, col = type <= 5 ? type - 1 : type - 6;
        blit(scr, sx, sy, t, 16 * col, 16 * row, 16, 16);
      }
    }
  // a tile dissolving behind the robot
  blit(scr, 16 * 9, 48 + 16 * 6, s.at(tiles), 16, 48, 16, 16);
}

void hud(Image &scr, const Set &s, const std::string &top, int level, int time, int score, int lives) {
  char buf[64];
  blit_all(scr, 0, 0, s.at(top));
  std::snprintf(buf, sizeof buf, "LEVEL   %02d~", level);
  text_small(scr, s.at("fontsmall"), 144, 6, buf);
  std::snprintf(buf, sizeof buf, "TIME  %02d~", time);
  text_small(scr, s.at("fontsmall"), 240, 6, buf);
  std::snprintf(buf, sizeof buf, "%05d~", score);
  text_medium(scr, s.at("fontmedium"), 224, 32, buf);
  for (int i = 0; i < lives && i < 10; i++) blit(scr, 288 - 16 * i, 16, s.at("zibo-anim"), 48, 0, 16, 16);
}

void raster(Image &scr, const Set &s) {
  for (int y = 32; y < 240; y += 16)
    for (int x = 0; x < 320; x += 16) blit_all(scr, x, y, s.at("trans16x16"));
}

void scroll_line(Image &scr, const Set &s, int y, const char *text) {
  for (int x = 0; x < 320; x += 16) blit(scr, x, y - 2, s.at("zibo-texturen"), 512, 0, 16, 12, false);
  text_small(scr, s.at("fontsmall"), 3, y, text);
}

std::string sfx(int theme) { return theme == 0 ? "" : std::to_string(theme + 1); }

Image menu(const Set &s, int theme, int sel) {
  Image scr(320, 240, 0);
  blit_all(scr, 0, 0, s.at("zibo-title" + sfx(theme)), false);
  const char *items[5] = {"RUN ZIBO", "CONTINUE", "PASSWORD", "SETTINGS", "  EXIT"};
  for (int i = 0; i < 5; i++) text_medium(scr, s.at("fontmedium"), 96, 100 + 24 * i, items[i]);
  text_medium(scr, s.at("fontmedium"), 64, 100 + 24 * (sel - 1), ".          .");
  scroll_line(scr, s, 221, "   zibo v1.10 - help zibo and marvok disarm the mines...~");
  return scr;
}

Image playfield(const Set &s, int theme, const std::string &tiles, int col, int lives) {
  Image scr(320, 240, 0);
  draw_playfield(scr, s, tiles, col, 1, 1);
  hud(scr, s, "zibo-top" + sfx(theme), 7, 58, 1250, lives);
  blit(scr, 16 * 10, 48 + 16 * 6, s.at("zibo-anim"), 48, 0, 16, 16);
  return scr;
}

Image level_start(const Set &s, int theme) {
  Image scr = playfield(s, theme, "zibo-tiles-1", 4, 3);
  blit_all(scr, 0, 0, s.at("zibo-letsgo" + sfx(theme)), false);
  text_medium(scr, s.at("fontmedium"), 48, 208, "PRESS A BUTTON");
  text_small(scr, s.at("fontsmall"), 4, 8, "PASSWORD~");
  text_small(scr, s.at("fontsmall"), 4, 20, "KRTZ~");
  return scr;
}

Image fall(const Set &s, int theme) {
  Image scr = playfield(s, theme, "zibo-tiles-2", 20, 2);
  raster(scr, s);
  hud(scr, s, "zibo-top" + sfx(theme), 7, 41, 1250, 2);
  blit(scr, 16 * 10, 48 + 16 * 6, s.at("zibo-tiles-2"), 16 * 3, 32, 16, 16);
  text_large(scr, s.at("fontbig"), 96, 120, "OUCH");
  text_medium(scr, s.at("fontmedium"), 48, 208, "PRESS A BUTTON");
  return scr;
}

Image pause_screen(const Set &s, int theme) {
  Image scr(320, 240, 0);
  blit_all(scr, 0, 0, s.at("zibo-paused" + sfx(theme)), false);
  text_small(scr, s.at("fontsmall"), 5, 8, "PASSWORD:~");
  text_small(scr, s.at("fontsmall"), 5, 20, "KRTZ~");
  text_medium(scr, s.at("fontmedium"), 2, 204, "MENU~");
  text_small(scr, s.at("fontsmall"), 2, 224, "RESTART~");
  return scr;
}

Image game_over(const Set &s, int theme) {
  Image scr(320, 240, 0);
  blit_all(scr, 0, 0, s.at("zibo-gameover" + sfx(theme)), false);
  text_medium(scr, s.at("fontmedium"), 2, 192, "CONTINUE~");
  text_small(scr, s.at("fontsmall"), 2, 216, "YES~");
  return scr;
}

Image highscores(const Set &s, int theme) {
  Image scr(320, 240, 0);
  blit_all(scr, 0, 0, s.at("zibo-title" + sfx(theme)), false);
  text_medium(scr, s.at("fontmedium"), 80, 118, "HIGHSCORES");
  const char *names[6] = {"ROBBIE", "MARVOK", "ZIBO  ", "TILES ", "ORBIT ", "PIXEL "};
  char buf[64];
  for (int k = 1; k <= 6; k++) {
    std::snprintf(buf, sizeof buf, "%02d %10d %s~", k, 12000 - 1500 * k, names[k - 1]);
    text_small(scr, s.at("fontsmall"), 80, 128 + 12 * k, buf);
  }
  scroll_line(scr, s, 226, "        oh there are cheat codes too~");
  return scr;
}

Image password(const Set &s, int theme) {
  Image scr(320, 240, 0);
  blit_all(scr, 0, 0, s.at("zibo-title" + sfx(theme)), false);
  text_medium(scr, s.at("fontmedium"), 96, 112, "PASSWORD");
  blit_all(scr, 108, 148, s.at("scrbrd"));
  text_medium(scr, s.at("fontmedium"), 128, 152, "ZQXW");
  text_medium(scr, s.at("fontmedium"), 128, 176, "-");
  text_medium(scr, s.at("fontmedium"), 56, 190, "LEVEL 12");
  return scr;
}

Image credits(const Set &s, int theme) {
  Image scr(320, 240, 0);
  const Image &title = s.at("zibo-title" + sfx(theme));
  blit(scr, 0, 108, title, 0, 108, 320, 132, false);
  const char *lines[6] = {"CODE:~",     "ada -hexa- lindqvist~", "bo -b0b- petersen~",
                          "GRAPHICS:~", "cleo -pix- marin~",     "FONTS:~"};
  for (int k = 0; k < 6; k++) {
    int y = 96 + 24 * k;
    if (lines[k][0] >= 'A' && lines[k][0] <= 'Z')
      text_medium(scr, s.at("fontmedium"), 8, y, lines[k]);
    else
      text_small(scr, s.at("fontsmall"), 8, y, lines[k]);
  }
  blit(scr, 0, 0, title, 0, 0, 320, 108, false);
  return scr;
}

Image settings_screen(const Set &s, int theme) {
  Image scr(320, 240, 0);
  blit_all(scr, 0, 0, s.at("zibo-title" + sfx(theme)), false);
  text_medium(scr, s.at("fontmedium"), 96, 112, "SETTINGS");
  const char *rows[8] = {"MUSIC VOLUME:      080%~",
                         "SFX VOLUME:        100%~",
                         "SET CONTROLS       NOT AVAILABLE~",
                         "SCREEN SETTINGS:   NOT AVAILABLE~",
                         "SCALING SETTINGS:  SCALE2X~",
                         "SOUNDCHECK:        HOT SPOT III~",
                         "RESET TO DEFAULT~",
                         "EXIT TO MENU~"};
  for (int r = 0; r < 8; r++) text_small(scr, s.at("fontsmall"), 24, 136 + 12 * r, rows[r]);
  text_small(scr, s.at("fontsmall"), 12, 134, ".                                   .~");
  return scr;
}

Image logo_intro(const Set &s) {
  Image scr(320, 240, 0);
  const Image &tumo = s.at("ks-tumo"), &logo = s.at("ks-logo");
  blit_all(scr, 160 - tumo.w / 2, 100 - tumo.h / 2, tumo);
  blit_all(scr, (320 - logo.w) / 2, 180 - logo.h, logo);
  return scr;
}

// Font columns are re-laid as a grid so they fit on a page.
Image font_grid(const Image &font, int cell) {
  Image out(16 * cell, 6 * cell, 0x303030);
  for (int i = 0; i < 95; i++) {
    fill_rect(out, (i % 16) * cell, (i / 16) * cell, cell - 1, cell - 1, 0x505868);
    blit(out, (i % 16) * cell, (i / 16) * cell, font, 0, i * cell, cell, cell);
  }
  return out;
}

Image upscale(const Image &img, int s) {
  Image out(img.w * s, img.h * s);
  blit_scaled(out, 0, 0, img, 0, 0, img.w, img.h, s);
  return out;
}

// Shows keyed pixels as a dark checkerboard instead of magenta, for judging the art.
Image show_key(const Image &img) {
  Image out = img;
  for (int y = 0; y < img.h; y++)
    for (int x = 0; x < img.w; x++)
      if (img.get(x, y) == KEY) out.set(x, y, ((x / 4 + y / 4) & 1) ? 0x303038 : 0x202028);
  return out;
}

bool save(const std::string &dir, const std::string &name, const Image &img, int zoom, std::string &err) {
  Image big = upscale(show_key(img), zoom);
  if (!write_bmp565(img, dir + "/" + name + ".bmp") || !write_png(big, dir + "/" + name + ".png")) {
    err = "cannot write " + dir + "/" + name;
    return false;
  }
  return true;
}

}  // namespace

bool write_review(const std::vector<std::pair<std::string, Image>> &set, const std::string &dir, std::string &err) {
  Set s(set.begin(), set.end());
  for (auto &e : set) {
    const Image &img = e.second;
    Image shown = e.first == "fontmedium" ? font_grid(img, 16) : e.first == "fontbig" ? font_grid(img, 32) : img;
    int zoom = shown.w <= 160 ? 4 : 2;
    if (!save(dir, "pic-" + e.first, shown, zoom, err)) return false;
  }
  struct Screen {
    std::string name;
    Image img;
  };
  std::vector<Screen> screens = {{"screen-logo", logo_intro(s)}};
  for (int t = 0; t < 3; t++) {
    std::string n = std::to_string(t);
    screens.push_back({"screen-menu-" + n, menu(s, t, 1 + t)});
    screens.push_back(
        {"screen-play-" + n,
         playfield(s, t, t == 2 ? "zibo-tiles-0" : "zibo-tiles-" + std::to_string(t + 1), 3 + 9 * t, 3 + t)});
    screens.push_back({"screen-levelstart-" + n, level_start(s, t)});
    screens.push_back({"screen-fall-" + n, fall(s, t)});
    screens.push_back({"screen-pause-" + n, pause_screen(s, t)});
    screens.push_back({"screen-gameover-" + n, game_over(s, t)});
    screens.push_back({"screen-highscores-" + n, highscores(s, t)});
    screens.push_back({"screen-password-" + n, password(s, t)});
    screens.push_back({"screen-credits-" + n, credits(s, t)});
    screens.push_back({"screen-settings-" + n, settings_screen(s, t)});
  }
  for (auto &sc : screens)
    if (!save(dir, sc.name, sc.img, 2, err)) return false;
  return true;
}
