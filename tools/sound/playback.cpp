#include "playback.h"

#include <cstddef>

#include "system/sound.h"

std::vector<int16_t> hook_render(const std::vector<unsigned char> &mod, int plays, int volume, int max_seconds,
                                 bool trim, int block_bytes) {
  apply_mp_settings();
  std::vector<int16_t> pcm;
  music_file = ModPlug_Load(mod.data(), (int)mod.size());
  if (!music_file) return pcm;
  ModPlug_SetMasterVolume(music_file, mp_master_volume(volume));
  mpLoops = plays;
  size_t cap = max_seconds > 0 ? (size_t)mpFrequency * 2 * max_seconds : SIZE_MAX;
  // The hook repeats the module and releases it (music_file back to null) after the last play.
  std::vector<int16_t> buf(block_bytes / 2);
  while (music_file && pcm.size() < cap) {
    MP_HookMusic(music_file, (Uint8 *)buf.data(), (int)buf.size() * 2);
    pcm.insert(pcm.end(), buf.begin(), buf.end());
  }
  while (trim && pcm.size() >= 2 && !pcm[pcm.size() - 1] && !pcm[pcm.size() - 2]) pcm.resize(pcm.size() - 2);
  return pcm;
}
