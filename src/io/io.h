// Small file and process helpers shared by the game, its tools, the tests and the fuzz
// targets: reading a whole file and running a shell command.
#ifndef ZIBO_IO_H
#define ZIBO_IO_H

#include <stddef.h>

#include <string>
#include <vector>

// The whole file at path in a new malloc'd buffer, with one zero byte after the content
// (not counted in *size_out), so text can be used as a string. Null when the file cannot
// be opened or read, or memory runs out. The caller frees the buffer.
unsigned char *io_read_file(const char *path, size_t *size_out);
// The whole file at path into *out; false (and *out empty) when it cannot be opened or read.
bool io_read_file(const std::string &path, std::vector<unsigned char> *out);
bool io_read_file(const std::string &path, std::string *out);

// Runs command through the shell and collects what it writes to standard output into
// *output (when given; add "2>&1" to the command for its errors). Returns its exit
// status, or -1 when it could not be started or did not exit normally.
int io_run(const std::string &command, std::string *output);

#endif
