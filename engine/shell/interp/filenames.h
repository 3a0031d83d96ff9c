// File names split into directory, base name, extension and filter suffix
// (S_FINA), names rebuilt from those parts with defaults, the extension
// finders, and the FILTER table of known compressed-file suffixes.
#ifndef VKB_ENGINE_SHELL_INTERP_FILENAMES_H
#define VKB_ENGINE_SHELL_INTERP_FILENAMES_H

#include "engine/shell/interp/vkshell.h"

using S_FINA = S_VKSHELL_::S_FINA;

// Splits name into the record: directory, base name, extension and filter
// suffix (all scratch texts, valid during the current command); the full
// name becomes empty. 1, or 0 when an allocation failed.
int finadiv(const char* name, S_FINA* fina);
// The record's full-name buffer filled with directory + base name +
// extension + filter suffix; dir and ext are the defaults for empty parts
// (null ext: the record's own).
char* finacat(S_FINA* fina, const char* dir, const char* ext);
// name made to end in ext (with its dot), in a static buffer of 1024
// characters; sh->fina is re-split from it. Names longer than 1022
// characters come back unchanged.
const char* adfiex(const char* name, const char* ext);
// The character after the last "." of name, or name's end when there is
// no "." after its first character.
const char* gefiex(const char* name);
// The character after the last "." of the last name component (its first
// character is not examined), or null when there is none.
const char* split_filename(const char* name);

// The k-th (from 0) string member of the FILTER table: its suffix (the
// member's name after "FILTER") with its command in *command; null after
// the last member or when the table is missing.
const char* filterSuffix(int k, const char** command);

// Bits of the option-flag word that uopen tests (the keyword flags of
// binary and exact).
constexpr unsigned long long kUopenBinary = 1ull << 4;
constexpr unsigned long long kUopenExact = 1ull << 10;

// Runs a shell command and installs its whole output as the input buffer,
// named "PIPE"; lines are counted unless flags has binary or exact. The
// read position (the start), or null when the command could not be run.
char* uopen(const char* command, unsigned long long flags);

#endif
