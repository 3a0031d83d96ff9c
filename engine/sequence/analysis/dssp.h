// Secondary structure of protein residues from backbone hydrogen bonds:
// mkdssp codes the residues, fillStrand numbers the strands of one sheet.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_DSSP_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_DSSP_H

#include <cstdint>

struct S_OB_;
struct S_RE_;

// Option bit of mkdssp: also write the sheet and helix labels.
enum : unsigned long long { DSSP_LABELS = 0x1000 };

// Gives the protein residues of the object's molecules whose selection
// mask shares a bit with mask a code of "_BEGHI" ("?" for the molecules'
// other residues) from backbone hydrogen bonds; with DSSP_LABELS also the
// labels "S<n>" and "H<n>". 1, also when nothing needed assignment, or 0
// after an error message.
int mkdssp(S_OB_* object, uint32_t mask, unsigned long long options);

// Labels with sheet number sheet the strand of residue b (0 to n - 1 of
// residues) and, through the ladder pairings of the n x n matrix pairs,
// every strand joined to it.
void fillStrand(int sheet, int b, int n, S_RE_* const* residues, const unsigned char* pairs);

#endif
