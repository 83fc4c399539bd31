// Procedural picture builders of the graphics archive.
#pragma once
#include <map>
#include <string>

#include "art.h"
#include "image.h"

// Small deterministic generator, so every build makes the same pictures.
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed * 2654435761u + 1) {}
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  int below(int n) { return int(next() % uint32_t(n)); }
};

// True when art holds every 16 x 16 tile picture of the three sets; else names one missing.
bool tiles_complete(const std::map<std::string, Image> &art, std::string &missing);
// Tile sheet 144 x 64 from the tile art (tiles_complete) and the robot art: 0 classic, 1 first
// half of the levels, 2 second half. Its spare cells in row 3 hold the robot's strides (down,
// up, left, right) and cheer; the last explosion frame is the robot fallen.
Image make_tiles(int set, const std::map<std::string, Image> &art);
// Background patterns of a theme (0 to 2; 32 x 4 cells of 16 x 16) from the place motifs
// of art in the theme's colours, and the scroll strip at (512, 0); 528 x 64.
Image make_textures(const std::map<std::string, Image> &art, int theme);
// The picture mirrored left to right.
Image mirrored(const Image &src);
// Light rim drawn round the robot's frames.
const uint32_t ROBOT_RIM = 0xC8D0E0;
// The picture with a 1-pixel rim of ROBOT_RIM round what it draws, inside its own size.
Image rimmed(const Image &src);
// Robot sheet, 64 x 48: down, up, left, right standing (row 0) and in their two strides
// (rows 1 and 2), rimmed; built from the art sources.
Image make_robot(const std::map<std::string, Image> &art);
// Raster overlay, 16 x 16, with magenta holes.
Image make_raster();
// Plate behind the password and highscore name, 104 x 24.
Image make_scoreboard();
// The maker's mascot, 64 x 64 keyed, from the art's "ks-tumo".
Image make_tumo(const std::map<std::string, Image> &art);
// The maker's logo, 256 x 40 keyed (its width keeps the slide on 4-pixel steps), assembled
// from the art's kite and letters ("logo-kite", "logo-K"...).
Image make_logo(const std::map<std::string, Image> &art);
// Width rule of the logo: the slide from x 360 in steps of 4 ends exactly at its rest position.
bool logo_width_ok(int w);
