// Tests of atom typing by ordered SMARTS tables: the MMFF94 table on small
// molecules (first fitting row decides, rows without SMARTS never fit,
// explicit hydrogens typed, implicit ones not), a caller's pattern list
// without a table, and tables with unreadable or empty rows.
#include "chem/model/customtypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/model/chemdata.h"

namespace customtypes_test {

Chemical smiles(const char* text) {
  Chemical c(KivString(text), nullptr);
  EXPECT_FALSE(c.isNull()) << text;
  return c;
}

std::vector<int> values(const NumVector<int>& v) {
  std::vector<int> out;
  for (int i = 0; i < v.size(); ++i) out.push_back(v[i]);
  return out;
}

TEST(CustomTypes, MmffTable) {
  struct Case {
    const char* smiles;
    std::vector<int> types;
  };
  const Case cases[] = {
      // The carbonyl carbon takes 2: "[C;X3;^2]" comes before "[C;X3]=O".
      {"CC(C)=O", {1, 2, 1, 7}},
      // No row with SMARTS fits an ion.
      {"[Na+]", {-1}},
      {"[Na+].[Cl-]", {-1, 12}},
      // An explicit hydrogen on oxygen; the implicit ones get no entry.
      {"[H]OC", {21, 6, 1}},
      {"[H]C", {5, 1}},
      // The carbonyl oxygen of an acid: "=CO" before "=C-*".
      {"CC(=O)O", {1, 2, 7, 6}},
      // Every trivalent nitrogen is "[N;X3]" before the nitro rows.
      {"CN(=O)=O", {1, 8, 7, 7}},
      {"c1ccccc1", {37, 37, 37, 37, 37, 37}},
      {"c1cc[nH]c1", {37, 37, 37, 39, 37}},
      {"c1ccncc1", {37, 37, 37, 38, 37, 37}},
      // No row with SMARTS fits a nitrile carbon; a phosphoryl oxygen is the
      // generic "[O;X1]".
      {"CC#N", {1, -1, 42}},
      {"CSC", {1, 15, 1}},
      {"CS(C)(=O)=O", {1, 18, 1, 7, 7}},
      {"OP(O)(O)=O", {6, 25, 6, 6, 32}},
      {"FC(Cl)(Br)I", {11, 1, 12, 13, 14}},
      {"C[Si](C)(C)C", {1, 19, 1, 1, 1}},
  };
  for (const Case& k : cases) {
    Chemical c = smiles(k.smiles);
    NumVector<int> out;
    c->assignMMFF(out);
    EXPECT_EQ(k.types, values(out)) << k.smiles;
  }
}

TEST(CustomTypes, TableShape) {
  int rows = 0, withSmarts = 0;
  for (const S_CUSTOM_TYPE* r = mmff_types; r->smarts; ++r) {
    ++rows;
    if (*r->smarts) ++withSmarts;
    EXPECT_TRUE(r->name && *r->name) << rows;
  }
  EXPECT_EQ(kMmffTypeRows, rows);
  EXPECT_EQ(109, withSmarts);
  EXPECT_STREQ("CR", mmff_types[0].name);
}

TEST(CustomTypes, PatternsWithoutTable) {
  GVector<Chemical> patterns;
  patterns.append(Chemical());  // a null pattern never fits
  patterns.append(smiles("O=C"));
  patterns.append(smiles("[#8]"));
  patterns.append(smiles("C"));
  NumVector<int> out;
  Chemical c = smiles("CC(=O)OCN");
  c->assignCustomTypes(patterns, nullptr, out);
  // The carbonyl oxygen fits "O=C" first, the ether oxygen only "[#8]".
  EXPECT_EQ(std::vector<int>({4, 4, 2, 3, 4, 0}), values(out));

  // A bracket hydrogen count is a query on the first atom too, and the
  // caller's pattern is left as it was for the next call.
  GVector<Chemical> pyrrole;
  pyrrole.append(smiles("[nH1]"));
  for (int round = 0; round < 2; ++round) {
    Chemical pyridine = smiles("c1ccncc1"), pyrroleRing = smiles("c1cc[nH]c1");
    pyridine->assignCustomTypes(pyrrole, nullptr, out);
    EXPECT_EQ(std::vector<int>(6, 0), values(out)) << round;
    pyrroleRing->assignCustomTypes(pyrrole, nullptr, out);
    EXPECT_EQ(std::vector<int>({0, 0, 0, 1, 0}), values(out)) << round;
  }

  GVector<Chemical> none;
  c->assignCustomTypes(none, nullptr, out);
  EXPECT_EQ(std::vector<int>(6, 0), values(out));
}

TEST(CustomTypes, EmptyAndUnreadableRows) {
  const S_CUSTOM_TYPE table[] = {
      {"", "EMPTY", 50, "never fits"},
      {"[C;", "BAD", 51, "does not parse"},
      {"[O]C=O", "ACID", 52, ""},
      {"O", "O", 53, ""},
      {nullptr, nullptr, 0, nullptr},
  };
  Chemical c = smiles("OC(=O)CO");
  NumVector<int> out;
  c->assignCustomTypes(table, out);
  // The carbonyl oxygen has no second oxygen on its carbon: "O" decides.
  EXPECT_EQ(std::vector<int>({52, -1, 53, -1, 53}), values(out));

  // Without atoms the result is empty; a null table types nothing.
  Chemical empty(new ChemicalData());
  out = NumVector<int>(3, 7);
  empty->assignMMFF(out);
  EXPECT_EQ(0, out.size());
  c->assignCustomTypes(static_cast<const S_CUSTOM_TYPE*>(nullptr), out);
  EXPECT_EQ(std::vector<int>(5, 0), values(out));
}

}  // namespace customtypes_test
