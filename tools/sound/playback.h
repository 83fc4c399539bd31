// Plays a module through the game's music hook, as the game plays it, for the sound tools
// and their tests.
#ifndef ZIBO_TOOLS_PLAYBACK_H
#define ZIBO_TOOLS_PLAYBACK_H

#include <cstdint>
#include <vector>

// Interleaved stereo samples of `plays` plays of `mod` at music volume `volume` (percent),
// stopping after about `max_seconds` (0: no cap), in hook calls of `block_bytes` (where a
// play ends inside a block decides the seam); `trim` drops the trailing silent frames.
// Empty when libmodplug cannot load the module.
std::vector<int16_t> hook_render(const std::vector<unsigned char> &mod, int plays, int volume, int max_seconds = 0,
                                 bool trim = true, int block_bytes = 4096);

// The module with every channel but `keep` silenced; effects such as tempo and breaks stay,
// so the channel plays in its own time.
std::vector<unsigned char> only_channel(std::vector<unsigned char> mod, int keep);

#endif
