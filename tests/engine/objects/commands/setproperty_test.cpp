// Tests of the property form of the set command through the command loop:
// the update rule on the flags words of shell variables, sequences, tables
// and their columns, settings, and the property flags of objects,
// molecules and residues.
#include "engine/objects/commands/setproperty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/forcefield/energy/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"  // rdLibrary
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_all
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/commands/setscript.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace setproperty_test {

using seltree::Mol;
using seltree::Res;
using testscript::Script;

class SetPropertyTest : public setscript::SetScriptTest {
protected:
  // The head of the variable name of that kind, made for the test (a
  // record of that name is made anew, so call it once per variable).
  S_VAANY* head(const char* name, int type) {
    int index = variable(name, type);
    switch (type) {
      case WD_INTEGER: return &sh->vaii[index];
      case WD_REAL: return &sh->vadb[index];
      case WD_STRING: return &sh->vast[index];
      case WD_SARRAY: return &sh->vastay[index];
      case WD_MATRIX: return &sh->vamt[index];
      case WD_SEQUENCE: return &sh->vase[index];
      case WD_GROB: return &sh->vagrob[index];
      default: return nullptr;
    }
  }
  static S_VAANY* column(const char* name) {
    int type = 0;
    return static_cast<S_VAANY*>(fnimnaValue(name, &type));
  }
  // Two objects: a with molecules m (two residues) and w, b with one
  // molecule m.
  void twoObjects() {
    a = seltree::addObject("a", 1, {Mol{"m", {Res{"ala", 1, {"ca"}}, Res{"gly", 2, {"ca"}}}},
                                     Mol{"w", {Res{"hoh", 3, {"o"}, 11}}}});
    b = seltree::addObject("b", 1, {Mol{"m", {Res{"ala", 1, {"ca"}}}}});
  }
  S_OB* a = nullptr;
  S_OB* b = nullptr;
};

// F = (F | A) & ~R, with off (F & ~A) | R, with only F = A.
TEST_F(SetPropertyTest, UpdateRuleOnAVariable) {
  struct Case {
    unsigned before;
    const char* words;
    unsigned after;
  };
  const Case kCases[] = {
      {0x0, "show off", 0x1},
      {0x1, "show", 0x0},
      {0x5, "name only", 0x200000},
      {0x20, "field off", 0x0},
      {0x20, "auto smooth", 0x1000a0},
      {0x3, "read write off", 0x43},
      {0x47, "read edit write", 0x1},
      {0x8, "delete", 0x0},
      {0x0, "delete off", 0x8},
      {0x80, "show auto", 0x80},          // both masks: A sets, R clears
      {0x80, "show auto off", 0x1},
      {0x0, "sql key", 0x80000},
      {0x0, "sql", 0x0},                  // sql without key gives no bit
      {0x0, "smiles", 0x4800000},
      {0x0, "view distance", 0x1000},
      {0x0, "slide show off", 0x1},       // slide is ignored
      {0x1, "on show", 0x0},              // on is ignored
      {0x0, "chemical link off", 0x100},
      {0x100, "chemical link", 0x0},
      {0x0, "4096", 0x1000},              // no keyword: a raw bit value
      {0x0, "4096 off", 0x0},
      {0x30, "only", 0x0},
      {0x30, "16 only", 0x10},
  };
  S_VAANY* x = head("i_x", WD_INTEGER);
  for (const Case& c : kCases) {
    x->flags = c.before;
    run((std::string("set property i_x ") + c.words + "\n").c_str());
    EXPECT_EQ(reported, "") << c.words;
    EXPECT_EQ(x->flags, c.after) << c.words;
  }
}

// A raw bit value is a number written in the command; an integer variable
// beside it is a word to change, wherever it stands.
TEST_F(SetPropertyTest, RawBitsAreNotTakenFromAnIntegerVariable) {
  S_VAANY* x = head("i_x", WD_INTEGER);
  S_VAANY* y = head("i_y", WD_INTEGER);
  run("i_x = 7\ni_y = 9\nset property 4096 i_x\nset property i_y 2048\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(x->flags & 0x1800, 0x1000u);
  EXPECT_EQ(y->flags & 0x1800, 0x800u);
}

TEST_F(SetPropertyTest, EveryKindOfVariableInOneCommand) {
  const struct {
    const char* name;
    int type;
  } kVariables[] = {{"i_a", WD_INTEGER}, {"r_a", WD_REAL},   {"s_a", WD_STRING},
                    {"S_a", WD_SARRAY},  {"M_a", WD_MATRIX}, {"gr", WD_GROB}};
  std::string command = "set property";
  std::vector<S_VAANY*> heads;
  for (const auto& v : kVariables) {
    heads.push_back(head(v.name, v.type));
    heads.back()->flags = 0x20;
    command += std::string(" ") + v.name;
  }
  run((command + " html read off\n").c_str());
  EXPECT_EQ(reported, "");
  for (size_t i = 0; i < heads.size(); i++) EXPECT_EQ(heads[i]->flags, 0x22u) << kVariables[i].name;
}

// Values written in the command are no variables: nothing is changed
// through them and nothing fails.
TEST_F(SetPropertyTest, ValuesOfTheCommandAreSkipped) {
  S_VAANY* x = head("i_x", WD_INTEGER);
  run("set property 5 \"text\" {1 2} i_x show off\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(x->flags, 0x1u);
}

TEST_F(SetPropertyTest, SequenceFactorMarksItChanged) {
  S_VAANY* s = head("sq", WD_SEQUENCE);
  run("set property sq factor\n");
  EXPECT_EQ(s->flags, 0x1000u | 0x4000000u);
  run("set property sq factor off\n");
  EXPECT_EQ(s->flags, 0x4000000u);  // the change mark stays
  s->flags = 0;
  run("set property sq show off\n");
  EXPECT_EQ(s->flags, 0x1u);
}

TEST_F(SetPropertyTest, SyntaxWithoutWords) {
  const char kSyntax[] =
      " Syntax:\n    set property <shell_obj1> .. display|delete|fix|show|read|write  [off] [only]\n"
      "    set property <os> \"receptor\" [off]  # a_\n"
      "    set property <ms> \"ligand\"|\"template\"(T)|\"ph4\"|\"nobreaks\"|\"tetherview\"| [off]\n"
      "    set property <rs> \"pocket\"|\"rotate\" [off]  # a_/L or a_/R\n";
  const Script scripts[] = {
      {"set property\n", kSyntax, nullptr},
      {"set property off only on\n", kSyntax, nullptr},
      {"set property show\n", "", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// display and fix are the table forms (tables/shell/tableformat.cpp).
TEST_F(SetPropertyTest, DisplayAndFixHandOver) {
  const Script scripts[] = {
      {"set property display\n", "", " the table name was not specified. \n set property display T_table"},
      {"set property fix off\n", "", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

// The type form gets the whole command, its only option too.
TEST_F(SetPropertyTest, TypeIsTheTypeForm) {
  ASSERT_EQ(rdLibrary(nullptr, cm_all, FF_SIMPLE), 1);
  S_ATCD_& c = sh->atomCodes[60];
  for (float& w : c.prop) w = 1;
  run("set property type only 60 {0.5}\n");
  EXPECT_EQ(reported, "");

  EXPECT_FLOAT_EQ(c.prop[0], 0.5f);
  for (int j = 1; j < 7; j++) EXPECT_EQ(c.prop[j], 0.0f) << j;
}

// chemical view with a text and an array of objects is the chemical view
// options' form; without them view is the attribute 0x1000.
TEST_F(SetPropertyTest, ChemicalViewHandsOver) {
  S_VAANY* x = head("i_x", WD_INTEGER);
  variable("P_x", WD_PARRAY);
  run("set property i_x chemical view \"labels\" P_x\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(x->flags, 0u);
  run("set property i_x chemical view\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(x->flags, 0x1000u);
}

TEST_F(SetPropertyTest, PreferenceTakesSettingKindsOnly) {
  setLogical("l_warn", 1);
  S_VAANY* x = head("i_x", WD_INTEGER);
  S_VAANY* m = head("M_x", WD_MATRIX);
  run("set property M_x i_x preference\n");
  EXPECT_EQ(x->flags, 0x1000000u);
  EXPECT_EQ(m->flags, 0u);
  EXPECT_NE(reported.find(" Warning> Skipping unsupported type 'matrix' for 'set property preference'\n"),
            std::string::npos)
      << reported;
  setLogical("l_warn", 0);
  run("set property M_x preference\n");
  EXPECT_EQ(reported, "");
  run("set property i_x preference off\n");
  EXPECT_EQ(x->flags, 0u);
}

TEST_F(SetPropertyTest, DebugPrintsEachNewFlagsWord) {
  S_VAANY* x = head("i_x", WD_INTEGER);
  x->flags = 0x20;
  setLogical("l_bug", 1);
  run("set property i_x show off\n");
  setLogical("l_bug", 0);
  EXPECT_NE(printed.find(" Mask for i_x is 33\n"), std::string::npos) << printed;
}

TEST_F(SetPropertyTest, TableAndItsColumns) {
  S_VATB* t = csvTable("t", "a,b\n1,x\n2,y\n");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->nCol, 2);
  S_VAANY* a = static_cast<S_VAANY*>(t->tb[0]);
  S_VAANY* b = static_cast<S_VAANY*>(t->tb[1]);
  a->flags |= 0x200000;  // a column bit outside the form's reach
  unsigned table = t->flags, ca = a->flags, cb = b->flags;
  // Columns take only the bits 0x4000f.
  run("set property t show off\nset property t factor\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(t->flags, (table | 0x1001u));
  EXPECT_EQ(a->flags, ca | 0x1u);
  EXPECT_EQ(b->flags, cb | 0x1u);
  run("set property t only 8\n");
  EXPECT_EQ(t->flags, 0x8u);
  EXPECT_EQ(a->flags, (ca & ~0x4000fu) | 0x8u);  // only keeps the column's other bits
  EXPECT_EQ(b->flags, (cb & ~0x4000fu) | 0x8u);
  run("set property t plot\n");
  EXPECT_EQ(t->flags, 0x40008u);
  EXPECT_EQ(a->flags & 0x4000fu, 0x40008u);
  // A table holding the plot bit is left alone.
  run("set property t plot show off\n");
  EXPECT_EQ(t->flags, 0x40008u);
  EXPECT_EQ(a->flags & 0x4000fu, 0x40008u);
}

// The bits that tell who owns a table's index and record are no
// properties: html and name neither set nor clear them.
TEST_F(SetPropertyTest, TableOwnershipBitsStay) {
  S_VATB* t = csvTable("t", "a\n1\n");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->flags & (TB_OWNS_INDEX | TB_FREE_STANDING), 0u);
  run("set property t html name\n");
  EXPECT_EQ(t->flags & (TB_OWNS_INDEX | TB_FREE_STANDING), 0u);
  run("set property t 2105344 only\n");  // 0x202000
  EXPECT_EQ(t->flags & (TB_OWNS_INDEX | TB_FREE_STANDING), 0u);
}

TEST_F(SetPropertyTest, ColumnMarksItsTableAndLosesItsWidth) {
  S_VATB* t = csvTable("t", "a,b\n1,x\n");
  ASSERT_NE(t, nullptr);
  S_VAANY* a = column("t.a");
  ASSERT_EQ(a, t->tb[0]);
  ArrayExtra* extra = demandArrayExtra(static_cast<S_VAIIAY*>(t->tb[0]));
  ASSERT_NE(extra, nullptr);
  extra->width = 12;
  t->flags &= ~0x4000000u;
  run("set property t.a show off\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(t->flags & 0x4000000u, 0u);
  EXPECT_EQ(extra->width, 12);
  run("set property t.a new\n");
  EXPECT_EQ(t->flags & 0x4000000u, 0x4000000u);
  EXPECT_EQ(extra->width, 12);
  run("set property t.a smiles\n");
  EXPECT_EQ(a->flags & 0x4800000u, 0x4800000u);
  EXPECT_EQ(extra->width, 0);
  // A variable outside any table has neither effect and fails in nothing.
  head("i_x", WD_INTEGER);
  run("set property i_x smiles\n");
  EXPECT_EQ(reported, "");
}

TEST_F(SetPropertyTest, ReceptorObjects) {
  twoObjects();
  const unsigned kReceptor = 0x8000;
  run("set property a_a. \"receptor\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(a->flags & kReceptor, kReceptor);
  EXPECT_EQ(b->flags & kReceptor, 0u);
  run("set property a_b. \"receptor\" only\n");
  EXPECT_EQ(a->flags & kReceptor, 0u);
  EXPECT_EQ(b->flags, kReceptor);
  run("set property a_b. \"receptor\" off\n");
  EXPECT_EQ(b->flags & kReceptor, 0u);
  // Restriction keywords apply to the selected objects too.
  run("set property a_*. show off\n");
  EXPECT_EQ(a->flags & 0x1u, 0x1u);
  EXPECT_EQ(b->flags & 0x1u, 0x1u);
}

TEST_F(SetPropertyTest, MoleculeFlagsAndTheObjectSummary) {
  twoObjects();
  S_ML* am = a->firstMol;
  S_ML* aw = am->next;
  S_ML* bm = b->firstMol;
  struct Case {
    const char* words;
    unsigned am, aw, bm, a, b;  // the bits 0x4000 | 0x20000 of each
  };
  const Case kCases[] = {
      {"a_a.m \"ligand\"", 0x4000, 0, 0, 0x4000, 0},
      {"a_*.m \"template\"", 0x24000, 0, 0x20000, 0x24000, 0x20000},
      {"a_a.w \"ligand\" only", 0x20000, 0x4000, 0x20000, 0x24000, 0x20000},
      {"a_a.w \"ligand\" off", 0x20000, 0, 0x20000, 0x20000, 0x20000},
      {"a_b.m \"template\" off", 0x20000, 0, 0, 0x20000, 0},
      {"a_a.m \"unknown\"", 0x20000, 0, 0, 0x20000, 0},
  };
  const unsigned kBits = 0x24000;
  for (const Case& c : kCases) {
    run((std::string("set property ") + c.words + "\n").c_str());
    EXPECT_EQ(reported, "") << c.words;
    EXPECT_EQ(am->flags & kBits, c.am) << c.words;
    EXPECT_EQ(aw->flags & kBits, c.aw) << c.words;
    EXPECT_EQ(bm->flags & kBits, c.bm) << c.words;
    EXPECT_EQ(a->flags & kBits, c.a) << c.words;
    EXPECT_EQ(b->flags & kBits, c.b) << c.words;
  }
}

TEST_F(SetPropertyTest, TetherviewMarksMoleculeAndObject) {
  twoObjects();
  S_ML* aw = a->firstMol->next;
  run("set property a_a.w \"tetherview\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(aw->flags & 0x4200000u, 0x4200000u);
  EXPECT_EQ(a->flags & 0x4200000u, 0x4200000u);
  EXPECT_EQ(a->firstMol->flags & 0x4200000u, 0u);
  EXPECT_EQ(b->flags & 0x4200000u, 0u);
  run("set property a_a.w \"nobreaks\" \n");
  EXPECT_EQ(aw->flags & 0x400000u, 0x400000u);
  EXPECT_EQ(a->flags & 0x400000u, 0x400000u);
}

TEST_F(SetPropertyTest, ResidueMarks) {
  twoObjects();
  S_RE* r1 = a->firstMol->firstRes;
  S_RE* r2 = r1->next;
  S_RE* r3 = b->firstMol->firstRes;
  r1->marks = r2->marks = r3->marks = 0x10;  // a mark outside the form's bits
  struct Case {
    const char* words;
    unsigned r1, r2, r3;
  };
  const Case kCases[] = {
      {"a_a.m/1 \"pocket\"", 0x12, 0x10, 0x10},
      {"a_*.m/* \"rotate\"", 0x16, 0x14, 0x14},
      {"a_a.m/2 \"pocket\" only", 0x14, 0x16, 0x14},
      {"a_*.m/* \"rotate\" off", 0x10, 0x12, 0x10},
      {"a_*.m/* \"other\"", 0x10, 0x12, 0x10},
      {"a_a.m/1/ca \"pocket\"", 0x10, 0x12, 0x10},  // atoms carry no property
  };
  for (const Case& c : kCases) {
    run((std::string("set property ") + c.words + "\n").c_str());
    EXPECT_EQ(reported, "") << c.words;
    EXPECT_EQ(r1->marks, c.r1) << c.words;
    EXPECT_EQ(r2->marks, c.r2) << c.words;
    EXPECT_EQ(r3->marks, c.r3) << c.words;
  }
}

class SetPropertyUbiquitinTest : public buildfixture::BuildScriptTest {};

TEST_F(SetPropertyUbiquitinTest, PocketResiduesOfARange) {
  readUbiquitin();
  auto pockets = [] {
    std::string numbers;
    for (S_ML* ml = sh->firstObject->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        if (re->marks & 0x2) numbers += std::to_string(re->number) + " ";
    return numbers;
  };
  run("set property a_*.*/1:5 \"pocket\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(pockets(), "1 2 3 4 5 ");
  run("set property a_*.*/70:72 \"pocket\"\n");
  EXPECT_EQ(pockets(), "1 2 3 4 5 70 71 72 ");
  run("set property a_*.*/2:71 \"pocket\" only off\n");
  EXPECT_EQ(pockets(), "");
  run("set property a_*.*/3 \"pocket\" only\n");
  EXPECT_EQ(pockets(), "3 ");
}

}  // namespace setproperty_test
