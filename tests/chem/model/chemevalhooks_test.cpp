// Tests of the chemistry table that the chemistry layer installs for the
// evaluator's built-in functions: installed with the types, the answers a
// chemical gives from its records, and reactions.
#include "chem/model/chemevalhooks.h"

#include <gtest/gtest.h>

#include "base/eval/kivevalfuncs.h"
#include "base/eval/kivevalhooks.h"
#include "base/values/kivvariantvector.h"
#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace chemevalhooks_test {

KivVariantVector one(const KivVariant& v) { return KivVariantVector(1, v); }

TEST(ChemEvalHooks, InstalledWithTheChemicalTypes) {
  ASSERT_NE(nullptr, kivEvalChemHooks());
  EXPECT_TRUE(chemInstallEvalHooks());
  EXPECT_NE(nullptr, kivEvalChemHooks());
}

TEST(ChemEvalHooks, ChemicalWithoutAtomsAnswersWhatItHas) {
  KivVariant x((Chemical(new ChemicalData)));
  FuncMessageIO io;
  EXPECT_EQ(0.0, ef_MolWeight(one(x), io).toReal());
  EXPECT_EQ(KivString(""), ef_MolFormula(one(x), io).toString());
  EXPECT_EQ(0, ef_Nof_Atoms(one(x), io).toInt());
  EXPECT_EQ(0, ef_Nof_HBA(one(x), io).toInt());
  EXPECT_EQ(0, ef_Nof_Rings(one(x), io).toInt());
  // ChemicalData's SMILES writer is not there yet: its null text.
  EXPECT_TRUE(ef_Smiles(one(x), io).stringRef().isNull());
  EXPECT_EQ(0, io.messages.size());
}

TEST(ChemEvalHooks, CountsAndAtomAnswersComeFromTheRecords) {
  // Acetate: C0 (methyl), C1, O2 double-bonded, O3 charged.
  Chemical c = chemFrom({EL_C, EL_C, EL_O, EL_O},
                        {{0, 1, BT_SINGLE}, {1, 2, BT_DOUBLE}, {1, 3, BT_SINGLE}});
  c->atom(3).common.charge = -12;
  c->atom(1).hyb = 2;
  GVector<uint16_t> ring(3, 0);
  c->rings.append(ring);
  const KivEvalChemHooks* h = kivEvalChemHooks();
  const void* p = &c;
  EXPECT_EQ(4, h->nofAtoms(p));
  EXPECT_EQ(3, h->nofBonds(p));
  EXPECT_EQ(EL_O, h->element(p, 2));
  EXPECT_EQ(3, h->neighbours(p, 1));
  EXPECT_EQ(1, h->neighbours(p, 3));
  EXPECT_EQ(-1, h->charge(p, 3));
  EXPECT_EQ(0, h->charge(p, 2));
  EXPECT_EQ(2, h->hybridisation(p, 1));
  EXPECT_EQ(3, h->hydrogens(p, 0, false));
  EXPECT_EQ(0, h->hydrogens(p, 3, true));
  // C2H3O2, monoisotopic.
  EXPECT_NEAR(59.0133, h->weight(p), 1e-3);
  EXPECT_EQ(KivString("C2H3O2"), h->formula(p));
  EXPECT_EQ(1, h->nofRings(p));
  EXPECT_EQ(3, h->ringSize(p, 0));
  // Indices outside the records answer nothing rather than reading past them.
  EXPECT_EQ(0, h->element(p, 4));
  EXPECT_EQ(0, h->element(p, -1));
  EXPECT_EQ(0, h->neighbours(p, 99));
  EXPECT_EQ(0, h->ringSize(p, 1));
  EXPECT_FALSE(h->isRotb(p, 3));
  FuncMessageIO io;
  EXPECT_EQ(4, ef_Nof_Atoms(one(KivVariant(c)), io).toInt());
  EXPECT_EQ(3, ef_Max_Ring_Size(one(KivVariant(c)), io).toInt());
}

TEST(ChemEvalHooks, DescriptorsOfSmilesTexts) {
  typedef KivVariant (*Descriptor)(const KivVariantVector&, FuncMessageIO&);
  struct Case {
    Descriptor f;
    const char* name;
    const char* smiles;
    int value;
  } cases[] = {
      {ef_Nof_Rings, "Nof_Rings", "c1ccc2ccccc2c1", 2},
      {ef_Nof_Atoms, "Nof_Atoms", "c1ccc2ccccc2c1", 10},
      {ef_Max_Ring_Size, "Max_Ring_Size", "C1CCCCCCCCCCC1", 12},
      {ef_Max_Fused_Rings, "Max_Fused_Rings", "c1ccc2cc3ccccc3cc2c1", 3},
      {ef_Max_Fused_Rings, "Max_Fused_Rings", "C1CCC2(CC1)CCCC2", 1},  // spiro: not fused
      {ef_Min_Ring_Size, "Min_Ring_Size", "C1CCCCCCCCCCC1C1CCC1", 4},
      {ef_Nof_Molecules, "Nof_Molecules", "[Na+].CC(=O)[O-]", 2},
      {ef_Nof_RotB, "Nof_RotB", "c1ccccc1-c1ccccc1", 1},
      {ef_Nof_RotB, "Nof_RotB", "CCCC", 1},  // bonds to terminal atoms do not count
      {ef_Nof_Atoms, "Nof_Atoms", "C1CC", 0},  // does not parse
      {ef_Nof_Rings, "Nof_Rings", "C1CC", 0},
      {ef_Nof_Atoms, "Nof_Atoms", "[#200]", 0},  // no such element
      {ef_Nof_Molecules, "Nof_Molecules", "[#200]", 0},
      {ef_Nof_HBD, "Nof_HBD", "CCO", 1},
  };
  for (const Case& c : cases) {
    FuncMessageIO io;
    EXPECT_EQ(c.value, c.f(one(KivVariant(c.smiles)), io).toInt()) << c.name << " " << c.smiles;
    // A text that is no chemical counts 0 and is not an error.
    EXPECT_EQ(io.messages.size(), 0) << c.name << " " << c.smiles;
  }
  // Atoms of one element or class, with the second argument.
  FuncMessageIO io;
  KivVariantVector args(1, KivVariant("OCC(=O)NCl"));
  args.append(KivVariant("O"));
  EXPECT_EQ(2, ef_Nof_Atoms(args, io).toInt());
  args.r(1) = KivVariant("X");
  EXPECT_EQ(1, ef_Nof_Atoms(args, io).toInt());
}

// MolFormula writes one formula per fragment, in fragment order.
TEST(ChemEvalHooks, FormulaOfSmilesTexts) {
  const struct {
    const char* smiles;
    const char* formula;
  } cases[] = {
      {"OCC", "C2H6O"},
      {"[Na+].[Cl-]", "Na.Cl"},
      {"[Na+].CC(=O)[O-]", "C2H3O2.Na"},
      {"[2H]O[2H]", "D2O"},
      {"C1CC", ""},  // does not parse
  };
  for (const auto& k : cases) {
    FuncMessageIO io;
    EXPECT_EQ(KivString(k.formula), ef_MolFormula(one(KivVariant(k.smiles)), io).toString())
        << k.smiles;
  }
}

// Stereo centres by the code the keyword gives (left 1, right 2, racemic 3,
// any -1); inverting every at-sign swaps left and right.
TEST(ChemEvalHooks, ChiralCentresByLabel) {
  struct Case {
    const char* smiles;
    int left, right, racemic, any;
  } cases[] = {
      {"N[C@@H](C)C(=O)O", 1, 0, 0, 1},
      {"N[C@H](C)C(=O)O", 0, 1, 0, 1},
      {"NC(C)C(=O)O", 0, 0, 1, 1},
      {"CCO", 0, 0, 0, 0},
      {"C[C@H](O)[C@@H](C)Cl", 1, 1, 0, 2},
      {"C[C@@H](O)[C@H](C)Cl", 1, 1, 0, 2},
  };
  for (const Case& c : cases) {
    const int codes[] = {1, 2, 3, -1};
    const int want[] = {c.left, c.right, c.racemic, c.any};
    for (int k = 0; k < 4; ++k) {
      FuncMessageIO io;
      KivVariantVector args(1, KivVariant(c.smiles));
      args.append(KivVariant(codes[k]));
      EXPECT_EQ(want[k], ef_Nof_Chirals(args, io).toInt()) << c.smiles << " code " << codes[k];
    }
  }
}

TEST(ChemEvalHooks, EmptyValuesAreNoChemical) {
  FuncMessageIO io;
  EXPECT_TRUE(ef_IupacName(one(KivVariant(Chemical())), io).stringRef().isNull());
  EXPECT_TRUE(ef_Smiles(one(KivVariant("not a molecule")), io).stringRef().isNull());
  EXPECT_EQ(0, ef_Nof_Molecules(one(KivVariant(3)), io).toInt());
}

TEST(ChemEvalHooks, ReactionSmilesForAReactionWithComponents) {
  Reaction r;
  r.reactants.append(Chemical(new ChemicalData));
  r.products.append(Chemical(new ChemicalData));
  FuncMessageIO io;
  EXPECT_EQ(KivString(">>"), ef_Smiles(one(KivVariant(r)), io).toString());
  Reaction empty;
  KivString text("unchanged");
  EXPECT_FALSE(kivEvalChemHooks()->reactionSmiles(KivVariant(empty), 1284, &text));
  EXPECT_EQ(KivString("unchanged"), text);
}

}  // namespace chemevalhooks_test
