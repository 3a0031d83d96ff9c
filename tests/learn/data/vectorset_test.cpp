// Tests of vector sets: products and distances per element kind (with and
// without the norm-square cache), conversion to reals, medoids and rows,
// views and copies, the weighted mixed set, the text form, and the binary
// record: golden bytes, round trips, cuts, hostile counts and layouts, the
// old form and the nesting limit of mixed records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/kivbitset.h"
#include "base/values/sparsevector.h"
#include "learn/data/vectorset.h"

namespace vectorset_test {

// Vector sets are made from text, from hand-filled vectors or from binary records, and are
// compared through products, distances, conversion to reals and their written form. The helpers
// form two loops: fromText and text for the readable form, readBinary and binary for the record.
// Refused input comes back as a null pointer, which is why most results go straight into an owning
// pointer and are tested as a condition. A view is the exception to simple ownership: it counts as
// a reference on its parent, which has to outlive it.
typedef std::unique_ptr<VectorSet> Owned;

// Elements are written through r() and read with the index operator, which is the convention
// throughout these tests.
NumVector<double> dvec(std::vector<double> v) {
  NumVector<double> r(GVector<double>(static_cast<int>(v.size())));
  for (size_t k = 0; k < v.size(); ++k) r.r(static_cast<int>(k)) = v[k];
  return r;
}

// Asks for exactly n vectors of one kind. The caller owns the result, which is null when the text
// does not fit.
VectorSet* fromText(const char* text, VectorSet::PatternType kind, int n) {
  UIStrStream in(text);
  return VectorSet::create(&in, kind, n);
}

std::string binary(const VectorSet& s) {
  OBinStream out;
  // A non-fatal check, because the fatal form cannot be used in a function that returns a value.
  EXPECT_TRUE(s.writeBinary(&out));
  // The length is passed explicitly since a record contains zero bytes, which would otherwise end
  // the string early.
  return std::string(out.c_str(), static_cast<size_t>(out.length()));
}

VectorSet* readBinary(const std::string& b) {
  IBinStream in(b.data(), static_cast<int64_t>(b.size()));
  return VectorSet::createFromBinary(&in);
}

std::string text(const VectorSet& s) {
  UOStrStream out;
  EXPECT_TRUE(s.write(&out));
  return std::string(out.str().c_str(), static_cast<size_t>(out.str().length()));
}

// Entries are appended in the order given and are not sorted, so callers list them by ascending
// index. An index is one-based: {2, 3} sets the second component to 3, and the others take def.
SparseRVec sparse(int dim, double def, std::vector<std::pair<int, double> > e) {
  SparseRVec v;
  v.init(0, 0, dim, def, dim == 0);
  for (auto& p : e) v.append(p.first, p.second);
  return v;
}

// Written exactly as the writer prints it, blank before each closing bracket included, so it
// serves as input and as expected output.
const char* kThree = "|(1 2 3 )\n|(4 5 6 )\n|(0 0 1 )\n";

TEST(VectorSet, RealSetProductsAndRecord) {
  Owned s(fromText(kThree, VectorSet::RVector, 3));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->type(), VectorSet::RVector);
  EXPECT_EQ(s->vectorDim(), 3);
  // 1 * 4 + 2 * 5 + 3 * 6 = 32, and the distance below is three times 3 squared, 27.
  EXPECT_EQ(s->ip(0, 1), 32);
  EXPECT_EQ(s->sqrDist(0, 1), 27);
  EXPECT_EQ(s->sqrNorm(2), 1);
  EXPECT_EQ(text(*s), kThree);
  std::string b = binary(*s);
  // The head takes 13 bytes: one marker byte, four for the version and eight for the size of the
  // body that follows.
  ASSERT_GT(b.size(), 13u);
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x6E);
  EXPECT_EQ(b.substr(1, 4), std::string("\x01\0\0\0", 4));
  uint64_t size = 0;
  // Reads the size from its highest byte down, since the record stores the lowest byte first.
  for (int k = 7; k >= 0; --k) size = size * 256 + static_cast<unsigned char>(b[5 + k]);
  EXPECT_EQ(size, b.size() - 13);
  Owned back(readBinary(b));
  ASSERT_TRUE(back);
  EXPECT_EQ(binary(*back), b);
  // Every proper prefix has to be refused, from the empty string to the record that lacks only its
  // last byte.
  for (size_t cut = 0; cut < b.size(); ++cut) EXPECT_FALSE(Owned(readBinary(b.substr(0, cut)))) << cut;
}

// One vector (1.5) of kind RVector, byte for byte.
TEST(VectorSet, GoldenRecordOfOneRealVector) {
  CArrayPatternSet<NumVector<double> > s(1);
  s.refVector(0) = dvec({1.5});
  // The 25 in the size field is the length of the whole record, 38 bytes, less the 13 of the head.
  const unsigned char want[] = {0x6E, 1, 0, 0, 0, 25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                                1,    0, 0, 0, 1,  0, 0, 0, 0x81, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  EXPECT_EQ(binary(s), std::string(reinterpret_cast<const char*>(want), sizeof want));
}

TEST(VectorSet, NamesOfKinds) {
  struct {
    int kind;
    const char* name;
  } cases[] = {{0, "Unknown"}, {3, "BitVector"}, {6, "CharVector"}, {7, "MixedVector"}, {8, "Error"}, {-1, "Error"}};
  // 0 is a kind of its own, "Unknown", while values outside the enumeration, such as 8 and -1,
  // give "Error".
  for (auto& c : cases)
    EXPECT_STREQ(VectorSet::writePatternType(static_cast<VectorSet::PatternType>(c.kind)).c_str(), c.name) << c.kind;
}

TEST(VectorSet, MedoidAndRows) {
  Owned s(fromText("|(0 )\n|(1 )\n|(3 )\n|(1 )\n", VectorSet::RVector, 4));
  ASSERT_TRUE(s);
  int ids[] = {0, 1, 2};
  // In squared distances the values 0, 1 and 3 have the sums 10, 5 and 13, so the vector with
  // value 1 is chosen. The result is an id from the list, not a position in it.
  EXPECT_EQ(s->findMean(ids, 3), 1);
  int tie[] = {3, 1};  // equal sums: the first in the list
  EXPECT_EQ(s->findMean(tie, 2), 3);
  EXPECT_EQ(s->findMean(ids, 0), -1);
  std::vector<double> row(8, -7.0);
  Owned t(fromText("|(0 )\n|(1 )\n|(2 )\n|(3 )\n|(4 )\n|(5 )\n|(6 )\n|(7 )\n", VectorSet::RVector, 8));
  // Starts at vector 5 and covers three. The results land at the same positions of the row, not at
  // its beginning, so entries 0 to 4 keep their -7.
  t->fillDissRow(0, row.data(), 5, 3);
  EXPECT_EQ(row, (std::vector<double>{-7, -7, -7, -7, -7, 25, 36, 49}));
}

TEST(VectorSet, ElementArithmetic) {
  // Float sums stay in single precision before the conversion.
  CArrayPatternSet<NumVector<float> > f(2);
  NumVector<float> a(GVector<float>(3, 1e8f)), b(GVector<float>(3, 1.0f));
  a.r(1) = 1.0f;
  f.refVector(0) = a;
  f.refVector(1) = b;
  float want = 0.0f;
  // The sum is 1e8 + 1 + 1e8 in single precision, where adding 1 to 1e8 changes nothing. A sum
  // kept in double would come out as 200000001 instead of 200000000.
  for (int k = 0; k < 3; ++k) want += a[k] * b[k];
  EXPECT_EQ(f.ip(0, 1), static_cast<double>(want));
  // Bits: 0 and 33 of 40.
  CArrayPatternSet<KivBitSet> bits(1);
  KivBitSet v(40);
  v.setBit(0);
  // Bit 33 lies beyond the first 32 bits, and 40 is no multiple of 32, so a partly filled end is
  // covered as well.
  v.setBit(33);
  bits.refVector(0) = v;
  // Filled with -1 so that a component left unwritten is noticed; clear bits have to be stored as
  // 0.
  std::vector<double> out(40, -1.0);
  ASSERT_TRUE(bits.asRVector(0, out.data(), 40));
  // A buffer one entry short is refused. The comparison comes afterwards, so the refused call must
  // not have spoilt the values either.
  EXPECT_FALSE(bits.asRVector(0, out.data(), 39));
  for (int k = 0; k < 40; ++k) EXPECT_EQ(out[k], (k == 0 || k == 33) ? 1.0 : 0.0) << k;
  EXPECT_EQ(bits.sqrNorm(0), 2);
  // Bytes read signed.
  CArrayPatternSet<KivString> str(2);
  str.refVector(0) = KivString("a\xE9z");
  str.refVector(1) = KivString("abz!");
  double r[3];
  ASSERT_TRUE(str.asRVector(0, r, 3));
  // The byte 0xE9 is 233 unsigned and 233 - 256 = -23 signed.
  EXPECT_EQ(r[1], -23);
  // The product counts positions with equal characters, here a and z. The distance follows from
  // the lengths: 3 + 4 - 2 * 2 = 3.
  EXPECT_EQ(str.ip(0, 1), 2);
  EXPECT_EQ(str.sqrDist(0, 1), 3);
}

TEST(VectorSet, SparseKinds) {
  CArrayPatternSet<SparseRVec> s(3);
  s.refVector(0) = sparse(5, 1, {{2, 3}});
  s.refVector(1) = sparse(5, 2, {{2, 4}, {4, 1}});
  s.refVector(2) = sparse(5, 0, {{2, 4}, {4, 1}});
  // Written out, the vectors are (1, 3, 1, 1, 1) and (2, 4, 2, 1, 2), so the product is 2 + 12 + 2
  // + 1 + 2 = 19. The defaults take part, which summing over stored entries alone would miss.
  EXPECT_EQ(s.ip(0, 1), 19);
  EXPECT_EQ(s.sqrDist(0, 1), 4);
  EXPECT_EQ(s.sqrNorm(0), 13);
  // The third vector has default 0, which leaves only 3 * 4 + 1 * 1 = 13.
  EXPECT_EQ(s.ip(0, 2), 13);
  double out[5];
  ASSERT_TRUE(s.asRVector(0, out, 5));
  EXPECT_FALSE(s.asRVector(0, out, 4));
  EXPECT_EQ(std::vector<double>(out, out + 5), (std::vector<double>{1, 3, 1, 1, 1}));
  // Columns are counted from 0, unlike the one-based indexes of the entries, so column 1 is the
  // component with index 2.
  NumVector<double> col = s.colAsRVector(1);
  EXPECT_EQ(col[0], 3);
  EXPECT_EQ(col[1], 4);
  EXPECT_EQ(col[2], 4);
}

TEST(VectorSet, NormCacheViewsAndCopies) {
  Owned s(fromText("|(1 2 )\n|(0 1 )\n|(3 3 )\n|(2 0 )\n|(5 1 )\n", VectorSet::IVector, 5));
  ASSERT_TRUE(s);
  // Taken before the norm squares are cached, so the comparison below sets the direct way against
  // the cached one.
  double direct = s->sqrDist(1, 4);
  s->calculateNormSquares(true);
  EXPECT_EQ(s->sqrDist(1, 4), direct);
  SubSet sub;
  sub.bits = KivBitSet(5);
  sub.bits.setBit(1);
  sub.bits.setBit(4);
  // The index list is derived from the bits and has to be rebuilt after they change.
  sub.rebuildList();
  Owned view(s->makeSubSet(sub, VectorSet::View));
  ASSERT_TRUE(view);
  // The view holds a reference on its parent, which falls back to 0 once the view is gone.
  EXPECT_EQ(s->refCount, 1);
  EXPECT_EQ(view->nofVectors, 2);
  EXPECT_EQ(view->ip(0, 1), s->ip(1, 4));
  auto* pv = static_cast<PatternSet<NumVector<int> >*>(view.get());
  ASSERT_FALSE(pv->normSquares.isNull());
  // The cached norms are carried over in the view's own numbering: its vector 1 is vector 4 of the
  // parent.
  EXPECT_EQ(pv->normSquares[1], s->sqrNorm(4));
  view.reset();
  EXPECT_EQ(s->refCount, 0);
  Owned copy(s->makeSubSet(sub, VectorSet::Copy));
  EXPECT_EQ(copy->nofVectors, 2);
  SubSet other;
  other.bits = KivBitSet(4);
  other.bits.setBit(1);
  other.rebuildList();
  // A subset made for four vectors does not fit a set of five. The result is an empty set, not a
  // null pointer, unlike the unknown copy mode below.
  EXPECT_EQ(Owned(s->makeSubSet(other, VectorSet::Copy))->nofVectors, 0);
  EXPECT_FALSE(s->makeSubSet(sub, static_cast<VectorSet::CopyMode>(2)));
  Owned whole(s->makeCopy());
  EXPECT_EQ(whole->sqrDist(0, 2), s->sqrDist(0, 2));
}

TEST(VectorSet, TextForms) {
  struct {
    const char* text;
    int n;
    std::vector<double> first;
  } dense[] = {
      {"|{1,2,3}\n", 1, {1, 2, 3}},
      {"|{1, 2, 3}\n", 1, {1, 2, 3}},
      {"|([3] 1 2 3)\n", 1, {1, 2, 3}},
      {"|([2] 1 2 3)\n", 1, {1, 2}},
  };
  for (auto& c : dense) {
    Owned s(fromText(c.text, VectorSet::RVector, c.n));
    ASSERT_TRUE(s) << c.text;
    std::vector<double> out(c.first.size());
    ASSERT_TRUE(s->asRVector(0, out.data(), static_cast<int>(out.size()))) << c.text;
    EXPECT_EQ(out, c.first) << c.text;
  }
  // Zero is a valid length as long as the vectors share it.
  Owned iv(fromText("|()\n|()\n", VectorSet::IVector, 2));
  ASSERT_TRUE(iv);
  EXPECT_EQ(text(*iv), "|()\n|()\n");
  // Vectors of one set share one length: a shorter or empty second vector
  // would have the products read past it.
  EXPECT_FALSE(Owned(fromText("|(1 2 3 )\n|()\n", VectorSet::IVector, 2)));
  EXPECT_FALSE(Owned(fromText("|(1 2 3 )\n|(1 )\n", VectorSet::IVector, 2)));
  // Two vectors were asked for and only one is there.
  EXPECT_FALSE(Owned(fromText("|(1 2 )\n", VectorSet::IVector, 2)));
  EXPECT_FALSE(Owned(fromText("|([2000000000] 1)\n", VectorSet::RVector, 1)));
  // A length the values do not fill sizes nothing: a few bytes once made
  // vectors of millions of entries.
  EXPECT_FALSE(Owned(fromText("|([5000000] 1)\n|([5000000] 2)\n", VectorSet::RVector, 2)));
  EXPECT_FALSE(Owned(fromText("|([3] 1 2)\n", VectorSet::IVector, 1)));
  // Text can describe neither an unknown kind, nor a mixed set (7), nor a number outside the
  // enumeration.
  for (int kind : {0, 7, 9}) EXPECT_FALSE(Owned(fromText(kThree, static_cast<VectorSet::PatternType>(kind), 1))) << kind;
  // Asking for no vectors is a success with an empty set, so null remains the sign of failure.
  Owned none(fromText("", VectorSet::RVector, 0));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->isEmpty());
  UIStrStream in(kThree);
  Owned two(VectorSet::create(&in, VectorSet::RVector, 2));
  ASSERT_TRUE(two);
  KivString rest;
  in.getAll(rest);
  // Reading stops right after the bracket that closes the second vector, so a caller can go on
  // with the same stream.
  EXPECT_STREQ(rest.c_str(), "\n|(0 0 1 )\n");

  // <1> sets the default value and [5] the dimension. Only one vector is requested, so the two
  // lines after it are not part of the result.
  Owned sp(fromText("|(<1> [5] 2:3)\n|( [inf] 2:3 )\n|(2:3 4:1)\n", VectorSet::SparseRVector, 1));
  ASSERT_TRUE(sp);
  auto* v = static_cast<CArrayPatternSet<SparseRVec>*>(sp.get())->getVector(0);
  EXPECT_EQ(v->dimension(), 5);
  EXPECT_EQ(v->defaultValue(), 1);
  EXPECT_EQ(v->count(), 1);
  Owned inf(fromText("|([inf] 2:3)\n", VectorSet::SparseRVector, 1));
  ASSERT_TRUE(inf);
  EXPECT_TRUE(static_cast<CArrayPatternSet<SparseRVec>*>(inf.get())->getVector(0)->infiniteDim());
  // Indices must ascend within the dimension.
  EXPECT_FALSE(Owned(fromText("|([5] 3:1 2:1)\n", VectorSet::SparseRVector, 1)));
  // With one-based indexes, 5 is the largest allowed in a dimension of 5.
  EXPECT_FALSE(Owned(fromText("|([5] 6:1)\n", VectorSet::SparseRVector, 1)));
}

MixedVectorSet* mixedOfTwo() {
  // Three vectors in two parts; each part must therefore hold three vectors itself. The caller
  // owns the returned set.
  MixedVectorSet* m = new MixedVectorSet(3, 2);
  m->parts.r(0) = fromText(kThree, VectorSet::RVector, 3);
  m->parts.r(1) = fromText("|(1 1 )\n|(2 0 )\n|(0 3 )\n", VectorSet::IVector, 3);
  m->weights.r(0) = 2;
  m->weights.r(1) = 0.5;
  return m;
}

TEST(VectorSet, MixedSet) {
  Owned m(mixedOfTwo());
  // Each part's product is scaled by its weight: 2 * 32 + 0.5 * (1 * 2 + 1 * 0) = 65.
  EXPECT_EQ(m->ip(0, 1), 2 * 32 + 0.5 * 2);
  EXPECT_EQ(m->vectorDim(), 5);
  // Columns run through the parts in order. The first part covers 0 to 2, so column 3 is the first
  // component of the second part, which is 2 in row 1, without the weight.
  EXPECT_EQ(m->colAsRVector(3)[1], 2);
  double out[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(m->asRVector(0, out, 4));
  ASSERT_TRUE(m->asRVector(0, out, 6));
  // The conversion joins the parts unweighted and leaves entries beyond the dimension of 5 alone,
  // so the last 9 survives.
  EXPECT_EQ(std::vector<double>(out, out + 6), (std::vector<double>{1, 2, 3, 1, 1, 9}));
  EXPECT_TRUE(m->compatibleWith(m.get()));
  std::string b = binary(*m);
  Owned back(readBinary(b));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->type(), VectorSet::MixedVector);
  EXPECT_EQ(back->nofVectors, 3);
  EXPECT_EQ(back->ip(0, 1), m->ip(0, 1));
  EXPECT_EQ(binary(*back), b);
  for (size_t cut = 0; cut < b.size(); ++cut) EXPECT_FALSE(Owned(readBinary(b.substr(0, cut)))) << cut;
}

// A mixed record whose one part is the record of depth d - 1.
std::string nestedMixed(int depth) {
  Owned inner(fromText(kThree, VectorSet::RVector, 3));
  std::string rec = binary(*inner);
  for (int d = 0; d < depth; ++d) {
    OBinStream body;
    body.write1(static_cast<unsigned char>(0x6E));
    body.write4(1);
    // Holds the place of the body size, which is not known until the nested record has been
    // written.
    body.write8(static_cast<unsigned long>(0));
    body.write4(0u);
    body.write4(7);
    body.write1(static_cast<unsigned char>(1));
    // Counts what follows: four bytes for the number below, eight for the real after it, then the
    // inner record.
    body.write8(static_cast<unsigned long>(12 + rec.size()));
    body.write4(1);
    body.write8(1.0);
    body.writeBytes(static_cast<int>(rec.size()), rec.data());
    // Offset 5 lies behind the marker and the version. The size leaves out the 13 bytes of the
    // head itself.
    body.modify8(5, static_cast<unsigned long>(body.length() - 13));
    rec.assign(body.c_str(), static_cast<size_t>(body.length()));
  }
  return rec;
}

TEST(VectorSet, RecordsRejected) {
  // Four mixed records around a real one are still read, and a fifth is too many.
  EXPECT_TRUE(Owned(readBinary(nestedMixed(4))));
  EXPECT_FALSE(Owned(readBinary(nestedMixed(5))));
  Owned s(fromText(kThree, VectorSet::RVector, 3));
  std::string b = binary(*s);
  struct {
    size_t at;
    unsigned char byte;
    const char* why;
  } edits[] = {
      {1, 2, "version"},
      {17, 9, "kind"},
      {25, 0x80, "vector count negative"},
      {29, 0x82, "second length differs"},
      {5, 0xFF, "size past the end"},
  };
  for (auto& e : edits) {
    // Each edit starts from a fresh copy, so exactly one byte differs from a record that reads
    // well.
    std::string x = b;
    x[e.at] = static_cast<char>(e.byte);
    EXPECT_FALSE(Owned(readBinary(x))) << e.why;
  }
  // A size larger than the body is skipped to its end.
  std::string longer = b;
  // Claims four bytes more than the body uses, which "abcd" supplies. "XY" lies outside the record
  // and must remain unread.
  longer[5] = static_cast<char>(longer[5] + 4);
  longer += "abcdXY";
  IBinStream in(longer.data(), static_cast<int64_t>(longer.size()));
  Owned skipped(VectorSet::createFromBinary(&in));
  ASSERT_TRUE(skipped);
  EXPECT_EQ(in.position(), static_cast<int64_t>(b.size() + 4));
  // Sparse indices out of order.
  CArrayPatternSet<SparseIVec> sp(1);
  SparseIVec v;
  v.init(0, 0, 5, 0, false);
  v.append(3, 1);
  v.append(2, 1);
  sp.refVector(0) = v;
  // Writing does not check the order of the indexes, so the record is produced and it is the
  // reader that refuses it.
  EXPECT_FALSE(Owned(readBinary(binary(sp))));
}

TEST(VectorSet, OldRecords) {
  OBinStream out;
  // This form has no marker, version or size: the kind comes first, then the count, then each
  // vector with its length and values.
  out.write1(static_cast<unsigned char>(4));
  out.write4(2u);
  for (int v = 0; v < 2; ++v) {
    out.write4(2u);
    out.write8(1.0 + v);
    out.write8(3.0);
  }
  std::string b(out.c_str(), static_cast<size_t>(out.length()));
  Owned s(readBinary(b));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->nofVectors, 2);
  // The vectors are (1, 3) and (2, 3), giving 2 + 9.
  EXPECT_EQ(s->ip(0, 1), 1 * 2 + 9);
  std::string zero = b.substr(0, 1) + std::string(4, '\0');
  // A count of zero is refused for the real kind, although the mixed kind below may be empty.
  EXPECT_FALSE(Owned(readBinary(zero)));
  // An empty mixed body (version 0).
  EXPECT_EQ(Owned(readBinary(std::string("\x07\x00", 2)))->nofVectors, 0);
}

}  // namespace vectorset_test
