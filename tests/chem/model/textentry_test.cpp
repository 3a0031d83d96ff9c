// Tests of the text entry points: chemicals from SMILES and SMARTS text,
// perceived, the parser's messages on failure, the refusal of undefined
// tautomers through the shell preference, and the pointer the shell sets.
#include "chem/model/textentry.h"

#include <gtest/gtest.h>

#include <string>

#include "chem/fingerprints/ph4types.h"
#include "chem/model/chemdata.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/chem/model/chemfixture.h"
#include "tests/engine/testshell.h"

namespace textentry_test {

std::string str(const KivString& s) { return s.isNull() ? "" : std::string(s.data(), s.length()); }

TEST(TextEntry, TextsArePerceivedOrFailWithTheParsersMessage) {
  struct Case {
    const char* text;
    int atoms, bonds, rings;  // -1 atoms: the parse fails
    const char* error;
  } cases[] = {
      {"c1ccc2ccccc2c1", 10, 11, 2, ""},
      {" (CCO) ", 3, 2, 0, ""},  // blanks and outer parentheses go
      {"[Na+].CC(=O)[O-]", 5, 3, 0, ""},
      {"C1CCCCCCCCCCC1", 12, 12, 1, ""},
      {"", 0, 0, 0, ""},
      {"C1CC", -1, 0, 0, "1 ring(s) were not closed"},
      {"[X2]", -1, 0, 0, "unexpected character '2'"},
      {"CC(C", -1, 0, 0, "')' missing"},
  };
  for (const Case& t : cases) {
    KivString error;
    Chemical c(KivString(t.text), &error);
    EXPECT_EQ(t.error, str(error)) << t.text;
    ASSERT_EQ(t.atoms < 0, c.isNull()) << t.text;
    if (c.isNull()) continue;
    EXPECT_EQ(t.atoms, c->nAtoms()) << t.text;
    EXPECT_EQ(t.bonds, c->nBonds()) << t.text;
    EXPECT_EQ(t.rings, c->rings.size()) << t.text;
    // The SMILES stereo mark is consumed by perception (which leaves a
    // chemical without atoms alone).
    EXPECT_EQ(t.atoms == 0, (c->flags & CH_SMILES_STEREO) != 0) << t.text;
    // Without an error text the result is the same.
    EXPECT_EQ(t.atoms, Chemical(KivString(t.text), nullptr)->nAtoms()) << t.text;
  }
  EXPECT_TRUE(Chemical(KivString("C1CC"), nullptr).isNull());
}

TEST(TextEntry, FromSmartsReplacesTheBodyAndKeepsTheCallersFlags) {
  Chemical c(KivString("CCO"), nullptr);
  Chemical other = c;  // shares the body, which must survive the replacement
  KivString error;
  EXPECT_TRUE(c.fromSmarts(KivString("C1CCCCC1"), &error, CH_MAKE_2D));
  EXPECT_EQ("", str(error));
  EXPECT_EQ(6, c->nAtoms());
  EXPECT_EQ(1, c->rings.size());
  EXPECT_NE(0u, c->flags & CH_MAKE_2D);
  EXPECT_EQ(0u, c->flags & CH_SMILES_STEREO);
  EXPECT_EQ(1, c->refCount);
  EXPECT_EQ(3, other->nAtoms());
  EXPECT_EQ(1, other->refCount);
  EXPECT_FALSE(c.fromSmarts(KivString("C1CC"), &error, 0));
  EXPECT_TRUE(c.isNull());
  EXPECT_EQ("1 ring(s) were not closed", str(error));
  EXPECT_FALSE(c.fromSmarts(KivString("[X2]"), nullptr, 0));
  EXPECT_TRUE(c.isNull());
}

TEST(TextEntry, QueryListsAreLinkedToTheirAtoms) {
  Chemical c(KivString("C[C,N]O[O,S,Se]"), nullptr);
  ASSERT_FALSE(c.isNull());
  ASSERT_NE(nullptr, c->atomLists);
  EXPECT_EQ(0, c->atom(0).alsIndex);
  EXPECT_EQ(0, c->atom(2).alsIndex);
  int first = c->atom(1).alsIndex, second = c->atom(3).alsIndex;
  ASSERT_NE(0, first);
  ASSERT_NE(0, second);
  EXPECT_EQ(2, (*c->atomLists)[first - 1].atom);
  EXPECT_EQ(4, (*c->atomLists)[second - 1].atom);
  EXPECT_EQ(3, (*c->atomLists)[second - 1].count);
}

// Elements in atom order and bond types in bond order.
std::string shape(const Chemical& c) {
  std::string s;
  for (int i = 0; i < c->nAtoms(); ++i) s += std::to_string(c->atom(i).element()) + " ";
  s += "|";
  for (int k = 0; k < c->nBonds(); ++k) s += " " + std::to_string(c->bond(k).type);
  return s;
}

TEST(TextEntry, PharmacophoreLabelsReadAsTheFirstTypesSmarts) {
  struct Case {
    const char* text;
    const char* expanded;  // the same text with the labels replaced
  } cases[] = {
      {"[Qn]", "C(~[O;D1])~[O;D1]"},
      {"[Qn]CC[Qn]", "C(~[O;D1])~[O;D1]CCC(~[O;D1])~[O;D1]"},
      {"[Qp]C", "[N;D3;$(N(-[*;^3])(-[*;^3])-[*;^3])]C"},
      {"c1ccccc1[Qa]", "c1ccccc1[O,S&v2,N&^2&X2,N&^1&X1,N&^3&X3]"},
      {"CCO", "CCO"},
  };
  for (const Case& t : cases) {
    Chemical ph4, plain;
    KivString error;
    ASSERT_TRUE(ph4.fromSmartsPh4(KivString(t.text), &error)) << t.text << ": " << str(error);
    ASSERT_TRUE(plain.fromSmarts(KivString(t.expanded), nullptr, 0)) << t.expanded;
    EXPECT_EQ(shape(plain), shape(ph4)) << t.text;
  }
  Chemical c;
  ASSERT_TRUE(c.fromSmartsPh4(KivString("[Qn]"), nullptr));
  EXPECT_EQ("6 8 8 |", shape(c).substr(0, 7));
  // A text that does not parse fails with the parser's message.
  KivString error;
  EXPECT_FALSE(c.fromSmartsPh4(KivString("[Qn]1CC"), &error));
  EXPECT_TRUE(c.isNull());
  EXPECT_EQ("1 ring(s) were not closed", str(error));
  // The default types: eleven, in table order.
  const GVector<Ph4TypeDesc>& types = ChemicalData::defaultPh4Types();
  ASSERT_EQ(11, types.size());
  EXPECT_EQ("Negative", str(types[0].name));
  EXPECT_EQ("[Qn]", str(types[2].code));
  EXPECT_EQ("a", str(types[9].smarts));
  EXPECT_EQ("[Qh]", str(types[10].code));
  EXPECT_EQ(&types, &ChemicalData::defaultPh4Types());
}

// Restores the preference pointer a test points elsewhere.
class TautomerPreference : public ::testing::Test {
protected:
  void TearDown() override { pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS = saved_; }
  unsigned char* saved_ = pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS;
};

TEST_F(TautomerPreference, UndefinedTautomersAreRefusedUnlessThePreferenceIsOn) {
  unsigned char off = 0, on = 1;
  struct Case {
    unsigned char* preference;
    bool undefined;
    bool kept;
  } cases[] = {
      {nullptr, true, false},  // no shell: the preference reads as off
      {&off, true, false},
      {&on, true, true},
      {&off, false, true},
  };
  for (const Case& t : cases) {
    pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS = t.preference;
    Chemical c = carbonRing(5);
    if (t.undefined) c->flags |= CH_UNDEF_TAUTOMER;
    KivString error("untouched");
    EXPECT_EQ(t.kept, acceptPerceivedText(c, &error, 0));
    EXPECT_EQ(t.kept, !c.isNull());
    EXPECT_EQ(t.kept ? "untouched" : kUndefinedTautomerMessage, str(error));
    // Without an error text the refusal is the same.
    Chemical d = carbonRing(5);
    if (t.undefined) d->flags |= CH_UNDEF_TAUTOMER;
    EXPECT_EQ(t.kept, acceptPerceivedText(d, nullptr, 0));
  }
  EXPECT_STREQ("Undefined tautomer provided. Cannot restore single/double bonds for aromatic "
               "system. (Example: 'c1ncnc1' -> 'c1[nH]cnc1')",
               kUndefinedTautomerMessage);
}

TEST_F(TautomerPreference, AromaticTextsWithoutTheirHydrogenAreRefused) {
  // An imidazole without its pyrrole-type hydrogen has no Kekule form
  // unless the preference lets perception give a nitrogen the hydrogen.
  unsigned char off = 0, on = 1;
  struct Case {
    const char* text;
    unsigned char* preference;
    int atoms;  // -1: refused
  } cases[] = {
      {"c1ncnc1", &off, -1},     {"c1ncnc1", nullptr, -1}, {"c1ncnc1", &on, 5},
      {"c1[nH]cnc1", &off, 5},   {"c1[nH]cnc1", &on, 5},   {"c1ccccc1", &off, 6},
      {"c1ccc2ccccc2c1", &off, 10},
  };
  for (const Case& t : cases) {
    pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS = t.preference;
    Chemical c;
    KivString error;
    bool kept = c.fromSmarts(KivString(t.text), &error, 0);
    EXPECT_EQ(t.atoms >= 0, kept) << t.text;
    EXPECT_EQ(kept ? "" : kUndefinedTautomerMessage, str(error)) << t.text;
    ASSERT_EQ(!kept, c.isNull()) << t.text;
    if (!kept) continue;
    EXPECT_EQ(t.atoms, c->nAtoms()) << t.text;
    EXPECT_EQ(0u, c->flags & CH_UNDEF_TAUTOMER) << t.text;
    // A kept aromatic system has single and double bonds, none of type 4.
    int aromaticTyped = 0, doubles = 0;
    for (int k = 0; k < c->nBonds(); ++k) {
      aromaticTyped += c->bond(k).type == BT_AROMATIC;
      doubles += c->bond(k).type == BT_DOUBLE;
      EXPECT_TRUE(c->bond(k).flags & BO_AROMATIC) << t.text << " " << k;
    }
    EXPECT_EQ(0, aromaticTyped) << t.text;
    EXPECT_EQ(c->nAtoms() / 2, doubles) << t.text;
  }
}

// Checks after the shell is gone that nothing points into its logicals.
class ShellPreference : public testshell::ShellTest {
protected:
  void TearDown() override {
    deleteShell();
    EXPECT_EQ(nullptr, pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS);
    testshell::ShellTest::TearDown();
  }
};

TEST_F(ShellPreference, TheShellPointsAtItsPreference) {
  S_VALO* p = static_cast<S_VALO*>(
      settingRecord("TOOLS.smilesIgnoreUndefinedTautomers", WD_LOGICAL));
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(&p->value, pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS);
  EXPECT_EQ(1, *pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS);  // on by default
  p->value = 0;
  Chemical c = carbonRing(5);
  c->flags |= CH_UNDEF_TAUTOMER;
  EXPECT_FALSE(acceptPerceivedText(c, nullptr, 0));
}

}  // namespace textentry_test
