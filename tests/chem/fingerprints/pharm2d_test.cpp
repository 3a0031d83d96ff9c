// Tests of 2D pharmacophore matching: splitting queries at distance bonds,
// distance and rotatable-bond ranges, identical points, the clear-path
// test, the caller's mark bits, the refusal of huge targets, the odometer,
// and the queries N~~(3-5)O and N~~(1-2)O over the 100 ChEMBL molecules of
// rdkit-data against the figures of the peer's distance matrix.
#include "chem/fingerprints/pharm2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "base/values/kivarray.h"
#include "chem/model/chemdata.h"

namespace pharm2d_test {

Chemical parse(const char* text) {
  Chemical c;
  EXPECT_TRUE(c.fromSmarts(KivString(text), nullptr, 0)) << text;
  return c;
}

bool matches(const char* target, const char* query, uint32_t mark = 0) {
  Chemical t = parse(target), q = parse(query);
  if (t.isNull() || q.isNull()) return false;
  return t->pharmMatch2D(mark, q);
}

TEST(Pharm2D, SplitsAtDistanceBonds) {
  Chemical q = parse("NC~~(3-5;r1-2)O.C");
  GVector<Chemical> points;
  GVector<S_BO_EX> pairs;
  EXPECT_EQ(0, q->splitFragmentsPh4_2D(points, pairs));
  ASSERT_EQ(3, points.size());
  ASSERT_EQ(9, pairs.size());
  int withRange = 0;
  for (int i = 0; i < 9; ++i) {
    const S_BO_EX& r = pairs[i];
    if (r.bytes[0] == 0) continue;
    ++withRange;
    EXPECT_EQ(3, r.bytes[0]);
    EXPECT_EQ(5, r.bytes[1]);
    EXPECT_EQ(1, r.bytes[2]);
    EXPECT_EQ(2, r.bytes[3]);
    EXPECT_EQ(i / 3 != i % 3, true) << "a point is never constrained against itself";
  }
  EXPECT_EQ(2, withRange) << "symmetric records";
  int marked = 0;
  for (int p = 0; p < points.size(); ++p)
    for (int a = 0; a < points[p]->nAtoms(); ++a) marked += (points[p]->atom(a).flags & AT_APO) != 0;
  EXPECT_EQ(2, marked) << "the ends of the distance bond";
  // The query itself keeps its distance bond.
  int distanceBonds = 0;
  for (int k = 0; k < q->nBonds(); ++k) distanceBonds += q->bond(k).type == BT_DISTANCE;
  EXPECT_EQ(1, distanceBonds);
}

TEST(Pharm2D, Matching) {
  struct Case {
    const char* target;
    const char* query;
    bool expected;
  };
  const Case cases[] = {
      // Anchors 4 and 6 bonds apart against the range 3-5.
      {"NCCCO", "N~~(3-5)O", true},
      {"NCCCCCO", "N~~(3-5)O", false},
      {"NCCO", "N~~(3-5)O", true},
      {"NCO", "N~~(3-5)O", false},
      {"NCCCCCO", "N~~(0-5)O", true},    // minimum 0: no constraint
      {"NCCCCCCCCCCO", "N~~(6)O", false},
      {"NCCCCCO", "N~~(6)O", true},
      // Aromatic atoms are not the aliphatic points of the query.
      {"c1ccncc1CO", "N~~(1-5)O", false},
      {"c1ccncc1CO", "n~~(1-5)O", true},
      // No distance bond: one point per fragment, disjoint occurrences.
      {"CCO", "CO", true},
      {"CCO", "CO.CO", false},            // two identical points need two occurrences
      {"OCCO", "CO.CO", true},
      {"CCN", "O", false},
      // Rotatable bonds on the path (bonds to terminal atoms do not count):
      // three in NCCCCO, two in NCC=CCO.
      {"NCCCCO", "N~~(5;r3)O", true},
      {"NCCCCO", "N~~(5;r1-2)O", false},
      {"NCC=CCO", "N~~(5;r1-2)O", true},
      {"NCC=CCO", "N~~(5;r3)O", false},
      {"NCCCCO", "N~~(5;r0-0)O", true},  // 0-0 imposes nothing
      // Three points: the O-N path runs through the chosen Cl point.
      {"OC(Cl)N", "O~~(2)N.Cl", true},     // chlorine is not on the path
  };
  for (const Case& k : cases)
    EXPECT_EQ(k.expected, matches(k.target, k.query)) << k.target << " / " << k.query;
}

TEST(Pharm2D, ClearPathAvoidsOtherChosenPoints) {
  // The points are placed in fragment order, the larger fragment first:
  // the thioether CSC is chosen before O and N are tested against each
  // other. The only O-N path then passes its sulfur; with the thioether
  // elsewhere the same query matches.
  EXPECT_FALSE(matches("OCCSCCN", "CSC.O~~(6)N"));
  EXPECT_TRUE(matches("OCCCCCN.CSC", "CSC.O~~(6)N"));
  EXPECT_TRUE(matches("OCCSCCN", "O~~(6)N"));
}

TEST(Pharm2D, MarkBits) {
  const uint32_t mark = 1u << 12;
  Chemical t = parse("NCCCO.C");
  for (int i = 0; i < t->nAtoms(); ++i) t->atom(i).flags |= mark;
  ASSERT_TRUE(t->pharmMatch2D(mark, parse("N~~(3-5)O")));
  std::string marked;
  for (int i = 0; i < t->nAtoms(); ++i) marked += (t->atom(i).flags & mark) ? '1' : '0';
  EXPECT_EQ("100010", marked) << "only the chosen occurrences";
  ASSERT_FALSE(t->pharmMatch2D(mark, parse("N~~(1-2)O")));
  for (int i = 0; i < t->nAtoms(); ++i) EXPECT_EQ(0u, t->atom(i).flags & mark) << i;
}

TEST(Pharm2D, LongChainsAndHugeTargets) {
  // 300 bonds between the ends: beyond a byte, never wrapped to a small count.
  std::string chain = "N" + std::string(299, 'C') + "O";
  EXPECT_FALSE(matches(chain.c_str(), "N~~(1-50)O"));
  EXPECT_FALSE(matches(chain.c_str(), "N~~(1-254)O"));
  std::string huge = "N" + std::string(4100, 'C') + "O";
  Chemical t = parse(huge.c_str());
  ASSERT_FALSE(t.isNull());
  EXPECT_GT(t->nAtoms(), kPh4MaxTargetAtoms);
  EXPECT_FALSE(t->pharmMatch2D(0, parse("N.O"))) << "refused, not searched";
}

TEST(Pharm2D, OccurrenceDistance) {
  Chemical t = parse("NCCCO");
  const int n = t->nAtoms();
  uint8_t* d = t->D(false, 0, 0);
  GVector<S_BO_EX> paths(n * n, S_BO_EX{});
  NumVector<int> a, b, none;
  a.append(0);
  b.append(3);
  b.append(4);
  S_BO_EX r = minfragDist(a, b, d, paths.data(), n);
  EXPECT_EQ(3, r.bytes[0]);
  EXPECT_EQ(255, minfragDist(a, none, d, paths.data(), n).bytes[0]);
  free(d);
}

TEST(Pharm2D, Odometer) {
  GVector<KivPair<int, int>> c;
  EXPECT_FALSE(enumarationGetNext(c));
  c.append(KivPair<int, int>(0, 2));
  c.append(KivPair<int, int>(0, 3));
  int advances = 0;
  while (enumarationGetNext(c)) ++advances;
  EXPECT_EQ(5, advances);
}

// The 100 ChEMBL molecules of rdkit-data's filter examples: the rows in
// which the peer's distance matrix puts an aliphatic N and O within the
// range (tools/chem/peer_pharm2d.py, whose --check compares this table).
// One row differs on purpose: the peer takes the 4-quinolone ring of row
// 34 as aromatic, so that its NH is no aliphatic N; this model keeps that
// ring (an exocyclic C=O on it) non-aromatic, and the row matches 3-5.
struct PeerRows {
  int lo, hi;
  std::vector<int> rows;
};
const PeerRows kPeerRows[] = {
    {3, 5, {4, 8, 10, 11, 13, 15, 16, 18, 21, 24, 25, 26, 27, 28, 29, 30, 31, 33, 35, 36, 37, 39, 40, 41, 43, 44, 45, 47, 50, 52, 54, 56, 57, 58, 59, 66, 67, 69, 70, 71, 74, 75, 76, 77, 78, 80, 81, 82, 84, 87, 88, 90, 93, 94, 95, 97, 98, 100}},
    {1, 2, {3, 4, 7, 8, 9, 10, 11, 14, 15, 16, 21, 22, 24, 25, 27, 28, 29, 30, 31, 33, 35, 36, 37, 38, 40, 41, 44, 45, 46, 47, 49, 50, 54, 56, 57, 58, 61, 65, 66, 67, 68, 69, 70, 71, 74, 75, 77, 78, 79, 81, 84, 85, 87, 88, 89, 90, 91, 93, 94, 95, 97, 98, 100}},
};

TEST(Pharm2D, ChemblSample) {
  const char* path =
      "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/examples/"
      "chembl24_structs_randomtestSample_100.csv";
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << path << " missing: install the Debian package rdkit-data";
  std::string line;
  std::getline(in, line);
  std::vector<Chemical> mols;
  while (std::getline(in, line)) {
    size_t a = line.find(','), b = line.find(',', a + 1);
    ASSERT_NE(std::string::npos, b) << line;
    mols.push_back(Chemical(KivString(line.substr(a + 1, b - a - 1).c_str()), nullptr));
    ASSERT_FALSE(mols.back().isNull()) << line;
  }
  ASSERT_EQ(100u, mols.size());
  for (const PeerRows& p : kPeerRows) {
    std::string text = "N~~(" + std::to_string(p.lo) + "-" + std::to_string(p.hi) + ")O";
    Chemical q = parse(text.c_str());
    std::vector<int> expected = p.rows, found;
    if (p.lo == 3) expected.insert(std::lower_bound(expected.begin(), expected.end(), 34), 34);
    for (size_t r = 0; r < mols.size(); ++r)
      if (mols[r]->pharmMatch2D(0, q)) found.push_back(int(r + 1));
    EXPECT_EQ(expected, found) << text;
  }
  EXPECT_EQ(58u, kPeerRows[0].rows.size());
  EXPECT_EQ(63u, kPeerRows[1].rows.size());
}

}  // namespace pharm2d_test
