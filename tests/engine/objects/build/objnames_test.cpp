// Printable names: residue, atom, molecule and object texts with their
// escapes and nil forms, the residue code setting, the shared buffer turns,
// the variable names in short and long form, and the bounds of every
// buffer.
#include "engine/objects/build/objnames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/objects/model/restype.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace objnames_test {

using seltree::Mol;
using seltree::Res;

class NamesTest : public testscript::ScriptTest {
protected:
  S_OB* object(const char* ob, const char* ml, Res r) { return seltree::addObject(ob, 0, {Mol{ml, {r}}}); }
  S_RE* firstResidue(S_OB* ob) { return ob->firstMol->firstRes; }
};

// The last two values of a residue are its code and the character printed after its number. The
// code appears, as ^A, only when the setting is on and the residue is an amino acid. A molecule
// name made of digits alone gets a backslash, so 21 is escaped but 2x and x2 are not.
TEST_F(NamesTest, ResiduesAndAtomsPrintAsSelections) {
  struct Case {
    const char* molecule;
    Res residue;
    bool codes;
    const char* rest;
  } cases[] = {
      {"a", Res{"ala", 12, {"ca"}}, false, "a_crn.a/12"},
      {"a", Res{"ala", 12, {"ca"}, 0, 'A', 'A'}, false, "a_crn.a/12A"},
      {"a", Res{"ala", 12, {"ca"}, 0, 'A'}, true, "a_crn.a/^A12"},
      {"a", Res{"ala", 12, {"ca"}, 0, 'A', 'B'}, true, "a_crn.a/^A12B"},
      {"a", Res{"hoh", 12, {"o"}, 11, 'w'}, true, "a_crn.a/12"},  // not an amino acid
      {"a", Res{"ala", -3, {"ca"}}, false, "a_crn.a/-3"},
      {"1", Res{"ala", 12, {"ca"}}, false, "a_crn.\\1/12"},
      {"2", Res{"ala", 12, {"ca"}}, false, "a_crn.\\2/12"},
      {"21", Res{"ala", 12, {"ca"}}, false, "a_crn.\\21/12"},
      {"2x", Res{"ala", 12, {"ca"}}, false, "a_crn.2x/12"},
      {"x2", Res{"ala", 12, {"ca"}}, false, "a_crn.x2/12"},
  };
  for (const Case& c : cases) {
    setLogical("l_showResCodeInSelection", c.codes);
    S_OB* ob = object("crn", c.molecule, c.residue);
    EXPECT_STREQ(rest(firstResidue(ob)), c.rest) << c.molecule;
    // An atom's text is its residue's text, a slash and the atom name, so every case checks both
    // formatters.
    EXPECT_EQ(std::string(atst(firstResidue(ob)->firstAtom)), std::string(c.rest) + "/" + c.residue.atoms[0]);
    // The next case builds an object of the same name.
    dtObject(ob, 0);
  }
}

TEST_F(NamesTest, AtomNamesEscapeWildcardsAndShowTheLocation) {
  setLogical("l_showResCodeInSelection", 0);
  S_OB* ob = object("crn", "a", Res{"ala", 12, {"ca", "c*", "*"}});
  S_AT* ca = seltree::atomAt(ob, 0);
  ca->altLoc = 'B';
  EXPECT_STREQ(atst(ca), "a_crn.a/12/ca:B");
  // Bit 34 of the options leaves out the location; bit 33 does not affect it.
  EXPECT_STREQ(atst_op(ca, 1ULL << 34), "a_crn.a/12/ca");
  EXPECT_STREQ(atst_op(ca, 1ULL << 33), "a_crn.a/12/ca:B");
  // A star in a name is put in brackets, so that it reads as a plain character in a selection.
  EXPECT_STREQ(atst(seltree::atomAt(ob, 1)), "a_crn.a/12/c[*]");
  EXPECT_STREQ(atst(seltree::atomAt(ob, 2)), "a_crn.a/12/[*]");
}

TEST_F(NamesTest, NilFormsNeedNoBuffer) {
  EXPECT_STREQ(renu(nullptr), "a_/<nil>");
  EXPECT_STREQ(rest(nullptr), "a_/<nil>");
  EXPECT_STREQ(atst(nullptr), "a_//<nil>");
  EXPECT_STREQ(mlst(nullptr), "a_<nil>");
  EXPECT_STREQ(obst(nullptr), "a_<nil>.");
  // An atom without a residue prints just like a null atom.
  S_AT loose{};
  EXPECT_STREQ(atst(&loose), "a_//<nil>");
  // A residue without type, molecule or object.
  S_RE re{};
  re.number = 7;
  EXPECT_STREQ(renu(&re), "a_/<nil>");
  // Without a type the number 7 is not shown: the nil object part is followed by a slash and the
  // whole nil text of renu.
  EXPECT_STREQ(rest(&re), "a_<nil>/a_/<nil>");
  // Any type is enough for the number to be printed, even with no molecule.
  re.rety = seltree::typeOf(1, 'x');
  EXPECT_STREQ(rest(&re), "a_<nil>/7");
  S_ML ml{};
  std::strcpy(ml.name, "1");
  re.ml = &ml;
  EXPECT_STREQ(rest(&re), "a_<nil>.1/7");  // no escape in the nil form
  EXPECT_STREQ(mlst(&ml), "a_<nil>.\\1");
}

TEST_F(NamesTest, MoleculesAndObjects) {
  S_OB* ob = object("crn", "1a", Res{"ala", 1, {"n"}});
  EXPECT_STREQ(mlst(ob->firstMol), "a_crn.1a");
  // The name 1a has a letter and stays plain; 3 is digits only and is escaped.
  std::strcpy(ob->firstMol->name, "3");
  EXPECT_STREQ(mlst(ob->firstMol), "a_crn.\\3");
  EXPECT_STREQ(obst(ob), "a_crn.");
}

TEST_F(NamesTest, TwoResultsOfOneFormatterSurvive) {
  setLogical("l_showResCodeInSelection", 0);
  S_OB* ob = object("crn", "a", Res{"ala", 12, {"n", "ca", "c"}});
  // Each formatter result points into a shared buffer, so a caller that needs it beyond one
  // further call must copy it.
  const char* first = atst(seltree::atomAt(ob, 0));
  const char* second = atst(seltree::atomAt(ob, 1));
  EXPECT_STREQ(first, "a_crn.a/12/n");
  EXPECT_STREQ(second, "a_crn.a/12/ca");
  atst(seltree::atomAt(ob, 2));
  EXPECT_STREQ(first, "a_crn.a/12/c");  // the third call took the first buffer
  // rest shares the turn of atst; mlst and obst have their own.
  const char* m1 = mlst(ob->firstMol);
  // Two calls use up both turns of rest, so m1 would be overwritten if mlst shared them.
  rest(firstResidue(ob));
  rest(firstResidue(ob));
  EXPECT_STREQ(m1, "a_crn.a");
}

TEST_F(NamesTest, VariableNames) {
  setLogical("l_showResCodeInSelection", 0);
  S_OB* ob = object("crn", "a", Res{"ala", 12, {"ca"}});
  S_AT* ca = seltree::atomAt(ob, 0);
  S_VK* v = ca->vk;
  std::strcpy(v->tName, "phi");
  std::strcpy(v->aName, "aca");
  std::strcpy(v->bName, "bca");
  // Angles are stored in radians and printed in degrees: pi gives 180.0000000 and 1.9106 gives
  // 109.4712206. The bond length 1.47 is printed unchanged.
  v->torsion = 3.141592653589793;
  v->angle = 1.9106332362490186;
  v->bond = 1.47;
  v->tNum = 3;
  v->aNum = 2;
  v->bNum = 19;
  v->tKind = 1;
  EXPECT_STREQ(tost(ca, 0), "v_crn.a/12/phi");
  EXPECT_STREQ(apst(ca, 0), "v_crn.a/12/aca");
  EXPECT_STREQ(blst(ca, 0), "v_crn.a/12/bca");
  struct Case {
    uint32_t mask;
    char state;
  } states[] = {{0, '-'}, {4, '-'}, {1, '+'}, {5, '~'}};
  // Bit 0 of the mask decides between - and +, and bit 2 turns + into ~ but has no effect alone: 4
  // gives - and 5 gives ~.
  for (const Case& c : states) {
    v->tMask = c.mask;
    std::string want = std::string("va phi  ") + c.state + " ca     12  ala  a crn   3    1   180.0000000";
    EXPECT_EQ(tost(ca, 1), want) << c.mask;
  }
  // The character takes the place of a space after the number, so the columns that follow do not
  // move.
  ca->re->ins = 'B';
  // The torsion mask is still 5 from the loop; the angle shows + from its own mask and the bond
  // stays at -.
  v->aMask = 1;
  EXPECT_STREQ(apst(ca, 1), "va aca  + ca     12B ala  a crn   2    1   109.4712206");
  EXPECT_STREQ(blst(ca, 1), "va bca  - ca     12B ala  a crn  19    1     1.4700000");
  v->tKind = 0;  // a phase angle counts 0
  EXPECT_NE(std::string(tost(ca, 1)).find(" 3    0 "), std::string::npos) << tost(ca, 1);
}

// Names that fill their records to the last byte, without terminating
// zeros, stay inside every buffer.
TEST_F(NamesTest, FullRecordsAreCutToTheirBuffers) {
  // -32768 is the longest number a 16-bit field can print, six characters.
  S_OB* ob = object("o", "m", Res{"ala", -32768, {"ca"}, 0, 'A', 'Z'});
  std::memset(ob->name, 'o', sizeof ob->name);
  std::memset(ob->firstMol->name, '9', sizeof ob->firstMol->name);
  S_AT* ca = seltree::atomAt(ob, 0);
  // Each star grows to three characters when bracketed, which makes this the longest atom text.
  std::memset(ca->name, '*', sizeof ca->name);
  ca->altLoc = 'Q';
  std::memset(ca->vk->tName, 'x', sizeof ca->vk->tName);
  std::memset(ca->re->name, 'r', sizeof ca->re->name);
  // Copied into a string, because the atst calls below share these buffers and would overwrite it.
  std::string r = rest(ca->re);
  // The parts are a_, 64 of the object name, a dot and backslash, 32 digits, a slash, and 9 for
  // ^A-32768Z: 110 in all.
  EXPECT_EQ(r.size(), 2 + 64 + 2 + 32 + 1 + 9u) << r;  // fits in 128
  EXPECT_LT(std::strlen(atst(ca)), 128u);
  // Whatever is cut from the atom text comes off its end, and the residue part stays whole.
  EXPECT_EQ(std::string(atst(ca)).substr(0, r.size()), r);
  EXPECT_LT(std::strlen(tost(ca, 0)), 256u);
  EXPECT_LT(std::strlen(tost(ca, 1)), 256u);
  EXPECT_LT(std::strlen(mlst(ob->firstMol)), 128u);
  EXPECT_EQ(std::strlen(obst(ob)), 2 + 64 + 1u);
}

}  // namespace objnames_test
