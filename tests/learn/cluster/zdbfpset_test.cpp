// Tests of the fingerprint set over ZDB files and the bit-space index:
// Tanimoto distances (plain and with bit counts), the refusals of init,
// its progress line, the bit statistics, the segment helpers, both hashing
// passes with the split threshold, and find zdb ... center through the
// command loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivbitset.h"
#include "base/values/kivvariant.h"
#include "learn/cluster/bitspaceindex.h"
#include "learn/cluster/zdbfpset.h"
#include "tables/indexed/vekzdb.h"
#include "tables/indexed/zdb.h"
#include "tests/engine/testscript.h"
#include "tests/tables/indexed/zdbbytes.h"

namespace zdbfpset_test {

using zdbbytes::bytesOf;
using zdbbytes::fileOf;

// A set bit list of 1536 bits.
KivBitSet bitsOf(const std::vector<int>& on, int n = 1536) {
  KivBitSet b(n);
  for (int i : on) b.setBit(i);
  return b;
}

// Fingerprints with a seeded spread of bits: vector v sets about one bit in
// density.
std::vector<KivBitSet> seeded(int count, int density, unsigned seed = 7) {
  std::vector<KivBitSet> out;
  unsigned s = seed;
  for (int v = 0; v < count; v++) {
    std::vector<int> on;
    for (int i = 0; i < 1536; i++) {
      s = s * 1103515245u + 12345u;
      if ((s >> 16) % static_cast<unsigned>(density) == 0) on.push_back(i);
    }
    out.push_back(bitsOf(on));
  }
  return out;
}

// The bytes of a ZDB file of an id column and a value column holding the
// values given.
std::string zdbOf(const std::vector<KivVariant>& values, KivVariantType kind = KV_LVector) {
  TableEssence t;
  t.addColumn(new ColumnPack(RESS_INT4), KivString("id"));
  t.addColumn(new ColumnPack_Object(kind), KivString("fp"));
  OBinStream s;
  EXPECT_TRUE(t.writeHeader(s));
  for (size_t r = 0; r < values.size(); r++) {
    t.columns[0]->value.i = static_cast<int64_t>(r + 1);
    t.columns[0]->hasValue = true;
    if (values[r].isNull()) {
      t.columns[1]->hasValue = false;
    } else {
      EXPECT_TRUE(static_cast<ColumnPack_Object*>(t.columns[1].get())->setValue(values[r]));
    }
    EXPECT_TRUE(t.writeRow(s));
  }
  return bytesOf(s);
}

std::string zdbOf(const std::vector<KivBitSet>& bits) {
  std::vector<KivVariant> values;
  for (const KivBitSet& b : bits) values.push_back(KivVariant(b));
  return zdbOf(values);
}

std::vector<std::string> calls;
int recordProgress(const char* text, int count) {
  std::string t(text);
  if (t == ".") t += std::to_string(count);
  else if (t != "\n") t += "(" + std::to_string(count) + ")";
  calls.push_back(t);
  return 0;
}

// A set over the bytes: init's answer in *ok.
struct Loaded {
  FILE* f = nullptr;
  VekTableEssence layout;
  ZdbFP_VS set;
  bool ok = false;
  Loaded(const std::string& bytes, ProgressFn p = nullptr) : set(p) {
    f = fileOf(bytes);
    ok = f && layout.createIndex(f, nullptr) && set.init(f, layout);
  }
  ~Loaded() {
    if (f) std::fclose(f);
  }
};

// The store's temporary file goes where the shell's tests keep their files.
class ZdbSet : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
  }
};

TEST_F(ZdbSet, TanimotoPlainAndWithBitCounts) {
  std::vector<KivBitSet> fps = {bitsOf({}), bitsOf({}), bitsOf({1, 2, 3}), bitsOf({1, 2, 3}), bitsOf({4, 5}),
                                bitsOf({1, 4, 900, 1535})};
  std::vector<KivBitSet> more = seeded(40, 9);
  fps.insert(fps.end(), more.begin(), more.end());
  Loaded l(zdbOf(fps));
  ASSERT_TRUE(l.ok);
  ZdbFP_VS& s = l.set;
  EXPECT_EQ(s.nofVectors, static_cast<int>(fps.size()));
  EXPECT_EQ(s.diss(0, 1), 0.0);              // two empty: 0 / 5
  EXPECT_EQ(s.diss(2, 3), 0.0);              // equal
  EXPECT_DOUBLE_EQ(s.diss(0, 2), 3.0 / 8);   // empty and 3 bits: 3 / (3 + 5)
  EXPECT_DOUBLE_EQ(s.diss(2, 4), 5.0 / 10);  // disjoint 3 and 2 bits
  EXPECT_DOUBLE_EQ(s.diss(2, 5), 5.0 / 11);  // 1 shared of 6 in either
  const int n = s.nofVectors;
  std::vector<double> plain(static_cast<size_t>(n * n)), fast(plain.size());
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) plain[static_cast<size_t>(i * n + j)] = s.diss(i, j);
  s.accelerateDiss(true);
  for (int i = 0; i < n; i++) {
    std::vector<double> row(static_cast<size_t>(n));
    s.fillDissRow(i, row.data(), 0, n);
    for (int j = 0; j < n; j++) {
      EXPECT_DOUBLE_EQ(s.diss(i, j), plain[static_cast<size_t>(i * n + j)]) << i << " " << j;
      EXPECT_DOUBLE_EQ(row[static_cast<size_t>(j)], plain[static_cast<size_t>(i * n + j)]) << i << " " << j;
      // The peer form of the library.
      EXPECT_DOUBLE_EQ(plain[static_cast<size_t>(i * n + j)], TanimotoDistance(fps[i], fps[j], 5));
    }
  }
  s.accelerateDiss(false);
  EXPECT_DOUBLE_EQ(s.diss(7, 30), plain[static_cast<size_t>(7 * n + 30)]);
  EXPECT_EQ(s.makeCopy(), nullptr);
  EXPECT_FALSE(s.write(nullptr));
}

TEST_F(ZdbSet, InitRefusesWhatIsNoBitSet) {
  // No logical-vector column, a string value, a row without a value, more
  // than 1536 bits.
  EXPECT_FALSE(Loaded(zdbOf({KivVariant("x")}, KV_String)).ok);
  EXPECT_FALSE(Loaded(zdbOf({KivVariant(bitsOf({1})), KivVariant()})).ok);
  EXPECT_FALSE(Loaded(zdbOf({KivVariant(bitsOf({1}, 1600))})).ok);
  // A shorter fingerprint is padded with zero bits.
  Loaded shorter(zdbOf({KivVariant(bitsOf({3}, 64)), KivVariant(bitsOf({3}))}));
  ASSERT_TRUE(shorter.ok);
  EXPECT_EQ(shorter.set.diss(0, 1), 0.0);
}

TEST_F(ZdbSet, ProgressWhileReadingAndBitCounts) {
  std::vector<KivBitSet> fps(2500, bitsOf({0, 31, 32, 700, 1535}));
  calls.clear();
  Loaded l(zdbOf(fps), recordProgress);
  ASSERT_TRUE(l.ok);
  std::vector<std::string> reading = {"Reading data(2500)", ".0", ".1000", ".2000", "\n"};
  EXPECT_EQ(calls, reading);
  NumVector<long> counts = l.set.countBits();
  ASSERT_EQ(counts.size(), 1536);
  for (int b = 0; b < 1536; b++) {
    bool on = b == 0 || b == 31 || b == 32 || b == 700 || b == 1535;
    EXPECT_EQ(counts[b], on ? 2500 : 0) << b;
  }
}

TEST(BitSpace, SegmentsMasksAveragesAndHash) {
  std::vector<int> l100 = {8, 8, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9};
  NumVector<int> a = BitSpaceIndex::lengthArray(100, 12);
  EXPECT_EQ(std::vector<int>(a.data(), a.data() + a.size()), l100);
  NumVector<int> b = BitSpaceIndex::lengthArray(1536, 12);
  EXPECT_EQ(std::vector<int>(b.data(), b.data() + b.size()), std::vector<int>(12, 128));
  NumVector<int> lengths(2, 2);
  lengths.r(1) = 3;
  NumVector<int> m = BitSpaceIndex::splitMask(lengths);
  EXPECT_EQ(std::vector<int>(m.data(), m.data() + m.size()), (std::vector<int>{1, 1, 2, 2, 2}));
  NumVector<int> w(2, 5);
  w.r(1) = 3;
  NumVector<double> avg(2, 5.0);
  avg.r(1) = 3.5;
  EXPECT_EQ(BitSpaceIndex::groupHash(w, avg), 1);  // equality sets the bit
  NumVector<long> counts(5, 2L);
  EXPECT_EQ(BitSpaceIndex::groupAverages(0, counts, lengths).size(), 2);
  EXPECT_EQ(BitSpaceIndex::groupAverages(0, counts, lengths)[1], 0.0);
  EXPECT_TRUE(BitSpaceIndex::groupAverages(-1, counts, lengths).isNull());
  EXPECT_DOUBLE_EQ(BitSpaceIndex::groupAverages(4, counts, lengths)[1], 1.5);
  EXPECT_TRUE(BitSpaceIndex::groupAverages(4, NumVector<long>(2, 1L), lengths).isNull());
  BitSpaceIndex index;
  index.init(1536, 0);
  index.init(1536, 31);
  EXPECT_EQ(index.nSegments, 0);
  EXPECT_EQ(index.cells.size(), 0);
}

TEST_F(ZdbSet, HashesFillTheIndexAndSplitCrowdedCells) {
  // 501 equal fingerprints fill one cell, which is split; 500 of another
  // kind fill a cell that is not.
  std::vector<KivBitSet> fps(501, bitsOf({0, 1, 200, 201, 70, 1400}));
  std::vector<KivBitSet> other(500, bitsOf({130, 140, 300}));
  fps.insert(fps.end(), other.begin(), other.end());
  // A fingerprint that has each segment's average: one bit per segment.
  Loaded l(zdbOf(fps));
  ASSERT_TRUE(l.ok);
  BitSpaceIndex index;
  NumVector<int> first = l.set.hashes(&index);
  ASSERT_EQ(first.size(), 1001);
  EXPECT_EQ(index.cells.size(), 4096);
  EXPECT_EQ(index.total, 1001);
  int members = 0;
  for (int h = 0; h < index.cells.size(); h++) members += index.cells[h].members.size();
  EXPECT_EQ(members, 1001);
  EXPECT_EQ(index.cells[first[0]].members.size(), 501);
  EXPECT_EQ(index.cells[first[501]].members.size(), 500);
  NumVector<int> second = l.set.hashes2(index, first);
  ASSERT_EQ(second.size(), 1001);
  EXPECT_GE(second[0], 0);
  EXPECT_EQ(second[501], -1);
  // The split keeps the last 64 bits of each segment: bits 0 and 1 lie in
  // the dropped half of segment 1, bit 70 in its kept half, bits 200 and
  // 201 in the kept half of segment 2.
  NumVector<double> weights;
  NumVector<int> mask = index.cellSplitMask(first[0], &weights);
  EXPECT_EQ(mask[0], 0);
  EXPECT_EQ(mask[64], 1);
  EXPECT_EQ(mask[200], 2);
  EXPECT_NEAR(weights[0], 1.0, 1e-12);
  EXPECT_NEAR(weights[1], 2.0, 1e-12);
  EXPECT_EQ(weights[2], 0.0);
  // Every member matches the cell's expectations exactly: all bits set.
  EXPECT_EQ(second[0], 4095);
}

TEST_F(ZdbSet, AverageFingerprintHashesTo4095) {
  // Half the fingerprints set one bit in every segment, half none: the
  // averages are 0.5 per segment, met by the ones with a bit each.
  std::vector<int> each;
  for (int k = 0; k < 12; k++) each.push_back(128 * k + 5);
  std::vector<KivBitSet> fps = {bitsOf(each), bitsOf({}), bitsOf(each), bitsOf({})};
  Loaded l(zdbOf(fps));
  ASSERT_TRUE(l.ok);
  NumVector<int> h = l.set.hashes(nullptr);
  ASSERT_EQ(h.size(), 4);
  EXPECT_EQ(h[0], 4095);
  EXPECT_EQ(h[1], 0);
}

class FindCenters : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  void place(const std::string& name, const std::string& bytes) { testshell::writeFile(home + "/" + name, bytes); }
  std::vector<int> ints(const char* name) {
    int type = 0;
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(fnimnaValue(name, &type));
    if (!a || (type != WD_IARRAY && type != WD_IARRAYCONST)) return {};
    return std::vector<int>(a->pt, a->pt + a->size);
  }
};

TEST_F(FindCenters, CentreTableAndBitTable) {
  // Three tight families of fingerprints.
  std::vector<KivBitSet> fps;
  for (int f = 0; f < 3; f++)
    for (int v = 0; v < 10; v++) fps.push_back(bitsOf({400 * f, 400 * f + 1, 400 * f + 2, 400 * f + 3 + v}));
  place("fp.zdb", zdbOf(fps));
  run("find zdb \"fp.zdb\" center 3\n");
  EXPECT_EQ(reported.find("Error>"), std::string::npos) << reported;
  std::vector<int> entry = ints("fp.entry");
  ASSERT_EQ(entry.size(), 30u) << reported << printed;
  EXPECT_EQ(entry[29], 30);
  EXPECT_EQ(ints("fp.hash").size(), 30u);
  std::vector<int> second = ints("fp.hash2");
  ASSERT_EQ(second.size(), 30u);
  EXPECT_EQ(second[0], -1);  // no crowded cell
  std::vector<int> ord = ints("fp.ord");
  ASSERT_EQ(ord.size(), 30u);
  // Each family stays together in the tree order.
  for (int f = 0; f < 3; f++) {
    int lo = 99, hi = 0;
    for (int v = 0; v < 10; v++) lo = std::min(lo, ord[10 * f + v]), hi = std::max(hi, ord[10 * f + v]);
    EXPECT_EQ(hi - lo, 9) << f;
  }
  std::vector<int> bit = ints("fp_W.bit");
  ASSERT_EQ(bit.size(), 1536u);
  std::vector<int> gr = ints("fp_W.gr");
  EXPECT_EQ(gr[127], 1);
  EXPECT_EQ(gr[128], 2);
  int type = 0;
  const S_VADBAY* w = static_cast<const S_VADBAY*>(fnimnaValue("fp_W.w", &type));
  ASSERT_NE(w, nullptr);
  EXPECT_NEAR(w->pt[0], 100.0 / 3, 1e-9);
}

TEST_F(FindCenters, FilesWithoutFingerprints) {
  place("ids.zdb", zdbOf({KivVariant("a"), KivVariant("b")}, KV_String));
  run("find zdb \"ids.zdb\" center 2\n");
  EXPECT_NE(reported.find("the fingerprints of"), std::string::npos) << reported;
  run("find zdb \"ids.zdb\" center -1\n");
  EXPECT_NE(reported.find("[3990] negative number of centers requested: -1"), std::string::npos) << reported;
}

}  // namespace zdbfpset_test
