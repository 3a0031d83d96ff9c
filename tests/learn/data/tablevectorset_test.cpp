// Tests of the vector sets built from shell tables: column selection with
// its warnings, the column descriptors, the numeric part and its range
// normalisation, chemical fingerprint parts, the size check, and the
// array and matrix converters.
#include "learn/data/tablevectorset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/eval/typedesc.h"
#include "base/values/kivvariant.h"
#include "base/values/trimsmart.h"
#include "chem/fingerprints/chemfpset.h"
#include "base/values/kivbitset.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testscript.h"

namespace tablevectorset_test {

// Builds small tables through the shell layer, wraps them in a VekTable and hands them to the
// static functions of VekTableVectorSet, then looks at the returned set, the descriptor list and
// the printed text. A column list picks and orders the components, while a row list picks and
// orders the vectors; a default constructed row list stands for the whole table. Numeric columns
// are gathered into one dense part, chemical and vector columns become parts of their own, and a
// mixed set appears as soon as there is more than one part. Warnings are read with said(), which
// empties the streams, so a test calls it once before the call it wants to observe.
class TableVectorSetTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
    // asked for here before the shell is used.
    if (HasFatalFailure()) return;
    // The selection test compares the output literally, so information messages are off while
    // warnings stay on.
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
  }
  // t: an integer, two real and a string column of four rows.
  S_VATB* numbers() { return csvTable("t", "a,b,c,s\n1,10.5,10,x\n2,12.5,20,y\n3,14.5,15,z\n4,16.5,12,w\n"); }
  // The string kind is left out, which is what makes column s unsuitable in the selection test.
  static TypeDesc numeric() {
    TypeDesc d;
    d.setBit(KV_Int);
    d.setBit(KV_Real);
    d.setBit(KV_Chemical);
    return d;
  }
  // Starts from an explicit size of 0. A default constructed list is something else to the code
  // under test: the selection test passes one to ask for every column.
  static KivStringVector names(std::initializer_list<const char*> list) {
    KivStringVector v(0);
    for (const char* s : list) v.append(KivString(s));
    return v;
  }
  static NumVector<int> ints(std::initializer_list<int> list) {
    NumVector<int> v(0);
    for (int i : list) v.append(i);
    return v;
  }
  // Drains what a direct call printed or reported.
  std::string said() { return testshell::drain(out) + testshell::drain(err); }
};

// One request and its expected outcome. The columns are zero-based table positions in the order
// requested, so {"t.c", "a"} gives {2, 0}.
struct SelectCase {
  const char* what;
  std::vector<const char*> names;  // empty: every column
  std::vector<int> columns;
  const char* warning;  // printed text, "" for none
};

TEST_F(TableVectorSetTest, SelectionDropsMissingRepeatedAndUnsuitableColumns) {
  S_VATB* t = numbers();
  ASSERT_NE(t, nullptr);
  // Names work with or without the table prefix, and the first request of a column wins: "b" and
  // "t.b" both mean column 1, so the second is dropped. The warning for a missing column quotes
  // the name without its prefix, "nope" for "t.nope".
  const SelectCase cases[] = {
      {"all columns, string passed over silently", {}, {0, 1, 2}, ""},
      {"names in their order", {"t.c", "a"}, {2, 0}, ""},
      {"missing", {"t.a", "t.nope"}, {0}, " Warning> Column 'nope' doesn't exist in table t, ignoring.\n"},
      {"repeated", {"b", "t.b"}, {1}, " Warning> Column t.b was requested more than once in table, ignoring.\n"},
      {"unsuitable", {"s", "a"}, {0}, " Warning> Column t.s has unsupported type, ignoring.\n"},
      {"case matters", {"A"}, {}, " Warning> Column 'A' doesn't exist in table t, ignoring.\n"},
  };
  VekTable table(t);
  for (const SelectCase& c : cases) {
    // Stays default constructed when the case lists no names, which selects every column; only the
    // other cases get a list with an explicit size.
    KivStringVector list;
    if (!c.names.empty()) {
      list = KivStringVector(0);
      for (const char* n : c.names) list.append(KivString(n));
    }
    TypeSignature sig;
    KivStringVector shortNames(0);
    // Discards earlier output, so that the comparison below sees the text of this one call.
    said();
    NumVector<int> got = VekTableVectorSet::parseColumnList(table, numeric(), list, &sig, &shortNames);
    EXPECT_EQ(said(), c.warning) << c.what;
    // The sizes are asserted fatally because the loop below indexes the expected columns, the
    // signature and the short names by the same k.
    ASSERT_EQ(got.size(), int(c.columns.size())) << c.what;
    ASSERT_EQ(sig.nofArgs(), got.size()) << c.what;
    ASSERT_EQ(shortNames.size(), got.size()) << c.what;
    for (int k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k], c.columns[size_t(k)]) << c.what;
      EXPECT_STREQ(shortNames[k].c_str(), table.getColumnName(got[k], true)) << c.what;
      int kind = table.columnElementVariantType(got[k]);
      EXPECT_TRUE(sig.types[k].allows(kind)) << c.what;
      // The signature is narrowed to the column's own kind, although numeric() admits both: a
      // KV_Int column must not allow KV_Real, and a column of another kind must not allow KV_Int.
      EXPECT_FALSE(sig.types[k].allows(kind == KV_Int ? KV_Real : KV_Int)) << c.what;
    }
  }
  // Without l_warn the same selections are silent.
  setLogical("l_warn", 0);
  said();
  // The list holds a missing, a repeated and an unsuitable name, so each of the three warnings
  // would have its chance. The null pointers show that signature and short names are optional
  // outputs.
  VekTableVectorSet::parseColumnList(table, numeric(), names({"nope", "a", "a", "s"}), nullptr, nullptr);
  EXPECT_EQ(said(), "");
}

TEST_F(TableVectorSetTest, NumericColumnsGiveOneDenseSetWithDescriptors) {
  S_VATB* t = numbers();
  ASSERT_NE(t, nullptr);
  // b was computed by a formula: its descriptor carries the text in hex.
  ArrayExtra* extra = demandArrayExtra(static_cast<S_VADBAY*>(t->tb[1]));
  // The first entry is the one that reaches the descriptor: "a+b" is written as the codes 61, 2B
  // and 62 of its characters.
  extra->expressions = names({"a+b", "", "", "", ""});
  VekTable table(t);
  KivStringVector desc(0);
  // This entry must vanish, since a successful build replaces the descriptor list instead of
  // appending to it.
  desc.append(KivString("stale"));
  // A column entry of -1 is skipped, so {1, -1, 0} leaves b before a. Rows follow the order of the
  // row list too: vector 0 is row 3 as (16.5, 4) and vector 1 is row 1 as (12.5, 2).
  URefPointer<VectorSet> set = VekTableVectorSet::createVectorSet(
      table, &desc, ints({3, 1}), nullptr, ints({1, -1, 0}), NumVector<double>(), KN_None);
  ASSERT_NE(set.get(), nullptr);
  EXPECT_EQ(set->type(), VectorSet::RVector);
  EXPECT_EQ(set->nofVectors, 2);
  EXPECT_EQ(set->vectorDim(), 2);
  ASSERT_EQ(desc.size(), 2);
  EXPECT_STREQ(desc[0].c_str(), "b,num,612B62");
  EXPECT_STREQ(desc[1].c_str(), "a,num");
  double v[2];
  ASSERT_TRUE(set->asRVector(0, v, 2));
  EXPECT_DOUBLE_EQ(v[0], 16.5);  // row 3
  EXPECT_DOUBLE_EQ(v[1], 4.0);
  ASSERT_TRUE(set->asRVector(1, v, 2));
  EXPECT_DOUBLE_EQ(v[0], 12.5);  // row 1
  EXPECT_DOUBLE_EQ(v[1], 2.0);
  // Weights scale their columns; a row list without storage takes all rows.
  NumVector<double> w(0);
  w.append(2.0);
  w.append(0.5);
  // Weights go with the listed columns by position. Row 2 holds a = 3 and c = 15, which become 3 *
  // 2 = 6 and 15 * 0.5 = 7.5.
  set = VekTableVectorSet::createVectorSet(table, nullptr, NumVector<int>(), nullptr, ints({0, 2}), w, KN_None);
  ASSERT_NE(set.get(), nullptr);
  EXPECT_EQ(set->nofVectors, 4);
  ASSERT_TRUE(set->asRVector(2, v, 2));
  EXPECT_DOUBLE_EQ(v[0], 6.0);
  EXPECT_DOUBLE_EQ(v[1], 7.5);
  // No column listed: no set, descriptors untouched.
  desc = names({"kept"});
  EXPECT_EQ(VekTableVectorSet::createVectorSet(table, &desc, ints({0}), nullptr, ints({-1}), NumVector<double>(),
                                               KN_None),
            nullptr);
  ASSERT_EQ(desc.size(), 1);
  EXPECT_STREQ(desc[0].c_str(), "kept");
}

TEST_F(TableVectorSetTest, RangeNormalisationOnlyScales) {
  // Ten values 10 .. 19 and one far outlier: the trimmed range sets the
  // scale, the outlier is clipped, nothing is shifted.
  std::string csv = "x,k\n";
  // Gives 10.5, 11.5 and so on up to 19.5 in x, with the constant 5 in k.
  for (int i = 0; i < 10; ++i) csv += std::to_string(10 + i) + ".5,5\n";
  csv += "1000.5,5\n";
  S_VATB* t = csvTable("r", csv);
  ASSERT_NE(t, nullptr);
  VekTable table(t);
  const double* x = static_cast<const S_VADBAY*>(t->tb[0])->pt;
  double lo = 0, hi = 0;
  NumVector<double> scratch(11);
  // The expected values come from the same trimming routine: scratch receives the clipped values,
  // lo and hi the trimmed bounds.
  trimSmart(11, x, scratch.refData(), 0.1, 0.1, 0, &lo, &hi);
  // The span is a divisor below, so it has to be clearly above zero before the comparison means
  // anything.
  ASSERT_GT(hi - lo, 1e-9);
  URefPointer<VectorSet> set = VekTableVectorSet::createVectorSet(table, nullptr, NumVector<int>(), nullptr,
                                                                  ints({0, 1}), NumVector<double>(), KN_Range);
  ASSERT_NE(set.get(), nullptr);
  double v[2];
  for (int r = 0; r < 11; ++r) {
    ASSERT_TRUE(set->asRVector(r, v, 2));
    // Only the division by the trimmed span is expected. Subtracting lo as well would fail here
    // for every row whose clipped value is compared.
    EXPECT_NEAR(v[0], scratch[r] / (hi - lo), 1e-12) << r;
    // A constant column has no range: its values stay.
    EXPECT_DOUBLE_EQ(v[1], 5.0) << r;
  }
  ASSERT_TRUE(set->asRVector(0, v, 2));
  // Row 0 holds the smallest value, which a shift by the lower bound would bring down to about 0.
  EXPECT_GT(v[0], 0.5);  // 10 / span, not shifted to 0
}

TEST_F(TableVectorSetTest, ColumnShorterThanTableFailsTheBuild) {
  S_VATB* t = numbers();
  ASSERT_NE(t, nullptr);
  // Shortens column c alone, so its length of 3 no longer agrees with the four rows of the table.
  // Rows 0 and 1 would still exist in it, yet the build has to fail.
  static_cast<S_VADBAY*>(t->tb[2])->size = 3;
  VekTable table(t);
  KivStringVector desc = names({"kept"});
  // Starts as null, so the check below also holds when the error leaves the call before the
  // assignment.
  VectorSet* set = nullptr;
  std::string e = errorsReported([&] {
    set = VekTableVectorSet::createVectorSet(table, &desc, ints({0, 1}), nullptr, ints({0, 2}), NumVector<double>(),
                                             KN_None);
  });
  EXPECT_EQ(set, nullptr);
  EXPECT_NE(e.find("size mismatch: table t and its column t.c."), std::string::npos);
  // A failed build must leave the caller's descriptors as they were, just as a build without
  // columns does.
  EXPECT_STREQ(desc[0].c_str(), "kept");
  // Puts the true length back before the fixture is torn down with the table.
  static_cast<S_VADBAY*>(t->tb[2])->size = 4;
}

TEST_F(TableVectorSetTest, ChemicalColumnsGiveFingerprintParts) {
  testshell::writeFile(home + "/m.smi", "CCO\nc1ccccc1\nCC(=O)O\n");
  run(("read smiles \"" + home + "/m.smi\"\n").c_str());
  int type = 0;
  S_VATB* t = static_cast<S_VATB*>(fnimnaValue("m", &type));
  // The cast above relies on the value being a table, which only the type reported through the
  // pointer confirms.
  ASSERT_EQ(type, WD_TABLE) << reported;
  VekTable table(t);
  ASSERT_EQ(table.columnElementVariantType(0), KV_Chemical);
  NumVector<double> y(0);
  for (double v : {1.5, 2.5, 3.5}) y.append(v);
  // Three values for three molecules, so the new column matches the table's length.
  ASSERT_NE(table.addRarrayColumn(KivString("y"), y, -1, 0), nullptr);
  // The name of the chemical column is taken from the table, so the test does not depend on what
  // the reader calls it.
  std::string mol = std::string(table.getColumnName(0, true)) + ",chem";
  // A lone chemical column: the fingerprint set itself.
  KivStringVector desc(0);
  URefPointer<VectorSet> set = VekTableVectorSet::createVectorSet(table, &desc, ints({2, 0}), nullptr, ints({0}),
                                                                  NumVector<double>(), KN_None);
  ASSERT_NE(set.get(), nullptr);
  EXPECT_EQ(set->type(), VectorSet::BitVector);
  EXPECT_EQ(set->nofVectors, 2);
  ASSERT_EQ(desc.size(), 1);
  EXPECT_EQ(std::string(desc[0].c_str()), mol);
  S_VAPTAY* chem = static_cast<S_VAPTAY*>(t->tb[0]);
  // Builds the same set without the table layer, from the same rows in the same order, with
  // fingerprint kind 0. Equal distances then show that the table layer only passes the column on.
  ChemFP_PS* direct = newChemFPVectorSet(chem, ints({2, 0}), 0);
  ASSERT_NE(direct, nullptr);
  // Takes over the raw pointer, which stays usable as long as this reference lives.
  URefPointer<VectorSet> hold(direct);
  EXPECT_EQ(set->diss(0, 1), direct->diss(0, 1));
  // Without this check the equality above could hold merely because both distances were 0.
  EXPECT_GT(direct->diss(0, 1), 0.0);
  // With a numeric column: the chemical part first, the dense part last.
  NumVector<double> w(0);
  w.append(0.25);
  w.append(1.0);
  // Column y was appended last, so it is found at nCol - 1. The first weight belongs to the
  // chemical column.
  set = VekTableVectorSet::createVectorSet(table, &desc, NumVector<int>(), nullptr, ints({0, t->nCol - 1}), w, KN_None);
  ASSERT_NE(set.get(), nullptr);
  ASSERT_EQ(set->type(), VectorSet::MixedVector);
  // A plain mixed set reports the same type(), so the type check alone does not prove this cast;
  // it holds because createVectorSet built the set from a table.
  VekTableVectorSet* mixed = static_cast<VekTableVectorSet*>(set.get());
  EXPECT_EQ(mixed->table, t);
  // The missing row list has been expanded to the rows 0, 1 and 2, so tableRows can be indexed by
  // vector number.
  ASSERT_EQ(mixed->tableRows.size(), 3);
  EXPECT_EQ(mixed->tableRows[2], 2);
  ASSERT_EQ(mixed->parts.size(), 2);
  EXPECT_EQ(mixed->parts[0]->type(), VectorSet::BitVector);
  EXPECT_EQ(mixed->parts[1]->type(), VectorSet::RVector);
  EXPECT_DOUBLE_EQ(mixed->weights[0], 0.25);
  EXPECT_DOUBLE_EQ(mixed->weights[1], 1.0);
  ASSERT_EQ(desc.size(), 2);
  EXPECT_EQ(std::string(desc[0].c_str()), mol);
  EXPECT_STREQ(desc[1].c_str(), "y,num");
  // Copies are plain mixed sets that keep the parts.
  URefPointer<VectorSet> copy = set->makeCopy();
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_EQ(copy->type(), VectorSet::MixedVector);
  EXPECT_EQ(copy->nofVectors, 3);
  // Without a row list the fingerprint set is empty.
  ChemFP_PS* none = newChemFPVectorSet(chem, NumVector<int>(), 1);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->nofVectors, 0);
  EXPECT_EQ(none->fpKind, 1);
  // No reference pointer ever took this set, so it is deleted by hand.
  delete none;
}

TEST_F(TableVectorSetTest, VectorColumnsBecomePartsOfTheirKind) {
  S_VATB* t = numbers();
  ASSERT_NE(t, nullptr);
  VekTable table(t);
  // The new columns follow a, b, c and s, which puts fp at position 4 and v at position 5.
  S_VAPTAY* fp = table.addParrayColumn(KivString("fp"), PT_BITVECTOR, -1);
  S_VAPTAY* v = table.addParrayColumn(KivString("v"), PT_RVECTOR, -1);
  ASSERT_NE(fp, nullptr);
  ASSERT_NE(v, nullptr);
  // A column added to the table starts with the table's row count, so the loop can set elements 0
  // to 3 directly.
  ASSERT_EQ(fp->size, 4);
  // Rows r: bit r set of 1024; the real vector (0, 10 r).
  for (int r = 0; r < 4; ++r) {
    KivBitSet bits(1024, 0);
    bits.setBit(r);
    ASSERT_TRUE(VekTable::setVariantElement(t->tbty[4], fp, r, KivVariant(bits), false));
    NumVector<double> x(0);
    x.append(0.0);
    x.append(10.0 * r);
    ASSERT_TRUE(VekTable::setVariantElement(t->tbty[5], v, r, KivVariant(x), false));
  }
  demandArrayExtra(v)->elementNames = names({"p", "q"});
  KivStringVector desc(0);
  URefPointer<VectorSet> set = VekTableVectorSet::createVectorSet(
      table, &desc, NumVector<int>(), nullptr, ints({4, 0, 5}), NumVector<double>(), KN_Range);
  ASSERT_NE(set.get(), nullptr);
  ASSERT_EQ(set->type(), VectorSet::MixedVector);
  MixedVectorSet* mixed = static_cast<MixedVectorSet*>(set.get());
  // Three parts from columns {4, 0, 5}: fp, then v, then the dense part with a, although a was
  // listed before v.
  ASSERT_EQ(mixed->parts.size(), 3);
  EXPECT_EQ(mixed->parts[0]->type(), VectorSet::BitVector);
  EXPECT_EQ(mixed->parts[1]->type(), VectorSet::RVector);
  EXPECT_EQ(mixed->parts[2]->type(), VectorSet::RVector);  // the numeric part, last
  EXPECT_EQ(mixed->parts[2]->vectorDim(), 1);
  // Descriptors keep the order of the column list, so desc[1] describes a while parts[1] holds v.
  // The two lists must not be indexed by the same number.
  ASSERT_EQ(desc.size(), 3);
  // The last field is for element names and stays empty here, with its comma kept; v has p and q,
  // joined by a colon.
  EXPECT_STREQ(desc[0].c_str(), "fp,BitVector,1024,");
  EXPECT_STREQ(desc[1].c_str(), "a,num");
  EXPECT_STREQ(desc[2].c_str(), "v,RVector,2,p:q");
  // Range weight of the real vectors: from the trimmed bound of the
  // smallest components (all 0) to that of the largest (0 .. 30).
  const double mins[4] = {0, 0, 0, 0}, maxs[4] = {0, 10, 20, 30};
  double lo = 0, hi = 0, unused = 0;
  trimSmart(4, mins, nullptr, 0.1, 0.1, 0, &lo, &unused);
  trimSmart(4, maxs, nullptr, 0.1, 0.1, 0, &unused, &hi);
  ASSERT_GT(hi - lo, 20.0);
  // The span goes into the weight of the part, not into its values, unlike a numeric column, whose
  // stored values are scaled.
  EXPECT_DOUBLE_EQ(mixed->weights[1], 1.0 / (hi - lo));
  EXPECT_DOUBLE_EQ(mixed->weights[0], 1.0);  // every bit set is 0 .. 1
  double row[3];
  ASSERT_TRUE(mixed->parts[1]->asRVector(3, row, 2));
  EXPECT_DOUBLE_EQ(row[1], 30.0);  // vectors are left as they are
  // Unnormalised, vector parts keep weight 1 whatever weights says.
  NumVector<double> w(3, 4.0);
  set = VekTableVectorSet::createVectorSet(table, nullptr, ints({0, 1}), nullptr, ints({4, 0, 5}), w, KN_None);
  ASSERT_NE(set.get(), nullptr);
  // Assigning to set released the earlier mixed set, so the pointer has to be fetched again before
  // use.
  mixed = static_cast<MixedVectorSet*>(set.get());
  EXPECT_DOUBLE_EQ(mixed->weights[0], 1.0);
  EXPECT_DOUBLE_EQ(mixed->weights[1], 1.0);
  ASSERT_TRUE(mixed->parts[2]->asRVector(1, row, 1));
  EXPECT_DOUBLE_EQ(row[0], 8.0);  // a = 2 at row 1, times 4
}

TEST(TableVectorSetConvert, ArraysAndMatricesBecomeRealVectors) {
  double values[3] = {1.5, -2.0, 7.25};
  S_VADBAY a{};
  a.pt = values;
  a.size = 3;
  CArrayPatternSet<NumVector<double> >* s = createVadbayRVectorSet1D(&a);
  ASSERT_EQ(s->nofVectors, 3);
  // Each array element becomes a vector of its own with one component, not one vector of length 3.
  EXPECT_EQ(s->vectorDim(), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ((*s->getVector(i))[0], values[i]);
  delete s;
  float block[6] = {1, 2, 3, 4.5f, 5, 6};
  // The matrix is reached through row pointers, so row 1 starts at block + 3 and reads 4.5, 5, 6.
  float* rows[2] = {block, block + 3};
  S_VAMT m{};
  m.mt = rows;
  m.rows = 2;
  m.cols = 3;
  s = createVamtRVectorSet(&m);
  ASSERT_EQ(s->nofVectors, 2);
  EXPECT_EQ(s->vectorDim(), 3);
  // Comparing exactly is fine because 4.5 has an exact value as float and as double.
  EXPECT_EQ((*s->getVector(1))[0], 4.5);
  EXPECT_EQ((*s->getVector(1))[2], 6.0);
  delete s;
}

TEST(TableVectorSetConvert, PatternAndVariantKindsMapBothWays) {
  const struct { VectorSet::PatternType p; int v; } pairs[] = {
      {VectorSet::SparseRVector, KV_SparseRVector}, {VectorSet::SparseIVector, KV_SparseIVector},
      {VectorSet::BitVector, KV_LVector},           {VectorSet::RVector, KV_RVector},
      {VectorSet::IVector, KV_IVector}};
  for (const auto& p : pairs) {
    EXPECT_EQ(patternToVariantType(p.p), p.v);
    EXPECT_EQ(variantToPatternType(p.v), p.p);
  }
  // Kinds without a counterpart map to KV_Null in one direction and to Unknown in the other, so a
  // caller can tell them from a real match.
  EXPECT_EQ(patternToVariantType(VectorSet::MixedVector), KV_Null);
  EXPECT_EQ(patternToVariantType(VectorSet::FloatVector), KV_Null);
  EXPECT_EQ(variantToPatternType(KV_Real), VectorSet::Unknown);
}

}  // namespace tablevectorset_test
