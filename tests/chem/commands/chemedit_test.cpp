// Tests of the editing commands on chemical arrays through the command
// loop: set edit (the ligand's name, off), delete chemical (marked atoms only, marked bonds, cut ends left
// open with link), hydrogens built and removed against the peer's counts
// over rdkit-data's ChEMBL_11265 actives, the index= rows, modify (find and
// replace with its report, split salt on a table column, the 3D form's
// charges), make flat, clear pattern and the syntax texts.
#include "chem/commands/chemedit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/ligandundo.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // residueAtoms
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"
#include "tests/engine/io/read/chemtablefixture.h"
#include "tests/sourcedir.h"

namespace chemedit_test {

// An absolute path to a file of the rdkit-data package. The tests that use it assert that it
// opens, so a machine without the package fails them rather than skipping them.
const char kActives[] = "/usr/share/RDKit/Contrib/fraggle/data/ChEMBL_11265_actives.smi";

// The peer's count of the hydrogens of every SMILES of the file.
int peerHydrogens(const char* path) {
  // The script travels inside double quotes of a shell command, so it must hold no double quote,
  // dollar sign or backquote itself. The line breaks survive the quoting and give Python its
  // indentation. The path is appended unquoted and must be free of blanks. Python's error output
  // is dropped, so a SMILES the peer can't parse, which raises an exception before the print,
  // shows only as a missing number.
  const std::string cmd = std::string("/usr/bin/python3 -c \"import sys\nfrom rdkit import Chem\nn = 0\n") +
                          "for l in open(sys.argv[1]):\n  m = Chem.MolFromSmiles(l.split()[0])\n" +
                          "  n += sum(a.GetTotalNumHs() for a in m.GetAtoms())\nprint(n)\" " + path + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  int n = -1;
  // When the peer prints no number the result is -1, which the caller tells from a real count by
  // asserting a value above 0.
  if (std::fscanf(p, "%d", &n) != 1) n = -1;
  pclose(p);
  return n;
}

// The tests reach into the table's chemicals to set marks or read results, and leave the edits to
// shell commands. The helpers look the table up by name on each call, so no pointer is kept across
// a command. Rows count from 0 here, while index= in the commands counts from 1.
class ChemEditTest : public chemtablefixture::ChemTableReaderTest {
protected:
  S_VAPTAY* mols(const char* name) {
    S_VATB* t = table(name);
    return t ? VekTable(t).findParrayColumnByName("mol", 1) : nullptr;
  }
  // Gives null without the table, without its mol column or for a row past the end, so a caller
  // checks the result before using it.
  ChemicalData* mol(const char* name, int row) {
    S_VAPTAY* p = mols(name);
    return p && row < p->size ? static_cast<ChemicalData*>(p->pt[row]) : nullptr;
  }
  // File and table share the name, so the commands address the column as name.mol.
  void smiles(const char* name, const std::string& lines) {
    file(std::string(name) + ".smi", lines);
    run(("read smiles \"" + std::string(name) + ".smi\" name=\"" + name + "\"\n").c_str());
  }
  // The selection mark on every atom of that element in the row.
  void markElement(const char* name, int row, int element) {
    ChemicalData* c = mol(name, row);
    // A fatal failure here leaves only this helper; the calling test runs on.
    ASSERT_NE(c, nullptr);
    for (int i = 0; i < c->nAtoms(); i++)
      if (c->atom(i).element() == element) c->atom(i).flags |= AT_MARKED;
  }
  // Every row's atom count, "." between.
  std::string counts(const char* name) { return cells(name, "mol"); }
};

// Nitrobenzene has 9 atoms, dinitrobenzene 12 and toluene 7. Marking nitrogen and oxygen takes 3
// atoms from the first and 6 from the second, 9 in all, and leaves 6, 6 and the unmarked 7.
TEST_F(ChemEditTest, DeleteRemovesOnlyMarkedAtoms) {
  smiles("n", "c1ccccc1[N+](=O)[O-]\nc1cc([N+](=O)[O-])cc([N+](=O)[O-])c1\nCc1ccccc1\n");
  markElement("n", 0, 7);
  markElement("n", 0, 8);
  markElement("n", 1, 7);
  markElement("n", 1, 8);
  run("delete chemical n.mol\n");
  EXPECT_NE(printed.find("  Info> 9 atoms removed\n"), std::string::npos) << printed << reported;
  EXPECT_EQ(counts("n"), "#6|#6|#7");
  // Nothing is marked any more: a second pass removes nothing.
  run("delete chemical n.mol\n");
  EXPECT_NE(printed.find("  Info> 0 atoms removed\n"), std::string::npos) << printed;
  EXPECT_EQ(counts("n"), "#6|#6|#7");
}

TEST_F(ChemEditTest, MarkedBondsGoAndLinkLeavesTheCutEndsOpen) {
  // Each row has atoms 0 to 4 in SMILES order and 4 bonds, so cutting one bond leaves 3 and
  // removes no atom.
  smiles("b", "CCOCC\nCCOCC\n");
  // The bond between atoms 1 and 2 (C-O) of a row becomes the marked one.
  auto markBond = [&](int row) {
    ChemicalData* c = mol("b", row);
    for (int k = 0; c && k < c->nBonds(); k++) {
      S_BO& b = c->bond(k);
      // Either end may be stored as atomA, so both orders are tried.
      if ((b.atomA == 1 && b.atomB == 2) || (b.atomA == 2 && b.atomB == 1)) b.flags |= BO_MARKED;
    }
  };
  auto openEnds = [&](int row) {
    ChemicalData* c = mol("b", row);
    int apo = 0;
    for (int i = 0; c && i < c->nAtoms(); i++) apo += (c->atom(i).flags & AT_APO) != 0;
    return apo;
  };
  markBond(1);
  run("delete chemical b.mol bond link\n");
  EXPECT_NE(printed.find("  Info> 0 atoms removed\n"), std::string::npos) << printed;
  EXPECT_EQ(mol("b", 0)->nBonds(), 4) << "a row without marks stays whole";
  EXPECT_EQ(mol("b", 1)->nBonds(), 3);
  EXPECT_EQ(openEnds(1), 2) << "both ends of the cut bond are attachment points";
  // Row 0 was left unmarked for the first command, so it is still whole and can serve for the cut
  // without link, which must set no AT_APO flag.
  markBond(0);
  run("delete chemical b.mol bond\n");
  EXPECT_EQ(mol("b", 0)->nBonds(), 3);
  EXPECT_EQ(openEnds(0), 0);
}

TEST_F(ChemEditTest, HydrogensBuiltAndRemovedAsThePeerCounts) {
  ASSERT_TRUE(std::ifstream(kActives).good()) << kActives << " (package rdkit-data)";
  // The peer's total includes implicit hydrogens and those written in brackets. Building must add
  // that many atoms and removal must take the same number away; the last command then finds none
  // left.
  const int peer = peerHydrogens(kActives);
  ASSERT_GT(peer, 0) << "the peer did not run (package python3-rdkit)";
  run(("read smiles \"" + std::string(kActives) + "\" name=\"t\"\nbuild hydrogen chemical t.mol\n").c_str());
  EXPECT_NE(printed.find(" Info> " + std::to_string(peer) + " hydrogens were built\n"), std::string::npos) << printed;
  run("delete hydrogen t.mol all\n");
  EXPECT_NE(printed.find(" Info> " + std::to_string(peer) + " hydrogens removed\n"), std::string::npos) << printed;
  run("delete chemical t.mol hydrogen\n");
  EXPECT_NE(printed.find("  Info> 0 atoms removed\n"), std::string::npos) << printed;
}

TEST_F(ChemEditTest, IndexRowsLimitTheHydrogenRemoval) {
  // The alkanes gain 4, 6, 8, 10 and 12 hydrogens. Rows 2 and 5 lose 6 + 12 = 18 and return to 2
  // and 5 atoms, the others keep 1 + 4 = 5, 3 + 8 = 11 and 4 + 10 = 14. Index 9 lies past the last
  // row and is ignored.
  smiles("s", "C\nCC\nCCC\nCCCC\nCCCCC\n");
  run("build hydrogen chemical s.mol\ndelete hydrogen s.mol index={2,5,9}\n");
  EXPECT_NE(printed.find(" Info> 18 hydrogens removed\n"), std::string::npos) << printed;
  EXPECT_EQ(counts("s"), "#5|#2|#11|#14|#5");
}

TEST_F(ChemEditTest, ModifyReportsItsReplacements) {
  smiles("c", "Clc1ccccc1\nClc1ccccc1Cl\nClc1ccccc1\n");
  // Only the first row is changed here, which leaves two chlorines in row 2 and one in row 3 for
  // the next call's 3 replacements. In the singular report a blank stands where the plural has its
  // s, hence the two blanks. The count also goes to i_out.
  run("modify c.mol \"Cl\" \"Br\" index={1}\n");
  EXPECT_NE(printed.find(" Info> 1 replacement  made in c.mol\n"), std::string::npos) << printed;
  EXPECT_EQ(integer("i_out"), 1);
  run("modify c.mol \"Cl\" \"Br\"\n");
  EXPECT_NE(printed.find(" Info> 3 replacements made in c.mol\n"), std::string::npos) << printed;
  EXPECT_EQ(integer("i_out"), 3);
  run("modify c.mol \"Cl\" \"Br\"\n");
  EXPECT_NE(printed.find(" Info> 0 replacements made in c.mol\n"), std::string::npos) << printed;
}

TEST_F(ChemEditTest, SplitSaltFillsTwoNewColumnsOfTheTable) {
  smiles("k", "CCO.Cl\nCCN.[Na+].[Cl-]\nCCC\n");
  // Row 3 is not in the index, so its cell in the new columns stays empty. The salts of one row
  // are joined by a dot, and not in the order of the line: sodium comes before chloride in the
  // SMILES but the name is HCl.Na.
  run("modify k.mol split salt index={1,2}\n");
  EXPECT_EQ(shape("k"), "3: mol:P salt_smiles:S salt_name:S") << reported;
  EXPECT_EQ(cells("k", "salt_name"), "HCl|HCl.Na|") << reported;
  EXPECT_EQ(counts("k"), "#3|#3|#3");
  // Names already taken are not reused.
  run("modify k.mol split salt\n");
  EXPECT_EQ(shape("k"), "3: mol:P salt_smiles:S salt_name:S salt_smiles_1:S salt_name_1:S") << reported;
}

TEST_F(ChemEditTest, SplitSaltOnAnArrayOutsideATableAddsNoColumns) {
  smiles("k", "CCO.Cl\nCCN.[Na+].[Cl-]\n");
  // The split works on the variable x, so the table k must keep its single column, while both
  // members of x still lose their salts and come down to 3 heavy atoms.
  run("x = k.mol\nmodify x split salt\n");
  EXPECT_EQ(shape("k"), "2: mol:P") << reported;
  int type = 0;
  const S_VAPTAY* x = static_cast<const S_VAPTAY*>(fnimnaValue("x", &type));
  // The value comes back untyped, so its type code is checked before anything is read through the
  // pointer.
  ASSERT_EQ(type, WD_PARRAY) << reported;
  ASSERT_EQ(x->size, 2);
  for (int i = 0; i < 2; i++) EXPECT_EQ(static_cast<const ChemicalData*>(x->pt[i])->nAtoms(), 3) << i;
}

TEST_F(ChemEditTest, ModifyOnAtomsWritesChargesBack) {
  run("build smiles \"CC(=O)[O-]\"\n");
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  // Sums the formal charges, held in twelfths, so one negative charge reads as -12. The atom list
  // may run on past a residue, hence the test of a->re in the inner loop.
  auto charge = [&] {
    int sum = 0;
    for (S_ML* ml = sh->firstObject->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) sum += a->fcharge12;
    return sum;
  };
  ASSERT_EQ(charge(), -12);
  run("modify chemical a_ \"C(=O)[O-]\" \"C(=O)O\"\n");
  // For an atom selection the report has no array name, and only blanks follow the word made.
  EXPECT_NE(printed.find(" Info> 1 replacement  made  \n"), std::string::npos) << printed << reported;
  EXPECT_EQ(charge(), 0);
  run("modify chemical a_ \"C(((\" \"C\"\n");
  EXPECT_NE(reported.find("Error in smarts: "), std::string::npos) << reported;
}

TEST_F(ChemEditTest, MakeFlatDrawsEveryRecordAtTheDepictionBondLength) {
  ASSERT_TRUE(std::ifstream(kActives).good()) << kActives << " (package rdkit-data)";
  run(("read smiles \"" + std::string(kActives) + "\" name=\"t\"\nmake flat t.mol\n").c_str());
  S_VAPTAY* p = mols("t");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->size, 100);
  for (int r = 0; r < p->size; r++) {
    ChemicalData* c = static_cast<ChemicalData*>(p->pt[r]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->dim(), 2) << r;
    double sum = 0;
    int n = 0;
    for (int k = 0; k < c->nBonds(); k++) {
      const S_BO& b = c->bond(k);
      // Only bonds outside rings enter the mean length.
      if (b.inRing) continue;
      const S_KIV_AT& x = c->atom(b.atomA);
      const S_KIV_AT& y = c->atom(b.atomB);
      sum += std::hypot(x.x - y.x, x.y - y.y);
      n++;
    }
    // A record without any bond outside a ring has no mean, and the test avoids dividing by zero.
    if (n) {
      EXPECT_NEAR(sum / n, 1.4, 0.1) << r;
    }
  }
}

TEST_F(ChemEditTest, ClearPatternDropsTheQueryAttributes) {
  smiles("q", "[C;R]C\nCC\n");
  // The ring condition in the first SMILES is a query attribute. Checking that it is there first
  // gives the later check that it is gone its meaning.
  ASSERT_TRUE(mol("q", 0)->hasSearchFields());
  run("clear pattern q.mol\n");
  EXPECT_NE(printed.find(" Info> SMARTS search attributes have been cleared\n"), std::string::npos) << printed;
  EXPECT_FALSE(mol("q", 0)->hasSearchFields());
}

TEST_F(ChemEditTest, SetEditNamesTheLigandUnderEdit) {
  const std::string data = testsource::sourceDir() + "/tests/data/";
  // The order of the two reads matters: ace_ala_nme is the last object, and so the one that a_*.
  // must name below.
  run(("read pdb \"" + data + "pdb/1ubi.pdb\"\nread mol2 \"" + data + "mol2/ace_ala_nme.mol2\"\n").c_str());
  auto ligand = [&] { return value("LIGAND.selection"); };
  run("set edit a_1ubi.\n");
  EXPECT_EQ(ligand(), "s a_1ubi.a") << reported;
  // Of several objects the last one's first molecule stays.
  run("set edit a_*.\n");
  EXPECT_EQ(ligand(), "s a_ace_ala_nme.ace_ala_nme");
  // Puts an entry on the undo stack, so the steps below can tell an empty selection, which clears
  // only the name, from off, which clears the stack as well.
  run("set edit a_1ubi.\nstore edit\n");
  ASSERT_TRUE(hasLigandUndo()) << reported;
  run("set edit a_1ubi./999\n");
  EXPECT_EQ(ligand(), "s ") << "a selection without molecules names none";
  EXPECT_TRUE(hasLigandUndo()) << "and leaves the undo stack alone";
  run("set edit a_1ubi.\nset edit off\n");
  EXPECT_EQ(ligand(), "s ");
  EXPECT_FALSE(hasLigandUndo());
  run("set edit\n");
  EXPECT_NE(reported.find("\n  set edit [ms_ligand|off]\n  "), std::string::npos) << reported;
}

TEST_F(ChemEditTest, MissingArraysGiveTheSyntax) {
  // Each text is searched for as a part of what was reported, so a case may give just the
  // beginning of a longer syntax message.
  const struct {
    const char* script;
    const char* syntax;
  } cases[] = {
      {"delete chemical\n", "Syntax:\n  delete chemical chemarray {[hydrogens]|[bond]}"},
      {"build hydrogen chemical\n", "Syntax:\n      build hydrogen chemical <chemarray> \n  "},
      {"make flat\n", "Syntax:\n make flat chem_array [rotate] [hydrogen] [window=r_WidthToHeightRatio] [index=I_] \n"},
      {"clear pattern\n", "Syntax:\n clear pattern chem_array \n"},
      {"modify chemical\n", "Wrong argument Syntax: (<X> is a <chem_array>)\n modify <X> auto"},
  };
  for (const auto& c : cases) {
    run(c.script);
    EXPECT_NE(reported.find(c.syntax), std::string::npos) << c.script << reported;
  }
  smiles("c", "Clc1ccccc1\n");
  // A search pattern without its replacement is also answered with the syntax, even though the
  // array exists.
  run("modify c.mol \"Cl\"\n");
  EXPECT_NE(reported.find("Syntax: (<X> is a <chem_array>)\n modify <X> auto"), std::string::npos) << reported;
}

}  // namespace chemedit_test
