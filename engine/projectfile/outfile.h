// The engine's one output-file service: wr points the shell's output
// channel (wrou) at a file or a print pipe and back, completing the name
// from the command, appending over a trailer, merging PostScript and
// counting the vertices of graphics files opened for appending.
#ifndef VKB_ENGINE_PROJECTFILE_OUTFILE_H
#define VKB_ENGINE_PROJECTFILE_OUTFILE_H

#include <cstdio>  // for FILE

// Codes of wr.
enum {
  WR_CLOSE_FAILED = 0,  // close after a failed write ([335] with l_warn)
  WR_CLOSE = 1,         // close after a successful write (" Info>" with l_info)
  WR_OPEN = 2,          // file name and mode from the command
  WR_OPEN_END = 3,      // as 2; appending writes over the trailer "END"
  WR_OPEN_PS = 4,       // as 2; appending merges into the PostScript file
  WR_OPEN_GROB = 5,     // as 2; appending counts the vertices already there
  WR_OPEN_NAMED = 6,    // the given name unchanged, mode "wb", trailer "END"
  WR_PIPE = 99,         // a pipe to s_printCommand
  WR_CLOSE_PIPE = 100   // close the pipe, then as 1
};

// Opening codes: name is the default file name and ext the default
// extension; the full name opened (valid until the next opening), or null
// after a reported failure, the output channel then unchanged. An opening
// while a stream is open first closes it as code 1 does, silently.
// Closing codes: name is the noun and ext the article of the closing
// message (a null name prints none); code 1 and 100 return the file name,
// code 0 null. Any other code: "[2805] vek-absurd in wr(%d,...)", null.
const char* wr(int code, const char* name, const char* ext);

// "ab" when the command holds "append" or "add" or the shell's append
// flag is set (the words set it), else "wb".
const char* gewrmo();
// "appended to file " for a mode beginning with "a" or none, "written to
// file " for one beginning with "w", else "".
const char* wrmowd(const char* mode);

// Lines beginning "v " in the graphics file opened last for appending
// (code 5); 0 after every other opening.
extern int appendGrobPoints;

// The stream wr has open, or null.
FILE* wrStream();

#endif
