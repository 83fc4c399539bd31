// Sound effects and module music. Effects are SDL_mixer chunks played on eight channels in
// rotation; music is a tracker module rendered by libmodplug inside SDL_mixer's music hook.
// In script mode the hook is driven from the frame hook on the virtual clock instead.
#include "system/sound.h"

#include <SDL/SDL.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/plat.h"
#include "platform/winksa.h"

int32_t music_volume = 100;
int32_t sound_volume = 80;

const char *mus_names[MUSIC_COUNT] = {"sfx/menu",  "sfx/game1",      "sfx/game2",      "sfx/game3",
                                      "sfx/game4", "sfx/game5",      "sfx/game6",      "sfx/game7",
                                      "sfx/game8", "sfx/zibo-clsx1", "sfx/zibo-clsx2", "sfx/intro"};
const char *mus_titles[MUSIC_TITLE_COUNT] = {"Hot Spot III", "Busted",  "Future",          "Aggressive", "Perish",
                                             "Nevertheless", "Seasons", "Dancing Rabbits", "The Essence"};
const char *snd_names[SFX_COUNT] = {
    "sfx/alarm",          "sfx/beep1",          "sfx/beep3", "sfx/beep4",  "sfx/explode", "sfx/explode2",
    "sfx/level_over_die", "sfx/level_over_win", "sfx/pause", "sfx/select", "sfx/walk"};

unsigned char *music[MUSIC_COUNT];
int32_t musiclength[MUSIC_COUNT];
ModPlugFile *music_file = nullptr;
int32_t mpLoops = 0;
Mix_Chunk *sfxs[SFX_COUNT];

// About 0.7 semitone either way: the same footstep, never the very same sound twice running.
const double step_pitch[STEP_VARIANTS] = {1.0, 1.04, 0.97, 1.02, 0.96};
Mix_Chunk *step_chunks[STEP_VARIANTS];

namespace {

const int AUDIO_RATE = 22050;
const int FRAME_BYTES = 4;  // 16-bit stereo

int audio_open = 0;
int hooked = 0;        // MP_HookMusic is installed (script mode: driven by sound_frame)
int master_pct = 100;  // loudness of the current module, for true silence at 0
int limit_on = 0;      // the mix is summed with headroom and limited after

// Script-mode rendering state.
uint32_t last_tick = 0;
uint64_t tick_rest = 0;  // ms * Hz not yet turned into whole frames
FILE *audio_out = nullptr;
Uint8 render_buf[4096];

// The device's music hook: the music as MP_HookMusic renders it, brought down to the
// level the mix is summed at (the post-mix limiter restores it).
void live_music_hook(void *udata, Uint8 *stream, int len) {
  MP_HookMusic(udata, stream, len);
  if (!limit_on) return;
  Sint16 *s = (Sint16 *)stream;
  for (int i = 0; i < len / 2; i++) s[i] = (Sint16)(s[i] / MIX_HEADROOM);
}

// Installs or removes the hook. The caller holds the audio lock or no hook is installed.
void set_hook(int on) {
  hooked = on;
  if (plat_scripted()) return;
  if (on)
    Mix_HookMusic(live_music_hook, music_file);
  else
    Mix_HookMusic(nullptr, nullptr);
}

// Removes the hook and releases the module; the caller holds the audio lock.
void unload_locked(void) {
  if (!music_file) return;
  set_hook(0);
  ModPlug_Unload(music_file);
  music_file = nullptr;
}

void restart_clock(void) {
  last_tick = plat_ticks();
  tick_rest = 0;
}

// Renders up to len bytes in small steps, so the silence libmodplug appends to the step in
// which a song ends is short and still inside this buffer; returns the bytes rendered.
int read_module(ModPlugFile *mod, Uint8 *stream, int len) {
  const int STEP = 512;  // end_of_sound relies on this size
  int got = 0;
  while (got < len) {
    int want = len - got < STEP ? len - got : STEP;
    int n = ModPlug_Read(mod, stream + got, want);
    if (n <= 0) break;
    got += n;
  }
  return got;
}

// Byte length of stream[0, len) without the silence libmodplug pads a song's last render
// step with (under 128 frames). Only that much is dropped: a longer quiet end is the
// song's own rest and stays.
int end_of_sound(const Uint8 *stream, int len) {
  const int PAD_FRAMES = 512 / FRAME_BYTES;  // one step of read_module
  const Sint16 *s = (const Sint16 *)stream;
  int frames = len / FRAME_BYTES, floor = frames > PAD_FRAMES ? frames - PAD_FRAMES : 0;
  while (frames > floor && abs(s[2 * frames - 2]) <= 2 && abs(s[2 * frames - 1]) <= 2) frames--;
  if (frames == floor && floor > 0) frames = len / FRAME_BYTES;  // all quiet: a rest, keep it whole
  return frames * FRAME_BYTES;
}

int step_next = 0;  // the step copy the next step plays

// The pitched copies of the step, in the device's format; without one, steps fall back to
// the step itself.
void make_step_variants(void) {
  Mix_Chunk *step = sfxs[SFX_WALK];
  step_chunks[0] = step;
  step_next = 0;
  int freq = 0, chans = 0;
  Uint16 format = 0;
  if (!step || !Mix_QuerySpec(&freq, &format, &chans) || format != AUDIO_S16SYS || chans < 1) return;
  size_t frames = step->alen / (2 * (size_t)chans);
  for (int v = 1; v < STEP_VARIANTS; v++) {
    size_t room = (size_t)(frames / step_pitch[v]) + 1;
    // Mix_FreeChunk releases both with free(), the chunk marked as owning its data.
    Mix_Chunk *c = (Mix_Chunk *)malloc(sizeof *c);
    int16_t *data = (int16_t *)malloc(room * 2 * chans);
    if (!c || !data) {
      free(c);
      free(data);
      continue;
    }
    size_t n = resample_pcm16((const int16_t *)step->abuf, frames, chans, step_pitch[v], data);
    c->allocated = 1;
    c->abuf = (Uint8 *)data;
    c->alen = (Uint32)(n * 2 * chans);
    c->volume = step->volume;
    step_chunks[v] = c;
  }
}

void free_step_variants(void) {
  for (int v = 1; v < STEP_VARIANTS; v++)
    if (step_chunks[v]) Mix_FreeChunk(step_chunks[v]);
  for (Mix_Chunk *&c : step_chunks) c = nullptr;
}

void write_audio_out(const Uint8 *data, size_t len) {
  if (!audio_out) {
    const char *path = getenv("ZIBO_AUDIO_OUT");
    if (!path || !*path) return;
    audio_out = fopen(path, "ab");
    if (!audio_out) return;
  }
  fwrite(data, 1, len, audio_out);
}

// Post-mix limiter state. A frame's gain is the mean, over a window of 2w + 1 frames, of
// the minima over windows of 2w + 1 frames of what each frame needs, so it lies under the
// need of every frame it covers and dips smoothly over the 2w frames of look-ahead; then it
// recovers exponentially.
const int LIMIT_SLOTS = LIMIT_MAX_DELAY + 1;
int lim_w = 22, lim_n = 45, lim_pos = 0;
double lim_need[LIMIT_SLOTS];  // gain each frame of the look-ahead window needs
double lim_min[LIMIT_SLOTS];   // minima of need over the window centred on each frame
double lim_delay[LIMIT_SLOTS][2];
double lim_release = 0, lim_g = 1;

}  // namespace

void limiter_reset(int rate) {
  lim_w = rate > 0 ? (int)lrint(rate * 0.001) : 22;  // 1 ms each side: 2 ms look-ahead
  if (lim_w < 1) lim_w = 1;
  if (lim_w > LIMIT_MAX_DELAY / 2) lim_w = LIMIT_MAX_DELAY / 2;
  lim_n = 2 * lim_w + 1;
  lim_pos = 0;
  for (int i = 0; i < LIMIT_SLOTS; i++) {
    lim_need[i] = lim_min[i] = 1;
    lim_delay[i][0] = lim_delay[i][1] = 0;
  }
  lim_release = 1 - exp(-1.0 / (0.05 * (rate > 0 ? rate : 22050)));  // 50 ms time constant
  lim_g = 1;
}

int limiter_delay(void) { return 2 * lim_w; }

double limiter_gain(void) { return lim_g; }

void limiter_run(Sint16 *stream, int frames) {
  for (int f = 0; f < frames; f++) {
    double l = stream[2 * f] * (double)MIX_HEADROOM, r = stream[2 * f + 1] * (double)MIX_HEADROOM;
    double peak = fmax(fabs(l), fabs(r));
    lim_need[lim_pos] = peak > LIMIT_CEILING ? LIMIT_CEILING / peak : 1.0;
    lim_delay[lim_pos][0] = l;
    lim_delay[lim_pos][1] = r;
    double m = 1, sum = 0;
    for (int k = 0; k < lim_n; k++) m = fmin(m, lim_need[k]);
    lim_min[lim_pos] = m;
    for (int k = 0; k < lim_n; k++) sum += lim_min[k];
    double g = fmin(sum / lim_n, lim_g + lim_release * (1 - lim_g));
    lim_g = g;
    // The oldest frame of the ring is the one 2w frames back, which this gain belongs to.
    int out = lim_pos + 1 == lim_n ? 0 : lim_pos + 1;
    for (int c = 0; c < 2; c++) {
      double y = lim_delay[out][c] * g;
      stream[2 * f + c] = (Sint16)lrint(fmax(-LIMIT_CEILING, fmin(LIMIT_CEILING, y)));
    }
    lim_pos = out;
  }
}

int mix_channel_volume(int percent) { return (percent + MIX_HEADROOM / 2) / MIX_HEADROOM; }

void mix_postmix(void *, Uint8 *stream, int len) { limiter_run((Sint16 *)stream, len / FRAME_BYTES); }

// libmodplug takes up to 512; full music volume sits 3 dB over its unity of 256, so the
// modules' sample volumes (at most 64) have room to bring every tune to the same level.
int mp_master_volume(int percent) { return percent * 362 / 100; }

size_t resample_pcm16(const int16_t *in, size_t frames, int chans, double factor, int16_t *out) {
  if (!frames || factor <= 0) return 0;
  size_t n = (size_t)((frames - 1) / factor) + 1;
  for (size_t i = 0; i < n; i++) {
    double at = i * factor;
    size_t k = (size_t)at;
    double f = at - k;
    for (int c = 0; c < chans; c++) {
      double a = in[k * chans + c], b = k + 1 < frames ? in[(k + 1) * chans + c] : 0;
      out[i * chans + c] = (int16_t)lrint(a + (b - a) * f);
    }
  }
  return n;
}

const char *sound_entry_name(const char *name) {
  const char *p = strchr(name, '/');
  if (!p) p = strchr(name, '\\');
  return p ? p + 1 : name;
}

int sound_available(void) { return audio_open; }

void init_sound(void) {
  if (audio_open) destroy_sound();
  if (Mix_OpenAudio(AUDIO_RATE, AUDIO_S16LSB, 2, 2048) < 0) {
    // Only the audio part is shut down: the display stays up and the game runs on silently.
    printf("Error initializing SDL_mixer: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  audio_open = 1;
  hooked = 0;
  int rate = AUDIO_RATE, chans = 2;
  Uint16 format = AUDIO_S16LSB;
  Mix_QuerySpec(&rate, &format, &chans);
  limiter_reset(rate);
  // The limiter reads 16-bit stereo, which is what the game opens; anything else is
  // played as SDL_mixer sums it, without headroom.
  limit_on = format == AUDIO_S16SYS && chans == 2;
  if (limit_on) Mix_SetPostMix(mix_postmix, nullptr);
  Mix_AllocateChannels(8);
  Mix_VolumeMusic(music_volume);
  apply_sound_volume();
  apply_mp_settings();
  for (int i = 0; i < SFX_COUNT; i++) sfxs[i] = ZIBO_LoadWAV(snd_names[i]);
  make_step_variants();
  for (int i = 0; i < MUSIC_COUNT; i++) {
    music[i] = nullptr;
    musiclength[i] = 0;
  }
  load_music(MUS_JINGLE);
  if (plat_scripted()) {
    // The virtual clock drives the music: the device itself stays quiet.
    SDL_PauseAudio(1);
    restart_clock();
    plat_set_frame_hook(sound_frame);
  }
}

int wav_usable(const unsigned char *data, int size) {
  if (!data || size < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0) return 0;
  uint64_t at = 12, end = (uint64_t)size;
  unsigned block = 0;
  while (at + 8 <= end) {
    const unsigned char *c = data + at;
    uint64_t len = read_le32(c + 4);
    // Every chunk, the sound data included, must lie inside the entry.
    if (at + 8 + len > end) return 0;
    if (memcmp(c, "fmt ", 4) == 0) {
      if (block || len < 16) return 0;
      unsigned format = read_le16(c + 8), channels = read_le16(c + 10), bits = read_le16(c + 22);
      uint32_t rate = read_le32(c + 12);
      if (format != 1 || channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate < 1000 || rate > 96000)
        return 0;
      block = channels * bits / 8;
    } else if (memcmp(c, "data", 4) == 0) {
      // Plain PCM only, described before its data, in whole frames.
      return block && len % block == 0;
    }
    at += 8 + len + (len & 1);
  }
  return 0;
}

Mix_Chunk *ZIBO_LoadWAVMem(const unsigned char *data, int size) {
  if (!wav_usable(data, size)) return nullptr;
  SDL_RWops *rw = SDL_RWFromConstMem(data, size);
  Mix_Chunk *chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  return chunk;
}

Mix_Chunk *ZIBO_LoadWAV(const char *name) {
  int size = 0;
  unsigned char *data = loadKSAFile(1, sound_entry_name(name), "wav", &size);
  if (!data) return nullptr;
  Mix_Chunk *chunk = ZIBO_LoadWAVMem(data, size);
  free(data);
  return chunk;
}

void apply_sound_volume(void) { Mix_Volume(-1, limit_on ? mix_channel_volume(sound_volume) : sound_volume); }

int module_usable(unsigned char *data, int32_t size) {
  static const char *const tags[] = {"M.K.", "M!K!", "M&K!", "N.T.", "FLT4", "FLT8", "4CHN",
                                     "5CHN", "6CHN", "7CHN", "8CHN", "CD81", "OKTA", "OCTA"};
  if (!data || size < MOD_HEADER_BYTES) return 0;
  bool tagged = false;
  for (const char *t : tags) tagged |= memcmp(data + 1080, t, 4) == 0;
  if (!tagged) return 0;
  // 31 sample headers of 30 bytes from byte 20: fine tune 0 to 15, volume 0 to 64.
  for (int k = 0; k < 31; k++) {
    const unsigned char *h = data + 20 + 30 * k;
    if (h[24] > 15 || h[25] > 64) return 0;
  }
  if (data[950] < 1 || data[950] > 128) return 0;
  for (int k = 0; k < data[950]; k++)
    if (data[952 + k] > 127) return 0;
  // The song title and sample names are free text the game never shows; blanked, they
  // cannot look like another format's header to libmodplug's format detection.
  memset(data, 0, 20);
  for (int k = 0; k < 31; k++) memset(data + 20 + 30 * k, 0, 22);
  return 1;
}

void play_sfx(int idx) {
  static int channel = 0;
  plat_trace("sfx %d", idx);
  if (!audio_open || idx < 0 || idx >= SFX_COUNT) return;
  channel = (channel + 1) % 8;
  Mix_Chunk *chunk = sfxs[idx];
  if (idx == SFX_WALK) {
    if (step_chunks[step_next]) chunk = step_chunks[step_next];
    step_next = (step_next + 1) % STEP_VARIANTS;
  }
  if (chunk) Mix_PlayChannelTimed(channel, chunk, 0, -1);
}

unsigned char *LoadBuffer(const char *name, int32_t *len) {
  int size = 0;
  unsigned char *data = loadKSAFile(1, sound_entry_name(name), "mod", &size);
  *len = data ? size : 0;
  return data;
}

void load_music(int idx) {
  if (idx < 0 || idx >= MUSIC_COUNT || music[idx]) return;
  music[idx] = LoadBuffer(mus_names[idx], &musiclength[idx]);
  if (!music[idx]) printf("Failed with %s\n", SDL_GetError());
}

void play_music(int idx, int loops) {
  plat_trace("music %d %d", idx, loops);
  if (!audio_open || idx < 0 || idx >= MUSIC_COUNT) return;
  load_music(idx);
  SDL_LockAudio();
  unload_locked();
  SDL_UnlockAudio();
  // No hook is installed now, so the audio thread does not touch these.
  mpLoops = loops;
  apply_mp_settings();
  if (!music[idx] || !module_usable(music[idx], musiclength[idx])) return;
  music_file = ModPlug_Load(music[idx], musiclength[idx]);
  if (!music_file) return;
  master_pct = music_volume;
  ModPlug_SetMasterVolume(music_file, mp_master_volume(music_volume));
  ModPlug_Seek(music_file, 0);
  restart_clock();
  set_hook(1);
}

void stop_music(void) {
  if (!audio_open) return;
  SDL_LockAudio();
  unload_locked();
  SDL_UnlockAudio();
}

void resume_music(void) {
  if (!audio_open) return;
  SDL_LockAudio();
  if (music_file && !hooked) {
    restart_clock();
    set_hook(1);
  }
  SDL_UnlockAudio();
}

void MP_StopMusic(void) { stop_music(); }
void MP_ResumeMusic(void) { resume_music(); }

void MP_PauseMusic(void) {
  if (!audio_open) return;
  SDL_LockAudio();
  if (music_file) set_hook(0);
  SDL_UnlockAudio();
}

int MP_PlayingMusic(void) {
  if (!audio_open) return 0;
  SDL_LockAudio();
  int playing = music_file != nullptr;
  SDL_UnlockAudio();
  return playing;
}

void MP_VolumeMusic(int percent) {
  if (!audio_open) return;
  SDL_LockAudio();
  if (music_file) {
    master_pct = percent;
    ModPlug_SetMasterVolume(music_file, mp_master_volume(percent));
  }
  SDL_UnlockAudio();
}

void MP_HookMusic(void *udata, Uint8 *stream, int len) {
  ModPlugFile *mod = (ModPlugFile *)udata;
  if (!mod || mod != music_file) {
    memset(stream, 0, len);
    return;
  }
  int got = read_module(mod, stream, len);
  while (got < len) {
    // End of the module: count the play, then repeat or release it.
    if (mpLoops > 0) mpLoops--;
    if (mpLoops == 0) {
      memset(stream + got, 0, len - got);
      unload_locked();
      return;
    }
    // Continue from the start in this same buffer, right where the sound of the last play
    // ended: libmodplug closes a song with a short fade and then silence, a gap otherwise.
    got = end_of_sound(stream, got);
    ModPlug_Seek(mod, 0);
    int more = read_module(mod, stream + got, len - got);
    if (more <= 0) {
      memset(stream + got, 0, len - got);
      break;
    }
    got += more;
  }
  // libmodplug's smallest master volume is still faintly audible.
  if (master_pct <= 0) memset(stream, 0, len);
}

void sound_frame(void) {
  uint32_t now = plat_ticks();
  tick_rest += (uint64_t)(uint32_t)(now - last_tick) * AUDIO_RATE;
  last_tick = now;
  uint64_t frames = tick_rest / 1000;
  tick_rest -= frames * 1000;
  if (!audio_open) return;
  while (frames > 0 && hooked && music_file) {
    size_t n = frames < sizeof render_buf / FRAME_BYTES ? (size_t)frames : sizeof render_buf / FRAME_BYTES;
    MP_HookMusic(music_file, render_buf, (int)(n * FRAME_BYTES));
    write_audio_out(render_buf, n * FRAME_BYTES);
    frames -= n;
  }
  if (audio_out) fflush(audio_out);
}

void destroy_sound(void) {
  if (!audio_open) return;
  stop_music();
  for (int i = 0; i < MUSIC_COUNT; i++) {
    free(music[i]);
    music[i] = nullptr;
    musiclength[i] = 0;
  }
  free_step_variants();
  for (int i = 0; i < SFX_COUNT; i++) {
    if (sfxs[i]) Mix_FreeChunk(sfxs[i]);
    sfxs[i] = nullptr;
  }
  if (plat_scripted()) plat_set_frame_hook(nullptr);
  Mix_SetPostMix(nullptr, nullptr);
  limit_on = 0;
  Mix_CloseAudio();
  audio_open = 0;
  if (audio_out) {
    fclose(audio_out);
    audio_out = nullptr;
  }
}
