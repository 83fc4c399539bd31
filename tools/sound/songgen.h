// The song compiler behind modgen: reads a text song source and writes an 8-channel
// ProTracker-family module ("8CHN") with every instrument sample synthesized here.
// See assets/music/README.md for the source format.
#ifndef ZIBO_TOOLS_SONGGEN_H
#define ZIBO_TOOLS_SONGGEN_H

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace songgen {

// Channel roles, in the module's channel order.
enum { CH_DRUM, CH_HATS, CH_BASS, CH_COMP, CH_LEAD, CH_ECHO, CH_PAD, CH_COUNTER, CHANNELS };

struct Built;

// Every tune's integrated loudness at full music volume through the small-speaker model
// (most players hear the game on one), in LUFS.
constexpr double SPEAKER_LUFS = -20.0;
// Highest peak of any tune at full music volume, in dBFS: the effects that can start
// together reach about -9.5 dBFS at the default effect volume, so the sum stays clear of 0.
constexpr double MUSIC_PEAK_DB = -3.5;

// A compiled song: the module can be written at any gain (all volumes scaled).
struct Compiled {
  std::shared_ptr<const Built> built;
  double max_gain = 1;  // largest gain before a volume would pass 64
  std::vector<uint8_t> write(double gain) const;
  int patterns() const;
  int instruments() const;
};

// Compiles a song source; on a fault returns false with "NAME:LINE: message" in *err.
// Never exits or throws.
bool compile(std::istream &src, const std::string &name, Compiled *out, std::string *err);
bool compile_file(const char *path, Compiled *out, std::string *err);

}  // namespace songgen

#endif
