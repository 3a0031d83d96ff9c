// Tests of loop closure: a loop of ubiquitin (1ubi of python3-prody-tests,
// converted to an internal-coordinate object) opened by turning its
// backbone torsions and closed again by torsion corrections, its anchors
// in place and its alpha carbons 3.8 A apart; a closed loop left as it
// is; omega torsions never changed; the 1000-entry limits of the torsion
// rows and save buffers refused with an error; save and restore.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/objects/build/ictree.h"
#include "engine/objects/build/loopclose.h"
#include "engine/objects/build/looptable.h"
#include "engine/objects/build/unfixall.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/random.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace loopclose_test {

using buildfixture::distance;

const char kUbi[] = "/usr/lib/python3/dist-packages/prody/tests/datafiles/pdb1ubi.pdb";
constexpr double kRad = 57.29577951308232;

class LoopCloseTest : public buildfixture::BuildScriptTest {
protected:
  // The object current, every variable free, the tree built.
  void prepare() {
    ASSERT_NE(sh->cuob, nullptr) << reported;
    ob = sh->cuob;
    ASSERT_EQ(ob->type, 0);
    unfixAll(ob);
    ASSERT_EQ(vkge(), 1) << reported;
  }
  void convertUbiquitin() {
    ASSERT_TRUE(std::ifstream(kUbi).good()) << kUbi << " is missing: scripts/setup installs python3-prody-tests";
    run((std::string("read pdb \"") + kUbi + "\" name=\"ub\" mute\n").c_str());
    run("convert a_ub. \"u1\"\n");
    for (S_OB* o = sh->firstObject; o; o = o->next)
      if (!std::strcmp(o->name, "u1")) sh->cuob = o;
    ASSERT_STREQ(sh->cuob->name, "u1") << reported;
    prepare();
  }
  S_AT* atom(int residue, const char* name) const {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->re->number == residue && std::strcmp(a->name, name) == 0) return a;
    return nullptr;
  }
  // What a direct call printed and reported, whichever channel it took.
  template <class F>
  std::string messagesOf(F f) {
    testshell::drain(err);
    testshell::drain(out);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    f();
    std::string m = testing::internal::GetCapturedStdout();
    m += testing::internal::GetCapturedStderr();
    return m + testshell::drain(err) + testshell::drain(out);
  }
  S_OB* ob = nullptr;
};

// Turns the free phi and psi torsions of residues first..last by the
// given degrees (alternating signs) and rebuilds up to the N of the last
// loop residue: the anchor at C-out stays where it was, the chain opens.
struct Opening {
  int first, last;     // residues whose torsions turn
  int cin, cout;       // residues of C-in and C-out
  double degrees;
};

const Opening kOpenings[] = {
    {8, 10, 6, 11, 6},
    {8, 10, 6, 11, 12},
    {52, 55, 50, 57, 8},
    {18, 22, 16, 24, 10},
};

TEST_F(LoopCloseTest, ClosesOpenedUbiquitinLoops) {
  convertUbiquitin();
  if (HasFatalFailure()) return;
  for (const Opening& o : kOpenings) {
    SCOPED_TRACE(std::to_string(o.cin) + ".." + std::to_string(o.cout) + " by " + std::to_string(o.degrees));
    S_AT* cin = atom(o.cin, "c");
    S_AT* cout = atom(o.cout, "c");
    S_AT* caout = atom(o.cout, "ca");
    S_AT* nout = atom(o.cout, "n");
    ASSERT_TRUE(cin && cout && caout && nout);
    const double cin0[3] = {cin->x, cin->y, cin->z};
    const double cout0[3] = {cout->x, cout->y, cout->z};
    std::vector<double> omega;
    for (int r = o.cin; r <= o.cout; r++) omega.push_back(atom(r, "ca")->vk->torsion);
    int sign = 1;
    for (int r = o.first; r <= o.last; r++)
      for (const char* n : {"c", "n"}) {
        S_AT* a = n[0] == 'n' ? atom(r + 1, n) : atom(r, n);
        a->vk->torsion += sign * o.degrees / kRad;
        sign = -sign;
      }
    vkcoatl(nout);
    const double off = std::fmax(std::fabs(distance(cout, nout) - 2.46),
                                 std::fmax(std::fabs(distance(caout, nout) - 1.45),
                                           std::fabs(distance(caout, atom(o.cout - 1, "c")) - 2.42)));
    EXPECT_GT(off, 0.05);
    ASSERT_EQ(StickLoop(cin, cout), 1) << reported;
    int n = 0;
    S_LPCON* c = loopConstraints(&n);
    ASSERT_EQ(n, 3);
    for (int k = 0; k < n; k++) EXPECT_NEAR(c[k].dist, c[k].targ, 0.01) << k;
    EXPECT_LT(std::sqrt(std::pow(cin->x - cin0[0], 2) + std::pow(cin->y - cin0[1], 2) + std::pow(cin->z - cin0[2], 2)), 0.5);
    EXPECT_LT(std::sqrt(std::pow(cout->x - cout0[0], 2) + std::pow(cout->y - cout0[1], 2) +
                        std::pow(cout->z - cout0[2], 2)), 0.5);
    for (int r = o.cin - 1; r <= o.cout; r++) {
      const double d = distance(atom(r, "ca"), atom(r + 1, "ca"));
      EXPECT_NEAR(d, 3.8, 0.3) << r;
    }
    // Omega torsions are never corrected (the last one is measured anew
    // on the fixed CA-out).
    for (int r = o.cin; r < o.cout; r++) EXPECT_DOUBLE_EQ(atom(r, "ca")->vk->torsion, omega[r - o.cin]) << r;
    // The chain beyond the loop is rebuilt onto the closed loop.
    vkcoat();
    EXPECT_LT(distance(cout, atom(o.cout, "ca")), 1.6);
  }
}

// A loop within 0.01 A on its three constraints takes no step: none of
// the loop's torsions changes.
TEST_F(LoopCloseTest, ClosedLoopUnchanged) {
  run("build string \"AGSLKVTGDEAW\" name=\"pep\"\n");
  prepare();
  if (HasFatalFailure()) return;
  S_AT* cin = atom(3, "c");
  S_AT* cout = atom(7, "c");
  ASSERT_EQ(StickLoop(cin, cout), 1);
  int n = 0;
  S_LPCON* c = loopConstraints(&n);
  ASSERT_EQ(n, 3);
  for (int k = 0; k < n; k++) EXPECT_NEAR(c[k].dist, c[k].targ, 0.01) << k;
  std::vector<double> closed;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) closed.push_back(a->vk->torsion);
  ASSERT_EQ(StickLoop(cin, cout), 1);
  size_t i = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next, i++) {
    if (a->re->number < 7) {
      EXPECT_DOUBLE_EQ(a->vk->torsion, closed[i]) << a->name << a->re->number;
    }
  }
}

// Save buffers and torsion rows hold 1000 entries: longer loops are
// refused with an error naming the limit, nothing written past them.
TEST_F(LoopCloseTest, LongLoopsRefused) {
  run(("build string \"" + std::string(520, 'A') + "\" name=\"long\"\n").c_str());
  prepare();
  if (HasFatalFailure()) return;
  std::vector<std::array<double, 6>> store(LOOP_MAX_ATOMS);
  auto* buf = reinterpret_cast<double(*)[6]>(store.data());
  // 5 saved atoms a residue: 199 residues fit, 201 do not.
  EXPECT_EQ(SaveAtoms(atom(1, "c"), atom(201, "n"), buf), 995);
  std::string e = messagesOf([&] { EXPECT_EQ(SaveAtoms(atom(1, "c"), atom(203, "n"), buf), -1); });
  EXPECT_NE(e.find("more than 1000"), std::string::npos) << e;
  // Two free torsions a residue on the way back: 505 residues need more
  // than 1000 rows.
  e = messagesOf([&] { EXPECT_EQ(StickLoop(atom(1, "c"), atom(510, "c")), -1); });
  EXPECT_NE(e.find("more than 1000"), std::string::npos) << e;
  int n = 0;
  loopTorsionRows(&n);
  EXPECT_EQ(n, 0);
}

// Saved positions and variables come back; the O after C-in is put at
// 180 degrees from its torsion master.
TEST_F(LoopCloseTest, SaveRestoreAndO) {
  run("build string \"AGSLKVTG\" name=\"pep\"\n");
  prepare();
  if (HasFatalFailure()) return;
  S_AT* cin = atom(2, "c");
  S_AT* end = atom(6, "c");
  double buf[LOOP_MAX_ATOMS][6];
  const int n = SaveAtoms(cin, end, buf);
  EXPECT_EQ(n, 3 * 5 + 3);  // n, ca, c, o, cb of residues 3 to 5; n, ca, cb of 6 before its c
  S_AT* ca4 = atom(4, "ca");
  const double x = ca4->x, tor = atom(4, "c")->vk->torsion;
  ca4->x += 3;
  atom(4, "c")->vk->torsion += 1;
  EXPECT_EQ(RestAtoms(cin, end, buf), n);
  EXPECT_DOUBLE_EQ(ca4->x, x);
  EXPECT_DOUBLE_EQ(atom(4, "c")->vk->torsion, tor);
  S_AT* o = cin->next;
  ASSERT_STREQ(o->name, "o");
  EXPECT_NEAR(o->vk->torsion, M_PI, 1e-12);
}

TEST(LoopGeometry, PointLineDistanceAndMatrixVector) {
  S_AT p{}, a{}, b{};
  p.x = 1, p.y = 2, p.z = 0;
  a.x = 0, a.y = 0, a.z = 0;
  b.x = 5, b.y = 0, b.z = 0;
  EXPECT_DOUBLE_EQ(polidi(&p, &a, &b), 2);
  p.z = 2;
  EXPECT_DOUBLE_EQ(polidi(&p, &a, &b), std::sqrt(8.0));
  float r0[2] = {1, 2}, r1[2] = {3, 4};
  float* m[2] = {r0, r1};
  const double v[2] = {1, -1};
  double* w = MaVe(2, m, v);
  ASSERT_NE(w, nullptr);
  EXPECT_DOUBLE_EQ(w[0], -1);
  EXPECT_DOUBLE_EQ(w[1], -1);
  free(w);
}

// The refinement through the minimize command's loop form: a loop number
// outside the table names the count; three residues give too few moves
// and leave the term switches as they were; a refinement of a ubiquitin
// loop keeps it closed, its anchors in place, and gives back the switches
// and the free variables.
struct Refinement {
  int cin, cout;
  const char* printed;  // expected in the output
  bool refined;
};

const Refinement kRefinements[] = {
    {0, 0, " Number of Loops: 1 Select 1...1\n", false},
    {6, 9, "not enough angles for closure!\n", false},
    {6, 11, "AcceptRat", true},
};

TEST_F(LoopCloseTest, RefinementThroughMinimize) {
  convertUbiquitin();
  if (HasFatalFailure()) return;
  setLogical("l_info", 1);
  for (const Refinement& c : kRefinements) {
    SCOPED_TRACE(c.printed);
    clLoops();
    S_LOOP* lp = &loopArray()[0];
    const int cin = c.cin ? c.cin : 6, cout = c.cout ? c.cout : 9;
    lp->atin = atom(cin, "c");
    lp->atout = atom(cout, "c");
    lp->nres = cout - cin;
    NumberOfLoops() = 1;
    std::vector<unsigned> active, masks;
    for (int i = 0; i < 26; i++) active.push_back(sh->terms[i].active);
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) masks.push_back(a->vk->tMask);
    const double cin0[3] = {lp->atin->x, lp->atin->y, lp->atin->z};
    const double cout0[3] = {lp->atout->x, lp->atout->y, lp->atout->z};
    // The closures fix distances, not the last omega: a long random walk can
    // bend it, so the run is made reproducible.
    seedRandom(7);
    run(c.cin ? "minimize loop 1\n" : "minimize loop 2\n");
    EXPECT_NE(printed.find(c.printed), std::string::npos) << printed.substr(0, 2000) << reported;
    for (int i = 0; i < 26; i++) EXPECT_EQ(sh->terms[i].active, active[static_cast<size_t>(i)]) << i;
    size_t i = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, i++) {
      if (a != obFirstAtom(ob) && a->next) {
        EXPECT_EQ(a->vk->tMask, masks[i]) << a->name << a->re->number;
      }
    }
    if (!c.refined) continue;
    EXPECT_NE(printed.find("MinEn"), std::string::npos);
    EXPECT_NE(printed.find(" Accepted \n"), std::string::npos);
    const S_AT* in = lp->atin;
    const S_AT* out = lp->atout;
    EXPECT_LT(std::sqrt(std::pow(in->x - cin0[0], 2) + std::pow(in->y - cin0[1], 2) + std::pow(in->z - cin0[2], 2)), 0.5);
    EXPECT_LT(std::sqrt(std::pow(out->x - cout0[0], 2) + std::pow(out->y - cout0[1], 2) + std::pow(out->z - cout0[2], 2)),
              0.5);
    // Closed: the peptide bond into the last residue and its N-CA bond
    // keep their lengths; the alpha carbons before the last one stay 3.8 A
    // apart (the last omega is free to bend).
    vkcoat();
    EXPECT_NEAR(distance(atom(cout - 1, "c"), atom(cout, "n")), 1.33, 0.05);
    EXPECT_NEAR(distance(atom(cout, "n"), atom(cout, "ca")), 1.45, 0.05);
    for (int r = cin - 1; r < cout - 1; r++) EXPECT_NEAR(distance(atom(r, "ca"), atom(r + 1, "ca")), 3.8, 0.3) << r;
  }
  clLoops();
}

}  // namespace loopclose_test
