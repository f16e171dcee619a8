// The stdio-like C API over TFile, for the libraries that read through callbacks (the Lua
// chunk loader, the image readers, the Ogg Vorbis reader). Every function accepts null.
#pragma once

#include "files/file.h"

// A new handle opened on a resource name, or null when the open fails.
TFile* qm_open(char const* name, eFileMode mode);
void qm_close(TFile* file);
unsigned long qm_read(TFile* file, void* buffer, unsigned long count);
unsigned long qm_write(TFile* file, void const* buffer, unsigned long count);
int qm_seek(TFile* file, long offset, eFileSeek origin);
long qm_tell(TFile* file);
bool qm_eof(TFile* file);
// The next byte as 0 to 255, or -1 at the end.
int qm_getc(TFile* file);
// Steps back over the last byte read (the back end knows which it was).
void qm_ungetc(TFile* file);
// Reads one line, its LF or CR end included, of at most size - 1 bytes and NUL-terminates it.
// Returns a pointer to the terminating NUL, or null when nothing was left to read; a last line
// without a line end is returned like any other.
char* qm_gets(TFile* file, char* buffer, int size);
// True when the handle has no back end.
bool qm_error(TFile* file);
