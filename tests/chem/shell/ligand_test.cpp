// The ligand setting: which objects and molecules a text names, the marks
// and rewrites that keep it in step with renames, splits and deletions
// and moves through the command loop, the detached ligand copy, and the
// tether-view links.
#include "chem/shell/ligand.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "chem/shell/mlextra.h"
#include "chem/shell/tzview.h"
#include "engine/objects/model/objdelete.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/cmwords.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace ligand_test {

using seltree::Mol;
using seltree::Res;

const char kHpv[] = "/usr/share/pymol/data/tut/1hpv.pdb";

class LigandTest : public testscript::ScriptTest {
protected:
  void TearDown() override {
    if (sh) {
      while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
      use("");
    }
    ScriptTest::TearDown();
  }
  // The ligand setting takes text; the engine may have left the shell's
  // shared empty text there, which is not freed.
  void use(const char* text) {
    int type = 0;
    S_VAST* s = static_cast<S_VAST*>(fnimnaValue("LIGAND.selection", &type));
    ASSERT_EQ(type, WD_STRING);
    if (s->vu != sh->emptyText) free(s->vu);
    s->vu = msncpy(text, -1);
  }
  std::string setting() {
    int type = 0;
    const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("LIGAND.selection", &type));
    return type == WD_STRING && s && s->vu ? s->vu : "<none>";
  }
  // Object lig of molecules m1, m2, m3 and object lig2 of one molecule m1.
  void makeObjects() {
    lig = seltree::addObject("lig", 1, {Mol{"m1", {Res{"lig", 1, {"c1", "o1"}}}}, Mol{"m2", {Res{"lig", 2, {"c2"}}}},
                                        Mol{"m3", {Res{"lig", 3, {"c3"}}}}});
    lig2 = seltree::addObject("lig2", 1, {Mol{"m1", {Res{"lig", 1, {"c1"}}}}});
  }
  // The molecules of lig (then lig2 after "|") that isLigandMol accepts.
  std::string marked() {
    std::string s;
    for (S_OB* ob : {lig, lig2}) {
      if (ob == lig2) s += "|";
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
        if (isLigandMol(ml)) s += s.empty() || s.back() == '|' ? ml->name : std::string(",") + ml->name;
    }
    return s;
  }
  // What a print of the expression printed, trimmed.
  std::string value(const std::string& expression) {
    run(("print " + expression + "\n").c_str());
    std::string s = printed;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
  }
  S_OB* lig = nullptr;
  S_OB* lig2 = nullptr;
};

TEST_F(LigandTest, TextsNameObjectsAndMolecules) {
  makeObjects();
  struct Case {
    const char* text;
    bool ligObj, lig2Obj, selObj;
    const char* marked;
  } cases[] = {
      {"a_lig.", true, false, true, "m1,m2,m3|"},
      {"a_lig.m1,m3", true, false, false, "m1,m3|"},
      {"a_lig.m3,m1", true, false, false, "m1,m3|"},
      {"a_lig", false, false, false, "|"},  // no dot: nothing
      {"", false, false, false, "|"},
      {"a_lig2.", false, true, true, "|m1"},  // lig is a prefix of lig2, not its name
      {"a_lig2.m1", false, true, false, "|m1"},
      {"a_LIG.", false, false, true, "|"},  // names compare with case
      {"a_lig.M1", true, false, false, "|"},
      {"a_lig.m", true, false, false, "|"},  // m is a prefix of m1, not its name
      {"xylig.m2", true, false, false, "m2|"},  // the prefix is any two characters
      {"a_lig.m1,", true, false, false, "m1|"},
      {"a.", false, false, true, "|"},
      {".", false, false, true, "|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    use(c.text);
    EXPECT_EQ(isLigandObj(lig), c.ligObj);
    EXPECT_EQ(isLigandObj(lig2), c.lig2Obj);
    EXPECT_EQ(isLigandSelObj(), c.selObj);
    EXPECT_EQ(fnLigandObj(), c.ligObj ? lig : c.lig2Obj ? lig2 : nullptr);
    EXPECT_EQ(marked(), c.marked);
  }
  EXPECT_FALSE(isLigandMol(nullptr));
  EXPECT_FALSE(isLigandObj(nullptr));
}

// The selection language asks the same tests: objects LIG, molecules I.
TEST_F(LigandTest, SelectionLanguageOfA1hpvLigand) {
  struct stat st;
  ASSERT_EQ(stat(kHpv, &st), 0) << kHpv << " is missing: install the Debian package pymol-data";
  setLogical("l_info", 0);
  setLogical("l_warn", 0);
  run((std::string("read pdb \"") + kHpv + "\"\n").c_str());
  ASSERT_NE(sh->firstObject, nullptr);
  int molecules = 0;
  for (S_ML* ml = sh->firstObject->firstMol; ml; ml = ml->next) molecules++;
  ASSERT_GT(molecules, 2);
  run("LIGAND.selection = \"a_1hpv.m478\"\n");
  EXPECT_EQ(setting(), "a_1hpv.m478");
  EXPECT_EQ(value("Name(a_LIG.)"), "1hpv");
  EXPECT_EQ(value("Name(a_*.I)"), "m478");
  run("LIGAND.selection = \"a_1hpv.\"\n");
  EXPECT_EQ(value("Nof(a_*.I)"), std::to_string(molecules));
  run("LIGAND.selection = \"a_1hpv\"\n");
  EXPECT_EQ(value("Nof(a_*.I)"), "0");
  EXPECT_EQ(value("Nof(a_LIG.)"), "0");
  // The object's new name carries the ligand along.
  run("LIGAND.selection = \"a_1hpv.m478\"\n");
  run("rename a_1hpv. \"lig7\"\n");
  EXPECT_EQ(setting(), "a_lig7.m478");
  EXPECT_EQ(value("Name(a_*.I)"), "m478");
}

TEST_F(LigandTest, RenamesFollowTheLigand) {
  makeObjects();
  struct Case {
    const char* before;
    const char* command;
    const char* after;
  } cases[] = {
      {"a_lig.m1", "rename a_lig. \"lig7\"", "a_lig7.m1"},
      {"a_lig7.", "rename a_lig7. \"lig\"", "a_lig."},
      {"a_lig", "rename a_lig. \"lig7\"", "a_lig"},  // no dot: left alone
      {"a_lig2.m1", "rename a_lig7. \"lig\"", "a_lig2.m1"},  // another object
      {"a_lig.m1,m3", "rename a_lig.m1 \"x\"", "a_lig.x,m3"},
      {"a_lig.x,m3", "rename a_lig.m2 \"y\"", "a_lig.x,m3"},  // not a ligand molecule
      {"a_lig.", "rename a_lig.x \"z\"", "a_lig."},  // the whole object stays named
      {"a_lig2.m1", "rename a_lig.z \"w\"", "a_lig2.m1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    use(c.before);
    run((std::string(c.command) + "\n").c_str());
    EXPECT_EQ(reported, "");
    EXPECT_EQ(setting(), c.after);
  }
  EXPECT_STREQ(lig->firstMol->name, "w");
}

TEST_F(LigandTest, DeletionsFollowTheLigand) {
  struct Case {
    const char* before;
    const char* command;
    const char* after;
  } cases[] = {
      {"a_lig.m1,m3", "delete a_lig.m1", "a_lig.m3"},
      {"a_lig.m2", "delete a_lig.m2", ""},  // the ligand is gone
      {"a_lig.m2", "delete a_lig.m1", "a_lig.m2"},
      {"a_lig.", "delete a_lig.m3", "a_lig."},
      {"a_lig2.m1", "delete a_lig.m1", "a_lig2.m1"},
      {"a_lig.m1", "delete a_lig.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + ": " + c.command);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    makeObjects();
    use(c.before);
    run((std::string(c.command) + "\n").c_str());
    EXPECT_EQ(setting(), c.after);
  }
}

// A ligand molecule moved into another object stays the ligand there,
// under the name it takes in its new object; moving other molecules leaves
// the setting alone.
TEST_F(LigandTest, MovesFollowTheLigand) {
  struct Case {
    const char* before;
    const char* command;
    const char* after;
    const char* lig2;  // molecules of lig2 afterwards
    bool ligandMoved;  // the marks follow the setting afterwards
  } cases[] = {
      {"a_lig.m2", "move a_lig.m2 a_lig2.", "a_lig2.m2", "m1,m2", true},
      {"a_lig.m1", "move a_lig.m1 a_lig2.", "a_lig2.m11", "m1,m11", true},  // renamed on arrival
      {"a_lig.m1,m3", "move a_lig.m1,m3 a_lig2.", "a_lig2.m11,m3", "m1,m11,m3", true},
      {"a_lig.", "move a_lig.m3 a_lig2.", "a_lig2.m3", "m1,m3", true},  // only the arrival
      {"a_lig.m2", "move a_lig.m1 a_lig2.", "a_lig.m2", "m1,m11", false},  // not the ligand
      {"a_lig2.m1", "move a_lig.m3 a_lig2.", "a_lig2.m1", "m1,m3", false},
      {"", "move a_lig.m3 a_lig2.", "", "m1,m3", false},
      {"a_lig.m2", "move a_lig.m2 a_lig2.m1", "a_lig2.m2", "m1,m2", true},  // after a target molecule
      {"a_lig.m3", "move a_lig.m3 a_lig.m1", "a_lig.m3", "m1", true},       // within its object
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + ": " + c.command);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    makeObjects();
    use(c.before);
    run((std::string(c.command) + "\n").c_str());
    EXPECT_EQ(reported, "");
    EXPECT_EQ(setting(), c.after);
    std::string names;
    for (S_ML* ml = lig2->firstMol; ml; ml = ml->next) names += std::string(names.empty() ? "" : ",") + ml->name;
    EXPECT_EQ(names, c.lig2);
    // The marks agree with the setting in both objects.
    if (!c.ligandMoved) continue;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
        EXPECT_EQ((ml->flags & NODE_LIGAND) != 0, isLigandMol(ml)) << ob->name << "." << ml->name;
  }
}

// A move refused before anything moved leaves the ligand where it was,
// with its marks agreeing with the setting.
TEST_F(LigandTest, RefusedMoveKeepsTheLigand) {
  makeObjects();
  S_OB* v = seltree::addObject("v", 0, {Mol{"w1", {Res{"lig", 1, {"c1"}}}}});
  use("a_lig.m1,m3");
  run("move a_lig.m1 a_v.\n");
  EXPECT_NE(reported.find("[980] cannot move non-VEK molecule to the VEK object"), std::string::npos) << reported;
  EXPECT_EQ(setting(), "a_lig.m1,m3");
  for (S_OB* ob : {lig, lig2, v})
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      EXPECT_EQ((ml->flags & NODE_LIGAND) != 0, isLigandMol(ml)) << ob->name << "." << ml->name;
  EXPECT_EQ(lig->firstMol->flags & NODE_LIGAND, NODE_LIGAND);
}

// A one-molecule ligand object split into its connected parts: every part
// keeps the ligand's role under its new name.
TEST_F(LigandTest, SplitsFollowTheLigand) {
  S_OB* ob = seltree::addObject("s", 1, {Mol{"m1", {Res{"lig", 1, {"c1", "c2", "o3"}}}}});
  S_AT* a = ob->firstMol->firstRes->firstAtom;
  seltree::bond(&a[0], &a[1], 1);
  use("a_s.m1");
  run("split molecule a_s.\n");
  EXPECT_EQ(reported, "");
  std::string names;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) names += std::string(names.empty() ? "" : ",") + ml->name;
  ASSERT_NE(names.find(','), std::string::npos) << names;
  EXPECT_EQ(setting(), "a_s." + names);
}

TEST_F(LigandTest, MarksAndTheTextRebuiltFromThem) {
  makeObjects();
  use("a_lig.m2");
  lig->firstMol->flags |= NODE_LIGAND;  // a stale mark goes
  selectLigands(lig);
  std::string marks;
  for (S_ML* ml = lig->firstMol; ml; ml = ml->next)
    marks += (ml->flags & NODE_LIGAND ? "F" : "-") + std::string(ml->selMask & LIGAND_MARK ? "S" : "-");
  EXPECT_EQ(marks, "--FS--");
  lig->firstMol->next->next->flags |= NODE_LIGAND;
  setLigandsFromSelection(lig);
  EXPECT_EQ(setting(), "a_lig.m2,m3");
  clearLigands(lig);
  for (S_ML* ml = lig->firstMol; ml; ml = ml->next) EXPECT_EQ(ml->flags & NODE_LIGAND, 0u) << ml->name;
  for (S_ML* ml = lig->firstMol; ml; ml = ml->next) EXPECT_EQ(ml->selMask & LIGAND_MARK, 0u) << ml->name;
  setLigandsFromSelection(lig);  // nothing marked: no ligand, not the whole object
  EXPECT_EQ(setting(), "");
  setLigandMol(lig2->firstMol);
  EXPECT_EQ(setting(), "a_lig2.m1");
}

TEST_F(LigandTest, TextOperations) {
  makeObjects();
  S_ML* m1 = lig->firstMol;
  struct Removal {
    const char* text;
    const char* result;
  } removals[] = {
      {"a_lig.m1", "a_lig."},  // the last listed molecule: the whole object
      {"a_lig.m1,m2,m1", "a_lig.m2"},
      {"a_lig.m2,m3", "a_lig.m2,m3"},
      {"a_lig.", "a_lig."},
      {"a_lig", "a_."},
  };
  for (const Removal& r : removals) EXPECT_EQ(std::string(removeMolFromSelection(r.text, m1).c_str()), r.result) << r.text;
  EXPECT_EQ(std::string(removeMolFromSelection("a_lig.m1", nullptr).c_str()), "a_lig.m1");

  struct Split {
    const char* text;
    int result;
    const char* object;
    const char* names;
  } splits[] = {
      {"a_lig.m1,m3", 2, "lig", "m1|m3"},
      {"a_lig.", 0, "lig", "untouched"},
      {"a_lig", -1, "untouched", "untouched"},
      {"zzobj.m", 1, "obj", "m"},
  };
  for (const Split& s : splits) {
    KivString object("untouched");
    KivStringVector names;
    names.append("untouched");
    EXPECT_EQ(splitMolSelection(s.text, &object, &names), s.result) << s.text;
    EXPECT_EQ(std::string(object.c_str()), s.object) << s.text;
    EXPECT_EQ(std::string(names.join("|").c_str()), s.names) << s.text;
  }
  EXPECT_EQ(splitMolSelection("a_lig.m1", nullptr, nullptr), 1);

  struct Lookup {
    const char* text;
    S_ML* molecule;
  } lookups[] = {
      {"a_lig.m2", lig->firstMol->next}, {"a_lig2.m1", lig2->firstMol}, {"a_lig.", nullptr},
      {"a_lig", nullptr},                {"", nullptr},                 {"a_LIG.m1", nullptr},
      {"a_lig.m9", nullptr},
  };
  for (const Lookup& l : lookups) EXPECT_EQ(fnMoleculeByName(l.text), l.molecule) << l.text;
  std::string longName = "a_" + std::string(300, 'x') + ".m1";
  EXPECT_EQ(fnMoleculeByName(longName.c_str()), nullptr);
}

TEST_F(LigandTest, ConnectedLigand) {
  makeObjects();
  use("a_lig.m1");
  EXPECT_FALSE(isLigandConnected());
  lig2->selMask |= 1u << 2;
  EXPECT_FALSE(isLigandConnected());
  lig->selMask |= 1u << 2;
  EXPECT_TRUE(isLigandConnected());
  use("");
  EXPECT_FALSE(isLigandConnected());
}

TEST_F(LigandTest, DetachedCopyOfTheLigand) {
  makeObjects();
  use("a_lig.m1,m3");
  selectLigands(lig);
  int objects = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) objects++;
  {
    VekMolob copy = getLigand(lig, LIGAND_MARK);
    ASSERT_NE(copy.object(), nullptr);
    EXPECT_STREQ(copy.object()->name, "lig");
    EXPECT_EQ(copy.object()->refCount, 1);
    EXPECT_EQ(VekMolob::countNmol(copy.object()), 2);
    EXPECT_EQ(VekMolob::countNat(copy.object()), 3);
    EXPECT_STREQ(copy.object()->firstMol->name, "m1");
    // Slot 0 marks every molecule read, as the readers leave it.
    for (S_ML* ml = lig->firstMol; ml; ml = ml->next) ml->selMask |= 1;
    VekMolob whole = getLigand(lig, 1);
    ASSERT_NE(whole.object(), nullptr);
    EXPECT_EQ(VekMolob::countNmol(whole.object()), 3);
  }
  int after = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) after++;
  EXPECT_EQ(after, objects);  // the copies were never in the shell
  EXPECT_EQ(getLigand(nullptr, 1).object(), nullptr);
  // An internal-coordinate ligand comes out Cartesian.
  S_OB* vek = seltree::addObject("vek", 0, {Mol{"m1", {Res{"lig", 1, {"c1", "c2"}}}}});
  VekMolob copy = getLigand(vek, 1);
  ASSERT_NE(copy.object(), nullptr);
  EXPECT_NE(copy.object()->type, 0);
  EXPECT_EQ(vek->type, 0);
}

TEST_F(LigandTest, TetherViewLinks) {
  makeObjects();
  S_ML* m1 = lig->firstMol;
  S_ML* m2 = m1->next;
  S_ML* m3 = m2->next;
  S_ML* other = lig2->firstMol;
  EXPECT_FALSE(tzview_molIsLinked(m1, m2));
  EXPECT_EQ(m1->mlExtra, nullptr);
  lig->flags &= ~0x4000000u;
  EXPECT_EQ(tzview_addLinked(m1, m2), 1);
  EXPECT_EQ(tzview_addLinked(m1, m2), 1);  // once only
  EXPECT_EQ(tzview_addLinked(m1, other), 1);
  EXPECT_EQ(tzview_addLinked(m1, m3), 1);
  ASSERT_NE(m1->mlExtra, nullptr);
  EXPECT_EQ(std::string(KivStringVector(m1->mlExtra->tzview).join(" ").c_str()), "a_lig.m2 a_lig2.m1 a_lig.m3");
  EXPECT_TRUE(lig->flags & 0x4000000u);
  EXPECT_TRUE(tzview_molIsLinked(m1, other));
  EXPECT_FALSE(tzview_molIsLinked(m2, m1));  // links have a direction
  tzview_deleteLinked(m1, other);
  tzview_deleteLinked(m1, other);  // not there: nothing
  tzview_deleteLinked(m2, m1);
  EXPECT_EQ(std::string(KivStringVector(m1->mlExtra->tzview).join(" ").c_str()), "a_lig.m2 a_lig.m3");
  EXPECT_TRUE(lig->flags & 0x4000000u);
  EXPECT_FALSE(tzview_molIsLinked(m1, other));
  // The add command links the first molecule of each selection.
  run("add molecule a_lig2. a_lig.m2\n");
  EXPECT_EQ(reported, "");
  EXPECT_TRUE(tzview_molIsLinked(other, m2));
  // The list goes with its molecule (the sanitizer's leak check sees it).
  run("delete a_lig.m1\n");
  EXPECT_EQ(lig->firstMol, m2);
}

}  // namespace ligand_test
