// The command-line reader: takes the next command line from the current
// source into sh->rawLine, joining continued lines, stripping comments and
// cutting at ';'.
#ifndef VKB_ENGINE_UTIL_CMDREADER_H
#define VKB_ENGINE_UTIL_CMDREADER_H

struct S_CMFI;

// Reads the next command into sh->rawLine (a new heap copy; wkinst holds
// the same text): from the replayed history entry, the current source or
// its stream, or the terminal. The command's first character (0-255), or 0
// at the end of the input, for an empty typed line or a failed allocation.
int rdcmll();
// Cuts the next piece out of the source's text at its textLevel: up to a
// line end, or outside line mode a ';' outside quotes and comments, each
// stored as one LF; at most capacity characters plus a NUL. Null when
// there is no text or it is used up.
char* bfgets(char* buffer, int capacity, S_CMFI* source);

#endif
