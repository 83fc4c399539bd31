// The effect synthesizer behind sfxgen: reads a text effect source and renders it as
// 22050 Hz mono samples at the loudness of its category.
#ifndef ZIBO_TOOLS_SFXSRC_H
#define ZIBO_TOOLS_SFXSRC_H

#include <istream>
#include <string>
#include <vector>

namespace sfxsrc {

static const int RATE = 22050;

// Effect categories and their integrated loudness in LUFS (the effect's own level, before
// the game's effect volume).
struct Category {
  const char *name;
  double lufs;
};
extern const Category CATEGORIES[4];  // interface, movement, event, jingle

struct Effect {
  std::vector<double> samples;  // -1..1
  std::string category;         // empty when the source gives none (then peak-normalised)
  double peak = 0.89;           // ceiling: the loudness target may not push the peak above it
};

// Renders an effect source; on a fault returns false with "NAME:LINE: message" in *err.
// Never exits or throws.
bool render(std::istream &src, const std::string &name, Effect *out, std::string *err);

}  // namespace sfxsrc

#endif
