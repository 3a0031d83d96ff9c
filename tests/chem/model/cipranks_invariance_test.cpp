// Atom ranks of the molecules of rdkit-data's first_5K.smi do not depend on
// the numbering: each molecule renumbered at random (fixed seeds, bonds
// shuffled and their ends swapped) gets the same classes of equivalent
// atoms, the same canonical rank values per element and the same graph
// written in canonical ranks as in the numbering of its SMILES text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/cipranks.h"
#include "tests/chem/model/chemfixture.h"

namespace cipranks_invariance_test {


// What must not depend on the numbering, for one rank mode: the sorted
// (element, rank, size of the rank's class) of every atom, and the graph
// written in ranks (atoms as (rank, element), bonds as rank pairs with
// their type), sorted. The atoms are kept as packed (rank, element) keys
// in order with their class sizes beside them (the size follows from the
// rank), and the graph as its bonds alone: its atoms are the atoms' keys.
struct RankPicture {
  std::vector<uint64_t> atoms;  // rank << 32 | element, ascending
  std::vector<int> sizes;       // of each atom's class
  struct Bond {
    uint64_t ends;  // lower rank << 32 | higher rank
    int type;
    bool operator==(const Bond& o) const { return ends == o.ends && type == o.type; }
  };
  std::vector<Bond> graph;  // ascending by ends, then type
  bool operator==(const RankPicture& o) const {
    return atoms == o.atoms && sizes == o.sizes && graph == o.graph;
  }
};

// Plain comparisons for the C library's sort: test code is built without
// optimisation, where std::sort over tuples costs more than the ranking.
int byKey(const void* a, const void* b) {
  uint64_t x = *static_cast<const uint64_t*>(a), y = *static_cast<const uint64_t*>(b);
  return x < y ? -1 : x > y;
}

int byBond(const void* a, const void* b) {
  const RankPicture::Bond& x = *static_cast<const RankPicture::Bond*>(a);
  const RankPicture::Bond& y = *static_cast<const RankPicture::Bond*>(b);
  if (x.ends != y.ends) return x.ends < y.ends ? -1 : 1;
  return x.type < y.type ? -1 : x.type > y.type;
}

RankPicture picture(const Chemical& c, unsigned flags) {
  c->assignCIP(flags, nullptr, 0);
  int n = c->nAtoms();
  RankPicture p;
  p.atoms.resize(size_t(n));
  for (int i = 0; i < n; ++i) {
    const S_KIV_AT& a = c->atom(i);
    p.atoms[size_t(i)] = uint64_t(a.cipRank) << 32 | uint32_t(a.element());
  }
  if (n) qsort(p.atoms.data(), p.atoms.size(), sizeof(uint64_t), byKey);
  // Equal ranks are neighbours now: each run is one class.
  p.sizes.resize(size_t(n));
  for (int i = 0; i < n;) {
    int end = i + 1;
    while (end < n && p.atoms[size_t(end)] >> 32 == p.atoms[size_t(i)] >> 32) ++end;
    for (int k = i; k < end; ++k) p.sizes[size_t(k)] = end - i;
    i = end;
  }
  // Bonds with the type the ranks read: the neighbour list's, aromatic
  // where the bonds hold one Kekule structure chosen by the numbering.
  for (int i = 0; i < n; ++i) {
    const S_KIV_AT& a = c->atom(i);
    for (int k = 0; k < a.nNbr; ++k) {
      uint32_t o = a.nbr[k]->cipRank;
      if (a.cipRank < o) p.graph.push_back({uint64_t(a.cipRank) << 32 | o, a.nbrType(k)});
    }
  }
  if (!p.graph.empty()) qsort(p.graph.data(), p.graph.size(), sizeof(RankPicture::Bond), byBond);
  return p;
}

// Refinement alone with bond types in the codes (classes of equivalent
// atoms kept) and canonical ranks (ties broken, one atom per rank). The
// plain ranks of flags 0 are left out: their alternating aromatic weights
// follow the neighbour order, which the numbering sets.
TEST(CipRanksInvariance, First5KUnderRandomRenumbering) {
  std::vector<std::string> smiles = readSmilesColumn(kFirst5K);
  ASSERT_FALSE(smiles.empty()) << kFirst5K << " is missing: install rdkit-data";
  const unsigned modes[] = {CIP_BOND_TYPES | CIP_COUNT_H, CIP_CANONICAL};
  for (const std::string& s : smiles) {
    KivString error;
    Chemical c(KivString(s.c_str()), &error);
    ASSERT_FALSE(c.isNull()) << s << ": " << error.c_str();
    if (c->nBonds() == 0) continue;  // ranks are left as they are
    RankPicture want[2] = {picture(c, modes[0]), picture(c, modes[1])};
    for (unsigned seed : {1u, 2u, 3u}) {
      std::mt19937 rng(seed);
      std::vector<int> perm(static_cast<size_t>(c->nAtoms()));
      for (size_t i = 0; i < perm.size(); ++i) perm[i] = int(i);
      std::shuffle(perm.begin(), perm.end(), rng);
      Chemical d = renumbered(c, perm, rng);
      for (int m = 0; m < 2; ++m)
        EXPECT_TRUE(want[m] == picture(d, modes[m]))
            << s << " (seed " << seed << ", flags " << modes[m] << ")";
    }
  }
}

}  // namespace cipranks_invariance_test
