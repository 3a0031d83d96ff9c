// Tests of the pharmacophore point types: the default table, the atom
// classes of the property maps over a set of small molecules, the charge
// centre predicates with the atoms they mark, point atom radii and the
// lookups between a type's SMARTS and its point atom text.
#include "chem/fingerprints/ph4types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/model/chemdata.h"

namespace ph4types_test {

std::string str(const KivString& s) { return s.isNull() ? "(null)" : std::string(s.data(), size_t(s.length())); }

Chemical smiles(const char* text) {
  Chemical c(KivString(text), nullptr);
  EXPECT_FALSE(c.isNull()) << text;
  return c;
}

TEST(Ph4Types, DefaultTableHasElevenTypesInOrder) {
  struct Row {
    const char* name;
    const char* smarts;
    const char* code;
    const char* description;
    int element, isGroup, isExclusive;
    const char* color;
    int hasDirection;
    Ph4Predicate predicate;
  } rows[] = {
      {"Negative", "C(~[O;D1])~[O;D1]", "[Qn]", "Negatively charged", 155, 1, 0, "#87cefa", 0, ph4_isNeg_C},
      {"Negative", "P(~[O;D1])(~[O;D1])(~[O;D1])~*", "[Qn]", "Negatively charged", 155, 1, 0, "#87cefa", 0, ph4_isNeg_S},
      {"Negative", "S(~[O;D1])(~[O;D1])(~*)~*", "[Qn]", "Negatively charged", 155, 1, 0, "#87cefa", 0, ph4_isNeg_P},
      {"Positive", "[N;D3;$(N(-[*;^3])(-[*;^3])-[*;^3])]", "[Qp]", "Positively charged", 154, 1, 0, "#fa8072", 0, ph4_isPos},
      {"Positive", "[N;D2;$(N(-[*;^3])-[*;^3])]", "[Qp]", "Positively charged", 154, 1, 0, "#fa8072", 0, ph4_false},
      {"Positive", "[N;D1;$(N-[*;^3])]", "[Qp]", "Positively charged", 154, 1, 0, "#fa8072", 0, ph4_false},
      {"Positive", "C(~[N;D1])~[N;D1]", "[Qp]", "Positively charged", 154, 1, 0, "#fa8072", 0, ph4_isPosAmidine},
      {"HBA", "[O,S&v2,N&^2&X2,N&^1&X1,N&^3&X3]", "[Qa]", "Hydrogen bond acceptor", 150, 0, 0, "#98fb98", 1, ph4_isHBA},
      {"HBD", "[!C;!H0]", "[Qd]", "Hydrogen bond donor", 151, 0, 0, "#ee82ee", 1, ph4_isHBD},
      {"Aromatic", "a", "[Qm]", "Aromatic", 152, 1, 1, "#ffa500", 1, nullptr},
      {"Hydrophobic", "[C&!$(C=O)&!$(C#N),S&^3,#17,#15,#35,#53]", "[Qh]", "Hydrophobic", 153, 1, 1, "#e0ffff", 0, ph4_isHydrophobic},
  };
  const GVector<Ph4TypeDesc>& types = ChemicalData::defaultPh4Types();
  ASSERT_EQ(11, types.size());
  for (int t = 0; t < 11; ++t) {
    const Row& r = rows[t];
    const Ph4TypeDesc& d = types[t];
    EXPECT_EQ(r.name, str(d.name)) << t;
    EXPECT_EQ(r.smarts, str(d.smarts)) << t;
    EXPECT_EQ(r.code, str(d.code)) << t;
    EXPECT_EQ(r.description, str(d.description)) << t;
    EXPECT_EQ(r.element, d.element) << t;
    EXPECT_EQ(r.isGroup, d.isGroup) << t;
    EXPECT_EQ(r.isExclusive, d.isExclusive) << t;
    EXPECT_EQ(r.color, str(d.color)) << t;
    EXPECT_EQ(1.0f, d.weight) << t;
    EXPECT_EQ(r.hasDirection, d.hasDirection) << t;
    EXPECT_EQ(r.predicate, d.predicate) << t;
  }
  // The plain table ends with a null name; the vector is built once and
  // shares its texts with copies.
  EXPECT_EQ(nullptr, DefaultPh4Types[11].name);
  EXPECT_EQ(&types, &ChemicalData::defaultPh4Types());
  EXPECT_EQ(&types, &ChemicalData::defPh4Types);
  GVector<Ph4TypeDesc> copy = types;
  EXPECT_EQ(types[0].name.record(), copy[0].name.record());
  EXPECT_EQ(11, ChemicalData::defaultPh4Types().size());
}

// prop_ph4 of every atom, one digit per atom in SMILES order: 1 donor and
// acceptor, 2 acceptor, 3 donor, 4 aromatic, 5 hydrophobic, 0 none. The
// comparison peer's feature factory finds the same acceptors and donors
// but where these rules are wider on purpose: every oxygen is an acceptor
// (a carboxylate's charged one, water), and so are an amine or nitrile
// nitrogen and a sulphur of up to three connections; water is a donor.
TEST(Ph4Types, AtomClassesOfSmallMolecules) {
  struct Case {
    const char* smiles;
    const char* classes;
  } cases[] = {
      {"CC(C)=O", "5052"},            // carbonyl oxygen acceptor, carbonyl carbon polar
      {"CCO", "551"},                 // hydroxyl oxygen donor and acceptor
      {"OC(=O)c1ccccc1", "102444444"},
      {"CC(=O)[O-]", "5022"},         // the charged oxygen is no donor
      {"c1cc[nH]c1", "44434"},        // pyrrole NH donor only
      {"Cn1cccc1", "544444"},         // N-methylpyrrole: neither
      {"c1ccncc1", "444244"},         // pyridine nitrogen acceptor
      {"C[NH3+]", "53"},              // ammonium: four connections, donor only
      {"CCN", "551"},                 // amine nitrogen acceptor and donor
      {"CC(=O)N", "5023"},            // amide nitrogen (sp2) donor only
      {"Nc1ccccc1", "3444444"},       // aniline nitrogen (sp2) donor only
      {"CC#N", "502"},                // nitrile carbon polar, nitrogen acceptor
      {"CS(=O)(=O)C", "55225"},       // sulfone sulphur (X 4) no acceptor, sp3: hydrophobic
      {"CSC", "525"},                 // thioether sulphur acceptor
      {"c1ccsc1", "44424"},           // thiophene sulphur acceptor before aromatic
      {"FC(F)F", "0500"},             // fluorine is not hydrophobic
      {"CCCl", "555"},
      {"CP(=O)(O)O", "55211"},
      {"O", "1"},
  };
  for (const Case& t : cases) {
    Chemical c = smiles(t.smiles);
    std::string got;
    for (int i = 0; i < c->nAtoms(); ++i) got += char('0' + prop_ph4(&c->atom(i)));
    EXPECT_EQ(t.classes, got) << t.smiles;
    if (got.size() != std::string(t.classes).size()) continue;
    // The acceptor rule and the donor-acceptor class agree with the class.
    for (int i = 0; i < c->nAtoms(); ++i) {
      const S_KIV_AT& a = c->atom(i);
      int cls = t.classes[i] - '0';
      EXPECT_EQ(cls == 1 || cls == 2, prop_hba(&a) == 1) << t.smiles << " atom " << i;
      EXPECT_EQ(cls == 1, prop_hbda(&a) == 1) << t.smiles << " atom " << i;
      EXPECT_EQ(a.hba(), prop_hba(&a) == 1) << t.smiles << " atom " << i;
      EXPECT_EQ(0, check_pat_mask(&a));
    }
  }
}

// Each predicate on one atom: the result, and the atoms that carry the
// mask afterwards (none on failure).
TEST(Ph4Types, PredicatesMarkTheirGroups) {
  struct Case {
    const char* smiles;
    Ph4Predicate test;
    int atom;
    bool result;
    std::vector<int> marked;
  } cases[] = {
      {"CC(=O)O", ph4_isNeg_C, 1, true, {1, 2, 3}},      // carboxylic acid
      {"CC(=O)[O-]", ph4_isNeg_C, 1, true, {1, 2, 3}},   // carboxylate
      {"CC(=O)OC", ph4_isNeg_C, 1, false, {}},           // ester: one terminal oxygen
      {"CC(=O)N", ph4_isNeg_C, 1, false, {}},
      {"CS(=O)(=O)O", ph4_isNeg_C, 1, false, {}},        // wrong element
      // The crossed names: ph4_isNeg_P tests sulphur with two terminal oxygens.
      {"CS(=O)(=O)C", ph4_isNeg_P, 1, true, {1, 2, 3}},  // sulfone
      {"CS(=O)(=O)N", ph4_isNeg_P, 1, true, {1, 2, 3}},  // sulfonamide
      {"CS(=O)(=O)O", ph4_isNeg_P, 1, false, {}},        // sulfonic acid: three
      {"CP(=O)(O)O", ph4_isNeg_P, 1, false, {}},
      // ph4_isNeg_S tests phosphorus with three.
      {"CP(=O)(O)O", ph4_isNeg_S, 1, true, {1, 2, 3, 4}},     // phosphonic acid
      {"COP(=O)(O)O", ph4_isNeg_S, 2, true, {2, 3, 4, 5}},    // phosphate monoester
      {"COP(=O)(O)OC", ph4_isNeg_S, 2, false, {}},            // diester: two
      {"CCN", ph4_isPos, 2, true, {2}},
      {"CN(C)C", ph4_isPos, 1, true, {1}},
      {"C[N+](C)(C)C", ph4_isPos, 1, true, {1}},              // quaternary ammonium
      {"[NH4+]", ph4_isPos, 0, true, {0}},                    // no neighbours
      {"CC(=O)N", ph4_isPos, 3, false, {}},                   // amide
      {"Nc1ccccc1", ph4_isPos, 0, false, {}},                 // aniline
      {"CC#N", ph4_isPos, 2, false, {}},
      {"CCO", ph4_isPos, 2, false, {}},
      {"CC(=N)N", ph4_isPosAmidine, 3, true, {1, 2, 3}},      // from the NH2
      {"CC(=N)N", ph4_isPosAmidine, 2, true, {1, 2, 3}},      // from the =NH
      {"CCCNC(=N)N", ph4_isPosAmidine, 6, true, {4, 5, 6}},   // alkyl guanidine
      {"CCCNC(=N)N", ph4_isPosAmidine, 3, false, {}},         // NH of heavy degree 2
      {"NC(N)=N", ph4_isPosAmidine, 0, false, {}},            // three terminal nitrogens
      {"CC(=O)N", ph4_isPosAmidine, 3, false, {}},
      {"CC(C)=O", ph4_isHBA, 3, true, {3}},
      {"CC(C)=O", ph4_isHBD, 3, false, {}},
      {"CC(=O)[O-]", ph4_isHBD, 3, false, {}},                // negative: no donor
      {"C[NH3+]", ph4_isHBD, 1, true, {1}},
      {"CC(C)=O", ph4_isHydrophobic, 0, true, {0}},
      {"CC(C)=O", ph4_isHydrophobic, 1, false, {}},
      {"C", ph4_isHydrophobic, 0, true, {0}},                 // no neighbours
      {"CCO", ph4_false, 2, false, {}},
  };
  const uint32_t mask = 0x4000000;
  for (const Case& t : cases) {
    Chemical c = smiles(t.smiles);
    for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags &= ~mask;
    EXPECT_EQ(t.result, t.test(&c->atom(t.atom), mask)) << t.smiles << " atom " << t.atom;
    std::vector<int> marked;
    for (int i = 0; i < c->nAtoms(); ++i)
      if (c->atom(i).flags & mask) marked.push_back(i);
    EXPECT_EQ(t.marked, marked) << t.smiles << " atom " << t.atom;
  }
  // Any element but carbon, sulphur and phosphorus needs no oxygen count.
  Chemical n = smiles("CN");
  EXPECT_TRUE(ph4_isNeg(EL_N, &n->atom(1), 2));
  EXPECT_FALSE(ph4_isNeg(EL_N, &n->atom(0), 2));
}

TEST(Ph4Types, PointAtomRadiusFromItsField) {
  struct Case {
    int element, field;
    float radius;
  } cases[] = {
      {EL_C, 0, 0.5f},    {EL_C, 33, 0.5f},   // ordinary atoms: the default
      {150, 0, 0.5f},     {150, 33, 0.33f},  {156, 120, 1.2f},
      {157, 25, 0.25f},   {149, 33, 0.5f},   {158, 33, 0.5f},
  };
  for (const Case& t : cases) {
    S_KIV_AT a;
    a.common.element = int16_t(t.element);
    a.tolerance = uint16_t(t.field);
    EXPECT_FLOAT_EQ(t.radius, a.radius()) << t.element << " " << t.field;
  }
}

TEST(Ph4Types, SmartsAndPointTextLookups) {
  struct Case {
    const char* text;
    const char* name;    // smarts2Ph4Name
    const char* smarts;  // name2Ph4Smarts
  } cases[] = {
      {"a", "[Qm]", "a"},
      {"C(~[O;D1])~[O;D1]", "[Qn]", "C(~[O;D1])~[O;D1]"},
      {"S(~[O;D1])(~[O;D1])(~*)~*", "[Qn]", "S(~[O;D1])(~[O;D1])(~*)~*"},
      {"[Qn]", "[Qn]", "C(~[O;D1])~[O;D1]"},  // the first row of its type
      {"[Qp]", "[Qp]", "[N;D3;$(N(-[*;^3])(-[*;^3])-[*;^3])]"},
      {"[Qh]", "[Qh]", "[C&!$(C=O)&!$(C#N),S&^3,#17,#15,#35,#53]"},
      {"[Qx]", "[Qx]", "[Qx]"},             // no type
      {"[Qn] ", "[Qn] ", "[Qn] "},          // equal in length only
      {"A", "A", "A"},
      {"", "", ""},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(t.name, str(ChemicalData::smarts2Ph4Name(KivString(t.text)))) << t.text;
    EXPECT_EQ(t.smarts, str(ChemicalData::name2Ph4Smarts(KivString(t.text)))) << t.text;
  }
  EXPECT_TRUE(ChemicalData::smarts2Ph4Name(KivString()).isNull());
  EXPECT_TRUE(ChemicalData::name2Ph4Smarts(KivString()).isNull());
}

}  // namespace ph4types_test
