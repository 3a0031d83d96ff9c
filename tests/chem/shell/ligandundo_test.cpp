// The ligand undo and redo stacks through the command loop: store edit,
// undo edit and redo edit on a whole object and on listed molecules, the
// score, the receptor values and the grid layer they carry, the pushes
// that find nothing, a restore that fails, and two shells that keep their
// own stacks.
#include "chem/shell/ligandundo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chem/shell/ligandrecord.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkit.h"
#include "tests/engine/testscript.h"

namespace ligandundo_test {

// Object L: molecule alig of three atoms, and a water wb.
const char kLigandPdb[] =
    "HETATM    1  C1  LIG A   1       0.000   0.000   0.000  1.00  0.00           C\n"
    "HETATM    2  C2  LIG A   1       1.500   0.000   0.000  1.00  0.00           C\n"
    "HETATM    3  O3  LIG A   1       2.000   1.200   0.000  1.00  0.00           O\n"
    "TER\n"
    "HETATM    4  O   HOH B   2       5.000   5.000   5.000  1.00  0.00           O\n"
    "END\n";

// translate puts the molecule's centre at the vector.
const char kMove[] = "translate a_L.alig {1. 0. 0.}\n";
const char kRead[] = "0. 0. 0. \n";
const char kMoved[] = "-0.166667 -0.4 0. \n";

class LigandUndoTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
    testshell::writeFile(home + "/lig.pdb", kLigandPdb);
    run(("read pdb \"" + home + "/lig.pdb\" name=\"L\"\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr);
  }
  // What a print of the expression printed.
  std::string value(const std::string& expression) {
    run(("print " + expression + "\n").c_str());
    return printed;
  }
  std::string c1() { return value("Xyz(a_L.alig/*/c1)"); }
  std::string objects() { return value("Name(a_*.)"); }
  std::string selection() { return value("LIGAND.selection"); }
  // Atom k of the object's chain.
  static S_AT* atom(S_OB* ob, int k) {
    S_AT* a = ob->firstMol->firstRes->firstAtom;
    while (k-- > 0 && a) a = a->next;
    return a;
  }
  // The coordinates of every atom of the object in chain order.
  static std::vector<double> places(S_OB* ob) {
    std::vector<double> p;
    for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next) p.insert(p.end(), {a->x, a->y, a->z});
    return p;
  }
  static double distance(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) d += std::abs(a[i] - b[i]);
    return d;
  }
  // Every torsion of the object turned by angle (radians).
  static void turn(S_OB* ob, double angle) {
    GVector<S_OB*> list;
    list.append(ob);
    LigandRecord now(list);
    ASSERT_FALSE(now.receptorValues.isNull());
    for (int k = 0; k < now.receptorValues.size(); k += 3) now.receptorValues.r(k) += angle;
    ASSERT_TRUE(LigandRecord::setObjVars(list, now.receptorValues));
  }
};

// A whole-object ligand: each undo and redo takes the state back and
// forth, a pop of an emptied stack changes nothing.
TEST_F(LigandUndoTest, UndoAndRedoOfAWholeObject) {
  const testscript::Script scripts[] = {
      {"undo edit \"L\"\nprint Name(a_*.)\n", "L \n", nullptr},  // nothing stored yet
      {"LIGAND.selection = \"a_L.\"\nstore edit\n", "", nullptr},
      {kMove, "", nullptr},
      {"print Xyz(a_L.alig/*/c1)\n", kMoved, nullptr},
      {"undo edit \"L\"\nprint Xyz(a_L.alig/*/c1)\n", kRead, nullptr},
      // The setting is rebuilt from the copy: its molecules after its name.
      {"print LIGAND.selection\n", "a_L.alig,wb \n", nullptr},
      {"redo edit \"L\"\nprint Xyz(a_L.alig/*/c1)\n", kMoved, nullptr},
      {"undo edit \"L\"\nprint Xyz(a_L.alig/*/c1)\n", kRead, nullptr},
      {kMove, "", nullptr},
      {"undo edit \"L\"\nprint Xyz(a_L.alig/*/c1)\n", kMoved, nullptr},  // the stack is empty
      {"redo edit \"L\"\nprint Xyz(a_L.alig/*/c1)\n", kMoved, nullptr},  // the moved state again
      {"print Name(a_*.)\n", "L \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_FALSE(hasLigandRedo());
  EXPECT_TRUE(hasLigandUndo());  // the state the last redo replaced
}

// Listed molecules: the default name puts the saved molecule into a new
// object, while the setting still names the ligand's own object.
TEST_F(LigandUndoTest, ListedMoleculesComeBackAsUndolig) {
  const testscript::Script scripts[] = {
      {"LIGAND.selection = \"a_L.alig\"\nstore edit\n", "", nullptr},
      {kMove, "", nullptr},
      {"undo edit\nprint Name(a_*.)\n", "L undolig \n", nullptr},
      {"print LIGAND.selection\n", "a_L.alig \n", nullptr},
      {"print Name(a_undolig.*)\nprint Xyz(a_undolig.alig/*/c1)\n", "alig \n0. 0. 0. \n", nullptr},
      {"print Xyz(a_L.alig/*/c1)\n", kMoved, nullptr},  // L itself is left as it is
      // No redolig existed, so the undo saved no state to redo.
      {"redo edit\nprint Name(a_*.)\n", "L undolig \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(LigandUndoTest, TheScoreComesBack) {
  const testscript::Script scripts[] = {
      {"LIGAND.score = {1. 2. 3. 4. 5. 6. 7.}\nLIGAND.selection = \"a_L.\"\nstore edit\n", "", nullptr},
      {"LIGAND.score = {9. 9.}\nundo edit \"L\"\nprint LIGAND.score\n", "1. 2. 3. 4. 5. 6. 7. \n", nullptr},
      {"redo edit \"L\"\nprint LIGAND.score\n", "9. 9. \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// A text that names no ligand, or no molecule of it, pushes nothing.
TEST_F(LigandUndoTest, PushesThatFindNoLigand) {
  struct Case {
    const char* selection;
    int pushed;
  } cases[] = {
      {"", 0}, {"a_L", 0}, {"a_nosuch.", 0}, {"a_l.", 0}, {"a_L.nosuch", 0}, {"a_L.wb", 1}, {"a_L.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    clearLigandUndoRedo();
    run(("LIGAND.selection = \"" + std::string(c.selection) + "\"\n").c_str());
    EXPECT_EQ(undoLigandPush(), c.pushed);
    EXPECT_EQ(hasLigandUndo(), c.pushed == 1);
  }
  EXPECT_FALSE(hasLigandRedo());
  // Deleting the objects alone keeps the stacks; emptying the shell
  // empties them.
  run("delete a_*.\n");
  EXPECT_TRUE(hasLigandUndo());
  run("delete all\n");
  EXPECT_FALSE(hasLigandUndo());
}

// A restore that cannot copy the saved object answers 0 and keeps the
// record: the next undo still finds it.
TEST_F(LigandUndoTest, AFailedRestoreKeepsItsRecord) {
  run("LIGAND.selection = \"a_L.\"\nstore edit\n");
  run(kMove);
  S_AT_* origin = sh->originAtoms;
  sh->originAtoms = nullptr;  // no object copy can be made now
  int r = undoLigandPop("L");
  sh->originAtoms = origin;
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(hasLigandUndo());
  EXPECT_FALSE(hasLigandRedo());
  run("undo edit \"L\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(c1(), kRead);
  EXPECT_FALSE(hasLigandUndo());
}

// Two pages, two shells: the undo of the second shell never sees the
// ligand of the first.
TEST_F(LigandUndoTest, EachShellKeepsItsOwnStacks) {
  run("LIGAND.selection = \"a_L.\"\nstore edit\n");
  ASSERT_TRUE(hasLigandUndo());
  S_VKSHELL_* first = sh;
  sh = nullptr;
  ASSERT_EQ(createShell(), 1);
  ASSERT_EQ(vkit(), 1);
  S_VKSHELL_* second = sh;
  EXPECT_FALSE(hasLigandUndo());
  EXPECT_EQ(undoLigandPop("L"), 1);
  EXPECT_EQ(sh->firstObject, nullptr);  // no ligand came in
  EXPECT_EQ(deleteShell(), 1);
  sh = first;
  ASSERT_NE(sh, second);
  EXPECT_TRUE(hasLigandUndo());
  run(kMove);
  run("undo edit \"L\"\n");
  EXPECT_EQ(c1(), kRead);
}

// Receptor values: three internal-coordinate values per atom of the
// receptor objects, written back and the atoms placed from them.
TEST_F(LigandUndoTest, ReceptorValuesAndTheGridLayer) {
  run("build string \"se 0 acet ala cmet\" name=\"R\"\n"
      "build string \"se 0 acet ala ala cmet\" name=\"S\"\n");
  S_OB* R = sh->firstObject->next;
  S_OB* S = R->next;
  ASSERT_STREQ(R->name, "R");
  ASSERT_EQ(R->type, 0);
  run("LIGAND.receptor = \"a_R.\"\n");
  EXPECT_EQ(undoReceptorPush(), 1);
  // Every torsion turned: the atoms move with them.
  const int n = VekMolob::countNat(R);
  std::vector<double> torsions, places;
  for (int k = 0; k < n; k++) {
    S_AT* a = atom(R, k);
    torsions.push_back(a->vk->torsion);
    places.insert(places.end(), {a->x, a->y, a->z});
  }
  auto moved = [&] {
    double d = 0;
    for (int k = 0; k < n; k++) {
      S_AT* a = atom(R, k);
      d += std::abs(a->x - places[3 * k]) + std::abs(a->y - places[3 * k + 1]) + std::abs(a->z - places[3 * k + 2]);
    }
    return d;
  };
  {
    GVector<S_OB*> list;
    list.append(R);
    LigandRecord turned(list);
    ASSERT_FALSE(turned.receptorValues.isNull());
    EXPECT_EQ(turned.receptorValues.size(), 3 * n);
    EXPECT_EQ(std::string(turned.receptorNames.c_str()), "R");
    EXPECT_EQ(turned.gridLayer, -1);
    for (int k = 0; k < n; k++) turned.receptorValues.r(3 * k) += 0.5;
    NumVector<double> shorter = turned.receptorValues.mid(0, 3 * n - 3);
    EXPECT_FALSE(LigandRecord::setObjVars(list, shorter));
    EXPECT_EQ(moved(), 0.0);
    ASSERT_TRUE(LigandRecord::setObjVars(list, turned.receptorValues));
  }
  EXPECT_NEAR(atom(R, n - 1)->vk->torsion, torsions[n - 1] + 0.5, 1e-9);
  EXPECT_GT(moved(), 1.0);
  EXPECT_EQ(undoLigandPop("undolig"), 1);
  for (int k = 0; k < n; k++) EXPECT_NEAR(atom(R, k)->vk->torsion, torsions[k], 1e-9) << k;
  EXPECT_LT(moved(), 1e-3 * n);
  EXPECT_EQ(objects(), "L R S \n");  // a receptor-only record adds no object
  EXPECT_TRUE(hasLigandRedo());

  // Values of another atom count are not forced onto the receptor.
  run("LIGAND.receptor = \"a_S.\"\n");
  const double sTorsion = atom(S, 5)->vk->torsion;
  std::string warned = errorsReported([] { EXPECT_EQ(redoLigandPop("redolig"), 1); });
  EXPECT_EQ(warned, " Warning> cannot restore receptor variable. Operation ignored\n");
  EXPECT_EQ(std::string(settingText("LIGAND.receptor")), "a_S.");
  EXPECT_NEAR(atom(S, 5)->vk->torsion, sTorsion, 1e-12);

  // A ligand record made with receptors carries the grid layer back.
  clearLigandUndoRedo();
  run("grid4Dlayer = 2\nLIGAND.selection = \"a_L.\"\nstore edit\ngrid4Dlayer = 1\n");
  run("undo edit \"L\"\n");
  EXPECT_EQ(integer("grid4Dlayer"), 2);
  // Without receptors there is no layer to carry.
  run("LIGAND.receptor = \"\"\nstore edit\ngrid4Dlayer = 1\nundo edit \"L\"\n");
  EXPECT_EQ(integer("grid4Dlayer"), 1);
}

// A ligand state with the receptor's: undo puts both back, and the state
// it replaced, receptor included, is what redo brings.
TEST_F(LigandUndoTest, LigandAndReceptorRoundTrip) {
  run("build string \"se 0 acet ala cmet\" name=\"R\"\n"
      "LIGAND.receptor = \"a_R.\"\nLIGAND.selection = \"a_L.\"\ngrid4Dlayer = 2\n");
  S_OB* R = sh->firstObject->next;
  ASSERT_STREQ(R->name, "R");
  const std::vector<double> before = places(R);
  EXPECT_EQ(undoLigandReceptorPush(), 1);
  turn(R, 0.5);
  run(kMove);
  run("grid4Dlayer = 1\nundo edit \"L\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(c1(), kRead);
  EXPECT_EQ(objects(), "R L \n");  // the restored L comes last
  EXPECT_LT(distance(places(R), before), 1e-3 * before.size());
  // A record with receptor values reloads no grid layer.
  EXPECT_EQ(integer("grid4Dlayer"), 1);
  run("redo edit \"L\"\n");
  EXPECT_EQ(c1(), kMoved);
  EXPECT_GT(distance(places(R), before), 1.0);
  EXPECT_TRUE(hasLigandUndo());
  EXPECT_FALSE(hasLigandRedo());
}

// A receptor-only record whose receptors went: the pop succeeds, restores
// nothing and leaves nothing to redo.
TEST_F(LigandUndoTest, ReceptorRecordWithoutReceptors) {
  run("build string \"se 0 acet ala cmet\" name=\"R\"\nLIGAND.receptor = \"a_R.\"\n");
  EXPECT_EQ(undoLigandReceptorPush(), 1);  // no ligand: a receptor-only record
  run("LIGAND.receptor = \"a_nosuch.\"\n");
  EXPECT_EQ(undoReceptorPush(), 0);
  EXPECT_EQ(undoLigandPop("undolig"), 1);
  EXPECT_FALSE(hasLigandUndo());
  EXPECT_FALSE(hasLigandRedo());
  EXPECT_EQ(objects(), "L R \n");
}

}  // namespace ligandundo_test
