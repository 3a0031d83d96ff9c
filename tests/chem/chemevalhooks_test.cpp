// Tests of the chemistry table that the chemistry layer installs for the
// evaluator's built-in functions: installed with the types, the values a
// chemical gives while the structure model holds no atoms, and reactions.
#include "chem/chemevalhooks.h"

#include <gtest/gtest.h>

#include "base/kivevalfuncs.h"
#include "base/kivevalhooks.h"
#include "base/kivvariantvector.h"
#include "chem/model/chemdata.h"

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
