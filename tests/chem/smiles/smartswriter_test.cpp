// Tests of the atom, atom-list and bond texts of the SMILES writer: plain
// and bracket atoms, query primitives read back from SMARTS, charges,
// isotopes, stereo centres, the output flags that change atoms and bonds,
// bond primitives and distance ranges.
#include <gtest/gtest.h>

#include <string>

#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace smartswriter_test {

std::string str(const KivString& s) { return std::string(s.data(), s.length()); }

Chemical read(const char* text) {
  KivString error;
  Chemical c(KivString(text), &error);
  EXPECT_FALSE(c.isNull()) << text << ": " << str(error);
  return c;
}

// The text of atom i: its list when it has one.
KivString atomText(ChemicalData* c, int i, unsigned flags) {
  const S_KIV_AT& a = c->atom(i);
  if (a.alsIndex) return ChemicalData::alsst(c, (*c->atomLists)[a.alsIndex - 1], a, flags);
  return ChemicalData::atst(c, a, flags);
}

// A chain 0-1-2-... written atom by atom with the bonds between them.
std::string chainText(ChemicalData* c, unsigned flags) {
  KivString t;
  for (int i = 0; i < c->nAtoms(); ++i) {
    if (i > 0) {
      S_BO* b = c->findBondByAtoms(&c->atom(i - 1), &c->atom(i));
      if (!b) {
        ADD_FAILURE() << "no bond " << i - 1 << "-" << i;
        return "";
      }
      t += ChemicalData::bost(*b, flags, i - 1, i);
    }
    t += atomText(c, i, flags);
  }
  return str(t);
}

struct TextCase {
  const char* text;
  unsigned flags;
  const char* written;
};

class ChainTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(ChainTexts, WrittenAsTheReaderTakesThem) {
  Chemical c = read(GetParam().text);
  ASSERT_FALSE(c.isNull());
  EXPECT_EQ(GetParam().written, chainText(c.data(), GetParam().flags))
      << GetParam().text << " flags " << GetParam().flags;
}

const TextCase chainCases[] = {
    // plain atoms, the organic subset, brackets for everything else
    {"CCO", 0, "CCO"},
    {"ClCBr", 0, "[Cl]C[Br]"},
    {"BCI", 0, "[B]CI"},
    {"C=CC#N", 0, "C=CC#N"},
    {"C=C", 32, "CC"},
    {"CCO", 8, "AAA"},
    // charges: whole units only
    {"[NH4+]", 0, "[N+]"},
    {"[NH4+]", 1024, "[NH4+]"},
    {"[Ca+2]", 0, "[Ca++]"},
    {"[Cl-]", 0, "[Cl-]"},
    {"[O-2]", 0, "[O--]"},
    {"[Na+/2]", 0, "[Na]"},
    {"C[N+/2]", 0, "CN"},
    {"[NH4+]", 8, "A"},
    // isotopes; deuterium is hydrogen with a mass number
    {"[13CH4]", 0, "[13C]"},
    {"[13CH4]", 1024, "[13CH4]"},
    {"[2H]O[2H]", 0, "[2H]O[2H]"},
    {"[3H]C", 0, "[3H]C"},
    {"[13CH4]", 8, "A"},
    // hydrogen counts of flag bit 10
    {"C[OH]", 1024, "CO"},
    {"C[13CH2]O", 1024, "C[13CH2]O"},
    {"[Na+]", 1024, "[Na+]"},
    // query atoms and their primitives
    {"[C,H2]", 0, "[C,H2]"},
    {"[C,N;H1]", 0, "[C,N;H]"},
    {"[N,O&H0]", 0, "[N,O&H0]"},
    {"[R1;!H]", 0, "[R1;!H]"},
    {"[R1;C]", 0, "[R1;C]"},
    {"[C;H2;D2;X4;v4;R1;r6;^3]", 0, "[C;H2;D2;X4;v4;R1;r6;^3]"},
    {"[C;R]", 0, "[C;R]"},
    {"[C;DD]", 0, "[C;DD]"},
    {"[C;Y2]", 0, "[C;Y2]"},
    {"[C;y2]", 0, "[C;y2]"},
    {"[CX4]", 0, "[C;X4]"},
    {"[!C]", 0, "[!C]"},
    {"[!C;R]", 0, "[!C;R]"},
    {"[C*]", 0, "[C*]"},
    {"[C*]", 8, "[A*]"},
    // bonds: negated, ring and chain topology, primitive lists, ranges
    {"C!=C", 0, "C!=C"},
    {"C@=C", 0, "C@=C"},
    {"C!@C", 0, "C!@C"},
    {"C=,#C", 0, "C=,#C"},
    {"C~C", 0, "C~C"},
    {"C~~(2-4;r5)C", 0, "C~~(2-4;r5)C"},
    {"C~~(3)C", 0, "C~~(3)C"},
    {"C~~(3;r4-6)C", 0, "C~~(3;r4-6)C"},
    {"C-<C", 0, "C-<C"},
};

INSTANTIATE_TEST_SUITE_P(SmartsWriter, ChainTexts, ::testing::ValuesIn(chainCases));

// Written texts read back give the same text again.
TEST(SmartsWriter, QueryTextsReadBackUnchanged) {
  for (const TextCase& k : chainCases) {
    if (k.flags & (8 | 32)) continue;  // "A" and missing bonds lose what was there
    Chemical c = read(k.text);
    ASSERT_FALSE(c.isNull());
    std::string once = chainText(c.data(), k.flags);
    Chemical again = read(once.c_str());
    ASSERT_FALSE(again.isNull()) << once;
    EXPECT_EQ(once, chainText(again.data(), k.flags)) << k.text;
  }
}

TEST(SmartsWriter, AromaticAtomsInTheAromaticForm) {
  struct Case {
    const char* text;
    int atom;
    unsigned flags;
    const char* written;
  };
  const Case cases[] = {
      {"c1ccccc1", 0, 16, "c"},
      {"c1ccccc1", 0, 0, "C"},
      {"c1ccncc1", 3, 16, "n"},
      {"[nH]1cccc1", 0, 16, "[nH]"},
      {"[nH]1cccc1", 0, 16 | 1024, "[nH]"},
      {"[nH]1cccc1", 0, 0, "N"},
      {"[se]1cccc1", 0, 16, "[se]"},
      {"c1cc[n+](C)cc1", 3, 16, "[n+]"},
      {"[13cH]1ccccc1", 0, 16, "[13c]"},
  };
  for (const Case& k : cases) {
    Chemical c = read(k.text);
    ASSERT_FALSE(c.isNull());
    EXPECT_EQ(k.written, str(atomText(c.data(), k.atom, k.flags))) << k.text << " " << k.flags;
  }
}

// The writer sets the at-signs (chirality bits 4-5) before it asks for the
// atom text; the stereo form keeps the mass, the one hydrogen and the charge.
TEST(SmartsWriter, StereoCentresWithFlagBit2) {
  struct Case {
    const char* text;
    int atom;
    int mark;
    unsigned flags;
    const char* written;
  };
  const Case cases[] = {
      {"FC(Cl)Br", 1, 1, 4, "[C@H]"},
      {"FC(Cl)Br", 1, 2, 4, "[C@@H]"},
      {"FC(Cl)Br", 1, 2, 0, "C"},
      {"FC(Cl)Br", 1, 0, 4, "C"},
      {"FC(Cl)Br", 1, 1, 4 | 8, "[A@H]"},
      {"FC(Cl)(Br)I", 1, 1, 4, "[C@]"},
      {"F[13C](Cl)(Br)[NH3+]", 1, 2, 4, "[13C@@]"},
      {"C[N+](C)(CC)CCC", 1, 1, 4, "[N@+]"},
      {"c1ccccc1C(F)Cl", 6, 1, 4 | 16, "[C@H]"},
  };
  for (const Case& k : cases) {
    Chemical c = read(k.text);
    ASSERT_FALSE(c.isNull());
    c->atom(k.atom).smilesChirality = uint8_t(k.mark);
    EXPECT_EQ(k.written, str(atomText(c.data(), k.atom, k.flags))) << k.text << " " << k.flags;
  }
}

// Atoms of a query chemical that say nothing about aromaticity are written
// by atomic number, except in unique text (flag bit 1).
TEST(SmartsWriter, QueryElementsByNumber) {
  struct Case {
    int element;
    int aroQuery;
    uint32_t atomFlags;
    unsigned flags;
    const char* written;
  };
  const Case cases[] = {
      {EL_C, 0, 0, 0, "[#6]"},
      {EL_C, 0, 0, 2, "C"},
      {EL_N, 0, 0, 0, "[#7]"},
      {EL_S, 0, 0, 0, "[#16]"},
      {34, 0, 0, 0, "[#34]"},
      {9, 0, 0, 0, "[F]"},
      {9, 0, 0, 2, "F"},
      {EL_C, 2, 0, 0, "C"},
      {EL_C, 1, 0, 0, "c"},
      {EL_C, 0, AT_AROMATIC, 16, "c"},
      {EL_C, 0, AT_AROMATIC, 0, "C"},
  };
  for (const Case& k : cases) {
    Chemical c = chemFrom({k.element}, {});
    c->flags |= CH_SEARCH_ATTRS;
    c->atom(0).common.aroQuery = uint8_t(k.aroQuery);
    c->atom(0).flags |= k.atomFlags;
    EXPECT_EQ(k.written, str(ChemicalData::atst(c.data(), c->atom(0), k.flags)))
        << "element " << k.element << " flags " << k.flags;
  }
  // Not a query: the plain symbol.
  Chemical plain = chemFrom({EL_C}, {});
  EXPECT_EQ("C", str(ChemicalData::atst(plain.data(), plain->atom(0), 0)));
}

// Atom and common-part texts without a chemical.
TEST(SmartsWriter, AtomsWithoutChemical) {
  S_KIV_AT any;
  EXPECT_EQ("*", str(ChemicalData::atst(nullptr, any, 0)));
  S_KIV_AT carbon;
  carbon.common.element = EL_C;
  EXPECT_EQ("C", str(ChemicalData::atst(nullptr, carbon, 0)));
  carbon.common.charge = -12;
  EXPECT_EQ("[C-]", str(ChemicalData::atst(nullptr, carbon, 0)));
  S_KIV_AT_COMMON entry;
  entry.element = EL_DEUTERIUM;
  EXPECT_EQ("2H", str(ChemicalData::atcommonst(nullptr, entry, nullptr, 0, true)));
  entry.element = EL_TRITIUM;
  EXPECT_EQ("3H", str(ChemicalData::atcommonst(nullptr, entry, nullptr, 0, true)));
  entry.element = 0;
  entry.hCount = 1;
  EXPECT_EQ("H0", str(ChemicalData::atcommonst(nullptr, entry, nullptr, 0, true)));
  entry.negate = 1;
  entry.hCount = 2;
  EXPECT_EQ("!H", str(ChemicalData::atcommonst(nullptr, entry, nullptr, 0, true)));
}

TEST(SmartsWriter, BondTextsByTypeAndFlags) {
  struct Case {
    int type;
    uint32_t bondFlags;
    int topology;
    unsigned flags;
    int from, to;
    const char* written;
  };
  const Case cases[] = {
      {BT_NONE, 0, 0, 0, -1, -1, "."},
      {BT_SINGLE, 0, 0, 0, -1, -1, ""},
      {BT_DOUBLE, 0, 0, 0, -1, -1, "="},
      {BT_TRIPLE, 0, 0, 0, -1, -1, "#"},
      {BT_AROMATIC, BO_AROMATIC, 0, 0, -1, -1, ":"},
      {BT_AROMATIC, BO_AROMATIC, 0, 16, -1, -1, ""},
      {BT_AROMATIC, BO_AROMATIC, 1, 16, -1, -1, "@"},
      {BT_DOUBLE, BO_AROMATIC, 0, 16, -1, -1, ""},
      {BT_SINGLE_OR_DOUBLE, 0, 0, 0, -1, -1, ""},
      {BT_SINGLE_OR_AROMATIC, 0, 0, 0, -1, -1, ""},
      {BT_DOUBLE_OR_AROMATIC, 0, 0, 0, -1, -1, "="},
      {BT_ANY, 0, 0, 0, -1, -1, "~"},
      {BT_ANY, 0, 2, 0, -1, -1, "!@~"},
      {BT_DOUBLE, 0, 0, 32, -1, -1, ""},
      {BT_SINGLE, BO_KEEP_ORDER, 0, 0, 0, 1, "-<"},
      {BT_SINGLE, BO_KEEP_ORDER, 0, 0, 1, 0, "->"},
      {BT_SINGLE, BO_KEEP_ORDER, 0, 0, -1, -1, ""},
  };
  for (const Case& k : cases) {
    S_BO b(0, 1, k.type);
    b.flags = k.bondFlags;
    b.topology = uint8_t(k.topology);
    EXPECT_EQ(k.written, str(ChemicalData::bost(b, k.flags, k.from, k.to)))
        << "type " << k.type << " flags " << k.flags;
    EXPECT_TRUE(b.flags & BO_WRITTEN);
  }
}

TEST(SmartsWriter, BondPrimitivesAndDistanceRanges) {
  struct Prim {
    uint8_t type, ring, logic;
    const char* written;
  };
  const Prim prims[] = {
      {BT_DOUBLE, 0, 0, "="},   {BT_DOUBLE, 0, 4, "!="},  {BT_TRIPLE, 0, 2, "#,"},
      {BT_SINGLE_OR_AROMATIC, 1, 1, "@&"}, {BT_AROMATIC, 1, 4 | 3, "!@:;"},
  };
  for (const Prim& p : prims) {
    S_BO_SM_ATTS a;
    a.type = p.type;
    a.ring = p.ring;
    a.logic = p.logic;
    EXPECT_EQ(p.written, str(a.toString()));
  }
  S_BO b(0, 1, BT_DISTANCE);
  const struct {
    uint8_t d[4];
    const char* written;
  } ranges[] = {
      {{3, 3, 0, 0}, "3"},
      {{2, 4, 5, 5}, "2-4;r5"},
      {{0, 255, 3, 7}, "0-255;r3-7"},
      {{1, 1, 0, 6}, "1;r0-6"},
  };
  for (const auto& r : ranges) {
    for (int k = 0; k < 4; ++k) b.dist[k] = r.d[k];
    EXPECT_EQ(r.written, str(b.dpropToString()));
  }
  EXPECT_TRUE(S_BO(0, 1, BT_SINGLE).dpropToString().isNull());
  EXPECT_TRUE(S_BO(0, 1, BT_ANY).dpropToString().isNull());
}

}  // namespace smartswriter_test

namespace smartswriter_test {

// A recursive sub-query is written as "$(" its SMILES ")", alone or as an
// entry of an atom list.
TEST(SmartsWriter, RecursiveSubQueries) {
  struct Case {
    const char* text;
    const char* written;
  };
  const Case cases[] = {
      {"[$(CO)]C", "[$(CO)]C"},
      {"[$(CO),$(CN)]C", "[$(CO),$(CN)]C"},
      {"[!$(C=O)]N", "[!$(C=O)]N"},
  };
  for (const Case& k : cases) {
    Chemical c = read(k.text);
    ASSERT_FALSE(c.isNull());
    ASSERT_FALSE(c->components.isEmpty()) << k.text;
    EXPECT_EQ(k.written, chainText(c.data(), 0)) << k.text;
  }
  // A sub-query code without its chemical writes no sub-query.
  Chemical c = read("[$(CO)]C");
  ASSERT_FALSE(c.isNull());
  c->components.setAt(0, Chemical());
  EXPECT_EQ(std::string::npos, str(ChemicalData::atst(c.data(), c->atom(0), 0)).find('$'));
}

TEST(SmartsWriter, SmartsFromAnAtom) {
  Chemical c = read("OCC");
  ASSERT_FALSE(c.isNull());
  EXPECT_EQ("[$(OCC)]", str(c->asSmartsFromAtom(0)));
  EXPECT_EQ("[$(CCO)]", str(c->asSmartsFromAtom(2)));
  EXPECT_TRUE(c->asSmartsFromAtom(-1).isNull());
  EXPECT_TRUE(c->asSmartsFromAtom(3).isNull());
  // The text reads back as a query of one atom holding the chemical.
  Chemical back = read(c->asSmartsFromAtom(1).c_str());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(1, back->nAtoms());
  ASSERT_EQ(1, back->components.size());
  EXPECT_EQ(3, back->components[0]->nAtoms());
}

}  // namespace smartswriter_test

namespace smartswriter_test {

// Whole queries through the SMILES writer come out as they were written
// and read back to the same text.
TEST(SmartsWriter, QueriesThroughTheWriter) {
  struct Case {
    const char* text;
    unsigned flags;
    const char* written;
  };
  const Case cases[] = {
      {"C1CC[C,H2]C1", 0, "C1CC[C,H2]C1"},
      {"[R1;!H]CC", 0, "[R1;!H]CC"},
      {"C~~(2-4;r5)C", 0, "C~~(2-4;r5)C"},
      {"C!=C", 0, "C!=C"},
      {"ClC(Br)=O", 0, "[Cl]C([Br])=O"},
      {"[NH4+].[Cl-]", 0, "[N+].[Cl-]"},
      {"[NH4+].[Cl-]", 1024, "[NH4+].[Cl-]"},
      {"c1ccccc1", 16, "c1ccccc1"},
      {"[nH]1cccc1", 16, "[nH]1cccc1"},
      {"[$(C=O)]N", 0, "[$(C=O)]N"},
      {"C[C;R;r6]C", 0, "C[C;R;r6]C"},
  };
  for (const Case& k : cases) {
    Chemical c = read(k.text);
    ASSERT_FALSE(c.isNull());
    std::string once = str(c->smiles(k.flags, -1));
    EXPECT_EQ(k.written, once) << k.text << " flags " << k.flags;
    Chemical again = read(once.c_str());
    ASSERT_FALSE(again.isNull()) << once;
    EXPECT_EQ(once, str(again->smiles(k.flags, -1))) << k.text;
  }
}

}  // namespace smartswriter_test
