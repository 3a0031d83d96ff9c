// Tests of sequences held in KivVariant: the empty value and defined, copy
// independence, the typed accessor, the table's text paths, clean failure
// without a table, vectors of sequences, and the installation of the
// tables by installSequenceTypes.
#include "engine/sequence/align/sequence_variant.h"

#include <gtest/gtest.h>

#include "base/eval/kivevalhooks.h"
#include "base/io/ubinstream.h"
#include "base/values/kivabstractvector.h"
#include "base/values/kivforeign.h"
#include "base/values/kivvariant.h"
#include "engine/sequence/align/residuesites.h"
#include "tests/engine/sequence/align/testsequence.h"

namespace sequence_variant_test {

using testsequence::lettersOf;
using testsequence::sequenceOf;
using testsequence::str;

TEST(SequenceVariant, EmptyValueAndDefined) {
  // Everything below needs the installed table; without it createEmpty gives a KV_Null value, as
  // MissingTableFailsCleanly shows.
  ASSERT_NE(KivForeignType::find(KV_Sequence), nullptr);
  KivVariant e = KivVariant::createEmpty(KV_Sequence);
  ASSERT_EQ(e.type(), KV_Sequence);
  EXPECT_EQ(e.sequencePtr()->alphabet, &AlphabetU26::a());
  EXPECT_TRUE(e.sequencePtr()->codes.isNull());
  EXPECT_FALSE(e.defined());
  EXPECT_TRUE(KivVariant(sequenceOf("A")).defined());
  // A sequence is defined only with at least one residue: empty codes count as undefined, just
  // like null ones.
  EXPECT_FALSE(KivVariant(sequenceOf("")).defined());
}

TEST(SequenceVariant, CopiesHoldTheirOwnSequence) {
  Sequence s = sequenceOf("MKV");
  KivVariant* source = new KivVariant(s);
  KivVariant copy(*source);
  EXPECT_NE(copy.sequencePtr(), source->sequencePtr());
  // Each variant has a Sequence object of its own, but the codes are shared: the holders are s,
  // source and copy.
  EXPECT_EQ(s.codes.refCount(), 3);
  delete source;
  EXPECT_EQ(s.codes.refCount(), 2);
  EXPECT_EQ(str(copy.toString()), "MKV");
}

TEST(SequenceVariant, ToSequence) {
  struct Case {
    KivVariant v;
    bool ok;
    const char* letters;  // null: null codes
  } cases[] = {
      {KivVariant("acgt"), true, "ACGT"},
      {KivVariant("ac-gt 12 *x"), true, "ACGTX"},
      {KivVariant(""), true, ""},
      {KivVariant(sequenceOf("WY")), true, "WY"},
      {KivVariant(3), false, nullptr},
      {KivVariant(), false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.v.toString()));
    // ok starts as the opposite of the expected answer, so a call that did not set it would be
    // noticed.
    bool ok = !c.ok;
    Sequence s = c.v.toSequence(&ok);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(s.codes.isNull(), c.letters == nullptr);
    if (c.letters) {
      EXPECT_EQ(lettersOf(s), c.letters);
    }
    // The target starts with letters to show that a failed copyTo does not keep the old value: it
    // ends with null codes.
    Sequence target = sequenceOf("KK");
    EXPECT_EQ(c.v.copyTo(target), c.ok);
    EXPECT_EQ(target.codes.isNull(), c.letters == nullptr);
  }
}

TEST(SequenceVariant, TableTextPaths) {
  const KivForeignType* t = KivForeignType::find(KV_Sequence);
  Sequence s;
  EXPECT_TRUE(t->fromText(&s, "GATTACA", ForeignSequenceText));
  EXPECT_EQ(s.length(), 7);
  EXPECT_FALSE(t->fromText(&s, "GATTACA", ForeignSmarts));
  EXPECT_TRUE(t->fromText(&s, "G A", ForeignSequenceText));
  EXPECT_EQ(lettersOf(s), "GA");
  EXPECT_EQ(str(t->toText(&s)), "GA");
  Sequence other = sequenceOf("W");
  // The table's compare gives 0 for two different sequences, so 0 here does not mean equal;
  // Sequence::cmpSequence is what orders them by length and codes.
  EXPECT_EQ(t->compare(&s, &other), 0);
}

TEST(SequenceVariant, MissingTableFailsCleanly) {
  // The table is shared by the whole process, so it is saved and put back for the tests that
  // follow. The checks in between are EXPECTs, which go on after a failure, so the restoring
  // install is still reached.
  const KivForeignType* saved = KivForeignType::find(KV_Sequence);
  KivVariant held(sequenceOf("AA"));
  ASSERT_TRUE(KivForeignType::install(KV_Sequence, nullptr));
  EXPECT_EQ(KivVariant::createEmpty(KV_Sequence).type(), KV_Null);
  KivVariant copy(held);
  EXPECT_EQ(copy.sequencePtr(), nullptr);
  EXPECT_FALSE(copy.defined());
  ASSERT_TRUE(KivForeignType::install(KV_Sequence, saved));
  // held was made while the table was installed and has kept its value through the gap.
  EXPECT_TRUE(held.defined());
}

TEST(SequenceVariant, InstallSequenceTypesRestoresBothTables) {
  const KivForeignType* saved = KivForeignType::find(KV_Sequence);
  ASSERT_TRUE(KivForeignType::install(KV_Sequence, nullptr));
  installKivEvalSequenceHooks(nullptr);
  EXPECT_TRUE(installSequenceTypes());
  EXPECT_EQ(KivForeignType::find(KV_Sequence), saved);
  ASSERT_NE(kivEvalSequenceHooks(), nullptr);
  EXPECT_EQ(kivEvalSequenceHooks()->nofSites(KivVariant("ACGT"), KivString("NAME")), 0);
  EXPECT_TRUE(installSequenceTypes());  // again: the same tables
  EXPECT_EQ(KivForeignType::find(KV_Sequence), saved);
}

// The form in which project files and structure readers carry sequences.
TEST(SequenceVariant, BinaryFormsReadBackEqual) {
  Sequence s = sequenceOf("MKVLAGHTRE", &AlphabetAmino::a());
  s.texts = KivStringVector(3, KivString("t"));
  s.setSStructureString(KivString("__HHHH__EE"));
  ASite_Surface* surface = new ASite_Surface();
  surface->fromVekAccessibility("!!PPPP\x7f\x7f!!", 10);
  s.addSite(surface);
  s.setSite(KivString("2:4"), KivString("loop"));
  KivVariant v(s);

  OBinStream data;
  // The bytes are exactly those of Sequence::writeBinary, with no type in front, so the reader
  // must know the type beforehand: back is created as KV_Sequence first.
  ASSERT_TRUE(writeBinaryData(&data, 1, v));
  OBinStream direct;
  ASSERT_TRUE(s.writeBinary(&direct));
  EXPECT_EQ(str(data), str(direct));
  KivVariant back = KivVariant::createEmpty(KV_Sequence);
  IBinStream in(data);
  ASSERT_TRUE(readBinaryData(&in, 1, back));
  // Reading must use up exactly what was written; a byte left over would shift whatever follows in
  // a longer stream.
  EXPECT_EQ(in.bytesLeft(), 0);
  const Sequence* r = back.sequencePtr();
  EXPECT_EQ(r->alphabet, &AlphabetAmino::a());
  EXPECT_EQ(lettersOf(*r), "MKVLAGHTRE");
  EXPECT_EQ(str(r->text(2)), "t");
  EXPECT_EQ(str(r->sitesAll()), str(s.sitesAll()));
  EXPECT_EQ(str(r->getSStructureString()), "__HHHH__EE");

  OBinStream whole;
  // This form carries the type, so a default variant can read it and become KV_Sequence. Comparing
  // the rewritten bytes then covers all that was written, without naming the fields one by one.
  ASSERT_TRUE(v.writeBinary(&whole));
  KivVariant again;
  IBinStream wholeIn(whole);
  ASSERT_TRUE(again.readBinary(&wholeIn));
  ASSERT_EQ(again.type(), KV_Sequence);
  OBinStream rewritten;
  ASSERT_TRUE(again.writeBinary(&rewritten));
  EXPECT_EQ(str(rewritten), str(whole));

  // A cut record fails as a value too.
  IBinStream cut(whole.data(), whole.length() - 1);
  KivVariant partial;
  EXPECT_FALSE(partial.readBinary(&cut));
}

// The vector is typed: text put into a slot comes out as KV_Sequence, and a slot that was not
// written reads as undefined.
TEST(SequenceVariant, AbstractVectorOfSequences) {
  URefPointer<KivAbstractVector> v(KivAbstractVector::create(2, KV_Sequence));
  ASSERT_NE(v.get(), nullptr);
  EXPECT_EQ(v->size(), 2);
  v->qSetAt(1, KivVariant("WW"));  // converted with toSequence
  KivVariant second = v->at(1);
  ASSERT_EQ(second.type(), KV_Sequence);
  EXPECT_EQ(second.sequencePtr()->length(), 2);
  EXPECT_FALSE(v->at(0).defined());
}

}  // namespace sequence_variant_test
