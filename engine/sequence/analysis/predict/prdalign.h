// The predictor's local alignment of a sequence pair: the K best
// non-intersecting local alignments under BLOSUM50 and affine gap costs,
// their acceptance by length, identity and the homology threshold curve,
// and the removal of alignments that overlap a longer one.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDALIGN_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDALIGN_H

#include <cstdint>

// The alignments of one ordered pair (query, other); slots 0 ... count - 1
// hold the accepted ones.
struct PrdAlignments {
  float* identity;     // percent identity
  float* hssp;         // threshold curve value
  int32_t count;
  int* columns;        // alignment columns
  int* score;
  int* keep;           // 1 unless Unlink dropped the alignment
  int* length;         // aligned length (the column count)
  int* start1;         // first aligned residue of the query, from 0
  int* start2;         // first aligned residue of the other sequence
  int* end1;           // one past the last aligned residue
  int* end2;
  char** text1;        // aligned query residues, '-' for gaps, terminated
  char** text2;
  int32_t slots;       // K
  int32_t textSize;    // characters of each text row
};

// A record of k slots for a pair of the given lengths; each text row holds
// ten times the longer length (at least the longest possible alignment).
PrdAlignments* AllocAln(int k, int len1, int len2);
void DeallocAln(PrdAlignments* a);

// Aligns the query (seq1) with the other sequence (seq2) and fills a with the
// accepted alignments; gapFirst is the cost of a one-residue gap, gapExt that
// of each further residue (both negative), margin the offset of the curve.
void Align(const char* seq1, int len1, const char* seq2, int len2, PrdAlignments* a, int gapFirst, float margin,
           int gapExt, int k, int minLength);

// Percent identity the homology curve asks for: 290.15 x L^-0.562 with L the
// columns of the two texts (n columns) that hold a residue in both.
float HsspCrit(const char* text1, const char* text2, int n);

// Sets keep to 0 for every alignment that overlaps a longer one.
void Unlink(const int* start1, const int* end1, const int* start2, const int* end2, const int* length, int count,
            int* keep);

#endif
