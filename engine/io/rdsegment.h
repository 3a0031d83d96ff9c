// The fold segment bank: per protein chain its secondary-structure
// elements with their residue ranges and vectors, read by read segment
// into the shell's bank sh->veba.
#ifndef VKB_ENGINE_IO_RDSEGMENT_H
#define VKB_ENGINE_IO_RDSEGMENT_H

#include <cstdint>

// One record of the bank. A representation is a header (kind '_',
// residue the first residue number minus 1, length its record count with
// header and end record), one record per element (residue the element's
// last residue, length its residues) and an end record of kind 0.
struct S_VEBR {
  int32_t residue;
  float p[3];
  int16_t flag;    // per-record value of the file; 1 in all when the header's is negative
  int16_t length;
  char ins;        // insertion code, 0 for none
  char kind;       // 'E', 'H', '_'; 0 ends a representation
};

enum { VEBA_NAME = 96, VEBA_DESCRIPTION = 48 };

struct S_VEBA {
  int count;                          // representations
  int records;                        // records of ve
  S_VEBR* ve;                         // all representations one after another
  char (*mlna)[VEBA_NAME];            // per representation its name
  char (*nalr)[VEBA_DESCRIPTION];     // per representation its description
};

// read segment: the command's file (default "foldbank.seg"); 1, or 0
// after a reported error.
int rdSegment();
// Releases the shell's bank; deleteShell calls it.
void freeSegmentBank();

#endif
