// zibo_soak: a seeded random player that drives the real game in script mode for a given
// number of frames through every screen, with the game's archives or with damaged copies,
// and checks that it never crashes, that its resident memory stays flat after warm-up
// and that zibo.cfg and zibo.hi are valid at the end.
//
// The game can end before the frames are used up (the menu's EXIT, or a quit from the
// pause menu path); the player then starts it again in the same folder, so the settings
// and highscores written by one session are read by the next.
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "io/io.h"

namespace {

struct Options {
  long frames = 50000;
  unsigned seed = 1;
  bool damaged = false;
  bool verbose = false;
  bool memory_check = true;
  std::string game, data, work;
};

// Warm-up: memory is compared from this frame of a session on.
const long WARM_FRAMES = 10000;
const long MAX_GROWTH_KB = 1024;
// Frames of one long session at most.
const long LONG_SESSION = 250000;

std::mt19937 rng;
int pick(int n) { return (int)(rng() % (unsigned)n); }

// One stretch of the random player: a few script lines, about `frames` frames long.
// Weighted so every screen is reached: directions held for play and menus, ACTION and
// PAUSE, letters and deletes for the password and name entry, clicks anywhere, the
// joystick, and now and then the shift + x warp chord. In a long session (`stay`) the
// player never presses ACTION, PAUSE or buttons, so it never gets back to the menu.
std::string step(long *frames, bool stay) {
  static const char *const dirs[4] = {"up", "down", "left", "right"};
  static const char *const hats[9] = {"up",     "down",      "left",     "right",   "upright",
                                      "upleft", "downright", "downleft", "centered"};
  std::ostringstream s;
  int w = 1 + pick(8);
  int r = pick(100);
  // ACTION and PAUSE open the pause menu during play, whose choices lead back to the
  // menu; clicks confirm the outcome screens instead (and steer the robot in play).
  if (stay && ((r >= 42 && r < 59) || (r >= 81 && r < 85))) r = 71 + pick(10);
  if (r < 30) {
    const char *d = dirs[pick(4)];
    w = 1 + pick(30);
    s << "hold " << d << "\nwait " << w << "\nrelease " << d << "\n";
  } else if (r < 42) {
    s << "key " << dirs[pick(4)] << "\nwait " << w << "\n";
  } else if (r < 55) {
    s << "key return\nwait " << w << "\n";
  } else if (r < 59) {
    s << "key d\nwait " << w << "\n";
  } else if (r < 69) {
    char c = (char)('a' + pick(26));
    if (stay && c == 'd') c = 'e';
    s << "key " << c << "\nwait " << w << "\n";
  } else if (r < 71) {
    s << "key " << (pick(2) ? "backspace" : "delete") << "\nwait " << w << "\n";
  } else if (r < 81) {
    s << "click " << pick(320) << " " << pick(240) << "\nwait " << w << "\n";
  } else if (r < 85) {
    s << "button " << pick(8) << "\nwait " << w << "\n";
  } else if (r < 88) {
    s << "hat " << hats[pick(9)] << "\nwait " << w << "\nhat centered\n";
  } else if (r < 90) {
    s << "axis " << pick(2) << " " << (pick(65536) - 32768) << "\nwait " << w << "\naxis 0 0\naxis 1 0\n";
  } else if (r < 91) {
    s << "hold left shift\nkey x\nrelease left shift\nwait " << w << "\n";
  } else {
    w = 5 + pick(60);
    s << "wait " << w << "\n";
  }
  *frames += w;
  return s.str();
}

// Script lines from the start of the game to the password screen, entering word.
std::string to_password(const char *word, long *frames) {
  std::ostringstream s;
  s << "wait 196\nkey return\nwait 20\nkey down\nwait 6\nkey down\nwait 6\nkey return\nwait 10\n";
  for (const char *c = word; *c; c++) s << "key " << *c << "\nwait 3\n";
  s << "key return\nwait 60\n";
  *frames += 196 + 20 + 6 + 6 + 10 + 3 * 4 + 60;
  return s.str();
}

bool copy_file(const std::string &from, const std::string &to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
  return in && out;
}

std::vector<unsigned char> read_all(const std::string &path) {
  std::vector<unsigned char> b;
  io_read_file(path, &b);
  return b;
}

// Damaged archives: bytes flipped past each table, and the sound archive cut short.
void damage(const std::string &path, bool cut) {
  std::vector<unsigned char> b = read_all(path);
  if (b.size() < 8) return;
  size_t table = 4 + 44 * ((size_t)b[3] + 1);
  for (int i = 0; i < 64 && b.size() > table + 1; i++)
    b[table + rng() % (b.size() - table)] ^= (unsigned char)(1 + pick(255));
  if (cut) b.resize(b.size() * 4 / 5);
  std::ofstream(path, std::ios::binary).write((const char *)b.data(), (std::streamsize)b.size());
}

long rss_kb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return atol(line.c_str() + 6);
  return -1;
}

// Frame number of the trace's last line (the game logs events with their frame).
long last_traced_frame(const std::string &path) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return 0;
  fseek(f, 0, SEEK_END);
  long len = ftell(f);
  long from = len > 256 ? len - 256 : 0;
  fseek(f, from, SEEK_SET);
  char buf[257];
  size_t n = fread(buf, 1, 256, f);
  fclose(f);
  buf[n] = 0;
  while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r')) buf[--n] = 0;
  char *line = strrchr(buf, '\n');
  return atol(line ? line + 1 : buf);
}

// Frame of the trace's last visit to the settings or controls screens, -1 when none: leaving
// them may open a new display mode, whose surfaces are memory the game rightly keeps.
long last_settings_frame(const std::string &path) {
  std::ifstream in(path);
  std::string line;
  long frame = -1;
  while (std::getline(in, line)) {
    size_t sp = line.find(' ');
    if (sp == std::string::npos) continue;
    if (line.compare(sp + 1, 15, "screen settings") == 0 || line.compare(sp + 1, 15, "screen controls") == 0)
      frame = atol(line.c_str());
  }
  return frame;
}

double now_s(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

struct Session {
  long frames = 0;    // frames the game ran
  long peak_kb = 0;   // highest resident memory seen
  long warm_kb = -1;  // memory floor just after warm-up (-1: the session ended before)
  long end_kb = -1;   // memory floor at the end of the session
  int status = 0;     // exit status, or 128 + signal
};

// Memory is compared by its floor (the least resident memory over a stretch of frames)
// right after warm-up and at the end: a music module being loaded or not moves the peak
// by more than a leak of a kilobyte per frame would in a short run, but not the floor.
// Warm-up lasts until a last visit to the settings is over too (from frame `settled`).
void memory_floors(const std::vector<std::pair<long, long>> &samples, long frames, long settled, Session *s) {
  if (frames < 2 * WARM_FRAMES) return;
  long span = frames / 10 > 2000 ? frames / 10 : 2000;
  long warm = settled > WARM_FRAMES ? settled : WARM_FRAMES;
  if (warm + span > frames - span) return;  // too little play after it to tell
  for (const auto &p : samples) {
    if (p.first >= warm && p.first < warm + span && (s->warm_kb < 0 || p.second < s->warm_kb)) s->warm_kb = p.second;
    if (p.first >= frames - span && (s->end_kb < 0 || p.second < s->end_kb)) s->end_kb = p.second;
  }
  if (s->warm_kb < 0 || s->end_kb < 0) s->warm_kb = s->end_kb = -1;
}

Session run_session(const Options &o, const std::string &script_path) {
  Session s;
  std::string trace = o.work + "/trace.txt";
  unlink(trace.c_str());
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(o.work.c_str()) != 0) _exit(120);
    setenv("ZIBO_SCRIPT", script_path.c_str(), 1);
    setenv("ZIBO_TRACE", trace.c_str(), 1);
    setenv("ZIBO_SEED", std::to_string(o.seed).c_str(), 1);
    if (!freopen("/dev/null", "w", stdout)) _exit(121);
    execl(o.game.c_str(), o.game.c_str(), (char *)nullptr);
    _exit(122);
  }
  int status = 0;
  // (frame, kB): each sample is put at the last frame the trace shows by then, so the time
  // the game spends loading its archives before its first frame never counts as play.
  std::vector<std::pair<long, long>> samples;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    long kb = rss_kb(pid);
    if (kb > s.peak_kb) s.peak_kb = kb;
    if (kb > 0) samples.push_back({last_traced_frame(trace), kb});
    usleep(20000);
  }
  s.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  s.frames = last_traced_frame(trace);
  memory_floors(samples, s.frames, last_settings_frame(trace) + 1, &s);
  return s;
}

// zibo.cfg: every line key=value, the settings the game writes each once, in range.
bool config_valid(const std::string &path, std::string *why) {
  std::ifstream in(path);
  if (!in) return *why = "zibo.cfg missing", false;
  static const char *const keys[] = {"mus_volume", "sfx_volume", "gfx_scheme", "last_pw", "k_up", "j_up", "gfxmode"};
  int seen[7] = {0};
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) return *why = "zibo.cfg line without key=value: " + line, false;
    std::string k = line.substr(0, eq), v = line.substr(eq + 1);
    for (int i = 0; i < 7; i++)
      if (k == keys[i]) seen[i]++;
    if ((k == "mus_volume" || k == "sfx_volume") && (atoi(v.c_str()) < 0 || atoi(v.c_str()) > 100))
      return *why = "zibo.cfg volume out of range: " + line, false;
    if (k == "gfx_scheme" && (v.size() != 1 || v[0] < '0' || v[0] > '2'))
      return *why = "zibo.cfg theme: " + line, false;
  }
  for (int i = 0; i < 7; i++)
    if (seen[i] != 1)
      return *why = std::string("zibo.cfg has ") + keys[i] + " " + std::to_string(seen[i]) + " times", false;
  return true;
}

// zibo.hi: 66 bytes, six scores from best to worst, six terminated names.
bool highscores_valid(const std::string &path, std::string *why) {
  std::vector<unsigned char> b = read_all(path);
  if (b.size() != 66) return *why = "zibo.hi is " + std::to_string(b.size()) + " bytes", false;
  int32_t prev = INT32_MAX;
  for (int k = 0; k < 6; k++) {
    int32_t v = (int32_t)((uint32_t)b[4 * k] | (uint32_t)b[4 * k + 1] << 8 | (uint32_t)b[4 * k + 2] << 16 |
                          (uint32_t)b[4 * k + 3] << 24);
    if (v > prev) return *why = "zibo.hi scores out of order", false;
    prev = v;
    if (memchr(&b[24 + 7 * k], 0, 7) == nullptr) return *why = "zibo.hi name without its end", false;
  }
  return true;
}

int usage(void) {
  fprintf(stderr,
          "usage: zibo_soak --game ZIBO --data DATA_DIR --work DIR [--frames N] [--seed S] [--damaged] [--verbose]\n   "
          "              [--no-memory-check]\n"
          "Drives the game with a seeded random player for N frames (default 50000).\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    auto next = [&](void) -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
    const char *v = nullptr;
    if (a == "--damaged") {
      o.damaged = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--no-memory-check") {
      // A sanitizer build keeps freed memory aside, so its resident memory grows by
      // design; its leak checker covers leaks instead.
      o.memory_check = false;
    } else if ((a == "--frames" || a == "--seed" || a == "--game" || a == "--data" || a == "--work") && (v = next())) {
      if (a == "--frames") o.frames = atol(v);
      if (a == "--seed") o.seed = (unsigned)strtoul(v, nullptr, 10);
      if (a == "--game") o.game = v;
      if (a == "--data") o.data = v;
      if (a == "--work") o.work = v;
    } else {
      return usage();
    }
  }
  if (o.game.empty() || o.data.empty() || o.work.empty() || o.frames < 1) return usage();
  rng.seed(o.seed);
  mkdir(o.work.c_str(), 0755);
  // The game runs in the work folder: every path made absolute first.
  for (std::string *p : {&o.game, &o.data, &o.work}) {
    char *abs = realpath(p->c_str(), nullptr);
    if (!abs) {
      fprintf(stderr, "zibo_soak: no such file: %s\n", p->c_str());
      return 2;
    }
    *p = abs;
    free(abs);
  }

  // A fresh folder with its own copy of the archives.
  std::string data = o.work + "/data";
  mkdir(data.c_str(), 0755);
  unlink((o.work + "/zibo.cfg").c_str());
  unlink((o.work + "/zibo.hi").c_str());
  for (const char *a : {"gfx", "sfx", "maps"}) {
    std::string to = data + "/" + a + ".ksa";
    if (!copy_file(o.data + "/" + a + ".ksa", to)) {
      fprintf(stderr, "zibo_soak: cannot copy %s/%s.ksa\n", o.data.c_str(), a);
      return 2;
    }
    if (o.damaged) damage(to, strcmp(a, "sfx") == 0);
  }

  long total = 0, peak_kb = 0, worst_growth_kb = 0, longest = 0, long_frames = 0, roam_frames = 0;
  int sessions = 0;
  bool ok = true;
  double t0 = now_s();
  std::string script_path = o.work + "/script.txt";
  while (total < o.frames && ok) {
    // The rest of the run as one script; the game may leave earlier.
    std::ofstream script(script_path);
    long planned = 0, want = o.frames - total;
    // Half the frames go to long sessions: lives never lost (the keep-lives word), a game
    // started from the menu and played on without pausing, so memory can be watched over
    // a long run. The rest roam every screen and end when the player picks EXIT.
    bool stay = long_frames <= roam_frames;
    if (stay) {
      long cap = o.frames / 4 > 2 * WARM_FRAMES ? o.frames / 4 : 2 * WARM_FRAMES;
      if (cap > LONG_SESSION) cap = LONG_SESSION;
      if (want > cap) want = cap;
      script << to_password("plom", &planned) << "key up\nwait 6\nkey up\nwait 6\nkey return\nwait 10\n";
      planned += 22;
    } else if (pick(2)) {
      static const char *const words[5] = {"kveb", "twiq", "rufd", "wozn", "plom"};
      script << to_password(words[pick(5)], &planned) << "key return\nwait 10\n";
      planned += 10;
    }
    script << "wait " << pick(3) << "\n";
    while (planned < want) script << step(&planned, stay);
    script.close();
    Session s = run_session(o, script_path);
    sessions++;
    if (o.verbose) {
      // How the session ended: its last events.
      fprintf(stderr,
              "session %d: %ld frames, status %d, RSS peak %ld kB, floor after warm-up %ld kB, at the end %ld kB\n",
              sessions, s.frames, s.status, s.peak_kb, s.warm_kb, s.end_kb);
      std::string cmd = "grep -v ' sfx ' '" + o.work + "/trace.txt' | tail -n 4 >&2";
      if (system(cmd.c_str()) != 0) {
      }
    }
    total += s.frames > 0 ? s.frames : 1;
    (stay ? long_frames : roam_frames) += s.frames > 0 ? s.frames : 1;
    if (s.peak_kb > peak_kb) peak_kb = s.peak_kb;
    if (s.frames > longest) longest = s.frames;
    if (s.warm_kb >= 0 && s.end_kb - s.warm_kb > worst_growth_kb) worst_growth_kb = s.end_kb - s.warm_kb;
    // Exit 1 is the game's own stop for an archive it cannot read at all.
    if (s.status != 0 && !(o.damaged && s.status == 1)) {
      fprintf(stderr, "zibo_soak: session %d ended with status %d after %ld frames\n", sessions, s.status, s.frames);
      ok = false;
    }
    if (o.damaged && s.status == 1) break;
  }
  double secs = now_s() - t0;
  std::string why;
  if (ok && o.memory_check && worst_growth_kb >= MAX_GROWTH_KB) {
    fprintf(stderr, "zibo_soak: resident memory grew by %ld kB after warm-up\n", worst_growth_kb);
    ok = false;
  }
  if (ok && access((o.work + "/zibo.cfg").c_str(), F_OK) == 0 && !config_valid(o.work + "/zibo.cfg", &why)) ok = false;
  if (ok && access((o.work + "/zibo.hi").c_str(), F_OK) == 0 && !highscores_valid(o.work + "/zibo.hi", &why))
    ok = false;
  if (!o.damaged && ok &&
      (access((o.work + "/zibo.cfg").c_str(), F_OK) != 0 || access((o.work + "/zibo.hi").c_str(), F_OK) != 0)) {
    why = "zibo.cfg or zibo.hi not written";
    ok = false;
  }
  if (!why.empty()) fprintf(stderr, "zibo_soak: %s\n", why.c_str());
  printf(
      "soak%s seed %u: %ld frames in %d sessions (longest %ld), %.1f s, %.0f frames/s, peak RSS %ld kB, "
      "growth after warm-up %ld kB: %s\n",
      o.damaged ? " (damaged archives)" : "", o.seed, total, sessions, longest, secs, total / (secs > 0 ? secs : 1),
      peak_kb, worst_growth_kb, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
