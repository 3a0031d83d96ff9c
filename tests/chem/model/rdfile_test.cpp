// Tests of RD file records: molecule and reaction records with and
// without data fields, indexed names collapsed onto one field, "+"
// continuation lines, "$REREG" lines, typed values, and the records that
// are refused.
#include "chem/model/rdfile.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/molwriter.h"

namespace rdfile_test {

// One entry per field name in list order; the tests compare that order as well as the contents.
typedef GVector<KivPair<KivString, KivVariant>> Fields;

std::string str(const KivString& s) { return std::string(s.data(), s.length()); }

// The returned block has to end its own last line, because the tests append "$DTYPE" lines
// straight after it.
std::string molBlock(const char* smiles) {
  Chemical c(KivString(smiles), nullptr);
  return str(chemAsString(c.data(), MOL_HEADER, nullptr));
}

std::string rxnBlock(const char* smiles) {
  Reaction r;
  // EXPECT rather than ASSERT, since a fatal assertion can only return from a void function; a bad
  // SMILES is reported and the text is still built.
  EXPECT_TRUE(r.fromSmiles(KivString(smiles), nullptr, false));
  return str(r.asString());
}

// Flattens values through toString, so an integer 85 and the text "85" compare equal here; value
// types need their own check.
std::vector<std::pair<std::string, std::string>> texts(const Fields& f) {
  std::vector<std::pair<std::string, std::string>> out;
  for (int i = 0; i < f.size(); ++i) out.push_back({str(f[i].first), str(f[i].second.toString())});
  return out;
}

bool read(const std::string& text, KivVariant& structure, Fields& fields) {
  return RDFile::readRecord(KivString(text.data(), int(text.size())), structure, fields);
}

TEST(RDFileRecord, MoleculeWithoutFields) {
  KivVariant s;
  Fields f;
  // A leftover entry, so that the empty list at the end proves the read clears what the caller
  // passed in.
  f.append(KivPair<KivString, KivVariant>(KivString("old"), KivVariant(1)));
  ASSERT_TRUE(read("$MFMT $MIREG 12\n" + molBlock("CCO"), s, f));
  // Fatal, because the next line dereferences the pointer that belongs to this type.
  ASSERT_EQ(s.type(), KV_Chemical);
  EXPECT_EQ((*s.chemicalPtr())->nAtoms(), 3);
  EXPECT_TRUE(f.isEmpty());
}

TEST(RDFileRecord, ReactionWithFields) {
  std::string text = "$RFMT $RIREG 7\n" + rxnBlock("CC.O>>CCO") +
                     "$DTYPE RXN:YIELD\n$DATUM 85\n$DTYPE RXN:NOTE\n$DATUM warm\n";
  KivVariant s;
  Fields f;
  ASSERT_TRUE(read(text, s, f));
  ASSERT_EQ(s.type(), KV_Reaction);
  EXPECT_EQ(s.reactionPtr()->reactants.size(), 2);
  EXPECT_EQ(s.reactionPtr()->products.size(), 1);
  EXPECT_EQ(texts(f), (std::vector<std::pair<std::string, std::string>>{{"RXN:YIELD", "85"},
                                                                         {"RXN:NOTE", "warm"}}));
  // The type follows from the text of the value: "85" is stored as an integer, "warm" stays a
  // string.
  EXPECT_EQ(f[0].second.type(), KV_Int);
  EXPECT_EQ(f[1].second.type(), KV_String);
}

TEST(RDFileRecord, FieldLines) {
  std::string head = "$MFMT\n" + molBlock("C");
  struct Case {
    const char* name;
    std::string fields;
    // Names stand in order of first appearance, and a repeated name adds its value to the existing
    // entry after a line break: NAME a, name b, NAME c gives NAME "a\nc", then name "b".
    std::vector<std::pair<std::string, std::string>> expected;
  } cases[] = {
      {"indexed names collapse",
       "$DTYPE SOLVENT(1):NAME\n$DATUM water\n$DTYPE SOLVENT(2):NAME\n$DATUM ethanol\n",
       {{"SOLVENT:NAME", "water\nethanol"}}},
      {"plus continues a line",
       "$DTYPE TEXT\n$DATUM first +\nsecond+\nthird+\n",
       {{"TEXT", "first secondthird"}}},
      {"continuation without plus",
       "$DTYPE TEXT\n$DATUM one\ntwo\n",
       {{"TEXT", "onetwo"}}},
      {"rereg skipped",
       "$DTYPE ID\n$DATUM $MFMT\n$REREG 99\n$DTYPE NEXT\n$DATUM x\n",
       {{"ID", "$MFMT"}, {"NEXT", "x"}}},
      {"letter case keeps names apart",
       "$DTYPE NAME\n$DATUM a\n$DTYPE name\n$DATUM b\n$DTYPE NAME\n$DATUM c\n",
       {{"NAME", "a\nc"}, {"name", "b"}}},
      {"carriage returns",
       "$DTYPE A\r\n$DATUM 1\r\n$DTYPE B\r\n$DATUM x +\r\ny\r\n",
       {{"A", "1"}, {"B", "x y\r"}}},
      {"keyword of a value line not compared", "$DTYPE A\n$OTHER v\n", {{"A", "v"}}},
      {"last name without value", "$DTYPE A\n$DATUM v\n$DTYPE B", {{"A", "v"}}},
      {"last name, line ended", "$DTYPE A\n$DATUM v\n$DTYPE B\n", {{"A", "v"}}},
      {"short lines", "$DTYPE\n$DATUM\n", {{"", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KivVariant s;
    Fields f;
    // Fatal, so the first row that is refused also ends the rows after it.
    ASSERT_TRUE(read(head + c.fields, s, f));
    EXPECT_EQ(texts(f), c.expected);
  }
}

TEST(RDFileRecord, RefusedRecords) {
  // Well-formed on its own, so in the rows that append it the refusal comes from what precedes it,
  // and no field may be left behind.
  std::string field = "$DTYPE A\n$DATUM 1\n";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"file header", "$RDFILE 1\n$DATM 01/01/07\n$MFMT\n" + molBlock("C")},
      {"marker in lower case", "$mfmt\n" + molBlock("C") + field},
      {"unreadable RXN", "$RFMT\n$RXN\n\n\n\n  1  0\n$RXN\n" + field},
      {"unreadable Molfile", "$MFMT\n\n\n\n  x\n" + field},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as 3 and not null, so the null check below shows that a refused read resets the
    // structure.
    KivVariant s(3);
    Fields f;
    f.append(KivPair<KivString, KivVariant>(KivString("old"), KivVariant(1)));
    EXPECT_FALSE(read(c.text, s, f));
    EXPECT_TRUE(s.isNull());
    EXPECT_TRUE(f.isEmpty());
  }
}

}  // namespace rdfile_test
