// Chemicals built atom by atom for the structure-model tests (element codes
// and (atom, atom, type) bonds, connectivity perceived), bond counts by type
// and the SMILES column of a data file.
#ifndef VKB_TESTS_CHEM_MODEL_CHEMFIXTURE_H
#define VKB_TESTS_CHEM_MODEL_CHEMFIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "bench/smilesdata.h"  // readSmilesColumn, kFirst5K
#include "chem/model/chemdata.h"

// A chemical read from SMILES or SMARTS text; a failed read fails the test.
inline Chemical smiles(const char* text) {
  Chemical c(KivString(text), nullptr);
  EXPECT_FALSE(c.isNull()) << text;
  return c;
}

// The unique SMILES of a chemical; "(null)" for the null chemical.
inline std::string uniqueSmiles(const Chemical& c) {
  if (c.isNull()) return "(null)";
  KivString s = c->smiles(ChemicalData::str2smilesFlags("us"), -1);
  return std::string(s.data() ? s.data() : "", size_t(s.length()));
}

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

// The same chemical with atom i moved to perm[i], the bonds (whole, cis/
// trans references translated) in shuffled order and each bond's ends
// swapped at random; neighbours perceived again.
inline Chemical renumbered(const Chemical& c, const std::vector<int>& perm, std::mt19937& rng) {
  ChemicalData* d = new ChemicalData();
  int n = c->nAtoms();
  std::vector<int> inv(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) inv[size_t(perm[size_t(i)])] = i;
  for (int k = 0; k < n; ++k) d->addAtom(c->atom(inv[size_t(k)]));
  std::vector<int> order(static_cast<size_t>(c->nBonds()));
  for (size_t k = 0; k < order.size(); ++k) order[k] = int(k);
  std::shuffle(order.begin(), order.end(), rng);
  for (int k : order) {
    S_BO b = c->bond(k);
    int a = perm[size_t(b.atomA)], e = perm[size_t(b.atomB)];
    if (rng() & 1) std::swap(a, e);
    b.atomA = uint16_t(a);
    b.atomB = uint16_t(e);
    if (b.ctAt1 >= 0) b.ctAt1 = int16_t(perm[size_t(b.ctAt1)]);
    if (b.ctAt2 >= 0) b.ctAt2 = int16_t(perm[size_t(b.ctAt2)]);
    d->addBond(b);
  }
  d->calcConnectivity(0);
  return Chemical(d);
}

#endif
