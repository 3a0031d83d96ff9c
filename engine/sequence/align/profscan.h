// Scan kernels of the database search: one database sequence against a
// query profile by local (or, for methods 4 and 5, unfloored) dynamic
// programming under alignMethod and gapFunction. A score-only pass decides
// whether the sequence can be a hit; a tracking pass then finds the
// extents, pair and identity counts of the best cell. No alignment is built.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_PROFSCAN_H
#define VKB_ENGINE_SEQUENCE_ALIGN_PROFSCAN_H

#include <cstdint>

struct S_CMMTPA;
struct S_DBHIT;  // engine/sequence/analysis/dbscan.h
namespace profscan16 {
struct Query;  // engine/sequence/align/profscan16.h
}
namespace profscan8 {
struct Query;  // engine/sequence/align/profscan8.h
}

// Where a path started and what it holds: one per state of a tracked cell.
struct numt_t {
  int32_t row, col;  // start cell (0-based database row, query column)
  int32_t pairs;     // aligned pairs (diagonal steps) on the path
  int32_t ident;     // identical pairs among them
};

static_assert(sizeof(numt_t) == 16, "numt_t is four 32-bit integers");

// The search's current score-statistics row (the fnStat row of the
// matrix and gap costs), or null when none applies; the pointer is kept,
// not the values. Its c9 ... c12 (stat[8] ... stat[11]) are a1, b1, a2, b2:
// expected score a1 + b1 x L, spread a2 + b2 x L.
void setScanStatistics(const S_CMMTPA* row);
const S_CMMTPA* scanStatistics();

// dbs, li: the database sequence's residue codes (rows); qs, lj: the
// query's (columns). profile[c][j] scores code c against query position
// j and needs a row for every code that occurs in dbs. dp: at least
// 3 x lj floats; trk: at least 3 x lj + 12 records. stat: six sums the
// calls accumulate (1/L, count, score/L, L, score, score^2/L). Returns 1
// with QMI ... LN of hit written when the sequence is a hit whose
// significance reaches threshold, else 0; never reports an error.
// filter: the query's 16-bit filter (NW_paalsepfnFilter) or null, narrow
// its 8-bit stage in front (NW_paalsepfnNarrow) or null; an entry they
// settle as no hit adds only its length to the sums.
int NW_paalsepfn(const char* dbs, const char* qs, int li, int lj, S_DBHIT* hit, float* dp, double threshold,
                 numt_t* trk, const float* const* profile, double* stat, profscan16::Query* filter = nullptr,
                 profscan8::Query* narrow = nullptr);
// The 16-bit filter of a query for the current gapFunction and
// alignMethod (local with affine gaps only), profile rows for codes
// 0 ... codes - 1: 1 when made, else 0 and the filter settles nothing.
int NW_paalsepfnFilter(profscan16::Query* filter, const float* const* profile, int codes, int lj);
// The same for the 8-bit stage.
int NW_paalsepfnNarrow(profscan8::Query* narrow, const float* const* profile, int codes, int lj);
// The same with every score of database row i multiplied by
// factor[weightCode[i]] (256 factors indexed by the unsigned byte).
int NW_paalsepfnA(const char* dbs, const char* qs, int li, int lj, S_DBHIT* hit, float* dp, double threshold,
                  numt_t* trk, const float* const* profile, double* stat, const char* weightCode,
                  const float* factor);

#endif
