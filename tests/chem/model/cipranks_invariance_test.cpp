// Atom ranks of the molecules of rdkit-data's first_5K.smi do not depend on
// the numbering: each molecule renumbered at random (fixed seeds, bonds
// shuffled and their ends swapped) gets the same classes of equivalent
// atoms, the same canonical rank values per element and the same graph
// written in canonical ranks as in the numbering of its SMILES text.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "chem/model/cipranks.h"
#include "tests/chem/model/chemfixture.h"

namespace cipranks_invariance_test {


// What must not depend on the numbering, for one rank mode: the sorted
// (element, rank, size of the rank's class) of every atom, and the graph
// written in ranks (atoms as (rank, element), bonds as rank pairs with
// their type), sorted.
struct RankPicture {
  std::vector<std::tuple<int, uint32_t, int>> atoms;
  std::vector<std::tuple<uint32_t, uint32_t, int>> graph;
  bool operator==(const RankPicture& o) const { return atoms == o.atoms && graph == o.graph; }
};

RankPicture picture(const Chemical& c, unsigned flags) {
  c->assignCIP(flags, nullptr, 0);
  int n = c->nAtoms();
  std::vector<uint32_t> r(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) r[size_t(i)] = c->atom(i).cipRank;
  RankPicture p;
  for (int i = 0; i < n; ++i)
    p.atoms.emplace_back(c->atom(i).element(), r[size_t(i)],
                         int(std::count(r.begin(), r.end(), r[size_t(i)])));
  for (int i = 0; i < n; ++i) p.graph.emplace_back(r[size_t(i)], 0u, -c->atom(i).element());
  // Bonds with the type the ranks read: the neighbour list's, aromatic
  // where the bonds hold one Kekule structure chosen by the numbering.
  for (int i = 0; i < n; ++i) {
    const S_KIV_AT& a = c->atom(i);
    for (int k = 0; k < a.nNbr; ++k) {
      uint32_t o = a.nbr[k]->cipRank;
      if (r[size_t(i)] < o) p.graph.emplace_back(r[size_t(i)], o, a.nbrType(k));
    }
  }
  std::sort(p.atoms.begin(), p.atoms.end());
  std::sort(p.graph.begin(), p.graph.end());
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
