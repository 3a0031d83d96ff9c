// One entry of a molecule's trace (S_VE): the residue trace that the window
// comparison builds (one entry per residue), the segment trace of assign
// sstructure segment (one per helix, strand or other segment) and the
// segment bank of read segment all use it, and the trace superposition
// walks it.
//
// A walk of n entries from entry s visits, n times, the entry reached by
// moving by the current entry's step; with all steps 1 it visits s + 1 ...
// s + n. A step above 1 makes the superposition take that position as the
// run from the entry to the entry step - 1 further on.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_VETRACE_H
#define VKB_ENGINE_OBJECTS_COMMANDS_VETRACE_H

#include <cstdint>

struct S_RE_;

struct S_VE {
  union {
    S_RE_* re;        // residue and segment traces: the residue (a segment's last)
    intptr_t number;  // bank traces: the residue number
  };
  float p[3];         // the entry's point
  // Walk step; 1 in residue traces, left 0 by the segment builder and read
  // from the file in the bank (1 everywhere when the header's is negative).
  int16_t step;
  // Residues the entry stands for; in entry 0 of a residue trace m + 2 (m
  // residue entries), of a segment or bank trace the entry count with the
  // header and the end entry.
  int16_t length;
  char ins;           // bank traces: insertion code, 0 for none
  char code;          // '_' residue entries, 'H', 'E', '_' segments; 0 ends the trace
};

// Residue number of an entry for messages: bank entries hold it, the
// others name the residue (numbers below 10000 cannot be addresses).
int veResidueNumber(const S_VE* e);

#endif
