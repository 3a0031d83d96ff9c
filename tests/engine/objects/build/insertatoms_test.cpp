// Atoms grown from a parent: names from the parent's with the renaming
// codes and their bound, the chain and residue blocks, the records of a
// tree object, the hydrogen display preference, allocation failures, and
// the first positions of heavy and direction atoms.
#include "engine/objects/build/insertatoms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/selslots.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace insertatoms_test {

using seltree::Mol;
using seltree::Res;

std::string namesOf(const S_RE* re) {
  std::string s;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) s += std::string(s.empty() ? "" : " ") + a->name;
  return s;
}
using buildfixture::angleAt;
using buildfixture::distance;

class InsertTest : public buildfixture::BuildScriptTest {
protected:
  void hydrogenDisplay(const char* mode) { run((std::string("GRAPHICS.hydrogenDisplay = \"") + mode + "\"\n").c_str()); }
};

TEST_F(InsertTest, NamesFromTheParent) {
  const struct {
    const char* parent;
    const char* prefix;
    int n;
    const char* names;  // the residue's atoms after the insertion
  } cases[] = {
      {"cb", "h", 3, "cb hb1 hb2 hb3 x"},
      {"og1", "h", 1, "og1 hg11 x"},
      {"Cl2", "h", 1, "Cl2 h21 x"},   // a two-letter element
      {"n", "h", 2, "n h1 h2 x"},
      {"o", "vb", 2, "o vb1 vb2 x"},
      {"cd1", "Qv", 1, "cd1 Qvd1 x"},  // cut to four characters
      {"ne2", "h", 1, "ne2 he21 x"},
  };
  for (const auto& c : cases) {
    S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"res", 1, {c.parent, "x"}}}}});
    S_AT* p = seltree::atomAt(ob, 0);
    ASSERT_EQ(insertAtoms(c.n, p, c.prefix), 1) << c.parent;
    EXPECT_EQ(namesOf(ob->firstMol->firstRes), c.names) << c.parent;
    for (S_AT* a = p->next; a->name[0] != 'x'; a = a->next) {
      EXPECT_EQ(a->selMask, 1u);
      EXPECT_EQ(a->bondCodes, 1u);
      EXPECT_EQ(a->nb, nullptr);
      EXPECT_EQ(a->bfac, p->bfac);
      EXPECT_EQ(a->altLoc, p->altLoc);
      EXPECT_EQ(a->re, p->re);
      EXPECT_EQ(a->vk, nullptr);
      EXPECT_EQ(a->x, 0.0);
    }
    EXPECT_STREQ(ob->firstMol->firstRes->tamm, "aba");  // one atom block more
    dtObject(ob, 0);
  }
}

// A clash with an atom already in the residue renames the new atom, with
// a warning under l_warn.
TEST_F(InsertTest, ClashingNamesAreRenamed) {
  setLogical("l_warn", 1);
  S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"res", 1, {"cb", "hb1", "h01"}}}}});
  testing::internal::CaptureStderr();
  ASSERT_EQ(insertAtoms(3, seltree::atomAt(ob, 0), "h"), 1);
  std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  // h01 is taken only behind the new atom: the walk meets it next.
  EXPECT_EQ(namesOf(ob->firstMol->firstRes), "cb h02 hb2 hb3 hb1 h01");
  EXPECT_EQ(e, " Warning> [69] renaming atom \"hb1\" to \"h01\" to avoid identical names\n"
               " Warning> [69] renaming atom \"h01\" to \"h02\" to avoid identical names\n");
}

// The renaming codes run 01..99, a0..z9, aa..; past 1000 renamings the
// insertion stops renaming with [873] and still succeeds.
TEST_F(InsertTest, RenamingCodesAndTheirBound) {
  std::vector<std::string> codes;
  for (int c = 1; c <= 99; c++) codes.push_back(std::string(1, '0' + c / 10) + char('0' + c % 10));
  for (char l = 'a'; l <= 'z'; l++)
    for (char d = '0'; d <= '9'; d++) codes.push_back(std::string(1, l) + d);
  for (char l = 'a'; l <= 'z' && codes.size() < 1001; l++)
    for (char m = 'a'; m <= 'z' && codes.size() < 1001; m++) codes.push_back(std::string(1, l) + m);
  ASSERT_EQ(codes.size(), 1001u);
  // Every code up to the c-th taken: the new atom becomes h + code c.
  for (size_t taken : {size_t(0), size_t(98), size_t(99), size_t(359), size_t(360)}) {
    std::vector<std::string> held{"cb", "hb1"};
    for (size_t i = 0; i < taken; i++) held.push_back("h" + codes[i]);
    std::vector<const char*> names;
    for (const std::string& n : held) names.push_back(n.c_str());
    S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"res", 1, names}}}});
    S_AT* cb = seltree::atomAt(ob, 0);
    ASSERT_EQ(insertAtoms(1, cb, "h"), 1);
    EXPECT_EQ(std::string(cb->next->name), "h" + codes[taken]) << taken;
    EXPECT_EQ(testshell::drain(err), "");
    dtObject(ob, 0);
  }
  std::vector<std::string> held{"cb", "hb1"};
  for (size_t i = 0; i < 1000; i++) held.push_back("h" + codes[i]);
  std::vector<const char*> names;
  for (const std::string& n : held) names.push_back(n.c_str());
  S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"res", 1, names}}}});
  S_AT* cb = seltree::atomAt(ob, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(insertAtoms(1, cb, "h"), 1);
  std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(e.find("[873] More than 1000 atoms with identical names"), std::string::npos) << e;
  EXPECT_EQ(cb->next->re, cb->re);
  EXPECT_EQ(cb->next->next, seltree::atomAt(ob, 2));
}

TEST_F(InsertTest, ChainLinksAndTreeRecords) {
  // Behind the last atom of a tree object.
  S_OB* ob = seltree::addObject("t", 0, {Mol{"m", {Res{"res", 1, {"ca", "cb"}}}}});
  S_AT* ca = seltree::atomAt(ob, 0);
  S_AT* cb = seltree::atomAt(ob, 1);
  ASSERT_EQ(insertAtoms(2, cb, "h"), 1);
  S_AT* h1 = cb->next;
  ASSERT_NE(h1, nullptr);
  S_AT* h2 = h1->next;
  ASSERT_NE(h2, nullptr);
  EXPECT_EQ(h2->next, nullptr);
  EXPECT_EQ(h1->prev, cb);
  EXPECT_EQ(h2->prev, h1);
  EXPECT_STREQ(ob->firstMol->firstRes->tamm, "abiai");
  for (S_AT* h : {h1, h2}) {
    ASSERT_NE(h->vk, nullptr);
    EXPECT_EQ(h->vk->parent, cb);
    EXPECT_EQ(h->vk->chainNext, h->next);
    EXPECT_EQ(h->vk->chainPrev, h->prev);
    EXPECT_EQ(h->vk->tKind, 0);
    EXPECT_EQ(h->vk->tMask | h->vk->aMask | h->vk->bMask, 0u);
  }
  EXPECT_EQ(cb->vk->chainNext, h1);
  EXPECT_STREQ(h1->vk->tName, "fhb1");
  EXPECT_STREQ(h1->vk->aName, "ahb1");
  EXPECT_STREQ(h2->vk->bName, "bhb2");
  // Behind a middle atom: the successor's links point back at the last.
  ASSERT_EQ(insertAtoms(1, ca, "h"), 1);
  S_AT* ha = ca->next;
  EXPECT_EQ(ha->next, cb);
  EXPECT_EQ(cb->prev, ha);
  EXPECT_EQ(cb->vk->chainPrev, ha);
  EXPECT_EQ(namesOf(ob->firstMol->firstRes), "ca ha1 cb hb1 hb2");
}

TEST_F(InsertTest, AllocationFailureLeavesTheResidue) {
  for (int failing : {1, 2}) {  // the atoms, then the tree records
    S_OB* ob = seltree::addObject("t", 0, {Mol{"m", {Res{"res", 1, {"ca", "cb"}}}}});
    S_AT* ca = seltree::atomAt(ob, 0);
    testing::internal::CaptureStderr();
    vkAllocFailAfter(failing);
    EXPECT_EQ(insertAtoms(3, ca, "h"), 0) << failing;
    vkAllocFailAfter(0);
    std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err);
    EXPECT_NE(e.find(failing == 1 ? "NNEW0(S_AT,3)" : "NNEW0(S_VK,3)"), std::string::npos) << e;
    EXPECT_EQ(ca->next, seltree::atomAt(ob, 1));
    EXPECT_STREQ(ob->firstMol->firstRes->tamm, "abi");
    dtObject(ob, 0);
  }
}

// Hydrogens are hidden with GRAPHICS.hydrogenDisplay "none", and those on
// carbon with "polar"; other new atoms show as their parent.
TEST_F(InsertTest, HydrogenDisplayPreference) {
  const struct {
    const char* mode;
    const char* parent;
    const char* prefix;
    bool shown;
  } cases[] = {
      {"all", "cb", "h", true},   {"polar", "cb", "h", false}, {"polar", "og1", "h", true},
      {"none", "og1", "h", false}, {"none", "cb", "vb", true},  {"polar", "cb", "Qv", true},
  };
  for (const auto& c : cases) {
    hydrogenDisplay(c.mode);
    S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"res", 1, {c.parent}}}}});
    S_AT* p = seltree::atomAt(ob, 0);
    p->dsw[0] = p->dsw[3] = 0x41;
    ASSERT_EQ(insertAtoms(1, p, c.prefix), 1);
    EXPECT_EQ(p->next->dsw[0], c.shown ? 0x41u : 0u) << c.mode << " " << c.parent << " " << c.prefix;
    EXPECT_EQ(p->next->dsw[3], c.shown ? 0x41u : 0u) << c.mode << " " << c.parent << " " << c.prefix;
    dtObject(ob, 0);
  }
  hydrogenDisplay("all");
}

// Where a new heavy atom goes from its parent's other heavy neighbours.
TEST_F(InsertTest, HeavyAtomPositions) {
  const struct {
    const char* label;
    std::vector<std::vector<double>> neighbours;  // positions around the parent at the origin
    int bondType;
    unsigned firstCode;  // of the parent's bond to its first neighbour
    const char* name;
    double length;
    double angle;  // to the first neighbour, degrees; < 0: none
  } cases[] = {
      {"no neighbour", {}, 1, 1, "n", 1.4, -1},
      {"no neighbour, hydrogen", {}, 1, 1, "h", 1.0, -1},
      {"single bond", {{-1.5, 0, 0}}, 1, 1, "n", 1.4, 108.26},
      {"double bond", {{-1.5, 0, 0}}, 2, 1, "n", 1.4, 116.57},
      {"cumulated double bonds", {{-1.5, 0.2, 0}}, 2, 2, "c", 1.4, 180},
      {"aromatic bond", {{0, 1.4, 0}}, 4, 4, "c", 1.4, 116.57},
      {"triple bond: straight on", {{-1.2, 0.3, 0}}, 3, 1, "n", 1.4, 180},
      {"two neighbours in a line", {{-1.5, 0, 0}, {1.5, 0, 0}}, 1, 1, "o", 1.4, 90},
      {"two neighbours", {{-1.5, 0, 0}, {0.75, 1.3, 0}}, 1, 1, "o", 1.4, 120},
      {"three neighbours of a tetrahedron", {{0.9, 0.9, 0.9}, {0.9, -0.9, -0.9}, {-0.9, 0.9, -0.9}}, 1, 1, "c", 1.4,
       109.47},
  };
  for (const auto& c : cases) {
    std::vector<const char*> names{"ca", "n1", "n2", "n3"};
    names.resize(1 + c.neighbours.size());
    S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"res", 1, names}}}});
    S_AT* p = seltree::atomAt(ob, 0);
    p->x = p->y = p->z = 0;
    std::vector<S_AT*> nb;
    for (size_t k = 0; k < c.neighbours.size(); k++) {
      S_AT* b = seltree::atomAt(ob, static_cast<int>(k + 1));
      nb.push_back(b);
      b->x = c.neighbours[k][0], b->y = c.neighbours[k][1], b->z = c.neighbours[k][2];
      seltree::bond(p, b, k == 0 ? c.firstCode : 1u);
    }
    S_AT* a = mkHeavyAtom(p, c.name, c.bondType, 0);
    ASSERT_NE(a, nullptr) << c.label;
    EXPECT_EQ(bondType(p, a), c.bondType) << c.label;
    EXPECT_EQ(a->bfac, 20.0f);
    EXPECT_NEAR(distance(a, p), c.length, 1e-9) << c.label;
    if (c.neighbours.empty()) {
      EXPECT_NEAR(a->x, c.length, 1e-9) << c.label;
    }
    if (c.angle > 0) {
      EXPECT_NEAR(angleAt(nb[0], p, a), c.angle, 0.01) << c.label;
    }
    if (nb.size() == 3) {  // the fourth corner
      for (S_AT* b : nb) EXPECT_NEAR(angleAt(b, p, a), 109.47, 0.01) << c.label;
    }
    dtObject(ob, 0);
  }
  EXPECT_EQ(setHeavyAtomPosition(nullptr, nullptr, 1), 0);
}

TEST_F(InsertTest, DirectionAtom) {
  S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"res", 1, {"cb", "x"}}}}});
  S_AT* cb = seltree::atomAt(ob, 0);
  cb->x = 2;
  EXPECT_EQ(mkDirectionAtom(cb), 1);
  S_AT* q = cb->next;
  EXPECT_STREQ(q->name, "Qvb1");
  EXPECT_EQ(bondType(cb, q), 1);
  EXPECT_EQ(q->bfac, 0.25f);
  EXPECT_NEAR(q->x, 2 + std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(q->y, std::sqrt(0.5), 1e-12);
}

}  // namespace insertatoms_test
