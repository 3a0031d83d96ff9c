// Tests of the mmCIF chemical component reader: a hand-written component
// with its descriptive pairs, the coordinate sets and their fallback, the
// atom and bond edge cases, the fatal faults with their messages, the value
// forms, and the bonds-only dictionary of pymol-data.
#include "chem/model/chemcif.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/values/kivstringvector.h"
#include "chem/model/chemdata.h"

namespace chemcif_test {

// Shared by the tests that pass keep as message target. It outlives a single test, so each test
// that counts messages clears it before reading.
std::vector<std::string> said;

// Passed to fromMMCIF as its message callback, which is why it is a plain function that writes to
// a namespace-level vector. push_back copies the text, so the caller's buffer may go away after
// the call.
int keep(const char* text) {
  said.push_back(text);
  return 0;
}

// Copies by length, so the comparison sees the whole stored string and does not stop at a
// terminator.
std::string str(const KivString& s) { return std::string(s.data(), s.length()); }

// A glycine zwitterion with model coordinates, ideal ones shifted by 10 in
// x, a charge column and every descriptive category.
const char* const kGlycine = R"(data_GLZ
#
_chem_comp.id                                    GLZ
_chem_comp.name                                  "GLYCINE ZWITTERION"
_chem_comp.type                                  'PEPTIDE LINKING'
_chem_comp.pdbx_synonyms                         ?
#
loop_
_chem_comp_atom.comp_id
_chem_comp_atom.atom_id
_chem_comp_atom.type_symbol
_chem_comp_atom.charge
_chem_comp_atom.model_Cartn_x
_chem_comp_atom.model_Cartn_y
_chem_comp_atom.model_Cartn_z
_chem_comp_atom.pdbx_model_Cartn_x_ideal
_chem_comp_atom.pdbx_model_Cartn_y_ideal
_chem_comp_atom.pdbx_model_Cartn_z_ideal
GLZ N   N 1  1.000 0.000 0.500 11.000 0.000 0.500
GLZ CA  C 0  2.000 0.000 0.000 12.000 0.000 0.000
GLZ C   C 0  3.000 0.000 0.000 13.000 0.000 0.000
GLZ O   O 0  4.000 0.000 0.000 14.000 0.000 0.000
GLZ OXT O -1 3.000 1.000 0.000 13.000 1.000 0.000
#
loop_
_chem_comp_bond.comp_id
_chem_comp_bond.atom_id_1
_chem_comp_bond.atom_id_2
_chem_comp_bond.value_order
GLZ N  CA  SING
GLZ CA C   SING
GLZ C  O   DOUB
GLZ C  OXT SING
#
loop_
_pdbx_chem_comp_descriptor.comp_id
_pdbx_chem_comp_descriptor.type
_pdbx_chem_comp_descriptor.program
_pdbx_chem_comp_descriptor.program_version
_pdbx_chem_comp_descriptor.descriptor
GLZ SMILES ACDLabs 10.04 "[NH3+]CC([O-])=O"
GLZ InChI InChI 1.03
;InChI=1S/C2H5NO2/c3-1-2(4)5/h1,3H2,(H,4,5)
;
#
_pdbx_chem_comp_identifier.comp_id               GLZ
_pdbx_chem_comp_identifier.type                  "SYSTEMATIC NAME"
_pdbx_chem_comp_identifier.program              ACDLabs
_pdbx_chem_comp_identifier.program_version      10.04
_pdbx_chem_comp_identifier.identifier           "azaniumylacetate"
#
)";

TEST(ChemCif, ComponentGivesAtomsBondsAndPairsInFileOrder) {
  said.clear();
  Chemical c;
  KivStringVector keys, values;
  // The stale entries prove that the reader empties the vectors first. If it merely appended, the
  // sizes below would be 8 instead of 7.
  keys.append(KivString("stale"));
  values.append(KivString("stale"));
  // Starts at -1 so that a later 0 proves the reader wrote the count, not that the variable was
  // left alone.
  int problems = -1;
  ASSERT_TRUE(c.fromMMCIF(KivString(kGlycine), keep, false, false, &keys, &values, &problems));
  EXPECT_EQ(0, problems);
  EXPECT_TRUE(said.empty());
  ASSERT_EQ(5, c->nAtoms());
  ASSERT_EQ(4, c->nBonds());
  // The body holds charges in twelfths of a unit: the file's 1 for N becomes 12 and the -1 of OXT
  // becomes -12. The order of this table is the order of the atom rows.
  const struct {
    const char* name;
    int element, charge;
  } atoms[] = {{"N", EL_N, 12}, {"CA", EL_C, 0}, {"C", EL_C, 0}, {"O", EL_O, 0},
               {"OXT", EL_O, -12}};
  for (int i = 0; i < 5; ++i) {
    const S_KIV_AT& a = c->atom(i);
    EXPECT_EQ(atoms[i].name, str(a.text));
    EXPECT_EQ(atoms[i].element, a.element());
    EXPECT_EQ(atoms[i].charge, a.common.charge);
    // The flag records that the file stated a charge, not that the charge is nonzero, so CA, C and
    // O carry it with charge 0.
    EXPECT_TRUE(a.flags & AT_CHARGE_GIVEN);
  }
  EXPECT_FLOAT_EQ(1.0f, c->atom(0).x);  // model coordinates
  EXPECT_FLOAT_EQ(0.5f, c->atom(0).z);
  // Index 2 is the third bond row, "C O DOUB". The next row, "C OXT", must resolve its names to
  // the atom indices 2 and 4.
  EXPECT_EQ(BT_DOUBLE, c->bond(2).type);
  EXPECT_EQ(2, c->bond(3).atomA);
  EXPECT_EQ(4, c->bond(3).atomB);
  EXPECT_EQ(3, c->atom(2).nNbr);  // perceived: CA, O and OXT
  // The 0.5 in the z of N makes the component three-dimensional; with every z at 0 the dimension
  // would be 2, as the coordinate test below shows.
  EXPECT_EQ(3, c->dim());
  EXPECT_EQ("GLYCINE ZWITTERION", str(c->name));
  // A single item gives its name after the dot as key and its value unchanged, even a bare "?". A
  // descriptor or identifier row joins the values between comp_id and the last one with blanks:
  // SMILES, ACDLabs and 10.04 become "SMILES ACDLabs 10.04", and the last value is the pair's
  // value. The InChI value comes from a text field and must lose its semicolons and line break.
  const char* pairs[][2] = {
      {"id", "GLZ"},
      {"name", "GLYCINE ZWITTERION"},
      {"type", "PEPTIDE LINKING"},
      {"pdbx_synonyms", "?"},
      {"SMILES ACDLabs 10.04", "[NH3+]CC([O-])=O"},
      {"InChI InChI 1.03", "InChI=1S/C2H5NO2/c3-1-2(4)5/h1,3H2,(H,4,5)"},
      {"SYSTEMATIC NAME ACDLabs 10.04", "azaniumylacetate"},
  };
  // The sizes are asserted, not just expected, because the loop below indexes both vectors up to
  // 6.
  ASSERT_EQ(7, keys.size());
  ASSERT_EQ(7, values.size());
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(pairs[k][0], str(keys[k]));
    EXPECT_EQ(pairs[k][1], str(values[k]));
  }
}

TEST(ChemCif, PairsOfDescriptorsNeedThreeValues) {
  struct Case {
    const char* text;
    // With two values, comp_id and type, nothing is left to serve as the pair's value, so no pair
    // arises, whether the category is a loop or item lines. With three, "P NAME x", the key is
    // NAME and the value x.
    std::vector<std::string> pairs;  // key, value, key, value ...
  } cases[] = {
      {"data_P\nloop_\n_pdbx_chem_comp_descriptor.comp_id\n_pdbx_chem_comp_descriptor.type\n"
       "P SMILES\nP InChI\n#\n",
       {}},
      {"data_P\nloop_\n_pdbx_chem_comp_identifier.comp_id\n_pdbx_chem_comp_identifier.type\n"
       "_pdbx_chem_comp_identifier.identifier\nP NAME x\n#\n",
       {"NAME", "x"}},
      {"data_P\n_pdbx_chem_comp_identifier.comp_id P\n_pdbx_chem_comp_identifier.type NAME\n#\n",
       {}},
      {"data_P\n_other.a 1\n_other.b '2 3'\n#\nloop_\n_other.c\n_other.d\n_other.e\n4 5 6\n#\n",
       {"a", "1", "b", "2 3"}},  // loop rows of other categories give no pairs
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text);
    Chemical c;
    KivStringVector keys, values;
    // The message target and the problem count are null here: both are optional, and the pairs are
    // still delivered.
    ASSERT_TRUE(c.fromMMCIF(KivString(t.text), nullptr, false, false, &keys, &values, nullptr));
    // Flattening keys and values into one list lets a single comparison check their number, order
    // and pairing, and prints the whole list on failure.
    std::vector<std::string> got;
    for (int k = 0; k < keys.size(); ++k) {
      got.push_back(str(keys[k]));
      got.push_back(str(values[k]));
    }
    EXPECT_EQ(t.pairs, got);
  }
}

// The atom block of a three-atom component whose model and ideal
// coordinates are given per atom; bonds C1-C2, C2-O3.
std::string threeAtoms(const char* model[3], const char* ideal[3]) {
  // The rows are built to match this header order, so the second atom of a full set reads "C2 C 2
  // 0 0 12 0 1". A coordinate string must hold exactly three blank-separated values, or the
  // columns after it shift.
  std::ostringstream s;
  s << "data_TRI\nloop_\n_chem_comp_atom.atom_id\n_chem_comp_atom.type_symbol\n"
       "_chem_comp_atom.model_Cartn_x\n_chem_comp_atom.model_Cartn_y\n"
       "_chem_comp_atom.model_Cartn_z\n_chem_comp_atom.pdbx_model_Cartn_x_ideal\n"
       "_chem_comp_atom.pdbx_model_Cartn_y_ideal\n_chem_comp_atom.pdbx_model_Cartn_z_ideal\n";
  // Each entry fills two columns, atom_id and type_symbol.
  const char* names[3] = {"C1 C", "C2 C", "O3 O"};
  for (int i = 0; i < 3; ++i) s << names[i] << " " << model[i] << " " << ideal[i] << "\n";
  s << "#\nloop_\n_chem_comp_bond.atom_id_1\n_chem_comp_bond.atom_id_2\n"
       "_chem_comp_bond.value_order\nC1 C2 SING\nC2 O3 SING\n#\n";
  return s.str();
}

TEST(ChemCif, CoordinateSetAndFallback) {
  // The sets are told apart by two values: ideal x is the model x plus 10, and ideal z is 1 where
  // model z is 0. So x1 and dim show which set was really stored.
  const char* full[3] = {"1 0 0", "2 0 0", "3 1 0"};
  const char* ideal[3] = {"11 0 1", "12 0 1", "13 1 1"};
  // The gap spans all three coordinates of the second atom and counts as 3 problems, while
  // idealGap lacks a single y and counts as 1.
  const char* gap[3] = {"1 0 0", "? ? ?", "3 1 0"};
  const char* idealGap[3] = {"11 0 1", "12 ? 1", "13 1 1"};
  struct Case {
    const char** model;
    const char** ideal;
    // useIdeal picks the set to read first, and fallback allows the other set to replace it when
    // the first has gaps and the other has none.
    bool useIdeal, fallback;
    int problems;
    float x1;  // x of the second atom
    int dim;
  } cases[] = {
      {full, ideal, false, false, 0, 2, 2},       // all z 0: planar
      {full, ideal, false, true, 0, 2, 2},        // nothing missing: no fallback
      {full, ideal, true, false, 0, 12, 3},
      {gap, ideal, false, false, 3, 0, 2},        // "?" read as 0, counted
      {gap, ideal, false, true, 0, 12, 3},        // the complete ideal set replaces it
      {gap, idealGap, false, true, 3, 0, 2},      // the other set has a gap itself
      {full, idealGap, true, true, 0, 2, 2},      // ideal chosen, model complete
      {full, idealGap, true, false, 1, 12, 3},
  };
  for (const Case& t : cases) {
    Chemical c;
    int problems = -1;
    // The temporary string from threeAtoms lives until the end of this full expression, so its
    // c_str() stays valid while the text is read.
    ASSERT_TRUE(c.fromMMCIF(KivString(threeAtoms(t.model, t.ideal).c_str()), nullptr,
                            t.useIdeal, t.fallback, nullptr, nullptr, &problems));
    SCOPED_TRACE(t.x1);
    // The count belongs to the set that is kept. A model set with three gaps that is replaced by
    // the complete ideal set reports 0, but 3 when the ideal set has a gap too and the model
    // stays.
    EXPECT_EQ(t.problems, problems);
    EXPECT_FLOAT_EQ(t.x1, c->atom(1).x);
    EXPECT_EQ(t.dim, c->dim());
    EXPECT_EQ(2, c->nBonds());
  }
}

// One component: atoms (atom_id, type_symbol, [charge,] x, y, z) from
// atomRows, bonds from bondRows; charge says whether the column exists.
std::string component(const char* atomRows, const char* bondRows, bool charge) {
  // No comp_id column is written here, so the reader has to find its columns by name and not by a
  // fixed position.
  std::string s = "data_EDGE\nloop_\n_chem_comp_atom.atom_id\n_chem_comp_atom.type_symbol\n";
  // The charge column sits between type_symbol and the coordinates. The rows in atomRows must hold
  // a charge exactly when this is true, otherwise a coordinate would be read as a charge.
  if (charge) s += "_chem_comp_atom.charge\n";
  s += "_chem_comp_atom.model_Cartn_x\n_chem_comp_atom.model_Cartn_y\n"
       "_chem_comp_atom.model_Cartn_z\n";
  s += atomRows;
  // The "#" follows the last atom row directly, so atomRows, like bondRows, must end with a line
  // break of its own.
  s += "#\nloop_\n_chem_comp_bond.atom_id_1\n_chem_comp_bond.atom_id_2\n"
       "_chem_comp_bond.value_order\n";
  s += bondRows;
  s += "#\n";
  return s;
}

// These faults are survivable: the read succeeds, puts in a substitute and raises the problem
// count, with or without a message. An unknown bond order becomes a single bond. A charge of 11
// would be 11 * 12 = 132, above the 127 a signed byte can hold, so the charge stays 0 and its flag
// unset. In the question mark case the four "?" values and the order that names no bond type add
// up to 5 problems.
TEST(ChemCif, AtomAndBondRows) {
  struct Case {
    const char* what;
    std::string text;
    int atoms, problems;
    int element0, charge0;
    bool chargeFlag0;
    const char* text0;
    // atomA and atomB are indices in atom row order. Where two atoms share a name, as in "C1 C"
    // and "C1 N", the bond goes to the later one, so "O3 C1" gives 2 and 1.
    int bond0Type, bond0A, bond0B;  // bond0Type 0: no bond
    const char* message;            // "" none
  } cases[] = {
      {"capital CL", component("CL1 CL 0 0 0\nC2 C 1 0 0\n", "CL1 C2 SING\n", false), 2, 0, 17, 0,
       false, "CL1", BT_SINGLE, 0, 1, ""},
      {"no element",
       component("X1 Xq 0 0 0\nC2 C 1 0 0\n", "X1 C2 SING\n", false), 2, 1, EL_ANY, 0, false,
       "X1", BT_SINGLE, 0, 1, "EDGE: Unrecognized atom Xq in atom table!"},
      {"charge -1", component("O1 O -1 0 0 0\nC2 C 0 1 0 0\n", "O1 C2 SING\n", true), 2, 0,
       EL_O, -12, true, "O1", BT_SINGLE, 0, 1, ""},
      {"charge beyond the byte",
       component("O1 O 11 0 0 0\nC2 C 0 1 0 0\n", "O1 C2 SING\n", true), 2, 1, EL_O, 0, false,
       "O1", BT_SINGLE, 0, 1, ""},
      {"lower-case order", component("C1 C 0 0 0\nO2 O 1 0 0\n", "C1 O2 doub\n", false), 2, 0,
       EL_C, 0, false, "C1", BT_DOUBLE, 0, 1, ""},
      {"unknown order", component("C1 C 0 0 0\nO2 O 1 0 0\n", "C1 O2 QUAD\n", false), 2, 1,
       EL_C, 0, false, "C1", BT_SINGLE, 0, 1, "EDGE: Wrong bond type description: C1 O2 QUAD"},
      {"aromatic and triple",
       component("C1 C 0 0 0\nN2 N 1 0 0\n", "C1 N2 AROM\n", false), 2, 0, EL_C, 0, false, "C1",
       BT_AROMATIC, 0, 1, ""},
      {"repeated name: the last atom",
       component("C1 C 0 0 0\nC1 N 1 0 0\nO3 O 2 0 0\n", "O3 C1 SING\n", false), 3, 0, EL_C, 0,
       false, "C1", BT_SINGLE, 2, 1, ""},
      {"quote inside a quoted name",
       component("'C1'' C 0 0 0\n\"O 2\" O 1 0 0\n", "'C1'' \"O 2\" SING\n", false), 2, 0, EL_C,
       0, false, "C1'", BT_SINGLE, 0, 1, ""},
      {"question marks",
       component("? C ? 0 0\nO2 O 1 0 0\n", "? O2 ?\n", false), 2, 5, EL_C, 0, false, "?",
       BT_SINGLE, 0, 1, "EDGE: Wrong bond type description: ? O2 ?"},
      {"a row over two lines and a text field",
       component("C1 C\n0 0 0\n;O2\n;\nO 1 0 0\n", "C1 O2 TRIP\n", false), 2, 0, EL_C, 0, false,
       "C1", BT_TRIPLE, 0, 1, ""},
      {"no atom category", "data_EMPTY\n_chem_comp.id EMPTY\n#\n", 0, 0, 0, 0, false, "", 0, 0,
       0, ""},
      {"blank line among the headers",
       "data_B\nloop_\n_chem_comp_atom.atom_id\n\n_chem_comp_atom.type_symbol\n  \n"
       "_chem_comp_atom.model_Cartn_x\n_chem_comp_atom.model_Cartn_y\n"
       "_chem_comp_atom.model_Cartn_z\nN1 N 1 2 3\n#\n",
       1, 0, EL_N, 0, false, "N1", 0, 0, 0, ""},
      {"one atom as item lines",
       "data_NA\n_chem_comp_atom.comp_id NA\n_chem_comp_atom.atom_id NA\n"
       "_chem_comp_atom.type_symbol NA\n_chem_comp_atom.charge 1\n"
       "_chem_comp_atom.model_Cartn_x 1.5\n_chem_comp_atom.model_Cartn_y ?\n"
       "_chem_comp_atom.model_Cartn_z 0\n#\n",
       1, 1, 11, 12, true, "NA", 0, 0, 0, ""},
      {"item names in other case",
       "data_U\nloop_\n_chem_comp_atom.ATOM_ID\n_chem_comp_atom.Type_Symbol\n"
       "_chem_comp_atom.MODEL_CARTN_X\n_chem_comp_atom.model_cartn_y\n"
       "_chem_comp_atom.model_Cartn_Z\nS1 S 0 0 0\n#\n",
       1, 0, EL_S, 0, false, "S1", 0, 0, 0, ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    // Cleared inside the loop, since the checks below count the messages of this one case.
    said.clear();
    Chemical c;
    int problems = -1;
    ASSERT_TRUE(c.fromMMCIF(KivString(t.text.c_str()), keep, false, false, nullptr, nullptr,
                            &problems));
    EXPECT_EQ(t.problems, problems);
    // Both arrays must exist even when the component has no atom or bond category, as in the
    // data_EMPTY case.
    ASSERT_NE(nullptr, c->atoms);
    ASSERT_NE(nullptr, c->bonds);
    ASSERT_EQ(t.atoms, c->nAtoms());
    if (*t.message) {
      ASSERT_EQ(1u, said.size());
      EXPECT_EQ(t.message, said[0]);
    } else {
      // The streamed said[0] is evaluated just when the expectation fails, and then the vector has
      // an element, so an empty vector is not indexed.
      EXPECT_TRUE(said.empty()) << said[0];
    }
    // Without atoms there is no atom(0) to look at; the remaining checks would read past an empty
    // array.
    if (t.atoms == 0) continue;
    const S_KIV_AT& a = c->atom(0);
    EXPECT_EQ(t.element0, a.element());
    EXPECT_EQ(t.charge0, a.common.charge);
    EXPECT_EQ(t.chargeFlag0, (a.flags & AT_CHARGE_GIVEN) != 0);
    EXPECT_EQ(t.text0, str(a.text));
    // A zero type in the table means that the component has no bond category, so the checks of
    // bond(0) have to be skipped.
    if (!t.bond0Type) {
      EXPECT_EQ(0, c->nBonds());
      continue;
    }
    ASSERT_EQ(1, c->nBonds());
    EXPECT_EQ(t.bond0Type, c->bond(0).type);
    EXPECT_EQ(t.bond0A, c->bond(0).atomA);
    EXPECT_EQ(t.bond0B, c->bond(0).atomB);
    // A new bond must come out with -1 here; a record that was merely zero-filled would hold 0,
    // which is also a valid atom index.
    EXPECT_EQ(-1, c->bond(0).ctAt1);
  }
}

TEST(ChemCif, FatalFaultsStopWithTheirMessage) {
  // The block name BAD reappears as the prefix of each expected message.
  const std::string head = "data_BAD\nloop_\n";
  const std::string atomHeads =
      "_chem_comp_atom.atom_id\n_chem_comp_atom.type_symbol\n_chem_comp_atom.model_Cartn_x\n"
      "_chem_comp_atom.model_Cartn_y\n_chem_comp_atom.model_Cartn_z\n";
  // The closing "#" ends the atom loop, so a bond loop can be appended straight after it.
  const std::string twoAtoms = "C1 C 0 0 0\nC2 C 1 0 0\n#\n";
  struct Case {
    std::string text;
    int atoms;  // read before the fault, kept unperceived
    // Messages about a line quote it with its inner spacing but without trailing blanks: the row
    // "C1  C3 SING  " is reported as "C1  C3 SING".
    const char* message;
  } cases[] = {
      {head + "_chem_comp_atom\n", 0, "BAD: Wrong table header format: _chem_comp_atom"},
      {head + "_chem_comp_atom. x\n", 0, "BAD: Wrong table header format: _chem_comp_atom. x"},
      {"data_BAD\n_chem_comp.name\n", 0, "BAD: Wrong description format: _chem_comp.name"},
      {"data_BAD\n_chem_comp_name ALA\n", 0, "BAD: Wrong description format: _chem_comp_name ALA"},
      {"data_BAD\n_chem_comp.name 'open\n", 0,
       "BAD: Wrong description format: _chem_comp.name 'open"},
      {head + "_chem_comp_atom.atom_id\n_chem_comp_atom.model_Cartn_x\n"
              "_chem_comp_atom.model_Cartn_y\n_chem_comp_atom.model_Cartn_z\nC1 0 0 0\n",
       0, "BAD: Wrong data format in atoms' table!"},
      {head + atomHeads + twoAtoms + "loop_\n_chem_comp_bond.atom_id_1\n"
              "_chem_comp_bond.atom_id_2\nC1 C2\n",
       2, "BAD: Wrong data format in bond table!"},
      {head + atomHeads + twoAtoms + "loop_\n_chem_comp_bond.atom_id_1\n"
              "_chem_comp_bond.atom_id_2\n_chem_comp_bond.value_order\nC1  C3 SING  \n",
       2, "BAD: Wrong bond atom pair: C1  C3 SING"},
      {head + atomHeads + "C1 C 0 0 0\nC2 C 1 0\n", 1, "BAD: Incomplete data row: C2 C 1 0"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.message);
    said.clear();
    Chemical c;
    int problems = -1;
    EXPECT_FALSE(c.fromMMCIF(KivString(t.text.c_str()), keep, false, false, nullptr, nullptr,
                             &problems));
    // A fatal fault leaves the caller's count untouched, so the -1 set above must survive. Callers
    // have to look at the return value before they use the count.
    EXPECT_EQ(-1, problems);
    ASSERT_EQ(1u, said.size());
    EXPECT_EQ(t.message, said[0]);
    // Even a failed read leaves a body in the handle, holding what came before the fault. For the
    // incomplete row "C2 C 1 0" that is the one atom C1.
    ASSERT_FALSE(c.isNull());
    EXPECT_EQ(t.atoms, c->nAtoms());
    // Without a message target the outcome is the same.
    EXPECT_FALSE(c.fromMMCIF(KivString(t.text.c_str()), nullptr, false, false, nullptr, nullptr,
                             &problems));
  }
}

TEST(ChemCif, ReadingReplacesTheSharedBody) {
  Chemical c;
  ASSERT_TRUE(c.fromMMCIF(KivString(kGlycine), nullptr, false, false, nullptr, nullptr, nullptr));
  // Both handles now share one body, so a reader that cleared the body in place would empty other
  // as well.
  Chemical other = c;
  ASSERT_TRUE(c.fromMMCIF(KivString("data_E\n#\n"), nullptr, false, false, nullptr, nullptr,
                          nullptr));
  EXPECT_EQ(0, c->nAtoms());
  EXPECT_EQ(5, other->nAtoms());
  // Reading gave c a new body and released its share of the old one, which leaves other as the
  // single holder.
  EXPECT_EQ(1, other->refCount);
  EXPECT_TRUE(str(c->name).empty());  // no pairs asked: no name
}

// pos is both input and output: the value starts there and, on success, pos ends just past it. A
// quote closes a value when a blank or the end of the text follows, so 'it''s' keeps both inner
// quotes. In double quotes, a backslash keeps the next quote in the value and is itself dropped.
// The text field case ends at 19, just after its closing semicolon at index 18, and the blanks at
// both ends of its content are trimmed.
TEST(ChemCif, ValueForms) {
  struct Case {
    const char* text;
    // A start at the end of the text (3 for "abc") or before it (-1) must fail without reading a
    // character.
    int pos;
    bool ok;
    const char* value;
    int after;
  } cases[] = {
      {"abc def", 0, true, "abc", 3},
      {"abc", 1, true, "bc", 3},
      {"\"a b\\\"c\" x", 0, true, "a b\"c", 8},
      {"'it''s' x", 0, true, "it''s", 7},
      {"'O5'' ", 0, true, "O5'", 5},
      {"'end'", 0, true, "end", 5},
      {"'no end", 0, false, "", 0},
      {";  a text\nfield  \n;rest", 0, true, "a text\nfield", 19},
      {";no close\n", 0, false, "", 0},
      {"abc", 3, false, "", 3},
      {"abc", -1, false, "", -1},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text);
    KivString text(t.text), value;
    int pos = t.pos;
    EXPECT_EQ(t.ok, readCIFString(pos, text, value));
    // After a failure the test sets no rule for the value or the position, so it goes on to the
    // next case.
    if (!t.ok) continue;
    EXPECT_EQ(t.value, str(value));
    EXPECT_EQ(t.after, pos);
  }
}

TEST(ChemCif, BondsOnlyDictionaryFailsOnItsFirstBond) {
  const char* path = "/usr/share/pymol/data/chem_comp_bond-top100.cif";
  // Asserted before reading, because a missing file would give an empty text and then a misleading
  // failure further down.
  ASSERT_EQ(0, access(path, R_OK)) << path << " is missing: scripts/setup installs it with pymol-data";
  std::ifstream in(path);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string s = bytes.str();
  said.clear();
  Chemical c;
  // The length is passed along with the data, so the text needs no terminator. Asking for ideal
  // coordinates and for the fallback changes nothing here, as the file offers no atoms.
  EXPECT_FALSE(c.fromMMCIF(KivString(s.data(), int(s.size())), keep, true, true, nullptr,
                           nullptr, nullptr));
  ASSERT_EQ(1u, said.size());
  // Without atoms, the very first bond row names atoms that cannot be found. The quoted row keeps
  // its extra columns and its double blank.
  EXPECT_EQ("chem_comp_bond_top100: Wrong bond atom pair: 1PE OH2 C12  SING N N 1", said[0]);
  EXPECT_EQ(0, c->nAtoms());
}

}  // namespace chemcif_test
