// What the interpreter needs of the sequence subsystem: the identity of an
// alignment's members (engine/sequence/alignrec.h), the least form of the
// alignment colour blocks and the file-name wildcards of the file kinds.
#ifndef VKB_ENGINE_SHELL_SEQUENCE_SERVICES_H
#define VKB_ENGINE_SHELL_SEQUENCE_SERVICES_H

#include "engine/sequence/alignrec.h"  // ID_al
#include "engine/shell/seqextras.h"

struct S_VAAL;

// The sequence's extension record S_SEEX and its ownership are in
// seqextras.h; the least form of the alignment's colour blocks, as far as
// projects carry them, is here until the owner lands.

// A colour block of an alignment: the flag word (bit 0: not stored), the
// eleven values F1-F11 (the block's sequence and position bounds and its
// colour data), its two texts and 16-bit value; chained through next.
struct S_ALKR {
  unsigned flags;
  int f[11];
  char* text1;     // owned, or null
  short value;
  char* text2;     // owned, or null
  S_ALKR* next;
};
// Frees a chain of colour blocks.
void freeAlkrList(S_ALKR* blocks);

// The file-name wildcard of a file kind given as a keyword code ("*.pdb|*.ent"
// for pdb), for the completion of file names; null when the kind has none.
// Least form: the kinds whose readers exist.
const char* fiexty(int kind, int flag);

#endif
