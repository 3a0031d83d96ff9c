// What the interpreter needs of the sequence subsystem until it is built:
// the identity of an alignment's members.
#ifndef VKB_ENGINE_SHELL_SEQUENCE_SERVICES_H
#define VKB_ENGINE_SHELL_SEQUENCE_SERVICES_H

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

// The identity of the alignment: nID, the columns in which every member has
// a residue and all are the same letter (with one member, the columns in
// which it has one), goes to the record and to i_out; the percentage
// nID x 100 / the shortest member's length goes to r_2out and is returned
// (the shortest length is 2147483647 without members).
double ID_al(S_VAAL* alignment);

// The file-name wildcard of a file kind given as a keyword code ("*.pdb|*.ent"
// for pdb), for the completion of file names; null when the kind has none.
// Least form: the kinds whose readers exist.
const char* fiexty(int kind, int flag);

#endif
