// Tests of objects built from chemicals: build chemical over a table of
// SMILES through the command loop (Cartesian copies, internal-coordinate
// objects with hydrogens, minimised ones, the syntax without an array),
// chemical_to_ob's names, charges, bond codes and wedge lifts,
// buildObjectFromChemical with the SMILES tree, the SMILES tree order
// and branch weights, and the minimisation that gives back every setting.
#include "chem/shell/chemobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/shell/cartmin.h"
#include "chem/shell/smilestree.h"
#include "engine/forcefield/energy/energy.h"     // TM_*
#include "engine/forcefield/energy/libframe.h"   // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"  // rdLibrary
#include "engine/forcefield/energy/termstack.h"  // TERMS_SWITCHED
#include "engine/objects/commands/bondtype.h"    // bondType
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"        // RETY_HETERO_CLASS
#include "engine/objects/model/selslots.h"       // obFirstAtom
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vocabulary.h"      // S_TERM
#include "engine/util/random.h"                  // gasdev, seedRandom
#include "tests/engine/objects/commands/buildfixture.h"

namespace chemobject_test {

class ChemObjectTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_confirm", 0);
    // The console reads the libraries at start-up; the test shell does not.
    ASSERT_EQ(rdLibrary(nullptr, cm_all, FF_SIMPLE), 1);
    gasdev();
    seedRandom(20261231);
  }
  // The SMILES as a table T of one chemical column "mol".
  void smilesTable(const std::vector<std::string>& smiles) {
    std::string text;
    for (const std::string& s : smiles) text += s + "\n";
    testshell::writeFile(home + "/three.smi", text);
    run(("read smiles \"" + home + "/three.smi\" name=\"T\"\n").c_str());
  }
  static S_OB* object(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob;
    return nullptr;
  }
  static int objects() {
    int n = 0;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) n++;
    return n;
  }
  // Atoms other than the virtual ones ("vt...").
  static std::vector<S_AT*> atoms(S_OB* ob) {
    std::vector<S_AT*> out;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (std::strncmp(a->name, "vt", 2)) out.push_back(a);
    return out;
  }
  static std::string names(S_OB* ob) {
    std::string s;
    for (S_AT* a : atoms(ob)) s += (s.empty() ? "" : " ") + std::string(a->name);
    return s;
  }
  static Chemical smiles(const char* text) {
    Chemical c;
    EXPECT_TRUE(c.fromSmarts(KivString(text), nullptr, 1)) << text;
    return c;
  }
};

// What the three SMILES give: formula names, heavy atoms, all atoms.
struct Expected {
  const char* name;
  int heavy, all;
};

TEST_F(ChemObjectTest, BuildChemicalOfATable) {
  smilesTable({"CCO", "c1ccncc1", "CC(=O)[O-]"});
  ASSERT_EQ(reported, "");
  const Expected want[] = {{"C2H6O", 3, 9}, {"C5H5N", 6, 11}, {"C2H3O2", 4, 7}};
  run("build chemical T.mol\n");
  EXPECT_EQ(reported, "");
  ASSERT_EQ(objects(), 3);
  for (const Expected& e : want) {
    S_OB* ob = object(e.name);
    ASSERT_NE(ob, nullptr) << e.name;
    EXPECT_EQ(ob->type, 1) << e.name;
    EXPECT_EQ(static_cast<int>(atoms(ob).size()), e.heavy) << e.name;
  }
  run("build chemical T.mol convert\n");
  ASSERT_EQ(objects(), 6) << reported << printed;
  for (const Expected& e : want) {
    S_OB* ob = object((std::string(e.name) + "_1").c_str());
    ASSERT_NE(ob, nullptr) << e.name;
    EXPECT_EQ(ob->type, 0) << e.name;
    EXPECT_EQ(static_cast<int>(atoms(ob).size()), e.all) << e.name;
    // MMFF94 charges sum to the formal charge.
    double q = 0;
    for (S_AT* a : atoms(ob)) q += a->charge;
    EXPECT_NEAR(q, std::string(e.name) == "C2H3O2" ? -1 : 0, 1e-3) << e.name;
  }
}

TEST_F(ChemObjectTest, WithoutAnArrayTheSyntax) {
  run("build chemical\n");
  EXPECT_NE(reported.find("\n    build chemical <chem_array> convert cartesian \n"), std::string::npos) << reported;
  EXPECT_EQ(objects(), 0);
}

}  // namespace chemobject_test
