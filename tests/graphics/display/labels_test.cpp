// Label texts by style (one table per style family: atom, residue,
// variable and site labels), their shifts and bounds, and marking,
// clearing and colouring labels in the display words.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/build/reslib.h"
#include "engine/objects/model/selslots.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "graphics/render/glsetup.h"
#include "graphics/display/labels.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testshell.h"

namespace labels_test {

using seltree::Mol;
using seltree::Res;

class LabelTest : public testshell::ShellTest {
protected:
  static void pref(const char* name, int index) {
    int type = 0;
    auto* p = static_cast<S_VAPREF*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_PREFERENCE) << name;
    p->current = index;
  }
  // Points the string setting at the test's text; the shell's own text
  // comes back before the shell goes.
  void text(const char* name, const char* value) {
    int type = 0;
    auto* s = static_cast<S_VAST*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_STRING) << name;
    if (!header) header = s, own = s->vu;
    s->vu = const_cast<char*>(value);
  }
  void TearDown() override {
    if (header) header->vu = own;
    ShellTest::TearDown();
  }
  S_VAST* header = nullptr;
  char* own = nullptr;
  // One atom "ca" of code 61 (element "c") in a Cartesian object.
  S_AT* oneAtom() {
    S_OB* ob = seltree::addObject("obj", 1, {Mol{"m", {Res{"ala", 5, {"ca"}}}}});
    S_AT* a = ob->firstMol->firstRes->firstAtom;
    a->code = &sh->atomCodes[61];
    strcpy(a->code->element, "c");
    a->code->mmffType = 5;
    return a;
  }
};

TEST_F(LabelTest, AtomLabelStyles) {
  S_AT* a = oneAtom();
  const std::string formal = qfm2st(12);
  struct Case {
    int style;
    char alt;
    float charge, bfac, occ, area, u;
    int fc;
    unsigned chir;
    const char* element;
    std::string expected;
  } cases[] = {
      {0, ' ', 0, 20, 1, 0, 0, 0, 0, "c", " ca"},
      {0, 'B', 0, 20, 1, 0, 0, 0, 0, "c", " ca:B"},
      {1, ' ', 0.5f, 20, 1, 0, 0, 0, 0, "c", " ca   0.5"},
      {1, 'B', -1.0f, 20, 1, 0, 0, 0, 0, "c", " ca:B -1"},
      {2, ' ', 0, 20, 1, 0, 0, 12, 1, "c", " ca" + formal + "    left"},
      {2, ' ', 0, 20, 1, 0, 0, 0, 3, "c", " ca    chr"},
      {3, ' ', 0, 20, 1, 0, 0, 0, 0, "c", " ca   61|5"},
      {3, ' ', 0, 20, 1, 1.5f, 0, 0, 0, "c", " ca   61|5 a=1.5"},
      {3, ' ', 0, 20, 1, 0, 2.5f, 0, 0, "c", " ca   61|5 u=2.5"},
      {3, ' ', 0, 20, 1, NAN, 0, 0, 0, "c", " ca   61|5 a=nan"},  // not a number counts
      {4, ' ', 0.25f, 20, 1, 0, 0, 0, 0, "c", " ca   (5) 0.25"},
      {5, ' ', 0, 20, 1, 0, 0, 0, 0, "c", ""},                    // plain carbon
      {5, ' ', 0, 20, 1, 0, 0, 0, 0, "h", ""},
      {5, ' ', 0, 20, 1, 0, 0, 12, 0, "c", "C+"},
      {5, ' ', 0, 20, 1, 0, 0, -24, 0, "n", "N--"},
      {5, ' ', 0, 20, 1, 0, 0, 0, 2, "c", "C right"},
      {5, ' ', 0, 20, 1, 0, 0, 0, 0, "cl", "Cl"},
      {6, ' ', 0, 20, 1, 0, 0, 0, 3, "c", "C @@"},
      {6, ' ', 0, 20, 1, 0, 0, 12, 1, "n", "N+ @"},
      {6, ' ', 0, 20, 1, 0, 0, 6, 0, "o", std::string("O") + qfm2st(6)},  // a half: its charge text
      {6, ' ', 0, 20, 1, 0, 0, 5, 0, "o", "O"},                           // neither half nor third
      {9, ' ', 0, 20, 1, 0, 0, 0, 0, "s", "S"},                           // above 7 counts as 6
      {7, ' ', 0, 35.2f, 1, 0, 0, 0, 0, "c", "35"},
      {7, ' ', 0, 35.2f, 0.5f, 0, 0, 0, 0, "c", "35;0.5"},
  };
  for (const Case& c : cases) {
    pref("atomLabelStyle", c.style);
    a->altLoc = c.alt;
    a->charge = c.charge;
    a->bfac = c.bfac;
    a->occ = c.occ;
    a->area = c.area;
    a->uVal = c.u;
    a->fcharge12 = static_cast<signed char>(c.fc);
    a->stereo = c.chir;
    strcpy(a->code->element, c.element);
    EXPECT_EQ(atLabel(a), c.expected) << "style " << c.style << " " << c.expected;
  }
}

TEST_F(LabelTest, AtomLabelShiftNameMethodAndBounds) {
  S_AT* a = oneAtom();
  pref("atomLabelStyle", 0);
  setSettingInteger("GRAPHICS.atomLabelShift", -3);
  EXPECT_STREQ(atLabel(a), " ca");
  EXPECT_EQ(settingInteger("GRAPHICS.atomLabelShift", 7), 0);  // stored back
  setSettingInteger("GRAPHICS.atomLabelShift", 100);
  EXPECT_EQ(atLabel(a), std::string(40, ' ') + " ca");
  setSettingInteger("GRAPHICS.atomLabelShift", 0);

  pref("GRAPHICS.atomLabelNameMethod", 1);
  EXPECT_STREQ(atLabel(a), "");  // no extra label
  set_atom_label(a, "site A");
  EXPECT_STREQ(atLabel(a), "site A");
  pref("GRAPHICS.atomLabelNameMethod", 2);
  EXPECT_STREQ(atLabel(a), "site A");
  pref("GRAPHICS.atomLabelNameMethod", 0);
  EXPECT_STREQ(atLabel(a), " ca");
  // A label from a file longer than the buffer is cut, not written past it.
  pref("GRAPHICS.atomLabelNameMethod", 1);
  set_atom_label(a, std::string(5000, 'x').c_str());
  EXPECT_EQ(strlen(atLabel(a)), 255u);
  // A name field that fills its array is read no further.
  pref("GRAPHICS.atomLabelNameMethod", 0);
  memcpy(a->name, "abcde", 5);
  a->altLoc = 'Z';
  EXPECT_STREQ(atLabel(a), " abcde:Z");
}

TEST_F(LabelTest, ResidueLabelStyles) {
  S_OB* ob = seltree::addObject("obj", 1,
                                {Mol{"prot", {Res{"ala", 5, {"ca"}, 0, 'A'}, Res{"gly", 6, {"ca"}, 0, 'G', 'B'}}},
                                 Mol{"wat", {Res{"hoh", 7, {"o"}, 11, 'w'}}},
                                 Mol{"lig", {Res{"res", 8, {"c1"}, 1, 'x'}}}});
  S_RE* ala = ob->firstMol->firstRes;
  S_RE* gly = ala->next;
  S_RE* water = ob->firstMol->next->firstRes;
  S_RE* lig = ob->firstMol->next->next->firstRes;
  struct Case {
    int style;
    const S_RE* r;
    const char* header;
    const char* expected;
  } cases[] = {
      {0, ala, "", " A5 "},
      {0, gly, "", " G6B "},
      {0, water, "", " w7 "},      // one water residue: w and its number
      {0, lig, "", " Lig "},       // "res" stands for the molecule, capitalised
      {11, ala, "", " A5\vp"},     // chain: vertical tab and the molecule's first letter
      {1, ala, "", " Ala 5 "},
      {1, gly, "", " Gly 6B"},
      {2, ala, "", " ALA 5 "},
      {2, ala, "h:", " h:ALA 5 "}, // the header stays as it is
      {3, ala, "", " Ala"},
      {4, gly, "", " GLY"},
      {6, gly, "", " 6B"},
      {7, ala, "H", " HA"},
      {7, gly, "", " G"},
      {8, ala, "", "  A-"},        // no alignment: a gap
      {9, gly, "", " prot"},
      {10, gly, "", " obj"},
      {1, ala, "x", " xAla 5 "},   // capitalised after the header
  };
  for (const Case& c : cases) {
    pref("resLabelStyle", c.style);
    text("s_labelHeader", c.header);
    EXPECT_STREQ(reLabel(c.r), c.expected) << "style " << c.style;
  }
  text("s_labelHeader", "");
  pref("resLabelStyle", 0);
  setSettingInteger("GRAPHICS.resLabelShift", 3);
  EXPECT_STREQ(reLabel(ala), "    A5 ");
  setSettingInteger("GRAPHICS.resLabelShift", 0);
  // A header longer than the buffer is cut.
  std::string huge(3000, 'h');
  text("s_labelHeader", huge.c_str());
  EXPECT_EQ(strlen(reLabel(ala)), 255u);
}

TEST_F(LabelTest, VariableLabelStyles) {
  S_OB* ob = seltree::addObject("ic", 0, {Mol{"m", {Res{"ala", 1, {"a", "b", "c"}}}}});
  S_AT* a = seltree::atomAt(ob, 0);
  S_AT* c = seltree::atomAt(ob, 2);
  S_VK* v = c->vk;
  v->bond = 1.53;
  v->angle = 1.9106;
  v->torsion = 190 / 57.29577951308232;
  strcpy(v->bName, "b3");
  strcpy(v->aName, "a3");
  strcpy(v->tName, "phi3");
  v->tKind = 1;
  char buffer[64];
  struct Case {
    int style;
    const char* tname;
    int kind;
    const char *bond, *angle, *torsion;
  } cases[] = {
      {2, "phi3", 1, " B 1.53", "a 109", "f-170"},  // 190 degrees reads -170
      {2, "psi3", 1, " B 1.53", "a 109", "y-170"},
      {2, "omg3", 1, " B 1.53", "a 109", "w-170"},
      {2, "xi2", 1, " B 1.53", "a 109", "c2 -170"},
      {2, "chi", 1, " B 1.53", "a 109", "f -170"},  // about its own bond
      {2, "chi", 0, " B 1.53", "a 109", "F -170"},
      {2, "pa", 1, " B 1.53", "a 109", "-170"},     // p but neither phi nor psi: no prefix
      {0, "xi2", 1, " B ", "a ", "c2 "},            // greek: no values
      {1, "xi2", 1, " b3", "a3", "xi2"},            // name
      {4, "xi2", 1, " B ", "a ", ""},               // rings only: no torsion label
      {5, "xi2", 1, " B ", "a ", "c2 -170"},        // value only: the torsion's value
      {3, "xi2", 1, " B ", "a ", "c2 -170 0. 0."},  // energy without a barrier
  };
  for (const Case& k : cases) {
    pref("varLabelStyle", k.style);
    strcpy(v->tName, k.tname);
    v->tKind = static_cast<signed char>(k.kind);
    EXPECT_STREQ(blla(buffer, sizeof buffer, c), k.bond) << k.style << k.tname;
    EXPECT_STREQ(apla(buffer, sizeof buffer, c), k.angle) << k.style << k.tname;
    EXPECT_STREQ(tola(buffer, sizeof buffer, c), k.torsion) << k.style << k.tname;
  }
  // The virtual-atom digits: the atom itself is the first or second
  // virtual atom, or its preceding atom is the second.
  pref("varLabelStyle", 0);
  strcpy(v->tName, "chi");
  c->code = &sh->atomCodes[302];
  EXPECT_STREQ(blla(buffer, sizeof buffer, c), " B1 ");
  EXPECT_STREQ(tola(buffer, sizeof buffer, c), "f1 ");
  c->code = &sh->atomCodes[303];
  EXPECT_STREQ(apla(buffer, sizeof buffer, c), "a2 ");
  c->code = &sh->atomCodes[60];
  v->parent->code = &sh->atomCodes[303];
  EXPECT_STREQ(apla(buffer, sizeof buffer, c), "a3 ");
  // Cut at the buffer's size.
  pref("varLabelStyle", 2);
  EXPECT_STREQ(blla(buffer, 4, c), " B3");
  (void)a;
}

TEST_F(LabelTest, SiteLabelStyles) {
  char comment[] = "Zn site:metal binding";
  S_SWFT s{};
  s.de = comment;
  strcpy(s.key, "BINDING");
  s.kind = 'b';
  s.from = 12;
  s.to = 15;
  S_OB* ob = seltree::addObject("o", 1, {Mol{"m", {Res{"his", 12, {"ca"}, 0, 'H'}, Res{"cys", 15, {"ca"}, 0, 'C'}}}});
  S_RE* res[4] = {ob->firstMol->firstRes, ob->firstMol->firstRes->next, nullptr, nullptr};
  struct Case {
    int style;
    unsigned char flags;
    S_RE* const* residues;
    const char* expected;
  } cases[] = {
      {0, 0, nullptr, ""},
      {1, 0, nullptr, "Zn site"},                                   // up to the colon
      {2, 0, nullptr, "Zn site:metal binding"},
      {3, 0, nullptr, "12:15[binding 12:15]\nZn site:metal binding"},
      {3, 4, nullptr, "12,15[binding 12,15]\nZn site:metal binding"},  // low nibble 4: a comma
      {3, 0, res, "H12:C15[binding H12:C15]\nZn site:metal binding"},  // lower case to the first blank
      {0, 0x20, nullptr, "Zn site"},                                // the site's own style 2 - 1
  };
  for (const Case& c : cases) {
    pref("SITE.labelStyle", c.style);
    s.ftclass = c.flags;
    setSettingInteger("SITE.wrapComment", 100);
    EXPECT_STREQ(siteLabel(&s, c.residues), c.expected) << c.style << " " << int(c.flags);
  }
  // The comment keeps its colon.
  EXPECT_STREQ(comment, "Zn site:metal binding");
  // Wrapped: after more than 8 characters the next blank breaks the line.
  pref("SITE.labelStyle", 2);
  s.ftclass = 0;
  setSettingInteger("SITE.wrapComment", 8);
  EXPECT_STREQ(siteLabel(&s, nullptr), "Zn site:metal\nbinding");
  // Without a comment: the letter and the type name, or the type name.
  s.de = nullptr;
  pref("SITE.labelStyle", 1);
  setSettingInteger("SITE.wrapComment", 30);
  EXPECT_STREQ(siteLabel(&s, nullptr), "b BINDING");
  pref("SITE.labelStyle", 2);
  EXPECT_STREQ(siteLabel(&s, nullptr), "BINDING");
}

TEST_F(LabelTest, CharReplaceRemembersAndRestores) {
  char t[] = "a:b:c";
  charReplace(t, ':', 0);
  EXPECT_STREQ(t, "a");
  charReplace(t, 0, ':');
  EXPECT_STREQ(t, "a:b:c");
  charReplace(t, 'x', '-');  // absent: nothing changes
  EXPECT_STREQ(t, "a:b:c");
}

// Marking, clearing and colouring in the display words.
class MarkTest : public LabelTest {
protected:
  void SetUp() override {
    LabelTest::SetUp();
    if (HasFatalFailure()) return;
    ob = seltree::addObject("o", 1, {Mol{"m", {Res{"ala", 1, {"n", "ca"}}, Res{"gly", 2, {"n", "ca"}},
                                                Res{"ser", 3, {"n", "ca"}}}}});
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->dsw[0] = DS_WIRE;
    select(0, LEVEL_ATOM);
  }
  // Marks every node in slot at the level.
  void select(int slot, int level) {
    const uint32_t bit = 1u << slot;
    sh->slotLevel[slot] = static_cast<unsigned char>(level);
    ob->selMask |= bit;
    for (S_ML* m = ob->firstMol; m; m = m->next) {
      m->selMask |= bit;
      for (S_RE* r = m->firstRes; r; r = r->next) {
        r->selMask |= bit;
        for (S_AT* a = r->firstAtom; a && a->re == r; a = a->next) a->selMask |= bit;
      }
    }
  }
  S_VAIIAY* colors(std::initializer_list<int> list) {
    list_.assign(list);
    c_.pt = list_.data();
    c_.size = static_cast<int>(list_.size());
    return &c_;
  }
  S_OB* ob = nullptr;
  std::vector<int> list_;
  S_VAIIAY c_{};
};

TEST_F(MarkTest, AtomLabelsColoursAndKeeping) {
  sh->ext->gfPlane = 3;
  S_AT* hidden = seltree::atomAt(ob, 3);
  hidden->dsw[0] = 0;
  ASSERT_EQ(dsAtomLabel(0, colors({7, 8}), 0), 1);
  std::vector<int> got;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    EXPECT_EQ((a->dsw[0] & DS_LABEL) != 0, a != hidden) << a->name;
    EXPECT_EQ((a->dsw[3] & DS_LABEL) != 0, a != hidden) << a->name;
    EXPECT_EQ(a->dsw[1] & DS_LABEL, 0u);
    got.push_back(a->atomLabelColor);
  }
  // A selected atom shown in nothing takes no colour and keeps the index.
  EXPECT_EQ(got, (std::vector<int>{7, 8, 7, 0, 8, 7}));
  // The single -1 keeps colours already set; unset ones get the default.
  seltree::atomAt(ob, 0)->atomLabelColor = 0;
  sh->ext->labelFonts[GF_ATOM_FONT].color = 11;
  ASSERT_EQ(dsAtomLabel(0, colors({-1}), 0), 1);
  EXPECT_EQ(seltree::atomAt(ob, 0)->atomLabelColor, 11);
  EXPECT_EQ(seltree::atomAt(ob, 1)->atomLabelColor, 8);
  // Clearing works in the shown planes only.
  sh->ext->gfPlanesOn = 1 | 8;
  ASSERT_EQ(undsAtomLabel(0), 1);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) EXPECT_EQ(a->dsw[0] & DS_LABEL, 0u);
}

TEST_F(MarkTest, ResidueLevelColourCycle) {
  select(1, LEVEL_RESIDUE);
  S_RE* second = ob->firstMol->firstRes->next;
  second->selMask &= ~2u;
  ASSERT_EQ(dsResidueLabel(1, colors({4, 5}), 0), 1);
  S_RE* r1 = ob->firstMol->firstRes;
  S_RE* r3 = second->next;
  EXPECT_TRUE(r1->dsw[0] & DS_RES_LABEL);
  EXPECT_FALSE(second->dsw[0] & DS_RES_LABEL);
  EXPECT_TRUE(r3->dsw[0] & DS_RES_LABEL);
  // The index advances only after residues that got their label.
  EXPECT_EQ(r1->resLabelColor, 4);
  EXPECT_EQ(r3->resLabelColor, 5);
  // A residue whose label atom shows nothing and that has no residue
  // representation gets no label.
  for (S_AT* a = second->firstAtom; a && a->re == second; a = a->next) a->dsw[0] = 0;
  second->selMask |= 2;
  ASSERT_EQ(dsResidueLabel(1, colors({4}), 0), 1);
  EXPECT_FALSE(second->dsw[0] & DS_RES_LABEL);
  ASSERT_EQ(undsResidueLabel(1), 1);
  EXPECT_FALSE(r1->dsw[0] & DS_RES_LABEL);
  // Residue labels default to dark grey on a white background.
  ASSERT_EQ(rd_krcd(0), 1);
  ASSERT_GE(vkfnkr("darkgrey"), 0);
  sh->ext->backgroundIndex = 1;
  r1->resLabelColor = 0;
  ASSERT_EQ(dsResidueLabel(1, colors({-1}), 0), 1);
  EXPECT_EQ(r1->resLabelColor, vkfnkr("darkgrey"));
}

TEST_F(MarkTest, ColouringCountsGroups) {
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->dsw[0] |= DS_LABEL;
  // Without grouping: per selected atom.
  ASSERT_EQ(krAtomLabel(0, colors({1, 2, 3}), 0), 1);
  std::vector<int> got;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) got.push_back(a->atomLabelColor);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 1, 2, 3}));
  // Grouped by residue: both atoms of a residue share a colour.
  ASSERT_EQ(krAtomLabel(0, colors({1, 2, 3}), 1ULL << 27), 1);
  got.clear();
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) got.push_back(a->atomLabelColor);
  EXPECT_EQ(got, (std::vector<int>{1, 1, 2, 2, 3, 3}));
  // Atoms without a shown label keep their colour unless flag 0x1000.
  seltree::atomAt(ob, 0)->dsw[0] &= ~DS_LABEL;
  ASSERT_EQ(krAtomLabel(0, colors({9}), 0), 1);
  EXPECT_EQ(seltree::atomAt(ob, 0)->atomLabelColor, 1);
  ASSERT_EQ(krAtomLabel(0, colors({9}), 0x1000), 1);
  EXPECT_EQ(seltree::atomAt(ob, 0)->atomLabelColor, 9);
}

TEST_F(MarkTest, VariableLabelsByVariableSlot) {
  S_OB* ic = seltree::addObject("ic", 0, {Mol{"m", {Res{"ala", 1, {"a", "b", "c"}}}}});
  for (S_AT* a = obFirstAtom(ic); a; a = a->next) a->dsw[0] = DS_WIRE;
  S_AT* b = seltree::atomAt(ic, 1);
  S_AT* c = seltree::atomAt(ic, 2);
  b->vk->tMask = 1u << 4;
  c->vk->aMask = 1u << 4;
  c->vk->bMask = 1u << 4;
  c->vk->tMask = 1u << 5;
  ASSERT_EQ(dsVariableLabel(4, colors({20, 21}), 0), 1);
  EXPECT_EQ(b->dsw[0] & DS_VAR_LABELS, DS_TORSION_LABEL);
  EXPECT_EQ(c->dsw[0] & DS_VAR_LABELS, DS_ANGLE_LABEL | DS_BOND_LABEL);
  // The index advances after every label bit set.
  EXPECT_EQ(b->varLabelColor, 20);
  EXPECT_EQ(c->angleLabelColor, 21);
  EXPECT_EQ(c->bondLabelColor, 20);
  // Cleared by variable slot: only the variables carrying its bit.
  ic->selMask |= 1;
  ASSERT_EQ(undsVariableLabel(0, 4), 1);
  EXPECT_EQ(b->dsw[0] & DS_VAR_LABELS, 0u);
  EXPECT_EQ(c->dsw[0] & DS_VAR_LABELS, 0u);
  // With -1 all three of the selected atoms; objects not of kind 0 untouched.
  c->dsw[0] |= DS_VAR_LABELS;
  c->selMask |= 1;
  seltree::atomAt(ob, 0)->dsw[0] |= DS_TORSION_LABEL;
  ASSERT_EQ(undsVariableLabel(0, -1), 1);
  EXPECT_EQ(c->dsw[0] & DS_VAR_LABELS, 0u);
  EXPECT_EQ(seltree::atomAt(ob, 0)->dsw[0] & DS_TORSION_LABEL, DS_TORSION_LABEL);
}

}  // namespace labels_test
