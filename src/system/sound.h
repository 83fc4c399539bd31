// Sound effects (WAV chunks on eight mixer channels) and tracker-module music rendered by
// libmodplug through SDL_mixer's music hook.
#ifndef ZIBO_SOUND_H
#define ZIBO_SOUND_H

#include <SDL/SDL_mixer.h>
#include <libmodplug/modplug.h>
#include <stdint.h>

#include "system/mpsettings.h"
#include "system/sound_ids.h"

#define MUSIC_TITLE_COUNT 9

extern int32_t music_volume;  // music loudness in percent (default 100)
extern int32_t sound_volume;  // effect loudness in percent (default 80)

extern const char *mus_names[MUSIC_COUNT];         // "sfx/menu" .. "sfx/intro"
extern const char *mus_titles[MUSIC_TITLE_COUNT];  // display titles of music 0 to 8
extern const char *snd_names[SFX_COUNT];           // "sfx/alarm" .. "sfx/walk"

extern unsigned char *music[MUSIC_COUNT];  // cached raw module data, null until loaded
extern int32_t musiclength[MUSIC_COUNT];   // byte counts beside them
extern ModPlugFile *music_file;            // the loaded module, or null
extern int32_t mpLoops;                    // plays left: <0 forever, 0 ends after this one
extern Mix_Chunk *sfxs[SFX_COUNT];         // decoded effects, null when missing

// The step plays on every move: each step takes the next of these playback-rate factors
// (copies made at start), so a walk never hammers one identical sound.
#define STEP_VARIANTS 5
extern const double step_pitch[STEP_VARIANTS];
extern Mix_Chunk *step_chunks[STEP_VARIANTS];  // [0] is sfxs[SFX_WALK]; null when missing

// Plays `frames` frames of interleaved 16-bit `in` (`chans` channels) `factor` times
// faster by linear interpolation into `out`, which holds frames / factor + 1 frames;
// returns the frames written.
size_t resample_pcm16(const int16_t *in, size_t frames, int chans, double factor, int16_t *out);

// Opens the audio device, loads every effect and the intro jingle. On a device failure it
// prints the error and leaves the game running silently.
void init_sound(void);
// 1 while the audio device is open.
int sound_available(void);
// Decodes the effect of a table name from the sound archive; null on failure.
Mix_Chunk *ZIBO_LoadWAV(const char *name);
// Sets every effect channel's loudness to sound_volume.
void apply_sound_volume(void);
// An effect from WAV bytes in memory (ZIBO_LoadWAV's decoder); null unless wav_usable.
Mix_Chunk *ZIBO_LoadWAVMem(const unsigned char *data, int size);
// 1 for a RIFF WAVE of 8- or 16-bit PCM, mono or stereo, whose every chunk (the sound
// data included) lies inside the size bytes: nothing else reaches SDL_mixer.
int wav_usable(const unsigned char *data, int size);
#define MOD_HEADER_BYTES 1084  // a ProTracker header up to its four-byte tag
// 1 for a ProTracker-family module (a 4 to 8 channel tag at byte 1080, sane sample
// headers and order list); blanks its title and sample names in place. Nothing else
// reaches libmodplug.
int module_usable(unsigned char *data, int32_t size);
// Plays effect idx (0..10) once on the next of the eight channels.
void play_sfx(int idx);
// Stops the current music and starts music idx (0..11); loops: <0 forever, N>0 N plays.
void play_music(int idx, int loops);
// Stops and releases the current music; nothing when none is loaded.
void stop_music(void);
// Hooks the current module into the mixer again, continuing where it stands.
void resume_music(void);
// 1 while a module is loaded; turns 0 by itself after the last play.
int MP_PlayingMusic(void);
// Sets the current module's loudness to percent without changing music_volume.
void MP_VolumeMusic(int percent);
// Mixer callback: renders the module into stream and applies the repetition rules.
void MP_HookMusic(void *udata, Uint8 *stream, int len);
void MP_StopMusic(void);    // same as stop_music
void MP_ResumeMusic(void);  // same as resume_music
// Removes the hook but keeps the module loaded, so resume_music continues it.
void MP_PauseMusic(void);
// Fills the cache entry of music idx from the archive; prints "Failed with %s" on failure.
void load_music(int idx);
// Raw module data of a table name from the sound archive (malloc'd), length in *len.
unsigned char *LoadBuffer(const char *name, int32_t *len);
// Releases the music, the cache, the effects, and closes the audio device.
void destroy_sound(void);

// libmodplug master volume for a percentage: p * 362 / 100 (100 % is 3 dB over unity).
int mp_master_volume(int percent);
// Archive entry name of a table name: the part after its first '/' (or '\\').
const char *sound_entry_name(const char *name);
// Script mode: renders the music for the virtual time since the last call (the frame hook).
void sound_frame(void);

// The final mix. Music and effects are summed 6 dB down (halved in the live music hook and
// in the channel volumes), so SDL_mixer's 16-bit sum has room where sounds pile up; the
// post-mix limiter restores the level and holds every peak under -1 dBFS, looking 2 ms
// ahead and releasing over about 50 ms. Fixed buffers: nothing is allocated per block.
#define MIX_HEADROOM 2       // the sum is mixed at 1 / MIX_HEADROOM
#define LIMIT_CEILING 29204  // -1 dBFS
#define LIMIT_MAX_DELAY 128  // frames of look-ahead room (2 ms up to 64 kHz)
// Clears the limiter for a stereo stream at rate Hz; its output lags by limiter_delay().
void limiter_reset(int rate);
int limiter_delay(void);
// Restores the level of `frames` interleaved stereo frames mixed at 1 / MIX_HEADROOM and
// limits them in place; blocks of any size join seamlessly.
void limiter_run(Sint16 *stream, int frames);
// Gain the limiter applied to the last frame it wrote (1 when nothing was held down).
double limiter_gain(void);
// SDL_mixer's effect channel volume for an effect loudness in percent (with the headroom).
int mix_channel_volume(int percent);
// Mix_SetPostMix callback: the limiter over each output buffer.
void mix_postmix(void *udata, Uint8 *stream, int len);

#endif
