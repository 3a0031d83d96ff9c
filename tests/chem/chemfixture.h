// Chemicals built atom by atom for the structure-model tests (element codes
// and (atom, atom, type) bonds, connectivity perceived), bond counts by type
// and the SMILES column of a data file.
#ifndef VKB_TESTS_CHEM_CHEMFIXTURE_H
#define VKB_TESTS_CHEM_CHEMFIXTURE_H

#include <array>
#include <vector>

#include "bench/smilesdata.h"  // readSmilesColumn, kFirst5K
#include "chem/model/chemdata.h"

inline Chemical chemFrom(const std::vector<int>& elements,
                         const std::vector<std::array<int, 3>>& bonds) {
  ChemicalData* d = new ChemicalData();
  for (int e : elements) {
    S_KIV_AT a;
    a.common.element = int16_t(e);
    d->addAtom(a);
  }
  for (const auto& b : bonds) d->addBond(S_BO(b[0], b[1], b[2]));
  d->calcConnectivity(0);
  return Chemical(d);
}

// A ring of n carbons bonded 0-1, 1-2, ..., (n-1)-0 with one bond type.
inline Chemical carbonRing(int n, int type = BT_SINGLE) {
  std::vector<std::array<int, 3>> bonds;
  for (int i = 0; i < n; ++i) bonds.push_back({i, (i + 1) % n, type});
  return chemFrom(std::vector<int>(n, EL_C), bonds);
}

// The bonds of one type.
inline int bondsOfType(const Chemical& c, int type) {
  int n = 0;
  for (int k = 0; k < c->nBonds(); ++k)
    if (c->bond(k).type == type) ++n;
  return n;
}

#endif
