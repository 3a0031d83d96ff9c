// The set label and set font commands through the command loop with the
// graphics off (as after display off local): graphic strings and their
// messages, the cascade, the font listing, residue label shifts and atoms,
// object labels, and the named fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/varfree.h"
#include "graphics/display/fontreg.h"
#include "graphics/display/strings.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/projectfile/vkbbuilder.h"
#include "tests/engine/testscript.h"
#include "tests/tables/shell/tablescript.h"

namespace labelcmd_test {

using seltree::Mol;
using seltree::Res;
using testscript::Script;

const char kSyntax[] =
    " Syntax:\n  set label distance [M_xyz|R_xyz] <rs> # set to position or reset label shifts to {0. 0. 0.} \n"
    "  set label <as> # reset residue labels to selected atoms\n  set label <os> \n"
    "  set label <pairDist> [selection] [<s_newtext>] [<color_spec>] [<font_spec>] \n";

class LabelCmdTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    sh->ext->graphicsOff = 1;
    setLogical("l_info", 0);
  }
};

TEST_F(LabelCmdTest, GraphicStringsAndTheirMessages) {
  const std::string range0 = std::string("[2586] label index out of range 1:0 . ") + kSyntax;
  const std::string use = std::string("[2585] use: set label <as_> . ") + kSyntax;
  const std::string range5 = std::string("[2586] label index out of range 1:5 . ") + kSyntax;
  const Script scripts[] = {
      {"set label 7\n", "", range0.c_str()},
      {"set label\n", "", use.c_str()},
      {"set label 0 \"x\"\n", "", use.c_str()},
      {"set label -2 \"x\"\n", "", range0.c_str()},
      {"list font\n", "", "[4060] wrong aruments. Syntax:\n list font {graphic|system}\n"},
      {"set label 1 \"hello\"\nlist font graphic\n", "-#-F-sz-biu-rf\n 1 2 20      1\n 2 4 20      1\n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  ASSERT_EQ(stla_nof(), 1);
  const S_STLA* s = stla_get(0);
  EXPECT_STREQ(s->text, "hello");
  EXPECT_EQ(s->kr, stla_font_color());
  EXPECT_FLOAT_EQ(s->x, -0.9f);
  EXPECT_FLOAT_EQ(s->y, 0.9f);
  // With five strings: 7 is out of range, 6 makes the sixth at the
  // cascade place of n = 5.
  const Script more[] = {
      {"set label 2 \"b\"\nset label 3 \"c\"\nset label 4 \"d\"\nset label 5 \"e\"\n", "", nullptr},
      {"set label 7 \"g\"\n", "", range5.c_str()},
      {"set label 6 \"f\" font=\"mono\" size=14 bold\n", "", nullptr},
      // Editing: a text, a position, a family with its style bits.
      {"set label 1 \"hi\" 0.5 0.25\n", "", nullptr},
      {"set label 3 0.125\n", "", nullptr},  // one number alone is read and ignored
      {"set label 2 font=\"sans\" italic\n", "", nullptr},
  };
  CHECK_SCRIPTS(more);
  ASSERT_EQ(stla_nof(), 6);
  EXPECT_FLOAT_EQ(stla_get(5)->x, -0.8f);
  EXPECT_FLOAT_EQ(stla_get(5)->y, 0.8f);
  EXPECT_EQ(stla_get(5)->family, FONT_FAMILY_MONO);
  EXPECT_EQ(stla_get(5)->style, 1u);
  EXPECT_EQ(stla_get_main_font(stla_get(5))->size, 14);
  EXPECT_STREQ(stla_get(0)->text, "hi");
  EXPECT_FLOAT_EQ(stla_get(0)->x, 0.5f);
  EXPECT_FLOAT_EQ(stla_get(0)->y, 0.25f);
  EXPECT_FLOAT_EQ(stla_get(2)->x, -0.86f);
  EXPECT_EQ(stla_get(1)->family, FONT_FAMILY_SANS);
  EXPECT_EQ(stla_get(1)->style, 2u);
  EXPECT_EQ(stla_get_main_font(stla_get(1))->family, FONT_FAMILY_SANS);
  // A size no glyph texture can hold fails and leaves the string as it was.
  const Script bad[] = {{"set label 3 size=5000\n", "", "[615] font not found"}};
  CHECK_SCRIPTS(bad);
  EXPECT_EQ(stla_get_main_font(stla_get(2))->size, 20);
  // delete label takes them all, and the fonts with them.
  const Script gone[] = {{"delete label\nlist font graphic\n", "-#-F-sz-biu-rf\n", nullptr}};
  CHECK_SCRIPTS(gone);
  EXPECT_EQ(stla_nof(), 0);
}

TEST_F(LabelCmdTest, ResidueShiftsAndLabelAtoms) {
  S_OB* ob = seltree::addObject("o", 1, {Mol{"m", {Res{"ala", 1, {"n", "ca"}}, Res{"gly", 2, {"n", "ca"}},
                                                    Res{"ser", 3, {"n", "ca"}}}}});
  S_RE* r1 = ob->firstMol->firstRes;
  S_RE* r3 = r1->next->next;
  const std::string wrongVector = std::string("[2584] wrong relative displacement vector. ") + kSyntax;
  const std::string level = std::string("[2587] use: set label {as_|rs_} . ") + kSyntax;
  const Script scripts[] = {
      {"set label distance {0.5,-1.25,2.0} a_o.m/*\n", "", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(r1->labelShift[0], 50);
  EXPECT_EQ(r1->labelShift[1], -125);
  EXPECT_EQ(r3->labelShift[2], 200);
  const Script more[] = {
      {"set label distance {1.0,2.0} a_o.m/*\n", "", wrongVector.c_str()},
      {"set label a_o.m/*\n", "", level.c_str()},
      // A shift beyond the 16-bit field is held at its end.
      {"set label distance {1000.0,-1000.0,0.0} a_o.m/1\n", "", nullptr},
  };
  CHECK_SCRIPTS(more);
  EXPECT_EQ(r1->labelShift[0], 32767);
  EXPECT_EQ(r1->labelShift[1], -32768);
  EXPECT_EQ(r3->labelShift[1], -125);  // the wrong forms changed nothing
  const Script reset[] = {
      {"set label distance a_o.m/3\n", "", nullptr},
      {"set label a_o.m/3/ca\n", "", nullptr},
      {"set label a_o.m/9/ca\n", "", " Warning> [306] empty selection\n"},
  };
  setLogical("l_warn", 1);
  CHECK_SCRIPTS(reset);
  EXPECT_EQ(r3->labelShift[2], 0);
  EXPECT_STREQ(r3->labelAtom->name, "ca");
}

TEST_F(LabelCmdTest, ObjectLabelsAndAtomTexts) {
  S_OB* ob = seltree::addObject("o", 1, {Mol{"m", {Res{"ala", 1, {"n", "ca"}}}}});
  const std::string forty(40, 'a');
  const std::string script = "set label a_o. \"" + forty + "\"\nset label a_o. append \"bcdefghijk\"\n";
  const Script scripts[] = {
      {script.c_str(), "", nullptr},
      {"set label a_o.m/1/* atom {\"one\"}\n", "", "non-matching atom count vs sarray dimension [2 vs 1]"},
      {"set label a_o.m/1/* atom {\"one\",\"two\"}\n", "", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // Appending to 40 characters keeps 7 more.
  EXPECT_EQ(std::string(ob->origName), forty + "bcdefgh");
  EXPECT_STREQ(atom_exlabel(seltree::atomAt(ob, 1)), "two");
}

// A picture's scale goes into slot 3 of its real fields: the slots
// before it keep the image's display offset, whatever their count.
TEST_F(LabelCmdTest, PictureKeepsTheImageOffset) {
  struct Case {
    int fields;  // real fields of the image before the label takes it
    double x, y;
  };
  const Case cases[] = {{3, 0.25, -0.5}, {6, 0.125, 0.75}};
  for (const Case& c : cases) {
    KivImage* image = static_cast<KivImage*>(pitem_make_default(PT_IMAGE));
    image->doubleFields.resize(0);
    image->setOffset(c.x, c.y);
    image->doubleFields.resizeDataSafe(c.fields, 0.0);
    ASSERT_NE(makeShellParray1(image, PT_IMAGE, KivString("pics"), 0), static_cast<unsigned int>(-1));
    const Script scripts[] = {{"set label 1 \"p\" image=pics\ndelete pics\n", "", nullptr}};
    CHECK_SCRIPTS(scripts);
    ASSERT_EQ(stla_nof(), 1);
    const KivImage* picture = stla_get(0)->picture;
    ASSERT_NE(picture, nullptr) << c.fields;
    ASSERT_EQ(picture->doubleFields.size(), c.fields < 4 ? 4 : c.fields);
    EXPECT_DOUBLE_EQ(picture->doubleFields[1], c.x) << c.fields;
    EXPECT_DOUBLE_EQ(picture->doubleFields[2], c.y) << c.fields;
    EXPECT_DOUBLE_EQ(picture->doubleFields[3], 1.0) << c.fields;
  }
}

// The label of a graphics object read from a project holds one reference
// on each of its fonts (the listing's last column): reading it again does
// not add one, and deleting the object gives them back.
TEST_F(LabelCmdTest, ObjectLabelFontsFromProjectsAreGivenBack) {
  S_VAGROB made{};
  strcpy(made.name, "lab");
  grobfixture::fillEverything(&made);  // a serif label of size 14
  const std::string record = grobfixture::bytesOf(&made);
  freeGrob(&made);
  vkbbuilder::Body body;
  body.i4(-2378).i4(2).i4(static_cast<long long>(record.size())).raw(record).u1(9);
  vkbbuilder::Project p;
  p.add("lab", WD_GROB, body, 0x20);
  testshell::writeFile(home + "/lab.vkb", p.bytes());
  const std::string read = "read binary \"" + home + "/lab.vkb\"\nlist font graphic\n";
  const char kOne[] = "-#-F-sz-biu-rf\n 1 2 14      1\n 2 4 14      1\n";
  const Script scripts[] = {
      {read.c_str(), kOne, nullptr},
      {read.c_str(), kOne, nullptr},  // read again into the same object
      {"delete lab\nlist font graphic\n", "-#-F-sz-biu-rf\n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(LabelCmdTest, NamedFonts) {
  S_FONT& atom = sh->ext->labelFonts[GF_ATOM_FONT];
  atom.style = 0;
  const Script scripts[] = {
      {"set font atom bold\n", "", nullptr},  // no family: the style stays
      {"set font residue 30 font=\"mono\" italic\n", "", nullptr},
      {"set font site size=5000\n", "", "[615] font not found"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(atom.style, 0);
  const S_FONT& residue = sh->ext->labelFonts[GF_RESIDUE_FONT];
  EXPECT_EQ(residue.size, 30);
  EXPECT_EQ(residue.family, FONT_FAMILY_MONO);
  EXPECT_EQ(residue.style & 7, 2);
  EXPECT_EQ(residue.slot, 2);
  EXPECT_NE(sh->ext->labelFonts[GF_SITE_FONT].size, 5000);
}

TEST_F(LabelCmdTest, StringFontChangesKeepTheLookOfStringsUsingIt) {
  S_FONT& main = sh->ext->labelFonts[GF_STRING_FONT];
  const float before = main.size;
  // Strings in the main string font come from projects; one is put there.
  auto addInMainFont = [] {
    S_STLA* l = stla_add("old", 0, 1, 0, 0, 0, 0);
    ASSERT_NE(l, nullptr);
    stla_free_fonts(l);
    l->font = 0;
    l->altFont = -1;
  };
  addInMainFont();
  const Script change[] = {{"set font string size=30\n", "", nullptr}};
  CHECK_SCRIPTS(change);
  // The string moved to a copy that keeps the old size and lists; the
  // main font took the new size under a free list font number.
  const S_STLA* l = stla_get(0);
  ASSERT_EQ(l->font, 2);
  EXPECT_EQ(stla_get_font(2)->size, before);
  EXPECT_EQ(stla_get_font(2)->slot, 5);
  EXPECT_EQ(main.size, 30);
  EXPECT_EQ(main.slot, 7);  // 5 the copy's, 6 the auxiliary font's
  // Without a string in it the font changes in place.
  const Script again[] = {{"set font string size=32\n", "", nullptr}};
  CHECK_SCRIPTS(again);
  EXPECT_EQ(main.slot, 7);
  EXPECT_EQ(sh->ext->nStringFonts, 3);
  // Thirteen more copies fill the sixteen slots; the next one fails.
  for (int i = 0; i < 13; i++) {
    addInMainFont();
    CHECK_SCRIPTS(change);
  }
  EXPECT_EQ(sh->ext->nStringFonts, 16);
  addInMainFont();
  const Script full[] = {{"set font string size=40\n", "", "[603] too many fonts"}};
  CHECK_SCRIPTS(full);
  EXPECT_EQ(main.size, 30);
}

// The table form labels rows: every row of the table word's selection,
// or the rows index= names; rows outside the table are skipped.
class LabelTableTest : public tablescript::TableScriptTest {
protected:
  void SetUp() override {
    TableScriptTest::SetUp();
    if (HasFatalFailure()) return;
    sh->ext->graphicsOff = 1;
    setLogical("l_info", 0);
  }
  std::string labels(const char* name) {
    int index = -1;
    if (fnimna(name, &index) != WD_TABLE) return "no table";
    const S_VATB* t = &sh->vatb[index];
    if (!t->rowex) return "none";
    std::string out;
    for (int i = 0; i < t->nRow; i++) out += std::to_string(static_cast<const S_ROW_EX*>(t->rowex)[i].label) + ";";
    return out;
  }
};

TEST_F(LabelTableTest, RowLabels) {
  table("t", "a,b\n1,x\n2,y\n3,z\n4,w\n");
  ASSERT_EQ(labels("t"), "none");
  struct Case {
    const char* command;
    const char* labels;
  } cases[] = {
      {"set label t 3\n", "3;3;3;3;"},
      {"set label t 5 index=2\n", "3;5;3;3;"},
      {"set label t 7 index={1,4}\n", "7;5;3;7;"},
      {"set label t 9 index=99\n", "7;5;3;7;"},
      {"set label t 9 index={0,-1,5}\n", "7;5;3;7;"},
      {"set label t\n", "0;0;0;0;"},
  };
  for (const Case& c : cases) {
    const Script one[] = {{c.command, "", nullptr}};
    CHECK_SCRIPTS(one);
    EXPECT_EQ(labels("t"), c.labels) << c.command;
  }
}

}  // namespace labelcmd_test
