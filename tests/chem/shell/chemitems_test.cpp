// Tests of chemicals and reactions as parray items: their byte forms
// through the item layer (also damaged), copies, order and texts; tables
// of chemicals read from SD files searched by substructure and shown, and
// chemical and reaction arrays saved in a project and read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "chem/model/chemdata.h"
#include "base/io/kivfd.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/projectfile/tripfixture.h"
#include "tests/engine/sdrecord.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace chemitems_test {

namespace ev = exprvalues;
using testscript::Script;

class ChemItemsTest : public testshell::ShellOutputTest {};

// The item read back from the bytes that the item layer wrote for it; the
// bytes consumed must be all of them.
void* roundTrip(int kind, const void* item) {
  // The checks here are EXPECT, not ASSERT, because gtest's fatal assertions need a void function
  // and this one returns the item. A failed read therefore comes back as null, and each caller
  // asserts on it before use.
  unsigned int length = 0;
  char* bytes = pitem_as_bin(kind, item, &length, 0);
  EXPECT_NE(bytes, nullptr);
  EXPECT_NE(length, static_cast<unsigned int>(PITEM_BIN_FAILED));
  unsigned int used = 0;
  void* back = pitem_from_bin(kind, bytes, length, &used, "4.0");
  EXPECT_EQ(used, length);
  // The byte buffer belongs to the caller and goes back through free, while the returned item is
  // released by the callers with pitem_free.
  std::free(bytes);
  return back;
}

TEST_F(ChemItemsTest, ChemicalItemsRoundTripThroughTheirBytes) {
  // The cases cover a plain molecule, an aromatic ring beside a stereocentre, two charged
  // components in one record, and a double bond with marked geometry.
  const char* cases[] = {"CC(=O)O", "c1ccccc1[C@H](N)O", "[NH4+].[Cl-]", "C/C=C/C"};
  for (const char* text : cases) {
    ChemicalData* c = chemical_from_smiles(text, nullptr, 0);
    ASSERT_NE(c, nullptr) << text;
    chemical_set_name(c, text);
    ChemicalData* back = static_cast<ChemicalData*>(roundTrip(PT_MOL, c));
    ASSERT_NE(back, nullptr) << text;
    EXPECT_TRUE(pitem_equal(PT_MOL, c, back)) << text;
    // The name needs its own check because pitem_equal ignores it: a renamed copy still counts as
    // equal in the copy test below.
    EXPECT_STREQ(chemical_name(back), text);
    EXPECT_EQ(pitemToString(PT_MOL, back, 0), pitemToString(PT_MOL, c, 0)) << text;
    pitem_free(PT_MOL, back);
    pitem_free(PT_MOL, c);
  }
  // An empty record is an item too, and comes back empty.
  void* empty = pitem_make_default(PT_MOL);
  ASSERT_NE(empty, nullptr);
  void* back = roundTrip(PT_MOL, empty);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(chemical_nof_atom(static_cast<ChemicalData*>(back)), 0);
  pitem_free(PT_MOL, back);
  pitem_free(PT_MOL, empty);
}

TEST_F(ChemItemsTest, ReactionItemsRoundTripThroughTheirBytes) {
  // The second case has two dot-separated parts on each side, so a reader that kept only the first
  // part of a side would be caught.
  const char* cases[] = {"CC>>CO", "CC(=O)O.OCC>>CC(=O)OCC.O"};
  for (const char* text : cases) {
    Reaction* r = reaction_from_smiles(text, nullptr, 0);
    ASSERT_NE(r, nullptr) << text;
    Reaction* back = static_cast<Reaction*>(roundTrip(PT_REACTION, r));
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(back->reactants.size(), r->reactants.size());
    EXPECT_EQ(back->products.size(), r->products.size());
    // Since pitem_equal is no help for reactions, the two are compared as SMILES written with the
    // same flag. Both strings are the caller's to free.
    char* a = reaction_as_smiles(r, true);
    char* b = reaction_as_smiles(back, true);
    EXPECT_STREQ(a, b) << text;
    std::free(a);
    std::free(b);
    // Reactions never compare equal, not even to themselves.
    EXPECT_FALSE(pitem_equal(PT_REACTION, back, back));
    // find gives -1 when the text is absent, so a match at position 0 still passes.
    EXPECT_NE(pitemToString(PT_REACTION, back, 0).find(KivString("$RXN")), -1);
    pitem_free(PT_REACTION, back);
    pitem_free(PT_REACTION, r);
  }
}

TEST_F(ChemItemsTest, DamagedBytesGiveNoItem) {
  ChemicalData* c = chemical_from_smiles("CCO", nullptr, 0);
  Reaction* r = reaction_from_smiles("CC>>CO", nullptr, 0);
  for (int kind : {PT_MOL, PT_REACTION}) {
    const void* item = kind == PT_MOL ? static_cast<const void*>(c) : static_cast<const void*>(r);
    unsigned int length = 0;
    char* bytes = pitem_as_bin(kind, item, &length, 0);
    // A length above 10 makes every cut below a real truncation: 9 is then shorter than the whole,
    // and length / 2 is at least 5.
    ASSERT_GT(length, 10u) << kind;
    for (unsigned int cut : {1u, 9u, length / 2, length - 1}) {
      // The start value 77 is one the call must overwrite: a reader that failed without touching
      // the count would leave 77, not 0.
      unsigned int used = 77;
      EXPECT_EQ(pitem_from_bin(kind, bytes, cut, &used, nullptr), nullptr) << kind << " cut to " << cut;
      EXPECT_EQ(used, 0u) << kind << " cut to " << cut;
    }
    std::free(bytes);
  }
  free_chemical(c);
  free_reaction(r);
}

TEST_F(ChemItemsTest, CopiesAreIndependentAndOrderFollowsAtomsThenSmiles) {
  ChemicalData* c = chemical_from_smiles("CCO", nullptr, 0);
  void* copy = pitem_make_copy(PT_MOL, c);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, c);
  // Renaming the copy must not show in the original, whose name is still the empty string it got
  // from being read without one.
  chemical_set_name(static_cast<ChemicalData*>(copy), "renamed");
  EXPECT_STREQ(chemical_name(c), "");
  EXPECT_TRUE(pitem_equal(PT_MOL, c, copy));
  ChemicalData* longer = chemical_from_smiles("CCCC", nullptr, 0);
  // CCO has three atoms and CCCC four, so CCO sorts first. By text alone CCCC would come before
  // CCO, which shows that the atom count is compared before the SMILES.
  EXPECT_LT(pitem_compare(PT_MOL, c, longer), 0);
  EXPECT_LT(pitem_column_compare(PT_MOL, c, longer), 0);
  // A null item is allowed in the comparison and sorts before a chemical.
  EXPECT_GT(pitem_compare(PT_MOL, longer, nullptr), 0);
  // The full text is the Molfile.
  EXPECT_NE(pitemToString(PT_MOL, c, PITEM_TEXT_FULL).find(KivString("M  END")), -1);
  pitem_free(PT_MOL, copy);
  pitem_free(PT_MOL, longer);
  pitem_free(PT_MOL, c);
  Reaction* fresh = static_cast<Reaction*>(pitem_make_default(PT_REACTION));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->reactants.size(), 0);
  pitem_free(PT_REACTION, fresh);
}

TEST_F(ChemItemsTest, TablesAskTheChemistry) {
  const S_TABLE_CHEMISTRY* chem = tableChemistry();
  ASSERT_NE(chem, nullptr);
  struct {
    const char* text;
    int parses;
  } cases[] = {{"CCO", 1}, {"CC>>CO", 1}, {"c1ccccc1", 1}, {"C(C", 0}, {"CC>>C(", 0}, {"hello world", 0}};
  // Both sides of a reaction have to parse: "CC>>C(" is refused for the open branch in its
  // product, just as "C(C" is on its own.
  for (const auto& c : cases) EXPECT_EQ(chem->parsesAsSmiles(c.text), c.parses) << c.text;
  ChemicalData* c = chemical_from_smiles("CCO", nullptr, 0);
  chem->setName(c, "ethanol");
  EXPECT_STREQ(chem->name(c), "ethanol");
  free_chemical(c);
}

// Real records: every chemical of the SD files comes back equal from its
// item bytes and from its Molfile text.
TEST_F(ChemItemsTest, RealRecordsComeBackFromBytesAndMolfiles) {
  struct {
    const char* path;
    const char* package;
  } files[] = {
      {"/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf", "rdkit-data"},
      {"/usr/share/RDKit/Data/NCI/first_200.props.sdf", "rdkit-data"},
      {"/usr/share/pymol/test/dat/ligs3d.sdf", "pymol-data"},
  };
  for (const auto& f : files) {
    // A missing data file fails the test instead of skipping it, and the message names the package
    // to install.
    ASSERT_EQ(access(f.path, R_OK), 0) << f.path << " is missing: install " << f.package;
    KivIn in(f.path, 0, false);
    GVector<Chemical> read;
    ASSERT_TRUE(Chemical::readSDF(in, read, nullptr, nullptr)) << f.path;
    // Without this check a file that gave no records would pass, as the loop below would never
    // run.
    ASSERT_GT(read.size(), 0) << f.path;
    for (int r = 0; r < read.size(); r++) {
      SCOPED_TRACE(std::string(f.path) + " record " + std::to_string(r + 1));
      // The chemical still belongs to the array element, so only the items made from it are freed
      // in this loop.
      ChemicalData* c = read[r].data();
      ChemicalData* back = static_cast<ChemicalData*>(roundTrip(PT_MOL, c));
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(chemical_eq(c, back), 1) << chemical_get_usmiles(c) << " / " << chemical_get_usmiles(back);
      EXPECT_STREQ(chemical_name(back), chemical_name(c));
      pitem_free(PT_MOL, back);
      char* text = chemical_as_molfile(c, 0, 0x40);
      ASSERT_NE(text, nullptr);
      ChemicalData* again = chemical_from_molfile(text);
      // The text is released before the comparison, so the parsed chemical must not depend on that
      // buffer.
      std::free(text);
      EXPECT_EQ(chemical_eq(c, again), 1) << chemical_get_usmiles(c) << " / " << chemical_get_usmiles(again);
      free_chemical(again);
    }
  }
}

// Tables of chemicals read from SD files in the home.
class ChemTablesTest : public tripfixture::Trip<testscript::ScriptTest> {
protected:
  void SetUp() override {
    Trip::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be tested
    // here before the home is used.
    if (HasFatalFailure()) return;
    enterHome();
    // Info lines would otherwise mix with the printed text, which the tests compare exactly.
    setLogical("l_info", 0);
    // Chains of two to five carbons: a lone atom at the origin would come
    // back from its packet without its drawing plane.
    std::string chains;
    // Each record is named after its length and carries it as the field size, so c2 has size 2 and
    // c5 has size 5. The searches below can then identify rows by printing that column.
    for (int n = 2; n <= 5; n++) chains += sdrecord::record(("c" + std::to_string(n)).c_str(), n, {{"size", std::to_string(n)}});
    write("chains.sdf", chains);
    write("probe.sdf", sdrecord::record("propane", 3, {}));
  }
  void write(const char* name, const std::string& text) {
    // The stream closes when the function returns, so the file is complete before a script reads
    // it.
    std::ofstream f(home + "/" + name);
    f << text;
  }
};

TEST_F(ChemTablesTest, TablesOfChemicalsAreSearchedAndShown) {
  run("read table mol \"chains.sdf\" name=\"t\"\nread table mol \"probe.sdf\" name=\"p\"\n");
  ASSERT_EQ(reported, "");
  // The probe is a chain of three carbons. It fits inside the chains of 3, 4 and 5 but not the
  // chain of 2, so ~ selects sizes 3 4 5 and !~ gives the remaining row, 2.
  const Script scripts[] = {
      {"print (t.mol ~ p.mol).size\n", "3 4 5 \n", nullptr},
      {"print (t.mol !~ p.mol).size\n", "2 \n", nullptr},
  };
  check(scripts, sizeof scripts / sizeof scripts[0]);
  run("print Mol(p.mol)\n");
  EXPECT_NE(printed.find("propane"), std::string::npos) << printed;
  // The counts line of the Molfile opens with 3 atoms and 2 bonds, which is propane without its
  // hydrogens.
  EXPECT_NE(printed.find("  3  2  0  0  0  0  0  0  0  0999 V2000"), std::string::npos) << printed;
  EXPECT_NE(printed.find("M  END"), std::string::npos) << printed;
  run("show t\n");
  EXPECT_NE(printed.find("\"CCCCC\""), std::string::npos) << printed;
}

TEST_F(ChemTablesTest, ChemicalTablesAndArraysLoadFromProjects) {
  run("read table mol \"chains.sdf\" name=\"t\"\n");
  // The null in the middle stands for an empty element, which has to keep its place when the
  // project is read back.
  ev::parray("chems", PT_MOL,
             {chemical_from_smiles("CC(=O)O", nullptr, 0), nullptr, chemical_from_smiles("c1ccccc1", nullptr, 0)});
  ev::parray("rxns", PT_REACTION, {reaction_from_smiles("CC>>CO", nullptr, 0)});
  run("show t\n");
  // A copy is kept because the later show replaces printed; the table must look the same after the
  // trip.
  std::string shown = printed;
  // Free-standing arrays of these kinds are saved when named.
  trip("chemical table and arrays", 33, {{41, "chems"}, {41, "rxns"}});
  run("show t\n");
  EXPECT_EQ(printed, shown);
  int type = 0;
  // The arrays are looked up again by name after the trip, so that the values checked are those
  // now held by the shell.
  const S_VAPTAY* chems = static_cast<const S_VAPTAY*>(fnimnaValue("chems", &type));
  ASSERT_NE(chems, nullptr);
  ASSERT_EQ(chems->size, 3);
  // The entry was made from "CC(=O)O", but chemical_get_usmiles writes its own atom order, so the
  // expected text differs from the input for the same molecule.
  EXPECT_STREQ(chemical_get_usmiles(static_cast<ChemicalData*>(chems->pt[0])), "CC(O)=O");
  EXPECT_EQ(chems->pt[1], nullptr);
  const S_VAPTAY* rxns = static_cast<const S_VAPTAY*>(fnimnaValue("rxns", &type));
  ASSERT_NE(rxns, nullptr);
  ASSERT_EQ(rxns->size, 1);
  EXPECT_EQ(static_cast<const Reaction*>(rxns->pt[0])->products.size(), 1);
}

}  // namespace chemitems_test

