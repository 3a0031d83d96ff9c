// Tests of the text and binary forms of cluster trees: golden bytes of the
// bare root, the two-leaf node tree and a long style label, the native and
// Newick texts, round trips of clusterings and k-centre trees, old and
// padded records, and records that are cut short or lie about themselves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "learn/cluster/cluster.h"
#include "learn/cluster/kcluster.h"
#include "learn/data/vectorset.h"

namespace clusterforms_test {

std::string hex(const KivString& s, int from = 0, int n = -1) {
  std::string out;
  if (n < 0) n = s.length() - from;
  // Two digits and the closing zero fit. Without the cast below, a signed char such as e0 would
  // widen to ffffffe0 and be cut to fff.
  char b[4];
  for (int k = from; k < from + n; k++) {
    snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(s[k]));
    if (!out.empty()) out += ' ';
    out += b;
  }
  return out;
}

DMatrixCluster* twoLeaves() {
  ClusterTree* r = new ClusterTree(2, 0.5);
  r->left = new ClusterTree(0, 0.0);
  r->right = new ClusterTree(1, 0.0);
  DMatrixCluster* dc = new DMatrixCluster;
  // The clustering takes the tree over. Name and merge type are set by hand below, since no
  // clusterize run does it here; the caller owns the result.
  dc->setNewTree(r, -1, NumVector<int>());
  dc->name = KivString("UPGMA");
  dc->mergeType = DMatrixCluster::UPGMA;
  return dc;
}

KivString bytesOf(const IndexTreeRoot& r) {
  OBinStream out;
  EXPECT_TRUE(r.writeBinary(&out));
  // The length is passed along because the record holds zero bytes, at which a plain C string
  // would end.
  return KivString(out.c_str(), out.length());
}

std::unique_ptr<IndexTreeRoot> readBack(const KivString& bytes) {
  IBinStream in(bytes.c_str(), bytes.length());
  return std::unique_ptr<IndexTreeRoot>(IndexTreeRoot::createFromBinary(&in));
}

// Offset of the body: kind, S, version and the old form of the name.
int bodyOffset(const KivString& name) {
  // S counts the bytes after itself, so a whole record is S + 12 bytes long. The name is written
  // out once to measure it instead of assuming its length.
  OBinStream s;
  name.writeBinary_old(&s);
  return 4 + 8 + 4 + s.length();
}

TEST(ClusterForms, BareRootIsFourZeroBytes) {
  IndexTreeRoot bare;
  KivString b = bytesOf(bare);
  EXPECT_EQ(hex(b), "00 00 00 00");
  std::unique_ptr<IndexTreeRoot> r = readBack(b);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->kind, IndexTreeRoot::Unknown);
  EXPECT_EQ(r->root, nullptr);
}

TEST(ClusterForms, TwoLeafNodeTreeBytesAndTexts) {
  std::unique_ptr<DMatrixCluster> dc(twoLeaves());
  KivString b = bytesOf(*dc);
  int body = bodyOffset(dc->name);
  // n, merge type, flags, options, leaf and inner record sizes.
  EXPECT_EQ(hex(b, body, 24), "02 00 00 00 04 00 00 00 00 00 00 00 01 00 00 00 06 00 00 00 0e 00 00 00");
  // The inner node comes first: 01 00 and its index 2, then both leaves of six bytes each (00 00
  // and the index), and its distance 0.5 last. The inner size 14 counts its own 6 + 8 bytes, split
  // around the children; 14 + 6 + 6 = 26.
  EXPECT_EQ(hex(b, body + 24, 26),
            "01 00 02 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 e0 3f");
  EXPECT_STREQ(dc->toText(IndexTreeRoot::FormatNative).c_str(), "{Tree: type=cluster, name=UPGMA; (#0, #1):0.50 }");
  dc->entryLabels = KivStringVector(2);
  dc->entryLabels.setAt(0, KivString("a"));
  dc->entryLabels.setAt(1, KivString("b"));
  EXPECT_STREQ(dc->toText(IndexTreeRoot::FormatNewick).c_str(), "(a:0.25000, b:0.25000):0.25000;");
  dc->entryLabels.setAt(0, KivString("it's x"));
  EXPECT_STREQ(dc->toText(IndexTreeRoot::FormatNewick).c_str(), "('it''s x':0.25000, b:0.25000):0.25000;");

  std::unique_ptr<IndexTreeRoot> r = readBack(b);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->kind, IndexTreeRoot::Cluster);
  EXPECT_STREQ(r->toText(IndexTreeRoot::FormatNative).c_str(), "{Tree: type=cluster, name=UPGMA; (#0, #1):0.50 }");
  EXPECT_TRUE(static_cast<DMatrixCluster*>(r.get())->testIntegrity());
  IndexTreeRoot* copy = dc->makeCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->refCount, 0);
  delete copy;
}

TEST(ClusterForms, StyleWithALongLabel) {
  ClusterStyle s;
  s.flags = ClusterStyle::HasLabel;
  s.label = KivString(std::string(125, 'q').c_str());
  EXPECT_EQ(s.sizeBinary(), 133u);
  OBinStream out;
  ASSERT_TRUE(s.writeBinary(&out));
  EXPECT_EQ(hex(out, 0, 8), "85 00 00 00 01 00 00 00");
  IBinStream in(out.c_str(), out.length());
  ClusterStyle back;
  ASSERT_TRUE(back.readBinary(&in));
  EXPECT_EQ(back.label.length(), 125);
  EXPECT_EQ(in.bytesLeft(), 0);

  // A styled node survives the round trip and labels the node.
  std::unique_ptr<DMatrixCluster> dc(twoLeaves());
  // Record 2 belongs to the root, as records are indexed by node. The flags stay HasLabel alone,
  // yet value has to come back as well.
  dc->records[2].style.reset(new ClusterStyle(s));
  dc->records[2].style->label = KivString("top");
  dc->records[2].style->value = 9;
  std::unique_ptr<IndexTreeRoot> r = readBack(bytesOf(*dc));
  ASSERT_NE(r, nullptr);
  DMatrixCluster* c = static_cast<DMatrixCluster*>(r.get());
  ASSERT_TRUE(c->records[2].style);
  EXPECT_EQ(c->records[2].style->value, 9u);
  EXPECT_STREQ(c->label(c->root).c_str(), "top");
}

TEST(ClusterForms, RecordsWithoutDisplayFieldsAndWithPadding) {
  std::unique_ptr<DMatrixCluster> dc(twoLeaves());
  // Both values differ from those a record without these fields yields, 20 and 0.63 * 0.5, so the
  // test can tell a stored value from a default.
  dc->displayInts[1] = 77;
  dc->splitLevel = 0.1;
  KivString full = bytesOf(*dc);
  std::unique_ptr<IndexTreeRoot> r = readBack(full);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(static_cast<DMatrixCluster*>(r.get())->displayInts[1], 77);

  // The same record ending after the node tree, S telling so.
  int body = bodyOffset(dc->name);
  // 24 bytes of header and 26 of nodes end the short record. S at offset 4 must then be end - 12,
  // leaving out the 4 bytes of the kind and its own 8.
  int end = body + 24 + 26;
  KivString old(full.c_str(), end);
  OBinStream fix;
  fix.writeBytes(old.length(), old.c_str());
  fix.modify8(4, static_cast<unsigned long>(end - 12));
  r = readBack(KivString(fix.c_str(), fix.length()));
  ASSERT_NE(r, nullptr);
  DMatrixCluster* c = static_cast<DMatrixCluster*>(r.get());
  EXPECT_EQ(c->displayInts[1], 20);
  EXPECT_DOUBLE_EQ(c->splitLevel, 0.63 * 0.5);

  // Inner records of 20 bytes carry six bytes to skip after the distance.
  OBinStream padded;
  // Everything before the inner record size is copied, then 20 replaces 14 and six bytes follow
  // the distance. Only a reader that skips them finds the display fields behind, which the value
  // 77 shows; S is set again for the longer record.
  padded.writeBytes(body + 20, full.c_str());
  padded.write4(20u);
  padded.writeBytes(26, full.c_str() + body + 24);
  padded.writeBytes(6, "abcdef");
  padded.writeBytes(full.length() - (body + 50), full.c_str() + body + 50);
  padded.modify8(4, static_cast<unsigned long>(padded.length() - 12));
  r = readBack(KivString(padded.c_str(), padded.length()));
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->toText(IndexTreeRoot::FormatNative).c_str(), "{Tree: type=cluster, name=UPGMA; (#0, #1):0.50 }");
  EXPECT_EQ(static_cast<DMatrixCluster*>(r.get())->displayInts[1], 77);
}

TEST(ClusterForms, RoundTripOfAClusteringAndAKCentreTree) {
  const int n = 9;
  std::vector<std::vector<double> > d(n, std::vector<double>(n));
  std::vector<const double*> rows;
  for (int i = 0; i < n; i++) {
    // i * 7 % 9 scatters the entries over the positions 0 to 8 without repeats: entries 1 and 2
    // lie at 7 and 5, giving 4 + 0.03. The small term separates equal squares whose i + j differ.
    for (int j = 0; j < n; j++) d[i][j] = (i * 7 % n - j * 7 % n) * (i * 7 % n - j * 7 % n) + 0.01 * (i + j);
    rows.push_back(d[i].data());
  }
  DMatrixCluster dc;
  ASSERT_TRUE(dc.setMatrix(n, rows.data()));
  ASSERT_TRUE(dc.clusterize(DMatrixCluster::Complete, nullptr));
  std::unique_ptr<IndexTreeRoot> r = readBack(bytesOf(dc));
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->toText(IndexTreeRoot::FormatNative).c_str(), dc.toText(IndexTreeRoot::FormatNative).c_str());

  KCluster kc;
  // A k-centre tree over the same rows: leaves stand for clusters and write
  // their member counts.
  UpperMatrix m;
  ASSERT_TRUE(m.alloc(n));
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) m.at(i, j) = static_cast<float>(d[i][j]);
  struct Set : VectorSet {
    const UpperMatrix* m;
    // Only cells with i < j were filled, so equal indices are answered with 0 here and the matrix
    // is not asked for its diagonal.
    double diss(int i, int j) const override { return i == j ? 0.0 : m->sym(i, j); }
  } set;
  set.nofVectors = n;
  set.m = &m;
  ASSERT_TRUE(kc.clusterizeFarthestFirst(&set, 3, -1.0, nullptr, nullptr, nullptr));
  EXPECT_EQ(kc.nofLeaves, 3);
  EXPECT_TRUE(kc.testIntegrity());
  KivString text = kc.toText(IndexTreeRoot::FormatNative);
  r = readBack(bytesOf(kc));
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->kind, IndexTreeRoot::KCluster);
  EXPECT_STREQ(r->toText(IndexTreeRoot::FormatNative).c_str(), text.c_str());
  EXPECT_STREQ(r->name.c_str(), "kcenters");
}

TEST(ClusterForms, EvolutionKindCannotBeWrittenAndReadsAsBare) {
  IndexTreeRoot evo(IndexTreeRoot::Evolution);
  OBinStream out;
  EXPECT_FALSE(evo.writeBinary(&out));
  EXPECT_EQ(evo.makeCopy(), nullptr);
  OBinStream rec;
  OBinStream name;
  KivString("evo").writeBinary_old(&name);
  // The writer refuses this kind, so the record is built by hand: kind 3, S as the 4 bytes of the
  // version plus the name, version 1, name. It has no body, and the reader still yields a bare
  // root rather than null.
  rec.write4(3u);
  rec.write8(static_cast<unsigned long>(4 + name.length()));
  rec.write4(1u);
  rec.writeBytes(name.length(), name.c_str());
  std::unique_ptr<IndexTreeRoot> r = readBack(KivString(rec.c_str(), rec.length()));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->kind, IndexTreeRoot::Unknown);
}

// Every prefix of a record is refused or read whole; nothing is read past
// the bytes given.
TEST(ClusterForms, ShortAndLyingRecordsAreRefused) {
  std::unique_ptr<DMatrixCluster> dc(twoLeaves());
  KivString b = bytesOf(*dc);
  for (int len = 0; len < b.length(); len++) {
    std::unique_ptr<IndexTreeRoot> r = readBack(KivString(b.c_str(), len));
    if (r && r->kind == IndexTreeRoot::Cluster) {
      EXPECT_TRUE(static_cast<DMatrixCluster*>(r.get())->testIntegrity());
    }
  }
  int body = bodyOffset(dc->name);
  // Each case overwrites one 4-byte value and leaves the rest intact. Nodes start at body + 24:
  // the inner index sits 2 bytes in, and the leaves start 6 and 12 bytes in, each with its index 2
  // bytes further. With n = 2 the leaves may use only 0 and 1, and inner indices start at 2. A
  // leaf record needs 2 + 4 = 6 bytes.
  struct {
    const char* what;
    int offset;
    int value;
  } lies[] = {
      {"n beyond the bytes", body, 100000000},
      {"negative n", body, -3},
      {"leaf index at n", body + 24 + 6 + 2, 2},
      {"two leaves with one index", body + 24 + 12 + 2, 0},
      {"inner index below n", body + 24 + 2, 1},
      {"leaf record size below six", body + 16, 5},
  };
  for (auto& l : lies) {
    OBinStream bad;
    bad.writeBytes(b.length(), b.c_str());
    bad.modify4(l.offset, static_cast<unsigned int>(l.value));
    EXPECT_EQ(readBack(KivString(bad.c_str(), bad.length())), nullptr) << l.what;
  }
  // A record size beyond the bytes that follow, up to the top bit.
  for (unsigned long size : {static_cast<unsigned long>(b.length()), 1ul << 63, ~0ul}) {
    OBinStream bad;
    bad.writeBytes(b.length(), b.c_str());
    // S may be at most the length - 12, so the plain length is already 12 too many. With the top
    // bit set it turns negative if taken as signed, and ~0 + 12 wraps to 11, so a bound tested on
    // that sum would let it through.
    bad.modify8(4, size);
    EXPECT_EQ(readBack(KivString(bad.c_str(), bad.length())), nullptr) << size;
  }
}

TEST(ClusterForms, DeepChainRoundTrip) {
  const int n = 100000;
  ClusterTree* t = new ClusterTree(0, 0.0);
  // The chain so far becomes the left child. Since a record writes an inner node's index before
  // its children and its distance after them, the reader holds 99999 unfinished nodes before it
  // meets the first leaf.
  for (int k = 0; k + 1 < n; k++) {
    ClusterTree* node = new ClusterTree(n + k, k + 1.0);
    node->left = t;
    node->right = new ClusterTree(k + 1, 0.0);
    t = node;
  }
  DMatrixCluster dc;
  ASSERT_TRUE(dc.setNewTree(t, -1, NumVector<int>()));
  std::unique_ptr<IndexTreeRoot> r = readBack(bytesOf(dc));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->root->calcMaxDepth(), n - 1);
}

}  // namespace clusterforms_test
