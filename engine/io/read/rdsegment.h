// The fold segment bank: per protein chain its secondary-structure
// elements with their residue ranges and vectors, read by read segment
// into the shell's bank sh->veba.
#ifndef VKB_ENGINE_IO_READ_RDSEGMENT_H
#define VKB_ENGINE_IO_READ_RDSEGMENT_H

#include "engine/objects/commands/vetrace.h"

enum { VEBA_NAME = 96, VEBA_DESCRIPTION = 48 };

struct S_VEBA {
  int count;                          // representations
  int records;                        // records of ve
  // All representations one after another. A representation is a header
  // (code '_', number the first residue number minus 1, length its entry
  // count with header and end entry), one entry per element (number the
  // element's last residue, length its residues) and an end entry of code 0.
  S_VE* ve;
  char (*mlna)[VEBA_NAME];            // per representation its name
  char (*nalr)[VEBA_DESCRIPTION];     // per representation its description
};

// read segment: the command's file (default "foldbank.seg"); 1, or 0
// after a reported error.
int rdSegment();
// Releases the shell's bank; deleteShell calls it.
void freeSegmentBank();

#endif
