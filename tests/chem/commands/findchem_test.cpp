// Tests of find chemical through the command loop: the phenyl rings of
// ubiquitin (first match, every match, the count line), patterns of an
// array each starting on free atoms, append, hydrogens given as atoms, bad
// SMARTS and missing words,
// pattern atom names copied onto the 3D atoms, and residue tags numbered
// by runs.
#include "chem/commands/findchem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/values/kivvariant.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "tests/chem/shell/atomsfixture.h"
#include "tests/sourcedir.h"

namespace findchem_test {

using atomsfixture::AtomsTest;

class FindChemical : public AtomsTest {
protected:
  void SetUp() override {
    AtomsTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
  }
  void readUbiquitin() {
    run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\" mute\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << reported;
  }
  long long selected() {
    run("n_sel = Nof(as_out)\n");
    return integer("n_sel");
  }
  void writeSmiles(const char* name, const std::string& lines) {
    testshell::writeFile(home + "/" + name + ".smi", lines);
    run(("read smiles \"" + home + "/" + name + ".smi\" name=\"" + name + "\"\n").c_str());
  }
  static std::string field(const S_AT* a, const char* key) {
    if (!a || !a->extra || a->extra->fields.isNull()) return "-";
    KivVariantMap::ConstIterator it = a->extra->fields.find(KivString(key));
    if (it == a->extra->fields.end()) return "-";
    return it.value().toString().c_str();
  }
};

TEST_F(FindChemical, PhenylRingsOfUbiquitin) {
  readUbiquitin();
  setLogical("l_info", 1);
  struct Case {
    const char* command;
    long long atoms;
    const char* info;
  };
  // F4, F45 and Y59 carry a benzene ring each; Y59 alone a phenol.
  const Case cases[] = {
      {"find chemical a_1ubi. \"c1ccccc1\" all\n", 18, " Info> 18 matched atoms found. See 'as_out'\n"},
      {"find chemical a_1ubi. \"c1ccccc1\"\n", 6, " Info> 6 matched atoms found. See 'as_out'\n"},
      {"find chemical a_1ubi. \"c1ccc(O)cc1\" all\n", 7, " Info> 7 matched atoms found. See 'as_out'\n"},
      {"find chemical a_1ubi. \"C#N\" all\n", 0, " Info> 0 matched atoms found. See 'as_out'\n"},
  };
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_NE(std::string(printed).find(c.info), std::string::npos) << c.command << printed << reported;
    EXPECT_EQ(selected(), c.atoms) << c.command << reported;
  }
}

TEST_F(FindChemical, ArrayPatternsStartFreeAndAppendKeeps) {
  readUbiquitin();
  // The phenol shares its ring with a benzene match: each pattern starts
  // with every atom free, so both select it.
  writeSmiles("p", "c1ccccc1\nc1ccc(O)cc1\n");
  run("find chemical a_1ubi. p.mol all\n");
  EXPECT_EQ(selected(), 19) << reported;
  run("find chemical a_1ubi. \"c1ccc(O)cc1\"\n");
  EXPECT_EQ(selected(), 7) << reported;
  run("find chemical a_1ubi. \"c1ccccc1\" all append\n");
  EXPECT_EQ(selected(), 19) << reported;
}

TEST_F(FindChemical, HydrogensCountAsAttached) {
  // The first cdk2 ligand carries its hydrogens as atoms: the amino group
  // still matches a pattern that asks for two hydrogens.
  std::ifstream in("/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf");
  ASSERT_TRUE(in) << "cdk2.sdf missing: install the package rdkit-data";
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  testshell::writeFile(home + "/k1.sdf", text.substr(0, text.find("$$$$") + 5));
  run(("read mol \"" + home + "/k1.sdf\" mute\n").c_str());
  run("find chemical a_ZINC03814457. \"[NH2]c\" all\n");
  EXPECT_EQ(selected(), 2) << reported;
}

TEST_F(FindChemical, WrongWordsLeaveTheSelection) {
  readUbiquitin();
  run("find chemical a_1ubi. \"c1ccccc1\"\n");
  ASSERT_EQ(selected(), 6);
  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"find chemical a_1ubi. \"C((((\"\n", "Error in smarts: "},
      {"find chemical \"c1ccccc1\"\n", "Syntax:\n  find chemical ms_1 [s_smarts|X_chem] [all] [name] [residue=S_val]"},
      {"find chemical a_1ubi.\n", "Syntax:\n  find chemical ms_1"},
      {"find chemical a_1ubi. \"c1ccccc1\" residue={\"A\",\"B\"}\n", "field array size mismatch 2 vs 1"},
  };
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << reported;
    EXPECT_EQ(selected(), 6) << c.command;
  }
}

TEST_F(FindChemical, NamesAndResidueRuns) {
  S_ML* named = readHet("tol", "TOL", atomsfixture::ring6(true));
  ASSERT_NE(named, nullptr);
  // A one-carbon pattern whose atom is named by a text of eight
  // characters: the one atom it takes gets the first five.
  testshell::writeFile(home + "/m.mol",
                       "\n  test\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
                       "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                       "M  ZZC   1 METHYLXX\nM  END\n$$$$\n");
  run(("read table mol \"" + home + "/m.mol\" name=\"m\"\n").c_str());
  run("find chemical a_tol. m.mol name\n");
  int renamed = 0;
  for (const S_AT* a : atomsfixture::moleculeAtoms(named)) renamed += std::string(a->name, 5) == "METHY";
  EXPECT_EQ(renamed, 1) << reported;

  S_ML* ml = readHet("tom", "TOL", atomsfixture::ring6(true));
  ASSERT_NE(ml, nullptr);
  const std::vector<S_AT*> atoms = atomsfixture::moleculeAtoms(ml);
  ASSERT_EQ(atoms.size(), 7u);

  writeSmiles("q", "c1ccccc1\n[CH3]\n");
  struct Case {
    const char* command;
    const char* res;     // _RES_ of c1 and c7
    const char* numbers;  // _RESNUM_ of the seven atoms
  };
  // Equal names with no untagged atom between them make one run; an
  // untagged run gets a number of its own.
  const Case cases[] = {
      {"find chemical a_tom. q.mol residue={\"LIG\",\"LIG\"}\n", "LIG LIG", "1111111"},
      {"find chemical a_tom. q.mol residue={\"LIG\",\"MET\"}\n", "LIG MET", "1111112"},
  };
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_EQ(field(atoms[0], "_RES_") + " " + field(atoms[6], "_RES_"), c.res) << c.command << reported;
    std::string numbers;
    for (const S_AT* a : atoms) numbers += field(a, "_RESNUM_");
    EXPECT_EQ(numbers, c.numbers) << c.command << reported;
  }
}

}  // namespace findchem_test
