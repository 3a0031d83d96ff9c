// Tests of the chemical and atom expression evaluators: filter expressions
// over chemicals read from SMILES as rows of a case table (masses, counts,
// pattern matches, the R-group values), the name lookup with its R-group
// identifiers, the name lists, an expression parsed once and evaluated on
// several chemicals, and the atom functions on chosen atoms of small
// molecules, fields set by hand where SMILES cannot set them.
#include "chem/fingerprints/chemeval.h"

#include <gtest/gtest.h>

#include <string>

#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "chem/model/chemdata.h"

namespace chemeval_test {

// A null string prints as "(null)", so that comparisons and messages keep it apart from an empty
// one.
std::string str(const KivString& s) { return s.isNull() ? "(null)" : std::string(s.data(), size_t(s.length())); }

// No error string is passed in, so a failed read is reported with the SMILES alone.
Chemical smiles(const char* text) {
  Chemical c(KivString(text), nullptr);
  EXPECT_FALSE(c.isNull()) << text;
  return c;
}

// An expected value: its type and, for numbers and logicals, its value.
struct Want {
  // For KV_Null the value is ignored; for KV_Logical anything but 0 means true.
  KivVariantType type;
  double value;
};

// The type is compared before the value, since an integer 2 and a real 2 would look alike after
// toReal(). A failed ASSERT leaves this helper only, and the calling test goes on with its next
// row.
void expectValue(const Want& want, const KivVariant& got, const std::string& what) {
  ASSERT_EQ(int(want.type), int(got.type())) << what << " gave " << str(got.toString());
  if (want.type == KV_Null) return;
  if (want.type == KV_Logical) {
    EXPECT_EQ(want.value != 0, got.toBool()) << what;
    return;
  }
  // Expected reals are written to four decimals, and the tolerance is half a unit of the last one.
  // Integers pass through the same comparison.
  EXPECT_NEAR(want.value, got.toReal(), 5e-5) << what;
}

TEST(ChemEval, FilterExpressionsOverChemicals) {
  struct Case {
    const char* smiles;  // null: no chemical bound
    const char* expression;
    Want want;
  };
  // The result type is part of what is checked: Nof_RotB is a real while the other counts are
  // integers. Without a chemical the functions give a zero of their own type, whereas a wrong
  // number of arguments gives Null. In the row expecting 27, two C=O matches times 10 are added to
  // 7 atoms.
  const Case cases[] = {
      {"C", "MolWeight", {KV_Real, 16.0313}},  // monoisotopic, not 16.043
      {"CC(=O)OC(=O)C", "MolWeight", {KV_Real, 102.0317}},
      {"CC(=O)OC(=O)C", "Nof_Frags('C=O')", {KV_Int, 2}},
      {"CC(=O)OC(=O)C", "Nof_Frags(\"[#8]\")", {KV_Int, 3}},
      {"CCO", "Nof_Frags('C(')", {KV_Int, 0}},   // does not read: matches nothing
      {"CCO", "Nof_Frags()", {KV_Null, 0}},      // one argument or none
      {"CCO", "Nof_Frags('C', 'O')", {KV_Null, 0}},
      {"CCO", "Nof_Frags", {KV_Null, 0}},        // the bound chemical is no pattern
      {"CC.O.[Na+]", "Nof_Molecules", {KV_Int, 3}},
      {"CCO", "Nof_Atoms", {KV_Int, 3}},
      {"CCCC", "Nof_RotB", {KV_Real, 1}},
      {"CC(=O)C", "Nof_HBA", {KV_Int, 2}},       // the sp2 oxygen's two pairs
      {"COC", "Nof_HBA", {KV_Int, 1}},
      {"OCCN", "Nof_HBD", {KV_Int, 3}},          // hydroxyl 1 + amine 2
      {"CC(=O)[O-]", "Nof_HBD", {KV_Int, 0}},
      {"C[C@H](N)O", "Nof_Chirals", {KV_Int, 1}},
      {"CCO", "Nof_Chirals", {KV_Int, 0}},
      {"CCO", "MolWeight < 50", {KV_Logical, 1}},
      {"CCO", "Nof_HBD >= 1", {KV_Logical, 1}},
      {"CCO", "MolWeight < 50 & Nof_HBD >= 1", {KV_Logical, 1}},
      {"CCCCCCCCCC", "MolWeight < 50 & Nof_HBD >= 1", {KV_Logical, 0}},
      {"CC(=O)OC(=O)C", "Nof_Frags('C=O') * 10 + Nof_Atoms", {KV_Int, 27}},
      {nullptr, "MolWeight", {KV_Real, 0}},
      {nullptr, "Nof_Atoms", {KV_Int, 0}},
      {nullptr, "Nof_Frags('C')", {KV_Int, 0}},
      {nullptr, "Nof_RotB", {KV_Real, 0}},
  };
  for (const Case& k : cases) {
    std::string what = std::string(k.smiles ? k.smiles : "(none)") + ": " + k.expression;
    ChemEval eval;
    // An expression that does not parse ends the test here, because the evaluation below needs a
    // parsed one.
    ASSERT_TRUE(eval.setExpression(k.expression)) << what << ": " << str(eval.errorText);
    // The empty handle stands for no chemical, and its data() is what gets bound. Otherwise c
    // keeps the chemical alive until the binding has been compared below.
    Chemical c = k.smiles ? smiles(k.smiles) : Chemical();
    expectValue(k.want, eval.evalChemical(c.data()), what);
    EXPECT_EQ(c.data(), eval.chemical) << what;  // the binding stays
  }
}

// The stereo code: both marks 3, the first 1, the second 2.
TEST(ChemEval, ChiralCountsByStereoCode) {
  // The molecule has 11 heavy atoms, and the three chosen ones are the carbons that bear fluorine
  // and chlorine.
  Chemical c = smiles("CC(F)(Cl)C(F)(Cl)C(F)(Cl)C");
  // Codes set by hand: atoms 1, 4 and 7 carry codes 3, 1 and 2.
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags &= ~(AT_CHIR_S | AT_CHIR_R);
  // Both bits together form a code of their own, 3; this atom is counted neither under 1 nor under
  // 2.
  c->atom(1).flags |= AT_CHIR_S | AT_CHIR_R;
  c->atom(4).flags |= AT_CHIR_S;
  c->atom(7).flags |= AT_CHIR_R;
  // Without an argument, or with empty parentheses, an atom of any nonzero code counts. A number
  // asks for exactly that code, and 0 is a code like the others: 11 atoms less the 3 marked ones
  // gives 8.
  struct Case {
    const char* expression;
    int count;
  } cases[] = {{"Nof_Chirals", 3}, {"Nof_Chirals()", 3}, {"Nof_Chirals(3)", 1},
               {"Nof_Chirals(1)", 1}, {"Nof_Chirals(2)", 1}, {"Nof_Chirals(0)", 8}};
  for (const Case& k : cases) {
    ChemEval eval;
    ASSERT_TRUE(eval.setExpression(k.expression)) << k.expression << ": " << str(eval.errorText);
    EXPECT_EQ(k.count, eval.evalChemical(c.data()).toInt()) << k.expression;
  }
}

// Folding at parse time would freeze a count of the empty chemical.
TEST(ChemEval, OneParseServesEveryChemical) {
  ChemEval eval;
  ASSERT_TRUE(eval.setExpression("Nof_Frags('C=O')")) << str(eval.errorText);
  // Neighbouring rows expect different counts (2, 1, 0, 2), so a count kept from the previous
  // chemical would show at once.
  struct Case {
    const char* smiles;
    int count;
  } cases[] = {{"CC(=O)OC(=O)C", 2}, {"CC(=O)C", 1}, {"CCO", 0}, {"O=CC=O", 2}};
  for (const Case& k : cases) {
    Chemical c = smiles(k.smiles);
    EXPECT_EQ(k.count, eval.evalChemical(c.data()).toInt()) << k.smiles;
  }
}

// An R-group name gives 200 plus its number and sets the type to KV_Chemical; leading zeros are
// accepted, so R05 gives 205. A function gives its place in the name list, and an unknown name
// gives -2. Signs must be refused: R-195 read as a number would give 200 - 195 = 5, which lies
// among the function identifiers.
TEST(ChemEval, NameLookup) {
  struct Case {
    const char* name;
    int id;
    KivVariantType type;  // after a call that starts with KV_Date
  } cases[] = {
      {"R12", 212, KV_Chemical},  {"R1", 201, KV_Chemical},  {"R05", 205, KV_Chemical},
      {"R0", -2, KV_Date},        {"Rx", -2, KV_Date},       {"R", -2, KV_Date},
      {"R1x", -2, KV_Date},       {"R-195", -2, KV_Date},    {"R+5", -2, KV_Date},
      {"r1", -2, KV_Date},        {"MolWeight", 0, KV_Date}, {"Nof_Frags", 7, KV_Date},
      {"molweight", -2, KV_Date}, {"", -2, KV_Date},         {"R99999999999", KivEval::IndexTooLarge, KV_Date},
  };
  ChemEval eval;
  for (const Case& k : cases) {
    // KV_Date is a type no row expects to be set, so finding it afterwards shows that the lookup
    // left the type alone. It is reset for each row, as the call takes the variable by reference.
    KivVariantType type = KV_Date;
    EXPECT_EQ(k.id, eval.funcHash(KivString(k.name), 0, type)) << k.name;
    EXPECT_EQ(int(k.type), int(type)) << k.name;
  }
}

TEST(ChemEval, SupportedNamesEndWithTheRGroups) {
  const char* const names[] = {"MolWeight", "Nof_Molecules", "Nof_Chirals", "Nof_RotB",
                               "Nof_HBA",   "Nof_HBD",       "Nof_Atoms",   "Nof_Frags"};
  ChemEval eval;
  KivStringVector got = eval.supportedFunctions();
  // Before any R-groups are set the list holds just the eight functions. The size is asserted
  // because the loop indexes up to 7.
  ASSERT_EQ(8, got.size());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(names[i], str(got[i])) << i;
  GVector<Chemical> values;
  values.append(smiles("c1ccccc1"));
  values.append(smiles("CO"));
  // Setting two values adds two names after the functions, so the functions keep their positions.
  eval.setRGroups(values);
  got = eval.supportedFunctions();
  ASSERT_EQ(10, got.size());
  EXPECT_EQ("R1", str(got[8]));
  EXPECT_EQ("R2", str(got[9]));
}

// Names count from 1 and values from 0: R1 is values[0]. R4 and R12 lie beyond the three values
// but still parse, and evaluate to Null.
TEST(ChemEval, RGroupNamesGiveTheirValues) {
  GVector<Chemical> values;
  values.append(smiles("c1ccccc1"));
  values.append(smiles("CO"));
  values.append(smiles("CCN"));
  struct Case {
    const char* expression;
    // The pointers belong to the chemicals in values, which must outlive the table.
    const ChemicalData* value;  // null: a Null result
  } cases[] = {{"R1", values[0].data()}, {"R2()", values[1].data()}, {"R3", values[2].data()},
               {"R4", nullptr},          {"R12", nullptr}};
  // The product is bound as the chemical but is none of the R-group values, so an R name that fell
  // back to the bound chemical would be noticed.
  Chemical product = smiles("c1ccccc1CO");
  for (const Case& k : cases) {
    ChemEval eval;
    eval.setRGroups(values);
    ASSERT_TRUE(eval.setExpression(k.expression)) << k.expression << ": " << str(eval.errorText);
    KivVariant v = eval.evalChemical(product.data());
    if (!k.value) {
      EXPECT_TRUE(v.isNull()) << k.expression;
      continue;
    }
    ASSERT_EQ(int(KV_Chemical), int(v.type())) << k.expression;
    // Comparing addresses shows that the result refers to the very chemical that was set, not to
    // an equal copy.
    EXPECT_EQ(k.value, v.toChemical().data()) << k.expression;
  }
  // The counts read an R-group value given as their argument.
  struct Read {
    // With an argument a function reads that R-group value, and without one the bound product.
    // Nof_Atoms(R1) is 6 for benzene while plain Nof_Atoms is 8, and Nof_RotB is 1 on the product
    // but 0 on R3.
    const char* expression;
    double value;
  } reads[] = {{"MolWeight(R2)", 32.0262}, {"Nof_Atoms(R1)", 6}, {"Nof_Atoms", 8},
               {"Nof_HBD(R3)", 2},         {"Nof_RotB", 1},     {"Nof_RotB(R3)", 0},
               {"Nof_Chirals(R1)", 0}};
  for (const Read& k : reads) {
    ChemEval eval;
    eval.setRGroups(values);
    ASSERT_TRUE(eval.setExpression(k.expression)) << k.expression << ": " << str(eval.errorText);
    // Integers and reals are both compared as reals here, so one column serves them; the types are
    // not checked.
    EXPECT_NEAR(k.value, eval.evalChemical(product.data()).toReal(), 5e-5) << k.expression;
  }
  // The values feed the registry's functions: a benzene R1, a chain R2.
  ChemEval eval;
  eval.setRGroups(values);
  // The three comparisons are joined by &, so a wrong value in any one makes the whole false. The
  // first two read R-group values, the last the bound product.
  ASSERT_TRUE(eval.setExpression("Nof_Rings(R1) == 1 & Nof_Rings(R2) == 0 & Nof_Atoms == 8")) << str(eval.errorText);
  EXPECT_TRUE(eval.evalChemical(product.data()).toBool());
}

// The name is refused at parse time, before any chemical is bound. The message must give the
// offending name and the supported names joined by commas.
TEST(ChemEval, UnknownNamesAreRefusedWithTheList) {
  ChemEval eval;
  EXPECT_FALSE(eval.setExpression("Weight > 3"));
  std::string error = str(eval.errorText);
  EXPECT_NE(std::string::npos, error.find("unknown identifier 'Weight'")) << error;
  EXPECT_NE(std::string::npos, error.find("MolWeight,Nof_Molecules")) << error;
}

TEST(ChemEval, DefaultArgumentIsTheBoundChemical) {
  ChemEval eval;
  KivVariant none = eval.defaultArgument();
  // With nothing bound the argument is still of type KV_Chemical and holds a null chemical; it is
  // not a Null value.
  ASSERT_EQ(int(KV_Chemical), int(none.type()));
  EXPECT_TRUE(none.toChemical().isNull());
  Chemical c = smiles("CCO");
  // The field is set directly, as this test does no evaluation that would bind a chemical.
  eval.chemical = c.data();
  // The count is taken after the binding, so a difference at the end can come only from the value
  // made in the block below. The block ends that value's life before the count is read again.
  int before = c->refCount;
  {
    KivVariant bound = eval.defaultArgument();
    EXPECT_EQ(c.data(), bound.toChemical().data());
  }
  EXPECT_EQ(before, c->refCount);  // the value let go of its reference
}

// ---- atom functions ----

struct AtomCase {
  const char* smiles;
  // The index counts from 0 in SMILES order, with unbracketed hydrogens not counted as atoms: in
  // CC(=O)C the oxygen is atom 2.
  int atom;
  const char* expression;
  Want want;
};

// The array arrives as a pointer and has lost its length, hence n. A failed ASSERT ends the run,
// so later rows are then not tried.
void runAtomCases(const AtomCase* cases, int n) {
  for (int i = 0; i < n; ++i) {
    const AtomCase& k = cases[i];
    std::string what = std::string(k.smiles) + " atom " + std::to_string(k.atom) + ": " + k.expression;
    Chemical c = smiles(k.smiles);
    // The index is checked before c->atom() is called with it below.
    ASSERT_LT(k.atom, c->nAtoms()) << what;
    AtomChemEval eval;
    ASSERT_TRUE(eval.setExpression(k.expression)) << what << ": " << str(eval.errorText);
    // The atom pointer points into c, so the chemical must live through the evaluation.
    expectValue(k.want, eval.evalAtom(&c->atom(k.atom), c.data()), what);
  }
}

// HBA answers 1 for the carbonyl oxygen where HBA_lpair counts its two pairs. HBD_lpair counts
// hydrogens: 2 on the amine nitrogen and 3 on the charged one. Atoms that do not qualify give an
// integer 0, not Null.
TEST(AtomChemEval, AcceptorsAndDonors) {
  const AtomCase cases[] = {
      {"CC(=O)C", 2, "HBA_lpair", {KV_Int, 2}},   // sp2 carbonyl oxygen, one neighbour
      {"COC", 1, "HBA_lpair", {KV_Int, 1}},       // ether oxygen, sp3, two neighbours
      {"CN(C)C", 1, "HBA_lpair", {KV_Int, 1}},    // sp3 nitrogen, three neighbours
      {"CC#N", 2, "HBA_lpair", {KV_Int, 1}},      // sp nitrogen
      {"CC(=O)C", 1, "HBA_lpair", {KV_Int, 0}},   // carbon: no acceptor
      {"CC(=O)C", 2, "HBA", {KV_Int, 1}},
      {"CC(=O)C", 0, "HBA", {KV_Int, 0}},
      {"C[N+](C)(C)C", 1, "HBA", {KV_Int, 0}},    // four neighbours
      {"CSC", 1, "HBA", {KV_Int, 1}},
      {"CCO", 2, "HBD", {KV_Int, 1}},
      {"CCO", 2, "HBD_lpair", {KV_Int, 1}},
      {"CN", 1, "HBD_lpair", {KV_Int, 2}},
      {"CC(=O)[O-]", 3, "HBD", {KV_Int, 0}},
      {"C", 0, "HBD", {KV_Int, 0}},               // carbon hydrogens give no donor
      {"C[NH3+]", 1, "HBD_lpair", {KV_Int, 3}},
  };
  runAtomCases(cases, int(sizeof cases / sizeof cases[0]));
}

// The isotope row shifts the table's average by whole mass units: carbon's 12.01115 becomes
// 13.01115 for 13C. AtomNum is the atom's index plus one, so atom 2 gives 3, while Code is the
// element number, 8 for that same oxygen.
TEST(AtomChemEval, AtomProperties) {
  const AtomCase cases[] = {
      {"C", 0, "Mass", {KV_Real, 12.01115}},  // the table's average, not 12.0
      {"[13CH4]", 0, "Mass", {KV_Real, 13.01115}},
      {"CO", 1, "NofHydrogens", {KV_Int, 1}},
      {"C", 0, "NofHydrogens", {KV_Int, 4}},
      {"CC(C)O", 1, "NofHeavyBonds", {KV_Int, 3}},
      {"CCO", 2, "Code", {KV_Int, 8}},
      {"CCl", 1, "IsOrganic", {KV_Logical, 1}},
      {"C[Se]C", 1, "IsOrganic", {KV_Logical, 1}},
      {"[Na+].[Cl-]", 0, "IsOrganic", {KV_Logical, 0}},
      {"CC(=O)C", 2, "Hyb", {KV_Int, 2}},
      {"CC(=O)C", 0, "Hyb", {KV_Int, 3}},
      {"CC#N", 1, "Hyb", {KV_Int, 1}},
      {"C", 0, "Valency", {KV_Int, 4}},
      {"CCO", 2, "AtomNum", {KV_Int, 3}},
      {"c1ccccc1", 3, "Aromatic", {KV_Logical, 1}},
      {"C1CCCCC1", 3, "Aromatic", {KV_Logical, 0}},
      {"CCO", 1, "nRng", {KV_Int, 0}},
      {"C1CCCCC1", 0, "nRng", {KV_Int, 1}},
      {"c1ccc2ccccc2c1", 3, "nRng", {KV_Int, 2}},  // the fusion atom
      {"c1ccc2ccccc2c1", 3, "Nof(AtomRings) == 2", {KV_Logical, 1}},
      {"CCO", 1, "Nof(AtomRings) == 0", {KV_Logical, 1}},
      {"C[C@H](N)O", 1, "Chiral > 0", {KV_Logical, 1}},
      {"CCO", 1, "Chiral", {KV_Int, 0}},
      {"CCO", 1, "isAPO", {KV_Logical, 0}},
      {"CCO", 2, "Mass > 15 & HBD == 1 & NofHeavyBonds == 1", {KV_Logical, 1}},
  };
  runAtomCases(cases, int(sizeof cases / sizeof cases[0]));
}

// Fields that SMILES does not set: colour, stereo marks, the
// attachment-point mark, R-group labels.
TEST(AtomChemEval, FieldsSetByHand) {
  Chemical c = smiles("CCl");
  // A reference into the chemical: what a row writes through it is what the evaluator reads from
  // c.
  S_KIV_AT& a = c->atom(0);
  // Colour is 1 from 65533 up and 0 for the lower values tried. Ring sizes are packed one to a
  // byte, and counting stops at a zero byte: 0x06050403 gives 4, but 0x06000005 gives 1 although
  // two bytes are set.
  struct Case {
    const char* what;
    void (*set)(S_KIV_AT&);
    const char* expression;
    Want want;
  } cases[] = {
      {"colour 0", [](S_KIV_AT& x) { x.tolerance = 0; }, "Color", {KV_Int, 0}},
      {"colour 65532", [](S_KIV_AT& x) { x.tolerance = 65532; }, "Color", {KV_Int, 0}},
      {"colour 65533", [](S_KIV_AT& x) { x.tolerance = 65533; }, "Color", {KV_Int, 1}},
      {"colour 65535", [](S_KIV_AT& x) { x.tolerance = 65535; }, "Color", {KV_Int, 1}},
      {"both marks", [](S_KIV_AT& x) { x.flags |= AT_CHIR_S | AT_CHIR_R; }, "Chiral", {KV_Int, 3}},
      {"first mark", [](S_KIV_AT& x) { x.flags = (x.flags & ~AT_CHIR_R) | AT_CHIR_S; }, "Chiral", {KV_Int, 1}},
      {"second mark", [](S_KIV_AT& x) { x.flags = (x.flags & ~AT_CHIR_S) | AT_CHIR_R; }, "Chiral", {KV_Int, 2}},
      {"attachment mark", [](S_KIV_AT& x) { x.flags |= AT_APO; }, "isAPO", {KV_Logical, 1}},
      {"four rings", [](S_KIV_AT& x) { x.ringSizes = 0x06050403u; }, "nRng", {KV_Int, 4}},
      {"gap in the rings", [](S_KIV_AT& x) { x.ringSizes = 0x06000005u; }, "nRng", {KV_Int, 1}},
  };
  // The rows change the same atom one after another and nothing is restored between them. That is
  // why "first mark" and "second mark" clear the other bit: without it the code would stay 3 after
  // "both marks". Keep this in mind when rows are moved.
  for (const Case& k : cases) {
    k.set(a);
    AtomChemEval eval;
    ASSERT_TRUE(eval.setExpression(k.expression)) << k.what << ": " << str(eval.errorText);
    expectValue(k.want, eval.evalAtom(&a, c.data()), k.what);
  }
}

TEST(AtomChemEval, Names) {
  Chemical c = smiles("CCl");
  AtomChemEval eval;
  ASSERT_TRUE(eval.setExpression("Name")) << str(eval.errorText);
  EXPECT_EQ("C", str(eval.evalAtom(&c->atom(0), c.data()).toString()));
  EXPECT_EQ("Cl", str(eval.evalAtom(&c->atom(1), c.data()).toString()));
  // R-group elements follow each other from EL_R1, so an offset of 2 is R3. The expression is not
  // parsed again, which shows that the name is read from the atom at evaluation.
  c->atom(1).common.element = EL_R1 + 2;
  EXPECT_EQ("R3", str(eval.evalAtom(&c->atom(1), c.data()).toString()));
}

// A missing atom gives Null here, unlike the chemical evaluator, where a missing chemical gives a
// typed zero.
TEST(AtomChemEval, NoAtomGivesNull) {
  AtomChemEval eval;
  ASSERT_TRUE(eval.setExpression("Mass")) << str(eval.errorText);
  EXPECT_TRUE(eval.evalAtom(nullptr, nullptr).isNull());
}

// Names are case-sensitive, and those of the chemical evaluator, R-groups included, are unknown
// here. An unknown name sets the type to KV_Null, where the chemical evaluator leaves it
// unchanged; a known name leaves it alone in these rows.
TEST(AtomChemEval, NameLookupAndList) {
  AtomChemEval eval;
  KivStringVector names = eval.supportedFunctions();
  // Asserted because the last name is read at index 18 below.
  ASSERT_EQ(19, names.size());
  EXPECT_EQ("Mass", str(names[0]));
  EXPECT_EQ("HBD_lpair", str(names[18]));
  struct Case {
    const char* name;
    int id;
    KivVariantType type;
  } cases[] = {{"Mass", 0, KV_Date}, {"Color", 4, KV_Date}, {"HBA_lpair", 17, KV_Date},
               {"mass", -2, KV_Null}, {"R1", -2, KV_Null}, {"MolWeight", -2, KV_Null}};
  for (const Case& k : cases) {
    KivVariantType type = KV_Date;
    EXPECT_EQ(k.id, eval.funcHash(KivString(k.name), 0, type)) << k.name;
    EXPECT_EQ(int(k.type), int(type)) << k.name;
  }
}

}  // namespace chemeval_test
