// Tests of the atom labels: element names of codes, R labels, the
// depiction label with its option bits, charge and bond labels, option
// letters, numbered unique names, pharmacophore colour classes, the SYBYL
// type rows, and the text form of the extended atom record.
#include "chem/model/labels.h"

#include <gtest/gtest.h>

#include <string>

#include "learn/data/numerichelp.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemrecords.h"
#include "chem/model/textentry.h"
#include "tests/chem/model/chemfixture.h"

namespace labels_test {

std::string str(const KivString& s) { return std::string(s.data(), s.length()); }

Chemical smiles(const char* text) {
  Chemical c(KivString(text), nullptr);
  EXPECT_FALSE(c.isNull()) << text;
  return c;
}

TEST(AtomName, SymbolsAndRLabels) {
  struct Case {
    int element, rgroup, code;
    bool lower;
    const char* name;
  } cases[] = {
      {EL_C, 0, EL_C, true, "c"},
      {EL_C, 0, EL_C, false, "C"},
      {17, 0, 17, true, "Cl"},  // two letters keep their case
      {123, 0, 123, false, "R3"},     // an R label atom by its own element
      {EL_C, 5, 121, false, "R5"},    // otherwise its R-group number
      {EL_N, 0, EL_N, true, "n"},
  };
  for (const Case& t : cases) {
    S_KIV_AT_COMMON c;
    c.element = int16_t(t.element);
    c.rgroupNum = uint8_t(t.rgroup);
    EXPECT_EQ(KivString(t.name), c.atomName(t.code, t.lower)) << t.name;
  }
}

TEST(AtomExText, WritesAndReadsBothParts) {
  S_KIV_AT_EX e;
  EXPECT_EQ(KivString("0,0,0,0,0,0,0,0;0,0,0,0,0,0,0,0,0,0,0"), e.toString());
  e.words[0] = 4294967295u;
  e.words[7] = 12;
  e.bytes[10] = 255;
  S_KIV_AT_EX back;
  back.fromString(e.toString());
  EXPECT_EQ(e.toString(), back.toString());
  // Only the first part: the bytes stay 0; surplus values are ignored and
  // a byte keeps its low eight bits.
  back.fromString(KivString("1,2,3"));
  EXPECT_EQ(KivString("1,2,3,0,0,0,0,0;0,0,0,0,0,0,0,0,0,0,0"), back.toString());
  back.fromString(KivString("1,2,3,4,5,6,7,8,9;256,1,2,3,4,5,6,7,8,9,10,11"));
  EXPECT_EQ(KivString("1,2,3,4,5,6,7,8;0,1,2,3,4,5,6,7,8,9,10"), back.toString());
}

TEST(ChargeLabel, WholeChargesAndReducedFractions) {
  struct Case {
    int charge;
    const char* label;
  } cases[] = {
      {0, ""},      {6, "+1/2"}, {-4, "-1/3"}, {24, "+2"},   {-12, "-"},  {12, "+"},
      {8, "+2/3"},  {-8, "-2/3"}, {-18, "-3/2"}, {3, "+1/4"}, {-36, "-3"}, {1, "+1/12"},
      {-127, "-127/12"},
  };
  for (const Case& t : cases) {
    S_KIV_AT a;
    a.common.charge = int8_t(t.charge);
    EXPECT_EQ(t.label, str(a.qfmLabel())) << t.charge;
  }
}

TEST(ChargeLabel, GreatestCommonDivisor) {
  struct Case {
    int a, b, g;
  } cases[] = {{12, 18, 6}, {18, 12, 6}, {6, 12, 6}, {7, 12, 1}, {12, 12, 12}, {4, 12, 4}};
  for (const Case& t : cases) EXPECT_EQ(t.g, nod(t.a, t.b)) << t.a << " " << t.b;
}

TEST(LabelOptions, LettersAndMasks) {
  struct Case {
    const char* letters;
    unsigned mask;
    const char* back;  // toString of the mask
  } cases[] = {
      {"HTS", 7u << 20, "HTS"},
      {"", 0, ""},
      {"qz?", 0, ""},              // letters that no row has
      {"HH", 1u << 20, "H"},
      {"FR3", (1u << 18) | (1u << 19) | (1u << 27), "3RF"},  // table order, not text order
      {"WMN", (1u << 31) | (1u << 24) | (1u << 29), "NMW"},
      {"XACU", (1u << 23) | (3u << 25) | (1u << 28), "XACU"},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(t.mask, S_ATOM_LABEL_FEATURE::fromString(t.letters)) << t.letters;
    EXPECT_EQ(t.back, str(S_ATOM_LABEL_FEATURE::toString(t.mask))) << t.letters;
  }
  // The row without a letter adds nothing; every other bit of the word has a row.
  EXPECT_EQ("", str(S_ATOM_LABEL_FEATURE::toString(1u << 30)));
  EXPECT_EQ("HTSXAC3UNMWRF", str(S_ATOM_LABEL_FEATURE::toString(~0u)));
  EXPECT_EQ(0u, S_ATOM_LABEL_FEATURE::fromString(nullptr));
}

TEST(AtomLabel, PartsByOptionBits) {
  const unsigned HYB = LBL_HYB, RINGS = LBL_RING_SIZES, SYBYL = LBL_SYBYL, CHARGE = LBL_CHARGE,
                 FULL = LBL_FULL_NAME, HETERO_H = LBL_HETERO_H, TERMINAL_H = LBL_TERMINAL_H,
                 STEREO = LBL_STEREO, CIP = LBL_CIP_RANK, NUMBER = LBL_NUMBER, RNUM = LBL_RGROUP;
  struct Case {
    const char* smiles;
    int atom;
    unsigned flags;
    const char* label;
  } cases[] = {
      {"CCO", 2, HETERO_H, "H"},
      {"CN", 1, HETERO_H, "H2"},
      {"CN", 0, HETERO_H, ""},                  // carbon takes no hetero-atom hydrogens
      {"CN", 0, TERMINAL_H, "H3"},
      {"CN", 0, HETERO_H | TERMINAL_H, "H3"},   // carbon falls to the terminal rule
      {"CC(C)C", 1, TERMINAL_H, ""},            // three heavy neighbours: not terminal
      {"COC", 1, HETERO_H, ""},                 // no hydrogens: nothing
      {"[HH]", 0, HETERO_H | TERMINAL_H, ""},   // hydrogen itself never
      {"C1CCCCC1", 0, HYB | RINGS, "sp3 6"},
      {"C1CCCCC1", 0, RINGS, "6"},
      {"C1CCC2CCCC2C1", 3, RINGS, "56"},        // fused: both sizes, no separator
      {"C1CCC2CCCC2C1", 0, NUMBER | RINGS, "6 1"},
      {"CC#N", 1, HYB, "sp"},
      {"C=C", 0, HYB, "sp2"},
      {"CCO", 2, NUMBER, "3"},
      {"[NH3+]C", 0, HYB | NUMBER | HETERO_H | CHARGE, "sp3 1H3+"},
      {"[Fe+3]", 0, CHARGE, "+3"},
      {"[O-]C", 0, CHARGE, "-"},
      {"CCO", 2, FULL | HETERO_H | NUMBER, ""},  // the atom's own text, here empty
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.smiles);
    EXPECT_EQ(t.label, str(c->atom(t.atom).atomLabelStr(t.flags, c.data())))
        << t.smiles << " atom " << t.atom << " flags " << t.flags;
  }
  // Fields that perception does not set: stereo mark, R number, SYBYL
  // type, rank and the full name.
  Chemical c = smiles("CCO");
  S_KIV_AT& a = c->atom(0);
  a.flags |= AT_CHIR_S;
  EXPECT_EQ("(S)", str(a.atomLabelStr(STEREO, c.data())));
  a.flags |= AT_CHIR_R;
  EXPECT_EQ("(RS)", str(a.atomLabelStr(STEREO, c.data())));
  a.flags &= ~AT_CHIR_S;
  EXPECT_EQ("(R)", str(a.atomLabelStr(STEREO, c.data())));
  a.common.rgroupNum = 4;
  a.sybylType = 8;
  a.cipRank = 17;
  EXPECT_EQ("1 C.ar 17 H3(R) R4",
            str(a.atomLabelStr(NUMBER | SYBYL | CIP | TERMINAL_H | STEREO | RNUM, c.data())));
  // Without the chemical there is no number.
  EXPECT_EQ("C.ar", str(a.atomLabelStr(NUMBER | SYBYL, nullptr)));
  a.text = KivString("Calpha");
  EXPECT_EQ("Calpha", str(a.atomLabelStr(FULL | NUMBER | SYBYL, c.data())));
}

TEST(AtomLabel, ListAtomsTakeTheirListLabel) {
  struct Case {
    int element, rgroup;  // of the list's first entry
    unsigned flags;
    const char* label;
  } cases[] = {
      {123, 0, LBL_NUMBER, "R3"},
      {EL_C, 2, LBL_NUMBER, "R2"},
      {EL_N, 0, LBL_NUMBER, "L"},
      {EL_N, 0, LBL_NUMBER | LBL_SEARCH, "2"},  // search expressions: the usual label
  };
  for (const Case& t : cases) {
    Chemical c = chemFrom({EL_C, EL_N}, {{0, 1, BT_SINGLE}});
    S_ALS l;
    l.atom = 2;
    l.count = 2;
    l.items[0].element = int16_t(t.element);
    l.items[0].rgroupNum = uint8_t(t.rgroup);
    l.items[1].element = EL_O;
    c->addALS(l);
    c->atom(1).flags |= AT_IS_LIST;
    EXPECT_EQ(t.label, str(c->atom(1).atomLabelStr(t.flags, c.data()))) << t.element;
    // Without the chemical the list cannot be found.
    EXPECT_EQ("", str(c->atom(1).atomLabelStr(LBL_NUMBER, nullptr)));
  }
}

TEST(AtomLabel, SmartsListAtomWithoutRLabel) {
  Chemical c(KivString("[C,N]O"), nullptr);
  ASSERT_FALSE(c.isNull());
  ASSERT_TRUE(c->atom(0).flags & AT_IS_LIST);
  EXPECT_EQ("L", str(c->atom(0).atomLabelStr(LBL_NUMBER, c.data())));
}

TEST(BondLabel, NumberRingClosureAndTopology) {
  struct Case {
    int flags, number;
    uint32_t bondFlags;
    int inRing, topology;
    const char* label;
  } cases[] = {
      {0, 7, 0, 2, 0, ""},
      {BLBL_NUMBER, 7, 0, 2, 0, "7"},
      {BLBL_RING, 7, 0, 2, 0, "2"},
      {BLBL_CLOSURE, 7, 0, 2, 0, "C"},
      {BLBL_CLOSURE, 7, BO_NOT_CLOSURE, 2, 0, ""},
      {0, 7, 0, 2, 1, "rng"},
      {0, 7, 0, 2, 2, "ch"},
      {BLBL_NUMBER | BLBL_RING | BLBL_CLOSURE, 7, 0, 2, 1, "7 2 C rng"},
      {BLBL_NUMBER | BLBL_CLOSURE, 12, BO_NOT_CLOSURE, 0, 2, "12 ch"},
  };
  for (const Case& t : cases) {
    S_BO b(0, 1, BT_SINGLE);
    b.flags = t.bondFlags;
    b.inRing = uint8_t(t.inRing);
    b.topology = uint8_t(t.topology);
    EXPECT_EQ(t.label, str(b.bondLabelStr(t.flags, t.number))) << t.label;
  }
  // A distance bond is labelled by its range alone.
  S_BO d(0, 1, BT_DISTANCE);
  d.dist[0] = 2;
  d.dist[1] = 4;
  d.topology = 1;
  EXPECT_EQ("2-4", str(d.bondLabelStr(BLBL_NUMBER | BLBL_RING | BLBL_CLOSURE, 7)));
  d.dist[2] = d.dist[3] = 6;
  EXPECT_EQ("2-4;r6", str(d.bondLabelStr(0, 0)));
}

TEST(UniqueAtomLabel, NumbersAfterTheLargestOfTheElement) {
  Chemical c = chemFrom({EL_C, EL_C, EL_C, EL_N, EL_C, EL_C}, {});
  const char* texts[] = {"  CA ", "ca1", "ca7", "ca9", "CA12", "cab"};
  for (int i = 0; i < 6; ++i) c->atom(i).text = KivString(texts[i]);
  // ca9 is a nitrogen, CA12 differs in case, cab reads as 0.
  EXPECT_EQ("ca8", str(c->uniqueAtomLabel(&c->atom(0), -1)));
  EXPECT_EQ("ca3", str(c->uniqueAtomLabel(&c->atom(0), 3)));
  EXPECT_EQ("ca0", str(c->uniqueAtomLabel(&c->atom(0), 0)));
  // The nitrogen's base is its whole text: itself reads as 0.
  EXPECT_EQ("ca91", str(c->uniqueAtomLabel(&c->atom(3), -1)));
  // No other atom with the base: numbering starts at 1; a negative
  // number counts as 0.
  Chemical d = chemFrom({EL_O, EL_O}, {});
  d->atom(0).text = KivString("Ow");
  d->atom(1).text = KivString("ow-4");
  EXPECT_EQ("ow1", str(d->uniqueAtomLabel(&d->atom(0), -1)));
  Chemical e = chemFrom({EL_O}, {});
  EXPECT_EQ("1", str(e->uniqueAtomLabel(&e->atom(0), -1)));  // no text: the empty base
}

TEST(PharmaColor, ClassesByFirstRule) {
  struct Case {
    const char* smiles;
    int atom, colour;
  } cases[] = {
      {"CO", 1, 4},            // hetero atom with a hydrogen
      {"CS", 1, 4},
      {"C[NH3+]", 1, 4},
      {"COC", 1, 3},           // oxygen
      {"C[O-]", 1, 3},         // negative: not a donor, still oxygen
      {"CN(C)C", 1, 3},        // sp3 nitrogen with three neighbours
      {"C[N+](C)(C)C", 1, 0},  // four neighbours, no hydrogen
      {"c1ccncc1", 3, 3},      // sp2 nitrogen, two neighbours
      {"CC#N", 2, 3},          // sp nitrogen, one neighbour
      {"CSC", 1, 3},
      {"c1ccccc1", 0, 2},      // aromatic carbon
      {"c1ccsc1", 3, 3},       // thiophene sulphur: the sulphur rule first
      {"CC=O", 1, 0},          // carbonyl carbon
      {"CC#N", 1, 0},          // nitrile carbon
      {"CC=O", 0, 1},          // other carbon
      {"CCl", 1, 1},
      {"CBr", 1, 1},
      {"CI", 1, 1},
      {"CP(C)C", 1, 1},
      {"C[Si](C)(C)C", 1, 0},
      {"[Na+]", 0, 0},
      {"CS(C)(=O)=O", 1, 1},   // sulphone: more than three neighbours, sp3
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.smiles);
    S_KIV_AT& a = c->atom(t.atom);
    a.tolerance = 99;
    a.setPharmaColor();
    EXPECT_EQ(t.colour, int(a.tolerance)) << t.smiles << " atom " << t.atom;
  }
}

TEST(SybylTypes, RowsOfTheTable) {
  struct Case {
    int row;
    const char* name;
    float r1, r2;
    int n;
  } cases[] = {
      {0, "", 0, 0, 0},        {1, "H", 1.08f, 2.1f, 0},  {5, "C.3", 1.52f, 2.5f, 1},
      {9, "N.3", 1.45f, 3.0f, 5}, {20, "O.3", 1.36f, 3.5f, 16}, {23, "F", 1.3f, 4.0f, 19},
      {49, "Br 0", 0, 0, 0},   {58, "I", 0, 0, 0},        {63, "LP", 0.85f, 0.0f, 0},
      {8, "C.ar", 1.52f, 2.5f, 4}, {35, "Cl", 0, 0, 0},
  };
  for (const Case& t : cases) {
    const S_SYBYL_TYPE& r = SybylDataTable[t.row];
    EXPECT_EQ(std::string(t.name), r.name) << t.row;
    EXPECT_FLOAT_EQ(t.r1, r.r1) << t.row;
    EXPECT_FLOAT_EQ(t.r2, r.r2) << t.row;
    EXPECT_EQ(t.n, r.n) << t.row;
  }
  // The integer numbers the rows C.3 to F and is 0 elsewhere.
  for (int row = 0; row < kSybylTypes; ++row)
    EXPECT_EQ(row >= 5 && row <= 23 ? row - 4 : 0, SybylDataTable[row].n) << row;
}

}  // namespace labels_test
