// Tests of the graph matrices of a chemical (L, M, D), the distance closure
// with path records, the single-source search and atom paths, and the ring
// bit set and matrix print.
#include "chem/smiles/graphmatrix.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace graphmatrix_test {

// A malloc'ed matrix released at the end of the test.
struct Matrix {
  // The constructor takes over p, which must come from malloc since the deleter is free. A null p
  // is accepted, because unique_ptr skips its deleter then, so a test can wrap a result first and
  // check it for null before calling at.
  explicit Matrix(uint8_t* p, int size) : m(p, &free), n(size) {}
  // Entries lie row by row: in a 6 by 6 matrix (1, 0) is byte 6.
  int at(int i, int j) const { return m.get()[size_t(i) * n + j]; }
  std::unique_ptr<uint8_t, void (*)(void*)> m;
  int n;
};

// A carbon chain of n atoms, 0-1, 1-2, ... with single bonds.
Chemical chain(int n) {
  std::vector<std::array<int, 3>> bonds;
  // Writing the bound as i + 1 < n leaves a chain of one atom, or of none, without bonds.
  for (int i = 0; i + 1 < n; ++i) bonds.push_back({i, i + 1, BT_SINGLE});
  return chemFrom(std::vector<int>(n, EL_C), bonds);
}

// C0-C1=C2#C3, C3 and C4 joined by a bond of type 0, C4-C5 a query bond of
// any kind. Bond 0 carries BO_MARKED, atoms 0 to 2 AT_MARKED.
Chemical mixedChain() {
  Chemical c = chemFrom(std::vector<int>(6, EL_C), {{0, 1, BT_SINGLE},
                                                   {1, 2, BT_DOUBLE},
                                                   {2, 3, BT_TRIPLE},
                                                   {3, 4, BT_NONE},
                                                   {4, 5, BT_ANY}});
  // The bond mask thus leaves 0-1 alone, while the atom mask leaves 0-1 and 1-2; bond 2-3 has one
  // marked end and must drop out.
  c->bond(0).flags |= BO_MARKED;
  for (int i = 0; i < 3; ++i) c->atom(i).flags |= AT_MARKED;
  return c;
}

TEST(GraphMatrix, AtomAdjacencyByFillWeightAndMasks) {
  struct Case {
    const char* what;
    uint8_t fill;
    bool weighted;
    unsigned atomMask, bondMask;
    // Entries (0,1), (1,2), (2,3), (3,4), (4,5), (0,0), (0,2).
    std::vector<int> expect;
  };
  // Pairs without a bond, the diagonal and the type 0 bond 3-4 show the fill value, which is why
  // the fills differ between cases. Weighted entries are 6 for a single, 3 for a double and 2 for
  // a triple bond; with fill 0 the query bond 4-5 reads 0, just like an absent one.
  const Case cases[] = {
      {"plain", 255, false, 0, 0, {1, 1, 1, 255, 1, 255, 255}},
      {"weighted codes", 0, true, 0, 0, {6, 3, 2, 0, 0, 0, 0}},
      {"bond mask", 255, false, 0, BO_MARKED, {1, 255, 255, 255, 255, 255, 255}},
      {"atom mask", 7, false, AT_MARKED, 0, {1, 1, 7, 7, 7, 7, 7}},
  };
  const int pairs[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {0, 0}, {0, 2}};
  Chemical c = mixedChain();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Matrix m(c->M(k.fill, k.weighted, k.atomMask, k.bondMask), c->nAtoms());
    ASSERT_NE(nullptr, m.m.get());
    for (int p = 0; p < 7; ++p) {
      EXPECT_EQ(k.expect[p], m.at(pairs[p][0], pairs[p][1])) << pairs[p][0] << "," << pairs[p][1];
      // Both triangles must be filled, under a mask as well.
      EXPECT_EQ(m.at(pairs[p][0], pairs[p][1]), m.at(pairs[p][1], pairs[p][0]));
    }
  }
}

TEST(GraphMatrix, AromaticBondFlagWeighsFourWhateverTheStoredType) {
  // Kekule types with the aromatic flag on every bond, and a methyl.
  Chemical c = chemFrom(std::vector<int>(7, EL_C),
                        {{0, 1, 2}, {1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 0, 1}, {0, 6, 1}});
  // Bond 6, the methyl, stays unflagged. By their stored types the ring bonds would weigh 3 and 6
  // in turn, so a 4 throughout shows that the flag wins over the type.
  for (int k = 0; k < 6; ++k) c->bond(k).flags |= BO_AROMATIC;
  Matrix m(c->M(0, true, 0, 0), 7);
  // The modulo brings in the closing pair 5-0, whose bond is stored with the higher atom first.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(4, m.at(i, (i + 1) % 6)) << i;
  EXPECT_EQ(6, m.at(0, 6));
  EXPECT_EQ(0, m.at(0, 3));
}

TEST(GraphMatrix, NoMatrixWithoutAtomsOrBonds) {
  Chemical empty(new ChemicalData);
  EXPECT_EQ(nullptr, empty->M(255, false, 0, 0));
  EXPECT_EQ(nullptr, empty->D(false, 0, 0));
  EXPECT_EQ(nullptr, empty->L());
  Chemical atomOnly = chemFrom({EL_C}, {});
  EXPECT_EQ(nullptr, atomOnly->L());
  // A lone atom still has a distance matrix, a single 0 on the diagonal, whereas the bond matrix L
  // needs at least one bond.
  Matrix d(atomOnly->D(false, 0, 0), 1);
  ASSERT_NE(nullptr, d.m.get());
  EXPECT_EQ(0, d.at(0, 0));
}

TEST(GraphMatrix, BondAdjacencyClearsTheScratchMark) {
  // Isobutane's three bonds meet at atom 0; a fourth bond hangs off atom 3.
  Chemical c = chemFrom(std::vector<int>(5, EL_C), {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {3, 4, 1}});
  // Bit 8 is set beforehand on every bond, so the matrix must come out right despite stale marks.
  // BO_MARKED is set next to it to show that L removes that one bit and leaves other flags alone.
  for (int k = 0; k < 4; ++k) c->bond(k).flags |= (1u << 8) | BO_MARKED;
  Matrix l(c->L(), 4);
  // Bonds 0, 1 and 2 share atom 0 and so touch each other. Bond 3 shares atom 3 with bond 2 alone,
  // and a bond does not count as its own neighbour.
  const int expect[4][4] = {{0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 1}, {0, 0, 1, 0}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(expect[i][j], l.at(i, j)) << i << "," << j;
  for (int k = 0; k < 4; ++k) EXPECT_EQ(uint32_t(BO_MARKED), c->bond(k).flags) << k;
}

TEST(GraphMatrix, DistancesKeep255BetweenFragments) {
  // A chain of three and a separate pair.
  Chemical c = chemFrom(std::vector<int>(5, EL_C), {{0, 1, 1}, {1, 2, 1}, {3, 4, 1}});
  Matrix d(c->D(false, 0, 0), 5);
  EXPECT_EQ(0, d.at(2, 2));
  EXPECT_EQ(2, d.at(0, 2));
  EXPECT_EQ(1, d.at(4, 3));
  // 255 means no path, and it has to survive the closure in both directions: adding two such
  // entries must not produce a small distance.
  for (int i = 0; i < 3; ++i)
    for (int j = 3; j < 5; ++j) {
      EXPECT_EQ(255, d.at(i, j));
      EXPECT_EQ(255, d.at(j, i));
    }
}

TEST(GraphMatrix, DistancesWeightedAndTheCapAt255) {
  // C0-C1=C2: weighted 6 + 3.
  Chemical c = chemFrom(std::vector<int>(3, EL_C), {{0, 1, 1}, {1, 2, 2}});
  Matrix w(c->D(true, 0, 0), 3);
  EXPECT_EQ(9, w.at(0, 2));
  EXPECT_EQ(3, w.at(2, 1));
  // Path lengths that would reach 255 are never recorded.
  Chemical longChain = chain(300);
  // The distance between atoms i and j of the chain is their index difference, so 299 to 45 gives
  // 254, the largest value recorded, and 299 to 0 stays at 255.
  Matrix d(longChain->D(false, 0, 0), 300);
  EXPECT_EQ(254, d.at(0, 254));
  EXPECT_EQ(255, d.at(0, 255));
  EXPECT_EQ(255, d.at(299, 0));
  EXPECT_EQ(254, d.at(299, 45));
  // Each single bond weighs 6: 42 bonds give 252, while 43 would give 258, which a byte would wrap
  // to 2.
  Matrix dw(longChain->D(true, 0, 0), 300);
  EXPECT_EQ(252, dw.at(0, 42));
  EXPECT_EQ(255, dw.at(0, 43));
}

TEST(GraphMatrix, ClosureSumsThePathCountersOfBothHalves) {
  // 0 - 1 - 2 and 2 - 3, handmade with records on the bonded pairs.
  const int n = 4;
  unsigned char d[n * n];
  for (int i = 0; i < n * n; ++i) d[i] = 255;
  for (int i = 0; i < n; ++i) d[i * n + i] = 0;
  // The records run parallel to d, one for each ordered pair. They start at zero so that a byte
  // found set later was put there by bondPair or by the closure.
  std::vector<S_BO_EX> paths(n * n);
  for (S_BO_EX& p : paths)
    for (uint8_t& b : p.bytes) b = 0;
  // Distance and record are written for both directions, since the closure is checked for
  // symmetric results. Counters 0 and 4 are read back below as bytes 2 and 10.
  auto bondPair = [&](int a, int b, int c0, int c4, bool flag) {
    d[a * n + b] = d[b * n + a] = 1;
    for (S_BO_EX* p : {&paths[a * n + b], &paths[b * n + a]}) {
      p->counter(0) = uint8_t(c0);
      p->counter(4) = uint8_t(c4);
      p->flag() = flag ? 1 : 0;
    }
  };
  bondPair(0, 1, 1, 200, true);
  bondPair(1, 2, 2, 100, false);
  bondPair(2, 3, 0, 1, false);
  // Distances and records are completed in place. Pair 0-2 joins the halves 0-1 and 1-2: length 1
  // + 1 = 2, counter 0 is 1 + 2 = 3, and the flag of 0-1 is not passed on.
  mkdmt(n, d, paths.data());
  EXPECT_EQ(2, d[0 * n + 2]);
  EXPECT_EQ(3, d[3 * n + 0]);
  const S_BO_EX& p02 = paths[0 * n + 2];
  EXPECT_EQ(3, p02.bytes[2]);
  EXPECT_EQ(255, p02.bytes[10]);  // 200 + 100 saturates, never wraps to 44
  EXPECT_EQ(0, p02.bytes[0]);
  EXPECT_EQ(0, memcmp(paths[2 * n + 0].bytes, p02.bytes, 12));
  const S_BO_EX& p03 = paths[0 * n + 3];
  // The result does not depend on where the path is split: counter 0 is 1 + 2 + 0 = 3 either way,
  // and counter 4 saturates as 255 + 1 or as 200 + 101.
  EXPECT_EQ(3, p03.bytes[2]);
  EXPECT_EQ(255, p03.bytes[10]);
  for (int b = 1; b < 12; b += 2) EXPECT_EQ(0, p03.bytes[b]) << b;
  // Bonded pairs keep their own records.
  EXPECT_EQ(1, paths[0 * n + 1].flag());
}

TEST(ShortestPath, TiesGoToTheLowestIndex) {
  Chemical ring = carbonRing(6);
  Matrix m(ring->M(255, false, 0, 0), 6);
  // The result needs two shorts per atom: first the distances, then from index 6 on the
  // predecessors.
  std::vector<short> out(12);
  EXPECT_EQ(1, shortestPath(6, m.m.get(), out.data(), 0));
  // The source reads 255 rather than 0 because its diagonal entry in M is the fill value. Atom 3
  // is reached with length 3 through 2 or through 4, and the lower index becomes its predecessor.
  const short dist[6] = {255, 1, 2, 3, 2, 1};
  const short pred[6] = {-1, 0, 1, 2, 5, 0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(dist[k], out[k]) << k;
    EXPECT_EQ(pred[k], out[6 + k]) << k;
  }
}

TEST(ShortestPath, WeightedDetourAndUnreachableAtoms) {
  // 0-2 directly costs 20, through 1 it costs 12; 3 is cut off.
  const int n = 4;
  unsigned char d[n * n];
  for (int i = 0; i < n * n; ++i) d[i] = 255;
  auto edge = [&](int a, int b, int w) { d[a * n + b] = d[b * n + a] = uint8_t(w); };
  edge(0, 1, 6);
  edge(1, 2, 6);
  edge(0, 2, 20);
  // Just the source's diagonal entry is cleared, in contrast to the ring test, where it stays 255
  // and the source has predecessor -1.
  d[0] = 0;
  short out[2 * n];
  shortestPath(n, d, out, 0);
  EXPECT_EQ(0, out[0]);
  EXPECT_EQ(12, out[2]);
  EXPECT_EQ(1, out[n + 2]);
  EXPECT_EQ(255, out[3]);
  EXPECT_EQ(-1, out[n + 3]);
  EXPECT_EQ(0, out[n + 0]);  // a diagonal of 0 makes the source its own predecessor
}

TEST(FindPath, FromTargetBackToStart) {
  // Chain 0-1-2-3, pair 4-5; atom 2 alone lacks AT_MARKED.
  Chemical c = chemFrom(std::vector<int>(6, EL_C), {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {4, 5, 1}});
  for (int i = 0; i < 6; ++i)
    if (i != 2) c->atom(i).flags |= AT_MARKED;
  struct Case {
    const char* what;
    int from, to;
    unsigned mask;
    bool found;
    std::vector<int> path;
  };
  // The path runs from the target back to the start. A failed search between two valid atoms still
  // appends both ends, a target of -1 leaves the start alone, and an index past the last atom
  // appends nothing.
  const Case cases[] = {
      {"along the chain", 0, 3, 0, true, {3, 2, 1, 0}},
      {"reversed", 3, 0, 0, true, {0, 1, 2, 3}},
      {"to itself", 1, 1, 0, true, {1}},
      {"no target", 1, -1, 0, false, {1}},
      {"other fragment", 0, 4, 0, false, {4, 0}},
      {"masked atom cuts the chain", 0, 3, AT_MARKED, false, {3, 0}},
      {"start out of range", 6, 0, 0, false, {}},
      {"target out of range", 0, 6, 0, false, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NumVector<int> path;
    // The entry already there must survive, hence the extra one in the expected size and the shift
    // by one in the comparison.
    path.append(99);  // not cleared first
    EXPECT_EQ(k.found, c->findPath(k.from, k.to, path, k.mask, nullptr));
    ASSERT_EQ(int(k.path.size()) + 1, path.size());
    EXPECT_EQ(99, path[0]);
    for (int i = 0; i < int(k.path.size()); ++i) EXPECT_EQ(k.path[i], path[i + 1]) << i;
  }
}

TEST(FindPath, GivenAdjacencyAndEmptyChemical) {
  Chemical ring = carbonRing(6);
  // Drop bond 0-1 from the adjacency: the path from 0 to 1 goes the long way.
  Matrix m(ring->M(255, false, 0, 0), 6);
  // Bytes 1 and 6 are the entries (0, 1) and (1, 0); both go, so that the matrix stays symmetric.
  // The bond itself remains in the chemical, so a path of six atoms proves that the given matrix
  // was used.
  m.m.get()[1] = m.m.get()[6] = 255;
  NumVector<int> path;
  EXPECT_TRUE(ring->findPath(0, 1, path, 0, m.m.get()));
  const int expect[] = {1, 2, 3, 4, 5, 0};
  ASSERT_EQ(6, path.size());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(expect[i], path[i]);
  Chemical empty(new ChemicalData);
  NumVector<int> none;
  // Start and target are equal, yet the search fails, since there is no atom 0.
  EXPECT_FALSE(empty->findPath(0, 0, none, 0, nullptr));
  EXPECT_EQ(0, none.size());
}

TEST(GraphMatrix, RingAtomsAsBitSet) {
  Chemical c = carbonRing(6);
  GVector<uint16_t> ring;
  // These atoms are not bonded to one another, so the set must come from the ring's list and not
  // from the bonds.
  for (int a : {0, 2, 4}) ring.append(uint16_t(a));
  c->rings.append(ring);
  c->rings.append(GVector<uint16_t>());
  KivBitSet s = rng2ms(c.data(), 0);
  ASSERT_EQ(6, s.size());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(i % 2 == 0, s[i]) << i;
  // An empty ring, an index past the last ring and a negative one each give an empty set that
  // still has one bit per atom.
  for (int r : {1, 2, -1}) {
    KivBitSet none = rng2ms(c.data(), r);
    EXPECT_EQ(6, none.size()) << r;
    EXPECT_TRUE(none.isEmptySet()) << r;
  }
}

TEST(GraphMatrix, PrintsRowsOfLeftAlignedValues) {
  unsigned char m[4] = {0, 1, 1, 255};
  testing::internal::CaptureStdout();
  // Single digits are padded to two characters, which leaves the blank before the first line
  // break; 255 fills its field and is followed by the break at once.
  printMtx(2, m);
  EXPECT_EQ("0 1 \n1 255\n", testing::internal::GetCapturedStdout());
}

}  // namespace graphmatrix_test
