// Tests of sequences held in KivVariant through the minimal handle: the
// default alphabet, sharing of the three vectors, copy independence, the
// typed accessor, the table's text paths and clean failure without a table.
#include "engine/sequence/sequence.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/kivabstractvector.h"
#include "base/kivforeign.h"
#include "base/kivvariant.h"
#include "base/ubinstream.h"

namespace sequence_variant_test {

// Counts the sites deleted, to see the last release of a site vector.
int deletedSites = 0;

// Its destructor runs through the base pointer held in a site vector, so the counter moves once
// for each site destroyed.
class CountedSite : public SequenceSite {
public:
  ~CountedSite() override { ++deletedSites; }
};

// Encodes with the alphabet that a default Sequence already carries. A character the alphabet
// refuses leaves residues null without a failure here, while an empty text gives a vector that is
// present but has no elements.
Sequence sequenceOf(const char* text) {
  Sequence s;
  s.residues = s.alphabet->fromString(text, static_cast<int>(std::strlen(text)));
  return s;
}

TEST(SequenceHandle, DefaultAlphabetEncodesLetters) {
  const Alphabet& a = AlphabetU26::a;
  NumVector<char> codes = a.fromString("AcZ", 3);
  ASSERT_EQ(codes.size(), 3);
  // A code is the letter's offset from A with case ignored, so 'c' gives 2 and Z gives 25. The
  // case is lost, which is why the text comes back as ACZ.
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], 2);
  EXPECT_EQ(codes[2], 25);
  EXPECT_STREQ(a.toString(codes).c_str(), "ACZ");
  // One character outside the letters makes the whole result null; the valid A before it is not
  // kept.
  EXPECT_TRUE(a.fromString("A1", 2).isNull());
  EXPECT_TRUE(a.fromString("A-", 2).isNull());
  EXPECT_FALSE(a.fromString("", 0).isNull());  // no letters: an empty vector
}

TEST(SequenceHandle, CopiesShareTheVectors) {
  Sequence s = sequenceOf("ACGT");
  s.sites.append(URefPointer<SequenceSite>(new CountedSite));
  s.strings.append(KivString("note"));
  // The counter is global, so it is cleared here to count only the releases that follow.
  deletedSites = 0;
  {
    Sequence c(s);
    EXPECT_EQ(c.alphabet, s.alphabet);
    EXPECT_EQ(s.residues.refCount(), 2);
    EXPECT_EQ(s.sites.refCount(), 2);
    EXPECT_EQ(s.strings.refCount(), 2);
    Sequence d;
    d = c;
    // The holders are now s, c and d. Both copies end with the block, which brings the count back
    // to 1 without destroying the site.
    EXPECT_EQ(s.residues.refCount(), 3);
  }
  EXPECT_EQ(s.residues.refCount(), 1);
  EXPECT_EQ(deletedSites, 0);
  s = Sequence();
  EXPECT_EQ(deletedSites, 1);  // the last release of the site vector
}

TEST(SequenceHandle, BinaryFormReportsFailure) {
  Sequence s = sequenceOf("AC");
  OBinStream out;
  EXPECT_FALSE(s.writeBinary(&out));
  const char bytes[] = {1, 2, 3};
  IBinStream in(bytes, sizeof bytes);
  EXPECT_FALSE(s.readBinary(&in));
}

TEST(SequenceVariant, EmptyValueAndDefined) {
  ASSERT_NE(KivForeignType::find(KV_Sequence), nullptr);
  KivVariant e = KivVariant::createEmpty(KV_Sequence);
  ASSERT_EQ(e.type(), KV_Sequence);
  EXPECT_EQ(e.sequencePtr()->alphabet, &AlphabetU26::a);
  EXPECT_TRUE(e.sequencePtr()->residues.isNull());
  EXPECT_FALSE(e.defined());
  EXPECT_TRUE(KivVariant(sequenceOf("A")).defined());
  // Having a vector is not enough to be defined: the residues here are non-null but empty.
  EXPECT_FALSE(KivVariant(sequenceOf("")).defined());
}

TEST(SequenceVariant, CopiesHoldTheirOwnSequence) {
  Sequence s = sequenceOf("MKV");
  KivVariant* source = new KivVariant(s);
  KivVariant copy(*source);
  EXPECT_NE(copy.sequencePtr(), source->sequencePtr());
  // Each variant has a Sequence object of its own, yet the residue vector is shared by s, source
  // and copy.
  EXPECT_EQ(s.residues.refCount(), 3);
  delete source;
  EXPECT_EQ(s.residues.refCount(), 2);
  EXPECT_EQ(KivForeignType::find(KV_Sequence)->toText(copy.sequencePtr()), KivString("MKV"));
}

TEST(SequenceVariant, ToSequence) {
  struct Case {
    KivVariant v;
    bool ok;
    const char* text;  // residues rendered, null for none
  } cases[] = {
      {KivVariant("acgt"), true, "ACGT"},
      {KivVariant("AC1"), false, nullptr},
      {KivVariant(sequenceOf("WY")), true, "WY"},
      {KivVariant(3), false, nullptr},
      {KivVariant(), false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v.type());
    // Starts as the opposite of the expected result, so the check passes only if toSequence writes
    // the flag on success and on failure alike.
    bool ok = !c.ok;
    Sequence s = c.v.toSequence(&ok);
    EXPECT_EQ(ok, c.ok);
    if (c.text)
      EXPECT_STREQ(s.alphabet->toString(s.residues).c_str(), c.text);
    else
      EXPECT_TRUE(s.residues.isNull());
    // Starts with two residues to show that a failed copyTo also clears its target: after "AC1"
    // the residues are null, not KK.
    Sequence target = sequenceOf("KK");
    EXPECT_EQ(c.v.copyTo(target), c.ok);
    EXPECT_EQ(target.residues.isNull(), c.text == nullptr);
  }
}

TEST(SequenceVariant, TableTextPaths) {
  const KivForeignType* t = KivForeignType::find(KV_Sequence);
  Sequence s;
  EXPECT_TRUE(t->fromText(&s, "GATTACA", ForeignSequenceText));
  EXPECT_EQ(s.residues.size(), 7);
  EXPECT_FALSE(t->fromText(&s, "GATTACA", ForeignSmarts));
  EXPECT_FALSE(t->fromText(&s, "G A", ForeignSequenceText));
  EXPECT_EQ(t->compare(&s, &s), 0);
  OBinStream out;
  EXPECT_FALSE(t->writeBinary(&s, &out));
}

TEST(SequenceVariant, MissingTableFailsCleanly) {
  // Kept so that the entry can be put back; later lookups of this type depend on it.
  const KivForeignType* saved = KivForeignType::find(KV_Sequence);
  // Built while the table is installed, so it holds a real sequence; the copy made without the
  // table gets a null pointer instead.
  KivVariant held(sequenceOf("AA"));
  ASSERT_TRUE(KivForeignType::install(KV_Sequence, nullptr));
  EXPECT_EQ(KivVariant::createEmpty(KV_Sequence).type(), KV_Null);
  KivVariant copy(held);
  EXPECT_EQ(copy.sequencePtr(), nullptr);
  EXPECT_FALSE(copy.defined());
  ASSERT_TRUE(KivForeignType::install(KV_Sequence, saved));
  EXPECT_TRUE(held.defined());
}

TEST(SequenceVariant, AbstractVectorOfSequences) {
  URefPointer<KivAbstractVector> v(KivAbstractVector::create(2, KV_Sequence));
  ASSERT_NE(v.get(), nullptr);
  EXPECT_EQ(v->size(), 2);
  v->qSetAt(1, KivVariant("WW"));  // converted with toSequence
  KivVariant second = v->at(1);
  ASSERT_EQ(second.type(), KV_Sequence);
  EXPECT_EQ(second.sequencePtr()->residues.size(), 2);
  // Element 0 was never set, so it is still an undefined value.
  EXPECT_FALSE(v->at(0).defined());
}

}  // namespace sequence_variant_test
