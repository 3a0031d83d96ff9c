// Least forms of what the records need of their later families (bounds,
// the match state's release), until those families are built.
#include <cfloat>

#include "chem/model/chemdata.h"

void free_mt_data(mt_data_t*) {}

void ChemicalData::calcBoundaries(bool) {
  minX = minY = minZ = 0;
  maxX = maxY = maxZ = 0;
}
