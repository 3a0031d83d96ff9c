// Tests of ring perception and the ring queries: the rings found and their
// order, ring sizes of atoms and ring numbers of bonds, pruning of
// candidates, the size limit, stale data, saturation of the counts on many
// rings, large chemicals, ring systems, geometry and the distance histogram.
#include "chem/model/rings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>

#include "chem/smiles/smartsparser.h"
#include "tests/chem/model/chemfixture.h"

namespace rings_test {

typedef std::vector<std::array<int, 3>> Bonds;

std::vector<int> ringOf(const Chemical& c, int r) {
  std::vector<int> out;
  for (int p = 0; p < c->rings[r].size(); ++p) out.push_back(c->rings[r][p]);
  return out;
}

// Naphthalene as c1ccc2ccccc2c1: fusion atoms 3 and 8, fusion bond 8-3.
Chemical naphthalene() {
  return chemFrom(std::vector<int>(10, EL_C),
                  {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 7, 1},
                   {7, 8, 1}, {8, 3, 1}, {8, 9, 1}, {9, 0, 1}});
}

// Bridgeheads 0 and 1 joined by three bridges of two carbons.
Chemical bicyclooctane() {
  return chemFrom(std::vector<int>(8, EL_C), {{0, 2, 1}, {2, 3, 1}, {3, 1, 1}, {0, 4, 1},
                                              {4, 5, 1}, {5, 1, 1}, {0, 6, 1}, {6, 7, 1},
                                              {7, 1, 1}});
}

// Spiro[4.5]decane: a five- and a six-ring sharing atom 0.
Chemical spirodecane() {
  return chemFrom(std::vector<int>(10, EL_C),
                  {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 0, 1}, {0, 5, 1}, {5, 6, 1},
                   {6, 7, 1}, {7, 8, 1}, {8, 9, 1}, {9, 0, 1}});
}

// count separate rings of size atoms each, one after the other.
Chemical separateRings(int count, int size) {
  Bonds bonds;
  for (int r = 0; r < count; ++r)
    for (int i = 0; i < size; ++i) bonds.push_back({r * size + i, r * size + (i + 1) % size, 1});
  return chemFrom(std::vector<int>(count * size, EL_C), bonds);
}

TEST(Rings, BenzeneStartsAtTheFirstAtomOfItsClosureBond) {
  Chemical c = carbonRing(6, BT_AROMATIC);
  c->findSSSR(nullptr);
  ASSERT_EQ(1, c->rings.size());
  // The closure bond is 5-0: the ring runs from 5 to 0.
  EXPECT_EQ(std::vector<int>({5, 4, 3, 2, 1, 0}), ringOf(c, 0));
  EXPECT_EQ(1, c->nRings6);
  EXPECT_EQ(0, c->nRings5);
  EXPECT_EQ(0, c->nRingsOther);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(6u, c->atom(i).ringSizes);
    EXPECT_EQ(i, c->atom(i).seq);
    EXPECT_EQ(1, c->bond(i).inRing);
  }
}

TEST(Rings, NaphthaleneFusionAtomsAndBond) {
  Chemical c = naphthalene();
  c->findSSSR(nullptr);
  ASSERT_EQ(2, c->rings.size());
  EXPECT_EQ(2, c->nRings6);
  EXPECT_EQ(0x0606u, c->atom(3).ringSizes);
  EXPECT_EQ(0x0606u, c->atom(8).ringSizes);
  EXPECT_EQ(6u, c->atom(0).ringSizes);
  EXPECT_EQ(2, c->bond(8).inRing);
  for (int r = 0; r < 2; ++r) EXPECT_EQ(6, c->rings[r].size());
}

TEST(Rings, BicyclooctaneKeepsTwoOfThreeCandidates) {
  Chemical c = bicyclooctane();
  c->findSSSR(nullptr);
  EXPECT_EQ(2, c->rings.size());
  EXPECT_EQ(2, c->nRings6);
  // Every closure bond found, over one shared list: all three six-rings.
  Array<S_CHEMICAL_RING*> cands;
  for (int k = 0; k < c->nBonds(); ++k)
    if (!(c->bond(k).flags & BO_NOT_CLOSURE)) c->findRingFromBond(&c->bond(k), cands);
  ASSERT_EQ(3, cands.count);
  for (int k = 0; k < cands.count; ++k) {
    EXPECT_EQ(6, cands[k]->size());
    const S_BO* seed = cands[k]->seedBond;
    EXPECT_EQ(seed->atomA, cands[k]->ringAtoms[0]);
    EXPECT_EQ(seed->atomB, cands[k]->ringAtoms[5]);
    delete cands[k];
  }
  // The bridgeheads are in both rings, every bridge atom in one or two.
  EXPECT_EQ(0x0606u, c->atom(0).ringSizes);
  EXPECT_EQ(0x0606u, c->atom(1).ringSizes);
}

TEST(Rings, SizeLimitOfTheTrees) {
  struct Case { int size; int found; };
  const Case cases[] = {{3, 1}, {4, 1}, {81, 1}, {82, 0}, {100, 0}};
  for (const Case& t : cases) {
    Chemical c = carbonRing(t.size);
    c->findSSSR(nullptr);
    ASSERT_EQ(t.found, c->rings.size()) << t.size;
    EXPECT_EQ(t.found, c->nRingsOther) << t.size;
    EXPECT_EQ(t.found ? uint32_t(t.size) : 0u, c->atom(0).ringSizes) << t.size;
    EXPECT_EQ(t.found, c->bond(t.size - 1).inRing) << t.size;
  }
}

TEST(Rings, AMissingLargeRingPrunesNothing) {
  // A triangle fused to an 83-ring: two closures, only the triangle found.
  Bonds bonds;
  for (int i = 0; i < 83; ++i) bonds.push_back({i, (i + 1) % 83, 1});
  bonds.push_back({0, 83, 1});
  bonds.push_back({83, 1, 1});
  Chemical c = chemFrom(std::vector<int>(84, EL_C), bonds);
  c->findSSSR(nullptr);
  ASSERT_EQ(1, c->rings.size());
  EXPECT_EQ(3, c->rings[0].size());
}

TEST(Rings, StaleRingDataIsCleared) {
  Chemical c = chemFrom(std::vector<int>(4, EL_C), {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
  GVector<uint16_t> stale;
  stale << 0 << 1 << 2;
  c->rings.append(stale);
  GVector<GVector<uint16_t>> other = c->rings;  // a holder that keeps its list
  c->nRings5 = 2;
  c->nRings6 = 1;
  c->nRingsOther = 3;
  for (int i = 0; i < 4; ++i) c->atom(i).ringSizes = 0x0605;
  for (int k = 0; k < 3; ++k) c->bond(k).inRing = 4;
  c->findSSSR(nullptr);
  EXPECT_EQ(0, c->rings.size());
  EXPECT_EQ(1, other.size());
  EXPECT_EQ(0, c->nRings5 + c->nRings6 + c->nRingsOther);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(0u, c->atom(i).ringSizes);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(0, c->bond(k).inRing);
  Chemical empty(new ChemicalData);
  empty->findSSSR(nullptr);
  EXPECT_EQ(0, empty->rings.size());
}

TEST(Rings, BondsThatCannotCloseARing) {
  // Benzene with a bond of atom 2 to itself, a second 0-1 bond and, after
  // connectivity, a bond to an atom that does not exist.
  Bonds bonds;
  for (int i = 0; i < 6; ++i) bonds.push_back({i, (i + 1) % 6, 1});
  bonds.push_back({2, 2, 1});
  bonds.push_back({0, 1, 1});
  Chemical c = chemFrom(std::vector<int>(6, EL_C), bonds);
  c->addBond(S_BO(3, 400, 1));
  // The atom-pair bond matrix has no room for atom 400: bonds are found
  // through the atoms' own bonds.
  c->flags |= CH_SHORT_PERCEPTION;
  c->findSSSR(nullptr);
  ASSERT_EQ(1, c->rings.size());
  EXPECT_EQ(6, c->rings[0].size());
  EXPECT_EQ(6u, c->atom(2).ringSizes);
  EXPECT_EQ(0, c->bond(6).inRing);
  EXPECT_EQ(0, c->bond(8).inRing);
}

TEST(Rings, KnownTreeIsTakenFromTheTreeBits) {
  Chemical c = carbonRing(6);
  c->flags |= CH_TREE_KNOWN;
  for (int k = 0; k < 6; ++k) c->bond(k).flags |= BO_TREE;
  c->bond(2).flags &= ~BO_TREE;
  c->bond(4).flags |= BO_NOT_CLOSURE;
  c->findSSSR(nullptr);
  ASSERT_EQ(1, c->rings.size());
  // Closure bond 2-3: the ring runs from 2 to 3.
  EXPECT_EQ(2, c->rings[0][0]);
  EXPECT_EQ(3, c->rings[0][5]);
  EXPECT_FALSE(c->bond(2).flags & BO_NOT_CLOSURE);
  // Everything closed: no rings, even with a ring drawn.
  for (int k = 0; k < 6; ++k) c->bond(k).flags |= BO_TREE;
  c->findSSSR(nullptr);
  EXPECT_EQ(0, c->rings.size());
}

TEST(Rings, FifthRingOfAnAtomIsNotRecorded) {
  // Five triangles around atom 0.
  Bonds bonds;
  for (int r = 0; r < 5; ++r) {
    int a = 1 + 2 * r, b = a + 1;
    bonds.push_back({0, a, 1});
    bonds.push_back({a, b, 1});
    bonds.push_back({b, 0, 1});
  }
  Chemical c = chemFrom(std::vector<int>(11, EL_C), bonds);
  c->findSSSR(nullptr);
  ASSERT_EQ(5, c->rings.size());
  EXPECT_EQ(0x03030303u, c->atom(0).ringSizes);
  EXPECT_EQ(3u, c->atom(10).ringSizes);
  EXPECT_EQ(5, c->findAtomRings(&c->atom(0)).size());
}

TEST(Rings, CountsAndRingNumbersStopAt255) {
  struct Case { int size; uint8_t ChemicalData::*count; };
  const Case cases[] = {{5, &ChemicalData::nRings5}, {6, &ChemicalData::nRings6},
                        {3, &ChemicalData::nRingsOther}};
  for (const Case& t : cases) {
    Chemical c = separateRings(300, t.size);
    c->findSSSR(nullptr);
    ASSERT_EQ(300, c->rings.size()) << t.size;
    EXPECT_EQ(255, (*c.data()).*t.count) << t.size;
    // Rings 1 ... 254 keep their numbers; every later one reads 255.
    EXPECT_EQ(254, c->bond(253 * t.size).inRing) << t.size;
    for (int k = 254 * t.size; k < c->nBonds(); ++k)
      ASSERT_EQ(255, c->bond(k).inRing) << t.size << " bond " << k;
  }
}

TEST(Rings, ShortPerceptionAndAGivenMatrixFindTheSameBonds) {
  for (int mode = 0; mode < 3; ++mode) {
    Chemical c = naphthalene();
    S_BO** m = nullptr;
    if (mode == 1) c->flags |= CH_SHORT_PERCEPTION;
    if (mode == 2) {
      m = static_cast<S_BO**>(calloc(100, sizeof(S_BO*)));
      for (int k = 0; k < c->nBonds(); ++k) {
        S_BO& b = c->bond(k);
        m[b.atomA * 10 + b.atomB] = m[b.atomB * 10 + b.atomA] = &b;
      }
    }
    c->findSSSR(m);
    free(m);
    EXPECT_EQ(2, c->bond(8).inRing) << mode;
    for (int k = 0; k < c->nBonds(); ++k) EXPECT_NE(0, c->bond(k).inRing) << mode;
  }
}

// A linear chain of fused six-rings (ring k: u_k, t_k, u_k+1, l_k+1, b_k,
// l_k), or of separate six-rings joined by single bonds.
Chemical ringChain(int rings, bool fused) {
  Bonds bonds;
  int n;
  if (fused) {
    auto u = [](int k) { return 4 * k; };
    auto l = [](int k) { return 4 * k + 1; };
    for (int k = 0; k < rings; ++k) {
      int t = 4 * k + 2, b = 4 * k + 3;
      bonds.push_back({u(k), l(k), 1});
      bonds.push_back({u(k), t, 1});
      bonds.push_back({t, u(k + 1), 1});
      bonds.push_back({l(k), b, 1});
      bonds.push_back({b, l(k + 1), 1});
    }
    bonds.push_back({u(rings), l(rings), 1});
    n = 4 * rings + 2;
  } else {
    for (int k = 0; k < rings; ++k) {
      for (int i = 0; i < 6; ++i) bonds.push_back({6 * k + i, 6 * k + (i + 1) % 6, 1});
      if (k > 0) bonds.push_back({6 * k - 3, 6 * k, 1});
    }
    n = 6 * rings;
  }
  return chemFrom(std::vector<int>(n, EL_C), bonds);
}

TEST(Rings, LongChainsOfRings) {
  struct Case { int rings; bool fused; };
  const Case cases[] = {{5000, true}, {3333, false}};
  for (const Case& t : cases) {
    Chemical c = ringChain(t.rings, t.fused);
    ASSERT_GE(c->nAtoms(), 19998);
    c->findSSSR(nullptr);
    ASSERT_EQ(t.rings, c->rings.size()) << t.fused;
    int six = 0;
    for (int r = 0; r < c->rings.size(); ++r) six += c->rings[r].size() == 6;
    EXPECT_EQ(t.rings, six) << t.fused;
    EXPECT_EQ(255, c->nRings6);
    if (t.fused) {
      for (int k = 0; k < c->nBonds(); ++k) ASSERT_NE(0, c->bond(k).inRing) << k;
    }
  }
}

// The candidates of one closure bond by the tree rule written out with
// the general trees of treeFromAtom over every atom: one tree from each
// end, both ends visited in both, and a candidate through every atom both
// reach, ascending, whose paths to the two ends share that atom only.
void plainCandidates(Chemical& c, S_BO& closure, Array<S_CHEMICAL_RING*>& cands) {
  int n = c->nAtoms();
  Array<S_AT_TREE_NODE*> nodes[2];
  KivBitSet visited[2] = {KivBitSet(n), KivBitSet(n)};
  int ends[2] = {closure.atomA, closure.atomB};
  for (int t = 0; t < 2; ++t) {
    for (int i = 0; i < n; ++i) nodes[t].append(nullptr);
    visited[t].setBit(ends[0]);
    visited[t].setBit(ends[1]);
    c->treeFromAtom(RING_TREE_DEPTH, &c->atom(ends[t]), nullptr, nodes[t], visited[t], 0, 0, false, false);
  }
  for (int i = 0; i < n; ++i) {
    if (!nodes[0][i] || !nodes[1][i]) continue;
    Array<S_KIV_AT*> p1, p2;
    nodes[0][i]->findPathToRoot(c.data(), &p1, nullptr, false, false);
    nodes[1][i]->findPathToRoot(c.data(), &p2, nullptr, false, false);
    std::set<S_KIV_AT*> first(p1.block + 1, p1.block + p1.count);
    bool disjoint = true;
    for (int k = 1; k < p2.count; ++k) disjoint = disjoint && !first.count(p2[k]);
    if (disjoint) appendRing(&closure, cands, p1, p2);
  }
  for (int t = 0; t < 2; ++t)
    for (int i = 0; i < n; ++i) delete nodes[t][i];
}

// The rings by the rule written out plainly: every candidate of every
// closure bond in one list, a stable sort by size, then pruning from the
// largest down against the union of all other candidates not larger.
std::vector<std::vector<int>> plainRings(Chemical& c) {
  Array<S_CHEMICAL_RING*> cands;
  int closures = 0;
  for (int k = 0; k < c->nBonds(); ++k)
    if (!(c->bond(k).flags & BO_NOT_CLOSURE)) {
      ++closures;
      plainCandidates(c, c->bond(k), cands);
    }
  std::vector<S_CHEMICAL_RING*> list(cands.block, cands.block + cands.count);
  std::stable_sort(list.begin(), list.end(), [](S_CHEMICAL_RING* a, S_CHEMICAL_RING* b) {
    return cmp_rng_size(&a, &b) < 0;
  });
  for (int k = int(list.size()) - 1; k >= 0 && int(list.size()) > closures; --k) {
    KivBitSet others(c->nAtoms());
    for (int j = 0; j < int(list.size()); ++j)
      if (j != k && list[j]->size() <= list[k]->size())
        for (int p = 0; p < list[j]->size(); ++p) others.setBit(list[j]->ringAtoms[p]);
    bool covered = true;
    for (int p = 0; p < list[k]->size(); ++p) covered = covered && others[list[k]->ringAtoms[p]];
    if (covered) {
      delete list[k];
      list.erase(list.begin() + k);
    }
  }
  std::vector<std::vector<int>> out;
  for (S_CHEMICAL_RING* r : list) {
    out.push_back(std::vector<int>(r->ringAtoms.begin(), r->ringAtoms.end()));
    delete r;
  }
  return out;
}

// A random connected graph of carbons, atoms of at most four bonds, with
// extra bonds closing rings, its bonds in random order.
Chemical randomCage(std::mt19937& random) {
  int n = 6 + int(random() % 25), extra = 1 + int(random() % 10);
  std::vector<int> degree(n, 0);
  std::set<std::pair<int, int>> edges;
  Bonds bonds;
  auto link = [&](int a, int b) {
    if (a == b || degree[a] >= 4 || degree[b] >= 4) return;
    if (!edges.insert({std::min(a, b), std::max(a, b)}).second) return;
    ++degree[a];
    ++degree[b];
    bonds.push_back({a, b, 1});
  };
  for (int i = 1; i < n; ++i) link(i, int(random() % i));
  for (int e = 0; e < extra; ++e) link(int(random() % n), int(random() % n));
  std::shuffle(bonds.begin(), bonds.end(), random);
  return chemFrom(std::vector<int>(n, EL_C), bonds);
}

// Candidates through each closure bond as findRingFromBond lists them and
// as the plain trees find them: random cages, whose chains and branches
// hanging off the rings the search passes over, and fixed shapes with two
// bonds between one pair of atoms, a closure bond at a terminal atom and a
// chain that bridges two rings.
TEST(Rings, CandidatesOfEachClosureMatchThePlainTrees) {
  std::vector<Chemical> cases = {
      chemFrom(std::vector<int>(5, EL_C), {{0, 1, 1}, {1, 0, 2}, {1, 2, 1}, {2, 3, 1}, {3, 1, 1}, {3, 4, 1}}),
      chemFrom(std::vector<int>(3, EL_C), {{0, 1, 1}, {1, 2, 1}, {2, 1, 2}}),
      chemFrom(std::vector<int>(10, EL_C), {{0, 1, 1},
                                            {1, 2, 1},
                                            {2, 0, 1},
                                            {2, 3, 1},
                                            {3, 4, 1},
                                            {4, 5, 1},
                                            {5, 6, 1},
                                            {6, 7, 1},
                                            {7, 5, 1},
                                            {4, 8, 1},
                                            {8, 9, 1}}),
  };
  std::mt19937 random(8080);
  for (int round = 0; round < 200; ++round) cases.push_back(randomCage(random));
  for (size_t k = 0; k < cases.size(); ++k) {
    Chemical& c = cases[k];
    c->findSSSR(nullptr);
    for (int b = 0; b < c->nBonds(); ++b) {
      if (c->bond(b).flags & BO_NOT_CLOSURE) continue;
      Array<S_CHEMICAL_RING*> found, plain;
      c->findRingFromBond(&c->bond(b), found);
      plainCandidates(c, c->bond(b), plain);
      std::vector<std::vector<int>> a, e;
      for (int r = 0; r < found.count; ++r) {
        a.emplace_back(found[r]->ringAtoms.begin(), found[r]->ringAtoms.end());
        delete found[r];
      }
      for (int r = 0; r < plain.count; ++r) {
        e.emplace_back(plain[r]->ringAtoms.begin(), plain[r]->ringAtoms.end());
        delete plain[r];
      }
      ASSERT_EQ(e, a) << "case " << k << " bond " << b;
    }
    ASSERT_EQ(plainRings(c),
              [&] {
                std::vector<std::vector<int>> out;
                for (int r = 0; r < c->rings.size(); ++r) out.push_back(ringOf(c, r));
                return out;
              }())
        << "case " << k;
  }
}

TEST(Rings, RandomCagesMatchThePlainRule) {
  std::mt19937 random(20261220);
  for (int round = 0; round < 300; ++round) {
    Chemical c = randomCage(random);
    c->findSSSR(nullptr);
    std::vector<std::vector<int>> found;
    for (int r = 0; r < c->rings.size(); ++r) found.push_back(ringOf(c, r));
    ASSERT_EQ(plainRings(c), found) << "round " << round;
  }
}

// Ring systems by the rule written out plainly: merge the first pair of
// masks that shares enough atoms into the earlier one, then start over.
std::vector<KivBitSet> plainSystems(const Chemical& c, bool spiro) {
  std::vector<KivBitSet> masks;
  for (int r = 0; r < c->rings.size(); ++r) masks.push_back(c->ringMask(r));
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < masks.size() && !merged; ++i)
      for (size_t j = i + 1; j < masks.size() && !merged; ++j)
        if ((masks[i] & masks[j]).weight() >= (spiro ? 1 : 2)) {
          masks[i] |= masks[j];
          masks.erase(masks.begin() + long(j));
          merged = true;
        }
  }
  return masks;
}

// Rings of three to seven atoms added one by one to a random earlier atom:
// joined by a bond, sharing that atom (spiro) or sharing one of its bonds.
Chemical randomAssembly(std::mt19937& random) {
  Bonds bonds;
  int n = 0;
  auto path = [&](int from, int count, int to) {  // from - count new atoms - to
    int last = from;
    for (int i = 0; i < count; ++i) {
      if (last >= 0) bonds.push_back({last, n, 1});
      last = n++;
    }
    if (to >= 0) bonds.push_back({last, to, 1});
    return last;
  };
  int first = n;
  path(-1, 3 + int(random() % 5), first);
  for (int r = 1 + int(random() % 6); r > 0; --r) {
    int size = 3 + int(random() % 5);
    const auto& b = bonds[random() % bonds.size()];
    int a = b[0], other = b[1];
    switch (random() % 3) {
      case 0: {
        int start = n;
        path(a, size, -1);
        bonds.push_back({n - 1, start, 1});
        break;
      }
      case 1: path(a, size - 1, a); break;
      default: path(a, size - 2, other); break;
    }
  }
  return chemFrom(std::vector<int>(n, EL_C), bonds);
}

TEST(RingQueries, RandomRingSystemsMatchThePlainRule) {
  std::mt19937 random(1220);
  for (int round = 0; round < 300; ++round) {
    Chemical c = round % 2 ? randomCage(random) : randomAssembly(random);
    c->findSSSR(nullptr);
    for (bool spiro : {false, true}) {
      GVector<KivBitSet> systems = c->getRingSystem(-1, spiro);
      std::vector<KivBitSet> expected = plainSystems(c, spiro);
      ASSERT_EQ(int(expected.size()), systems.size()) << round << " " << spiro;
      for (int s = 0; s < systems.size(); ++s)
        ASSERT_TRUE(expected[size_t(s)] == systems[s]) << round << " " << spiro << " " << s;
    }
  }
}

// The sizes of the rings perceived in a SMILES text, in ring order.
std::vector<int> ringSizesOf(const char* smiles) {
  SmartsParser p{KivString(smiles), false};
  Chemical c(p.parse(true));
  if (c.isNull()) return {-1};
  c->calcConnectivity(0);
  c->findSSSR(nullptr);
  std::vector<int> out;
  for (int r = 0; r < c->rings.size(); ++r) out.push_back(c->rings[r].size());
  return out;
}

TEST(Rings, RingSystemsFromText) {
  struct Case { const char* smiles; std::vector<int> sizes; };
  const Case cases[] = {
      {"CCO", {}},
      {"C1CCCCC1", {6}},
      {"c1ccc2ccccc2c1", {6, 6}},
      {"c1ccc2cc3ccccc3cc2c1", {6, 6, 6}},
      {"C1CC2CCC1CC2", {6, 6}},                  // bicyclo[2.2.2]octane
      {"C1CC2CCC1C2", {5, 5}},                   // norbornane: the 6-ring goes
      {"C12C3C4C1C5C2C3C45", {4, 4, 4, 4, 4}},   // cubane: five of six faces
      {"C1C2CC3CC1CC(C2)C3", {6, 6, 6}},         // adamantane
      {"C12(CCCC1)CCCCC2", {5, 6}},              // spiro[4.5]decane
      {"C1CC1C1CC1", {3, 3}},
      {"C1CCCCCCCCCCC1", {12}},
      {"[Na+].CC(=O)[O-]", {}},
  };
  for (const Case& t : cases) EXPECT_EQ(t.sizes, ringSizesOf(t.smiles)) << t.smiles;
}

// Benzene (0-5) with the chain 0-6-7-8 where 7 is oxygen, rings perceived
// and the ring-bond marks of the neighbour slots set.
Chemical ringWithChain() {
  Bonds bonds;
  for (int i = 0; i < 6; ++i) bonds.push_back({i, (i + 1) % 6, 1});
  bonds.push_back({0, 6, 1});
  bonds.push_back({6, 7, 1});
  bonds.push_back({7, 8, 1});
  Chemical c = chemFrom({EL_C, EL_C, EL_C, EL_C, EL_C, EL_C, EL_C, EL_O, EL_C}, bonds);
  c->findSSSR(nullptr);
  c->calcConnectivity(0);
  return c;
}

// The atoms a tree reaches, ascending; the nodes are freed.
std::vector<int> reached(Chemical& c, int root, int depth, uint32_t mask, bool chainOnly,
                         bool carbonOnly, Array<S_AT_TREE_NODE*>* keep = nullptr) {
  Array<S_AT_TREE_NODE*> nodes;
  for (int i = 0; i < c->nAtoms(); ++i) nodes.append(nullptr);
  KivBitSet visited(c->nAtoms());
  visited.setBit(root);
  c->treeFromAtom(depth, &c->atom(root), nullptr, nodes, visited, 0, mask, chainOnly, carbonOnly);
  std::vector<int> out;
  for (int i = 0; i < c->nAtoms(); ++i)
    if (nodes[i]) {
      out.push_back(i);
      EXPECT_TRUE(visited[i]) << i;
      if (!keep) delete nodes[i];
    }
  if (keep) *keep = nodes;
  return out;
}

TEST(Rings, TreeOptions) {
  Chemical c = ringWithChain();
  c->atom(6).flags |= AT_MARKED;
  c->atom(7).flags |= AT_MARKED;
  struct Case { int depth; uint32_t mask; bool chainOnly, carbonOnly; std::vector<int> atoms; };
  const Case cases[] = {
      {40, 0, false, false, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {1, 0, false, false, {0, 6, 7}},
      {40, 0, true, false, {6, 7, 8}},              // no ring bond, no ring atom
      {40, 0, false, true, {0, 1, 2, 3, 4, 5, 6}},  // not through the oxygen
      {40, AT_MARKED, false, false, {6, 7}},
  };
  for (const Case& t : cases)
    EXPECT_EQ(t.atoms, reached(c, 6, t.depth, t.mask, t.chainOnly, t.carbonOnly))
        << t.depth << " " << t.mask << " " << t.chainOnly << " " << t.carbonOnly;
}

TEST(Rings, PathsToTheRoot) {
  Chemical c = ringWithChain();
  Array<S_AT_TREE_NODE*> nodes;
  reached(c, 3, 40, 0, false, false, &nodes);
  auto path = [&](int atom, bool carbonOnly, bool stopBeforeRing, int* count) {
    Array<S_KIV_AT*> p;
    p.append(&c->atom(0));  // replaced unless nothing is listed
    KivBitSet set(c->nAtoms(), 1);
    *count = nodes[atom]->findPathToRoot(c.data(), &p, &set, carbonOnly, stopBeforeRing);
    std::vector<int> out;
    for (int k = 0; k < p.count; ++k) out.push_back(c->atomIndex(p[k]));
    if (*count) {
      EXPECT_EQ(*count, set.weight());
    }
    return out;
  };
  int n;
  // Ties go to the first node of a level: 0 is reached through 4 and 5.
  EXPECT_EQ(std::vector<int>({8, 7, 6, 0, 5, 4, 3}), path(8, false, false, &n));
  EXPECT_EQ(7, n);
  EXPECT_EQ(std::vector<int>({8}), path(8, true, false, &n));  // stops before the oxygen
  EXPECT_EQ(1, n);
  EXPECT_EQ(std::vector<int>({0}), path(7, true, false, &n));  // an oxygen: untouched
  EXPECT_EQ(0, n);
  EXPECT_EQ(std::vector<int>({8, 7, 6}), path(8, false, true, &n));
  EXPECT_EQ(3, n);
  EXPECT_EQ(std::vector<int>({1}), path(1, false, true, &n));
  for (int i = 0; i < nodes.count; ++i) delete nodes[i];
}

TEST(Rings, CandidatesAreListed) {
  Chemical c = carbonRing(3);
  c->findSSSR(nullptr);
  Array<S_CHEMICAL_RING*> cands;
  c->findRingFromBond(&c->bond(2), cands);
  ASSERT_EQ(1, cands.count);
  testing::internal::CaptureStdout();
  print_rings(cands);
  EXPECT_EQ("rings\n  (2-0)  [ 2 1 0  ]\nrings end\n", testing::internal::GetCapturedStdout());
  delete cands[0];
}

TEST(RingQueries, RingsOfAnAtom) {
  // Naphthalene with a methyl carbon 10 on atom 0.
  Chemical c = naphthalene();
  c->addAtom(S_KIV_AT())->common.element = EL_C;
  c->addBond(S_BO(0, 10, 1));
  c->calcConnectivity(0);
  c->findSSSR(nullptr);
  ASSERT_EQ(2, c->rings.size());
  int ringOf0 = c->findAtomRings(&c->atom(0))[0];
  struct Case { int atom; int nRings; int smallest; };
  const Case cases[] = {{3, 2, 0}, {8, 2, 0}, {0, 1, 0}, {10, 0, -1}};
  for (const Case& t : cases) {
    NumVector<int> list = c->findAtomRings(&c->atom(t.atom));
    EXPECT_EQ(t.nRings, list.size()) << t.atom;
    EXPECT_EQ(t.smallest, c->findAtomSmallestRing(&c->atom(t.atom))) << t.atom;
    KivBitSet member;
    c->at_ringmember(t.atom, member);
    EXPECT_EQ(2, member.size());
    EXPECT_EQ(t.nRings, member.weight()) << t.atom;
    KivBitSet around;
    c->at_ringmember_at(t.atom, around);
    EXPECT_EQ(11, around.size());
    EXPECT_EQ(t.nRings == 2 ? 10 : 6 * t.nRings, around.weight()) << t.atom;
  }
  KivBitSet mask = c->ringMask(ringOf0);
  EXPECT_EQ(6, mask.weight());
  EXPECT_TRUE(mask[0]);
  EXPECT_FALSE(mask[10]);
  GVector<S_BO*> bonds = c->ringBonds(ringOf0);
  ASSERT_EQ(6, bonds.size());
  for (int k = 1; k < bonds.size(); ++k) EXPECT_LT(bonds[k - 1], bonds[k]);
  // countRings: rings all of whose atoms carry a bit of the mask.
  for (int i = 0; i < 11; ++i) c->atom(i).flags = (i == 10 ? 0u : uint32_t(AT_MARKED));
  EXPECT_EQ(2, c->countRings(AT_MARKED | AT_AROMATIC));
  c->atom(0).flags = AT_AROMATIC;
  EXPECT_EQ(2, c->countRings(AT_MARKED | AT_AROMATIC));
  EXPECT_EQ(1, c->countRings(AT_MARKED));
  EXPECT_EQ(0, c->countRings(0));
}

TEST(RingQueries, RingSystems) {
  struct Case { const char* name; Chemical c; int maxSize; bool spiro; int systems; };
  Case cases[] = {{"spiro", spirodecane(), -1, false, 2},
                  {"spiro", spirodecane(), -1, true, 1},
                  {"spiro", spirodecane(), 5, true, 1},
                  {"naphthalene", naphthalene(), -1, false, 1},
                  {"naphthalene", naphthalene(), 5, false, 0},
                  {"separate", separateRings(3, 4), -1, true, 3}};
  for (Case& t : cases) {
    t.c->findSSSR(nullptr);
    GVector<KivBitSet> systems = t.c->getRingSystem(t.maxSize, t.spiro);
    EXPECT_EQ(t.systems, systems.size()) << t.name << " " << t.maxSize << " " << t.spiro;
  }
  Chemical s = spirodecane();
  s->findSSSR(nullptr);
  GVector<KivBitSet> all = s->getRingSystem(-1, true);
  ASSERT_EQ(1, all.size());
  EXPECT_EQ(10, all[0].weight());
  GVector<KivBitSet> five = s->getRings(5);
  ASSERT_EQ(1, five.size());
  EXPECT_EQ(5, five[0].weight());
  EXPECT_EQ(2, s->getRings(-1).size());
}

TEST(RingQueries, FusedAndSpiroSystems) {
  // Three triangles 0-1-2, 2-3-4 and 4-5-0 around a central triangle
  // 0-2-4: outer rings share one atom with each other and two with the
  // centre, so with two shared atoms they all make one system.
  Chemical c = chemFrom(std::vector<int>(6, EL_C),
                        {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 0, 1},
                         {0, 2, 1}, {2, 4, 1}, {4, 0, 1}});
  c->findSSSR(nullptr);
  ASSERT_EQ(4, c->rings.size());
  GVector<KivBitSet> systems = c->getRingSystem(-1, false);
  ASSERT_EQ(1, systems.size());
  EXPECT_EQ(6, systems[0].weight());
  // Triangles 0-1-2 and 2-3-4 spiro at 2, 4-5-6 spiro at 4 and fused with
  // 5-6-7: three systems, one with spiro joins.
  Chemical d = chemFrom(std::vector<int>(8, EL_C),
                        {{0, 1, 1}, {1, 2, 1}, {2, 0, 1}, {2, 3, 1}, {3, 4, 1}, {4, 2, 1},
                         {4, 5, 1}, {5, 6, 1}, {6, 4, 1}, {5, 7, 1}, {7, 6, 1}});
  d->findSSSR(nullptr);
  ASSERT_EQ(4, d->rings.size());
  systems = d->getRingSystem(-1, false);
  ASSERT_EQ(3, systems.size());
  std::vector<int> weights;
  for (int s = 0; s < systems.size(); ++s) weights.push_back(systems[s].weight());
  std::sort(weights.begin(), weights.end());
  EXPECT_EQ(std::vector<int>({3, 3, 4}), weights);
  // The first system stands where the first ring stands.
  EXPECT_TRUE(systems[0].isSuperSetOf(d->ringMask(0)));
  systems = d->getRingSystem(-1, true);
  ASSERT_EQ(1, systems.size());
  EXPECT_EQ(8, systems[0].weight());
}

TEST(RingQueries, RingAtomsOutsideTheAtomsArePassedOver) {
  // Rings left from a larger structure: atoms 50 and 60000 do not exist.
  Chemical c = carbonRing(6);
  auto ring = [](std::initializer_list<int> atoms) {
    GVector<uint16_t> r;
    for (int a : atoms) r << uint16_t(a);
    return r;
  };
  c->rings << ring({0, 1, 50}) << ring({1, 2, 60000, 3});
  for (int i = 0; i < 6; ++i) c->atom(i).flags |= AT_MARKED;
  EXPECT_EQ(2, c->ringMask(0).weight());
  EXPECT_EQ(0, c->countRings(AT_MARKED));
  KivBitSet around;
  c->at_ringmember_at(1, around);
  EXPECT_EQ(4, around.weight());
  GVector<KivBitSet> systems = c->getRingSystem(-1, true);
  ASSERT_EQ(1, systems.size());
  EXPECT_EQ(4, systems[0].weight());
  EXPECT_EQ(2, c->getRingSystem(-1, false).size());
  EXPECT_EQ(1, c->maxFusedRings());
  float cx;
  c->ringInfo(c->rings[0], &cx, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  uint8_t dm[36] = {};
  EXPECT_EQ(0, rdist(c.data(), 0, 1, dm));
  EXPECT_EQ(2, c->ringBonds(1).size());
  EXPECT_EQ(2, c->getSSSR().size());
}

TEST(RingQueries, RingGeometry) {
  // A regular hexagon of bond length 1.4 in the plane, centred at (1, 2).
  Chemical c = carbonRing(6, BT_AROMATIC);
  for (int i = 0; i < 6; ++i) {
    double a = M_PI / 3 * i;
    c->atom(i).x = float(1 + 1.4 * std::cos(a));
    c->atom(i).y = float(2 + 1.4 * std::sin(a));
    c->atom(i).z = 0.5f;
    c->atom(i).flags |= AT_AROMATIC;
    c->atom(i).hyb = 2;
  }
  c->atom(3).hyb = 3;
  c->findSSSR(nullptr);
  float cx, cy, cz;
  double radius;
  bool aro, sp2;
  WPoint normal;
  c->ringInfo(c->rings[0], &cx, &cy, &cz, &radius, &aro, &sp2, &normal);
  EXPECT_NEAR(1, cx, 1e-5);
  EXPECT_NEAR(2, cy, 1e-5);
  EXPECT_NEAR(0.5, cz, 1e-6);
  EXPECT_NEAR(1.4 * std::cos(M_PI / 6), radius, 1e-5);
  EXPECT_EQ(double(float(radius)), radius);
  EXPECT_TRUE(aro);
  EXPECT_FALSE(sp2);
  EXPECT_NEAR(0, normal.x, 1e-6);
  EXPECT_NEAR(0, normal.y, 1e-6);
  EXPECT_NEAR(1, std::fabs(normal.z), 1e-6);
  c->atom(2).flags &= ~AT_AROMATIC;
  c->ringInfo(c->rings[0], nullptr, nullptr, nullptr, nullptr, &aro, nullptr, nullptr);
  EXPECT_FALSE(aro);
  // Three atoms on one line: the zero normal is returned as it is.
  for (int i = 0; i < 6; ++i) c->atom(i).x = c->atom(i).y = c->atom(i).z = float(i);
  c->ringInfo(c->rings[0], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &normal);
  EXPECT_EQ(0.0f, normal.x);
  EXPECT_EQ(0.0f, normal.z);
}

TEST(RingQueries, RingDistancesAndTheHistogram) {
  // A five-ring (atoms 0-4), a six-ring (5-10) and a twelve-ring (11-22),
  // chains of bonds between them; the distances are set by hand.
  Chemical c = separateRings(1, 5);
  ChemicalData* d = c.data();
  auto ring = [](std::initializer_list<int> atoms) {
    GVector<uint16_t> r;
    for (int a : atoms) r << uint16_t(a);
    return r;
  };
  d->rings = GVector<GVector<uint16_t>>();
  d->rings << ring({0, 1, 2, 3, 4}) << ring({0, 1, 2, 3, 4, 0}) << ring({0, 1, 2});
  // rdist over a four-atom distance matrix.
  Chemical small = separateRings(1, 4);
  small->rings = GVector<GVector<uint16_t>>();
  small->rings << ring({0, 1}) << ring({2, 3}) << ring({1, 2});
  const uint8_t dm[16] = {0, 1, 3, 4, 1, 0, 2, 3, 3, 2, 0, 1, 4, 3, 1, 0};
  EXPECT_EQ(2, rdist(small.data(), 0, 1, dm));
  EXPECT_EQ(0, rdist(small.data(), 0, 2, dm));
  // Sizes 5, 6 and 3; distances 0 (rings 0, 1), 3 (0, 2) and 7 (1, 2).
  const uint8_t rm[9] = {0, 0, 3, 0, 0, 7, 3, 7, 0};
  uint8_t hist[256];
  memset(hist, 0, sizeof hist);
  hist[2 + 8 * 3] = 255;  // counts wrap
  d->rng_pack(3, rm, hist);
  EXPECT_EQ(0, hist[2 + 8 * 3]);
  EXPECT_EQ(1, hist[2 + 8 * 0 + 128]);
  EXPECT_EQ(1, hist[3 + 8 * 0 + 192]);
  int total = 0;
  for (int i = 0; i < 256; ++i) total += hist[i];
  EXPECT_EQ(2, total);
}

// Atoms a (0) and b (1) joined by bridges of one atom each: every
// triangle a-b-x shares a and b with every other one.
Chemical bridges(int count) {
  Bonds bonds = {{0, 1, 1}};
  for (int i = 0; i < count; ++i) {
    bonds.push_back({0, 2 + i, 1});
    bonds.push_back({2 + i, 1, 1});
  }
  return chemFrom(std::vector<int>(2 + count, EL_C), bonds);
}

TEST(RingQueries, LargestFusedSystem) {
  struct Case { const char* name; Chemical c; int fused; };
  Case cases[] = {{"chain", chemFrom({EL_C, EL_C}, {{0, 1, 1}}), 0},
                  {"benzene", carbonRing(6), 1},
                  {"naphthalene", naphthalene(), 2},
                  {"anthracene", ringChain(3, true), 3},
                  {"spiro", spirodecane(), 1},
                  {"biphenyl chain", ringChain(4, false), 1},
                  // 40 links a ring: more than a fixed list of 31 would hold.
                  {"bridges", bridges(41), 41}};
  for (Case& t : cases) {
    t.c->findSSSR(nullptr);
    EXPECT_EQ(t.fused, t.c->maxFusedRings()) << t.name;
  }
  Chemical b = bridges(41);
  b->findSSSR(nullptr);
  EXPECT_EQ(41, b->rings.size());
}

TEST(RingQueries, RingsAsChemicals) {
  Chemical c = naphthalene();
  c->addAtom(S_KIV_AT())->common.element = EL_O;
  c->addBond(S_BO(0, 10, 1));
  for (int i = 0; i < 10; ++i) c->atom(i).flags |= AT_SMILES_AROMATIC;
  c->bond(0).flags |= BO_HALF_ORDER;
  c->calcConnectivity(0);
  c->findSSSR(nullptr);
  GVector<Chemical> parts = c->getSSSR();
  ASSERT_EQ(2, parts.size());
  for (int r = 0; r < 2; ++r) {
    const Chemical& p = parts[r];
    EXPECT_EQ(6, p->nAtoms());
    EXPECT_EQ(6, p->nBonds());
    ASSERT_EQ(1, p->rings.size());
    EXPECT_EQ(1, p->nRings6);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(p->atom(i).flags & AT_SMILES_AROMATIC);
    for (int k = 0; k < 6; ++k) EXPECT_FALSE(p->bond(k).flags & BO_HALF_ORDER);
  }
  // The last ring's atoms keep the scratch mark in the source.
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(c->ringMask(1)[i], bool(c->atom(i).flags & AT_VISITED)) << i;

  // An aromatic ring stays aromatic: its bonds keep the aromatic flag and
  // perception gives them a Kekule form.
  Chemical a = carbonRing(6, BT_SINGLE);
  for (int i = 0; i < 6; ++i) {
    a->atom(i).flags |= AT_AROMATIC;
    a->bond(i).flags |= BO_AROMATIC;
  }
  a->findSSSR(nullptr);
  GVector<Chemical> aro = a->getSSSR();
  ASSERT_EQ(1, aro.size());
  EXPECT_FALSE(aro[0]->flags & CH_KEEP_AROMATICITY);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(k % 2 ? BT_DOUBLE : BT_SINGLE, aro[0]->bond(k).type) << k;
    EXPECT_TRUE(aro[0]->bond(k).flags & BO_AROMATIC) << k;
    EXPECT_TRUE(aro[0]->atom(k).flags & AT_AROMATIC) << k;
  }
  EXPECT_EQ(1, aro[0]->rings.size());

  Chemical none = chemFrom({EL_C, EL_O}, {{0, 1, 1}});
  none->findSSSR(nullptr);
  EXPECT_EQ(0, none->getSSSR().size());
}

TEST(RingQueries, RingDistanceHistogram) {
  struct Case { const char* name; Chemical c; int slot; int distance; };
  Case cases[] = {{"naphthalene", naphthalene(), 3 + 8 * 3, 0},
                  // Two benzene rings joined by one bond.
                  {"biphenyl", ringChain(2, false), 3 + 8 * 3 + 64, 1},
                  {"spiro", spirodecane(), 2 + 8 * 3, 0}};
  for (Case& t : cases) {
    t.c->findSSSR(nullptr);
    uint8_t hist[256];
    memset(hist, 7, sizeof hist);
    uint8_t* rm = t.c->rng_mt(hist);
    ASSERT_NE(nullptr, rm) << t.name;
    EXPECT_EQ(0, rm[0]);
    EXPECT_EQ(t.distance, rm[1]) << t.name;
    EXPECT_EQ(t.distance, rm[2]) << t.name;
    EXPECT_EQ(0, rm[3]);
    free(rm);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(i == t.slot ? 1 : 0, hist[i]) << t.name << " " << i;
  }
  Chemical chain = chemFrom({EL_C, EL_C}, {{0, 1, 1}});
  chain->findSSSR(nullptr);
  uint8_t hist[256];
  memset(hist, 7, sizeof hist);
  EXPECT_EQ(nullptr, chain->rng_mt(hist));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(0, hist[i]);
}

}  // namespace rings_test
