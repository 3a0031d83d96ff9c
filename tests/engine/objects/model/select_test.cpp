// The selection language's syntax, levels, object and molecule fields,
// short forms, refusals and slots, on a fixture of two objects: directly
// through vkSelect and as script tables through the command loop.
#include "engine/objects/model/select.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace select_test {

using testshell::drain;
using seltree::marked;
using seltree::Mol;
using seltree::Res;

class SelectTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    // x (kind 3): a = ala 1, gly 2, ser 3 (chain A); b = hoh 100.
    x = seltree::addObject("x", 3,
                           {Mol{"a",
                                {Res{"ala", 1, {"n", "ca", "c"}, 0, 'A'}, Res{"gly", 2, {"n", "ca"}, 0, 'G'},
                                 Res{"ser", 3, {"n", "ca", "og"}, 0, 'S'}},
                                'A'},
                            Mol{"b", {Res{"hoh", 100, {"o"}, 1}}}});
    x->remark = msncpy("my model", -1);
    // y (kind 0): a = ala 1, ala 2.
    y = seltree::addObject("y", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca"}}, Res{"ala", 2, {"n", "ca"}}}}});
    sh->cuob = x;
  }
  // Runs vkSelect on a copy: the slot, or -1 after an error.
  // Errors go to errors().
  int sel(const char* text) {
    std::string copy = text;
    int slot = -1;
    testing::internal::CaptureStderr();
    int ok = vkSelect(&copy[0], &slot);
    reportedSoFar += testing::internal::GetCapturedStderr();
    EXPECT_EQ(copy, text) << "the text is put back";
    return ok ? slot : -1;
  }
  // What was reported since the last call.
  std::string errors() {
    std::string r = reportedSoFar + drain(err);
    reportedSoFar.clear();
    return r;
  }
  std::string reportedSoFar;
  // What a selection marks at its own level ("?" after an error).
  std::string what(const char* text) {
    int slot = sel(text);
    if (slot < 0) return "?";
    return marked(slot, sh->slotLevel[slot]);
  }
  int level(const char* text) {
    int slot = sel(text);
    return slot < 0 ? -1 : sh->slotLevel[slot];
  }
  S_OB* x = nullptr;
  S_OB* y = nullptr;
};

TEST_F(SelectTest, FieldsAndLevels) {
  struct Case {
    const char* text;
    int level;
    const char* marks;
  } cases[] = {
      {"a_x.a/2:3/ca", 4, "a/2/ca a/3/ca"},
      {"a_x.a/2:3/", 4, "a/2/n a/2/ca a/3/n a/3/ca a/3/og"},  // one level deeper
      {"a_x.a/2:3", 3, "a/2 a/3"},
      {"a_x.a/", 3, "a/1 a/2 a/3"},
      {"a_x.!a", 2, "x.b"},
      {"a_x.*/a*/ca", 4, "a/1/ca"},
      {"a_*.*/1/ca", 4, "a/1/ca a/1/ca"},
      {"a_x.", 1, "x"},
      {"a_x,y.", 1, "x y"},
      {"a_2.", 1, "y"},
      {"a_x.a/1/ca/", 4, "a/1/ca"},  // an atom field ending in "/" stays at atom level
      {"a_x.a//ca", 4, "a/1/ca a/2/ca a/3/ca"},
      {"a_a/3/", 4, "a/3/n a/3/ca a/3/og"},  // no ".": the current object
      {"a_x.a/!2/ca", 4, "a/1/ca a/3/ca"},
      {"a_x.a/1,3/n+ca", 4, "a/1/n a/1/ca a/3/n a/3/ca"},
      {"a_x.a/1/!ca", 4, "a/1/n a/1/c"},
      {"a_*.!A", 2, "x.b"},
      {"a_x.a/[!ag]*", 3, "a/3"},  // "!" after "[" belongs to the pattern
  };
  for (const Case& c : cases) {
    int slot = sel(c.text);
    ASSERT_GE(slot, 0) << c.text << errors();
    EXPECT_EQ(sh->slotLevel[slot], c.level) << c.text;
    EXPECT_EQ(marked(slot, c.level), c.marks) << c.text;
  }
}

TEST_F(SelectTest, ShortFormsMarkTheCurrentObject) {
  EXPECT_EQ(level("a_"), 1);
  EXPECT_EQ(what("a_"), "x");
  EXPECT_EQ(level("a_*"), 2);
  EXPECT_EQ(level("a_/"), 3);
  EXPECT_EQ(level("a_//"), 4);
  EXPECT_EQ(what("a_//"), "a/1/n a/1/ca a/1/c a/2/n a/2/ca a/3/n a/3/ca a/3/og b/100/o");
  drain(out);
  EXPECT_EQ(sel("a_///"), -1);
  EXPECT_NE(errors().find("[3157] illegal selection \"a_///\" [select:147]"), std::string::npos);
  EXPECT_EQ(drain(out), "1 lv=5\n");
}

TEST_F(SelectTest, NumbersAndNamesOfObjects) {
  // 5 is above the last object's number: a name, which marks nothing, and
  // the object cannot be loaded without the libraries.
  EXPECT_EQ(what("a_5."), "");
  EXPECT_NE(errors().find("[2763] libraries not loaded"), std::string::npos);
  EXPECT_EQ(what("a_1:2."), "x y");
  EXPECT_EQ(what("a_1x."), "");  // a letter after the digits: a name
  EXPECT_EQ(what("a_VEK."), "y");
  EXPECT_EQ(what("a_LAST."), "y");
  EXPECT_EQ(what("a_CATRACE."), "");
  EXPECT_EQ(what("a_\"my*\"."), "x");
  EXPECT_EQ(what("a_\"my\"."), "");
  // Patterns never try to load: no library message.
  errors();
  EXPECT_EQ(what("a_z*."), "");
  EXPECT_EQ(errors(), "");
}

TEST_F(SelectTest, MoleculeItems) {
  struct Case {
    const char* text;
    const char* marks;
  } cases[] = {
      {"a_x.1", "x.a"},     {"a_x.1:2", "x.a x.b"}, {"a_x.b", "x.b"},         {"a_x.\\a", "x.a"},
      {"a_x.A", "x.a"},     {"a_x.H", "x.b"},       {"a_x.CA", "x.a"},        {"a_x.C_", "x.b"},
      {"a_x.J2", "x.a"},    {"a_x.J1:1", "x.b"},    {"a_x.O8", "x.a"},        {"a_x.O1:3", "x.b"},
      {"a_x.TRACE", ""},    {"a_x.Q", ""},          {"a_x.FC3*", ""},         {"a_*.a", "x.a y.a"},
  };
  for (const Case& c : cases) EXPECT_EQ(what(c.text), c.marks) << c.text;
  // The chemical formula from the atoms' element texts.
  std::strcpy(sh->atomCodes[60].element, "C");
  EXPECT_EQ(what("a_x.FC8"), "x.a");
  EXPECT_EQ(what("a_x.FC*"), "x.a x.b");
}

TEST_F(SelectTest, VariableKindsKeepToInternalCoordinateObjects) {
  // y's two residues: torsions phi on the first atoms, free (slot 0) only
  // on residue 1.
  S_AT* n1 = seltree::atomAt(y, 0);
  S_AT* n2 = seltree::atomAt(y, 2);
  std::strcpy(n1->vk->tName, "phi");
  std::strcpy(n2->vk->tName, "phi");
  n1->vk->tMask |= 1;
  sh->cuob = y;
  int all = sel("V_//*");
  ASSERT_GE(all, 0);
  EXPECT_EQ(n_slva(all), 12);
  int v = sel("v_//*");
  ASSERT_GE(v, 0);
  EXPECT_EQ(n_slva(v), 1);
  int phi = sel("V_*.a/*/phi");
  ASSERT_GE(phi, 0);
  EXPECT_EQ(n_slva(phi), 2);
  EXPECT_EQ(n_slva(sel("v_*.a/*/phi")), 1);
  EXPECT_EQ(n_slva(sel("V_x.a/*/phi")), 0);  // x is not of kind 0
  EXPECT_EQ(n_slva(sel("V_y.a/2")), 6);
  EXPECT_EQ(n_slva(sel("V_y.a/!2")), 6);
  EXPECT_EQ(n_slva(sel("V_y.a/2/!phi")), 5);
  // Variable slots come from their own counter.
  EXPECT_EQ(sh->tmpAtomSlot, 29);
}

TEST_F(SelectTest, InteractiveVariableSlots) {
  sh->tmpVarSlot = 27;
  EXPECT_EQ(sel("V_%12"), -1);  // 12 is not above the counter
  EXPECT_NE(errors().find("[3141]"), std::string::npos);
  EXPECT_EQ(sel("V_%28"), 28);
  EXPECT_EQ(sh->tmpVarSlot, 27);
  EXPECT_EQ(sel("V_%30"), -1);
  EXPECT_NE(errors().find("[3157] illegal selection \"V_%30\" [select:154]"), std::string::npos);
}

TEST_F(SelectTest, Refusals) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"a_x.a.", "[3157] illegal selection \"a_x.a.\" [select:180]"},
      {"a_x.a/1/ca/cb", "[3157] illegal selection \"a_x.a/1/ca/cb\" [select:928]"},
      {"a_\"my.", "[3157] illegal selection \"a_\"my.\" [select:219]"},
      {"a_\"my\"x.", "[3157] illegal selection \"a_\"my\"x.\" [select:219]"},
      {"A_x.a", "[3158] A_Select not active. st= x.a"},
      {"b_x", "[3140] absurd: ?_select"},
  };
  for (const Case& c : cases) {
    int before = sh->tmpAtomSlot;
    EXPECT_EQ(sel(c.text), -1) << c.text;
    EXPECT_NE(errors().find(c.message), std::string::npos) << c.text;
    EXPECT_EQ(sh->tmpAtomSlot, before) << "a failure keeps the counter";
  }
}

TEST_F(SelectTest, TemporarySlotsCountDownToTheNamedOnes) {
  sh->tmpAtomSlot = sh->nAtomSelections + 4;
  EXPECT_EQ(sel("a_x."), sh->nAtomSelections + 4);
  EXPECT_EQ(sel("a_x."), -1);
  EXPECT_NE(errors().find("too many a_selections"), std::string::npos);
  sh->tmpVarSlot = sh->nVarSelections + 3;
  EXPECT_EQ(sel("v_x."), -1);
  EXPECT_NE(errors().find("too many v_selections"), std::string::npos);
}

TEST_F(SelectTest, AnEmptyShellSelectsNothing) {
  deleteAll(1ull << 41);
  EXPECT_EQ(sh->firstObject, nullptr);
  EXPECT_EQ(level("a_x.a/1"), 3);
  EXPECT_EQ(sel("a_a/1"), 0);  // no object field and no object: slot 0
  EXPECT_EQ(level("a_//"), 4);
}

TEST_F(SelectTest, PageNamesPassTheGateBeforeLoading) {
  sh->autoStartup = 1;
  EXPECT_EQ(what("a_ab/cd."), "");
  std::string reported = errors();
  EXPECT_NE(reported.find("[3254] ab/cd"), std::string::npos) << reported;
  EXPECT_EQ(reported.find("[2763]"), std::string::npos);
  // A name the gate admits goes on to the library check.
  EXPECT_EQ(what("a_1crn."), "");
  EXPECT_NE(errors().find("[2763] libraries not loaded"), std::string::npos);
  sh->autoStartup = 0;
}

// ---- through the command loop

class SelectScriptTest : public SelectTest {};

// An assigned selection keeps its level and marks in the variable's slot.
TEST_F(SelectScriptTest, AssignedSelectionsKeepTheirMarks) {
  const testscript::Script scripts[] = {
      {"as = a_x.a/2:3/ca", "", nullptr},
      {"bs = a_x.a/2:3/", "", nullptr},
      {"cs = a_x.!a", "", nullptr},
      {"ds = a_///", "1 lv=5\n", "[3157] illegal selection \"a_///\" [select:147]"},
      {"ds = a_x.a/1/CC2", "", "[3157] illegal selection \"a_x.a/1/CC2\" [select:834]"},
  };
  CHECK_SCRIPTS(scripts);
  struct Named {
    const char* name;
    int level;
    const char* marks;
  } named[] = {{"as", 4, "a/2/ca a/3/ca"}, {"bs", 4, "a/2/n a/2/ca a/3/n a/3/ca a/3/og"}, {"cs", 2, "x.b"}};
  for (const Named& n : named) {
    int index = -1;
    ASSERT_EQ(fnimna(n.name, &index), WD_ASELECTION) << n.name;
    const S_VASLAT* v = &sh->vaslat[index];
    EXPECT_EQ(sh->slotLevel[v->slot], n.level) << n.name;
    EXPECT_EQ(marked(v->slot, n.level), n.marks) << n.name;
  }
}

// Every command line takes its temporary slots from 29 down again.
TEST_F(SelectScriptTest, TemporarySlotsLastOneCommandLine) {
  std::string script;
  for (int i = 0; i < 40; i++) script += "print 1 a_x.a\n";
  run(script.c_str());
  EXPECT_EQ(reported.find("too many a_selections"), std::string::npos) << reported;
}

}  // namespace select_test
