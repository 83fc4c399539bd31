// Safe replacement of the small files the game saves (settings, highscores).
#ifndef ZIBO_SAVEFILE_H
#define ZIBO_SAVEFILE_H

#include <stddef.h>

// Replaces the file at path with the size bytes of data; 1 on success. A symbolic link is
// written through to its target and stays a link; an existing file keeps its permissions.
// The new content goes to "TARGET.tmp" beside the target, is synced and renamed over it;
// when that temporary file cannot be made, and for a file with more than one hard link
// (which a rename would split off), the target is rewritten in place. A file the process
// may not write is left alone. On failure one line naming the file goes to standard error,
// the old content stays, and 0 is returned.
int save_file(const char *path, const void *data, size_t size);
// Deletes the saved file at path; for a symbolic link the file it names goes and the link
// stays, so the next save_file puts the file back where the link points. 0 on failure.
int remove_save_file(const char *path);

#endif
