// The first stage of the filter in front of the database search's first
// pass: local alignment with affine gaps over unsigned 8-bit lanes striped
// along the query (AVX2 where the processor has it, else SSE2), twice the
// lanes of the 16-bit stage at a coarser unit. Scores are rounded up and
// those below the bias raised to it, costs rounded down, so that its best
// bounds the float pass's best from above; an entry whose best saturates
// the lanes or may still be a hit goes on to the 16-bit stage.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_PROFSCAN8_H
#define VKB_ENGINE_SEQUENCE_ALIGN_PROFSCAN8_H

#include <cstdint>
#include <vector>

namespace profscan8 {

// One query's striped profile and the rows the sweep works in.
struct Query {
  int ok = 0;            // 1 when the lanes can bound this query
  int lanes = 0;         // 32 (AVX2) or 16 (SSE2)
  int codes = 0;         // database codes the profile has rows for
  int lj = 0, segs = 0;  // query length, vectors a column stripe takes
  uint8_t open = 0, ext = 0;  // costs in units, rounded down
  uint8_t bias = 0;           // added to every score of the profile
  int most = 0;               // the largest biased score of the profile
  double unit = 1;            // units per score unit, a power of two
  float fopen = 0, fext = 0;  // the float costs it was made for
  std::vector<uint8_t> profileArea, rowArea;
  uint8_t* profile = nullptr;  // codes x segs vectors of biased scores
  uint8_t* rows = nullptr;     // a row's cells and E, segs vectors each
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
// of order, or an extension the unit would round to nothing). lanes: 0
// for the widest the processor has, else 32 or 16 and never wider.
int prepare(Query* q, const float* const* profile, int codes, int lj, float open, float ext, int lanes = 0);

// The best unit score of database codes a[0 .. li - 1] (each below the
// query's codes) against the query over all cells, with H floored at 0:
// 1 with *best, 0 when a sum may have reached the 8-bit limit.
int best(Query& q, const unsigned char* a, int li, int* best);

// A float no smaller than the best the float pass can give for this entry
// (li database rows, lj query columns) when the lanes' best is b units.
float upper(const Query& q, int b, int li, int lj);

}  // namespace profscan8

#endif
