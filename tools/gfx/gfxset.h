// The complete set of archive pictures, built from the sources in assets/gfx.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "image.h"

// The text sources: glyphs5x7.txt, robot.txt, hero.txt, palette.txt, places.txt, tiles.txt
// and maker.txt, with the names used in messages.
struct GfxSources {
  std::string text[7], name[7];
};

// Entry names (without ".bmp") and pictures, in archive order. Returns false with a message on bad sources.
bool build_all(const std::string &asset_dir, std::vector<std::pair<std::string, Image>> &out, std::string &err);
// The same from sources already read (build_all reads the files and calls this).
bool build_from_sources(const GfxSources &src, std::vector<std::pair<std::string, Image>> &out, std::string &err);
// Writes every picture enlarged into dir as BMP and PNG files, fonts as glyph grids.
bool write_review(const std::vector<std::pair<std::string, Image>> &set, const std::string &dir, std::string &err);
