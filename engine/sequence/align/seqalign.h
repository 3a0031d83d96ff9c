// Sequence-to-sequence alignment by dynamic programming with affine gaps:
// NW_alsese over a comparison matrix of residue codes and NW_alsesemt over a
// position-specific score matrix. Both leave their result block (two map
// pointers, then the two column maps) unreserved at the scratch free
// position; a caller keeping it advances the position by 16 + 8 x nali.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_SEQALIGN_H
#define VKB_ENGINE_SEQUENCE_ALIGN_SEQALIGN_H

// Aligns seq1 (len1 residue codes, rows of matrix) with seq2 (len2 codes)
// under the shell's alignMethod. gapOpen1/gapOpen2 are per-position opening
// penalties (the one at cell i, j is their mean), e the extension penalty.
// weightsScore holds the row weights (read while sh->alignAccMode is set);
// its first element receives the score. *result receives the block address,
// *nali the column count. 1, or 0 after a message (outputs untouched).
int NW_alsese(const char* seq1, char* seq2, int len1, int len2, float** matrix, const float* gapOpen1,
              float e, const float* gapOpen2, int*** result, int* nali, float* weightsScore);

// The same with positionMatrix[i][j] scoring position i of the first
// sequence against position j of the second; seq1 and seq2 are not read.
int NW_alsesemt(const char* seq1, const char* seq2, int len1, int len2, float** positionMatrix,
                const float* gapOpen1, float e, const float* gapOpen2, int*** result, int* nali,
                float* score);

#endif
