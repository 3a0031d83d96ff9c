// Tests of the symmetry numberings (counts for symmetric and asymmetric
// structures, the limit, every numbering an automorphism, the ranks left
// alone, the lean walk against the walk over rank records) and of the
// stereoisomers of undefined centres (order of the labels, meso forms,
// defined centres, the cut list).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "chem/model/cipenum.h"
#include "tests/chem/model/chemfixture.h"

namespace cipenum_test {

const uint32_t kBoth = AT_CHIR_S | AT_CHIR_R;

Chemical fromSmiles(const std::string& text) {
  KivString error;
  Chemical c(KivString(text.c_str()), &error);
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

std::vector<std::vector<int>> numberings(const Chemical& c, int limit, unsigned flags = 0) {
  Array<int> flat;
  int k = c->enumerateCIP(flat, limit, flags);
  std::vector<std::vector<int>> out;
  int n = c->nAtoms();
  EXPECT_EQ(k * n, flat.count);
  for (int i = 0; i < k; ++i) out.emplace_back(flat.block + i * n, flat.block + (i + 1) * n);
  return out;
}

// p maps every atom to one of its element and every bond onto a bond of
// the same type (aromatic bonds onto aromatic ones, whatever their Kekule
// type).
bool isAutomorphism(const Chemical& c, const std::vector<int>& p) {
  int n = c->nAtoms();
  std::set<int> image(p.begin(), p.end());
  if (int(image.size()) != n) return false;
  for (int i = 0; i < n; ++i)
    if (p[size_t(i)] < 0 || p[size_t(i)] >= n ||
        c->atom(i).element() != c->atom(p[size_t(i)]).element())
      return false;
  for (int k = 0; k < c->nBonds(); ++k) {
    const S_BO& b = c->bond(k);
    int a = p[size_t(b.atomA)], z = p[size_t(b.atomB)];
    bool found = false;
    for (int q = 0; q < c->nBonds() && !found; ++q) {
      const S_BO& o = c->bond(q);
      bool aromatic = (o.flags & BO_AROMATIC) && (b.flags & BO_AROMATIC);
      found = (aromatic || o.type == b.type) &&
              ((o.atomA == a && o.atomB == z) || (o.atomA == z && o.atomB == a));
    }
    if (!found) return false;
  }
  return true;
}

TEST(CipEnum, NumberingCounts) {
  struct Case {
    const char* smiles;
    int limit;
    int count;
  } cases[] = {
      {"c1ccccc1", 1000, 12},          // six rotations, six reflections
      {"CC", 1000, 2},
      {"NCO", 1000, 1},                // all atoms distinct
      {"C", 1000, 1},                  // one atom, no bond
      {"C.C", 1000, 2},                // no bonds: nothing refines
      {"C1CC1", 1000, 6},
      {"CC(C)(C)C", 1000, 24},         // four equal methyls
      {"c1ccc2ccccc2c1", 1000, 4},
      {"OC(=O)CC(=O)O", 1000, 2},      // the two acid groups swap
      {"[H]C([H])([H])C([H])([H])[H]", 1000, 72},
      {"[H]C([H])([H])C([H])([H])[H]", 10, 10},
      {"c1ccccc1", 1, 1},
      {"CC(C)(C)C", 1, 1},
  };
  for (const Case& t : cases) {
    Chemical c = fromSmiles(t.smiles);
    ASSERT_FALSE(c.isNull());
    std::vector<std::vector<int>> all = numberings(c, t.limit);
    EXPECT_EQ(t.count, int(all.size())) << t.smiles << " limit " << t.limit;
    std::set<std::vector<int>> distinct(all.begin(), all.end());
    EXPECT_EQ(all.size(), distinct.size()) << t.smiles;
    for (size_t k = 0; k < all.size(); ++k)
      EXPECT_TRUE(isAutomorphism(c, all[k])) << t.smiles << " numbering " << k;
    if (!all.empty()) {
      std::vector<int> identity;
      for (int i = 0; i < c->nAtoms(); ++i) identity.push_back(i);
      EXPECT_EQ(identity, all[0]) << t.smiles;
    }
  }
}

TEST(CipEnum, BenzeneHasEveryRotationAndReflection) {
  Chemical c = carbonRing(6, BT_AROMATIC);
  c->processChemical_new(true);
  std::vector<std::vector<int>> all = numberings(c, 1000);
  std::set<std::vector<int>> got(all.begin(), all.end());
  std::set<std::vector<int>> want;
  for (int s = 0; s < 6; ++s) {
    std::vector<int> rot, ref;
    for (int i = 0; i < 6; ++i) {
      rot.push_back((i + s) % 6);
      ref.push_back((6 - i + s) % 6);
    }
    want.insert(rot);
    want.insert(ref);
  }
  EXPECT_EQ(want, got);
}

TEST(CipEnum, EmptyChemicalAndRanksKept) {
  Chemical empty(new ChemicalData());
  Array<int> out;
  EXPECT_EQ(0, empty->enumerateCIP(out, 1000, 0));
  EXPECT_EQ(0, out.count);
  EXPECT_EQ(0, empty->enumerateCIP(1000, 0).size());

  Chemical c = fromSmiles("CC(C)(C)CO");
  ASSERT_FALSE(c.isNull());
  std::vector<uint32_t> before;
  for (int i = 0; i < c->nAtoms(); ++i) before.push_back(c->atom(i).cipRank);
  GVector<int> flat = c->enumerateCIP(1000, 0);
  EXPECT_EQ(6 * c->nAtoms(), flat.size());
  for (int i = 0; i < c->nAtoms(); ++i) {
    EXPECT_EQ(before[size_t(i)], c->atom(i).cipRank) << i;
    EXPECT_EQ(uint32_t(i), c->atom(i).seq) << i;
  }
  // Both forms give the same list.
  Array<int> arr;
  EXPECT_EQ(6, c->enumerateCIP(arr, 1000, 0));
  ASSERT_EQ(arr.count, flat.size());
  for (int i = 0; i < arr.count; ++i) EXPECT_EQ(arr[i], flat[i]) << i;
  // The caller's entries stay in front.
  Array<int> prefilled;
  prefilled.append(-7);
  EXPECT_EQ(6, c->enumerateCIP(prefilled, 1000, 0));
  EXPECT_EQ(-7, prefilled[0]);
  EXPECT_EQ(1 + flat.size(), prefilled.count);
}

TEST(CipEnum, EquivalentClassesOfSortedRecords) {
  // Ethanol with explicit hydrogens: three methyl H, two methylene H.
  Chemical c = fromSmiles("[H]C([H])([H])C([H])([H])O[H]");
  ASSERT_FALSE(c.isNull());
  int n = c->nAtoms();
  std::vector<S_PRI_AT> recs(static_cast<size_t>(n));
  c->initCIP(0x201, recs.data(), 0);
  c->assignCIP(0xa01, recs.data(), 0);
  for (S_PRI_AT& r : recs) r.group = 5;
  Array<int> first;
  getEquivalents(n, recs.data(), first, 0);
  std::vector<int> classSize(3, 0);
  for (const S_PRI_AT& r : recs) {
    ASSERT_GE(r.equivClass, 0);
    ASSERT_LE(r.equivClass, 2);
    ++classSize[size_t(r.equivClass)];
    EXPECT_EQ(0, r.group);
  }
  // The methyl hydrogens rank below the methylene ones (whose carbon
  // carries the oxygen): class 1 has three.
  EXPECT_EQ(3, classSize[1]);
  EXPECT_EQ(2, classSize[2]);
  EXPECT_EQ(4, classSize[0]);
  ASSERT_EQ(3, first.count);
  for (int i = 0; i < first.count; ++i) EXPECT_EQ(1, recs[size_t(first[i])].equivClass);

  Chemical distinct = fromSmiles("NCO");
  std::vector<S_PRI_AT> d(3);
  distinct->initCIP(0x201, d.data(), 0);
  distinct->assignCIP(0xa01, d.data(), 0);
  Array<int> none;
  getEquivalents(3, d.data(), none, 0);
  EXPECT_EQ(0, none.count);
  for (const S_PRI_AT& r : d) EXPECT_EQ(0, r.equivClass);
}

// The numberings of the step over whole rank records (enumerateCIP_),
// driven from the top as enumerateCIP drives its own walk, and written as
// it writes them: in set order, each relative to the first.
std::vector<std::vector<int>> recordNumberings(const Chemical& c, int limit, unsigned flags) {
  const int n = c->nAtoms();
  std::vector<uint32_t> ranks;
  for (int i = 0; i < n; ++i) ranks.push_back(c->atom(i).cipRank);
  GVector<S_PRI_AT> recs(n, S_PRI_AT());
  c->initCIP(flags | 0x201, recs.refData(), 0);
  c->assignCIP(flags | 0xa01, recs.refData(), 0);
  Array<int> tied;
  getEquivalents(n, recs.refData(), tied, flags);
  CipNumberings found;
  for (int i = 0; i < tied.count; ++i) {
    S_PRI_AT::reassign_priorities(n, recs.refData(), false, 1);
    enumerateCIP_(flags, *c.data(), recs, tied[i], found, limit);
  }
  for (int i = 0; i < n; ++i) c->atom(i).cipRank = ranks[size_t(i)];
  std::vector<std::vector<int>> out;
  for (CipNumberings::ConstIterator it = found.begin(); it != found.end(); ++it) {
    const GVector<uint16_t>& v = it.key();
    std::vector<int> key;
    for (int j = 0; j < n; ++j) key.push_back(int(v[j]));
    out.push_back(key);
  }
  if (out.empty()) return out;
  std::vector<int> inv(size_t(n), 0);
  for (int j = 0; j < n; ++j) inv[size_t(out[0][size_t(j)])] = j;
  for (std::vector<int>& v : out)
    for (int& x : v) x = inv[size_t(x)];
  return out;
}

// The walk over atom order and ranks gives the numberings of the walk over
// rank records, in the same order, also when the limit cuts it short:
// aromatic neighbours (halved ranks), rings whose refinement leaves ties
// that only the walk breaks (cubane, bicyclooctane), explicit hydrogens
// with their numbers, R-groups alike.
TEST(CipEnum, LeanWalkAgreesWithTheRecordWalk) {
  struct Case {
    const char* smiles;
    unsigned flags;
  } cases[] = {
      {"c1ccccc1", 0},
      {"CC(C)(C)c1ccccc1", 0},
      {"OC(=O)c1ccc(cc1)C(=O)O", 0},
      {"C12C3C4C1C5C2C3C45", 0},
      {"C1CC2CCC1CC2", 0},
      {"c1ccc2ccccc2c1", 0},
      {"[H]C([H])([H])C([H])([H])[H]", 0},
      {"[H]C([H])([H])C([H])([H])[H]", CIP_H_NUMBERS},
      {"[H]N([H])c1ccc(N([H])[H])cc1", CIP_H_NUMBERS},
      {"CC(C)(C)C(C)(C)C", 0x8800},
  };
  for (const Case& t : cases) {
    Chemical c = fromSmiles(t.smiles);
    ASSERT_FALSE(c.isNull());
    for (int limit : {1000, 7, 1}) {
      const std::vector<std::vector<int>> want = recordNumberings(c, limit, t.flags);
      EXPECT_EQ(want, numberings(c, limit, t.flags)) << t.smiles << " flags " << t.flags << " limit " << limit;
      EXPECT_FALSE(want.empty()) << t.smiles;
    }
  }
}

std::vector<uint32_t> centreLabels(const Chemical& c, const std::vector<int>& centres) {
  std::vector<uint32_t> out;
  for (int i : centres) out.push_back(c->atom(i).flags & kBoth);
  return out;
}

TEST(CipEnum, StereoisomersOfTwoCentres) {
  const uint32_t R = AT_CHIR_R, S = AT_CHIR_S;
  const std::vector<std::vector<uint32_t>> order = {{R, R}, {S, R}, {R, S}, {S, S}};
  struct Case {
    const char* smiles;
    std::vector<int> centres;
    std::vector<bool> chiral;  // meso forms lose the bit
  } cases[] = {
      {"CC(O)C(O)CC", {1, 3}, {true, true, true, true}},
      {"CC(O)C(O)C", {1, 3}, {true, false, false, true}},
      {"OC(=O)C(O)C(O)C(=O)O", {3, 5}, {true, false, false, true}},
  };
  for (const Case& t : cases) {
    Chemical c = fromSmiles(t.smiles);
    ASSERT_FALSE(c.isNull());
    ASSERT_EQ((std::vector<uint32_t>{kBoth, kBoth}), centreLabels(c, t.centres)) << t.smiles;
    GVector<Chemical> out;
    out.append(Chemical());  // entries already there stay
    EXPECT_TRUE(c->enumerateEnantiomers(out));
    ASSERT_EQ(5, out.size()) << t.smiles;
    EXPECT_TRUE(out[0].isNull());
    for (int k = 0; k < 4; ++k) {
      const Chemical& e = out[k + 1];
      ASSERT_FALSE(e.isNull());
      EXPECT_NE(c.data(), e.data());
      EXPECT_EQ(order[size_t(k)], centreLabels(e, t.centres)) << t.smiles << " isomer " << k;
      EXPECT_EQ(bool(t.chiral[size_t(k)]), bool(e->flags & CH_CHIRAL)) << t.smiles << " " << k;
      EXPECT_FALSE(e->flags & CH_RACEMIC) << t.smiles << " " << k;
    }
    // The input keeps its undefined centres.
    EXPECT_EQ((std::vector<uint32_t>{kBoth, kBoth}), centreLabels(c, t.centres)) << t.smiles;
  }
}

// A 2D drawing without wedges: the centres are read from the drawing as
// undefined, and each isomer carries its labels after the perception.
TEST(CipEnum, StereoisomersOfADrawing) {
  Chemical smiles = fromSmiles("CC(O)C(O)CC");
  ASSERT_FALSE(smiles.isNull());
  Chemical c(smiles->as2D());
  ASSERT_EQ(2, c->dim());
  GVector<Chemical> out;
  EXPECT_TRUE(c->enumerateEnantiomers(out));
  ASSERT_EQ(4, out.size());
  std::vector<int> centres;
  for (int i = 0; i < c->nAtoms(); ++i)
    if ((c->atom(i).flags & kBoth) == kBoth) centres.push_back(i);
  ASSERT_EQ(2u, centres.size());
  const uint32_t R = AT_CHIR_R, S = AT_CHIR_S;
  const std::vector<std::vector<uint32_t>> order = {{R, R}, {S, R}, {R, S}, {S, S}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(order[size_t(k)], centreLabels(out[k], centres)) << k;
    EXPECT_EQ(2, out[k]->dim()) << k;
    EXPECT_TRUE(out[k]->flags & CH_CHIRAL) << k;
    // Each drawing carries wedges that give its labels when read again.
    int wedges = 0;
    for (int b = 0; b < out[k]->nBonds(); ++b)
      if (out[k]->bond(b).stereo == BS_WEDGE || out[k]->bond(b).stereo == BS_HASH) ++wedges;
    EXPECT_GE(wedges, 2) << k;
    Chemical again = out[k].makeCopy();
    again->autoAssignChirality(nullptr, nullptr, 0, 0);
    EXPECT_EQ(order[size_t(k)], centreLabels(again, centres)) << k;
  }
}

TEST(CipEnum, NothingWithoutUndefinedCentres) {
  for (const char* t : {"C[C@H](O)CC", "C[C@H](O)[C@@H](O)CC", "CCO", "c1ccccc1"}) {
    Chemical c = fromSmiles(t);
    ASSERT_FALSE(c.isNull());
    GVector<Chemical> out;
    EXPECT_TRUE(c->enumerateEnantiomers(out)) << t;
    EXPECT_EQ(0, out.size()) << t;
  }
  // One defined and one undefined centre: only the undefined one varies.
  Chemical c = fromSmiles("C[C@H](O)C(O)CC");
  ASSERT_FALSE(c.isNull());
  uint32_t fixed = c->atom(1).flags & kBoth;
  ASSERT_TRUE(fixed == AT_CHIR_R || fixed == AT_CHIR_S);
  GVector<Chemical> out;
  EXPECT_TRUE(c->enumerateEnantiomers(out));
  ASSERT_EQ(2, out.size());
  EXPECT_EQ((std::vector<uint32_t>{fixed, AT_CHIR_R}), centreLabels(out[0], {1, 3}));
  EXPECT_EQ((std::vector<uint32_t>{fixed, AT_CHIR_S}), centreLabels(out[1], {1, 3}));
}

TEST(CipEnum, StereoisomerListIsCutAtTheLimit) {
  // Three centres: eight isomers.
  Chemical c = fromSmiles("CC(O)C(N)C(F)CC");
  ASSERT_FALSE(c.isNull());
  struct Case {
    int limit;
    int appended;
    bool complete;
  } cases[] = {{8, 8, true}, {100, 8, true}, {5, 5, false}, {1, 1, false}, {0, 0, false}};
  for (const Case& t : cases) {
    GVector<Chemical> out;
    EXPECT_EQ(t.complete, c->enumerateEnantiomers(out, t.limit)) << t.limit;
    EXPECT_EQ(t.appended, out.size()) << t.limit;
  }
  // Forty centres: the counter stops at the limit, 2^40 is never reached.
  std::string chain = "C";
  for (int i = 0; i < 40; ++i) chain += "C(" + std::string(i % 2 ? "O" : "N") + ")";
  chain += "CC";
  Chemical big = fromSmiles(chain);
  ASSERT_FALSE(big.isNull());
  GVector<Chemical> out;
  EXPECT_FALSE(big->enumerateEnantiomers(out, 3));
  ASSERT_EQ(3, out.size());
  // Default limit.
  GVector<Chemical> capped;
  EXPECT_FALSE(big->enumerateEnantiomers(capped));
  EXPECT_EQ(ChemicalData::kMaxStereoisomers, capped.size());
}

}  // namespace cipenum_test
