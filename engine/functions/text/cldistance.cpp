// Residue contact strengths between two selections (clDistance), the
// matrix that the Area and Distance functions hand out.
#include "engine/functions/text/cldistance.h"

#include <cmath>
#include <vector>

#include "engine/functions/science/sidechainpos.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/tempvals.h"  // mkbfmt
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace cldistance {

// Every marked residue holds exactly one marked atom of an atom-level slot.
bool oneAtomPerResidue(int slot) {
  // Equal counts prove one atom each only because a marked residue of an atom-level slot has at
  // least one marked atom.
  return sh->slotLevel[slot & 31] == LEVEL_ATOM && n_slat(LEVEL_ATOM, slot) == n_slat(LEVEL_RESIDUE, slot);
}

double strength(double d, double lo, double hi) {
  if (d < lo) return 1;
  if (d > hi) return 0;
  // Here d lies within lo .. hi: with lo 4 and hi 8, a distance of 5 gives (8 - 5) / (8 - 4) =
  // 0.75.
  return (hi - d) / (hi - lo);
}

}  // namespace cldistance

int clDistance(int a, int b, S_CMWD*, long, double lo, double hi, double sideChain, void* out) {
  namespace cd = cldistance;
  // One selection failing the test puts both on side-chain positions, so a marked atom is not
  // measured against a computed point.
  const bool atoms = cd::oneAtomPerResidue(a) && cd::oneAtomPerResidue(b);
  std::vector<double> pa, pb;
  std::vector<char> ha, hb;
  sideChainPoints(a, atoms, sideChain, &pa, &ha);
  sideChainPoints(b, atoms, sideChain, &pb, &hb);
  // The flags count unplaced residues too, so row i stays the i-th marked residue of a.
  const int rows = static_cast<int>(ha.size()), cols = static_cast<int>(hb.size());
  S_VAMT* m = mkbfmt(rows, cols);
  if (!m) return 0;
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) {
      double v = 0;
      // An unplaced residue's coordinates are zeros; without this test it would be measured from
      // the origin.
      if (ha[i] && hb[j]) {
        const double* p = &pa[3 * i];
        const double* q = &pb[3 * j];
        const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
        v = cd::strength(std::sqrt(dx * dx + dy * dy + dz * dz), lo, hi);
      }
      m->mt[i][j] = static_cast<float>(v);
    }
  if (out) *static_cast<S_VAMT**>(out) = m;
  return 1;
}
