// The shell's input buffer: loading a file, a decompressed file, a filter's
// output or a text into sh->gbfibf in text mode (line ends become NULs) or
// binary mode, the readers that walk it, and the filter streams of fmopen.
#ifndef VKB_ENGINE_UTIL_INBUFFER_H
#define VKB_ENGINE_UTIL_INBUFFER_H

#include <cstdio>  // for FILE

// Loads name as the buffer (text mode unless the low byte of binary is
// set), keeping only lines first..last (-1: to the end) that match
// pattern when one is given. An ftp:// or http:// name is downloaded into
// s_tempDir first (the file goes after loading unless FTP.keepFile).
// Returns gbfibf, or null after a reported failure (a missing file fails
// silently). sh->fina is split from name.
char* bmopen(int binary, const char* name, const char* pattern);
char* bmopen_frto(int binary, const char* name, const char* pattern,
                  int firstLine, int lastLine);
// bmopen without pattern; a failure is reported as [1823].
char* bopen(int binary, const char* name);
// Appends a local text file to the open buffer (opens it when none is
// open); the read position (the start), or null.
char* bmappend(const char* name);
// A copy of text as the buffer, named "STRING", lines counted.
char* bstropen(const char* text);
// The source as a readable stream: a plain file, a downloaded address
// (its file removed once open unless FTP.keepFile) or a filter's output;
// null on failure. Close it with fpclose.
FILE* fmopen(const char* name);
int fpclose(FILE* stream);
// Closes every open filter stream; deleteShell calls it.
void closeFilterPipes();

// Readers of the buffer.
char* bgets();
int bgetc();
// n bytes reversed into to (big-endian to native); 1, or 0 when fewer
// than n remain (nothing moves).
int bmrd(void* to, int n);
char* brewind();
// Detaches the input buffer from its read position on: the text moves to
// the block's start, ends in a NUL, and the caller frees it; the shell's
// buffer is left empty, so another file can be opened meanwhile. *length
// gets the bytes of text.
char* btake(long long* length);
char* b_set(char* p);
void b_setFileLength(long long length);
char* bchr(char* p, int c);
char* bstr(char* p, const char* text);
char* bstrb(char* p, const char* text);

// Replaces every byte c in the n bytes of mem by replacement; the count.
long long memsbst(char* mem, int c, int replacement, long long n);
// Converts the line ends of the n bytes in place (bytes needs one spare
// byte), updates *n, returns the line count or -1 when the bytes hold a
// NUL (reported with name).
long long countLines(char* bytes, long long* n, const char* name);
// Narrows a buffer that starts with the UTF-16 little-endian mark to its
// low bytes; returns gbfibf.
char* checkUTF16();
// Fetches an http address into a new block (one spare byte, owned by the
// caller) with the HTTP client; null after a failure.
char* rdHttp(const char* address, long long* length);

#endif
