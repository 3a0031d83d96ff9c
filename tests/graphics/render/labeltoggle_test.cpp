// The label toggles of a picked atom (word 0 and the current plane flip
// each on their own), residue labels keeping as_graph in step, and Ctrl+A's
// selection of what is displayed, on ubiquitin with the window closed.
#include "graphics/render/labeltoggle.h"

#include <gtest/gtest.h>

#include "engine/objects/build/objnames.h"  // atst, rest
#include "engine/objects/model/dsbits.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/graphics/display/dsfixture.h"

namespace labeltoggle_test {

const uint32_t kGraph = slotBit(6);  // as_graph

class LabelToggleTest : public dsfixture::Ubiquitin {
protected:
  S_AT* pick(int n) {
    S_AT* a = obFirstAtom(sh->cuob);
    for (int i = 0; i < n && a; i++) a = a->next;
    sh->ext->pickedAtom = a;
    sh->ext->pickedGrob = nullptr;
    return a;
  }
  int inGraph() {
    int n = 0;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (a->selMask & kGraph) n++;
    return n;
  }
};

TEST_F(LabelToggleTest, AtomLabelFlipsWordZeroAndTheCurrentPlaneEachOnItsOwn) {
  sh->ext->gfPlane = 3;
  const struct {
    bool word0, plane;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    S_AT* a = pick(5);
    a->dsw[0] = c.word0 ? unsigned(DS_LABEL) : 0u;
    a->dsw[3] = c.plane ? unsigned(DS_LABEL) : 0u;
    a->dsw[2] = DS_LABEL;  // another plane stays as it is
    EXPECT_EQ(vkRightClick(2, 0, 0), 1);
    EXPECT_EQ((a->dsw[0] & DS_LABEL) != 0, !c.word0) << c.word0 << c.plane;
    EXPECT_EQ((a->dsw[3] & DS_LABEL) != 0, !c.plane) << c.word0 << c.plane;
    EXPECT_EQ(a->dsw[2], DS_LABEL);
    EXPECT_EQ(a->atomLabelColor, sh->ext->labelFonts[GF_ATOM_FONT].color);
  }
}

TEST_F(LabelToggleTest, ResidueLabelKeepsAsGraphInStepAtResidueLevel) {
  sh->ext->gfPlane = 1;
  S_AT* a = pick(0);
  S_RE* re = a->re;
  int atoms = 0;
  for (S_AT* b = residueAtoms(re); b && b->re == re; b = b->next) atoms++;
  ASSERT_GT(atoms, 1);
  EXPECT_EQ(vkRightClick(3, 0, 0), 1);
  EXPECT_TRUE(re->dsw[0] & DS_RES_LABEL);
  EXPECT_TRUE(re->dsw[1] & DS_RES_LABEL);
  EXPECT_EQ(re->labelAtom, a);
  EXPECT_NE(re->resLabelColor, 0);
  EXPECT_EQ(sh->ext->pickedAtom, nullptr);  // forgotten afterwards
  EXPECT_EQ(inGraph(), atoms);
  EXPECT_TRUE(re->selMask & kGraph);
  // Switched off it takes the residue out of as_graph, although a further
  // atom of it was selected on its own.
  for (S_AT* b = residueAtoms(re); b && b->re == re; b = b->next) b->selMask |= kGraph;
  pick(0);
  EXPECT_EQ(vkRightClick(3, 0, 0), 1);
  EXPECT_FALSE(re->dsw[0] & DS_RES_LABEL);
  EXPECT_EQ(inGraph(), 0);
  EXPECT_FALSE(re->selMask & kGraph);
}

// With the complement flag the atom's name is typed into the command line;
// a residue click right after it turns that name into the residue's.
TEST_F(LabelToggleTest, TypedAtomNameBecomesItsResidueName) {
  sh->wkinst[0] = 0;
  sh->editCursor = 0;
  S_AT* a = pick(2);
  const std::string atom = atst(a), residue = rest(a->re);
  ASSERT_NE(atom.rfind('/'), std::string::npos) << atom;
  vkRightClick(2, 1, 0);
  EXPECT_EQ(std::string(sh->wkinst), atom + " ");
  pick(2);
  vkRightClick(3, 0, 0);
  EXPECT_EQ(std::string(sh->wkinst), residue + " ");
  // Nothing remembered now: the next residue click without the complement
  // types nothing.
  pick(2);
  vkRightClick(3, 0, 0);
  EXPECT_EQ(std::string(sh->wkinst), residue + " ");
  testshell::drain(out);
}

TEST_F(LabelToggleTest, NothingPickedChangesNothing) {
  sh->ext->pickedAtom = nullptr;
  sh->ext->pickedGrob = nullptr;
  EXPECT_EQ(vkRightClick(3, 1, 0), 0);
  EXPECT_EQ(vkRightClick(13, 0, 0), 0);
}

TEST_F(LabelToggleTest, CtrlATwiceSelectsWhatIsDisplayedThenClears) {
  run("display wire\n");
  int total = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) total++;
  // One atom hidden in every atom representation, with a residue that
  // shows none: it stays out.
  S_AT* hidden = pick(0);
  for (S_AT* b = residueAtoms(hidden->re); b && b->re == hidden->re; b = b->next) b->dsw[0] = 0;
  hidden->re->dsw[0] = 0;
  int hiddenAtoms = 0;
  for (S_AT* b = residueAtoms(hidden->re); b && b->re == hidden->re; b = b->next) hiddenAtoms++;
  S_VAGROB* shownGrob = exprvalues::newVariable<S_VAGROB>("g1", WD_GROB);
  S_VAGROB* hiddenGrob = exprvalues::newVariable<S_VAGROB>("g2", WD_GROB);
  shownGrob->display[0] = GROB_DOTS;
  hiddenGrob->display[0] = 0;
  hiddenGrob->flags |= VA_SELECTED;
  selectInGlWindow(0);
  EXPECT_TRUE(shownGrob->flags & VA_SELECTED);
  EXPECT_FALSE(hiddenGrob->flags & VA_SELECTED);
  EXPECT_EQ(inGraph(), total - hiddenAtoms);
  EXPECT_FALSE(hidden->selMask & kGraph);
  EXPECT_FALSE(hidden->re->selMask & kGraph);
  EXPECT_TRUE(hidden->re->next->selMask & kGraph);  // carried up to the residues
  EXPECT_EQ(testshell::drain(err), "");
  selectInGlWindow(0);
  EXPECT_EQ(inGraph(), 0);
}

}  // namespace labeltoggle_test
