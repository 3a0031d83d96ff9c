// Tests of the SMILES and SMARTS reader: the raw records it gives before
// any perception (atoms, bonds, lists, sub-queries, coordinates), its
// messages, the bounds on untrusted text, and the symbol lookups.
#include "chem/smiles/smartsparser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace smartsparser_test {

// The parse of text; null when it fails (message in error).
Chemical parsed(const std::string& text, KivString* error = nullptr) {
  SmartsParser p(KivString(text.c_str()), true);
  ChemicalData* d = p.parse(true);
  if (error) *error = p.error;
  // On failure the pointer is null, and wrapping it gives the null Chemical that callers test with
  // isNull(). The message is copied out first, because the parser is gone once this returns.
  return Chemical(d);
}

// Takes the stored length and not the first NUL, so a comparison covers the whole message.
std::string str(const KivString& s) { return std::string(s.data(), s.length()); }

// The first ring-closure bond (the closures are no spanning-tree bonds).
const S_BO& closure(const ChemicalData& c) {
  // Bonds are searched in stored order, so in a molecule with several rings only the first closure
  // is found; the later ones have to be reached by index.
  for (int i = 0; i < c.nBonds(); ++i)
    if (!(c.bond(i).flags & BO_TREE)) return c.bond(i);
  // ADD_FAILURE does not leave the function, and a reference still has to be returned. Bond 0
  // serves for that, so the molecule must have at least one bond.
  ADD_FAILURE() << "no ring closure";
  return c.bond(0);
}

// One text with the checks for its molecule. A check runs only after the parse has succeeded; a
// failing ASSERT inside it leaves the lambda, not the test that called it.
struct RecordCase {
  const char* text;
  std::function<void(const ChemicalData&)> check;
};

class SmartsRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(SmartsRecords, RawRecordsBeforePerception) {
  KivString error;
  Chemical c = parsed(GetParam().text, &error);
  // Must be fatal: the lines below dereference c, which is null after a failed parse.
  ASSERT_FALSE(c.isNull()) << GetParam().text << ": " << str(error);
  EXPECT_TRUE(error.isEmpty());
  // Empty text is not an error. It gives a molecule without atoms whose flags are all 0, so
  // CH_FROM_SMILES is asked only of the other texts.
  if (*GetParam().text) {
    EXPECT_TRUE(c->flags & CH_FROM_SMILES);
  }
  GetParam().check(*c.data());
}

// GoogleTest names these cases by their position, so an entry put in the middle renumbers the ones
// after it.
const RecordCase recordCases[] = {
    {"",
     [](const ChemicalData& c) {
       EXPECT_EQ(0, c.nAtoms());
       EXPECT_EQ(0u, c.flags);
     }},
    {"(CCO)",
     [](const ChemicalData& c) {
       ASSERT_EQ(3, c.nAtoms());
       EXPECT_EQ(EL_O, c.atom(2).element());
       EXPECT_EQ(2, c.nBonds());
     }},
    {" \t((CCO)) ", [](const ChemicalData& c) { EXPECT_EQ(3, c.nAtoms()); }},
    {"CC)O",
     [](const ChemicalData& c) {
       // An unmatched ")" ends the reading without a failure: the O behind it is never added. An
       // unmatched "(" does fail, see "CC(C" below.
       EXPECT_EQ(2, c.nAtoms());
       EXPECT_EQ(1, c.nBonds());
     }},
    {"C1CC1C1CC1",
     [](const ChemicalData& c) {
       EXPECT_EQ(6, c.nAtoms());
       // Five chain bonds and two closures. The closures are found at 1 and 5, so each is stored
       // ahead of the chain bond that leads to its closing atom.
       ASSERT_EQ(7, c.nBonds());
       // The closures: the closing atom first, its serial in the low nibble,
       // the opening serial in the high one; ring 1 is free again.
       EXPECT_EQ(2, c.bond(1).atomA);
       EXPECT_EQ(0, c.bond(1).atomB);
       EXPECT_EQ(1, c.bond(1).rcOrderA);
       EXPECT_EQ(1, c.bond(1).rcOrderB);
       const S_BO& second = c.bond(5);
       EXPECT_EQ(5, second.atomA);
       EXPECT_EQ(3, second.atomB);
       // The text uses digit 1 for both rings, yet this closure has serial 2: the serial counts
       // closures and does not repeat the written digit.
       EXPECT_EQ(2, second.rcOrderA);
       EXPECT_EQ(2, second.rcOrderB);
     }},
    {"C=1CCCC1", [](const ChemicalData& c) { EXPECT_EQ(BT_DOUBLE, closure(c).type); }},
    {"C1CCCC=1", [](const ChemicalData& c) { EXPECT_EQ(BT_DOUBLE, closure(c).type); }},
    {"C=1CCCC-1", [](const ChemicalData& c) { EXPECT_EQ(BT_SINGLE, closure(c).type); }},
    {"C%12CC%12",
     [](const ChemicalData& c) {
       // "%12" is one ring number of two digits. Two chain bonds and a single closure make three.
       ASSERT_EQ(3, c.nBonds());
       EXPECT_EQ(2, closure(c).atomA);
       EXPECT_EQ(0, closure(c).atomB);
     }},
    {"C=C1CC1",
     [](const ChemicalData& c) {
       // "=" before an atom is a chain bond, not the ring's bond.
       ASSERT_EQ(4, c.nBonds());
       EXPECT_EQ(BT_DOUBLE, c.bond(0).type);
       EXPECT_EQ(BT_SINGLE, closure(c).type);
       EXPECT_EQ(1, closure(c).atomB);
     }},
    {"C(C)1CC1",
     [](const ChemicalData& c) {
       // Ring digits after a branch belong to the branch's atom.
       EXPECT_EQ(3, closure(c).atomA);
       // Atom 0 carries the branch; atom 1 is the one inside the parentheses and gets no ring
       // bond.
       EXPECT_EQ(0, closure(c).atomB);
     }},
    {"C%300CC%44", [](const ChemicalData& c) { EXPECT_EQ(3, c.nBonds()); }},
    {"c1ccccc1",
     [](const ChemicalData& c) {
       ASSERT_EQ(6, c.nBonds());
       for (int i = 0; i < 6; ++i) {
         EXPECT_EQ(BT_SINGLE, c.bond(i).type);
         // The mask also holds BO_SINGLE_OR_ARO, so the test shows that this flag is absent.
         // Between two lower-case atoms the unwritten bond is implied aromatic; between the
         // upper-case atoms of "CC" it is single or aromatic. The stored type is BT_SINGLE in
         // both.
         EXPECT_EQ(BO_ARO_IMPLICIT | BO_HALF_ORDER,
                   c.bond(i).flags & (BO_ARO_IMPLICIT | BO_HALF_ORDER | BO_SINGLE_OR_ARO));
         EXPECT_TRUE(c.atom(i).flags & AT_SMILES_AROMATIC);
         EXPECT_EQ(1, c.atom(i).common.aroQuery);
       }
       EXPECT_FALSE(c.flags & CH_SEARCH_ATTRS);
     }},
    {"CC",
     [](const ChemicalData& c) {
       ASSERT_EQ(1, c.nBonds());
       EXPECT_EQ(BT_SINGLE, c.bond(0).type);
       // Compared without a mask, so a further flag on a plain chain bond would fail here.
       EXPECT_EQ(BO_SINGLE_OR_ARO | BO_TREE, c.bond(0).flags);
       // Upper-case atoms get 2 and lower-case ones 1.
       EXPECT_EQ(2, c.atom(0).common.aroQuery);
     }},
    {"ClCBr",
     [](const ChemicalData& c) {
       ASSERT_EQ(3, c.nAtoms());
       EXPECT_EQ(17, c.atom(0).element());
       EXPECT_EQ(35, c.atom(2).element());
     }},
    {"[NH4+]",
     [](const ChemicalData& c) {
       const S_KIV_AT& a = c.atom(0);
       EXPECT_EQ(EL_N, a.element());
       // hStored is the written count plus one: H4 gives 5, and the single H of "[nH]" gives 2.
       // The query field hCount stays 0, since this H is part of a plain SMILES atom.
       EXPECT_EQ(5, a.hStored);
       EXPECT_EQ(0, a.common.hCount);
       // Charges are kept in twelfths, so that fractions stay whole numbers: + is 12, +2 is 24,
       // +/2 is 6 and -- is -24.
       EXPECT_EQ(12, a.common.charge);
       EXPECT_TRUE(a.flags & AT_CHARGE_GIVEN);
       EXPECT_FALSE(c.flags & CH_SEARCH_ATTRS);
     }},
    {"[C@@H]",
     [](const ChemicalData& c) {
       EXPECT_EQ(2, c.atom(0).smilesChirality);
       // "@@" is stored as 2 and "@" as 1. The H written after the mark is left out of both
       // hydrogen fields.
       EXPECT_EQ(0, c.atom(0).hStored);
       EXPECT_EQ(0, c.atom(0).common.hCount);
     }},
    {"N[C@](C)O", [](const ChemicalData& c) { EXPECT_EQ(1, c.atom(1).smilesChirality); }},
    {"[C@TH1](F)Cl", [](const ChemicalData& c) { EXPECT_EQ(0, c.atom(0).smilesChirality); }},
    {"[13CH4]",
     [](const ChemicalData& c) {
       // The mass is kept as a difference: 13 for carbon gives 13 - 12 = 1, and tritium gives 3 -
       // 1 = 2.
       EXPECT_EQ(1, c.atom(0).massDiff);
       EXPECT_EQ(1, c.atom(0).common.isotopeGiven);
       EXPECT_EQ(5, c.atom(0).hStored);
     }},
    {"[2H]",
     [](const ChemicalData& c) {
       EXPECT_EQ(EL_H, c.atom(0).element());
       EXPECT_EQ(1, c.atom(0).massDiff);
     }},
    {"[D]",
     [](const ChemicalData& c) {
       // "[D]" must end in the same element and mass difference as "[2H]".
       EXPECT_EQ(EL_H, c.atom(0).element());
       EXPECT_EQ(1, c.atom(0).massDiff);
     }},
    {"[T]", [](const ChemicalData& c) { EXPECT_EQ(2, c.atom(0).massDiff); }},
    {"[Fe+2]",
     [](const ChemicalData& c) {
       EXPECT_EQ(26, c.atom(0).element());
       EXPECT_EQ(24, c.atom(0).common.charge);
     }},
    {"[N+/2]", [](const ChemicalData& c) { EXPECT_EQ(6, c.atom(0).common.charge); }},
    {"[O--]", [](const ChemicalData& c) { EXPECT_EQ(-24, c.atom(0).common.charge); }},
    {"[N+-]",
     [](const ChemicalData& c) {
       EXPECT_EQ(0, c.atom(0).common.charge);
       // The signs add up to 12 - 12 = 0. Only this flag tells a charge written as zero from one
       // that was not written.
       EXPECT_TRUE(c.atom(0).flags & AT_CHARGE_GIVEN);
     }},
    {"[se]",
     [](const ChemicalData& c) {
       EXPECT_EQ(34, c.atom(0).element());
       EXPECT_TRUE(c.atom(0).flags & AT_SMILES_AROMATIC);
       EXPECT_EQ(1, c.atom(0).common.aroQuery);
     }},
    {"[nH]1cccc1",
     [](const ChemicalData& c) {
       EXPECT_EQ(EL_N, c.atom(0).element());
       EXPECT_EQ(2, c.atom(0).hStored);
     }},
    {"[C,N]",
     [](const ChemicalData& c) {
       ASSERT_EQ(1, c.nAtoms());
       const S_KIV_AT& a = c.atom(0);
       // A list atom has no element of its own. Its alternatives are in atomLists, so code that
       // reads element() must look at AT_IS_LIST as well.
       EXPECT_EQ(0, a.element());
       EXPECT_TRUE(a.flags & AT_IS_LIST);
       ASSERT_TRUE(c.atomLists);
       ASSERT_EQ(1, c.atomLists->count);
       const S_ALS& l = (*c.atomLists)[0];
       // The owner is counted from 1: atom 0 is stored as 1.
       EXPECT_EQ(1, l.atom);
       EXPECT_EQ(1, l.listKind);
       ASSERT_EQ(2, l.count);
       EXPECT_EQ(EL_C, l.items[0].element);
       // op tells how an entry is joined to the next one: 2 for ",", 3 for ";" and 0 on the last
       // entry.
       EXPECT_EQ(2, l.items[0].op);
       EXPECT_EQ(EL_N, l.items[1].element);
       EXPECT_EQ(0, l.items[1].op);
       EXPECT_TRUE(c.flags & CH_SEARCH_ATTRS);
     }},
    {"[C;H2]",
     [](const ChemicalData& c) {
       ASSERT_EQ(1, c.nAtoms());
       EXPECT_EQ(EL_C, c.atom(0).element());
       // Behind ";" the H is a query and goes to hCount, again plus one: H2 gives 3. As there is
       // only one element, the condition is folded into the atom and no list is made.
       EXPECT_EQ(3, c.atom(0).common.hCount);
       EXPECT_EQ(0, c.atom(0).common.op);
       EXPECT_FALSE(c.atomLists && c.atomLists->count);
       EXPECT_TRUE(c.flags & CH_SEARCH_ATTRS);
     }},
    {"[R1;!H]",
     [](const ChemicalData& c) {
       EXPECT_EQ(EL_R1, c.atom(0).element());
       EXPECT_EQ(1, c.atom(0).common.noH);
       EXPECT_FALSE(c.atomLists && c.atomLists->count);
     }},
    {"[R2;C]",
     [](const ChemicalData& c) {
       EXPECT_EQ(EL_R1 + 1, c.atom(0).element());
       // Behind an R label, "C" does not become a second element. It sets a condition on what the
       // label may stand for, and the atom keeps its R code.
       EXPECT_EQ(1, c.atom(0).common.carbonOnly);
     }},
    {"[!C;R]",
     [](const ChemicalData& c) {
       // A negated entry makes a list; "R" after ";" is ring membership.
       EXPECT_TRUE(c.atom(0).flags & AT_IS_LIST);
       const S_ALS& l = (*c.atomLists)[0];
       EXPECT_EQ(1, l.items[0].negate);
       EXPECT_EQ(3, l.items[0].op);
       // An "R" without a number is stored as -1, which keeps it apart from a written ring count.
       EXPECT_EQ(-1, l.items[1].ringCount);
     }},
    {"[C;Lname]",
     [](const ChemicalData& c) {
       EXPECT_EQ(EL_C, c.atom(0).element());
       EXPECT_TRUE(c.atom(0).text.isEmpty());
     }},
    {"[*;X2]",
     [](const ChemicalData& c) {
       EXPECT_EQ(EL_ANY, c.atom(0).element());
       // Stored as written, without the plus one that hCount has.
       EXPECT_EQ(2, c.atom(0).common.connect);
     }},
    {"[C&D3&v4&^2]",
     [](const ChemicalData& c) {
       const S_KIV_AT_COMMON& m = c.atom(0).common;
       EXPECT_EQ(EL_C, m.element);
       EXPECT_EQ(3, m.subst);
       EXPECT_EQ(4, m.valence);
       EXPECT_EQ(2, m.hybQuery);
     }},
    {"[CD3X4r6]",
     [](const ChemicalData& c) {
       const S_KIV_AT_COMMON& m = c.atom(0).common;
       EXPECT_EQ(3, m.subst);
       EXPECT_EQ(4, m.connect);
       EXPECT_EQ(6, m.ringSize);
     }},
    {"[D2]", [](const ChemicalData& c) { EXPECT_EQ(EL_ANY, c.atom(0).element()); }},
    {"[#7]",
     [](const ChemicalData& c) {
       EXPECT_EQ(EL_N, c.atom(0).element());
       // The element is the same as for a written N, but the number form marks the molecule as a
       // query; "[NH4+]" above does not.
       EXPECT_TRUE(c.flags & CH_SEARCH_ATTRS);
     }},
    {"[#182]", [](const ChemicalData& c) { EXPECT_EQ(EL_END, c.atom(0).element()); }},
    {"[C*]", [](const ChemicalData& c) { EXPECT_TRUE(c.atom(0).flags & AT_APO); }},
    {"[$(CO)]C",
     [](const ChemicalData& c) {
       // The atom holds only a code for its sub-query; the parsed molecule is in components. The
       // code and the entry belong together, which is why "[#161]" without a "$()" is refused
       // below.
       EXPECT_EQ(EL_COMPONENT, c.atom(0).element());
       ASSERT_EQ(1, c.components.size());
       ASSERT_FALSE(c.components[0].isNull());
       EXPECT_EQ(2, c.components[0]->nAtoms());
     }},
    {"[$([N;$(NC)])]",
     [](const ChemicalData& c) {
       ASSERT_EQ(1, c.components.size());
       // The inner expression belongs to the sub-query's own components, not to the outer
       // molecule's list, which stays at one entry.
       EXPECT_EQ(1, c.components[0]->components.size());
     }},
    {"C~~(2-4;r5)C",
     [](const ChemicalData& c) {
       const S_BO& b = c.bond(0);
       EXPECT_EQ(BT_DISTANCE, b.type);
       EXPECT_EQ(2, b.dist[0]);
       EXPECT_EQ(4, b.dist[1]);
       // A single number fills both ends of a range: r5 is stored as 5 to 5, while 2-4 fills the
       // first pair.
       EXPECT_EQ(5, b.dist[2]);
       EXPECT_EQ(5, b.dist[3]);
       EXPECT_TRUE(b.smAtts.isEmpty());
     }},
    {"C!@C",
     [](const ChemicalData& c) {
       EXPECT_EQ(2, c.bond(0).topology);
       // "!@" has a topology value of its own, so the negation is used up there. "!=" has none and
       // keeps BO_NEGATED with an entry in smAtts.
       EXPECT_FALSE(c.bond(0).flags & BO_NEGATED);
       EXPECT_TRUE(c.bond(0).smAtts.isEmpty());
     }},
    {"C@C", [](const ChemicalData& c) { EXPECT_EQ(1, c.bond(0).topology); }},
    {"C-,=C",
     [](const ChemicalData& c) {
       const S_BO& b = c.bond(0);
       // With alternatives the bond's own type says nothing more than any; the real choices are in
       // smAtts, and logic 2 stands for the comma after the first.
       EXPECT_EQ(BT_ANY, b.type);
       ASSERT_EQ(2, b.smAtts.size());
       EXPECT_EQ(BT_SINGLE, b.smAtts[0].type);
       EXPECT_EQ(2, b.smAtts[0].logic);
       EXPECT_EQ(BT_DOUBLE, b.smAtts[1].type);
     }},
    {"C!=C",
     [](const ChemicalData& c) {
       const S_BO& b = c.bond(0);
       EXPECT_EQ(BT_ANY, b.type);
       EXPECT_TRUE(b.flags & BO_NEGATED);
       ASSERT_EQ(1, b.smAtts.size());
       EXPECT_EQ(4, b.smAtts[0].logic);
     }},
    {"C:C",
     [](const ChemicalData& c) {
       EXPECT_EQ(BT_AROMATIC, c.bond(0).type);
       EXPECT_TRUE(c.bond(0).flags & BO_AROMATIC);
     }},
    {"C#C~C", [](const ChemicalData& c) {
       EXPECT_EQ(BT_TRIPLE, c.bond(0).type);
       EXPECT_EQ(BT_ANY, c.bond(1).type);
     }},
    {"C->N",
     [](const ChemicalData& c) {
       // "->" reverses the bond's ends when it is added.
       EXPECT_EQ(1, c.bond(0).atomA);
       EXPECT_EQ(0, c.bond(0).atomB);
       // The order of the ends carries the arrow's direction, here from 1 to 0, and the flag marks
       // that it has to stay.
       EXPECT_TRUE(c.bond(0).flags & BO_KEEP_ORDER);
     }},
    {"[Na+].CC(=O)[O-]",
     [](const ChemicalData& c) {
       EXPECT_EQ(5, c.nAtoms());
       EXPECT_EQ(3, c.nBonds());
     }},
    {"F/C=C/F",
     [](const ChemicalData& c) {
       ASSERT_EQ(3, c.nBonds());
       EXPECT_EQ(BO_DIR_UP, c.bond(0).flags & (BO_DIR_UP | BO_DIR_DOWN));
       EXPECT_EQ(BO_DIR_UP, c.bond(2).flags & (BO_DIR_UP | BO_DIR_DOWN));
     }},
    {"C(/F)=C/F",
     [](const ChemicalData& c) {
       ASSERT_EQ(3, c.nBonds());
       // The same "/" gives the opposite mark, because this neighbour is written after its
       // double-bond atom. F/C=C/F is trans and stored up, up; C(/F)=C/F is cis and stored down,
       // up.
       EXPECT_EQ(BO_DIR_DOWN, c.bond(0).flags & (BO_DIR_UP | BO_DIR_DOWN));
       EXPECT_EQ(BO_DIR_UP, c.bond(2).flags & (BO_DIR_UP | BO_DIR_DOWN));
     }},
    {"CC|1.5,0,2.5,0",
     [](const ChemicalData& c) {
       EXPECT_FLOAT_EQ(1.5f, c.atom(0).x);
       EXPECT_FLOAT_EQ(2.5f, c.atom(1).x);
       // Without "3D:" the numbers are read in pairs, so the second atom starts at the third
       // number. With it they are read in threes.
       EXPECT_FLOAT_EQ(0.0f, c.atom(1).y);
       EXPECT_TRUE(c.flags & CH_SMILES_COORDS);
       EXPECT_EQ(2, c.dim());
     }},
    {"CC|3D:0,0,0,1.5,0,-1",
     [](const ChemicalData& c) {
       EXPECT_FLOAT_EQ(1.5f, c.atom(1).x);
       EXPECT_FLOAT_EQ(-1.0f, c.atom(1).z);
       EXPECT_EQ(3, c.dim());
     }},
    {"CCC|1,2",
     [](const ChemicalData& c) {
       EXPECT_FLOAT_EQ(2.0f, c.atom(0).y);
       // The list may be shorter than the atoms need: those without numbers stay at 0 and the
       // parse succeeds.
       EXPECT_FLOAT_EQ(0.0f, c.atom(2).x);
       EXPECT_EQ(2, c.dim());
     }},
    {"CC|&1:1|",
     [](const ChemicalData& c) {
       // Extended SMILES fields are no coordinates.
       EXPECT_EQ(2, c.nAtoms());
       EXPECT_FALSE(c.flags & CH_SMILES_COORDS);
       EXPECT_EQ(0, c.dim());
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, SmartsRecords, ::testing::ValuesIn(recordCases));

struct FailureCase {
  std::string text;
  const char* message;
};

// One C and n - 1 times N, so n entries in all: listOf(3) is "[C,N,N]".
std::string listOf(int n) {
  std::string s = "[C";
  for (int i = 1; i < n; ++i) s += ",N";
  return s + "]";
}

// Each sub-query is one carbon longer than the one before, so no two are alike: n = 2 gives
// "[$(C)][$(CC)]".
std::string subQueries(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "[$(C" + std::string(i, 'C') + ")]";
  return s;
}

// The messages are compared whole, including the leading blank of the [r] and [y] texts. The list
// of 17 and the 20 sub-queries are one past the limits that ListsAndSubQueriesAtTheirLimits
// accepts.
TEST(SmartsParser, FailuresKeepTheFirstMessage) {
  const FailureCase cases[] = {
      {"C1CC", "1 ring(s) were not closed"},
      {"C1CC2CC", "2 ring(s) were not closed"},
      {"[X2]", "unexpected character '2'"},
      {"[R20]", "bad R-group number 20. [1-19] are allowed"},
      {"CC(C", "')' missing"},
      {"[C", "unexpected end of string"},
      {"[C,", "unexpected end of string"},
      {"C=", "unexpected end of string"},
      {"C-,", "unexpected end of string"},
      {"C!", "unexpected end of string"},
      {"Z", "unknown element 'Z'"},
      {"C]", "unknown element ']'"},
      {"[Zz]", "unknown element"},
      {"[$C]", "( expected"},
      {"[$(CC]", "expected end in $()"},
      {"[C;A]", "digit expected after 'A'"},
      {"[C;r16]", " [r] symbol's value exceeds the limit 15"},
      {"[C;y16]", " [y] symbol's value exceeds the limit 15"},
      {"C%C", "digit expected after '%%'"},
      {"[C]C]", "unknown element ']'"},
      // Element numbers beyond the table's rows.
      {"[#0]", "unknown element"},
      {"[#183]", "unknown element"},
      // Sub-query codes come only with their "$()".
      {"[#161]", "unknown element"},
      {"[$(C)][#179]", "unknown element"},
      {"[#99999999999]", "unknown element"},
      {listOf(17), "too many atom list entries (at most 16)"},
      {subQueries(20), "maximum number of nested expressions reached"},
      {"123abc", "compressed SMILES cannot be read"},
      {"C11", "ring closure to the same atom"},
      {"[Fe+11]", "charge out of range"},
      {"[999C]", "bad isotope mass 999"},
  };
  for (const FailureCase& f : cases) {
    KivString error;
    EXPECT_TRUE(parsed(f.text, &error).isNull()) << f.text;
    EXPECT_EQ(std::string(f.message), str(error)) << f.text;
  }
}

TEST(SmartsParser, ComponentsCountDotBonds) {
  // The parser is used directly here, because the component count is read from it after the parse
  // and parsed() does not hand it out.
  SmartsParser p("C.C.[Na+]", true);
  Chemical c(p.parse(true));
  ASSERT_FALSE(c.isNull());
  EXPECT_EQ(3, c->nAtoms());
  EXPECT_EQ(0, c->nBonds());
  EXPECT_EQ(3, p.components);
}

TEST(SmartsParser, SilentFailures) {
  // The end after "(", a range that does not read and a failing
  // sub-query fail without a message.
  for (const char* text : {"C(", "C~~(2;x)C", "C~~(2-3C", "[$(C1)]"}) {
    KivString error;
    EXPECT_TRUE(parsed(text, &error).isNull()) << text;
    // A null result is therefore the only sure sign of failure; an empty message does not mean
    // success. An unclosed ring has a message at the top level, but none inside "$()".
    EXPECT_TRUE(error.isEmpty()) << text << ": " << str(error);
  }
}

TEST(SmartsParser, ListsAndSubQueriesAtTheirLimits) {
  Chemical list = parsed(listOf(16));
  ASSERT_FALSE(list.isNull());
  EXPECT_EQ(16, (*list->atomLists)[0].count);
  Chemical subs = parsed(subQueries(19));
  ASSERT_FALSE(subs.isNull());
  EXPECT_EQ(19, subs->components.size());
  // Each sub-query takes a code of its own, and the nineteenth, on atom 18, uses up the last one.
  EXPECT_EQ(EL_COMPONENT_LAST, subs->atom(18).element());
}

// Puts n copies of open and close around one C. With "C(" each level adds an atom: n = 2 gives
// "C(C(C))", three atoms and two bonds.
std::string nested(int n, const char* open, const char* close) {
  std::string s;
  for (int i = 0; i < n; ++i) s += open;
  s += "C";
  for (int i = 0; i < n; ++i) s += close;
  return s;
}

TEST(SmartsParser, NestingIsBounded) {
  KivString error;
  Chemical deep = parsed(nested(900, "C(", ")"));
  ASSERT_FALSE(deep.isNull());
  EXPECT_EQ(901, deep->nAtoms());
  EXPECT_EQ(900, deep->nBonds());

  // This text also has more atoms than the parser allows, so the message shows that the nesting
  // limit is met first.
  EXPECT_TRUE(parsed(nested(100000, "C(", ")"), &error).isNull());
  EXPECT_EQ("too many nested branches (at most 1000)", str(error));

  // Outer parentheses are stripped, however many.
  Chemical stripped = parsed(nested(100000, "(", ")"));
  // The 100000 parentheses are far beyond the 1000 branches allowed, so stripping them must not
  // count as nesting.
  ASSERT_FALSE(stripped.isNull());
  EXPECT_EQ(1, stripped->nAtoms());

  EXPECT_TRUE(parsed(nested(100000, "[$(", ")]"), &error).isNull());
  EXPECT_EQ("too deeply nested recursive expressions (at most 20)", str(error));
  EXPECT_FALSE(parsed(nested(10, "[$(", ")]")).isNull());
}

TEST(SmartsParser, AtomCountIsBounded) {
  KivString error;
  std::string many(SmartsParser::maxAtoms, 'C');
  // Exactly maxAtoms atoms are accepted; one more is refused.
  EXPECT_EQ(SmartsParser::maxAtoms, parsed(many)->nAtoms());
  EXPECT_TRUE(parsed(many + "C", &error).isNull());
  EXPECT_EQ("too many atoms (at most 32767)", str(error));
}

TEST(ElementName, SymbolsOfBracketsAndFiles) {
  // length is the number of characters used, which tells the reader where to go on. "Ka" is no
  // symbol, so K is taken with length 1. R labels are 120 plus their number: R7 is 127 and R19 is
  // 139, and a bare "R" counts as R1.
  struct Case {
    const char* text;
    int element;
    int length;
  } cases[] = {
      {"C", 6, 1},     {"Cl", 17, 2},   {"CL", 17, 2},  {"c", 6, 1},    {"Na", 11, 2},
      {"R", 121, 1},   {"R7", 127, 2},  {"R19", 139, 3}, {"R#", 120, 2}, {"A", 117, 1},
      {"a", 118, 1},   {"x", 113, 1},   {"M1", 107, 2}, {"M2", 108, 2}, {"Kr", 36, 2},
      {"Ka", 19, 1},   {"Ux", 92, 1},   {"Dy", 66, 2},  {"Q", 119, 1},  {"Se", 34, 2},
      {"H", 1, 1},     {"Zz", -1, 0},
  };
  for (const Case& k : cases) {
    int length = 0;
    EXPECT_EQ(k.element, S_KIV_AT::elementByName(k.text, &length, nullptr)) << k.text;
    // The length is compared only for a symbol that was found.
    if (k.element >= 0) {
      EXPECT_EQ(k.length, length) << k.text;
    }
  }
  KivString error;
  EXPECT_EQ(-1, S_KIV_AT::elementByName("R0", nullptr, &error));
  EXPECT_EQ("bad R-group number 0. [1-19] are allowed", str(error));
  EXPECT_EQ(-1, fnMendel_("Dq", nullptr, nullptr));
  EXPECT_EQ(-1, S_KIV_AT::elementByName("", nullptr, nullptr));
}

// Unlike elementByName, this lookup minds the case of the second letter: "cl" is carbon with
// length 1 and "bR" is boron, while "CL" above is chlorine. Elements such as K, which need
// brackets, are refused.
TEST(ElementName, PlainAtomSymbols) {
  struct Case {
    const char* text;
    int element;
    int length;
  } cases[] = {{"*", 104, 1}, {"Br", 35, 2}, {"bR", 5, 1}, {"Cl", 17, 2}, {"cl", 6, 1},
               {"Q", 119, 1}, {"X", 113, 1}, {"s", 16, 1}, {"I", 53, 1}};
  for (const Case& k : cases) {
    int e = -1, l = 0;
    EXPECT_TRUE(elemlookup(k.text, e, l)) << k.text;
    EXPECT_EQ(k.element, e) << k.text;
    EXPECT_EQ(k.length, l) << k.text;
  }
  int e, l;
  // After a refusal e and l are not read, as they have no starting value here.
  for (const char* bad : {"Z", "K", "x", "", "["}) EXPECT_FALSE(elemlookup(bad, e, l)) << bad;
}

// used stops before the ")": "2-4;r5)" uses 6 characters. A single distance sets both ends, a
// missing ring part leaves 0 and 0, and 999 is cut to 255 although all three digits are used.
TEST(SmartsBond, DistanceRangeText) {
  struct Case {
    const char* text;
    bool ok;
    int used, dmin, dmax, rmin, rmax;
  } cases[] = {
      {"2-4;r5)", true, 6, 2, 4, 5, 5}, {"3)", true, 1, 3, 3, 0, 0},
      {"1:2;r3:7", true, 8, 1, 2, 3, 7}, {"2;x", false, 0, 0, 0, 0, 0},
      {"999", true, 3, 255, 255, 0, 0},
  };
  for (const Case& k : cases) {
    S_BO b;
    int used = 0;
    EXPECT_EQ(k.ok, b.dpropFromString(k.text, &used)) << k.text;
    // After a failed read neither the length nor the ranges are checked.
    if (!k.ok) continue;
    EXPECT_EQ(k.used, used) << k.text;
    EXPECT_EQ(k.dmin, b.dist[0]) << k.text;
    EXPECT_EQ(k.dmax, b.dist[1]) << k.text;
    EXPECT_EQ(k.rmin, b.dist[2]) << k.text;
    EXPECT_EQ(k.rmax, b.dist[3]) << k.text;
  }
}

TEST(SmartsBond, CisTransBondsCountedFromAnIndex) {
  Chemical c = parsed("F/C=C\\C/C");
  ASSERT_FALSE(c.isNull());
  // Bonds 0, 2 and 3 carry a direction mark and bond 1 is the double bond. From 0 that makes 3,
  // from 1 it makes 2, and 4 is already past the last bond, which gives 0.
  EXPECT_EQ(3, countCisTransBonds(c.data(), 0));
  EXPECT_EQ(2, countCisTransBonds(c.data(), 1));
  EXPECT_EQ(0, countCisTransBonds(c.data(), 4));
}

}  // namespace smartsparser_test
