// Tests of the build command's loop form on ubiquitin (1ubi, converted to
// an internal-coordinate object) with a loop database written from other
// structures: the ranked loop closes with its anchors in place and fills
// its table, the stack form stores candidates and reloads the current
// conformation, one offset applies one window, a PDB object is refused,
// an overlong loop is refused; merging and widening of registered loops.
#include "engine/objects/build/buildloop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/objects/build/ictree.h"
#include "engine/objects/build/loopdb.h"
#include "engine/objects/build/looptable.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/build/loopdbwriter.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace buildloop_test {

using buildfixture::distance;


class BuildLoopTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  void TearDown() override {
    clLoops();
    BuildScriptTest::TearDown();
  }
  // A loop database of structures other than ubiquitin, named in LIBRARY.lps.
  void useDatabase() {
    const std::string path = home + "/loops.lps";
    std::string missing;
    ASSERT_TRUE(loopdbwriter::writeDatabase(loopdbwriter::otherThanUbiquitin(), path, &missing)) << missing;
    setString("LIBRARY.lps", path);
  }
  // 1ubi converted to the internal-coordinate object u1, current.
  void convertUbiquitin() {
    readUbiquitin();
    if (HasFatalFailure()) return;
    std::strcpy(sh->firstObject->name, "1ubi");
    run("convert a_1ubi. \"u1\"\n");
    ob = nullptr;
    for (S_OB* o = sh->firstObject; o; o = o->next)
      if (!std::strcmp(o->name, "u1")) ob = o;
    ASSERT_NE(ob, nullptr) << reported;
    ASSERT_EQ(ob->type, 0);
    sh->cuob = ob;
  }
  S_AT* atom(int residue, const char* name) const {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->re->number == residue && std::strcmp(a->name, name) == 0) return a;
    return nullptr;
  }
  std::vector<double> positions(int first, int last) const {
    std::vector<double> p;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->re->number >= first && a->re->number <= last) p.insert(p.end(), {a->x, a->y, a->z});
    return p;
  }
  static double largestShift(const std::vector<double>& a, const std::vector<double>& b) {
    double m = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
      m = std::fmax(m, std::sqrt(std::pow(a[i] - b[i], 2) + std::pow(a[i + 1] - b[i + 1], 2) +
                                 std::pow(a[i + 2] - b[i + 2], 2)));
    return m;
  }
  // The loop between the "c" of residue first and that of residue last is
  // closed: consecutive alpha carbons 3.8 +- 0.3 A apart, the anchors
  // within 0.5 A of where they were.
  void expectClosed(int first, int last, const double* cin0, const double* cout0) {
    for (int r = first; r < last + 1; r++) {
      const double d = distance(atom(r, "ca"), atom(r + 1, "ca"));
      EXPECT_NEAR(d, 3.8, 0.3) << "ca " << r << "-" << r + 1;
    }
    S_AT* cin = atom(first, "c");
    S_AT* cout = atom(last, "c");
    EXPECT_LT(std::sqrt(std::pow(cin->x - cin0[0], 2) + std::pow(cin->y - cin0[1], 2) + std::pow(cin->z - cin0[2], 2)), 0.5);
    EXPECT_LT(std::sqrt(std::pow(cout->x - cout0[0], 2) + std::pow(cout->y - cout0[1], 2) +
                        std::pow(cout->z - cout0[2], 2)), 0.5);
  }
  template <class T>
  T* var(const char* name, int type) {
    int t = 0;
    void* v = fnimnaValue(name, &t);
    return t == type ? static_cast<T*>(v) : nullptr;
  }
  // Registers the loop from the "c" of residue first to that of last with
  // the given length.
  S_LOOP* addLoop(int first, int last, int nres) {
    S_LOOP* l = &loopArray()[NumberOfLoops()++];
    std::memset(l, 0, sizeof *l);
    l->atin = atom(first, "c");
    l->atout = atom(last, "c");
    l->nres = nres;
    return l;
  }
  S_OB* ob = nullptr;
};

// A loop of ubiquitin rebuilt from a database without ubiquitin: its best
// candidate applied and closed, the anchors in place, the candidates in
// LOOP1; ranking it again replaces its record instead of adding one, and
// a second loop gets LOOP2.
TEST_F(BuildLoopTest, RanksAndClosesAUbiquitinLoop) {
  useDatabase();
  convertUbiquitin();
  if (HasFatalFailure()) return;
  const std::vector<double> before = positions(10, 15);
  const double cin0[3] = {atom(10, "c")->x, atom(10, "c")->y, atom(10, "c")->z};
  const double cout0[3] = {atom(15, "c")->x, atom(15, "c")->y, atom(15, "c")->z};
  run("build loop a_u1.a/10:15\n");
  EXPECT_EQ(reported, "");
  ASSERT_EQ(NumberOfLoops(), 1);
  EXPECT_EQ(loopArray()[0].nres, 5);
  S_VATB* t = var<S_VATB>("LOOP1", WD_TABLE);
  ASSERT_NE(t, nullptr);
  ASSERT_GE(t->nRow, 1);
  S_VAIIAY* off = var<S_VAIIAY>("LOOP1.offset", WD_IARRAY);
  S_VASTAY* conf = var<S_VASTAY>("LOOP1.Conf", WD_SARRAY);
  ASSERT_TRUE(off && conf);
  EXPECT_GT(off->pt[0], 0);
  EXPECT_GE(std::strlen(conf->pt[0]), 5u);
  expectClosed(10, 15, cin0, cout0);
  EXPECT_GT(largestShift(before, positions(10, 15)), 0.01) << "no candidate was applied";
  // The same loop again, then another one.
  run("build loop a_u1.a/10:15\n");
  EXPECT_EQ(NumberOfLoops(), 1);
  run("build loop a_u1.a/45:50\n");
  EXPECT_EQ(NumberOfLoops(), 2);
  EXPECT_NE(var<S_VATB>("LOOP2", WD_TABLE), nullptr);
}

// The loops a selection stands for: a run of residues or its two ends give
// one loop, four residues two loops, a lone residue none.
TEST_F(BuildLoopTest, SelectionsGiveTheirLoops) {
  useDatabase();
  convertUbiquitin();
  if (HasFatalFailure()) return;
  struct Case {
    const char* selection;
    const char* loops;  // C-in and C-out residues of the registered loops
  } cases[] = {
      {"a_u1.a/10:20", "10-20 "},
      {"a_u1.a/10,20", "10-20 "},
      {"a_u1.a/10,20,30,40", "10-20 30-40 "},
      {"a_u1.a/33", ""},
  };
  for (const Case& c : cases) {
    clLoops();
    run((std::string("build loop ") + c.selection + "\n").c_str());
    std::string loops;
    for (int k = 0; k < NumberOfLoops(); k++)
      loops += std::to_string(loopArray()[k].atin->re->number) + "-" + std::to_string(loopArray()[k].atout->re->number) + " ";
    EXPECT_EQ(loops, c.loops) << c.selection << reported;
  }
}

// One offset applies that window: the loop of the ranked form's best row
// is built again from the original geometry (not to the last digit: the
// ranked form fitted it after other candidates had moved C-in).
TEST_F(BuildLoopTest, OffsetAppliesOneWindow) {
  useDatabase();
  convertUbiquitin();
  if (HasFatalFailure()) return;
  run("copy a_u1. \"u2\"\n");
  run("build loop a_u1.a/10:15\n");
  S_VAIIAY* off = var<S_VAIIAY>("LOOP1.offset", WD_IARRAY);
  ASSERT_TRUE(off && off->size > 0);
  const int best = off->pt[0];
  const std::vector<double> ranked = positions(10, 15);
  S_OB* u1 = ob;
  for (S_OB* o = sh->firstObject; o; o = o->next)
    if (!std::strcmp(o->name, "u2")) ob = o;
  ASSERT_NE(ob, u1);
  const std::vector<double> original = positions(10, 15);
  run(("build loop a_u2.a/10:15 " + std::to_string(best) + "\n").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_LT(largestShift(ranked, positions(10, 15)), 0.5);
  EXPECT_GT(largestShift(original, positions(10, 15)), 1.0);
  // Offset 0 is a chain header: nothing is applied.
  const std::vector<double> applied = positions(10, 15);
  run("build loop a_u2.a/10:15 0\n");
  EXPECT_EQ(largestShift(applied, positions(10, 15)), 0);
  EXPECT_GT(largestShift(original, applied), 0.01);
}

// The stack form stores the acceptable candidates after the current
// conformation, which it loads back; the count limits them, store keeps
// the stack in the object and segment makes its fragment record.
TEST_F(BuildLoopTest, StackStoresCandidatesAndReloadsTheCurrentConformation) {
  useDatabase();
  convertUbiquitin();
  if (HasFatalFailure()) return;
  const std::vector<double> before = positions(1, 76);
  ASSERT_EQ(ob->frag, nullptr);
  run("build loop a_u1.a/10:15 stack exact store segment 2 1.5\n");
  ASSERT_NE(sh->ak, nullptr);
  // The current conformation, then at most count + 1 candidates.
  EXPECT_GE(sh->ak->count, 2) << reported;
  EXPECT_LE(sh->ak->count, 4);
  EXPECT_LT(largestShift(before, positions(1, 76)), 0.01);
  EXPECT_NE(ob->storedStack, nullptr);
  EXPECT_NE(ob->frag, nullptr);
}

// Refusals: a PDB object with its hint, a loop longer than the database
// buffer, a selection of molecule level, a missing database.
TEST_F(BuildLoopTest, Refusals) {
  readUbiquitin();
  if (HasFatalFailure()) return;
  std::strcpy(sh->firstObject->name, "1ubi");
  useDatabase();
  setLogical("l_warn", 1);
  run("build loop a_1ubi.a/10:15\n");
  EXPECT_NE(reported.find(" Warning> [41] cannot build loops in non-VEK object a_1ubi.\n Hint> convert a_1ubi.\n"),
            std::string::npos)
      << reported;
  run("build loop a_1ubi.a\n");
  EXPECT_NE(reported.find("Syntax: build loop"), std::string::npos) << reported;
  setString("LIBRARY.lps", home + "/none.lps");
  run("build loop a_1ubi.a/10:15\n");
  EXPECT_NE(reported.find("[804] loop database (default= LIBRARY.lps=\"" + home + "/none.lps\") not found"),
            std::string::npos)
      << reported;
  useDatabase();
  run(("build string \"" + std::string(512, 'A') + "\" name=\"long\"\n").c_str());
  run("build loop a_long.a/1,511 stack exact\n");
  EXPECT_NE(reported.find("[1902] loop too long (>510 residues)"), std::string::npos) << reported;
}

// Merging: loops that touch become one with the lengths added and the
// later records moved down; widening takes residues on the side with the
// smaller ratio until it falls below 3.1 A per residue, merges into a
// neighbour it reaches, or gives up after 10 residues.
TEST_F(BuildLoopTest, ReviseMergesAndWidensRegisteredLoops) {
  convertUbiquitin();
  if (HasFatalFailure()) return;
  struct Case {
    int loops[3][3];  // first, last, nres; nres 0 ends
    int count;        // records after revising
    int first0, last0;
  };
  const Case cases[] = {
      {{{5, 10, 5}, {10, 15, 5}, {40, 45, 5}}, 2, 5, 15},
      {{{5, 10, 5}, {10, 15, 5}, {15, 20, 5}}, 1, 5, 20},
      {{{5, 10, 5}, {40, 45, 5}, {0, 0, 0}}, 2, 5, 10},
  };
  for (const Case& c : cases) {
    clLoops();
    for (const auto& l : c.loops)
      if (l[2]) addLoop(l[0], l[1], l[2]);
    ReviseLoops();
    SCOPED_TRACE(c.loops[1][0]);
    ASSERT_EQ(NumberOfLoops(), c.count);
    EXPECT_EQ(loopArray()[0].atin, atom(c.first0, "c"));
    EXPECT_EQ(loopArray()[0].atout, atom(c.last0, "c"));
    EXPECT_EQ(loopArray()[0].nres, c.last0 - c.first0);
    // The vacated records hold nothing.
    EXPECT_EQ(loopArray()[c.count].atin, nullptr);
  }
  // Widening: anchors 10 residues apart registered as 2 residues.
  clLoops();
  S_LOOP* l = addLoop(20, 30, 2);
  const double d0 = distance(l->atin, l->atout);
  ASSERT_GT(d0 / 2, 3.5);
  ReviseLoops();
  ASSERT_EQ(NumberOfLoops(), 1);
  l = &loopArray()[0];
  const int added = (20 - l->atin->re->number) + (l->atout->re->number - 30);
  EXPECT_GT(added, 0);
  EXPECT_EQ(l->nres, 2 + added);
  EXPECT_LT(distance(l->atin, l->atout) / l->nres, 3.1);
  // A widened loop that reaches its neighbour merges into it.
  clLoops();
  addLoop(5, 10, 5);
  addLoop(11, 30, 1);
  ReviseLoops();
  ASSERT_EQ(NumberOfLoops(), 1);
  // Merged, and widened further when the merged anchors are still too far.
  EXPECT_LE(loopArray()[0].atin->re->number, 5);
  EXPECT_GE(loopArray()[0].atout->re->number, 30);
}

// An extended chain never brings the ratio below 3.1 A per residue: the
// record keeps its anchors after 10 residues and says so.
TEST_F(BuildLoopTest, WideningGivesUpAfterTenResidues) {
  run(("build string \"" + std::string(40, 'A') + "\" name=\"ext\"\n").c_str());
  ob = sh->cuob;
  ASSERT_NE(ob, nullptr) << reported;
  // phi and psi 180 degrees: the fully extended chain.
  ASSERT_EQ(vkge(), 1);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->vk && a->vk->tKind == 1 && (!std::strcmp(a->name, "c") || !std::strcmp(a->name, "n"))) a->vk->torsion = M_PI;
  vkcoat();
  clLoops();
  S_LOOP* l = addLoop(15, 25, 10);
  ASSERT_TRUE(l->atin && l->atout);
  ASSERT_GT(distance(l->atin, l->atout) / 10, 3.5) << "the built chain is not extended";
  setLogical("l_info", 1);
  testshell::drain(out);
  ReviseLoops();
  const std::string shown = testshell::drain(out);
  EXPECT_NE(shown.find("Loop adjustment faileded a_ext.a/^A15:25  \n"), std::string::npos) << shown;
  ASSERT_EQ(NumberOfLoops(), 1);
  EXPECT_EQ(loopArray()[0].atin, atom(15, "c"));
  EXPECT_EQ(loopArray()[0].atout, atom(25, "c"));
  EXPECT_EQ(loopArray()[0].nres, 10);
}

// Building all registered loops: each gets its table, numbered longest
// first, the summary holds one row per loop with its code, and every loop
// is closed with its best candidate.
TEST_F(BuildLoopTest, LoopCheckBuildsEveryRegisteredLoop) {
  useDatabase();
  convertUbiquitin();
  if (HasFatalFailure()) return;
  ASSERT_EQ(vkge(), 1);
  const int loops[2][2] = {{45, 49}, {8, 14}};
  double anchors[2][2][3];
  for (int k = 0; k < 2; k++)
    for (int e = 0; e < 2; e++) {
      S_AT* a = atom(loops[k][e], "c");
      anchors[k][e][0] = a->x, anchors[k][e][1] = a->y, anchors[k][e][2] = a->z;
    }
  clLoops();
  for (const auto& l : loops) ASSERT_EQ(searchLoops(atom(l[0], "c"), atom(l[1], "c"), 1, 0.1), 1) << reported;
  ASSERT_EQ(NumberOfLoops(), 2);
  LoopCheck();
  ASSERT_EQ(NumberOfLoops(), 2);
  // Longest first: the loop of 6 residues is LOOP1.
  EXPECT_EQ(loopArray()[0].nres, 6);
  EXPECT_EQ(loopArray()[1].nres, 4);
  for (const char* name : {"LOOP1", "LOOP2", "LoopTable"}) EXPECT_NE(var<S_VATB>(name, WD_TABLE), nullptr) << name;
  S_VASTAY* label = var<S_VASTAY>("LoopTable.1_Loop", WD_SARRAY);
  S_VASTAY* code = var<S_VASTAY>("LoopTable.2_Conf", WD_SARRAY);
  S_VAIIAY* nof = var<S_VAIIAY>("LoopTable.4_Nof", WD_IARRAY);
  ASSERT_TRUE(label && code && nof);
  ASSERT_EQ(label->size, 2);
  EXPECT_EQ(std::string(label->pt[0]), "a_u1.a/^L8:14");
  EXPECT_EQ(std::string(label->pt[1]), "a_u1.a/^F45:49");
  for (int k = 0; k < 2; k++) {
    EXPECT_GE(std::strlen(code->pt[k]), static_cast<size_t>(loopArray()[k].nres)) << k;
    EXPECT_EQ(nof->pt[k], loopArray()[k].ncand);
    EXPECT_EQ(loopArray()[k].cand, nullptr);
  }
  expectClosed(8, 14, anchors[1][0], anchors[1][1]);
  expectClosed(45, 49, anchors[0][0], anchors[0][1]);
}

// Deleting the object the loops lie in empties the loop table: its records
// would point at freed atoms. Deleting another object leaves it.
TEST_F(BuildLoopTest, DeletingTheObjectEmptiesItsLoops) {
  useDatabase();
  convertUbiquitin();
  if (HasFatalFailure()) return;
  ASSERT_EQ(vkge(), 1);
  clLoops();
  ASSERT_EQ(searchLoops(atom(45, "c"), atom(49, "c"), 1, 0.1), 1) << reported;
  ASSERT_EQ(NumberOfLoops(), 1);
  run("delete object a_1ubi.\n");
  EXPECT_EQ(NumberOfLoops(), 1);
  run("delete object a_u1.\n");
  EXPECT_EQ(NumberOfLoops(), 0);
}

}  // namespace buildloop_test
