// Tests of library enumeration over chemical arrays: one scaffold with
// R-group positions and its substituent arrays drive the counts, the
// order, the combination number, simple mode, the split of substituents
// with two attachment points, table rows without attachment points
// (highlighted and skipped), the scaffold's own definitions, the filter
// expression, and the memory limit sending the products to a file.
#include "chem/shell/rgroupenum.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivvariantvector.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"
#include "engine/shell/interp/tablecols.h"  // findParrayColumn
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"
#include "tests/engine/io/read/chemtablefixture.h"

namespace rgroupenum_test {

// Expected and actual products both go through this conversion, so the tests compare like with
// like. The chemical stays the caller's; the C string that comes back is released here with free.
std::string uniqueOf(ChemicalData* c) {
  char* s = chemical_as_smiles(c, true, false);
  // A null text becomes an empty string, because std::string must not be built from a null
  // pointer.
  std::string r = s ? s : "";
  free(s);
  return r;
}

// Parses the text, converts it with the overload above and frees the temporary chemical, so the
// caller gets a plain string and owns nothing else.
std::string uniqueOf(const char* smiles) {
  ChemicalData* c = chemical_from_smiles(smiles, nullptr, 0);
  std::string r = uniqueOf(c);
  free_chemical(c);
  return r;
}

// The order of the texts is kept, so comparing two such vectors checks the order of the products
// as well as their structures.
std::vector<std::string> uniquesOf(std::vector<const char*> texts) {
  std::vector<std::string> r;
  for (const char* t : texts) r.push_back(uniqueOf(t));
  return r;
}

std::vector<std::string> uniquesOf(const GVector<Chemical>& products) {
  std::vector<std::string> r;
  for (int i = 0; i < products.size(); ++i) r.push_back(uniqueOf(products[i].data()));
  return r;
}

// Counts flagged atoms and ignores their point numbers (apoMark).
int apoCount(const ChemicalData* c) {
  int n = 0;
  for (int i = 0; i < c->nAtoms(); ++i) n += (c->atom(i).flags & AT_APO) != 0;
  return n;
}

// A plain chemical parray (no table) of SMILES; "name@k,m" marks atoms k
// and m as attachment points, in that order of their point numbers.
struct Subs {
  // Value-initialized, so the fields that the constructor does not set stay zero or null; the
  // terminator that strncpy may leave out is therefore already in the name.
  S_VAPTAY array{};
  // Owns the chemicals, while array.pt points into this vector's buffer. Do not add items after
  // construction, and pass Subs by pointer: a copy would share chemicals that the destructor
  // frees.
  std::vector<ChemicalData*> items;
  Subs(const char* name, std::vector<std::string> texts) {
    for (const std::string& t : texts) {
      // "OCN@2,0" splits at position 3 into the SMILES "OCN" and the atom list "2,0". Without the
      // sign, find gives npos and substr(0, npos) takes the whole text. The first '@' always
      // splits, so SMILES with '@' chirality marks cannot be used here.
      size_t at = t.find('@');
      ChemicalData* c = chemical_from_smiles(t.substr(0, at).c_str(), nullptr, 0);
      if (at != std::string::npos) markApos(c, t.substr(at + 1));
      items.push_back(c);
    }
    std::strncpy(array.name, name, sizeof array.name - 1);
    // Taken after the loop, because push_back may move the buffer while the vector is still
    // growing.
    array.pt = reinterpret_cast<void**>(items.data());
    array.size = int(items.size());
    array.itemKind = PT_MOL;
  }
  ~Subs() {
    for (ChemicalData* c : items) free_chemical(c);
  }
  // Takes zero-based atom indexes separated by commas and numbers the points from 1 in the order
  // written. For "2,0", atom 2 gets mark 1, p moves past the comma to 2, and atom 0 gets mark 2.
  // An empty list marks nothing. The indexes are not checked against the atom count.
  static void markApos(ChemicalData* c, const std::string& atoms) {
    int mark = 1;
    for (size_t p = 0; p < atoms.size();) {
      // atoi stops at the comma, so the number needs no cutting out first.
      int k = std::atoi(atoms.c_str() + p);
      c->atom(k).flags |= AT_APO;
      c->atom(k).apoMark = mark++;
      size_t comma = atoms.find(',', p);
      // With no further comma, p jumps to the end of the text, which ends the loop.
      p = comma == std::string::npos ? atoms.size() : comma + 1;
    }
  }
};

// Runs the enumeration on scaffolds and substituent arrays built in the tests, or on a column of a
// table that the shell has read, and collects the products together with the messages.
class RGroupEnumTest : public chemtablefixture::ChemTableReaderTest {
protected:
  void TearDown() override {
    for (ChemicalData* c : scaffolds) free_chemical(c);
    ChemTableReaderTest::TearDown();
  }
  // The fixture keeps ownership until TearDown, so a test can build a scaffold inside a call's
  // argument list and must not free it.
  ChemicalData* scaffold(const char* smiles) {
    scaffolds.push_back(chemical_from_smiles(smiles, nullptr, 0));
    return scaffolds.back();
  }
  // chemical_rgroup_enumerate with what it printed and reported in said.
  GVector<Chemical> enumerate(long flags, ChemicalData* s, std::vector<Subs*> subs, int maxSize = 0,
                              KivString* file = nullptr, const char* filter = nullptr,
                              long long combination = 0, GVector<GVector<int>>* indexes = nullptr,
                              const GVector<GVector<KivVariantVector>>* columns = nullptr) {
    // A null entry in subs is passed on as a null array pointer, so the other lists keep their
    // positions.
    GVector<S_VAPTAY*> arrays;
    for (Subs* a : subs) arrays.append(a ? &a->array : nullptr);
    GVector<Chemical> out;
    // Both captures must be ended before the next run, since gtest allows one active capture per
    // stream. They are collected right after the call.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    said = shown([&] {
      out = chemical_rgroup_enumerate(flags, s, arrays, columns, indexes, maxSize, file, filter,
                                      combination);
      return 1;
    });
    said += testing::internal::GetCapturedStdout();
    // Error text comes first, then the shell's output, then plain stdout. The streams are joined
    // in this fixed order and not by time, so tests search said for fragments. The next call to
    // this helper replaces the text.
    said = testing::internal::GetCapturedStderr() + testshell::drain(err) + said;
    return out;
  }
  // The table read from SMILES lines, and its chemical column.
  S_VAPTAY* tableColumn(const char* name, const std::string& lines) {
    file(std::string(name) + ".smi", lines);
    run(("read smiles \"" + std::string(name) + ".smi\"\n").c_str());
    S_VATB* t = table(name);
    // EXPECT and not ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value; the null check on the next line handles the failed read.
    EXPECT_NE(t, nullptr) << reported;
    int column = t ? findParrayColumn(t, 1) : -1;
    // The column still belongs to the table, so changes to its chemicals change the table's rows.
    // Null means no table or no such column.
    return column >= 0 ? static_cast<S_VAPTAY*>(t->tb[column]) : nullptr;
  }
  // The row labels of a table, "-" when it has no row extras.
  std::string labels(const char* name) {
    // An unknown table also gives "-". Otherwise the labels are joined without separators, so
    // "010" reads as three rows only while labels have one digit.
    const S_VATB* t = table(name);
    if (!t || !t->rowex) return "-";
    std::string s;
    for (int i = 0; i < t->nRow; ++i) s += std::to_string(static_cast<const S_ROW_EX*>(t->rowex)[i].label);
    return s;
  }
  std::vector<ChemicalData*> scaffolds;
  std::string said;
};

// Counting products from 0, product n takes entry n mod 2 of r1 and entry n div 2 of r2. Product 5
// takes 5 mod 2 = 1 (N) and 5 div 2 = 2 (Cl), which is why indexes[5][1] is 2.
TEST_F(RGroupEnumTest, OdometerOrderWithTheFirstListFastest) {
  Subs r1("r1", {"C", "N"}), r2("r2", {"O", "F", "Cl"});
  GVector<GVector<int>> indexes;
  GVector<Chemical> out =
      enumerate(0, scaffold("[R1]c1ccc([R2])cc1"), {&r1, &r2}, 0, nullptr, nullptr, 0, &indexes);
  EXPECT_EQ(uniquesOf({"Cc1ccc(O)cc1", "Nc1ccc(O)cc1", "Cc1ccc(F)cc1", "Nc1ccc(F)cc1",
                       "Cc1ccc(Cl)cc1", "Nc1ccc(Cl)cc1"}),
            uniquesOf(out));
  ASSERT_EQ(6, indexes.size());
  EXPECT_EQ(1, indexes[1][0]);
  EXPECT_EQ(2, indexes[5][1]);
  EXPECT_NE(said.find(" Enumerating (output size=6)"), std::string::npos) << said;
}

TEST_F(RGroupEnumTest, CombinationNumberTakesOneSubstituentPerList) {
  Subs r1("r1", {"C", "N", "O"}), r2("r2", {"F", "Cl", "Br", "I"}),
      r3("r3", {"CC", "CN", "CO", "CF", "CCl"});
  // Two-atom substituents attach through their first atom in a plain array.
  struct Case {
    // Counted from 1; the helper's default of 0 asks for the whole library of 3 * 4 * 5 = 60. For
    // 60, the last: 59 mod 3 = 2, 19 mod 4 = 3, and 4 in the third list.
    long long combination;
    std::vector<const char*> products;
    std::vector<int> index;
    const char* message;
  } cases[] = {
      // 7 - 1 = 6: 6 mod 3 = 0, (6 div 3) mod 4 = 2, 0.
      {7, {"Cc1cc(Br)cc(CC)c1"}, {0, 2, 0}, nullptr},
      {1, {"Cc1cc(F)cc(CC)c1"}, {0, 0, 0}, nullptr},
      {60, {"Oc1cc(I)cc(CCl)c1"}, {2, 3, 4}, nullptr},
      {61, {}, {}, "combination 61 is beyond the library of 60 compounds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combination);
    GVector<GVector<int>> indexes;
    GVector<Chemical> out = enumerate(0, scaffold("[R1]c1cc([R2])cc([R3])c1"), {&r1, &r2, &r3}, 0,
                                      nullptr, nullptr, c.combination, &indexes);
    EXPECT_EQ(uniquesOf(c.products), uniquesOf(out));
    if (c.message) {
      EXPECT_NE(said.find(c.message), std::string::npos) << said;
      continue;
    }
    ASSERT_EQ(1, indexes.size());
    EXPECT_EQ(c.index, std::vector<int>(indexes[0].begin(), indexes[0].end()));
  }
  // Ties the number to the full order: combination 7 is the product at index 6 of an unrestricted
  // run.
  GVector<Chemical> all = enumerate(0, scaffold("[R1]c1cc([R2])cc([R3])c1"), {&r1, &r2, &r3});
  EXPECT_EQ(60, all.size());
  EXPECT_EQ(uniqueOf("Cc1cc(Br)cc(CC)c1"), uniqueOf(all[6].data()));
}

// Simple mode pairs the k-th entries of the lists instead of crossing them, so lists of three give
// 3 products and not 9. Lists of 3 and 4 entries cannot be paired and give no products.
TEST_F(RGroupEnumTest, SimpleModeNeedsListsOfOneSize) {
  Subs three("a", {"C", "N", "O"}), four("b", {"F", "Cl", "Br", "I"}), other("c", {"F", "Cl", "Br"});
  GVector<Chemical> out = enumerate(RGROUP_SIMPLE, scaffold("[R1]c1ccc([R2])cc1"), {&three, &four});
  EXPECT_EQ(0, out.size());
  EXPECT_NE(said.find("Different size of substituent arrays in 'simple' mode. [3 vs 4]"),
            std::string::npos)
      << said;
  out = enumerate(RGROUP_SIMPLE, scaffold("[R1]c1ccc([R2])cc1"), {&three, &other});
  EXPECT_EQ(uniquesOf({"Cc1ccc(F)cc1", "Nc1ccc(Cl)cc1", "Oc1ccc(Br)cc1"}), uniquesOf(out));
  // A combination number in simple mode names the k-th pair.
  out = enumerate(RGROUP_SIMPLE, scaffold("[R1]c1ccc([R2])cc1"), {&three, &other}, 0, nullptr,
                  nullptr, 2);
  EXPECT_EQ(uniquesOf({"Nc1ccc(Cl)cc1"}), uniquesOf(out));
  // The range follows the mode: 4 would be valid in a crossed library of 9, but only 3 pairs exist
  // here.
  enumerate(RGROUP_SIMPLE, scaffold("[R1]c1ccc([R2])cc1"), {&three, &other}, 0, nullptr, nullptr, 4);
  EXPECT_NE(said.find("combination 4 is beyond the library of 3 compounds"), std::string::npos) << said;
}

TEST_F(RGroupEnumTest, PopulateAposGivesOneEntryPerAttachmentPoint) {
  GVector<Chemical> list;
  for (const char* t : {"OCN", "CC", "CCO"}) list.append(Chemical(chemical_from_smiles(t, nullptr, 0)));
  // The marks are set before the null entry is inserted, because the insertion shifts "CC" from
  // index 1 to 2.
  Subs::markApos(list[0].data(), "2,0");
  Subs::markApos(list[1].data(), "1");
  list.insertAt(1, Chemical());
  // Four entries become five: OCN has two points and is split in two, while the null, the
  // single-point CC and the unmarked CCO stay one entry each. The result equals the new length.
  EXPECT_EQ(5, populateApos(list));
  // OCN: the point numbered 1 (the nitrogen) first, then the oxygen.
  ASSERT_EQ(5, list.size());
  EXPECT_EQ(list[0]->get_apos().size(), 1);
  EXPECT_EQ(EL_N, list[0]->atom(list[0]->get_apo(-1)).element());
  EXPECT_EQ(EL_O, list[1]->atom(list[1]->get_apo(-1)).element());
  EXPECT_TRUE(list[2].isNull());
  EXPECT_EQ(1, apoCount(list[3].data()));
  // An entry without a point is kept as it is, not dropped and not given a point here.
  EXPECT_EQ(0, apoCount(list[4].data()));

  // In a run each entry attaches through its point; the array keeps both.
  Subs two("two", {"OCN@2,0"});
  GVector<Chemical> out = enumerate(0, scaffold("[R1]C1CC1"), {&two});
  EXPECT_EQ(uniquesOf({"OCNC1CC1", "NCOC1CC1"}), uniquesOf(out));
  // The split during the run works on copies, so the chemical in the array still has both marks.
  EXPECT_EQ(2, apoCount(two.items[0]));
}

TEST_F(RGroupEnumTest, TableRowsWithoutAttachmentPointsAreHighlightedAndSkipped) {
  // Row 1 has two points (two entries), row 2 three atoms and none, row 3
  // one atom. The highlighted row is the table's second.
  S_VAPTAY* column = tableColumn("t", "OCN\nCCO\nF\n");
  ASSERT_NE(column, nullptr);
  ChemicalData* first = static_cast<ChemicalData*>(column->pt[0]);
  // Marks the chemical inside the table itself, so the run sees row 1 with two attachment points.
  Subs::markApos(first, "2,0");
  GVector<S_VAPTAY*> arrays;
  arrays.append(column);
  testing::internal::CaptureStderr();
  GVector<Chemical> out;
  said = shown([&] {
    // Called directly because the enumerate helper takes Subs, which build arrays without a table.
    out = chemical_rgroup_enumerate(0, scaffold("[R1]C1CC1"), arrays, nullptr, nullptr, 0,
                                    nullptr, nullptr, 0);
    return 1;
  });
  said += testing::internal::GetCapturedStderr();
  EXPECT_EQ(uniquesOf({"OCNC1CC1", "NCOC1CC1", "FC1CC1"}), uniquesOf(out));
  // The label goes by table row, not by entry: after row 1 is split, CCO is the third entry but
  // still the second row. F needs no mark, as a single atom leaves no choice of attachment.
  EXPECT_EQ("010", labels("t"));
  EXPECT_NE(said.find(" Warning> some R-groups do not have attachement points. 1 number of "
                      "compounds were skipped in the enumeration\n"),
            std::string::npos)
      << said;
  // The same three-atom substituent in a plain array attaches by its first atom.
  Subs loose("loose", {"CCO"});
  out = enumerate(0, scaffold("[R1]C1CC1"), {&loose});
  EXPECT_EQ(uniquesOf({"OCCC1CC1"}), uniquesOf(out));
  EXPECT_EQ(said.find("Warning"), std::string::npos) << said;
}

// The one definition appended to the scaffold serves R1, so r1 is ignored, while R2 still takes
// its list from r2. That leaves 1 * 1 = 1 product, where r1 would have given two.
TEST_F(RGroupEnumTest, ScaffoldDefinitionsTakePrecedence) {
  ChemicalData* s = scaffold("[R1]c1ccc([R2])cc1");
  GVector<Chemical> own;
  own.append(Chemical(chemical_from_smiles("Br", nullptr, 0)));
  s->rgroups.append(own);
  Subs r1("r1", {"C", "N"}), r2("r2", {"O"});
  GVector<Chemical> out = enumerate(0, s, {&r1, &r2});
  EXPECT_EQ(uniquesOf({"Oc1ccc(Br)cc1"}), uniquesOf(out));
}

TEST_F(RGroupEnumTest, FilterExpressions) {
  Subs r1("r1", {"C", "CC", "CCC"}), r2("r2", {"O", "N"});
  struct Case {
    const char* filter;
    // Unfiltered there are 3 * 2 = 6. The products have 8, 9 or 10 heavy atoms for each r2 entry,
    // so "< 10" passes 2 * 2 = 4; hydrogens merely implied by the SMILES do not add to the count.
    // Above 130 only the two propyl products remain, at about 136 and 135.
    int products;
    const char* message;
  } cases[] = {
      {"", 6, nullptr},
      {"Nof_Atoms < 10", 4, nullptr},       // heavy and hydrogen atoms alike
      {"MolWeight > 130", 2, nullptr},
      {"MolWeight > 1000", 0, nullptr},
      {"MolWeight >", 0, "in filter expression: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    GVector<Chemical> out =
        enumerate(0, scaffold("[R1]c1ccc([R2])cc1"), {&r1, &r2}, 0, nullptr, c.filter);
    if (c.message) EXPECT_NE(said.find(c.message), std::string::npos) << said;
    else EXPECT_EQ(c.products, out.size()) << said;
  }
  // A filter that does not compile leaves no file behind.
  setInteger("GUI.enumerationMemoryLimit", 1);
  // Six products exceed the limit of 1 and the name is empty, so a valid filter would create
  // enum1.sdf. Its absence shows that a bad filter stops the run before a file is made.
  KivString name;
  enumerate(0, scaffold("[R1]c1ccc([R2])cc1"), {&r1, &r2}, 0, &name, "MolWeight >");
  EXPECT_NE(0, access((home + "/enum1.sdf").c_str(), F_OK));
}

TEST_F(RGroupEnumTest, LargeRunsGoToANewFileAndWritesAreChecked) {
  Subs r1("r1", {"C", "N"}), r2("r2", {"O", "F"});
  setInteger("GUI.enumerationMemoryLimit", 3);
  file("enum1.sdf", "earlier\n");
  // Passed in empty, it receives the path that the run chose. Since enum1.sdf exists already, that
  // is enum2.sdf.
  KivString name;
  GVector<Chemical> out = enumerate(0, scaffold("[R1]c1ccc([R2])cc1"), {&r1, &r2}, 0, &name);
  std::string path = home + "/enum2.sdf";
  // Products written to a file are not returned as well, so an empty vector does not mean an empty
  // library.
  EXPECT_EQ(0, out.size());
  EXPECT_STREQ(path.c_str(), name.c_str());
  EXPECT_NE(said.find(" Warning> result size 4 exceeds 3 compounds. Setting output to file '" + path +
                      "'\n"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(" Info> 4 number of compounds were written into '" + path + "'\n"),
            std::string::npos)
      << said;
  std::string sd = testshell::readFile(path);
  size_t records = 0;
  // Counts record terminators; each search starts one character past the last hit, so no
  // terminator is counted twice.
  for (size_t p = sd.find("$$$$\n"); p != std::string::npos; p = sd.find("$$$$\n", p + 1)) ++records;
  EXPECT_EQ(4u, records);
  EXPECT_EQ(testshell::readFile(home + "/enum1.sdf"), "earlier\n");

  // Within the limit: in memory; a number limit below it as well.
  setInteger("GUI.enumerationMemoryLimit", 40000);
  EXPECT_EQ(4, enumerate(0, scaffold("[R1]c1ccc([R2])cc1"), {&r1, &r2}).size());
  setInteger("GUI.enumerationMemoryLimit", 3);
  // The library has 4 compounds, but the number limit of 2 is what is compared with the memory
  // limit of 3, so the products stay in memory.
  EXPECT_EQ(2, enumerate(0, scaffold("[R1]c1ccc([R2])cc1"), {&r1, &r2}, 2).size());

  // A given name takes even a small run; a full disk is an error, not a count.
  KivString given("given.sdf");
  out = enumerate(0, scaffold("[R1]c1ccc([R2])cc1"), {&r1, &r2}, 1, &given);
  EXPECT_EQ(0, out.size());
  EXPECT_NE(said.find(" Info> 1 number of compounds were written into 'given.sdf'"), std::string::npos)
      << said;
  // This device opens normally but refuses data with a "no space" error, so the failure comes from
  // writing or closing. The count line must then not appear, since it would report records that
  // were not stored.
  KivString full("/dev/full");
  enumerate(0, scaffold("[R1]c1ccc([R2])cc1"), {&r1, &r2}, 0, &full);
  EXPECT_NE(said.find("[3180] could not write file  /dev/full"), std::string::npos) << said;
  EXPECT_EQ(said.find("were written"), std::string::npos) << said;
}

// The columns are nested as list, then property, then substituent. One property is named after its
// R-group alone (R1); with two, the property's number is added (R11, R12). The values follow the
// substituent's index, so the second product, made with N, gets "amino" and 16.
TEST_F(RGroupEnumTest, DataItemsFromPropertyColumns) {
  auto column = [](std::vector<KivVariant> values) {
    KivVariantVector v;
    for (const KivVariant& x : values) v.append(x);
    return v;
  };
  KivVariantVector names = column({KivVariant(KivString("methyl")), KivVariant(KivString("amino"))});
  KivVariantVector weights = column({KivVariant(15), KivVariant(16)});
  struct Case {
    int nColumns;
    std::vector<const char*> items;  // in the second record
  } cases[] = {
      {1, {">  <R1>\namino\n"}},
      {2, {">  <R11>\namino\n", ">  <R12>\n16\n"}},
  };
  Subs r1("r1", {"C", "N"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nColumns);
    GVector<KivVariantVector> r1Columns;
    r1Columns.append(names);
    if (c.nColumns == 2) r1Columns.append(weights);
    GVector<GVector<KivVariantVector>> columns;
    columns.append(r1Columns);
    KivString name("items.sdf");
    enumerate(0, scaffold("[R1]C1CC1"), {&r1}, 0, &name, nullptr, 0, nullptr, &columns);
    std::string sd = testshell::readFile(home + "/items.sdf");
    // The second record starts right after the first terminator, which is five characters long
    // with its newline.
    std::string second = sd.substr(sd.find("$$$$\n") + 5);
    for (const char* item : c.items) EXPECT_NE(second.find(item), std::string::npos) << item << sd;
    // Compares two truth values: the numbered name must be missing with one property and present
    // with two.
    EXPECT_EQ(c.nColumns == 1, sd.find("<R11>") == std::string::npos) << sd;
  }
}

TEST_F(RGroupEnumTest, TheArraysKeepTheirSubstituents) {
  // The run reduces a salt to its first fragment and sets the first-atom
  // flag, on its own copies only.
  Subs salts("salts", {"[O-]CC.[Na+]@2", "CO"});
  // Counts the sodium as well, so a run that stripped the salt in place would change this number.
  // The mark on atom 2 lies in the first fragment, which is the part that is kept.
  int before = salts.items[0]->nAtoms();
  GVector<Chemical> out = enumerate(0, scaffold("[R1]C1CC1"), {&salts});
  EXPECT_EQ(uniquesOf({"[O-]CCC1CC1", "OCC1CC1"}), uniquesOf(out));
  EXPECT_EQ(before, salts.items[0]->nAtoms());
  // "CO" has no mark and attaches through its first atom, the carbon, giving OCC1CC1, yet the flag
  // for this must not show up on the caller's chemical.
  EXPECT_EQ(0u, salts.items[1]->flags & CH_FIRST_ATOM_ATTACH);
}

}  // namespace rgroupenum_test
