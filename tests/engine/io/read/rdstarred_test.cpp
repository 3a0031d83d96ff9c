// Tests of the starred-section reader through read mol heavy: the atom and
// bond sections, counts from the numbers of their last lines, odd
// numbering, an object that is never split, and the bad sections and lines
// with what they leave behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/io/read/structfixture.h"

namespace rdstarred_test {

using structfixture::atomNamed;
using structfixture::atomNames;
using structfixture::bondsOf;
using structfixture::moleculeNames;
using structfixture::objectNamed;

// An atom line: number, coordinates in words 6 to 8, charge in word 10,
// the name in word 18, followed by one more word.
std::string atom(int number, double x, double y, double z, double charge, const char* name) {
  char b[200];
  // The last word matters: the reader reports a missing name when the name ends the line, as one
  // of the bad lines below shows.
  std::snprintf(b, sizeof b, "%d C 4 w4 w5 %g %g %g w9 %g w11 w12 w13 w14 w15 w16 w17 %s end", number, x, y, z,
                charge, name);
  return b;
}

std::string file(const std::vector<std::string>& atoms, const std::vector<std::string>& bonds) {
  std::string s = "a title\n* atom list\n";
  for (const auto& a : atoms) s += a + "\n";
  s += "* other\nskipped\n* bond list\n";
  for (const auto& b : bonds) s += b + "\n";
  return s + "* end\n";
}

const std::vector<std::string> kThree = {atom(1, 0, 0, 0, -0.4, "O1"), atom(2, 0.96, 0, 0, 0.2, "H1"),
                                         atom(3, -0.24, 0.93, 0, 0.2, "H2")};

class StarredTest : public structfixture::StructTest {
protected:
  // Hides the base class method of the same name and calls it with the word heavy put first, which
  // selects the reader under test. The default name s.mol is what names the object s when no name=
  // is given.
  int read(const std::string& text, const std::string& words = "", const std::string& name = "s.mol") {
    return StructTest::read("mol", name, text, "heavy " + words);
  }
};

TEST_F(StarredTest, SectionsBecomeOneObject) {
  // A bond line holds its own number, a word, and the numbers of its two atoms, so these two lines
  // join atom 1 to atoms 2 and 3.
  ASSERT_EQ(read(file(kThree, {"1 x 1 2", "2 x 1 3"})), 1) << reported;
  EXPECT_NE(reported.find(" Info> 1 molecule (of 3 atoms with 2 bonds) loaded from ?MOL?-file "), std::string::npos)
      << reported;
  EXPECT_EQ(reported.find("Warning"), std::string::npos) << reported;
  S_OB* ob = objectNamed("s");
  ASSERT_NE(ob, nullptr);
  EXPECT_EQ(sh->cuob, ob);
  EXPECT_STREQ(ob->origName, "");
  EXPECT_EQ(moleculeNames(ob), "s:3 ");
  // Names come back in lower case, so later lookups use o1 where the file has O1.
  EXPECT_EQ(atomNames(ob), "o1 h1 h2 ");
  S_AT* o1 = atomNamed(ob, "o1");
  S_AT* h2 = atomNamed(ob, "h2");
  ASSERT_TRUE(o1 && h2);
  EXPECT_FLOAT_EQ(o1->charge, -0.4f);
  EXPECT_DOUBLE_EQ(h2->x, -0.24);
  EXPECT_DOUBLE_EQ(h2->y, 0.93);
  ASSERT_NE(o1->code, nullptr);
  EXPECT_NE(o1->code, h2->code);
  // Each partner goes to the front of the other's list; no codes.
  EXPECT_EQ(bondsOf(o1), "h2/0 h1/0 ");
  EXPECT_EQ(bondsOf(h2), "o1/0 ");
  // Unconnected fragments stay one molecule; name= names the object.
  std::vector<std::string> four = kThree;
  four.push_back(atom(4, 9, 9, 9, 1, "Na"));
  // The single bond joins atoms 1 and 2, which leaves H2 and Na without any bond.
  ASSERT_EQ(read(file(four, {"1 x 1 2"}), "name=\"frags\""), 1) << reported;
  EXPECT_EQ(moleculeNames(objectNamed("frags")), "frags:4 ");
  // Long names keep four characters.
  ASSERT_EQ(read(file({atom(1, 0, 0, 0, 0, "CA123")}, {"1 x 1 1"}), "name=\"long\""), 1) << reported;
  EXPECT_EQ(atomNames(objectNamed("long")), "ca12 ");
  // The bond line joins atom 1 to itself. The read still succeeds, but the atom gets no partner.
  EXPECT_EQ(bondsOf(atomNamed(objectNamed("long"), "ca12")), "");
}

TEST_F(StarredTest, OddNumbering) {
  // Numbers 1, 2, 3, 5 on four lines: five atoms, the fifth at the origin.
  std::vector<std::string> atoms = kThree;
  atoms.push_back(atom(5, 1, 2, 3, 0, "C1"));
  // Bonds refer to atoms by their place in the list, not by the number written on the line. Atom 4
  // is therefore C1, whose line carries the number 5, and atom 5 is the one that no line filled.
  ASSERT_EQ(read(file(atoms, {"1 x 4 5", "3 x 1 2"}), "name=\"odd\""), 1) << reported;
  EXPECT_NE(reported.find(" Warning> [403] atoms oddly numbered"), std::string::npos) << reported;
  EXPECT_NE(reported.find(" Warning> [405] atom weirdly numbered in line 6\n 5 c 4"), std::string::npos) << reported;
  EXPECT_NE(reported.find(" Warning> [404] bonds oddly numbered"), std::string::npos) << reported;
  EXPECT_NE(reported.find(" Warning> [406] bond weirdly numbered in line 11\n 3 x 1 2"), std::string::npos)
      << reported;
  // Both counts come from the numbers on the last lines, 5 and 3, although the file has four atom
  // lines and two bond lines.
  EXPECT_NE(reported.find("(of 5 atoms with 3 bonds)"), std::string::npos) << reported;
  S_OB* ob = objectNamed("odd");
  ASSERT_NE(ob, nullptr);
  EXPECT_EQ(moleculeNames(ob), "odd:5 ");
  // Four steps from the first atom reach the fifth. The chain must be that long, because the
  // object is expected to hold five atoms in one molecule.
  S_AT* fifth = ob->firstMol->firstRes->firstAtom->next->next->next->next;
  ASSERT_NE(fifth, nullptr);
  EXPECT_STREQ(fifth->name, "");
  EXPECT_DOUBLE_EQ(fifth->x, 0.0);
  EXPECT_NE(fifth->code, nullptr);
  EXPECT_EQ(bondsOf(atomNamed(ob, "c1")), "/0 ");  // bonded to the unnamed fifth
}

TEST_F(StarredTest, BadSectionsAndLines) {
  const std::string good = atom(1, 0, 0, 0, 0, "C1");
  // The entries follow the order in which the reader meets trouble: sections that are absent,
  // empty or unclosed, then words missing from an atom line, then bad atom numbers in bonds. A
  // word also counts as missing when it ends the line, so a charge of 0 with nothing after it is
  // reported.
  struct {
    std::string text;
    const char* reported;
    // True for the bond errors alone: by then the atoms are complete, and the object stays with
    // them. Errors in the sections or atom lines leave no object.
    bool kept;  // the object stays with what was read
  } cases[] = {
      {"no sections\n", "[3493] no atom list", false},
      {"* atom list\n", "[3494] no atom list 2", false},
      {"* atom list\n* bond list\n1 x 1 1\n*\n", "[3494] no atom list 2", false},
      {"* atom list\n" + good + "\n", "[3495] no atom list 3", false},
      {"* atom list\n" + good + "\n* end\n", "[3496] no bond list", false},
      {"* atom list\n" + good + "\n* bond list\n", "[3497] no bond list 2", false},
      {"* atom list\n" + good + "\n* bond list\n1 x 1 1\n", "[3498] no bond list 3", false},
      {"* atom list\n1 c 4 w w\n*\n* bond list\n*\n", "[3499] missing X-coord. in line 2 of file ", false},
      {"* atom list\n1 c 4 w w 0 0 \n*\n* bond list\n*\n", "[3501] missing Z-coord. in line 2 of file ", false},
      {"* atom list\n1 c 4 w w 0 zero 0 \n*\n* bond list\n*\n", "[3500] missing Y-coord. in line 2 of file ",
       false},
      {"* atom list\n1 c 4 w w 0 0 0 w 0\n*\n* bond list\n*\n", "[3502] missing charge   in line 2 of file ", false},
      {"* atom list\n1 c 4 w w 0 0 0 w\n*\n* bond list\n*\n", "[3502] missing charge   in line 2 of file ", false},
      {"* atom list\n1 c 4 w w 0 0 0 w 0 a b c d e f g c1\n*\n* bond list\n*\n",
       "[3503] missing name     in line 2 of file ", false},
      {"* atom list\n" + good + "\n2 " + good.substr(2) + "\n1 " + good.substr(2) + "\n*\n* bond list\n*\n",
       "[3504] too many atoms in line 3 of file ", false},
      {"* atom list\n" + good + "\n*\n* bond list\n1 x 0 1\n*\n",
       "[3505] out-of-range 1st atom number in bond descr. (line 5)\n 1 x 0 1", true},
      {"* atom list\n" + good + "\n*\n* bond list\n1 x 1 2\n*\n",
       "[3506] out-of-range 2nd atom number in bond descr. (line 5)\n 1 x 1 2", true},
  };
  for (const auto& c : cases) {
    read(c.text, "name=\"bad\"");
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << "reported: " << reported;
    EXPECT_EQ(objectNamed("bad") != nullptr, c.kept) << c.text;
    // Removes a kept object so that the next case starts without one. Otherwise a later case that
    // expects no object would find this one.
    if (objectNamed("bad")) dtObject(objectNamed("bad"), 0);
  }
  // A bond to an atom past the sixth of six atoms, after a good bond.
  std::vector<std::string> six;
  for (int k = 1; k <= 6; k++) six.push_back(atom(k, k, 0, 0, 0, "C"));
  read(file(six, {"1 x 1 2", "2 1 1 7"}), "name=\"six\"");
  EXPECT_NE(reported.find("[3506] out-of-range 2nd atom number in bond descr. (line 13)"), std::string::npos)
      << reported;
  ASSERT_NE(objectNamed("six"), nullptr);
  EXPECT_EQ(moleculeNames(objectNamed("six")), "six:6 ");
  EXPECT_EQ(bondsOf(objectNamed("six")->firstMol->firstRes->firstAtom), "c/0 ");
}

TEST_F(StarredTest, CountsBeyondTheFileFailAsAllocation) {
  // The numbers are a count far beyond the few lines present, the largest 32-bit integer, a value
  // too large for 32 bits, and a negative one. All four must end in the same message.
  for (const char* number : {"99999999", "2147483647", "99999999999999", "-3"}) {
    // The huge number stands on the last atom line, because that is the line which sets the count.
    // The rest of the line is complete, so that nothing else can be reported first.
    std::string text = "* atom list\n" + atom(1, 0, 0, 0, 0, "C1") + "\n" + number + " c 4 w w 0 0 0 w 0 a b c d e f g c2 x\n"
                       "*\n* bond list\n*\n";
    read(text, "name=\"big\"");
    EXPECT_NE(reported.find("*** NO MORE MEMORY, COMMAND FAILED ***"), std::string::npos) << number << reported;
    EXPECT_EQ(objectNamed("big"), nullptr) << number;
    std::string bonds = "* atom list\n" + atom(1, 0, 0, 0, 0, "C1") + "\n*\n* bond list\n" + number + " x 1 1\n*\n";
    read(bonds, "name=\"big\"");
    EXPECT_NE(reported.find("*** NO MORE MEMORY, COMMAND FAILED ***"), std::string::npos) << number << reported;
    // Unlike a bond with a bad atom number, a bond count that cannot be allocated leaves no
    // object, even though the atom list was good.
    EXPECT_EQ(objectNamed("big"), nullptr) << number;
  }
}

}  // namespace rdstarred_test
