// The call record of the scan kernels and the score-only pass in vector
// lanes: bands of database rows swept along the query as a wavefront, one
// row per lane, each cell from the same sums and the maxima of the same
// candidates as in the scalar pass, so that scores are bit-identical.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_PROFSCAN_SIMD_H
#define VKB_ENGINE_SEQUENCE_ALIGN_PROFSCAN_SIMD_H

#include "engine/sequence/align/aligncodes.h"  // kAlignMinusInf

namespace profscan {

// Recurrence families: affine gaps, gap regions of one or of two pieces.
enum { AFFINE, ONE, TWO };

// One call: sequences, profile, optional row weights and the gap costs.
struct Scan {
  const unsigned char* a;  // database codes, rows
  const unsigned char* b;  // query codes, columns
  int li, lj;
  const float* const* pf;
  const unsigned char* wc;  // weight codes, null without weights
  const float* fac;
  float open, ext;    // first piece (and affine): opening cost, slope
  float open2, ext2;  // second piece
  bool local;         // gap states start from minus infinity
  float zero;         // 0, the local floor

  const float* row(int i) const { return pf[a[i]]; }
  float weight(int i) const { return wc ? fac[wc[i]] : 1.0f; }
  // Gap state of a row-0 or column-0 cell at position k.
  float edge1(int k) const {
    return local ? kAlignMinusInf : -(open - ext) - static_cast<float>(k) * ext;
  }
  float edge2(int k) const {
    return local ? kAlignMinusInf : -(open2 - ext2) - static_cast<float>(k) * ext2;
  }
};

// The recurrence chosen by alignMethod and gapFunction.
struct Choice {
  int family;
  bool local, frame;
};

}  // namespace profscan

namespace profscan_simd {

// The first pass's best score in vector lanes (AVX2 where the processor
// has it, else SSE2). 1 with *best set; 0 when the lanes do not serve the
// call (no vector unit, sequences too short to fill the lanes, or an
// unfloored method whose best is 0 or not a number, where the scalar
// pass's order decides the sign of zero) and the scalar pass must run.
int firstPass(const profscan::Choice& k, const profscan::Scan& c, float* best);

// The lanes firstPass uses: 2 AVX2, 1 SSE2, 0 none (the scalar pass
// always runs); by default the widest the processor has, and never wider.
// Returns the setting before; a negative set only asks.
int useLanes(int set);

}  // namespace profscan_simd

#endif
