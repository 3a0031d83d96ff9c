// Tree breaks through set separator and delete separator on built peptides
// and 1ubi: the separator's atoms and variables, the real atoms kept in
// place, restoring to the tree as it was, the conversion of the shell's
// stack, allocation failures that change nothing, and the messages.
#include "engine/objects/commands/treebreak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/restrainty.h"  // CN_GLOBAL
#include "engine/objects/build/ictree.h"  // vkcoat
#include "engine/objects/commands/bondtype.h"  // putResidueBlock
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"  // S_RETY
#include "engine/objects/model/selslots.h"
#include "engine/shell/vars/delparts.h"  // dtStack
#include "engine/util/vkalloc.h"    // vkAllocFailAfter
#include "tests/engine/objects/commands/buildfixture.h"

namespace treebreak_test {

// What the tree says about one atom, and where the atom is.
struct AtomState {
  S_AT* atom;
  S_AT* parent;
  S_AT* phaseBase;
  signed char tKind;
  std::string names;
  double torsion, angle, bond;
  uint32_t tMask, aMask, bMask;
  uint16_t tNum;
  std::vector<S_AT*> ring;
  uint32_t ringTypes;
  double x, y, z;
};

std::vector<AtomState> snapshot(const S_OB* ob) {
  std::vector<AtomState> out;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    const S_VK* v = a->vk;
    AtomState s{a, v->parent, v->phaseBase, v->tKind, std::string(a->name) + "/" + v->tName + "/" + v->aName + "/" + v->bName,
                v->torsion, v->angle, v->bond, v->tMask, v->aMask, v->bMask, v->tNum, {}, v->c2ty, a->x, a->y, a->z};
    for (int k = 0; v->c2 && v->c2[k]; k++) s.ring.push_back(v->c2[k]);
    out.push_back(s);
  }
  return out;
}

// Angles compared on the circle.
double angleGap(double a, double b) { return std::fabs(std::remainder(a - b, 2 * M_PI)); }

void expectSameTree(const std::vector<AtomState>& before, const std::vector<AtomState>& after) {
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); i++) {
    const AtomState &b = before[i], &a = after[i];
    ASSERT_EQ(a.atom, b.atom) << i;
    EXPECT_EQ(a.names, b.names);
    EXPECT_EQ(a.parent, b.parent) << b.names;
    EXPECT_EQ(a.phaseBase, b.phaseBase) << b.names;
    EXPECT_EQ(a.tKind, b.tKind) << b.names;
    EXPECT_LT(angleGap(a.torsion, b.torsion), 1e-7) << b.names;
    EXPECT_NEAR(a.angle, b.angle, 1e-7) << b.names;
    EXPECT_NEAR(a.bond, b.bond, 1e-9) << b.names;
    EXPECT_EQ(a.tMask, b.tMask) << b.names;
    EXPECT_EQ(a.aMask, b.aMask) << b.names;
    EXPECT_EQ(a.bMask, b.bMask) << b.names;
    EXPECT_EQ(a.tNum, b.tNum) << b.names;
    EXPECT_EQ(a.ring, b.ring) << b.names;
    EXPECT_EQ(a.ringTypes, b.ringTypes) << b.names;
  }
}

// The real atoms of after (separator atoms skipped) at the places of
// before, atom by atom.
void expectSamePlaces(const std::vector<AtomState>& before, const std::vector<AtomState>& after, double tol) {
  size_t matched = 0;
  for (const AtomState& b : before)
    for (const AtomState& a : after) {
      if (a.atom != b.atom) continue;
      matched++;
      EXPECT_NEAR(a.x, b.x, tol) << b.names;
      EXPECT_NEAR(a.y, b.y, tol) << b.names;
      EXPECT_NEAR(a.z, b.z, tol) << b.names;
    }
  EXPECT_GT(matched, 10u);
}

S_AT* atomOf(const S_RE* re, const char* name) {
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (!std::strcmp(a->name, name)) return a;
  return nullptr;
}

S_RE* residue(const S_OB* ob, int number) {
  for (S_RE* re = ob->firstMol->firstRes; re; re = re->next)
    if (re->number == number) return re;
  return nullptr;
}

int atomCount(const S_OB* ob) {
  int n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) n++;
  return n;
}

int separatorAtoms(const S_OB* ob) {
  int n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    n += !std::strcmp(a->name, "vtc") || !std::strcmp(a->name, "vtn") || !std::strcmp(a->name, "vtca");
  return n;
}

class TreeBreakTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_showResCodeInSelection", 0);
  }
  void TearDown() override {
    vkAllocFailAfter(0);
    if (sh) dtStack(sh->ak);
    BuildScriptTest::TearDown();
  }
  // A peptide of the one-letter text as the current object "p".
  void buildPeptide(const char* letters) {
    run(("build string \"" + std::string(letters) + "\" name=\"p\"\n").c_str());
    ASSERT_NE(sh->cuob, nullptr) << reported;
    ASSERT_STREQ(sh->cuob->name, "p");
  }
  // Every atom placed again from the variables.
  std::vector<AtomState> placed() {
    vkcoat();
    return snapshot(sh->cuob);
  }
};

// The separator of one residue: the three atoms before c, their codes,
// partners, variable names and free bits, the ring closure c-ca, the two
// restraints, and every real atom where it was when placed from the
// variables. Restoring gives the tree as it was.
TEST_F(TreeBreakTest, BreakAndRestoreOnATripeptide) {
  struct Case {
    int residue;
    const char* phi;
  } cases[] = {{1, "phi"}, {2, "phip"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.residue);
    buildPeptide("APG");
    S_OB* ob = sh->cuob;
    S_RE* re = residue(ob, k.residue);
    ASSERT_NE(re, nullptr);
    S_AT *c = atomOf(re, "c"), *ca = atomOf(re, "ca"), *n = atomOf(re, "n");
    const S_AT* before = c->prev;
    const S_VK oldC = *c->vk;
    const std::string tamm = re->tamm;
    std::vector<AtomState> start = placed();
    run(("set separator a_p.a/" + std::to_string(k.residue) + "\n").c_str());
    EXPECT_EQ(printed, " Info> tree was broken at residue a_p.a/" + std::to_string(k.residue) + "\n");
    EXPECT_EQ(reported, "");
    S_AT* vtca = c->prev;
    S_AT* vtn = vtca->prev;
    S_AT* vtc = vtn->prev;
    ASSERT_EQ(vtc->prev, before);
    EXPECT_STREQ(vtc->name, "vtc");
    EXPECT_STREQ(vtn->name, "vtn");
    EXPECT_STREQ(vtca->name, "vtca");
    EXPECT_EQ(atomCode(vtc), 299);
    EXPECT_EQ(atomCode(vtn), 302);
    EXPECT_EQ(atomCode(vtca), 299);
    EXPECT_EQ(vtc->vk->parent, ca);
    EXPECT_EQ(vtn->vk->parent, &sh->originAtoms[2]);
    EXPECT_EQ(vtca->vk->parent, vtn);
    EXPECT_EQ(c->vk->parent, vtca);
    EXPECT_STREQ(vtc->vk->tName, k.phi);
    EXPECT_STREQ(vtc->vk->aName, "ac");
    EXPECT_STREQ(vtn->vk->tName, "tvtn");
    EXPECT_STREQ(vtca->vk->bName, "bvta");
    EXPECT_STREQ(c->vk->tName, "tvtc");
    EXPECT_EQ(c->vk->tNum, 25);
    EXPECT_EQ(vtc->vk->tNum, oldC.tNum);
    EXPECT_EQ(vtc->vk->tMask, oldC.tMask);
    EXPECT_EQ(vtn->vk->tKind, 0);
    // The six variables that place the rest of the chain are free.
    EXPECT_EQ(vtn->vk->tMask & vtn->vk->aMask & vtn->vk->bMask & 1u, 1u);
    EXPECT_EQ(vtca->vk->tMask & vtca->vk->aMask & 1u, 1u);
    EXPECT_EQ(vtca->vk->bMask & 1u, 0u);
    EXPECT_EQ(c->vk->tMask & 1u, 1u);
    for (S_AT* s : {vtc, vtn, vtca}) {
      EXPECT_EQ(s->selMask, 1u);
      EXPECT_FLOAT_EQ(s->occ, 1.0f);
      EXPECT_FLOAT_EQ(s->bfac, 20.0f);
      EXPECT_EQ(s->re, re);
    }
    EXPECT_DOUBLE_EQ(vtn->x, n->x);
    // The side chain hangs on vtc's torsion now.
    S_AT* ha = atomOf(re, "ha");
    ASSERT_NE(ha, nullptr);
    EXPECT_EQ(ha->vk->phaseBase, vtc);
    ASSERT_NE(c->vk->c2, nullptr);
    EXPECT_EQ(c->vk->c2[0], ca);
    ASSERT_NE(ca->vk->c2, nullptr);
    EXPECT_EQ(ca->vk->c2[0], c);
    EXPECT_EQ(ca->vk->c2ty & 0xFFu, 1u);
    ASSERT_NE(vtc->vk->cn, nullptr);
    EXPECT_EQ(vtc->vk->cn[0].partner, c);
    EXPECT_EQ(vtc->vk->cn[0].type, breakRepairType());
    EXPECT_EQ(vtc->vk->cn[0].active, 1);
    EXPECT_EQ(vtc->vk->cn[1].partner, nullptr);
    ASSERT_NE(vtca->vk->cn, nullptr);
    EXPECT_EQ(vtca->vk->cn[0].partner, ca);
    EXPECT_EQ(std::string(re->tamm), tamm + "ai");
    expectSamePlaces(start, placed(), 1e-9);

    run(("delete separator a_p.a/" + std::to_string(k.residue) + "\n").c_str());
    EXPECT_EQ(printed, " Info> tree was restored at residue a_p.a/" + std::to_string(k.residue) + "\n");
    EXPECT_EQ(reported, "");
    EXPECT_EQ(std::string(re->tamm), tamm);
    EXPECT_EQ(separatorAtoms(ob), 0);
    std::vector<AtomState> end = placed();
    expectSameTree(start, end);
    expectSamePlaces(start, end, 1e-9);
    EXPECT_STREQ(c->vk->tName, k.phi);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  }
}

// A separator moved off the real atoms (as a minimisation leaves it):
// restoring keeps every real atom where it is.
TEST_F(TreeBreakTest, RestoringKeepsAMovedChainInPlace) {
  buildPeptide("AVSG");
  run("set separator a_p.a/2\n");
  S_AT* c = atomOf(residue(sh->cuob, 2), "c");
  S_AT* vtca = c->prev;
  S_AT* vtn = vtca->prev;
  vtn->vk->torsion += 0.2;
  vtn->vk->bond += 0.3;
  vtca->vk->angle -= 0.1;
  c->vk->torsion += 0.25;
  std::vector<AtomState> moved = placed();
  EXPECT_GT(buildfixture::distance(vtca, atomOf(residue(sh->cuob, 2), "ca")), 0.1);
  run("delete separator a_p.a/2\n");
  EXPECT_EQ(reported, "");
  expectSamePlaces(moved, placed(), 1e-8);
}

// The two restraints hold the separator on the real atoms: with the
// separator moved off them the restraint term is the quadratic tether of
// both distances.
TEST_F(TreeBreakTest, TheRestraintsPullTheSeparatorBack) {
  buildPeptide("AVSG");
  run("set separator a_p.a/2\n");
  S_RE* re = residue(sh->cuob, 2);
  S_AT *c = atomOf(re, "c"), *ca = atomOf(re, "ca");
  S_AT* vtca = c->prev;
  S_AT* vtc = vtca->prev->prev;
  vtca->prev->vk->torsion += 0.2;
  vtca->vk->angle -= 0.1;
  placed();
  const double dc = buildfixture::distance(vtc, c), dca = buildfixture::distance(vtca, ca);
  ASSERT_GT(dc, 0.1);
  run("set term \"cn\" only\nshow energy\n");
  const size_t at = printed.find(" cn ");
  ASSERT_NE(at, std::string::npos) << printed;
  EXPECT_NEAR(std::stod(printed.substr(at + 4)), 0.5 * (dc * dc + dca * dca), 1e-3) << printed;
}

// The separator atoms sit on c and ca but take part in no pair term: the
// pair energies are those of the tree without the break (the gradient
// differs: the break frees variables).
TEST_F(TreeBreakTest, TheSeparatorAddsNoPairEnergy) {
  buildPeptide("AVSG");
  auto pairTerms = [this] {
    run("set term \"vw,14,el,hb\" only\nshow energy\n");
    const size_t at = printed.find(" vw ");
    return at == std::string::npos ? printed : printed.substr(at, printed.find('\n', at) - at);
  };
  const std::string before = pairTerms();
  run("set separator a_p.a/2\n");
  ASSERT_NE(printed.find("tree was broken"), std::string::npos) << printed << reported;
  EXPECT_EQ(pairTerms(), before);
}

// Restoring with stack converts every conformation stored with the
// separator: one atom fewer three times over, and each conformation loads
// with the real atoms where it held them.
TEST_F(TreeBreakTest, RestoreConvertsTheStack) {
  buildPeptide("APSG");
  S_OB* ob = sh->cuob;
  const int plain = atomCount(ob);
  run("set separator a_p.a/2\n");
  S_AT* c = atomOf(residue(ob, 2), "c");
  S_AT* vtca = c->prev;
  S_AT* vtn = vtca->prev;
  S_AT* vtc = vtn->prev;
  S_AT* cb = atomOf(residue(ob, 2), "cb");
  const double moves[3][4] = {{0, 0, 0, 0}, {0.2, 0.3, -0.1, 0.25}, {-0.3, 0.1, 0.15, -0.4}};
  for (const auto& m : moves) {
    vtn->vk->torsion += m[0];
    vtn->vk->bond += m[1];
    vtca->vk->angle += m[2];
    c->vk->torsion += m[3];
    vtc->vk->torsion += m[3];  // the side chain turns too
    ASSERT_EQ(storeConf(sh->ak, -1, 0), 1) << reported;
    vtn->vk->torsion -= m[0];
    vtn->vk->bond -= m[1];
    vtca->vk->angle -= m[2];
    c->vk->torsion -= m[3];
    vtc->vk->torsion -= m[3];
  }
  // Where each conformation puts the atoms while the separator is there.
  std::vector<std::vector<AtomState>> conformations;
  for (int k = 0; k < 3; k++) {
    ASSERT_EQ(loadConf(sh->ak, k, CONF_NO_REDRAW), 1) << reported;
    conformations.push_back(placed());
  }
  const std::vector<AtomState> start = conformations.back();
  ASSERT_EQ(sh->ak->nAtoms, plain + 3);
  run("delete separator a_p.a/2 stack\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->ak->nAtoms, plain);
  EXPECT_EQ(sh->ak->count, 3);
  EXPECT_EQ(sh->ak->blocks, confStride(plain, 0));
  EXPECT_EQ(atomCount(ob), plain);
  EXPECT_EQ(cb->vk->phaseBase, c);
  expectSamePlaces(start, placed(), 1e-8);
  for (int k = 0; k < 3; k++) {
    SCOPED_TRACE(k);
    ASSERT_EQ(loadConf(sh->ak, k, CONF_NO_REDRAW), 1) << reported;
    expectSamePlaces(conformations[static_cast<size_t>(k)], placed(), 1e-8);
  }
}

// A stack that does not fit the object with its separator is left alone;
// without stack the shell's stack is not looked at.
TEST_F(TreeBreakTest, AStackThatDoesNotFitStays) {
  buildPeptide("APSG");
  ASSERT_EQ(storeConf(sh->ak, -1, 0), 1);
  const int n = sh->ak->nAtoms, blocks = sh->ak->blocks;
  setLogical("l_warn", 1);
  run("set separator a_p.a/3\n");
  run("delete separator a_p.a/3 stack\n");
  EXPECT_NE(reported.find(" Warning> stack doesn't match the object and will not be updated\n"), std::string::npos)
      << reported;
  EXPECT_EQ(separatorAtoms(sh->cuob), 0);
  EXPECT_EQ(sh->ak->nAtoms, n);
  EXPECT_EQ(sh->ak->blocks, blocks);
  EXPECT_EQ(loadConf(sh->ak, 0, CONF_NO_REDRAW), 1) << reported;
}

// Every allocation of a break that fails leaves the object as it was:
// the atoms, their records, the two ring-closure lists and the two
// restraints; with memory enough the break is made.
TEST_F(TreeBreakTest, AFailedAllocationChangesNothing) {
  buildPeptide("APG");
  S_OB* ob = sh->cuob;
  S_RE* re = residue(ob, 2);
  const std::string tamm = re->tamm;
  const std::vector<AtomState> start = snapshot(ob);
  const char* const named[] = {"S_AT", "S_VK", "pat_c->vk->c2", "pat_ca->vk->c2", "S_CNLI", "S_CNLI"};
  int failures = 0;
  for (; failures < 10; failures++) {
    testing::internal::CaptureStderr();
    vkAllocFailAfter(failures + 1);
    const int r = breakVEKtree(re, 0);
    vkAllocFailAfter(0);
    const std::string message = testing::internal::GetCapturedStderr() + testshell::drain(err);
    if (r) break;
    SCOPED_TRACE(failures);
    EXPECT_NE(message.find("NO MORE MEMORY"), std::string::npos) << message;
    if (failures < 6) {
      EXPECT_NE(message.find(named[failures]), std::string::npos) << message;
    }
    expectSameTree(start, snapshot(ob));
    EXPECT_EQ(std::string(re->tamm), tamm);
  }
  EXPECT_EQ(failures, 6);
  EXPECT_EQ(separatorAtoms(ob), 3);
}

// A block the residue got after the separator keeps the separator's blocks
// from being freed: the restore warns and the tree is as it was.
TEST_F(TreeBreakTest, BlocksThatAreNotLastStay) {
  buildPeptide("APG");
  S_RE* re = residue(sh->cuob, 1);
  const std::vector<AtomState> start = placed();
  run("set separator a_p.a/1\n");
  void* later = NNEW0(char, 8);
  ASSERT_EQ(putResidueBlock(re, later, 'b', false), 1);
  const std::string tamm = re->tamm;
  setLogical("l_warn", 1);
  run("delete separator a_p.a/1\n");
  EXPECT_NE(reported.find("Warning> could not free memory from separator atoms in residue a_p.a/1\n"),
            std::string::npos)
      << reported;
  EXPECT_EQ(std::string(re->tamm), tamm);
  EXPECT_EQ(separatorAtoms(sh->cuob), 0);
  expectSameTree(start, placed());
}

// The errors of both forms and of the selection.
TEST_F(TreeBreakTest, Messages) {
  buildPeptide("APG");
  run("set separator a_p.a/1\n");
  const testscript::Script scripts[] = {
      {"set separator a_p.a/1\n", "", "residue a_p.a/1 already contains a tree break"},
      {"delete separator a_p.a/2\n", "", "residue a_p.a/2 does not seem to contain a separator"},
      {"set separator a_p.a/3\n", "", "Select a single non-terminal residue to break"},
      {"set separator a_p.a/1-2\n", "", "Select a single non-terminal residue to break"},
      {"set separator a_p.a/1,2/ca\n", "", "Select a single non-terminal residue to break"},
      {"set separator\n", "", "Select a single non-terminal residue to break"},
      {"set separator a_p.a/2/ca,cb\n", " Info> tree was broken at residue a_p.a/2\n", nullptr},
      {"delete separator a_p.a/1 stack\n", " Info> tree was restored at residue a_p.a/1\n", nullptr},
  };
  check(scripts, sizeof scripts / sizeof scripts[0]);
  EXPECT_EQ(separatorAtoms(sh->cuob), 3);
}

// No object, an object without internal coordinates, and residues the
// checks of both directions refuse.
TEST_F(TreeBreakTest, ObjectsThatCannotBeBroken) {
  run("set separator a_p.a/1\n");
  EXPECT_NE(reported.find("[2764] object not found"), std::string::npos) << reported;
  readUbiquitin();
  run("set separator a_1ubi.a/10\n");
  EXPECT_NE(reported.find("[2765] Current object is NOT a true VEK-object"), std::string::npos) << reported;
  // Residues that are no amino acids, or whose carbonyl is not in the
  // place a peptide has it.
  buildPeptide("AGP");
  S_RE* re = residue(sh->cuob, 1);
  S_RETY* type = re->rety;
  S_RETY other = *type;
  other.classIndex = 1;
  re->rety = &other;
  run("set separator a_p.a/1\n");
  EXPECT_NE(reported.find("can only break aminoacids"), std::string::npos) << reported;
  re->rety = type;
  S_AT* o = atomOf(re, "o");
  std::memcpy(o->name, "ox", 3);
  run("set separator a_p.a/1\n");
  EXPECT_NE(reported.find("something wrong with residue a_p.a/1, couldn't make/repare a break"), std::string::npos)
      << reported;
  EXPECT_EQ(separatorAtoms(sh->cuob), 0);
}

// The breaks fumiLocal makes: every amino acid followed by another one;
// the real atoms stay, and restoring each gives the tree back.
TEST_F(TreeBreakTest, BreakingEverywhere) {
  buildPeptide("AGPS");
  const std::vector<AtomState> start = placed();
  EXPECT_EQ(fumiLocal(), 1);
  EXPECT_EQ(separatorAtoms(sh->cuob), 9);
  expectSamePlaces(start, placed(), 1e-9);
  for (int r = 1; r <= 3; r++) run(("delete separator a_p.a/" + std::to_string(r) + "\n").c_str());
  EXPECT_EQ(reported, "");
  expectSameTree(start, placed());
}

// The forms on a converted 1ubi.
TEST_F(TreeBreakTest, Ubiquitin) {
  readUbiquitin();
  run("convert a_1ubi. \"u1\"\n");
  ASSERT_NE(sh->cuob, nullptr);
  ASSERT_STREQ(sh->cuob->name, "u1");
  ASSERT_EQ(sh->cuob->type, 0);
  const std::vector<AtomState> start = placed();
  const testscript::Script scripts[] = {
      {"set separator a_u1.a/10\n", " Info> tree was broken at residue a_u1.a/10\n", nullptr},
      {"set separator a_u1.a/10\n", "", "residue a_u1.a/10 already contains a tree break"},
      {"delete separator a_u1.a/11\n", "", "residue a_u1.a/11 does not seem to contain a separator"},
      {"set separator a_u1.a/76\n", "", "Select a single non-terminal residue to break"},
  };
  check(scripts, sizeof scripts / sizeof scripts[0]);
  expectSamePlaces(start, placed(), 1e-8);
  run("delete separator a_u1.a/10\n");
  EXPECT_EQ(printed, " Info> tree was restored at residue a_u1.a/10\n");
  expectSameTree(start, placed());
}

}  // namespace treebreak_test
