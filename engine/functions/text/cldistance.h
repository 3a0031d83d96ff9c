// Contact strengths between the residues of two selections, from one
// point per residue: 1 closer than lo, 0 beyond hi, linear in between.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_CLDISTANCE_H
#define VKB_ENGINE_FUNCTIONS_TEXT_CLDISTANCE_H

struct S_CMWD;

// Rows: the residues of slot a, columns: those of slot b. When both slots
// are at atom level with one marked atom per residue, the points are
// those atoms; otherwise side-chain positions at sideChain from ca
// (sideChainPoints). A residue that gets no point has a row (column) of
// zeros. The word and the integer are not read. *out (an S_VAMT**, may be
// null) receives a new scratch matrix. 1, or 0 when it cannot be made.
int clDistance(int a, int b, S_CMWD* word, long unused, double lo, double hi, double sideChain, void* out);

#endif
