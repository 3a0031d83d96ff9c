// Tests of 2D depiction runs and coordinate templates: the ring templates
// loaded from the shipped data file and from a file in the test's home
// (scaled, loaded once, a missing file quiet), the 2D runs over chemical
// arrays (rows, rotation only, the keep-hydrogens mark, the progress line
// and its interrupt) and the placing of 3D objects read from PDB text on
// templates (two occurrences, the terminal methyl on a tetrahedral and on a
// flat centre, no match).
#include "chem/shell/depict2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/depict/ringspattern.h"
#include "chem/shell/chemhandles.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/sourcedir.h"

namespace depict2d_test {

struct Atom {
  const char* element;
  double x, y, z;
};

// A Molfile record of the atoms and single bonds (1-based pairs).
std::string molfile(const std::vector<Atom>& atoms, const std::vector<std::pair<int, int>>& bonds) {
  std::string text = "t\n  test  3D\n\n";
  char line[128];
  std::snprintf(line, sizeof line, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", int(atoms.size()), int(bonds.size()));
  text += line;
  for (const Atom& a : atoms) {
    std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", a.x, a.y, a.z,
                  a.element);
    text += line;
  }
  for (const auto& b : bonds) {
    std::snprintf(line, sizeof line, "%3d%3d  1  0\n", b.first, b.second);
    text += line;
  }
  return text + "M  END\n";
}

// PDB text of the atoms (names element and number) with the bonds as
// CONECT lines.
std::string pdb(const std::vector<Atom>& atoms, const std::vector<std::pair<int, int>>& bonds) {
  std::string text;
  char line[128];
  for (size_t i = 0; i < atoms.size(); ++i) {
    std::string name = atoms[i].element + std::to_string(i + 1);
    std::snprintf(line, sizeof line, "HETATM%5d  %-3s LIG A   1    %8.3f%8.3f%8.3f  1.00  0.00          %2s\n",
                  int(i + 1), name.c_str(), atoms[i].x, atoms[i].y, atoms[i].z, atoms[i].element);
    text += line;
  }
  for (const auto& b : bonds) {
    std::snprintf(line, sizeof line, "CONECT%5d%5d\n", b.first, b.second);
    text += line;
  }
  return text + "END\n";
}

double distance(const S_KIV_AT& a, const S_KIV_AT& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

double distance(const S_AT* a, const S_AT* b) { return buildfixture::distance(a, b); }

class Depict2DTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    RingTemplates.clear();
  }
  void TearDown() override {
    RingTemplates.clear();
    for (ChemicalData* c : owned) free_chemical(c);
    BuildScriptTest::TearDown();
  }
  ChemicalData* smiles(const char* text) {
    ChemicalData* c = chemical_from_smiles(text, nullptr, 0);
    EXPECT_NE(c, nullptr) << text;
    owned.push_back(c);
    return c;
  }
  // The object read from the PDB text, every atom and node in slot 0.
  S_OB* object(const std::vector<Atom>& atoms, const std::vector<std::pair<int, int>>& bonds) {
    testshell::writeFile(home + "/obj.pdb", pdb(atoms, bonds));
    run(("read pdb \"" + home + "/obj.pdb\" mute\n").c_str());
    S_OB* ob = sh->firstObject;
    EXPECT_NE(ob, nullptr) << reported;
    if (!ob) return nullptr;
    ob->selMask |= 1u;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      ml->selMask |= 1u;
      for (S_RE* re = ml->firstRes; re; re = re->next) re->selMask |= 1u;
    }
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask |= 1u;
    return ob;
  }
  static S_AT* atomNo(S_OB* ob, int n) {
    S_AT* a = obFirstAtom(ob);
    for (int i = 1; a && i < n; ++i) a = a->next;
    return a;
  }
  void useHome(const std::string& dir) { setString("s_vekhome", dir); }
  std::vector<ChemicalData*> owned;
};

// ---- ring templates

TEST_F(Depict2DTest, ShippedTemplatesLoadScaledToTheDepictionBondLength) {
  useHome(testsource::sourceDir() + "/data");
  initRingTemplates();
  GVector<RingsPattern>& list = RingTemplates;
  ASSERT_EQ(list.size(), 4) << "data/depict_template.sdf";
  for (int i = 0; i < list.size(); ++i) {
    ChemicalData* c = list[i].chemical.data();
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->bondLength(false), 1.4, 0.01) << i;
    EXPECT_GE(chemical_nof_ring(c), 2) << i;  // ring systems, not single rings
  }
}

TEST_F(Depict2DTest, TemplatesLoadOncePerProcessAndAMissingFileIsQuiet) {
  useHome(home + "/nowhere");
  initRingTemplates();
  EXPECT_EQ(RingTemplates.size(), 0);
  EXPECT_EQ(reported, "");
  // A square drawn with bonds of 2.0 is scaled to 1.4.
  testshell::writeFile(home + "/depict_template.sdf",
                       molfile({{"C", 0, 0, 0}, {"C", 2, 0, 0}, {"C", 2, 2, 0}, {"C", 0, 2, 0}},
                               {{1, 2}, {2, 3}, {3, 4}, {4, 1}}) +
                           "$$$$\n" +
                           molfile({{"C", 0, 0, 0}, {"C", 1.4, 0, 0}, {"C", 0.7, 1.2, 0}}, {{1, 2}, {2, 3}, {3, 1}}) +
                           "$$$$\n");
  useHome(home);
  initRingTemplates();
  ASSERT_EQ(RingTemplates.size(), 2);
  EXPECT_NEAR(RingTemplates[0].chemical->bondLength(false), 1.4, 1e-4);
  // Every later shell start finds the list filled and leaves it.
  initRingTemplates();
  initRingTemplates();
  EXPECT_EQ(RingTemplates.size(), 2);
}

// ---- 2D runs

TEST_F(Depict2DTest, RunsLayOutTheListedRowsInListOrder) {
  setLogical("l_info", 0);
  struct Case {
    std::vector<int> rows;  // empty: no row list
    std::vector<bool> laidOut;
    int processed;
  } cases[] = {
      {{}, {true, true, true}, 3},
      {{3, 1}, {true, false, true}, 2},
      {{0, 4, 2, -1}, {false, true, false}, 1},
  };
  for (const Case& k : cases) {
    void* chems[3];
    for (int i = 0; i < 3; ++i) {
      ChemicalData* c = smiles("CCO");
      c->setDim(3, false);
      for (int j = 0; j < c->nAtoms(); ++j) c->atom(j).z = 5;  // a 3D mark
      chems[i] = c;
    }
    S_VAIIAY rows{};
    std::vector<int> numbers = k.rows;
    rows.pt = numbers.data();
    rows.size = int(numbers.size());
    int n = chemical_make2D(chems, 3, k.rows.empty() ? nullptr : &rows, 1.5, 0);
    EXPECT_EQ(n, k.processed);
    for (int i = 0; i < 3; ++i) {
      ChemicalData* c = static_cast<ChemicalData*>(chems[i]);
      EXPECT_EQ(c->dim() == 2 && c->atom(0).z == 0, k.laidOut[size_t(i)]) << "row " << i + 1 << " of case " << n;
    }
  }
}

TEST_F(Depict2DTest, RotateOnlyKeepsTheDrawingAndTheHydrogenMarkFollowsTheFlag) {
  setLogical("l_info", 0);
  ChemicalData* c = smiles("CCCC");
  for (int j = 0; j < 4; ++j) {
    c->atom(j).x = 0;
    c->atom(j).y = float(2.0 * j);  // a straight chain of bonds 2.0
    c->atom(j).z = 0;
  }
  c->setDim(2, false);
  c->flags |= CH_KEEP_HYDROGENS;
  void* chems[] = {c};
  EXPECT_EQ(chemical_make2D(chems, 1, nullptr, 1.5, M2D_ROTATE_ONLY), 1);
  EXPECT_NEAR(distance(c->atom(0), c->atom(3)), 6.0, 1e-3);
  EXPECT_EQ(c->flags & CH_KEEP_HYDROGENS, 0u);
  EXPECT_EQ(chemical_make2D(chems, 1, nullptr, 1.5, M2D_KEEP_HYDROGENS), 1);
  EXPECT_NEAR(distance(c->atom(0), c->atom(1)), 1.4, 0.05);
  EXPECT_NE(c->flags & CH_KEEP_HYDROGENS, 0u);
}

TEST_F(Depict2DTest, ProgressLineShowsWithInfoAndAnInterruptStopsAfterTheCurrentChemical) {
  std::vector<void*> chems;
  for (int i = 0; i < 25; ++i) chems.push_back(smiles("c1ccccc1"));
  setLogical("l_info", 0);
  std::string quiet = shown([&] { return chemical_make2D(chems.data(), 25, nullptr, 1.5, 0); });
  EXPECT_EQ(quiet.find("Calculating 2D coordinates"), std::string::npos) << quiet;
  EXPECT_EQ(quiet.find("Done"), std::string::npos) << quiet;

  setLogical("l_info", 1);
  int n = 0;
  std::string loud = shown([&] { return chemical_make2D(chems.data(), 25, nullptr, 1.5, 0); }, &n);
  loud += testshell::drain(err);
  EXPECT_EQ(n, 25);
  EXPECT_NE(loud.find("Calculating 2D coordinates"), std::string::npos) << loud;
  EXPECT_NE(loud.find("Done"), std::string::npos) << loud;

  sh->userInterrupt = 1;
  shown([&] { return chemical_make2D(chems.data(), 25, nullptr, 1.5, 0); }, &n);
  EXPECT_EQ(n, 1);
  sh->userInterrupt = 0;
}

// ---- coordinate templates

// A carbon centre at the origin with three carbons and a terminal oxygen
// o5 (bonds 1.5): tetrahedral, or with the three carbons in a plane and
// the oxygen above it. The templates hold the centre and the three carbons.
const double kT = 1.5 / std::sqrt(3.0);
const std::vector<std::pair<int, int>> kStar = {{1, 2}, {1, 3}, {1, 4}, {1, 5}};

TEST_F(Depict2DTest, TemplatesPlaceTheObjectAndTheLastTerminalAtomGoesOppositeItsCentre) {
  struct Case {
    const char* name;
    std::vector<Atom> atoms;
    std::vector<Atom> pattern;
    int applied;
    const char* text;
    double terminal;  // distance of o5 from the centre afterwards
  } cases[] = {
      // The template stands 10 away: the object moves onto it and o5 goes
      // to 1.4 from the centre, opposite the other three.
      {"tetrahedral",
       {{"C", 0, 0, 0}, {"C", kT, kT, kT}, {"C", kT, -kT, -kT}, {"C", -kT, kT, -kT}, {"O", -kT, -kT, kT}},
       {{"C", 10, 0, 0}, {"C", 10 + kT, kT, kT}, {"C", 10 + kT, -kT, -kT}, {"C", 10 - kT, kT, -kT}},
       1, "1", 1.4},
      // A flat centre: o5 stays where it is.
      {"flat",
       {{"C", 0, 0, 0}, {"C", 1.5, 0, 0}, {"C", -0.75, 1.299, 0}, {"C", -0.75, -1.299, 0}, {"O", 0, 0, 1.5}},
       {{"C", 0, 0, 0}, {"C", 1.5, 0, 0}, {"C", -0.75, 1.299, 0}, {"C", -0.75, -1.299, 0}},
       1, "1", 1.5},
      // Nitrogen matches nothing: nothing moves.
      {"none",
       {{"C", 0, 0, 0}, {"C", kT, kT, kT}, {"C", kT, -kT, -kT}, {"C", -kT, kT, -kT}, {"O", -kT, -kT, kT}},
       {{"N", 0, 0, 0}, {"N", 1.5, 0, 0}},
       0, "", 1.5},
  };
  for (const Case& k : cases) {
    S_OB* ob = object(k.atoms, kStar);
    ASSERT_NE(ob, nullptr);
    std::vector<std::pair<int, int>> bonds;
    for (size_t i = 2; i <= k.pattern.size(); ++i) bonds.push_back({1, int(i)});
    Chemical t(chemical_from_molfile(molfile(k.pattern, bonds).c_str()));
    ASSERT_FALSE(t.isNull()) << k.name;
    GVector<Chemical> templates;
    templates.append(t);
    KivString text("x");
    EXPECT_EQ(applyTemplates(ob, templates, 0, &text), k.applied) << k.name;
    EXPECT_STREQ(text.c_str(), k.text) << k.name;
    S_AT* centre = atomNo(ob, 1);
    S_AT* terminal = atomNo(ob, 5);
    EXPECT_NEAR(centre->x, k.applied ? k.pattern[0].x : 0, 1e-3) << k.name;
    EXPECT_NEAR(distance(terminal, centre), k.terminal, 1e-3) << k.name;
    for (int i = 2; i <= 4; ++i)
      EXPECT_NEAR(buildfixture::angleAt(terminal, centre, atomNo(ob, i)), k.name[0] == 'f' ? 90 : 109.47, 0.5)
          << k.name << " " << i;
    dtObject(ob, KF_simple);
  }
}

TEST_F(Depict2DTest, ATemplateFoundTwiceIsAppliedTwice) {
  // Two ethane units far apart; the template is one C-C bond.
  S_OB* ob = object({{"C", 0, 0, 0}, {"C", 1.5, 0, 0}, {"C", 0, 10, 0}, {"C", 1.5, 10, 0}}, {{1, 2}, {3, 4}});
  ASSERT_NE(ob, nullptr);
  GVector<Chemical> templates;
  templates.append(Chemical());  // an absent template is passed over
  templates.append(Chemical(chemical_from_molfile(molfile({{"C", 0, 0, 0}, {"C", 0, 0, 1.5}}, {{1, 2}}).c_str())));
  KivString text;
  EXPECT_EQ(applyTemplates(ob, templates, 0, &text), 2);
  EXPECT_STREQ(text.c_str(), "2,2");
}

TEST_F(Depict2DTest, HydrogensFollowTheirPlacedAtoms) {
  // Ethane with its hydrogens; the template puts the carbons 10 away.
  const double h = 1.09 / std::sqrt(3.0);
  S_OB* ob = object({{"C", 0, 0, 0}, {"C", 1.5, 0, 0}, {"H", -h, h, h}, {"H", -h, -h, -h}, {"H", -h, h, -h},
                     {"H", 1.5 + h, h, h}, {"H", 1.5 + h, -h, -h}, {"H", 1.5 + h, -h, h}},
                    {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 6}, {2, 7}, {2, 8}});
  ASSERT_NE(ob, nullptr);
  GVector<Chemical> templates;
  templates.append(Chemical(chemical_from_molfile(molfile({{"C", 0, 10, 0}, {"C", 0, 10, 1.5}}, {{1, 2}}).c_str())));
  KivString text;
  ASSERT_EQ(applyTemplates(ob, templates, 0, &text), 1);
  S_AT* c1 = atomNo(ob, 1);
  S_AT* c2 = atomNo(ob, 2);
  EXPECT_NEAR(c1->y, 10, 1e-3);
  EXPECT_NEAR(c2->y, 10, 1e-3);
  int hydrogens = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (a == c1 || a == c2) continue;
    hydrogens++;
    EXPECT_LT(std::min(distance(a, c1), distance(a, c2)), 1.2) << a->name;
  }
  EXPECT_EQ(hydrogens, 6);
}

}  // namespace depict2d_test
