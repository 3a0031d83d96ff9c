// The generalized-profile scan: find profile aligns one sequence with every
// profile of the PROSITE library named by s_prositeDat and turns the
// alignments that reach each profile's level-0 cut-off into rows of the
// SITES table.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PFSCAN_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PFSCAN_H

struct S_VASE;
struct S_PFNORM;

// The rows found by one scan: five parallel arrays of room entries, n of
// them filled. mute suppresses the line per row.
struct S_PFMATCHES {
  const char** ac;
  const char** de;
  int* from;
  int* to;
  double* score;
  int n;
  int room;
  int mute;
};
extern S_PFMATCHES matchTable;

// find profile [sequence] [threshold] [maximum] [mute]. 1, or 0 after an
// error.
int vkFindProfile();

// Scans the sequence against every profile of the library into matchTable.
// 0; the scan stops at a library error, at the sequence limit (after the
// error) or when matchTable is full.
int pfscan(const S_VASE* sequence);

// Appends one row to matchTable: the accession loses its trailing blanks
// and then its trailing characters other than letters and digits, the
// description its trailing blanks; the score is cut toward zero to one
// decimal. The texts are copied unless they are the ones of the previous
// row. 1, or 0 when the table is full.
int addMatch2Table(int from, int to, const char* ac, const char* de, double score);

// Normalised score of the raw score r of a sequence of n residues, and the
// raw score of the normalised x; ave is the average score of GLE_ZSCAVE.
double pfnormal(const S_PFNORM* norm, double r, int n, double ave);
double pfraw(const S_PFNORM* norm, double x, int n, double ave);

#endif
