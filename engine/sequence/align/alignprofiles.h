// The dynamic programme with affine gaps and free end gaps behind the
// progressive alignment: alignments, sequences and profiles aligned with
// each other, two point sets through a similarity matrix, the score-only
// form for two code strings, and the column scores they share.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_ALIGNPROFILES_H
#define VKB_ENGINE_SEQUENCE_ALIGN_ALIGNPROFILES_H

struct S_VAAL;
struct S_VAPF;

// Largest truncated matrix score of a code against the residues of an
// alignment column; kAlignWorst when the column holds no residue.
float alsescore(const S_VAAL* alignment, int column, int code);
// Largest truncated matrix score over the residue pairs of two columns;
// kAlignWorst when either column is empty.
float alalscore(const S_VAAL* a1, const S_VAAL* a2, int column1, int column2);
// A new heap positions x 29 matrix: entries 0..26 the profile times the
// comparison matrix, 27 and 28 copied. Null after an allocation failure.
float** mkpfmt(const S_VAPF* profile);

// The aligners of profiles (through their alignments or weights) and of
// one sequence (residue codes, opening penalties per position) with a
// profile. e is the extension penalty. On success *result is a scratch
// block whose start is the row-pointer array of the new column maps (one
// row per member of the first input, then of the second), the source rows
// tell for every new column which position of an alignment input was
// placed there (-1: gap), *width the new width and *score the best end.
// The block is not released. 1, or 0 after an error.
int NW_alalal(float e, const S_VAPF* p1, const S_VAPF* p2, int** source1, int** source2, int*** result,
              int* width, float* score);
int NW_alseal(float e, const S_VAPF* p, const char* codes, int n, const float* openings, int** source,
              int*** result, int* width, float* score);
int NW_alpfpf(float e, const S_VAPF* p1, const S_VAPF* p2, int** source1, int** source2, int*** result,
              int* width, float* score);
int NW_alsepf(float e, const S_VAPF* p, const char* codes, int n, const float* openings, int** source,
              int*** result, int* width, float* score);
// Two point sets through a len1 x len2 similarity matrix with a fixed
// opening penalty: *result two index rows (-1: gap) at the scratch free
// position, not reserved.
int NW_aldidi(int len1, int len2, float** similarity, int*** result, int* width, float* score, float open,
              float e);
// Score only of the end-gap-free alignment of two code strings, one
// opening penalty openings1[0] for every cell; openings2 is not read.
// Writes 0 to *count. 1, or 0 after the buffer message.
int NW_sc(const char* codes1, const char* codes2, int len1, int len2, const float* const* matrix,
          const float* openings1, float e, const float* openings2, float* score, int* count);

#endif
