// Least forms of what the depiction geometry and the sketch texts need of
// later families, until those are built: the wedge exchange (replaced by
// the wedge-bond family).
#include "chem/model/chemdata.h"

// Replaced by the wedge-bond family.
void ChemicalData::invertStereoBonds() {
  for (int k = 0; k < nBonds(); ++k) {
    S_BO& b = bond(k);
    if (b.stereo == BS_WEDGE) b.stereo = BS_HASH;
    else if (b.stereo == BS_HASH) b.stereo = BS_WEDGE;
  }
}

