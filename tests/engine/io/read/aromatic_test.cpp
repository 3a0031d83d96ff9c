// Tests of ring aromatisation and formal charges on small molecules built
// in code: benzene read in either phase, rings that never qualify (a triple
// bond, heteroatoms, rings through one atom twice), pending bond codes, a
// molecule as the range, the charges of carboxylate, nitro, sulfonate and
// phosphate groups, l_neutralAcids, and the two cation tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/io/read/aromatic.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/modelcmd_services.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/testshell.h"

namespace aromatic_test {

using objbuild::AtomDef;

class AromaticTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    release();
    ShellOutputTest::TearDown();
  }
  void release() {
    for (S_AT* a : atoms) a->nb = nullptr;
    objbuild::freeObject(ob);
    ob = nullptr;
    atoms.clear();
  }
  // One molecule per list of names, one residue each; replaces the last.
  void build(const std::vector<std::vector<const char*>>& molecules) {
    release();
    std::vector<objbuild::MoleculeDef> defs;
    for (const auto& names : molecules) {
      objbuild::ResidueDef r;
      for (const char* n : names) r.push_back(AtomDef{n, true});
      defs.push_back(objbuild::MoleculeDef{r});
    }
    ob = objbuild::makeObject("x", defs, 1);
    atoms = objbuild::atomsOf(ob);
    lists.assign(atoms.size(), std::vector<S_AT*>(9, nullptr));
    for (size_t i = 0; i < atoms.size(); i++) atoms[i]->nb = lists[i].data();
  }
  S_AT* at(int i) { return atoms[static_cast<size_t>(i)]; }
  void bond(int i, int j, int code) { bondSides(i, j, code, code); }
  void bondSides(int i, int j, int codeI, int codeJ) {
    add(at(i), at(j), codeI);
    add(at(j), at(i), codeJ);
  }
  static void add(S_AT* a, S_AT* b, int code) {
    int n = 0;
    while (a->nb[n]) n++;
    a->nb[n] = b;
    a->bondCodes |= static_cast<uint32_t>(code) << (4 * n);
  }
  static int code(const S_AT* a, const S_AT* b) {
    for (int n = 0; a->nb[n]; n++)
      if (a->nb[n] == b) return static_cast<int>((a->bondCodes >> (4 * n)) & 0xF);
    return -1;
  }
  // Builds a six-ring of atoms 0..5 with the six codes, ring bond k
  // joining atom k and atom k+1.
  void ring(const std::vector<int>& codes) {
    for (int k = 0; k < 6; k++) bond(k, (k + 1) % 6, codes[static_cast<size_t>(k)]);
  }
  int aromaticBonds(int first = 0) {
    int n = 0;
    for (int k = 0; k < 6; k++) n += (code(at(first + k), at(first + (k + 1) % 6)) & 4) != 0;
    return n;
  }
  std::string run(unsigned long long flags, S_ML* ml = nullptr) {
    int r = 0;
    std::string e = testshell::errorsOf([&] { r = aroma_plus(ob, ml, flags); });
    EXPECT_EQ(r, 1);
    return testshell::drain(out) + e + testshell::drain(err);
  }
  void setLogical(const char* name, int value) {
    int type = 0;
    static_cast<S_VALO*>(fnimnaValue(name, &type))->value = static_cast<unsigned char>(value);
  }
  S_OB* ob = nullptr;
  std::vector<S_AT*> atoms;
  std::vector<std::vector<S_AT*>> lists;
};

const std::vector<const char*> kBenzene = {"c1", "c2", "c3", "c4", "c5", "c6"};

TEST_F(AromaticTest, BenzeneInEitherPhase) {
  for (const std::vector<int>& codes : {std::vector<int>{2, 1, 2, 1, 2, 1}, std::vector<int>{1, 2, 1, 2, 1, 2}}) {
    build({kBenzene});
    ring(codes);
    std::string printed = run(AROMA_RINGS);
    EXPECT_EQ(aromaticBonds(), 6);
    // The order stays beside the aromatic bit.
    EXPECT_EQ(code(at(0), at(1)), codes[0] | 4);
    EXPECT_EQ(printed, " Info> 1 ring converted to aromatic in a_x.\n");
    for (S_AT* a : atoms) EXPECT_FALSE(a->selMask & (1u << 30));
  }
}

TEST_F(AromaticTest, RingsThatNeverQualify) {
  struct {
    std::vector<const char*> names;
    std::vector<int> codes;
  } cases[] = {
      {kBenzene, {3, 1, 2, 1, 2, 1}},                        // a triple bond
      {kBenzene, {2, 2, 1, 2, 1, 1}},                        // not alternating
      // Two oxygens: one of them is always inside the walk.
      {{"c1", "o2", "c3", "c4", "o5", "c6"}, {2, 1, 2, 1, 2, 1}},
      {kBenzene, {4, 4, 4, 4, 4, 4}},                        // already aromatic
  };
  for (const auto& c : cases) {
    build({c.names});
    ring(c.codes);
    uint32_t before[6];
    for (int k = 0; k < 6; k++) before[k] = at(k)->bondCodes;
    EXPECT_EQ(run(AROMA_RINGS), "");
    for (int k = 0; k < 6; k++) EXPECT_EQ(at(k)->bondCodes, before[k]) << c.codes[0];
  }
}

TEST_F(AromaticTest, AHeteroatomStartsTheWalk) {
  // The walk may start at any atom; the five after it are carbons.
  build({{"c1", "c2", "o3", "c4", "c5", "c6"}});
  ring({2, 1, 2, 1, 2, 1});
  EXPECT_EQ(run(AROMA_RINGS), " Info> 1 ring converted to aromatic in a_x.\n");
  EXPECT_EQ(aromaticBonds(), 6);
}

TEST_F(AromaticTest, AWalkThroughOneAtomTwiceIsNoRing) {
  // Two triangles sharing c1: c1=c2-c3=c1-c4=c5-c1 closes a walk of six
  // alternating bonds that is not a six-ring.
  build({{"c1", "c2", "c3", "c4", "c5"}});
  bond(0, 1, 2);
  bond(1, 2, 1);
  bond(2, 0, 2);
  bond(0, 3, 1);
  bond(3, 4, 2);
  bond(4, 0, 1);
  EXPECT_EQ(run(AROMA_RINGS), "");
  EXPECT_EQ(code(at(0), at(1)), 2);
}

TEST_F(AromaticTest, NaphthaleneBothRings) {
  // c0..c5 and c4,c5 shared with c6..c9.
  build({{"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"}});
  ring({2, 1, 2, 1, 2, 1});
  bond(4, 6, 1);
  bond(6, 7, 2);
  bond(7, 8, 1);
  bond(8, 9, 2);
  bond(9, 5, 1);
  std::string printed = run(AROMA_RINGS);
  EXPECT_EQ(printed, " Info> 2 rings converted to aromatic in a_x.\n");
  EXPECT_EQ(aromaticBonds(), 6);
  EXPECT_TRUE(code(at(6), at(7)) & 4);
  EXPECT_TRUE(code(at(9), at(5)) & 4);
}

TEST_F(AromaticTest, PendingCodesAreAppliedFirst) {
  build({kBenzene});
  ring({6, 5, 6, 5, 6, 5});
  run(AROMA_PENDING);
  EXPECT_EQ(code(at(0), at(1)), 2);
  EXPECT_EQ(code(at(1), at(0)), 2);
  EXPECT_EQ(code(at(1), at(2)), 1);
  build({kBenzene});
  ring({6, 5, 6, 5, 6, 5});
  run(AROMA_PENDING | AROMA_RINGS);
  EXPECT_EQ(aromaticBonds(), 6);
}

TEST_F(AromaticTest, OnlyTheGivenMolecule) {
  build({kBenzene, kBenzene});
  ring({2, 1, 2, 1, 2, 1});
  for (int k = 0; k < 6; k++) bond(6 + k, 6 + (k + 1) % 6, k % 2 ? 1 : 2);
  run(AROMA_RINGS, ob->firstMol->next);
  EXPECT_EQ(aromaticBonds(0), 0);
  EXPECT_EQ(aromaticBonds(6), 6);
}

TEST_F(AromaticTest, ChargedGroups) {
  struct {
    std::vector<const char*> names;  // the centre, then its neighbours
    std::vector<int> codes;
    std::vector<int> charges;        // of the neighbours afterwards
  } cases[] = {
      {{"c", "o1", "o2", "c2"}, {2, 1, 1}, {-6, -6, 0}},          // carboxylate
      {{"n", "o1", "o2", "c2"}, {2, 1, 1}, {0, 0, 0}},            // nitro
      {{"s", "o1", "o2", "o3", "c2"}, {2, 2, 1, 1}, {-4, -4, -4, 0}},  // sulfonate
      {{"p", "o1", "o2", "o3", "o4", "c5"}, {2, 1, 1, 1}, {-8, -8, -8, 0}},  // phosphate ester
  };
  for (const auto& c : cases) {
    build({c.names});
    for (size_t i = 1; i <= c.codes.size(); i++) bond(0, static_cast<int>(i), c.codes[i - 1]);
    // The ester oxygen has a second bond and is no terminal oxygen.
    if (c.names[0][0] == 'p') bond(4, 5, 1);
    at(0)->fcharge12 = 5;
    run(AROMA_CHARGES);
    EXPECT_EQ(at(0)->fcharge12, 0) << c.names[0];
    for (size_t i = 1; i <= c.codes.size(); i++) {
      EXPECT_EQ(at(static_cast<int>(i))->fcharge12, c.charges[i - 1]) << c.names[0] << " " << i;
      bool terminal = c.charges[i - 1] != 0 || (c.names[0][0] == 'n' && i < 3);
      EXPECT_EQ((at(static_cast<int>(i))->stereo & 0x400) != 0, terminal) << c.names[0] << " " << i;
      if (terminal) {
        EXPECT_EQ(code(at(0), at(static_cast<int>(i))), 2) << c.names[0] << " " << i;
      }
    }
  }
}

TEST_F(AromaticTest, NeutralAcidsStayUntouched) {
  setLogical("l_neutralAcids", 1);
  build({{"c", "o1", "o2", "c2"}});
  bond(0, 1, 2);
  bond(0, 2, 1);
  bond(0, 3, 1);
  run(AROMA_CHARGES);
  EXPECT_EQ(code(at(0), at(2)), 1);
  EXPECT_EQ(at(1)->fcharge12, 0);
  EXPECT_EQ(at(2)->stereo & 0x400, 0u);
  // A carboxylate already charged is normalised all the same.
  build({{"c", "o1", "o2", "c2"}});
  bond(0, 1, 2);
  bond(0, 2, 1);
  bond(0, 3, 1);
  at(2)->fcharge12 = -12;
  run(AROMA_CHARGES);
  EXPECT_EQ(at(1)->fcharge12, -6);
  EXPECT_EQ(at(2)->fcharge12, -6);
}

TEST_F(AromaticTest, Cations) {
  // Four single bonds: the valence count.
  build({{"n", "c1", "c2", "c3", "c4"}});
  for (int i = 1; i <= 4; i++) bond(0, i, 1);
  std::string printed = run(AROMA_CHARGES);
  EXPECT_EQ(at(0)->fcharge12, 12);
  EXPECT_NE(printed.find("formal charge set to +1 (4-coord, formal valency=4)"), std::string::npos) << printed;
  // Three hydrogens: the neighbourhood test of a marked nitrogen.
  build({{"n", "h1", "h2", "h3"}});
  for (int i = 1; i <= 3; i++) bond(0, i, 1);
  printed = run(AROMA_CHARGES);
  EXPECT_EQ(at(0)->fcharge12, 12);
  EXPECT_NE(printed.find(": formal charge set to +1\n"), std::string::npos) << printed;
  // A carbon neighbour with a bond code of its own: no charge.
  build({{"n", "h1", "h2", "c1", "o1"}});
  bond(0, 1, 1);
  bond(0, 2, 1);
  bond(0, 3, 1);
  bond(3, 4, 2);
  run(AROMA_CHARGES);
  EXPECT_EQ(at(0)->fcharge12, 0);
  // A flat carbon neighbour whose codes are unknown: no charge.
  build({{"n", "h1", "c1", "x1", "x2"}});
  bondSides(0, 1, 1, 1);
  bondSides(0, 2, 1, 0);
  bondSides(2, 3, 0, 0);
  bondSides(2, 4, 0, 0);
  at(2)->x = 0, at(2)->y = 0, at(2)->z = 0;
  at(0)->x = 1, at(0)->y = 0, at(0)->z = 0;
  at(3)->x = -0.5, at(3)->y = 0.866, at(3)->z = 0;
  at(4)->x = -0.5, at(4)->y = -0.866, at(4)->z = 0;
  printed = run(AROMA_CHARGES);
  EXPECT_EQ(at(0)->fcharge12, 0);
  EXPECT_NE(printed.find("no formal charge; neighbor c1 is flat"), std::string::npos) << printed;
  // A nitrogen the range does not mark is not tested by its neighbourhood.
  build({{"n", "h1", "h2", "h3"}, {"c9"}});
  for (int i = 1; i <= 3; i++) bond(0, i, 1);
  run(AROMA_CHARGES, ob->firstMol->next);
  EXPECT_EQ(at(0)->fcharge12, 0);
}

// aromaMolecules against aroma_plus called molecule by molecule: the
// same codes, charges, marks and messages. In the charge fixture the
// nitrogen of the second molecule is bonded to a hydrogen of the first,
// whose mark the earlier range left: only when it is cleared does the
// neighbourhood test end without a charge.
TEST_F(AromaticTest, MoleculesInTurnAsOneByOne) {
  struct Case {
    const char* what;
    std::vector<std::vector<const char*>> molecules;
    std::vector<int> order;  // molecule positions in the call order
    unsigned long long flags;
  };
  const Case cases[] = {
      {"marked neighbour", {{"h9"}, {"n", "h1", "h2"}}, {0, 1}, AROMA_CHARGES},
      {"marked neighbour, later range first", {{"h9"}, {"n", "h1", "h2"}}, {1, 0}, AROMA_CHARGES},
      {"two rings", {kBenzene, kBenzene}, {0, 1}, AROMA_RINGS | AROMA_CHARGES},
      {"one molecule twice", {kBenzene, {"n", "h1", "h2"}}, {1, 1, 0}, AROMA_RINGS | AROMA_CHARGES},
  };
  auto fixture = [&](const Case& c) {
    build(c.molecules);
    if (c.molecules[0][0][0] == 'h') {
      bond(1, 0, 1);
      bond(1, 2, 1);
      bond(1, 3, 1);
    } else {
      ring({2, 1, 2, 1, 2, 1});
      for (int k = 0; k < 6 && c.molecules[1].size() == 6; k++) bond(6 + k, 6 + (k + 1) % 6, k % 2 ? 1 : 2);
    }
    std::vector<S_ML*> mols;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) mols.push_back(ml);
    std::vector<S_ML*> calls;
    for (int k : c.order) calls.push_back(mols[static_cast<size_t>(k)]);
    return calls;
  };
  auto state = [&](const std::string& printed) {
    std::string s = printed;
    for (S_AT* a : atoms)
      s += std::string(a->name) + " " + std::to_string(a->bondCodes) + " " + std::to_string(a->fcharge12) + " " +
           std::to_string(a->selMask) + "\n";
    return s;
  };
  for (const Case& c : cases) {
    std::string printed;
    for (S_ML* ml : fixture(c)) printed += run(c.flags, ml);
    std::string oneByOne = state(printed);
    std::vector<S_ML*> calls = fixture(c);
    int r = 0;
    std::string e = testshell::errorsOf(
        [&] { r = aromaMolecules(ob, calls.data(), static_cast<int>(calls.size()), c.flags); });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(state(testshell::drain(out) + e + testshell::drain(err)), oneByOne) << c.what;
  }
  // The charge fixture's answer itself: no charge in either order.
  fixture(cases[0]);
  std::vector<S_ML*> calls = fixture(cases[0]);
  aromaMolecules(ob, calls.data(), 2, AROMA_CHARGES);
  EXPECT_EQ(at(1)->fcharge12, 0);
  EXPECT_FALSE(at(0)->selMask & (1u << 30));
  EXPECT_TRUE(at(1)->selMask & (1u << 30));
}

}  // namespace aromatic_test
