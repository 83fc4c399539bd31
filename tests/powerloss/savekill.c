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

#define REAL(name)                  \
  static __typeof__(name) *real_##name; \
  if (!real_##name) real_##name = (__typeof__(name) *)dlsym(RTLD_NEXT, #name)

static int writes_mode(const char *mode) { return mode && (strchr(mode, 'w') || strchr(mode, 'a') || strchr(mode, '+')); }

FILE *fopen(const char *path, const char *mode) {
  REAL(fopen);
  int counted = writes_mode(mode);
  if (counted) before();
  FILE *f = real_fopen(path, mode);
  if (counted) after();
  return f;
}
FILE *fopen64(const char *path, const char *mode) { return fopen(path, mode); }

int open(const char *path, int flags, ...) {
  REAL(open);
  mode_t m = 0;
  if (flags & O_CREAT) {
    va_list ap;
    va_start(ap, flags);
    m = (mode_t)va_arg(ap, int);
    va_end(ap);
  }
  int counted = (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0;
  if (counted) before();
  int fd = real_open(path, flags, m);
  if (counted) after();
  return fd;
}
int open64(const char *path, int flags, ...) {
  mode_t m = 0;
  if (flags & O_CREAT) {
    va_list ap;
    va_start(ap, flags);
    m = (mode_t)va_arg(ap, int);
    va_end(ap);
  }
  return open(path, flags, m);
}
int openat(int dir, const char *path, int flags, ...) {
  REAL(openat);
  mode_t m = 0;
  if (flags & O_CREAT) {
    va_list ap;
    va_start(ap, flags);
    m = (mode_t)va_arg(ap, int);
    va_end(ap);
  }
  int counted = (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0;
  if (counted) before();
  int fd = real_openat(dir, path, flags, m);
  if (counted) after();
  return fd;
}

#define WRAP(ret, name, params, args)          \
  ret name params {                            \
    REAL(name);                 \
    before();                                  \
    ret r = real_##name args;                  \
    after();                                   \
    return r;                                  \
  }

/* Standard output and error are not files being saved. */
static int is_console(FILE *f) { return f == stdout || f == stderr; }

size_t fwrite(const void *p, size_t size, size_t n, FILE *f) {
  REAL(fwrite);
  if (is_console(f)) return real_fwrite(p, size, n, f);
  before();
  size_t r = real_fwrite(p, size, n, f);
  after();
  return r;
}
int fputs(const char *s, FILE *f) {
  REAL(fputs);
  if (is_console(f)) return real_fputs(s, f);
  before();
  int r = real_fputs(s, f);
  after();
  return r;
}
int fputc(int c, FILE *f) {
  REAL(fputc);
  if (is_console(f)) return real_fputc(c, f);
  before();
  int r = real_fputc(c, f);
  after();
  return r;
}
int vfprintf(FILE *f, const char *fmt, va_list ap) {
  REAL(vfprintf);
  if (is_console(f)) return real_vfprintf(f, fmt, ap);
  before();
  int r = real_vfprintf(f, fmt, ap);
  after();
  return r;
}
int fprintf(FILE *f, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int r = vfprintf(f, fmt, ap);
  va_end(ap);
  return r;
}
int fflush(FILE *f) {
  REAL(fflush);
  if (!f || is_console(f)) return real_fflush(f);
  before();
  int r = real_fflush(f);
  after();
  return r;
}
int fclose(FILE *f) {
  REAL(fclose);
  before();
  int r = real_fclose(f);
  after();
  return r;
}
ssize_t write(int fd, const void *p, size_t n) {
  REAL(write);
  if (fd <= 2) return real_write(fd, p, n);
  before();
  ssize_t r = real_write(fd, p, n);
  after();
  return r;
}
WRAP(int, rename, (const char *a, const char *b), (a, b))
WRAP(int, renameat, (int da, const char *a, int db, const char *b), (da, a, db, b))
WRAP(int, fsync, (int fd), (fd))
WRAP(int, fdatasync, (int fd), (fd))
WRAP(int, unlink, (const char *p), (p))
WRAP(int, symlink, (const char *a, const char *b), (a, b))
