// Command sources and the input stack: command files, pushed texts and
// macros that the command-line reader takes its lines from, and their
// opening, closing and search rules.
#ifndef VKB_ENGINE_SHELL_INTERP_CMFILE_H
#define VKB_ENGINE_SHELL_INTERP_CMFILE_H

#include <cstdio>

// CMFI_AUTO_STARTUP marks a page's or project's start-up script. It is
// inherited: every source pushed while the current input is page content
// (pageInput, engine/shell/interp/pagegate.h) carries it too. Page input that
// comes through no command source (a project being read) is marked by the
// host with sh->autoStartup.
enum { CMFI_TEXTS = 10, CMFI_MAX_DEPTH = 200, CMFI_LINE_MODE = 0x1, CMFI_AUTO_STARTUP = 0x80 };

// One command source: the stack of texts (the file's text at level 0 and
// its #include texts above), read offsets per text, the #ifdef state per
// text, the open-quote state of the line being read, the mode bits
// (CMFI_LINE_MODE, CMFI_AUTO_STARTUP) and the file's name.
struct S_CMFI {
  char* texts[10];
  int offsets[10];
  unsigned char ifTaken[10];
  int ifDepth;
  int textLevel;
  unsigned char inDoubleQuote, inSingleQuote;
  int lineMode;
  char* fileName;
};

// The 4 bytes that begin an enciphered command file.
extern const unsigned char MCRYPT_SIGNATURE[4];

// Pushes the heap text (ending with a line end) as a new source, which
// takes it over; a refused text is freed. With extraLine a one-line text
// "\n" goes below it, so one empty line is read after it. 1, or 0 after
// "[2681] too many open command files".
int oecmbf(char* text, int extraLine);
// Finds the command file path (as given, with ".vek" when it has no
// extension, then in s_userDir and s_vekhome unless it has a directory
// part), deciphers a ".e" file, and pushes it. Page input asks the gate
// before each name is opened and stops at the first refused one. 1 when
// pushed or when quiet and not found; 0 after a message.
int oecmfi(const char* path, int quiet);
// Pushes the open stream as a source; a regular file is read whole into
// the source's text (decipher: enciphered without a signature), other
// streams are read line by line. name (may be null) is kept as the
// source's file name. 1, or 0 after [2681]; the stream stays the caller's
// on failure and the source's on success.
int oecmfif(FILE* stream, int decipher, const char* name);
// Closes the current source and resumes the one below at its saved text,
// offset and preprocessor state; clears the flow-control skip. Always 1.
int czcmfi();
// Reads a whole regular file through its descriptor into a new heap text
// ending with an added line end; a leading signature is dropped and the
// rest deciphered, else everything is deciphered when decipher is set.
// The stream is left at its start. Null for streams that are no regular
// file, on a read error or after the allocation message.
char* preprocessFile(FILE* stream, int decipher);
// When text names a macro, pushes it with a line end as a command text
// and returns 1; otherwise 0 without effect.
int oecmmacro(const char* text);
// Sets the program's home directory to the directory part of name (before
// its last '/' or '\\', "." without one). 0 for a null or empty name, else 1.
int getVekPathFromVekFileName(const char* name);
// Closes every pushed source and the typed line quietly (deleteShell;
// filter streams are left to closeFilterPipes).
void freeInputStack();

#endif
