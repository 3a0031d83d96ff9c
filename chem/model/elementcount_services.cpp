// Least form of what atom counting needs of the substructure matcher,
// until the matcher's family is built and replaces it: counting a
// pattern's occurrences finds none.
#include "chem/model/chemdata.h"

int ChemicalData::countFragment(ChemicalData*, uint32_t, int*, const KivBitSet&, bool, unsigned) {
  return 0;
}
