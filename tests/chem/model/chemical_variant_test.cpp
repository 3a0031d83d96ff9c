// Tests of chemicals and reactions held in KivVariant through the minimal
// handles: registration, empty values, copy independence, the typed
// accessors, the binary and text paths of the tables, and clean failure
// while the table is missing.
#include "chem/model/chemdata.h"

#include <gtest/gtest.h>

#include "base/io/kivregex.h"
#include "base/io/ubinstream.h"
#include "base/values/kivabstractvector.h"
#include "base/values/kivforeign.h"
#include "base/values/kivvariant.h"
#include "tests/chem/model/variantrepros.h"

namespace chemical_variant_test {

Chemical chemicalWithData() { return Chemical(new ChemicalData); }

TEST(ChemicalHandle, CountsReferencesToTheData) {
  Chemical a = chemicalWithData();
  ChemicalData* d = a.data();
  EXPECT_EQ(d->refCount, 1);
  {
    Chemical b(a);
    EXPECT_EQ(d->refCount, 2);
    Chemical c;
    c = b;
    EXPECT_EQ(d->refCount, 3);
    auto& sameC = c;  // assigned to itself
    c = sameC;
    EXPECT_EQ(d->refCount, 3);
  }
  EXPECT_EQ(d->refCount, 1);
  a = Chemical();
  EXPECT_TRUE(a.isEmpty());
}

TEST(ChemicalHandle, ReadersReportFailure) {
  Chemical c;
  const char packet[] = {1, 0, 0, 0};
  EXPECT_EQ(c.from_bin_packet(packet, 4, 0, 0), 0);
  EXPECT_FALSE(c.fromSmarts("C1CC", nullptr, 0));  // a ring left open
  EXPECT_TRUE(c.isNull());
  EXPECT_FALSE(c.fromMol("\n\n\n  0\nM  END\n", nullptr));  // a short counts line
  Reaction r;
  EXPECT_EQ(r.from_bin_packet(packet, 4), 0);
  EXPECT_FALSE(r.fromRXN("$RXN\n$RXN\n"));  // a second header word in the header
  EXPECT_FALSE(r.fromSmiles("C>O", nullptr, false));
  EXPECT_STREQ(r.smiles(0).c_str(), ">>");
}

TEST(ChemicalVariant, TablesAreRegistered) {
  EXPECT_NE(KivForeignType::find(KV_Chemical), nullptr);
  EXPECT_NE(KivForeignType::find(KV_Reaction), nullptr);
}

TEST(ChemicalVariant, EmptyValues) {
  KivVariant c = KivVariant::createEmpty(KV_Chemical);
  ASSERT_EQ(c.type(), KV_Chemical);
  ASSERT_NE(c.chemicalPtr(), nullptr);
  EXPECT_TRUE(c.chemicalPtr()->isEmpty());
  EXPECT_FALSE(c.defined());
  KivVariant r = KivVariant::createEmpty(KV_Reaction);
  ASSERT_EQ(r.type(), KV_Reaction);
  EXPECT_TRUE(r.reactionPtr()->reactants.isNull());
  EXPECT_TRUE(r.reactionPtr()->products.isNull());
  EXPECT_TRUE(r.defined());
  EXPECT_TRUE(KivVariant(chemicalWithData()).defined());
}

TEST(ChemicalVariant, CopiesHoldTheirOwnHandles) {
  Chemical chem = chemicalWithData();
  ChemicalData* d = chem.data();
  KivVariant* source = new KivVariant(chem);
  EXPECT_EQ(d->refCount, 2);
  KivVariant copy(*source);
  EXPECT_NE(copy.chemicalPtr(), source->chemicalPtr());
  EXPECT_EQ(copy.chemicalPtr()->data(), d);
  EXPECT_EQ(d->refCount, 3);
  delete source;
  EXPECT_EQ(d->refCount, 2);
  EXPECT_EQ(copy.chemicalPtr()->data(), d);
  KivVariant assigned;
  assigned = copy;
  auto& same = assigned;  // assigned to itself
  assigned = same;
  EXPECT_EQ(d->refCount, 3);
  assigned.destroy();
  assigned.destroy();
  EXPECT_EQ(d->refCount, 2);
}

TEST(ChemicalVariant, ReactionCopiesShareBothLists) {
  Reaction r;
  r.reactants.append(chemicalWithData());
  r.products.append(Chemical());
  KivVariant* source = new KivVariant(r);
  KivVariant copy(*source);
  EXPECT_NE(copy.reactionPtr(), source->reactionPtr());
  EXPECT_EQ(copy.reactionPtr()->reactants.data(), r.reactants.data());
  EXPECT_EQ(r.reactants.refCount(), 3);
  delete source;
  EXPECT_EQ(r.reactants.refCount(), 2);
  EXPECT_EQ(copy.reactionPtr()->products.size(), 1);
}

TEST(ChemicalVariant, ToChemical) {
  Chemical chem = chemicalWithData();
  Reaction reaction;
  struct Case {
    KivVariant v;
    bool ok;
    bool hasData;
  } cases[] = {
      {KivVariant(chem), true, true},
      {KivVariant(reaction), true, false},                  // drawn as one chemical
      {KivVariant("CCO"), true, true},                      // SMILES
      {KivVariant("C1CC"), false, false},                   // SMILES reader fails
      {KivVariant("line\nM  END\n"), false, false},         // Molfile reader fails
      {KivVariant(KivString(1, '\x03')), false, true},      // cut packet: empty chemical
      {KivVariant(KivRegex(KivString("C"), 0)), true, true},  // its pattern as SMILES
      {KivVariant(KivRegex(KivString("C1CC"), 0)), false, false},
      {KivVariant(5), false, false},
      {KivVariant(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v.type());
    bool ok = !c.ok;
    Chemical out = c.v.toChemical(&ok);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(out.data() != nullptr, c.hasData);
    Chemical target = chemicalWithData();
    EXPECT_EQ(c.v.copyTo(target), c.ok);
    // The result is assigned on failure too.
    EXPECT_EQ(target.data() != nullptr, c.hasData);
  }
  EXPECT_EQ(KivVariant(chem).toChemical().data(), chem.data());
}

TEST(ChemicalVariant, ToReaction) {
  Reaction r;
  r.reactants.append(chemicalWithData());
  struct Case {
    KivVariant v;
    bool ok;
  } cases[] = {
      {KivVariant(r), true},
      {KivVariant(chemicalWithData()), false},  // no arrow text to split at
      {KivVariant("$RXN\n$RXN\n"), false},
      {KivVariant("$RXN\n\n"), true},
      {KivVariant("C>O"), false},
      {KivVariant("C>>O"), true},
      {KivVariant(1.0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v.type());
    bool ok = !c.ok;
    c.v.toReaction(&ok);
    EXPECT_EQ(ok, c.ok);
  }
  Reaction out;
  EXPECT_TRUE(KivVariant(r).copyTo(out));
  EXPECT_EQ(out.reactants.data(), r.reactants.data());
  EXPECT_FALSE(KivVariant(3).copyTo(out));
  EXPECT_TRUE(out.reactants.isNull());
}

TEST(ChemicalVariant, TablesWriteReadAndConvertText) {
  const KivForeignType* t = KivForeignType::find(KV_Chemical);
  ASSERT_NE(t, nullptr);
  Chemical empty;
  OBinStream out;
  EXPECT_TRUE(t->writeBinary(&empty, &out));
  EXPECT_EQ(KivString(out), empty.asBinString(false));  // the packet of an empty chemical
  IBinStream whole(out);
  Chemical read;
  EXPECT_TRUE(t->readBinary(&read, &whole));
  EXPECT_EQ(whole.bytesLeft(), 0);

  const char bytes[] = {2, 10, 20, 30};
  IBinStream in(bytes, sizeof bytes);
  Chemical target;
  EXPECT_FALSE(t->readBinary(&target, &in));
  IBinStream none(bytes, 0);
  EXPECT_FALSE(t->readBinary(&target, &none));

  EXPECT_TRUE(t->fromText(&target, "CC", ForeignSmarts));
  EXPECT_EQ(2, target->nAtoms());
  EXPECT_FALSE(t->fromText(&target, "C1CC", ForeignSmarts));
  EXPECT_FALSE(t->fromText(&target, "CC", ForeignRxn));  // not a chemical kind
  EXPECT_TRUE(t->toText(&empty).isNull());

  const KivForeignType* rt = KivForeignType::find(KV_Reaction);
  Reaction r;
  IBinStream rin(bytes, sizeof bytes);
  EXPECT_FALSE(rt->readBinary(&r, &rin));
  EXPECT_FALSE(rt->fromText(&r, "C>O", ForeignReactionSmiles));
  EXPECT_STREQ(rt->toText(&r).c_str(), ">>");
  EXPECT_TRUE(rt->fromText(&r, "C>>O", ForeignReactionSmiles));
  EXPECT_FALSE(rt->fromText(&r, "C>>O", ForeignSmarts));
  EXPECT_STREQ(rt->toText(&r).c_str(), "C>>O");
  EXPECT_EQ(rt->compare(&r, &r), 0);
}

// With the table removed, chemicals can be neither made nor copied, and
// nothing crashes; the table comes back for the other tests.
TEST(ChemicalVariant, MissingTableFailsCleanly) {
  const KivForeignType* saved = KivForeignType::find(KV_Chemical);
  KivVariant held(chemicalWithData());
  ASSERT_TRUE(KivForeignType::install(KV_Chemical, nullptr));

  EXPECT_EQ(KivVariant::createEmpty(KV_Chemical).type(), KV_Null);
  KivVariant copy(held);
  EXPECT_EQ(copy.chemicalPtr(), nullptr);
  EXPECT_FALSE(copy.defined());
  bool ok = true;
  EXPECT_TRUE(copy.toChemical(&ok).isEmpty());
  copy.destroy();

  ASSERT_TRUE(KivForeignType::install(KV_Chemical, saved));
  EXPECT_TRUE(held.defined());
}

TEST(ChemicalVariant, AbstractVectorsOfChemicalsAndReactions) {
  KivAbstractVector* v = KivAbstractVector::create(3, KV_Chemical);
  ASSERT_NE(v, nullptr);
  URefPointer<KivAbstractVector> held(v);
  EXPECT_EQ(v->elementType, KV_Chemical);
  EXPECT_EQ(v->size(), 3);
  KivVariant first = v->at(0);
  EXPECT_EQ(first.type(), KV_Chemical);
  EXPECT_TRUE(first.chemicalPtr()->isEmpty());

  Chemical chem = chemicalWithData();
  v->append(KivVariant(chem));
  ASSERT_EQ(v->size(), 4);
  EXPECT_EQ(v->at(3).chemicalPtr()->data(), chem.data());

  KivVariant value(held);
  EXPECT_EQ(value.type(), KV_Vector);
  EXPECT_EQ(value.elementType(), KV_Chemical);
  EXPECT_EQ(value.vectorSize(), 4);

  KivAbstractVector* r = KivAbstractVector::create(2, KV_Reaction);
  ASSERT_NE(r, nullptr);
  URefPointer<KivAbstractVector> rheld(r);
  EXPECT_EQ(r->at(1).type(), KV_Reaction);
}

// A value read from stored bytes writes bytes that read back whole, and
// writing what they read gives the same bytes again.
void expectWrittenReadsBack(const unsigned char* stored, size_t n) {
  IBinStream in(reinterpret_cast<const char*>(stored), int64_t(n));
  KivVariant v;
  ASSERT_TRUE(v.readBinary(&in));
  ASSERT_EQ(v.type(), KV_Reaction);
  OBinStream first;
  ASSERT_TRUE(v.writeBinary(&first));
  IBinStream again(first.data(), first.length());
  KivVariant back;
  ASSERT_TRUE(back.readBinary(&again));
  EXPECT_EQ(again.bytesLeft(), 0);
  OBinStream second;
  ASSERT_TRUE(back.writeBinary(&second));
  EXPECT_EQ(KivString(second), KivString(first));
}

// A product whose property list fails inside a sequence value.
TEST(ChemicalVariant, ReactionWithACutPropertyListWritesWhatReadsBack) {
  expectWrittenReadsBack(variantrepros::kReactionWithCutProperty,
                         sizeof variantrepros::kReactionWithCutProperty);
}

// A product packet marked for two-byte fragment numbers, one of them
// negative while the largest fits a byte.
TEST(ChemicalVariant, ReactionWithANegativeFragmentWritesWhatReadsBack) {
  expectWrittenReadsBack(variantrepros::kReactionWithNegativeFragment,
                         sizeof variantrepros::kReactionWithNegativeFragment);
}

// A product with an atom at an infinite coordinate and two bonds between
// the same pair of atoms, one of them carrying a direction mark.
TEST(ChemicalVariant, ReactionWithADoubledBondAtAnInfiniteCoordinateWritesWhatReadsBack) {
  expectWrittenReadsBack(variantrepros::kReactionWithDirectionMark,
                         sizeof variantrepros::kReactionWithDirectionMark);
}

// A product packet of the oldest layout whose bond holds both cis/trans
// label bits: the labels come from the coordinates on every read.
TEST(ChemicalVariant, ReactionWithAnOldProductHoldingStoredCisTransLabelsWritesWhatReadsBack) {
  expectWrittenReadsBack(variantrepros::kReactionWithOldProduct,
                         sizeof variantrepros::kReactionWithOldProduct);
}

}  // namespace chemical_variant_test
