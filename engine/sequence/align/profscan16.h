// The filter in front of the first pass of the database search: local
// alignment with affine gaps over 16-bit integer lanes striped along the
// query (AVX2 where the processor has it, else SSE2), with the query's
// profile rounded up and its gap costs rounded down to a power-of-two unit.
// Its best cell bounds the float pass's best from above, so that an entry
// whose bound cannot reach a hit needs no float pass; every entry that
// may be a hit takes the float pass, which alone gives the score.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_PROFSCAN16_H
#define VKB_ENGINE_SEQUENCE_ALIGN_PROFSCAN16_H

#include <cstdint>
#include <vector>

namespace profscan16 {

// One query's striped profile and the rows the sweep works in.
struct Query {
  int ok = 0;         // 1 when the lanes can bound this query
  int lanes = 0;      // 16 (AVX2) or 8 (SSE2)
  int codes = 0;      // database codes the profile has rows for
  int lj = 0, segs = 0;  // query length, vectors a column stripe takes
  int16_t open = 0, ext = 0;  // costs in units, rounded down
  int top = 0;                // the largest unit score of the profile
  double unit = 1;            // units per score unit, a power of two
  float fopen = 0, fext = 0;  // the float costs it was made for
  std::vector<int16_t> profileArea, rowArea;
  int16_t* profile = nullptr;  // codes x segs vectors, 32-byte aligned
  int16_t* rows = nullptr;     // H of two rows and E, segs vectors each
  Query() = default;
  // The pointers lead into the record's own areas, which a move keeps
  // and a copy would not.
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  Query(Query&&) = default;
  Query& operator=(Query&&) = default;
};

// The striped profile of profile[c][j] (codes rows of lj scores) and the
// costs open >= ext >= 0: 1 with q->ok set, 0 when no lanes serve (no
// vector unit, a score that is not a number or plus infinity, costs out
// of order). lanes: 0 for the widest the processor has, else 16 or 8 and
// never wider.
int prepare(Query* q, const float* const* profile, int codes, int lj, float open, float ext, int lanes = 0);

// The best unit score of database codes a[0 .. li - 1] (each below the
// query's codes) against the query over all cells, with H floored at 0:
// 1 with *best, 0 when a sum may have reached the 16-bit limit.
int best(Query& q, const unsigned char* a, int li, int* best);

// A float no smaller than the best the float pass can give for this entry
// (li database rows, lj query columns) when the lanes' best is b units:
// each of the at most li + lj float sums of the best path rounds by at
// most a relative 2^-24 of a value between 0 and that best.
float upper(const Query& q, int b, int li, int lj);

// The same bound for lanes of any width whose units are `unit` per score
// unit: the 8-bit stage's bound too.
float upperOfUnits(double unit, int b, int li, int lj);

}  // namespace profscan16

#endif
