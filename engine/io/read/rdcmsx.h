// The command syntax table: for each command number its command text,
// help text and syntax lines, read from a syntax file of tagged records.
#ifndef VKB_ENGINE_IO_READ_RDCMSX_H
#define VKB_ENGINE_IO_READ_RDCMSX_H

enum { CMSX_MAX = 300 };

// One command's entry (all texts owned; null when absent).
struct S_CMSX {
  char* command;       // text of the first COMM record
  char* help;          // text of the last HELP record
  char* continuation;  // the COMM records right after the first, joined
  int nSyntax;
  char** syntax;       // per SYNT record: the text before its first ";"
  char** notes;        // and the text after it (leading blanks skipped), or ""
};

// Reads the syntax file (none: the s_lib library file; ".men" added when
// the name has no extension) into sh->cmsx: "IDID n" makes entry n
// current, "COMM", "HELP" and "SYNT" records fill it, other lines are
// ignored. 1, or 0 after a reported error (the entries read so far stay).
int rd_cmsx(const char* file);

// Frees the table of the shell.
void freeCmsx();

#endif
