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
  static std::string heavyNames(S_OB* ob) {
    std::string s;
    for (S_AT* a : atoms(ob))
      if (a->name[0] != 'h') s += (s.empty() ? "" : " ") + std::string(a->name);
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

namespace chemobject_test {

// One chemical_to_ob case: the SMILES, the atom names, the charges (in
// twelfths) and the bond codes of the atoms' neighbour lists, and the
// molecules after the split.
struct ObjectCase {
  const char* smiles;
  const char* names;
  std::vector<int> charges;
  const char* bonds;  // per atom its codes, atoms separated by blanks
  int molecules;
};

std::string bondCodes(S_OB* ob) {
  std::string s;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (a != obFirstAtom(ob)) s += " ";
    for (int k = 0; a->nb && a->nb[k]; k++) s += std::to_string((a->bondCodes >> (4 * k)) & 15u);
  }
  return s;
}

TEST_F(ChemObjectTest, CartesianObjectOfAChemical) {
  const ObjectCase cases[] = {
      // Names count per first letter: carbon and chlorine share 'c'.
      {"CCl", "c1 Cl2", {0, 0}, "1 1", 1},
      {"C[N+](C)(C)C", "c1 n1 c2 c3 c4", {0, 12, 0, 0, 0}, "1 1111 1 1 1", 1},
      // Aromatic bonds in their Kekule form: 5 and 6.
      {"c1ccncc1", "c1 c2 c3 n1 c4 c5", {0, 0, 0, 0, 0, 0}, "56 56 65 56 65 65", 1},
      {"CC(=O)[O-]", "c1 c2 o1 o2", {0, 0, 0, -12}, "1 121 2 1", 1},
      {"[Na+].[Cl-]", "Na1 Cl1", {12, -12}, " ", 2},
  };
  for (const ObjectCase& k : cases) {
    Chemical c = smiles(k.smiles);
    S_OB* ob = chemical_to_ob(c.data(), "t", 0);
    ASSERT_NE(ob, nullptr) << k.smiles;
    EXPECT_EQ(sh->cuob, ob) << k.smiles;
    EXPECT_EQ(ob->type, 1) << k.smiles;
    EXPECT_EQ(names(ob), k.names) << k.smiles;
    std::vector<int> charges;
    for (S_AT* a : atoms(ob)) charges.push_back(a->fcharge12);
    EXPECT_EQ(charges, k.charges) << k.smiles;
    EXPECT_EQ(bondCodes(ob), k.bonds) << k.smiles;
    int molecules = 0;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) molecules++;
    EXPECT_EQ(molecules, k.molecules) << k.smiles;
    for (S_AT* a : atoms(ob)) EXPECT_NE(a->code, nullptr) << k.smiles << " " << a->name;
    dtObject(ob, 0);
  }
}

TEST_F(ChemObjectTest, EmptyChemicalGivesNoObject) {
  ChemicalData empty;
  EXPECT_EQ(chemical_to_ob(&empty, "t", 0), nullptr);
  EXPECT_EQ(chemical_to_ob(nullptr, "t", 0), nullptr);
  EXPECT_EQ(buildObjectFromChemical(&empty, "t", 0), 0);
  EXPECT_EQ(objects(), 0);
}

// A flat chemical: centre 2 bonded to 1, 3, 4 and 5, and 5 to 6 unless
// five is terminal; the bond 2-5 carries the stereo value.
Chemical flatCentre(int stereo, bool terminal) {
  Chemical c(new ChemicalData());
  const float xy[6][2] = {{-1, 0}, {0, 0}, {0, 1}, {0, -1}, {1, 0}, {2, 0}};
  const int elements[6] = {EL_C, EL_C, EL_O, EL_N, EL_C, EL_C};
  for (int i = 0; i < (terminal ? 5 : 6); i++) {
    S_KIV_AT a;
    a.common.element = static_cast<int16_t>(elements[i]);
    a.x = xy[i][0], a.y = xy[i][1];
    c->addAtom(a);
  }
  for (int j : {0, 2, 3}) c->addBond(S_BO(1, j, BT_SINGLE));
  S_BO wedge(1, 4, BT_SINGLE);
  wedge.stereo = static_cast<uint8_t>(stereo);
  c->addBond(wedge);
  if (!terminal) c->addBond(S_BO(4, 5, BT_SINGLE));
  c->setDim(2, false);
  return c;
}

TEST_F(ChemObjectTest, WedgesLiftFlatAtoms) {
  struct Lift {
    int stereo;
    bool terminal;
    double z2, z5;
  } cases[] = {
      {BS_WEDGE, false, -0.3, 0.3},
      {BS_HASH, false, 0.3, -0.3},
      {BS_NONE, false, 0, 0},
      // A lifted end atom takes the offset of its centre, which stays flat.
      {BS_WEDGE, true, 0, 0.6},
  };
  for (const Lift& k : cases) {
    Chemical c = flatCentre(k.stereo, k.terminal);
    S_OB* ob = chemical_to_ob(c.data(), "t", 0);
    ASSERT_NE(ob, nullptr);
    const std::vector<S_AT*> a = atoms(ob);
    EXPECT_NEAR(a[1]->z, k.z2, 1e-6) << k.stereo << " " << k.terminal;
    EXPECT_NEAR(a[4]->z, k.z5, 1e-6) << k.stereo << " " << k.terminal;
    EXPECT_NEAR(a[0]->z, 0, 1e-6);
    dtObject(ob, 0);
  }
}

int treeValue(const S_AT* a, const char* name) {
  if (!a->extra || a->extra->fields.isNull()) return -1;
  KivVariantMap::ConstIterator it = a->extra->fields.find(KivString(name));
  return it == a->extra->fields.end() ? -1 : static_cast<int>(it.value().toInt());
}

TEST_F(ChemObjectTest, TreeOrderFromSmiles) {
  Chemical c = smiles("OCC1CC1");
  S_OB* ob = chemical_to_ob(c.data(), "t", 0);
  ASSERT_NE(ob, nullptr);
  const std::vector<S_AT*> a = atoms(ob);  // o1 c1 c2 c3 c4
  // The SMILES walks the ring first: its atom 0 is a ring carbon.
  S_AT* root = setTreeOrderFromSmiles(ob, "C1CC1CO");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(treeValue(root, "__tree__"), 0);
  EXPECT_EQ(treeValue(a[0], "__tree__"), 4);  // the oxygen is written last
  EXPECT_EQ(treeValue(a[1], "__tree__"), 3);
  std::vector<bool> seen(5, false);
  for (S_AT* x : a) {
    const int v = treeValue(x, "__tree__");
    ASSERT_TRUE(v >= 0 && v < 5) << x->name;
    seen[static_cast<size_t>(v)] = true;
  }
  EXPECT_EQ(std::vector<bool>(5, true), seen);
  // The ring closure "1" joins SMILES atoms 0 and 2.
  std::vector<S_AT*> closing;
  for (S_AT* x : a)
    if (treeValue(x, "__rclosure__") == 1) closing.push_back(x);
  ASSERT_EQ(closing.size(), 2u);
  EXPECT_EQ(isSmilesRingClosure(closing[0], closing[1]), 1);
  EXPECT_EQ(isSmilesRingClosure(closing[0], a[0]), 0);
  EXPECT_EQ(root == closing[0] || root == closing[1], true);
  // A SMILES the object does not hold, and one that does not read.
  EXPECT_EQ(setTreeOrderFromSmiles(ob, "c1ccccc1"), nullptr);
  EXPECT_EQ(setTreeOrderFromSmiles(ob, "C1CC"), nullptr);
  dtObject(ob, 0);
}

TEST_F(ChemObjectTest, BranchWeightOfTheTreeOrder) {
  Chemical c = smiles("CCO");
  S_OB* ob = chemical_to_ob(c.data(), "t", 0);
  ASSERT_NE(ob, nullptr);
  const std::vector<S_AT*> a = atoms(ob);
  ASSERT_NE(setTreeOrderFromSmiles(ob, "OCC"), nullptr);
  // c1 is SMILES atom 2, o1 atom 0.
  EXPECT_EQ(clbrwt(a[0], KF_tree), 2);
  EXPECT_EQ(clbrwt(a[2], KF_tree), 0);
  EXPECT_LT(clbrwt(a[2], KF_tree), clbrwt(a[1], KF_tree));
  // Without the tree flag the name decides.
  const S_RETY* t = a[0]->re->rety;
  ASSERT_NE(t, nullptr);
  if (t->classIndex == RETY_HETERO_CLASS) {
    EXPECT_EQ(clbrwt(a[0], 0), ('c' << 24) + ('1' << 16));
    EXPECT_LT(clbrwt(a[0], 0), clbrwt(a[2], 0));
  }
  dtObject(ob, 0);
}

TEST_F(ChemObjectTest, SmilesTreeRootsTheConvertedObject) {
  setLogical("l_warn", 1);
  Chemical c = smiles("OCC(=O)N");
  int ok = 0;
  reported = testshell::errorsOf([&] { ok = buildObjectFromChemical(c.data(), "g", KF_tree); });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(reported.find("cannot set tree order"), std::string::npos) << reported;
  S_OB* ob = object("g");
  ASSERT_NE(ob, nullptr);
  EXPECT_EQ(ob->type, 0);
  EXPECT_EQ(object("tmpchemobj"), nullptr);
  // Hydrogens included: C2H5NO2.
  EXPECT_EQ(atoms(ob).size(), 10u);
  // The tree walks the heavy atoms in SMILES order from the first one.
  Chemical d = smiles("NC(=O)CO");
  ASSERT_EQ(buildObjectFromChemical(d.data(), "h", KF_tree), 1);
  EXPECT_EQ(heavyNames(object("h")), "n1 c1 o1 c2 o2");
  ASSERT_EQ(buildObjectFromChemical(d.data(), "k", 0), 1);
  EXPECT_NE(heavyNames(object("k")), "n1 c1 o1 c2 o2");
}

// The settings the minimisation changes, as texts.
std::string settings() {
  std::string s;
  for (const char* n : {"vwSoftMaxEnergy", "rsChiralWeight"}) s += std::to_string(settingReal(n, -1)) + " ";
  s += std::to_string(settingInteger("mncalls", -1)) + " " + std::to_string(settingOn("l_warn")) + " ";
  for (int k = 0; k < TERMS_SWITCHED; k++) s += std::to_string(sh->terms[k].active);
  for (const char* n : {"ffMethod", "vwMethod"}) {
    int type = 0;
    const void* v = fnimnaValue(n, &type);
    const S_VAPREF* p = type == WD_PREFERENCE ? static_cast<const S_VAPREF*>(v) : nullptr;
    s += std::string(" ") + n + "=" + (p ? std::to_string(p->current) : "?");
  }
  return s;
}

TEST_F(ChemObjectTest, MinimisedObjectsGiveBackTheSettings) {
  smilesTable({"CCO", "c1ccncc1", "CC(=O)[O-]"});
  setLogical("l_warn", 1);
  run("set vwSoftMaxEnergy 3.5\nset mncalls 77\nset ffMethod ecepp\nset vwMethod exact\n");
  sh->terms[TM_EL].active = 1;
  sh->terms[TM_VW].active = 0;
  const std::string before = settings();
  S_OB* current = sh->cuob;
  run("build chemical T.mol convert cartesian name=\"q\"\n");
  EXPECT_EQ(settings(), before);
  EXPECT_EQ(objects(), 3);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    EXPECT_EQ(ob->type, 0) << ob->name;
    // A settled geometry: every bond of the heavy atoms near its length.
    for (S_AT* a : atoms(ob)) {
      for (int k = 0; a->nb && a->nb[k]; k++) {
        const double d = buildfixture::distance(a, a->nb[k]);
        if (std::strncmp(a->nb[k]->name, "vt", 2)) {
          EXPECT_TRUE(d > 0.9 && d < 1.6) << ob->name << " " << a->name << " " << d;
        }
      }
    }
  }
  S_OB* ob = sh->firstObject;
  ASSERT_NE(ob, nullptr);
  current = sh->cuob;
  ASSERT_NE(current, ob);
  EXPECT_EQ(rdMMFFLibraries(), 1);
  EXPECT_EQ(minimizeCartesian(ob), 1);
  EXPECT_EQ(settings(), before);
  EXPECT_EQ(sh->cuob, current);
}

TEST_F(ChemObjectTest, UnfixSaveAllAndBack) {
  Chemical c = smiles("CCO");
  ASSERT_EQ(buildObjectFromChemical(c.data(), "u", 0), 1);
  S_OB* ob = object("u");
  ASSERT_NE(ob, nullptr);
  std::vector<uint32_t> masks;
  for (S_AT* a : atoms(ob))
    if (a->vk) masks.insert(masks.end(), {a->vk->tMask, a->vk->aMask, a->vk->bMask});
  unfixSaveAll(ob);
  for (S_AT* a : atoms(ob)) {
    if (a->vk) {
      EXPECT_EQ(a->vk->tMask & a->vk->aMask & a->vk->bMask & 1u, 1u) << a->name;
    }
  }
  fixRestoreAll(ob);
  std::vector<uint32_t> after;
  for (S_AT* a : atoms(ob))
    if (a->vk) after.insert(after.end(), {a->vk->tMask, a->vk->aMask, a->vk->bMask});
  EXPECT_EQ(after, masks);
}

// Pharmacophore points keep their radius as B-factor (hundredths), 0.5
// without one.
TEST_F(ChemObjectTest, PharmacophorePointsTakeTheirRadius) {
  Chemical c(new ChemicalData());
  const int elements[3] = {150, 155, EL_C};
  const int radii[3] = {120, 0, 90};
  for (int i = 0; i < 3; i++) {
    S_KIV_AT a;
    a.common.element = static_cast<int16_t>(elements[i]);
    a.x = static_cast<float>(i);
    a.tolerance = static_cast<uint16_t>(radii[i]);
    c->addAtom(a);
  }
  c->setDim(3, false);
  S_OB* ob = chemical_to_ob(c.data(), "p", 0);
  ASSERT_NE(ob, nullptr);
  const std::vector<S_AT*> a = atoms(ob);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(names(ob), "Qa1 Qn2 c1");
  const int qa = a[0]->code ? static_cast<int>(a[0]->code - sh->atomCodes) : -1;
  EXPECT_TRUE(qa >= 315 && qa <= 322) << qa;
  EXPECT_FLOAT_EQ(a[0]->bfac, 1.2f);
  EXPECT_FLOAT_EQ(a[1]->bfac, 0.5f);
  EXPECT_FLOAT_EQ(a[2]->bfac, 0.0f);
}

// convert tree= of a chemical's Cartesian object: the template orders the
// converted tree, a template the object does not hold warns.
TEST_F(ChemObjectTest, ConvertFollowsATreeTemplate) {
  smilesTable({"OCC(=O)N"});
  run("build chemical T.mol name=\"c\"\n");
  ASSERT_NE(object("c"), nullptr) << reported;
  setLogical("l_warn", 1);
  run("convert a_c. tree=\"NC(=O)CO\" \"u\"\n");
  EXPECT_EQ(reported.find("cannot match tree template"), std::string::npos) << reported;
  ASSERT_NE(object("u"), nullptr) << reported;
  EXPECT_EQ(heavyNames(object("u")), "n1 c2 o2 c1 o1");
  run("convert a_c. tree=\"CCCl\" \"v\"\n");
  EXPECT_NE(reported.find(" Warning> cannot match tree template 'CCCl' for conversion\n"), std::string::npos)
      << reported;
}

}  // namespace chemobject_test
