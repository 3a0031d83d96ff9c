// Record streams of the file-opening layer: the next records of an SD
// file, of a separated text or the next blocks of a table row pipe, read
// per command from a stream that the shell's table of opened files keeps
// between commands (keep), with compressed files read through an unpacked
// private copy.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_RECSTREAM_H
#define VKB_ENGINE_FUNCTIONS_TEXT_RECSTREAM_H

// Reads the next records of name (standard input when fromStdin) into the
// input buffer: at most limit records cut at sep1 (or, where there is none,
// sep2; -1 or no separator: to the end), or limit row-pipe blocks. The
// buffer, UOPEN_END when nothing is left (l_out yes), or null after a
// reported failure.
char* recordStream(unsigned long long flags, const char* name, int limit, const char* sep1,
                   const char* sep2, int fromStdin);

// Whether the current shell's table of opened files holds a stream for
// name, and the name of its unpacked copy ("" when none).
int openedFileKept(const char* name, const char** tempName);

// Closes every kept stream of the current shell, deletes the unpacked
// copies and frees the table; deleteShell calls it.
void closeOpenedFiles();

#endif
