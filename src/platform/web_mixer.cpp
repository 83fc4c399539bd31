// Browser back end, sound: the SDL_mixer calls the game makes, mixed in the page's audio
// callback (web_audio_fill): the music hook first, then the effect channels on top, then
// the post-mix callback (the game's limiter), at 22050 Hz stereo as the game asks. The page calls in only between
// frames, on the one thread, so the audio lock has nothing to guard. Only the Emscripten build compiles this.
#ifdef __EMSCRIPTEN__
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <emscripten.h>
#include <stdlib.h>
#include <string.h>

#include "platform/web.h"

namespace {

// The one rate offered: Mix_OpenAudio refuses any other, and decode_wav resamples every WAV to it.
const int RATE = 22050;
const int MAX_CHANNELS = 32;

// A playing slot: a null chunk means the slot is free, at counts bytes already mixed (4 per stereo
// 16-bit frame), and volume runs 0 to MIX_MAX_VOLUME.
struct Channel {
  Mix_Chunk *chunk;
  Uint32 at;  // bytes played
  int volume;
};

int opened = 0;
int paused = 0;
// Only the first channel_count slots are played, searched or halted; Mix_AllocateChannels keeps it
// within MAX_CHANNELS.
int channel_count = 8;
Channel channels[MAX_CHANNELS];
void (*music_hook)(void *, Uint8 *, int) = nullptr;
void *music_arg = nullptr;
void (*post_mix)(void *, Uint8 *, int) = nullptr;
void *post_arg = nullptr;
// One slice of up to 4096 stereo frames; web_audio_fill cuts longer requests into slices of this
// size.
Sint16 mix_buf[2 * 4096];

Uint32 rd32(const Uint8 *p) { return (Uint32)p[0] | (Uint32)p[1] << 8 | (Uint32)p[2] << 16 | (Uint32)p[3] << 24; }
Uint16 rd16(const Uint8 *p) { return (Uint16)(p[0] | p[1] << 8); }

// One input sample of a PCM frame as signed 16 bits.
int sample_at(const Uint8 *data, int bits, int channels, long frame, int ch) {
  // A mono source reads channel 0 for both sides. An 8-bit sample is unsigned around 128, so 255
  // becomes (255 - 128) << 8 = 32512 and 0 becomes -32768.
  const Uint8 *p = data + (frame * channels + (ch < channels ? ch : 0)) * (bits / 8);
  return bits == 8 ? ((int)p[0] - 128) << 8 : (Sint16)rd16(p);
}

// Plain PCM WAV to 22050 Hz stereo 16-bit, resampled by nearest frame.
Mix_Chunk *decode_wav(const Uint8 *d, long size) {
  if (size < 12 || memcmp(d, "RIFF", 4) != 0 || memcmp(d + 8, "WAVE", 4) != 0) return nullptr;
  int format = 0, channels = 0, bits = 0;
  Uint32 rate = 0;
  long at = 12;
  // Each chunk is a 4-byte id, a 4-byte little-endian length and its body; a length running past
  // the data refuses the file.
  while (at + 8 <= size) {
    const Uint8 *c = d + at;
    long len = (long)rd32(c + 4);
    if (len < 0 || at + 8 + len > size) return nullptr;
    // The fmt chunk must come before data: a data chunk met first still sees format 0 and fails.
    if (!memcmp(c, "fmt ", 4) && len >= 16) {
      format = rd16(c + 8);
      channels = rd16(c + 10);
      rate = rd32(c + 12);
      bits = rd16(c + 22);
    } else if (!memcmp(c, "data", 4)) {
      if (format != 1 || channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate < 1000 || rate > 96000)
        return nullptr;
      long in_frames = len / (channels * bits / 8);
      // A 44100 Hz source of 1000 frames gives 500 output frames; output frame f then reads source
      // frame 2f, with no filtering.
      long out_frames = (long)((long long)in_frames * RATE / rate);
      Mix_Chunk *chunk = (Mix_Chunk *)calloc(1, sizeof *chunk);
      // At least 4 bytes are allocated, so an empty data chunk still yields a valid buffer with
      // alen 0.
      Sint16 *out = (Sint16 *)malloc((size_t)(out_frames > 0 ? out_frames : 1) * 4);
      if (!chunk || !out) {
        free(chunk);
        free(out);
        return nullptr;
      }
      for (long f = 0; f < out_frames; f++) {
        long src = (long)((long long)f * rate / RATE);
        out[2 * f] = (Sint16)sample_at(c + 8, bits, channels, src, 0);
        out[2 * f + 1] = (Sint16)sample_at(c + 8, bits, channels, src, 1);
      }
      // allocated tells Mix_FreeChunk that abuf belongs to the chunk.
      chunk->allocated = 1;
      chunk->abuf = (Uint8 *)out;
      chunk->alen = (Uint32)(out_frames * 4);
      chunk->volume = MIX_MAX_VOLUME;
      return chunk;
    }
    // An odd-length body carries a pad byte, so the next chunk starts at 8 + len rounded up to
    // even.
    at += 8 + len + (len & 1);
  }
  return nullptr;
}

int clamp16(int v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

}  // namespace

extern "C" {

int Mix_OpenAudio(int frequency, Uint16 format, int chans, int) {
  if (frequency != RATE || format != AUDIO_S16LSB || chans != 2) {
    SDL_SetError("Only 22050 Hz 16-bit stereo is offered");
    return -1;
  }
  // Every slot is free and at full volume; the page's ziboAudioOpen hook, if defined, learns the
  // rate.
  memset(channels, 0, sizeof channels);
  for (Channel &c : channels) c.volume = MIX_MAX_VOLUME;
  opened = 1;
  EM_ASM(
      {
        if (Module.ziboAudioOpen) Module.ziboAudioOpen($0);
      },
      RATE);
  return 0;
}

void Mix_CloseAudio(void) {
  // Channels keep their chunks, but while closed the fill writes silence and nothing new starts.
  opened = 0;
  music_hook = nullptr;
  post_mix = nullptr;
}

int Mix_QuerySpec(int *frequency, Uint16 *format, int *chans) {
  if (!opened) return 0;
  if (frequency) *frequency = RATE;
  if (format) *format = AUDIO_S16LSB;
  if (chans) *chans = 2;
  return 1;
}

int Mix_AllocateChannels(int n) {
  if (n >= 0) channel_count = n < MAX_CHANNELS ? n : MAX_CHANNELS;
  return channel_count;
}

int Mix_Volume(int channel, int volume) {
  if (volume > MIX_MAX_VOLUME) volume = MIX_MAX_VOLUME;
  // Channel -1 sets every allocated channel and returns their average: volumes 128 and 64 give 96.
  if (channel < 0) {
    int sum = 0;
    for (int i = 0; i < channel_count; i++) {
      if (volume >= 0) channels[i].volume = volume;
      sum += channels[i].volume;
    }
    return channel_count ? sum / channel_count : 0;
  }
  if (channel >= MAX_CHANNELS) return 0;
  int old = channels[channel].volume;
  if (volume >= 0) channels[channel].volume = volume;
  return old;
}

// Stores nothing; the music hook's samples are mixed unscaled.
int Mix_VolumeMusic(int volume) { return volume; }

Mix_Chunk *Mix_LoadWAV_RW(SDL_RWops *rw, int freesrc) {
  if (!rw) return nullptr;
  int start = rw->seek(rw, 0, SEEK_CUR);
  int end = rw->seek(rw, 0, SEEK_END);
  rw->seek(rw, start, SEEK_SET);
  long size = end - start;
  Uint8 *data = size > 0 ? (Uint8 *)malloc((size_t)size) : nullptr;
  Mix_Chunk *chunk = nullptr;
  // The chunk owns its own resampled copy, so the raw bytes are freed either way; freesrc closes
  // the stream on failure too.
  if (data && rw->read(rw, data, 1, (int)size) == (int)size) chunk = decode_wav(data, size);
  free(data);
  if (freesrc) rw->close(rw);
  if (!chunk) SDL_SetError("Unsupported or broken WAV");
  return chunk;
}

void Mix_FreeChunk(Mix_Chunk *chunk) {
  if (!chunk) return;
  // Channels using the chunk are freed first, so the next fill never reads its released buffer.
  for (Channel &c : channels)
    if (c.chunk == chunk) c.chunk = nullptr;
  if (chunk->allocated) free(chunk->abuf);
  free(chunk);
}

int Mix_PlayChannelTimed(int channel, Mix_Chunk *chunk, int loops, int ticks) {
  (void)loops;
  (void)ticks;
  if (!chunk || !opened) return -1;
  // Channel -1 takes the lowest free slot; -1 when all are busy.
  if (channel < 0) {
    for (int i = 0; i < channel_count && channel < 0; i++)
      if (!channels[i].chunk) channel = i;
    if (channel < 0) return -1;
  }
  if (channel >= channel_count) return -1;
  // A busy channel is taken over; the chunk plays once from its first byte and the slot frees
  // itself when its end is mixed.
  channels[channel].chunk = chunk;
  channels[channel].at = 0;
  return channel;
}

int Mix_HaltChannel(int channel) {
  for (int i = 0; i < channel_count; i++)
    if (channel < 0 || channel == i) channels[i].chunk = nullptr;
  return 0;
}

int Mix_Playing(int channel) {
  int n = 0;
  for (int i = 0; i < channel_count; i++)
    if ((channel < 0 || channel == i) && channels[i].chunk) n++;
  return n;
}

void Mix_HookMusic(void (*fn)(void *, Uint8 *, int), void *arg) {
  music_hook = fn;
  music_arg = arg;
}

void Mix_SetPostMix(void (*fn)(void *, Uint8 *, int), void *arg) {
  post_mix = fn;
  post_arg = arg;
}

void SDL_LockAudio(void) {}

void SDL_UnlockAudio(void) {}

void SDL_PauseAudio(int on) { paused = on; }

EMSCRIPTEN_KEEPALIVE void web_audio_fill(float *left, float *right, int frames) {
  while (frames > 0) {
    int n = frames < 4096 ? frames : 4096;
    memset(mix_buf, 0, (size_t)n * 4);
    if (opened && !paused) {
      if (music_hook) music_hook(music_arg, (Uint8 *)mix_buf, n * 4);
      for (int i = 0; i < channel_count; i++) {
        Channel &c = channels[i];
        if (!c.chunk) continue;
        // Channel 64 on a chunk at 128 gives 64, so a sample of 20000 adds 10000.
        int vol = c.volume * c.chunk->volume / MIX_MAX_VOLUME;
        const Sint16 *in = (const Sint16 *)(c.chunk->abuf + c.at);
        int have = (int)((c.chunk->alen - c.at) / 4);
        int m = have < n ? have : n;
        // Clamped adding makes loud overlaps saturate at the 16-bit limits instead of wrapping.
        for (int k = 0; k < 2 * m; k++) mix_buf[k] = (Sint16)clamp16(mix_buf[k] + in[k] * vol / MIX_MAX_VOLUME);
        c.at += (Uint32)m * 4;
        if (c.at >= c.chunk->alen) c.chunk = nullptr;
      }
      if (post_mix) post_mix(post_arg, (Uint8 *)mix_buf, n * 4);
    }
    for (int k = 0; k < n; k++) {
      // Dividing by 32768 maps -32768 to -1.0 and 32767 to just under 1.0.
      left[k] = mix_buf[2 * k] / 32768.0f;
      right[k] = mix_buf[2 * k + 1] / 32768.0f;
    }
    left += n;
    right += n;
    frames -= n;
  }
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
