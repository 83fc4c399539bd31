// Saving through a temporary file and a rename, so a crash or a full disk never leaves a
// half-written file, while still working where the rename cannot be used: files that are
// symbolic links (dotfile managers), folders the game may not create files in, files
// bind-mounted into a container.
#include "system/savefile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int MAX_LINKS = 40;           // hops before a chain of links counts as a loop
const size_t PATH_CAP = 4096;       // longest path handled
const off_t MAX_RESTORE = 1 << 20;  // in-place writes keep a copy of old files up to this size

// Follows symbolic links from path to the file they finally name (which need not exist
// yet) into out; a relative link is taken relative to the folder holding it. 0 with errno
// set when the chain loops or a name does not fit.
int resolve_target(const char *path, char *out, size_t cap) {
  if (strlen(path) >= cap) {
    errno = ENAMETOOLONG;
    return 0;
  }
  strcpy(out, path);
  for (int hop = 0; hop < MAX_LINKS; hop++) {
    struct stat st;
    if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return 1;
    char link[PATH_CAP];
    ssize_t n = readlink(out, link, sizeof link - 1);
    if (n < 0) return 0;
    if (n == (ssize_t)sizeof link - 1) {
      errno = ENAMETOOLONG;
      return 0;
    }
    link[n] = 0;
    if (link[0] == '/') {
      if ((size_t)n >= cap) {
        errno = ENAMETOOLONG;
        return 0;
      }
      strcpy(out, link);
      continue;
    }
    char *slash = strrchr(out, '/');
    size_t dir_len = slash ? (size_t)(slash - out + 1) : 0;  // keeps the '/'
    if (dir_len + (size_t)n >= cap) {
      errno = ENAMETOOLONG;
      return 0;
    }
    memcpy(out + dir_len, link, (size_t)n + 1);
  }
  errno = ELOOP;
  return 0;
}

int write_all(int fd, const void *data, size_t size, off_t at) {
  const char *p = (const char *)data;
  while (size > 0) {
    ssize_t n = pwrite(fd, p, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return 0;
    }
    p += n;
    at += n;
    size -= (size_t)n;
  }
  return 1;
}

int read_all(int fd, void *data, size_t size) {
  char *p = (char *)data;
  off_t at = 0;
  while (size > 0) {
    ssize_t n = pread(fd, p, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    p += n;
    at += n;
    size -= (size_t)n;
  }
  return 1;
}

// Makes a finished rename survive a power loss; a failure here loses nothing already saved.
void sync_folder_of(const char *target) {
  char dir[PATH_CAP];
  const char *slash = strrchr(target, '/');
  if (!slash) {
    strcpy(dir, ".");
  } else {
    size_t n = slash == target ? 1 : (size_t)(slash - target);
    memcpy(dir, target, n);
    dir[n] = 0;
  }
  int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Rewrites target where it lies. The space is reserved first and the old content is kept
// in memory, so a failing write puts it back; 0 with errno set on failure.
int write_in_place(const char *target, const void *data, size_t size) {
  struct stat st;
  int regular = stat(target, &st) != 0 || S_ISREG(st.st_mode);
  // O_NONBLOCK: a pipe nobody reads fails at once instead of hanging the exit.
  int fd = open(target, (regular ? O_RDWR : O_WRONLY | O_NONBLOCK) | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  if (!regular) {
    // A device or pipe: no size to set and nothing to restore.
    int ok = write_all(fd, data, size, 0) || (errno == ESPIPE && write(fd, data, size) == (ssize_t)size);
    int err = errno;
    close(fd);
    errno = err;
    return ok;
  }
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    errno = err;
    return 0;
  }
  off_t old_size = st.st_size;
  char *old = NULL;
  if (old_size > 0 && old_size <= MAX_RESTORE) {
    old = (char *)malloc((size_t)old_size);
    if (old && !read_all(fd, old, (size_t)old_size)) {
      free(old);
      old = NULL;
    }
  }
  int ok = 1;
  if ((off_t)size > old_size) {
    int rc = posix_fallocate(fd, 0, (off_t)size);
    // Filesystems without preallocation just go on to the write.
    if (rc != 0 && rc != EOPNOTSUPP && rc != EINVAL) {
      errno = rc;
      ok = 0;
    }
  }
  if (ok) ok = write_all(fd, data, size, 0) && ftruncate(fd, (off_t)size) == 0 && fsync(fd) == 0;
  int err = errno;
  if (!ok) {
    // Put the old content back; the error reported stays the first one.
    if ((!old || write_all(fd, old, (size_t)old_size, 0)) && ftruncate(fd, old_size) == 0) fsync(fd);
  }
  free(old);
  if (close(fd) != 0 && ok) {
    err = errno;
    ok = 0;
  }
  errno = err;
  return ok;
}

// Writes data to the temporary file beside target and renames it over target.
// 1 saved; 0 failed with errno set; -1 the temporary file could not be made or renamed
// (nothing changed), so the caller writes in place.
int replace_by_rename(const char *target, const void *data, size_t size) {
  struct stat st;
  int exists = stat(target, &st) == 0;
  // A rename would cut a hard link: such a file, like a device, is written where it is.
  if (exists && (!S_ISREG(st.st_mode) || st.st_nlink > 1)) return -1;
  char tmp[PATH_CAP];
  if (snprintf(tmp, sizeof tmp, "%s.tmp", target) >= (int)sizeof tmp) return -1;
  mode_t mode = exists ? (st.st_mode & 07777) : 0666;
  // O_NOFOLLOW: a link planted under the temporary name is never written through.
  int fd = open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  if (exists) {
    // The umask must not narrow the old permissions; the owner stays too where allowed.
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Only root may give a file away; a file of our own needs no change.
    }
    fchmod(fd, mode);
  }
  int ok = write_all(fd, data, size, 0) && fsync(fd) == 0;
  int err = errno;
  if (close(fd) != 0 && ok) {
    err = errno;
    ok = 0;
  }
  if (!ok) {
    unlink(tmp);
    errno = err;
    return 0;
  }
  if (rename(tmp, target) != 0) {
    unlink(tmp);
    return -1;
  }
  sync_folder_of(target);
  return 1;
}

}  // namespace

int save_file(const char *path, const void *data, size_t size) {
  char target[PATH_CAP];
  int ok = resolve_target(path, target, sizeof target);
  // A file the player may not write stays as it is: a rename would get past its protection.
  if (ok && access(target, F_OK) == 0 && access(target, W_OK) != 0) ok = 0;
  if (ok) {
    int r = replace_by_rename(target, data, size);
    ok = r < 0 ? write_in_place(target, data, size) : r;
  }
  if (!ok) {
    fprintf(stderr, "Could not save %s: %s\n", path, strerror(errno));
  }
  return ok;
}

int remove_save_file(const char *path) {
  char target[PATH_CAP];
  return resolve_target(path, target, sizeof target) && unlink(target) == 0;
}
