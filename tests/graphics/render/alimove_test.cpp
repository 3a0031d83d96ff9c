// The key editor of residue links and the Monte-Carlo tether moves: shifts,
// deletes, inserts, undo and redo through their rings, cursor moves and the
// alignment string, on molecules built in code; montecarlo align through
// these tether moves on ubiquitin (python3-prody-tests).
#include "graphics/render/alimove.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/mcali.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/random.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

using seltree::Mol;
using seltree::Res;

namespace {

const char kCodes[] = "ACDEFGHIKL";

// A molecule of n residues numbered from 1 with backbone atoms.
Mol chain(const char* name, int n) {
  Mol m{name, {}};
  for (int i = 0; i < n; i++) m.residues.push_back(Res{"ala", i + 1, {"n", "ca", "c", "o"}, 0, kCodes[i % 10]});
  return m;
}

// Links of a molecule written as its partners' numbers, "." where unlinked.
std::string linkText(S_OB* ob) {
  std::string s;
  for (S_RE* r = ob->firstMol->firstRes; r; r = r->next) {
    if (!s.empty()) s += ' ';
    s += r->linkedRes ? std::to_string(r->linkedRes->number) : ".";
  }
  return s;
}

// The same for tethers of the CA atoms.
std::string tetherText(S_OB* ob) {
  std::string s;
  for (S_RE* r = ob->firstMol->firstRes; r; r = r->next) {
    if (!s.empty()) s += ' ';
    S_AT* ca = r->firstAtom->next;
    s += ca->vk && ca->vk->tetherTo ? std::to_string(ca->vk->tetherTo->re->number) : ".";
  }
  return s;
}

class AliMoveTest : public testshell::ShellTest {
protected:
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ShellTest::TearDown();
  }
  // A model m and a template t of n residues each; links "1 2 . 5"
  // name each model residue's partner.
  void build(int n, const std::string& links, int kind = 3) {
    model = seltree::addObject("m", kind, {chain("a", n)});
    templ = seltree::addObject("t", 3, {chain("a", n)});
    setLinks(links);
    sh->cuob = model;
  }
  void setLinks(const std::string& links) {
    for (S_RE* r = model->firstMol->firstRes; r; r = r->next) r->linkedRes = nullptr;
    for (S_RE* r = templ->firstMol->firstRes; r; r = r->next) r->linkedRes = nullptr;
    S_RE* r = model->firstMol->firstRes;
    for (size_t i = 0; i < links.size() && r; i++) {
      if (links[i] == ' ') continue;
      if (links[i] != '.') {
        S_RE* p = res(templ, links[i] - '0');
        r->linkedRes = p;
        p->linkedRes = r;
      }
      r = r->next;
    }
  }
  S_RE* res(S_OB* ob, int number) { return seltree::residueOf(ob, number); }
  int cursorNumber() { return sh->ext->cursorResidue ? sh->ext->cursorResidue->number : 0; }
  void setCursor(int number) { sh->ext->cursorResidue = res(model, number); }
  GF_ALI_RING& ring(int i = 0) { return sh->ext->aliRing[i]; }
  S_OB* model = nullptr;
  S_OB* templ = nullptr;
};

struct EditCase {
  const char* what;
  const char* links;
  int cursor, code, ctrl, shift;
  const char* after;
  int cursorAfter;
};

TEST_F(AliMoveTest, EditsOfTheLinksAtTheCursor) {
  const EditCase cases[] = {
      {"block of five right", "1 2 3 4 5 . .", 1, ALI_KEY_RIGHT, 1, 0, ". 1 2 3 4 5 .", 2},
      {"stops where the block breaks", "1 2 5 . . .", 1, ALI_KEY_RIGHT, 1, 0, ". 1 5 . . .", 2},
      {"block left", ". . 3 4 . .", 4, ALI_KEY_LEFT, 1, 0, ". 3 4 . . .", 3},
      {"right ends with the model chain", ". . . 4 5", 4, ALI_KEY_RIGHT, 1, 0, ". . . . 4", 5},
      {"unlinked cursor does not shift", "1 . 3 . .", 2, ALI_KEY_RIGHT, 1, 0, "1 . 3 . .", 2},
      {"closing a partner gap", "1 2 4 5 . .", 2, ALI_KEY_RIGHT, 1, 1, "1 . 3 4 5 .", 3},
      {"closing a partner gap leftwards", ". 2 3 5 6 .", 4, ALI_KEY_LEFT, 1, 1, "2 3 4 . 6 .", 3},
      {"gap closing needs a linked cursor", "1 . 4 5 . .", 2, ALI_KEY_RIGHT, 1, 1, "1 . 4 5 . .", 2},
      {"delete", "1 2 3 . .", 2, ALI_KEY_DELETE, 0, 0, "1 . 3 . .", 3},
      {"insert after a linked cursor", "1 . . . .", 1, ALI_KEY_INSERT, 0, 0, "1 2 . . .", 2},
      {"insert before a linked last residue", ". . . . 5", 5, ALI_KEY_INSERT, 0, 0, ". . . 4 5", 4},
      {"insert at an unlinked cursor", "1 . . . .", 2, ALI_KEY_INSERT, 0, 0, "1 2 . . .", 3},
      {"insert takes the partner from its holder", "1 . 2 . .", 1, ALI_KEY_INSERT, 0, 0, "1 2 . . .", 2},
      {"insert of an existing link", "1 2 . . .", 1, ALI_KEY_INSERT, 0, 0, "1 2 . . .", 1},
  };
  for (const EditCase& c : cases) {
    build(static_cast<int>((std::string(c.links).size() + 1) / 2), c.links);
    setCursor(c.cursor);
    tagMove(c.code, c.ctrl, c.shift);
    EXPECT_EQ(linkText(model), c.after) << c.what;
    EXPECT_EQ(cursorNumber(), c.cursorAfter) << c.what;
    // Every link stays set on both residues.
    for (S_RE* r = model->firstMol->firstRes; r; r = r->next)
      if (r->linkedRes) {
        EXPECT_EQ(r->linkedRes->linkedRes, r) << c.what;
      }
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    sh->ext->cursorResidue = nullptr;
  }
}

TEST_F(AliMoveTest, UndoRestoresTheNewestEditFirstAndRedoRepeatsIt) {
  build(6, "1 2 3 . . .");
  setCursor(1);
  tagMove(ALI_KEY_RIGHT, 1, 0);  // ". 1 2 3 . .", cursor 2
  setCursor(5);
  tagMove(ALI_KEY_INSERT, 0, 0);  // 5 takes 4 after 3's partner
  ASSERT_EQ(linkText(model), ". 1 2 3 4 .");
  const struct {
    int code;
    const char* links;
    int cursor;
  } steps[] = {{ALI_KEY_PAGE_UP, ". 1 2 3 . .", 5},   {ALI_KEY_PAGE_UP, "1 2 3 . . .", 1},
               {ALI_KEY_PAGE_UP, "1 2 3 . . .", 1},   {ALI_KEY_PAGE_DOWN, ". 1 2 3 . .", 5},
               {ALI_KEY_PAGE_DOWN, ". 1 2 3 4 .", 5}, {ALI_KEY_PAGE_DOWN, ". 1 2 3 4 .", 5}};
  int i = 0;
  for (const auto& s : steps) {
    tagMove(s.code, 0, 0);
    EXPECT_EQ(linkText(model), s.links) << "step " << i;
    EXPECT_EQ(cursorNumber(), s.cursor) << "step " << i;
    i++;
  }
}

TEST_F(AliMoveTest, ANewEditDropsWhatWasUndone) {
  build(6, "1 2 . . . .");
  setCursor(2);
  tagMove(ALI_KEY_INSERT, 0, 0);  // 3 takes 3
  setCursor(1);
  tagMove(ALI_KEY_DELETE, 0, 0);
  ASSERT_EQ(linkText(model), ". 2 3 . . .");
  tagMove(ALI_KEY_PAGE_UP, 0, 0);
  ASSERT_EQ(linkText(model), "1 2 3 . . .");
  setCursor(6);
  tagMove(ALI_KEY_DELETE, 0, 0);  // unlinked: nothing recorded
  EXPECT_EQ(ring().redo, 2);
  setCursor(3);
  tagMove(ALI_KEY_DELETE, 0, 0);
  EXPECT_EQ(ring().redo, 0);
  EXPECT_EQ(ring().n, 4);
  tagMove(ALI_KEY_PAGE_DOWN, 0, 0);  // the undone delete of 1 is gone
  EXPECT_EQ(linkText(model), "1 2 . . . .");
  tagMove(ALI_KEY_PAGE_UP, 0, 0);
  tagMove(ALI_KEY_PAGE_UP, 0, 0);
  EXPECT_EQ(linkText(model), "1 2 . . . .");
  EXPECT_EQ(cursorNumber(), 2);
}

// Groups of two entries (a marker and one link change): an insert at
// residue 1 and a delete at residue 2, in turn.
TEST_F(AliMoveTest, AFullRingDropsItsOldestGroup) {
  build(4, "1 . . .");
  const struct {
    int groups, count, oldestCursor;
  } cases[] = {{48, 96, 1}, {49, 98, 1}, {50, 98, 2}, {51, 98, 1}, {120, 98, 2}};
  int done = 0;
  for (const auto& c : cases) {
    for (; done < c.groups; done++) {
      setCursor(done % 2 ? 2 : 1);
      tagMove(done % 2 ? ALI_KEY_DELETE : ALI_KEY_INSERT, 0, 0);
    }
    EXPECT_EQ(ring().n, c.count) << c.groups;
    EXPECT_EQ(ring().kind[ring().n - 1], 2) << c.groups;
    EXPECT_EQ(ring().a[ring().n - 1]->number, c.oldestCursor) << c.groups;
  }
  // Every kept group undoes, then nothing more.
  for (int i = 0; i < 49; i++) tagMove(ALI_KEY_PAGE_UP, 0, 0);
  EXPECT_EQ(ring().redo, ring().n);
  EXPECT_EQ(linkText(model), "1 2 . .");
  tagMove(ALI_KEY_PAGE_UP, 0, 0);
  EXPECT_EQ(linkText(model), "1 2 . .");
}

TEST_F(AliMoveTest, EachShellKeepsItsOwnRing) {
  build(4, "1 2 . .");
  setCursor(1);
  tagMove(ALI_KEY_DELETE, 0, 0);
  ASSERT_EQ(ring().n, 2);
  S_VKSHELL_* first = sh;
  ASSERT_EQ(createShell(), 1);
  ASSERT_EQ(vkit(), 1);
  S_OB* m2 = seltree::addObject("m", 3, {chain("a", 3)});
  S_OB* t2 = seltree::addObject("t", 3, {chain("a", 3)});
  sh->cuob = m2;
  m2->firstMol->firstRes->linkedRes = t2->firstMol->firstRes;
  t2->firstMol->firstRes->linkedRes = m2->firstMol->firstRes;
  // Insert waits for a cursor; the first move starts it and empties this
  // shell's ring only.
  tagMove(ALI_KEY_INSERT, 0, 0);
  EXPECT_EQ(sh->ext->cursorResidue, nullptr);
  tagMove(ALI_KEY_RIGHT, 0, 0);
  sh->ext->cursorResidue = m2->firstMol->firstRes;
  tagMove(ALI_KEY_INSERT, 0, 0);
  EXPECT_EQ(linkText(m2), "1 2 .");
  tagMove(ALI_KEY_PAGE_UP, 0, 0);
  tagMove(ALI_KEY_PAGE_UP, 0, 0);  // nothing older in this shell
  EXPECT_EQ(linkText(m2), "1 . .");
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  deleteShell();
  sh = first;
  EXPECT_EQ(ring().n, 2);
  EXPECT_EQ(ring().redo, 0);
  tagMove(ALI_KEY_PAGE_UP, 0, 0);
  EXPECT_EQ(linkText(model), "1 2 . .");
  EXPECT_EQ(cursorNumber(), 1);
}

TEST_F(AliMoveTest, UndoSkipsResiduesOfDeletedObjects) {
  build(3, "1 . .");
  S_OB* other = seltree::addObject("o", 3, {chain("a", 2)});
  setCursor(1);
  tagMove(ALI_KEY_DELETE, 0, 0);
  // A link to the other object, recorded, then that object deleted.
  res(model, 1)->linkedRes = res(other, 1);
  res(other, 1)->linkedRes = res(model, 1);
  setCursor(1);
  tagMove(ALI_KEY_DELETE, 0, 0);
  dtObject(other, KF_simple);
  tagMove(ALI_KEY_PAGE_UP, 0, 0);
  EXPECT_EQ(linkText(model), ". . .");
  tagMove(ALI_KEY_PAGE_UP, 0, 0);
  EXPECT_EQ(linkText(model), "1 . .");
}

TEST_F(AliMoveTest, CursorMovesOverDisplayedResidues) {
  build(5, "1 . . . .");
  for (int n : {2, 4})
    for (S_AT* a = res(model, n)->firstAtom; a && a->re == res(model, n); a = a->next) a->dsw[0] = 1;
  res(templ, 3)->dsw[0] = 0x100000;  // a residue representation
  const struct {
    int from, code, to;
  } cases[] = {{1, ALI_KEY_RIGHT, 2}, {2, ALI_KEY_RIGHT, 4}, {4, ALI_KEY_RIGHT, 103},
               {103, ALI_KEY_RIGHT, 2}, {103, ALI_KEY_LEFT, 4}, {4, ALI_KEY_LEFT, 2},
               {2, ALI_KEY_LEFT, 0}};
  for (const auto& c : cases) {
    sh->ext->cursorResidue = c.from > 100 ? res(templ, c.from - 100) : res(model, c.from);
    tagMove(c.code, 0, 0);
    S_RE* r = sh->ext->cursorResidue;
    const int got = !r ? 0 : r->ml->ob == templ ? 100 + r->number : r->number;
    EXPECT_EQ(got, c.to) << c.from << " " << c.code;
    EXPECT_EQ(linkText(model), "1 . . . .");
  }
}

// The alignment string is the tether window of the cursor's molecule:
// its second and third lines are the molecule and the template.
TEST_F(AliMoveTest, AlignmentStringShowsTheTetherWindow) {
  build(4, "1 2 . 3", 0);
  const int tethers[][2] = {{1, 1}, {2, 2}, {4, 3}};
  for (const auto& t : tethers) setTzTwoRe(res(model, t[0]), res(templ, t[1]));
  setCursor(1);
  const char* window = stTzAlignment(0);
  ASSERT_NE(window, nullptr);
  const std::string expected = window;
  EXPECT_EQ(expected.substr(100, 6), "ACDE- ");
  EXPECT_EQ(expected.substr(200, 6), "AC-DE ");
  S_STLA& s = sh->ext->strings[64];
  tagMove(ALI_STRING_ON, 0, 0);
  ASSERT_NE(s.text, nullptr);
  EXPECT_EQ(s.text, expected);
  EXPECT_EQ(s.dsw[0] & 1, 1u);
  EXPECT_FLOAT_EQ(s.y, 0.9f);
  tagMove(ALI_STRING_OFF, 0, 0);
  EXPECT_EQ(s.dsw[0] & 1, 0u);
  EXPECT_EQ(sh->ext->aliStringOn, 0);
  // Without tethers there is no window.
  for (S_RE* r = model->firstMol->firstRes; r; r = r->next) clearTzRes(r);
  EXPECT_EQ(stTzAlignment(0), nullptr);
}

// Tethers: the model is an internal-coordinate object.
TEST_F(AliMoveTest, MonteCarloMovesEditTethers) {
  build(5, ". . . . .", 0);
  for (int i = 1; i <= 3; i++) setTzTwoRe(res(model, i), res(templ, i));
  setCursor(1);
  ASSERT_EQ(tetherText(model), "1 2 3 . .");
  const struct {
    int code, changed;
    const char* after;
    int cursor;
  } steps[] = {{2, 1, ". 1 2 3 .", 2}, {3, 1, ". . 2 3 .", 3}, {4, 0, ". . 2 3 .", 3},
               {1, 1, ". 2 . 3 .", 2}, {4, 1, ". 2 3 . .", 3}, {5, 1, ". 2 . 3 .", 2},
               {5, 1, ". . 2 3 .", 3}, {5, 1, ". 1 2 3 .", 2}, {5, 1, "1 2 3 . .", 1},
               {5, 0, "1 2 3 . .", 1}};
  int i = 0;
  for (const auto& s : steps) {
    EXPECT_EQ(mcAliMoveTz(s.code), s.changed) << "step " << i;
    EXPECT_EQ(tetherText(model), s.after) << "step " << i;
    EXPECT_EQ(cursorNumber(), s.cursor) << "step " << i;
    i++;
  }
  // The key editor's ring is untouched by the tether moves.
  EXPECT_EQ(ring(0).n, 0);
}

TEST_F(AliMoveTest, MonteCarloMovesNeedAnInternalCoordinateObject) {
  build(3, "1 2 .");
  setCursor(1);
  for (int code = 1; code <= 5; code++) EXPECT_EQ(mcAliMoveTz(code), 0) << code;
  EXPECT_EQ(linkText(model), "1 2 .");
}

}  // namespace

namespace alimove_test {

const char k1ubi[] = "/usr/lib/python3/dist-packages/prody/tests/datafiles/pdb1ubi.pdb";

class McAliCommandTest : public testscript::ScriptTest {
protected:
  void TearDown() override {
    if (sh && sh->ext) sh->ext->cursorResidue = nullptr;
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  // The number of the template residue of each tethered residue of ml.
  static std::string tethers(const S_ML* ml) {
    std::string s;
    for (const S_RE* r = ml->firstRes; r; r = r->next) {
      if (const S_RE* p = mcali::partner(r)) s += std::to_string(r->number) + ":" + std::to_string(p->number) + " ";
    }
    return s;
  }
};

// Trials on ubiquitin converted from its entry and tethered to it, through
// the display's tether edits: each trial reports its steps and best energy
// and leaves the tethers of the lower energy.
TEST_F(McAliCommandTest, TrialsOnAConvertedTetheredUbiquitin) {
  ASSERT_TRUE(std::ifstream(k1ubi).good()) << k1ubi << " is missing: install python3-prody-tests";
  setLogical("l_warn", 0);
  run((std::string("read pdb \"") + k1ubi + "\" name=\"u\" mute\n").c_str());
  run("convert a_u.a tether \"n\"\n");
  S_OB* n = sh->cuob;
  ASSERT_TRUE(n && !std::strcmp(n->name, "n")) << reported;
  S_ML* ml = n->firstMol;
  // Residues 20 to 40 lose their tethers: there is an alignment to mend.
  run("delete tether a_n.a/20:40\n");
  char label[16];
  double e = aliScore(ml, label);
  const std::string first = tethers(ml);
  ASSERT_FALSE(first.empty());
  seedRandom(11);
  int lower = 0;
  for (int trial = 0; trial < 300; trial++) {
    const std::string before = tethers(ml);
    run("montecarlo align\n");
    EXPECT_NE(printed.find(" MC> nSteps= "), std::string::npos) << printed << reported;
    EXPECT_NE(printed.find(" MC> BestEnergy= "), std::string::npos) << printed;
    const double after = aliScore(ml, label);
    EXPECT_LE(after, e) << trial;
    // Only a lower energy changes the tethers.
    if (after < e) lower++;
    else EXPECT_EQ(tethers(ml), before) << trial;
    e = after;
  }
  // Some trials mend the gap (the draws are the same on every run).
  EXPECT_GT(lower, 0);
}

}  // namespace alimove_test
