// Tests of the fingerprint pattern sets of chemical lists: the smoothed
// Tanimoto distance by hand, rows with and without the bit-count cache
// (and the fall-back when the cache no longer fits), the fingerprints and
// progress of init, and the distances against the comparison peer's
// BulkTanimotoSimilarity (python3-rdkit) over the same bit vectors.
#include "chem/fingerprints/chemfpset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "chem/fingerprints/defaultfps.h"
#include "chem/model/chemdata.h"

namespace chemfpset_test {

KivBitSet bitsAt(const std::vector<int>& on, int n = 160) {
  KivBitSet b(n, 0);
  for (int p : on) b.setBit(p);
  return b;
}

std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i < to; ++i) v.push_back(i);
  return v;
}

struct DissCase {
  const char* what;
  std::vector<int> a, b;
  double d;  // (a + b - 2c) / (a + b - c + 5), worked by hand
};

const DissCase dissCases[] = {
    {"equal 10-bit sets", range(0, 10), range(0, 10), 0.0},          // 0 / 15
    {"disjoint 10 and 10", range(0, 10), range(10, 20), 0.8},        // 20 / 25
    {"empty against 5 bits", {}, range(40, 45), 0.5},                // 5 / 10
    {"both empty", {}, {}, 0.0},                                     // 0 / 5
    {"half shared", range(0, 10), range(5, 15), 0.5},                // 10 / 20
    {"across words", {0, 31, 32, 63, 100}, {31, 32, 159}, 4.0 / 11},  // 4 / 11
};

TEST(ChemFpSet, DissByHandWithAndWithoutCache) {
  int n = sizeof(dissCases) / sizeof(dissCases[0]);
  ChemFP_PS s(2 * n, 0);
  for (int k = 0; k < n; ++k) {
    s.refVector(2 * k) = bitsAt(dissCases[k].a);
    s.refVector(2 * k + 1) = bitsAt(dissCases[k].b);
  }
  for (bool cached : {false, true}) {
    s.accelerateDiss(cached);
    EXPECT_EQ(s.cacheFits(), cached);
    for (int k = 0; k < n; ++k) {
      EXPECT_DOUBLE_EQ(s.diss(2 * k, 2 * k + 1), dissCases[k].d) << dissCases[k].what << " cached " << cached;
      EXPECT_DOUBLE_EQ(s.diss(2 * k + 1, 2 * k), dissCases[k].d) << dissCases[k].what << " reversed";
    }
  }
}

// Every row form (double and float, cache on, off and stale) equals the
// per-pair values and writes only row[first .. first + n - 1].
TEST(ChemFpSet, RowsEqualPerPairValues) {
  int n = 2 * static_cast<int>(sizeof(dissCases) / sizeof(dissCases[0]));
  ChemFP_PS s(n, 0);
  for (int k = 0; k < n / 2; ++k) {
    s.refVector(2 * k) = bitsAt(dissCases[k].a);
    s.refVector(2 * k + 1) = bitsAt(dissCases[k].b);
  }
  std::vector<std::vector<double>> pair(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) pair[i][j] = s.diss(i, j);

  enum { Off, On, Stale };
  for (int mode : {Off, On, Stale}) {
    s.accelerateDiss(mode != Off);
    if (mode == Stale) {
      // As after patterns were added: the cache has another size and must
      // not be read.
      s.bitCounts.resize(n - 3);
      EXPECT_FALSE(s.cacheFits());
    }
    for (int i = 0; i < n; ++i) {
      const int first = 2, count = n - 4;
      std::vector<double> rd(n, -1.0);
      std::vector<float> rf(n, -1.0f);
      s.fillDissRow(i, rd.data(), first, count);
      s.fillDissRow(i, rf.data(), first, count);
      for (int k = 0; k < n; ++k) {
        bool inside = k >= first && k < first + count;
        EXPECT_DOUBLE_EQ(rd[k], inside ? pair[i][k] : -1.0) << "mode " << mode << " row " << i << " col " << k;
        EXPECT_FLOAT_EQ(rf[k], inside ? static_cast<float>(pair[i][k]) : -1.0f) << "mode " << mode << " row " << i;
      }
    }
  }
  // Turning the cache on again makes it fit; off drops it.
  s.accelerateDiss(true);
  EXPECT_EQ(s.bitCounts.size(), n);
  EXPECT_EQ(s.bitCounts[1], 10);
  s.accelerateDiss(false);
  EXPECT_TRUE(s.bitCounts.isNull());
}

std::vector<std::string> calls;
int stopAt = -1;
int record(const char* text, int n) {
  calls.push_back(std::string(text) + ":" + std::to_string(n));
  return n == stopAt;
}

Chemical smiles(const char* text) {
  KivString error;
  Chemical c{KivString(text), &error};
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

TEST(ChemFpSet, InitFingerprintsAndProgress) {
  std::vector<Chemical> keep;
  GVector<ChemicalData*> list;
  for (int i = 0; i < 250; ++i) {
    keep.push_back(smiles(i % 2 ? "c1ccccc1O" : "CC(=O)NCC"));
    list.append(keep.back().operator->());
  }
  // A stale cache must not survive: init computes every key afresh.
  keep[0]->fpCache = bitsAt({1, 2, 3}, kDefaultFpBits);
  calls.clear();
  stopAt = -1;
  ChemFP_PS s(250, 0);
  s.accelerateDiss(true);
  ASSERT_EQ(s.init(&list, record), 1);
  EXPECT_EQ(s.ready, 1);
  EXPECT_FALSE(s.cacheFits());
  ASSERT_EQ(calls.size(), 1u + 247u + 1u);
  EXPECT_EQ(calls.front(), "Calculating chemical keys:250");
  EXPECT_EQ(calls.back(), "\n:-1");
  // "." for every index but 0, 100 and 200, with the index plus one.
  std::vector<std::string> dots(calls.begin() + 1, calls.end() - 1);
  EXPECT_EQ(dots.front(), ".:2");
  for (int skipped : {1, 101, 201})
    for (const std::string& d : dots) EXPECT_NE(d, "." + std::string(":") + std::to_string(skipped));

  Chemical fresh = smiles("CC(=O)NCC");
  KivBitSet expected = fresh->store_default_fp(0);
  ASSERT_EQ(expected.size(), kDefaultFpBits);
  EXPECT_GT(expected.weight(), 0);
  EXPECT_TRUE((*s.getVector(0)) == expected);
  EXPECT_TRUE((*s.getVector(248)) == expected);
  EXPECT_FALSE((*s.getVector(1)) == expected);
  s.accelerateDiss(true);
  EXPECT_DOUBLE_EQ(s.diss(0, 2), 0.0);
  EXPECT_GT(s.diss(0, 1), 0.0);
}

TEST(ChemFpSet, InitStopsAndMissingChemicals) {
  Chemical a = smiles("CCO");
  GVector<ChemicalData*> list;
  list.append(a.operator->());
  list.append(nullptr);
  list.append(a.operator->());
  list.append(a.operator->());

  calls.clear();
  stopAt = 3;
  ChemFP_PS stopped(4, 0);
  EXPECT_EQ(stopped.init(&list, record), 0);
  EXPECT_EQ(stopped.ready, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"Calculating chemical keys:4", ".:2", ".:3", "\n:-1"}));

  // A missing chemical: 1536 clear bits.
  stopAt = -1;
  ChemFP_PS s(4, 0);
  EXPECT_EQ(s.init(&list, nullptr), 1);
  EXPECT_EQ((*s.getVector(1)).size(), kDefaultFpBits);
  EXPECT_EQ((*s.getVector(1)).weight(), 0);
  EXPECT_EQ(ChemFP_PS::makeStandardFP(nullptr, 1).size(), kDefaultFpBits);

  // No list: nothing computed, ready all the same.
  calls.clear();
  ChemFP_PS none(0, 1);
  EXPECT_EQ(none.init(nullptr, record), 1);
  EXPECT_EQ(none.ready, 1);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(calls, (std::vector<std::string>{"Calculating chemical keys:0", "\n:-1"}));
}

// The peer's plain Tanimoto similarity s of the same bit vectors, with its
// own bit counts, gives c = s (a + b) / (1 + s) and so the smoothed distance.
TEST(ChemFpSet, RowAgainstPeerBulkTanimoto) {
  const char* chems[] = {"CC(=O)Oc1ccccc1C(=O)O", "CN1CCC[C@H]1c1cccnc1", "c1ccccc1",
                         "CC(C)Cc1ccc(cc1)C(C)C(=O)O", "O=C(O)c1ccccc1O", "CCCCCCCC", "C"};
  const int n = sizeof(chems) / sizeof(chems[0]);
  std::vector<Chemical> keep;
  GVector<ChemicalData*> list;
  for (const char* t : chems) {
    keep.push_back(smiles(t));
    list.append(keep.back().operator->());
  }
  ChemFP_PS s(n, 0);
  ASSERT_EQ(s.init(&list, nullptr), 1);
  s.accelerateDiss(true);

  std::ostringstream script;
  script << "from rdkit import DataStructs\nfps=[]\n";
  for (int i = 0; i < n; ++i) {
    script << "v=DataStructs.ExplicitBitVect(" << kDefaultFpBits << ")\n";
    const KivBitSet& p = (*s.getVector(i));
    for (int b = 0; b < p.size(); ++b)
      if (p[b]) script << "v.SetBit(" << b << ")\n";
    script << "fps.append(v)\n";
  }
  script << "for f in fps:\n"
            "  sims=DataStructs.BulkTanimotoSimilarity(f,fps)\n"
            "  out=[]\n"
            "  for g,t in zip(fps,sims):\n"
            "    a=f.GetNumOnBits(); b=g.GetNumOnBits(); c=t*(a+b)/(1+t)\n"
            "    out.append('%.12f'%((a+b-2*c)/(a+b-c+5)))\n"
            "  print(' '.join(out))\n";
  std::string path = ::testing::TempDir() + "chemfpset_peer.py";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(script.str().c_str(), f);
  std::fclose(f);
  FILE* peer = popen(("/usr/bin/python3 " + path + " 2>&1").c_str(), "r");
  ASSERT_NE(peer, nullptr);
  std::string out;
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, peer)) > 0) out.append(buf, got);
  ASSERT_EQ(pclose(peer), 0) << "python3-rdkit is needed as the comparison peer: " << out;
  std::remove(path.c_str());

  std::istringstream rows(out);
  std::vector<double> row(n);
  for (int i = 0; i < n; ++i) {
    s.fillDissRow(i, row.data(), 0, n);
    for (int k = 0; k < n; ++k) {
      double expected = -1;
      ASSERT_TRUE(rows >> expected) << out;
      EXPECT_NEAR(row[k], expected, 1e-9) << chems[i] << " / " << chems[k];
    }
  }
}

}  // namespace chemfpset_test
