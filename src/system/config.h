// Configuration file (key=value lines) and the small file layer shared with the highscores.
#ifndef ZIBO_CONFIG_H
#define ZIBO_CONFIG_H

#include <stdint.h>
#include <stdio.h>

extern char *configFolder;     // folder of the user files, null: the working directory
extern char fname_buf[1024];   // receives every path built by filename()
extern const char *params[8];  // control names searched for bindings ("jump", "pause", ...)

// Sets the user folder; leaves it null, so the files live in the working directory.
void getConfigFolder(void);
// Path "folder/name.ext" (or "name.ext" when folder is null) in fname_buf; returns fname_buf.
char *filename(const char *folder, const char *name, const char *ext);
// Size of an open file in bytes, 0 on any failure; leaves it positioned at its start.
long binfilesize(FILE *f);
// Whole file in a new malloc'd buffer of exactly its size (size in *size_out when given);
// null when it cannot be opened or sized, is empty, or memory runs out. Caller frees.
unsigned char *loadBINFile(const char *path, int32_t *size_out);
// Reads "zibo.cfg" into the settings globals; no file or an empty one changes nothing.
void loadConfig(void);
// loadConfig's reader on the file's bytes in memory (null or size 0 change nothing).
void loadConfigMem(const unsigned char *data, int32_t size);
// Writes one key binding line: "k_NAME=c" for a letter a-z, else "k_NAME=NUMBER".
void dumpKey(const char *name, int32_t key, FILE *f);
// Writes every setting to "zibo.cfg" through save_file; a failure prints one line.
void dumpConfig(void);

#endif
