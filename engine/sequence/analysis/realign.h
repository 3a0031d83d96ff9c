// The re-alignment passes of the alignment-guided superposition: with both
// molecules in one frame, residues lying close together in space become
// aligned while the pair map stays ordered (partners increase with the
// residue index). Gaps are filled or bridged, partners at gap borders
// move to closer residues, one- and two-residue holes on a diagonal are
// stitched and runs that fit better one position over are shifted.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_REALIGN_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_REALIGN_H

struct S_RE_;

// The pair map and the points the passes work on. x1[-1] .. x1[n1] and
// x2[-1] .. x2[n2] are points of three doubles; x1[-1] and x2[-1] are the
// one low sentinel point, x1[n1] and x2[n2] the one high sentinel point.
// map[-1] .. map[n1] holds the partner of each residue of the first
// molecule, -1 for none; map[-1] = -1 and map[n1] = n2 are the sentinel
// pairs at distance 0. res1 (may be null) names the first molecule's
// residues in the debug lines.
struct S_REALIGN {
  const double* const* x1;
  const double* const* x2;
  int* map;
  int n1, n2;
  double t2;  // squared distance threshold
  S_RE_* const* res1;
};

// Pass 1: equal gaps filled by interpolation, else the best inserted pair
// of neighbours. True when the map changed.
bool realignGaps(S_REALIGN& r);
// Pass 2: the partners at a gap's borders moved to closer residues. True
// when the map changed.
bool realignBorders(S_REALIGN& r);
// Pass 3: one unpaired residue between two pairs on one diagonal paired.
void stitchSingle(S_REALIGN& r);
// Pass 4: two residues, one of them unpaired, between pairs three apart
// on one diagonal put on it.
void stitchDouble(S_REALIGN& r);
// Pass 5: runs of at least 6 pairs that fit better one position over in
// the second molecule shifted by -1 or +1.
void shiftRuns(S_REALIGN& r);
// Passes 1 to 5 in order; true when pass 1 or 2 changed the map.
bool realignPasses(S_REALIGN& r);
// First character of a residue's type name for debug lines, '?' without one.
char residueTypeChar(const S_RE_* re);

#endif
