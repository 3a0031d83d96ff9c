// The automatic objects of chemical tables through the command loop: the
// objects of tables T and U are built from their rows and marked as the
// table display marks them; freeing, renaming and re-reading a table
// deletes only its own, rename auto object makes them permanent, and the
// write-back after a change in 3D replaces or keeps the row's chemical.
#include "chem/shell/autoobjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chem/model/chemdata.h"
#include "chem/shell/chemhandles.h"  // chemical_get_usmiles_ns
#include "engine/forcefield/energy/libframe.h"   // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"  // rdLibrary
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vocabulary.h"  // cm_all
#include "tests/engine/testscript.h"

namespace autoobjects_test {

// Each row keyed by its value in the column "O", as the table display
// keys the objects it makes.
const char kT[] = "mol O\nCCO 11\nc1ccccc1 12\nCC(=O)O 13\n";
const char kU[] = "mol O\nCCN 21\nCCCl 22\n";
// A chemical table without the key column.
const char kW[] = "CCO 11\n";

class AutoObjectsTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
    // The console reads the libraries at start-up; the test shell does not.
    ASSERT_EQ(rdLibrary(nullptr, cm_all, FF_SIMPLE), 1);
    testshell::writeFile(home + "/t.smi", kT);
    testshell::writeFile(home + "/u.smi", kU);
    testshell::writeFile(home + "/w.smi", kW);
  }
  void readTable(const char* file, const char* name, bool header) {
    run(("read smiles \"" + home + "/" + file + "\" name=\"" + name + "\"" + (header ? " header" : "") + "\n").c_str());
    ASSERT_EQ(reported, "") << file;
  }
  // T's objects C2H6O (11) and C6H6 (12) and U's C2H7N (21) automatic;
  // C2H4O2 linked to T's row 13 but made by hand; C2H5Cl automatic
  // without a table.
  void scene() {
    readTable("t.smi", "T", true);
    readTable("u.smi", "U", true);
    run("build chemical T.mol\nbuild chemical U.mol\n");
    ASSERT_EQ(objects(), "C2H6O C6H6 C2H4O2 C2H7N C2H5Cl") << reported;
    makeAuto("C2H6O", "T", 11);
    makeAuto("C6H6", "T", 12);
    makeAuto("C2H7N", "U", 21);
    run("set link table \"T\" 13 a_C2H4O2.\n");
    object("C2H5Cl")->flags |= OB_AUTOMATIC;
  }
  // What the table display does when it makes the object of a row.
  void makeAuto(const char* name, const char* table, int key) {
    run(("set link table \"" + std::string(table) + "\" " + std::to_string(key) + " a_" + name + ".\n").c_str());
    ASSERT_EQ(reported, "");
    S_OB* ob = object(name);
    ASSERT_NE(ob, nullptr) << name;
    ASSERT_STREQ(ob->tableName, table);
    ob->flags |= OB_AUTOMATIC;
  }
  static S_OB* object(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob;
    return nullptr;
  }
  static std::string objects() {
    std::string s;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) s += (s.empty() ? "" : " ") + std::string(ob->name);
    return s;
  }
  // The chemical of the table's row (0-based) in its column mol.
  static ChemicalData* rowChemical(const char* table, int row) {
    int type = 0;
    const S_VAPTAY* p = static_cast<const S_VAPTAY*>(fnimnaValue((std::string(table) + ".mol").c_str(), &type));
    return type == WD_PARRAY && p && row < p->size ? static_cast<ChemicalData*>(p->pt[row]) : nullptr;
  }
};

// A table deleted, renamed or assigned takes its own automatic objects
// along; hand-made and unlinked objects and other tables' stay. The
// graphics window is told nothing per object, and is open again after.
TEST_F(AutoObjectsTest, FreeingATableDeletesOnlyItsAutomaticObjects) {
  const struct {
    const char* command;
    const char* left;
  } cases[] = {
      {"delete T\n", "C2H4O2 C2H7N C2H5Cl"},
      {"delete U\n", "C2H6O C6H6 C2H4O2 C2H5Cl"},
      {"rename T V\n", "C2H4O2 C2H7N C2H5Cl"},
      {"T = U\n", "C2H4O2 C2H7N C2H5Cl"},
      {"print Nof(T)\n", "C2H6O C6H6 C2H4O2 C2H7N C2H5Cl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    run("delete a_*.\n");
    scene();
    sh->graphicsActive = 1;
    run(c.command);
    EXPECT_EQ(sh->graphicsActive, 1);
    sh->graphicsActive = 0;
    EXPECT_EQ(objects(), c.left) << reported;
  }
}

// A table read again under its name is emptied, not freed: its objects
// stay and find their rows in the new table by name and key.
TEST_F(AutoObjectsTest, ATableReadAgainKeepsItsObjectsByName) {
  scene();
  ChemicalData* before = rowChemical("T", 0);
  // Held, so that the new row cannot take the old chemical's address.
  ASSERT_NE(before, nullptr);
  before->refCount++;
  Chemical held(before);
  readTable("t.smi", "T", true);
  EXPECT_EQ(objects(), "C2H6O C6H6 C2H4O2 C2H7N C2H5Cl");
  EXPECT_NE(rowChemical("T", 0), before);
  run("rename atom a_C2H6O.*/*/o1 \"N\"\n");
  object("C2H6O")->dsw[0] = 1;
  EXPECT_EQ(updateAutoObjects(), 1);
  EXPECT_STREQ(chemical_get_usmiles_ns(rowChemical("T", 0)), "CCN");
}

// Made permanent for a slide: no flag, the tag, and the table's freeing
// leaves them; the other flag bits stay.
TEST_F(AutoObjectsTest, RenameAutoObjectMakesThemPermanent) {
  scene();
  S_OB* benzene = object("C6H6");
  benzene->flags |= 0x8;  // protected
  run("rename auto object\n");
  EXPECT_EQ(reported, "");
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    SCOPED_TRACE(ob->name);
    EXPECT_FALSE(ob->flags & OB_AUTOMATIC);
    const bool wasAuto = std::strcmp(ob->name, "C2H4O2") != 0;
    EXPECT_EQ(ob->extra && ob->extra->fields.contains(KivString("usedInSlide")), wasAuto);
  }
  EXPECT_TRUE(benzene->flags & 0x8);
  run("delete T\ndelete U\n");
  EXPECT_EQ(objects(), "C2H6O C6H6 C2H4O2 C2H7N C2H5Cl");
}

// The write-back of changed automatic objects into their rows.
TEST_F(AutoObjectsTest, ChangedObjectsAreWrittenBackToTheirRows) {
  const struct {
    const char* what;
    const char* change;  // applied to C2H7N, row 21 of U
    bool displayed;
    bool replaced;
    const char* usmiles;  // of the row afterwards
  } cases[] = {
      {"moved", "translate a_C2H7N. {3. 0. 0.}\n", true, false, "CCN"},
      {"moved, hidden", "translate a_C2H7N. {3. 0. 0.}\n", false, false, "CCN"},
      {"element", "rename atom a_C2H7N.*/*/n1 \"O\"\n", true, true, "CCO"},
      {"element, hidden", "rename atom a_C2H7N.*/*/n1 \"O\"\n", false, false, "CCN"},
      {"bond", "make bond a_C2H7N.*/*/c1 a_C2H7N.*/*/n1\n", true, true, "C1CN1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run("delete a_*.\n");
    scene();
    ChemicalData* before = rowChemical("U", 0);
    ASSERT_NE(before, nullptr);
    const float x = before->atom(0).x;
    run(c.change);
    ASSERT_EQ(reported.find("Error"), std::string::npos) << reported;
    S_OB* ob = object("C2H7N");
    ob->dsw[0] = c.displayed ? 1 : 0;
    EXPECT_EQ(updateAutoObjects(), 1);
    ChemicalData* after = rowChemical("U", 0);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after != before, c.replaced);
    EXPECT_STREQ(chemical_get_usmiles_ns(after), c.usmiles);
    // A replaced row holds the object's coordinates; a kept one its own.
    EXPECT_FLOAT_EQ(after->atom(0).x, c.replaced ? static_cast<float>(obFirstAtom(ob)->x) : x);
    // The other table's rows are left alone.
    EXPECT_STREQ(chemical_get_usmiles_ns(rowChemical("T", 0)), "CCO");
  }
}

// Objects whose table, key column or row cannot be found are skipped.
TEST_F(AutoObjectsTest, ObjectsWithoutTheirRowAreSkipped) {
  const struct {
    const char* what;
    const char* table;
    int key;
  } cases[] = {
      {"no key column", "W", 11},
      {"no such key", "U", 99},
      {"not a table", "s_vekhome", 21},
      {"no such name", "nosuchtable", 21},
  };
  readTable("w.smi", "W", false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run("delete a_*.\n");
    scene();
    makeAuto("C2H7N", c.table, c.key);
    ChemicalData* row = rowChemical("U", 0);
    ChemicalData* w = rowChemical("W", 0);
    run("rename atom a_C2H7N.*/*/n1 \"O\"\n");
    object("C2H7N")->dsw[0] = 1;
    EXPECT_EQ(updateAutoObjects(), 1);
    EXPECT_EQ(rowChemical("U", 0), row);
    EXPECT_EQ(rowChemical("W", 0), w);
    EXPECT_STREQ(chemical_get_usmiles_ns(rowChemical("U", 0)), "CCN");
  }
}

}  // namespace autoobjects_test
