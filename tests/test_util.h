// Small helpers shared by the game's tests: temporary folders, archive building, SDL set-up.
#ifndef ZIBO_TEST_UTIL_H
#define ZIBO_TEST_UTIL_H

#include <SDL/SDL.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "system/sound_ids.h"

struct TestEntry {
  std::string name;                 // stored name field (up to 32 bytes, not NUL-terminated when 32)
  std::vector<unsigned char> data;  // unpacked content
};

// A fresh empty folder under $TMPDIR (or /tmp); the test process changes into it when
// `enter` is true.
// Every such folder is removed with its content when the test process exits.
std::string make_temp_dir(bool enter);
// A fresh folder to run the built game in: its data/ points at the build's archives.
std::string make_game_dir(void);

// One trace line: the frame it was written in and the rest of the line.
struct TraceLine {
  long frame;
  std::string text;
};
// The lines of a trace file (empty when missing).
std::vector<TraceLine> read_trace(const std::string &path);
// Texts (without frame numbers) of the trace lines of path that start with prefix.
std::vector<std::string> trace_events(const std::string &path, const std::string &prefix);
// Trace texts of an effect played and of a music started: "sfx 9", "music 9 -1".
std::string sfx_text(int idx);
std::string music_text(int idx, int loops);
// Whole content of a text file, empty when missing.
std::string read_text(const std::string &path);
// Writes a KSA archive of the entries to path (zlib-compressed, as the game reads it).
void write_archive(const std::string &path, const std::vector<TestEntry> &entries);
// Raw bytes of a file, empty when missing.
std::vector<unsigned char> read_bytes(const std::string &path);
void write_bytes(const std::string &path, const std::vector<unsigned char> &bytes);
// Starts SDL with the dummy video driver and a 320 x 240 16-bit screen in `screen`.
void start_dummy_video(void);
// A 16-bit 5-6-5 software surface filled with one colour.
SDL_Surface *make_surface(int w, int h, Uint16 fill);
Uint16 pixel_at(SDL_Surface *s, int x, int y);
void set_pixel(SDL_Surface *s, int x, int y, Uint16 value);
// Runs the built game with the environment assignments given, in dir; returns the exit status.
int run_game(const std::string &dir, const std::string &env, const std::string &args = "",
             std::string *output = nullptr);
// Runs a shell command with its error output joined to *output (when given); returns the exit status.
int run_command(const std::string &command, std::string *output);
std::string build_dir(void);
std::string source_dir(void);

// Shell prefix that starts a program of the build: the emulator (with a trailing space) in
// cross builds, empty otherwise.
#ifndef ZIBO_RUN_PREFIX
#define ZIBO_RUN_PREFIX ""
#endif

#endif
