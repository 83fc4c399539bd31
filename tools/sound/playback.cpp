/*
 * Renders a module to 16-bit PCM by loading it with libmodplug and feeding the game's music hook
 * one fixed-size block at a time, and strips a module down to one channel's notes by editing its
 * pattern bytes in place.
 */
#include "playback.h"

#include <algorithm>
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
  // The cap counts int16 values, which is two per stereo frame. The loop tests it only before each
  // block, so the output can pass it by up to one block.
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

std::vector<unsigned char> only_channel(std::vector<unsigned char> mod, int keep) {
  // Data shorter than the header and order table region, which ends at byte 1084, is returned
  // unchanged.
  if (mod.size() < 1084) return mod;
  int patterns = 0;
  // The number of patterns is the highest entry in the 128-byte order table plus one; for example,
  // a highest entry of 5 gives 6 patterns.
  for (int i = 0; i < 128; i++) patterns = std::max(patterns, mod[952 + i] + 1);
  // Each pattern is 64 rows of 8 channels at 4 bytes per cell, which is 2048 bytes. A pattern that
  // would run past the end of the data is not touched.
  for (int p = 0; p < patterns && 1084 + (size_t)(p + 1) * 2048 <= mod.size(); p++)
    for (int r = 0; r < 64; r++)
      for (int c = 0; c < 8; c++) {
        if (c == keep) continue;
        unsigned char *cell = &mod[1084 + p * 2048 + r * 32 + c * 4];
        // Clearing bytes 0 and 1 and the high nibble of byte 2 removes the note and instrument.
        // Only the effect number in the low nibble of byte 2 is kept.
        int fx = cell[2] & 15;
        cell[0] = cell[1] = 0;
        cell[2] = (unsigned char)fx;
        // Only effects 0 and C lose their parameter, so they set nothing audible. Tempo, break and
        // other commands keep theirs and still drive the timing.
        if (fx == 0 || fx == 0xC) cell[3] = 0;
      }
  return mod;
}
