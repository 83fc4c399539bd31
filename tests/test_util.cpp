/*
 * Test helpers: temporary folders that the process which made the first one deletes at exit,
 * reading and writing of files, traces and packed archives, a dummy SDL video setup, 16-bit
 * surface pixel access, and launching the built game through the shell.
 */
#include "test_util.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "io/io.h"
#include "io/ksa_write.h"
#include "platform/gfx.h"

std::string build_dir(void) { return ZIBO_BUILD_DIR; }
std::string source_dir(void) { return ZIBO_SOURCE_DIR; }

static std::vector<std::string> &temp_dirs(void) {
  static std::vector<std::string> dirs;
  return dirs;
}

// With FTW_DEPTH, nftw visits a folder's contents before the folder itself, so each folder is
// already empty when remove deletes it.
static int remove_entry(const char *path, const struct stat *, int, struct FTW *) { return remove(path); }

// Removes the folders made by make_temp_dir; symbolic links are removed, not followed.
static pid_t temp_owner = 0;
static void remove_temp_dirs(void) {
  if (getpid() != temp_owner) return;  // a forked child leaves them to its parent
  for (const std::string &d : temp_dirs()) nftw(d.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// mkdtemp fills in the XXXXXX; an unset or empty TMPDIR falls back to /tmp, and any failure aborts
// the test run.
std::string make_temp_dir(bool enter) {
  const char *root = getenv("TMPDIR");
  std::string tmpl = std::string(root && *root ? root : "/tmp") + "/zibo-test-XXXXXX";
  const char *dir = mkdtemp(&tmpl[0]);
  if (!dir) abort();
  // Cleanup is registered once, on the first folder, and records which process owns the folders.
  if (temp_dirs().empty()) {
    temp_owner = getpid();
    atexit(remove_temp_dirs);
  }
  temp_dirs().push_back(dir);
  if (enter && chdir(dir) != 0) abort();
  return dir;
}

std::string make_game_dir(void) {
  std::string dir = make_temp_dir(false);
  // The data folder is linked rather than copied; because cleanup walks with FTW_PHYS, it deletes
  // only the link and never the build's data.
  if (symlink((build_dir() + "/data").c_str(), (dir + "/data").c_str()) != 0) abort();
  return dir;
}

std::string read_text(const std::string &path) {
  std::string text;
  io_read_file(path, &text);
  return text;
}

// An empty prefix matches every line.
std::vector<std::string> trace_events(const std::string &path, const std::string &prefix) {
  std::vector<std::string> out;
  for (const TraceLine &l : read_trace(path))
    if (l.text.compare(0, prefix.size(), prefix) == 0) out.push_back(l.text);
  return out;
}

std::string sfx_text(int idx) { return "sfx " + std::to_string(idx); }

std::string music_text(int idx, int loops) { return "music " + std::to_string(idx) + " " + std::to_string(loops); }

std::vector<TraceLine> read_trace(const std::string &path) {
  std::vector<TraceLine> out;
  std::istringstream in(read_text(path));
  for (std::string l; std::getline(in, l);) {
    size_t sp = l.find(' ');
    // atol reads the number at the start of the line; a line without a space gets empty text.
    out.push_back({atol(l.c_str()), sp == std::string::npos ? "" : l.substr(sp + 1)});
  }
  return out;
}

void write_archive(const std::string &path, const std::vector<TestEntry> &entries) {
  std::vector<KsaItem> items;
  for (const TestEntry &e : entries) items.push_back({e.name, e.data});
  std::vector<unsigned char> out;
  if (!ksa_pack(items, Z_DEFAULT_COMPRESSION, &out, nullptr)) abort();
  write_bytes(path, out);
}

std::vector<unsigned char> read_bytes(const std::string &path) {
  std::vector<unsigned char> v;
  io_read_file(path, &v);
  return v;
}

void write_bytes(const std::string &path, const std::vector<unsigned char> &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) abort();
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

void start_dummy_video(void) {
  // Dummy drivers are set before SDL_Init, so no real display or audio device is needed.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_Init(SDL_INIT_VIDEO);
  zoom = 0;
  init_screen();
}

SDL_Surface *make_surface(int w, int h, Uint16 fill) {
  // The masks give RGB565; pixel_at and set_pixel assume these 16-bit pixels and step rows by
  // pitch in bytes.
  SDL_Surface *s = SDL_CreateRGBSurface(0, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
  SDL_FillRect(s, nullptr, fill);
  return s;
}

Uint16 pixel_at(SDL_Surface *s, int x, int y) { return ((Uint16 *)((Uint8 *)s->pixels + y * s->pitch))[x]; }

void set_pixel(SDL_Surface *s, int x, int y, Uint16 value) {
  ((Uint16 *)((Uint8 *)s->pixels + y * s->pitch))[x] = value;
}

int run_game(const std::string &dir, const std::string &env, const std::string &args, std::string *output) {
  // The folder and the binary path are single-quoted, but env and args are not, so the shell
  // splits them into words.
  return run_command("cd '" + dir + "' && env " + env + " " ZIBO_RUN_PREFIX "'" + build_dir() + "/zibo' " + args,
                     output);
}

// stderr is merged into the captured output.
int run_command(const std::string &command, std::string *output) { return io_run(command + " 2>&1", output); }
