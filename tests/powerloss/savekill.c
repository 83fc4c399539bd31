/* Preloaded into the game by the power-loss test: counts the calls that create, write,
 * flush, close or rename files and kills the process with SIGKILL at a chosen one, just
 * before it (ZIBO_KILL_AT=N) or just after it (ZIBO_KILL_AFTER=N). With neither set it
 * only counts, and writes the count to the file named by ZIBO_KILL_COUNT at exit. */
/* The interposed names must stay the plain ones, whatever the build sets for file offsets. */
#undef _FILE_OFFSET_BITS
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static long calls;
static long kill_before = -1, kill_after = -1;
static int ready;

static void report(void) {
  const char *path = getenv("ZIBO_KILL_COUNT");
  if (!path) return;
  char text[32];
  int n = snprintf(text, sizeof text, "%ld\n", calls);
  int (*real_open)(const char *, int, ...) = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open");
  ssize_t (*real_write)(int, const void *, size_t) = (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
  int fd = real_open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    if (real_write(fd, text, (size_t)n) < 0) {
    }
    close(fd);
  }
}

static void setup(void) {
  if (ready) return;
  ready = 1;
  const char *b = getenv("ZIBO_KILL_AT"), *a = getenv("ZIBO_KILL_AFTER");
  if (b) kill_before = atol(b);
  if (a) kill_after = atol(a);
  atexit(report);
}

/* One counted call: dies before it when asked. */
static void before(void) {
  setup();
  calls++;
  if (calls == kill_before) raise(SIGKILL);
}
static void after(void) {
  if (calls == kill_after) raise(SIGKILL);
}

#define REAL(name)                      \
  static __typeof__(name) *real_##name; \
  if (!real_##name) real_##name = (__typeof__(name) *)dlsym(RTLD_NEXT, #name)

static int writes_mode(const char *mode) {
  return mode && (strchr(mode, 'w') || strchr(mode, 'a') || strchr(mode, '+'));
}
static int opens_for_write(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0; }
/* Standard output and error are not files being saved. */
static int is_console(FILE *f) { return f == stdout || f == stderr; }

/* A wrapper that counts its call, unless `pass` holds for the arguments. */
#define WRAP(ret, name, params, args, pass) \
  ret name params {                         \
    REAL(name);                             \
    if (pass) return real_##name args;      \
    before();                               \
    ret r = real_##name args;               \
    after();                                \
    return r;                               \
  }

/* The creation mode that follows the flags of open and openat when they create. */
#define MODE_ARG(flags, m)       \
  mode_t m = 0;                  \
  if ((flags)&O_CREAT) {         \
    va_list ap;                  \
    va_start(ap, flags);         \
    m = (mode_t)va_arg(ap, int); \
    va_end(ap);                  \
  }

WRAP(FILE *, fopen, (const char *path, const char *mode), (path, mode), !writes_mode(mode))
FILE *fopen64(const char *path, const char *mode) { return fopen(path, mode); }

int open(const char *path, int flags, ...) {
  REAL(open);
  MODE_ARG(flags, m);
  if (!opens_for_write(flags)) return real_open(path, flags, m);
  before();
  int fd = real_open(path, flags, m);
  after();
  return fd;
}
int open64(const char *path, int flags, ...) {
  MODE_ARG(flags, m);
  return open(path, flags, m);
}
int openat(int dir, const char *path, int flags, ...) {
  REAL(openat);
  MODE_ARG(flags, m);
  if (!opens_for_write(flags)) return real_openat(dir, path, flags, m);
  before();
  int fd = real_openat(dir, path, flags, m);
  after();
  return fd;
}

WRAP(size_t, fwrite, (const void *p, size_t size, size_t n, FILE *f), (p, size, n, f), is_console(f))
WRAP(int, fputs, (const char *s, FILE *f), (s, f), is_console(f))
WRAP(int, fputc, (int c, FILE *f), (c, f), is_console(f))
WRAP(int, vfprintf, (FILE * f, const char *fmt, va_list ap), (f, fmt, ap), is_console(f))
int fprintf(FILE *f, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int r = vfprintf(f, fmt, ap);
  va_end(ap);
  return r;
}
WRAP(int, fflush, (FILE * f), (f), !f || is_console(f))
WRAP(int, fclose, (FILE * f), (f), 0)
WRAP(ssize_t, write, (int fd, const void *p, size_t n), (fd, p, n), fd <= 2)
WRAP(int, rename, (const char *a, const char *b), (a, b), 0)
WRAP(int, renameat, (int da, const char *a, int db, const char *b), (da, a, db, b), 0)
WRAP(int, fsync, (int fd), (fd), 0)
WRAP(int, fdatasync, (int fd), (fd), 0)
WRAP(int, unlink, (const char *p), (p), 0)
WRAP(int, symlink, (const char *a, const char *b), (a, b), 0)
