// The file-opening layer every reader goes through: vkuopen resolves what
// the current command names as input (a file tried with a default directory
// and extensions, text given with input=, a unix command's output, standard
// input, the next records of an SD file, of a separated text or of a table
// row pipe) and leaves it in the shell's input buffer; vkopen_frto and its
// short forms try the names of one file-name record in a fixed order.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_FILEOPEN_H
#define VKB_ENGINE_FUNCTIONS_TEXT_FILEOPEN_H

#include "base/values/kivstring.h"
#include "engine/shell/interp/filenames.h"

// Flag bits of vkuopen (E_UOPEN); a call passes their union.
enum : unsigned long long {
  UOPEN_BINARY = 1ULL << 4,        // not split into lines, not line-counted
  UOPEN_RAW_TEXT = 1ULL << 10,     // input=, pipe and record text not split
  UOPEN_LINE_RANGE = 1ULL << 21,   // limit= as an integer array: a line range
  UOPEN_SEPARATOR = 1ULL << 27,    // record stream cut at the fifth argument
  UOPEN_NO_OPTIONS = 1ULL << 30,   // stdin, unix, limit and input not consulted
  UOPEN_KEEP = 1ULL << 48,         // the stream stays open between calls
  UOPEN_BUFFER = 1ULL << 60,       // dual_open loads into the input buffer
  UOPEN_RECORDS = 1ULL << 62       // SD record stream ("$$$$")
};

// What vkuopen returns instead of a buffer when a record stream has
// nothing left. Callers of record streams test for it first.
#define UOPEN_END (reinterpret_cast<char*>(1))

// Block magic of a table row pipe (little-endian in the stream).
constexpr unsigned int kRowPipeMagic = 0x04F248EAu;

// Opens the input the current command names, with name as the file (null:
// "[4094] file or index not specified"), dir and ext as defaults, ext2 the
// extension of a second attempt ("" : a second attempt without one; null:
// none; under UOPEN_SEPARATOR the record separator instead) and kind the
// label of the messages (null: no not-found or pipe message). The input
// buffer, null after a failure, or UOPEN_END.
char* vkuopen(unsigned long long flags, const char* name, const char* dir, const char* ext,
              const char* ext2, const char* kind);

// Tries the record's names with the default directory and extension in the
// fixed order; lines selected by pattern, first..last of them (-1: to the
// end). Only UOPEN_BINARY of the flags counts. The buffer, or null.
char* vkopen_frto(unsigned long long flags, S_FINA* fina, const char* dir, const char* ext,
                  const char* pattern, int first, int last);
char* vkopen(unsigned long long flags, S_FINA* fina, const char* dir, const char* ext,
             const char* pattern);
// With UOPEN_BUFFER what vkopen returns; else the stream fimopen opens for
// the record (the pattern is then ignored), cast to char*.
char* dual_open(unsigned long long flags, S_FINA* fina, const char* dir, const char* ext,
                const char* pattern);
// The record's parts joined (directory, base, extension, filter suffix),
// also written to its full-name buffer (at most 1022 characters).
KivString finacat_safe(S_FINA* fina, const char* dir, const char* ext);

#endif
