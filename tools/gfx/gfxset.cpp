// Assembles every entry of the graphics archive.
#include "gfxset.h"

#include <map>

#include "art.h"
#include "backdrops.h"
#include "fonts.h"
#include "pictures.h"
#include "themes.h"

// Reads the seven sources into the GfxSources slots in a fixed order (0 glyphs, 1 robot, 2 hero, 3
// palette, 4 places, 5 tiles, 6 maker), which build_from_sources indexes by number. The first file
// that cannot be read stops the build, leaving read_text's message in err.
bool build_all(const std::string &asset_dir, std::vector<std::pair<std::string, Image>> &out, std::string &err) {
  GfxSources src;
  const char *files[7] = {"/glyphs5x7.txt", "/robot.txt", "/hero.txt", "/palette.txt",
                          "/places.txt",    "/tiles.txt", "/maker.txt"};
  for (int i = 0; i < 7; i++) {
    // The full path is kept as the slot's name, so a parse error further on names the file it came
    // from.
    src.name[i] = asset_dir + files[i];
    if (!read_text(src.name[i], src.text[i], err)) return false;
  }
  return build_from_sources(src, out, err);
}

bool build_from_sources(const GfxSources &src, std::vector<std::pair<std::string, Image>> &out, std::string &err) {
  GlyphSet glyphs;
  std::map<std::string, Image> art;
  Palette pal;
  // The palette is parsed before any art, though only to_palette at the very end uses it, so a bad
  // palette fails the build before any pictures are made.
  if (!parse_palette(src.text[3], src.name[3], pal, err)) return false;
  if (!parse_glyphs(src.text[0], src.name[0], glyphs, err)) return false;
  if (!parse_art(src.text[1], src.name[1], art, err)) return false;
  // All art files fill one shared map, and each file's required names are checked straight after
  // that file is parsed, so the message blames the right file. art[need] is reached only after
  // count has found the name, so operator[] never inserts an empty picture here.
  for (const char *need :
       {"zibo-down", "zibo-up", "zibo-left", "zibo-walk-down", "zibo-walk-up", "zibo-walk-left", "zibo-walk2-down",
        "zibo-walk2-up", "zibo-walk2-left", "zibo-cheer", "zibo-fall-0", "zibo-fall-1", "zibo-fall-2", "zibo-fall-3",
        "zibo-fall-4", "zibo-fall-5", "zibo-fall-6", "zibo-fall-7", "zibo-fall-8"})
    if (!art.count(need) || art[need].w != 16 || art[need].h != 16) {
      err = std::string("robot.txt lacks a 16 x 16 picture ") + need;
      return false;
    }
  if (!parse_art(src.text[2], src.name[2], art, err)) return false;
  for (const char *need : {"hero-wave", "hero-ready", "hero-sleep", "hero-fallen"})
    if (!art.count(need) || art[need].w != 56 || art[need].h != 56) {
      err = std::string("hero.txt lacks a 56 x 56 picture ") + need;
      return false;
    }
  if (!parse_art(src.text[4], src.name[4], art, err)) return false;
  for (const char *need : {"place-harbour-swell", "place-harbour-quay", "place-reef-kelp", "place-reef-coral",
                           "place-ruins-blocks", "place-ruins-dunes", "place-cavern-crystals", "place-cavern-drips",
                           "place-sunset-grid", "place-sunset-skyline", "place-circuit-traces", "place-circuit-chip"})
    if (!art.count(need) || art[need].w != 16 || art[need].h != 16) {
      err = std::string("places.txt lacks a 16 x 16 picture ") + need;
      return false;
    }
  if (!parse_art(src.text[5], src.name[5], art, err)) return false;
  std::string missing;
  if (!tiles_complete(art, missing)) {
    err = "tiles.txt lacks a 16 x 16 picture " + missing;
    return false;
  }
  if (!parse_art(src.text[6], src.name[6], art, err)) return false;
  // Only ks-tumo has a size rule; the logo pieces just have to exist.
  for (const char *need : {"ks-tumo", "logo-kite", "logo-K", "logo-I", "logo-T", "logo-E", "logo-S", "logo-O", "logo-N",
                           "logo-G", "logo-A", "logo-M", "logo-E2", "logo-S2"})
    if (!art.count(need)) {
      err = std::string("maker.txt lacks the picture ") + need;
      return false;
    }
  if (art["ks-tumo"].w != 64 || art["ks-tumo"].h != 64) {
    err = "maker.txt: ks-tumo must be 64 x 64";
    return false;
  }
  // The robot sheet is built from the finished map before out is touched, and stored as the
  // zibo-anim entry further down.
  Image robot = make_robot(art);
  // out is cleared so a reused vector holds only this build's entries; the order of the emplace
  // calls below is the archive order.
  out.clear();
  // The tile sets go in the order 1, 2, 0, while the textures and backdrops go in the order 0, 1,
  // 2.
  out.emplace_back("zibo-tiles-1", make_tiles(1, art));
  out.emplace_back("zibo-tiles-2", make_tiles(2, art));
  out.emplace_back("zibo-tiles-0", make_tiles(0, art));
  out.emplace_back("zibo-texturen", make_textures(art, 0));
  out.emplace_back("zibo-texturen2", make_textures(art, 1));
  out.emplace_back("zibo-texturen3", make_textures(art, 2));
  out.emplace_back("zibo-backdrop", make_backdrops(0));
  out.emplace_back("zibo-backdrop2", make_backdrops(1));
  out.emplace_back("zibo-backdrop3", make_backdrops(2));
  out.emplace_back("fontbig", make_font_big(glyphs));
  out.emplace_back("fontsmall", make_font_small(glyphs));
  out.emplace_back("fontmedium", make_font_medium(glyphs));
  out.emplace_back("zibo-anim", robot);
  out.emplace_back("trans16x16", make_raster());
  out.emplace_back("scrbrd", make_scoreboard());
  const char *suffix[3] = {"", "2", "3"};
  // Each theme t adds five entries, suffixed "" for theme 0, "2" for theme 1 and "3" for theme 2.
  // For example, t = 1 gives zibo-gameover2, zibo-letsgo2 and so on.
  for (int t = 0; t < 3; t++) {
    std::string s = suffix[t];
    out.emplace_back("zibo-gameover" + s, make_gameover(t, glyphs, art["hero-fallen"]));
    out.emplace_back("zibo-letsgo" + s, make_letsgo(t, glyphs, art["hero-ready"]));
    // Zibo waves on the night orbit and the sunset, and cheers on the circuit board's chip
    out.emplace_back("zibo-title" + s, make_title(t, glyphs, art[t == 2 ? "hero-ready" : "hero-wave"]));
    out.emplace_back("zibo-paused" + s, make_paused(t, glyphs, art["hero-sleep"]));
    out.emplace_back("zibo-top" + s, make_top(t, glyphs));
  }
  out.emplace_back("ks-tumo", make_tumo(art));
  out.emplace_back("ks-logo", make_logo(art));
  // Code assembles and shades; every pixel that leaves this tool is a palette colour.
  for (auto &e : out) to_palette(e.second, pal);
  return true;
}
