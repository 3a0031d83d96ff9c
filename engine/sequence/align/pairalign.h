// The pairwise sequence alignment driver and the small routines that
// finish or read two-sequence alignment records: NW_al_pp_ (two shell
// sequences into a new scratch alignment under alignMethod), NW_sc_pp (the
// semi-global score of two sequences) and mkSubAlignment.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_PAIRALIGN_H
#define VKB_ENGINE_SEQUENCE_ALIGN_PAIRALIGN_H

struct S_VASE;
struct S_VAAL;

// Optional inputs of NW_al_pp_: a position-specific score matrix (rows:
// positions of seq1 as given, columns: positions of seq2) and opening
// penalty arrays of either sequence; each may be null.
struct S_ALEXT {
  float** positionMatrix;
  float* gapOpen1;
  float* gapOpen2;
};

// Aligns seq1 with seq2 into a new scratch alignment record stored in *out,
// seq1 its first member whatever the internal order was. accessibility: 0
// off, else the weighting mode the aligners read while it runs. external:
// null or the record above. 1, or 0 after the message or warning.
int NW_al_pp_(S_VASE* seq1, S_VASE* seq2, S_VAAL** out, int accessibility, const S_ALEXT* external);

// The end-gap-free score of seq1 against seq2 under the current matrix and
// gapFunction into *score; i_out = 0. Reads the built-in matrices when none
// is loaded. 1.
int NW_sc_pp(S_VASE* seq1, S_VASE* seq2, double* score);

// A new scratch alignment of the members whose 1-based numbers are
// indices[0..count-1], in that order, without the columns that are gaps
// for all of them. 1, or 0 when the record or its maps cannot be made.
int mkSubAlignment(S_VAAL* alignment, const int* indices, int count, S_VAAL** out);

#endif
