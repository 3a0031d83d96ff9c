// The generalized profile under construction while reprf_ reads the MA
// records of an entry: the positions made so far and the scores of the
// DEFAULT block, which every position made after it starts from.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PFBUILD_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PFBUILD_H

#include <cstdint>

#include "engine/sequence/analysis/pfprofile.h"

struct S_PFBUILD {
  S_PFPROF* prf;
  int ni, nm;                         // insert and match positions so far
  int32_t defIns[pf::kInsertScores];  // the DEFAULT block's scores
  int32_t defMat[pf::kMatchScores];
  char defSyI, defSyM;
};

// Resets *prf to the defaults of a new profile and b to its start.
void pfBuildStart(S_PFBUILD* b, S_PFPROF* prf);
// A block of code iblk (pf::BLK_...) begins: 0 when it exceeds the record.
int pfBuildBlock(S_PFBUILD* b, int iblk);
// One parameter of block iblk: 0 on a format error.
int pfBuildParameter(S_PFBUILD* b, int iblk, const char* pname, const char* pval, int lval);
// The last insert position and the length: 0 when a PROTECT region lies
// outside the profile (the aligner indexes positions n1 - 1 and n2 - 1).
int pfBuildEnd(S_PFBUILD* b);

// Copies text[0 .. n) into the NUL-terminated out of room cap (cut to fit).
void pfCopyText(char* out, int cap, const char* text, int n);

#endif
