// The value reader of the mmCIF chemical component reader: one CIF value
// (quoted, text field or bare token) at a position. The reader itself is
// Chemical::fromMMCIF (chem/model/chemical.h).
#ifndef VKB_CHEM_MODEL_CHEMCIF_H
#define VKB_CHEM_MODEL_CHEMCIF_H

#include "base/values/kivstring.h"

// Reads the value that begins at pos into value and moves pos past it: a
// double-quoted C string, a single-quoted text (closed by a quote before
// white space or the end), a ";" text field up to the next newline and
// ";" (trimmed), or a bare token. False when no value can be read.
bool readCIFString(int& pos, const KivString& text, KivString& value);

#endif
