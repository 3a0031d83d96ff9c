// Tests of the dielectric boundary: building it from the least skin
// surface, the solver, the solvation and Coulomb energies against the
// analytic sphere, the Born radii and potentials, the refusals and the
// debug file, on atoms made in code and on the first residues of 1ubi.
#include "engine/forcefield/energy/bem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <set>
#include <string>
#include <vector>

#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"  // S_VAGROB
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace bem_test {

// One atom made in code: position, van der Waals radius and charge.
struct Ball {
  double x, y, z, r, q;
};

const double kEi = 4.0, kEo = 78.5;

// The Born energy of a charge q at the centre of a sphere of radius a.
double bornEnergy(double q, double a) { return -166.0 * q * q * (1 / kEi - 1 / kEo) / a; }

// The reaction-field energy of point charges inside a sphere of radius a
// (interior kEi, exterior kEo), by the series in Legendre polynomials.
double sphereReaction(const std::vector<Ball>& charges, double a) {
  double w = 0;
  for (const Ball& i : charges)
    for (const Ball& j : charges) {
      double ri = std::sqrt(i.x * i.x + i.y * i.y + i.z * i.z), rj = std::sqrt(j.x * j.x + j.y * j.y + j.z * j.z);
      double c = ri > 0 && rj > 0 ? (i.x * j.x + i.y * j.y + i.z * j.z) / (ri * rj) : 1;
      double p0 = 1, p1 = c;
      for (int n = 0; n <= 40; n++) {
        double pn = n == 0 ? p0 : p1;
        if (n >= 2) {
          pn = ((2 * n - 1) * c * p1 - (n - 1) * p0) / n;
          p0 = p1;
          p1 = pn;
        }
        double k = (n + 1) * (kEi - kEo) / (kEi * (n * kEi + (n + 1) * kEo));
        w += 0.5 * 332.0 * i.q * j.q * k * pn * std::pow(ri * rj, n) / std::pow(a, 2 * n + 1);
      }
    }
  return w;
}

class BemTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    run("read library all\n");
    // Distinct van der Waals types, one per atom made, so that each atom
    // can take a radius of its own.
    std::set<int> seen;
    for (int c = 0; c < 500; c++) {
      int t = sh->atomCodes[c].vdwType;
      if (t > 0 && t < sh->nvwty && sh->vwty[t].defined && seen.insert(t).second) codes.push_back(c);
    }
  }
  void TearDown() override {
    if (sh) {
      dtBoundary();
      while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    }
    ScriptTest::TearDown();
  }
  // An object of one residue holding the balls, current, marked in slot 0.
  S_OB* balls(const std::vector<Ball>& bs) {
    static const char* const names[] = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"};
    std::vector<const char*> atomNames(names, names + bs.size());
    S_OB* ob = seltree::addObject("balls", 1, {{"m", {{"ball", 1, atomNames}}}});
    ob->selMask |= 1u;
    S_AT* a = obFirstAtom(ob);
    for (size_t i = 0; i < bs.size(); i++, a = a->next) {
      a->code = &sh->atomCodes[codes.at(i)];
      sh->vwty[a->code->vdwType].rvw = sh->vwty[a->code->vdwType].rel = bs[i].r;
      a->x = bs[i].x, a->y = bs[i].y, a->z = bs[i].z;
      a->charge = static_cast<float>(bs[i].q);
    }
    return ob;
  }
  double el() {
    for (S_TERM* t = sh->terms; t->code && *t->code; t++)
      if (std::string(t->code) == "el") return t->val;
    return NAN;
  }
  void setReal(const char* name, double v) {
    int type = 0;
    S_VADB* r = static_cast<S_VADB*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_REAL) << name;
    r->value = v;
  }
  double real(const char* name) {
    int type = 0;
    void* r = fnimnaValue(name, &type);
    if (type == WD_INTEGER) return static_cast<double>(static_cast<S_VAII*>(r)->value);
    return type == WD_REAL ? static_cast<S_VADB*>(r)->value : NAN;
  }
  // Runs f with the shell's output and errors collected.
  template <class F>
  int call(F f) {
    int r = 0;
    testing::internal::CaptureStdout();  // the shell's debug listings
    reported = testshell::errorsOf([&] { r = f(); });
    testing::internal::GetCapturedStdout();
    reported += testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  bool noBoundary() {
    return !sh->cobuun && !sh->nrbuun && !sh->buel && !sh->buix && !sh->bumt && sh->nbuat == 0 && sh->nsfel == 0;
  }
  std::vector<int> codes;
};

// A lone ion: one surface atom, one unknown. Its Born radius is close to
// its sphere's, and its solvation energy to Born's.
TEST_F(BemTest, IsolatedIon) {
  const double r = 2.0;
  S_OB* ob = balls({{0.5, -1, 2, r, 1.0}});
  setLogical("l_info", 1);
  ASSERT_EQ(call([] { return mkbuun(0); }), 1) << reported;
  EXPECT_NE(printed.find(" Info> new number of surface atoms = 1\n"), std::string::npos) << printed;
  EXPECT_EQ(sh->nbuat, 1);
  EXPECT_EQ(sh->nsfel, 1);
  EXPECT_EQ(sh->vx_fast, 1);
  // A closed surface: its normals sum to (almost) nothing.
  double total[3] = {0, 0, 0};
  for (int e = 0; e < sh->buix[0]; e++) total[0] += sh->nrbuun[e].x, total[1] += sh->nrbuun[e].y, total[2] += sh->nrbuun[e].z;
  EXPECT_LT(std::fabs(total[0]) + std::fabs(total[1]) + std::fabs(total[2]), 0.05 * sh->buel[sh->buix[0]]);
  EXPECT_NEAR(sh->buel[sh->buix[0]], 4 * M_PI * r * r, 0.15 * 4 * M_PI * r * r);
  ASSERT_EQ(call([] { return en_bem(1); }), 1);
  // The triangulated skin lies a little inside the sphere.
  EXPECT_NEAR(el(), bornEnergy(1, r), 0.07 * std::fabs(bornEnergy(1, r))) << printed;
  EXPECT_DOUBLE_EQ(real("r_out"), el());
  EXPECT_NEAR(real("r_2out"), sh->buel[sh->buix[0]], 1e-3);
  // Stored: the atom's induced charge times dielConst, by Gauss's law.
  EXPECT_NEAR(obFirstAtom(ob)->brad, -(1 - kEi / kEo), 1e-4);
  EXPECT_NE(printed.find(" Coulomb energy        = 0.000000\n"), std::string::npos) << printed;
  ASSERT_EQ(call([] { return mkBornRadii(); }), 1) << reported;
  EXPECT_NEAR(obFirstAtom(ob)->brad, r, 0.06 * r);
  EXPECT_EQ(sh->vx_fast, 0);
  // The matrix is the inverse now: nothing solves with it any more.
  const float radius = obFirstAtom(ob)->brad;
  EXPECT_EQ(call([] { return en_bem(1); }), 0);
  EXPECT_NE(reported.find("build the boundary again"), std::string::npos) << reported;
  EXPECT_EQ(call([] { return mkBornRadii(); }), 0);
  EXPECT_EQ(call([] { return clbuunve(1, -0.1) != nullptr; }), 0);
  EXPECT_EQ(obFirstAtom(ob)->brad, radius);
}

// One unknown is solved without iterating: x = b / the diagonal.
TEST_F(BemTest, OneUnknown) {
  balls({{0, 0, 0, 1.7, 0}});
  setLogical("l_info", 1);
  ASSERT_EQ(call([] { return mkbuun(0); }), 1);
  ASSERT_EQ(sh->nsfel, 1);
  double x = 0, b = 3.25;
  call([&] {
    pbcg(1, &x, &b);
    return 1;
  });
  EXPECT_DOUBLE_EQ(x, b / sh->bumt[0][0]);
  EXPECT_EQ(printed, "");
}

// With equal dielectric constants only the Coulomb term is left; without
// charges nothing at all.
TEST_F(BemTest, CoulombOnly) {
  balls({{0, 0, 0, 1.7, 1.0}, {3, 0, 0, 1.7, -0.5}});
  setLogical("l_info", 1);
  ASSERT_EQ(call([] { return mkbuun(0); }), 1);
  setReal("dielConstExtern", kEi);
  ASSERT_EQ(call([] { return en_bem(1); }), 1);
  EXPECT_NEAR(el(), 332.0 / kEi * (1.0 * -0.5) / 3.0, 1e-9);
  EXPECT_EQ(printed, " Info> dielConst==dielConstExtern, only Coulomb term will be calculated\n"
                     " Coulomb energy        = -13.833333\n");
  EXPECT_EQ(real("r_out"), 0);
  setReal("dielConstExtern", kEo);
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) a->charge = 0;
  ASSERT_EQ(call([] { return en_bem(1); }), 1);
  EXPECT_EQ(el(), 0);
  EXPECT_EQ(real("r_out"), 0);
}

// A diagonal system (no coupling when the constants are equal): the
// starting guess is the solution, and the solver stops on the exact
// residual instead of dividing nothing by nothing.
TEST_F(BemTest, DiagonalSystem) {
  balls({{0, 0, 0, 1.7, 0}, {30, 0, 0, 1.7, 0}, {0, 30, 0, 1.7, 0}});
  setReal("dielConstExtern", kEi);
  ASSERT_EQ(mkbuun(0), 1);
  ASSERT_EQ(sh->nsfel, 3);
  double b[3] = {1, -2, 0.5}, x[3];
  pbcg(3, x, b);
  for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(x[i], b[i] / sh->bumt[i][i]) << i;
}

// A coupled system: the solution satisfies it, and a lumped column sums
// to 2 A eo / (ei + eo).
TEST_F(BemTest, CoupledSystem) {
  balls({{0, 0, 0, 1.7, 0}, {3.0, 0, 0, 1.7, 0}, {1.5, 2.6, 0, 1.7, 0}, {20, 0, 0, 1.5, 0}});
  ASSERT_EQ(mkbuun(0), 1);
  const int n = sh->nsfel;
  ASSERT_EQ(n, 4);
  for (int k = 0; k < n; k++) {
    double s = 0;
    for (int v = 0; v < n; v++) s += sh->bumt[v][k];
    EXPECT_NEAR(s, 2 * sh->buel[std::abs(sh->buix[k])] * kEo / (kEo + kEi), 1e-3) << k;
  }
  std::vector<double> b = {1, -1, 0.25, 2}, x(n), y(n);
  pbcg(n, x.data(), b.data());
  atimes(x.data(), y.data(), n, 0);
  // The solver stops at an estimated error of 0.1 %.
  for (int i = 0; i < n; i++) EXPECT_NEAR(y[i], b[i], 0.005 * 2) << i;
}

// Exact atoms: every cell is an unknown; the energy is not scaled, while
// the lumped one is 1.05 times the uniform density's.
TEST_F(BemTest, ExactAgainstLumped) {
  const double r = 2.0;
  balls({{0, 0, 0, r, 1.0}});
  ASSERT_EQ(mkbuun(0), 1);
  ASSERT_EQ(en_bem(0), 1);
  double lumped = el();
  ASSERT_EQ(mkbuun(0, 0), 1);
  EXPECT_LT(sh->buix[0], 0);
  EXPECT_EQ(sh->nsfel, -sh->buix[0]);
  EXPECT_GT(sh->nsfel, 20);
  ASSERT_EQ(en_bem(0), 1);
  double exact = el();
  EXPECT_NEAR(exact, bornEnergy(1, r), 0.06 * std::fabs(bornEnergy(1, r)));
  EXPECT_NEAR(lumped / exact, 1.05, 0.02);
}

// A pair of charges buried in one exact sphere against the analytic
// reaction field: the dipole's energy is far below a single charge's, and
// both follow the series.
TEST_F(BemTest, ChargePairInSphere) {
  const double a = 2.0;
  struct Case {
    const char* label;
    double q1, q2;
  };
  const Case cases[] = {{"same sign", 0.5, 0.5}, {"dipole", 0.5, -0.5}, {"one charge", 1.0, 0.0}};
  for (const Case& c : cases) {
    std::vector<Ball> bs = {{0, 0, 0, a, 0}, {0.6, 0, 0, 0.8, c.q1}, {-0.6, 0, 0, 0.8, c.q2}};
    balls(bs);
    ASSERT_EQ(mkbuun(0, 0), 1) << c.label;
    EXPECT_EQ(sh->nbuat, 1) << c.label;  // the small atoms are buried
    ASSERT_EQ(en_bem(0), 1);
    double coulomb = 332.0 / kEi * c.q1 * c.q2 / 1.2;
    double expected = sphereReaction({bs[1], bs[2]}, a);
    EXPECT_NEAR(el() - coulomb, expected, 0.08 * std::fabs(expected)) << c.label;
    dtBoundary();
    dtObject(sh->firstObject, KF_simple);
  }
}

// Exact and lumped atoms together have no defined system: refused, and
// nothing of the boundary is left.
TEST_F(BemTest, MixedExactAndLumpedRefused) {
  balls({{0, 0, 0, 1.7, 1}, {10, 0, 0, 1.7, -1}});
  S_AT* first = obFirstAtom(sh->cuob);
  first->selMask |= slotBit(7);
  ASSERT_EQ(call([] { return mkbuun(0, 7); }), 0);
  EXPECT_NE(reported.find("[3134] not implemented"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[3135] not impemented"), std::string::npos) << reported;
  EXPECT_TRUE(noBoundary());
  // The energy without a boundary is the Coulomb term.
  ASSERT_EQ(en_bem(0), 1);
  EXPECT_NEAR(el(), -332.0 / kEi / 10.0, 1e-9);
}

// The per-atom induced charges need one unknown per surface atom.
TEST_F(BemTest, InducedChargesPerAtom) {
  balls({{0, 0, 0, 1.7, 1}, {2.5, 0, 0, 1.7, 0}});
  EXPECT_EQ(call([] { return clbuunve(1, -0.1) != nullptr; }), 0);
  EXPECT_NE(reported.find("Boundary is not calculated"), std::string::npos) << reported;
  ASSERT_EQ(mkbuun(0), 1);
  double* sigma = clbuunve(1, bem::dielectric().e);
  ASSERT_NE(sigma, nullptr);
  double induced = 0;
  for (int k = 0; k < sh->nbuat; k++) induced += sigma[k] * sh->buel[sh->buix[k]];
  EXPECT_NEAR(induced, -(1 / kEi - 1 / kEo), 1e-4);
  free(sigma);
  ASSERT_EQ(mkbuun(0, 0), 1);
  EXPECT_EQ(call([] { return clbuunve(1, -0.1) != nullptr; }), 0);
  EXPECT_NE(reported.find("without exact atoms"), std::string::npos) << reported;
}

// Potentials at points: Coulomb over dielConst plus the reaction field;
// at atoms the probe atom itself is left out.
TEST_F(BemTest, Potentials) {
  balls({{0, 0, 0, 2.0, 1.0}, {8, 0, 0, 1.7, 0}});
  int n = 1;
  const double far[3] = {0, 0, 400};
  EXPECT_EQ(call([&] { return calculatePotentials(0, 0, far, &n) != nullptr; }), 0);
  EXPECT_NE(reported.find("[1736] Boundary is not calculated"), std::string::npos);
  ASSERT_EQ(mkbuun(0), 1);
  double* v = nullptr;
  call([&] { return (v = calculatePotentials(0, 0, far, &n)) != nullptr; });
  ASSERT_NE(v, nullptr) << reported;
  // Far away the charge and its induced charge look like q / eo.
  EXPECT_NEAR(v[0], 332.0 / kEo / 400, 0.05 * 332.0 / kEo / 400);
  free(v);
  v = calculatePotentials(0, 0, nullptr, &n);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(n, 2);
  // At the ion only the reaction field of its own charge (negative); at
  // the neutral atom 8 A away mostly the ion's Coulomb potential.
  EXPECT_LT(v[0], 0);
  EXPECT_GT(v[1], 0);
  EXPECT_LT(v[1], 332.0 / kEi / 8);
  free(v);
  zcslat(9);
  n = 0;
  EXPECT_EQ(calculatePotentials(9, 0, nullptr, &n), nullptr);
}

// The slot may be the selection parser's working slot, the bit that marks
// surface atoms.
TEST_F(BemTest, WorkingSlot) {
  balls({{0, 0, 0, 1.7, 1}, {2.5, 0, 0, 1.7, 0}, {20, 0, 0, 1.7, 0}});
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->x < 10) a->selMask |= slotBit(VK_WORK_ASLOT);
  sh->cuob->selMask |= slotBit(VK_WORK_ASLOT);
  ASSERT_EQ(mkbuun(VK_WORK_ASLOT), 1);
  EXPECT_EQ(sh->nbuat, 2);
}

// "delete boundary" and the shell's end free everything.
TEST_F(BemTest, DeleteBoundary) {
  balls({{0, 0, 0, 1.7, 1}, {2.5, 0, 0, 1.7, 0}});
  ASSERT_EQ(mkbuun(0), 1);
  EXPECT_FALSE(noBoundary());
  run("delete boundary\n");
  EXPECT_TRUE(noBoundary());
  EXPECT_EQ(sh->vx_fast, 0);
  EXPECT_EQ(dtBoundary(), 1);  // twice is harmless
  ASSERT_EQ(mkbuun(0), 1);    // left for the shell's end (the leak check)
}

// Too many cells for one atom, or an empty selection, build nothing; the
// skin of that atom itself is measured.
TEST_F(BemTest, SurfaceLimits) {
  balls({{0, 0, 0, 6.0, 1}});
  ASSERT_EQ(call([] { return mkbuun(0); }), 0);
  EXPECT_NE(reported.find("[3132]  too many full cubes"), std::string::npos) << reported;
  EXPECT_TRUE(noBoundary());
  zcslat(8);
  ASSERT_EQ(call([] { return mkbuun(8); }), 0);
  EXPECT_TRUE(noBoundary());
  // The same atom's skin measured: its sphere.
  EXPECT_EQ(call([] { return mkmlsf(0, 0, 82, 0); }), 1) << reported;
  EXPECT_NEAR(real("r_out"), 4 * M_PI * 36, 0.06 * 4 * M_PI * 36);
}

// Cells of a hand-made surface atom: elements at whole-Angstrom steps
// open cubes of their own, also on the far edge of the atom's extent;
// 99 cubes are the most an atom may fill.
TEST_F(BemTest, CellsOfElements) {
  struct Case {
    const char* label;
    std::vector<S_FLVECT> at;
    int cells;  // -1: too many
  };
  std::vector<S_FLVECT> line99, line100;
  for (int i = 0; i < 100; i++) (i < 99 ? line99 : line100).push_back({float(i) + 0.5f, 0, 0});
  line100.insert(line100.begin(), line99.begin(), line99.end());
  const Case cases[] = {
      {"far edge of x and y", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 3},
      {"one plane of x", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0.5f, 0.5f}}, 3},
      {"shared cube", {{0.1f, 0.1f, 0.1f}, {0.9f, 0.9f, 0.9f}, {1.5f, 0, 0}}, 2},
      {"99 cubes", line99, 99},
      {"100 cubes", line100, -1},
  };
  for (const Case& c : cases) {
    balls({{0, 0, 0, 1.7, 0}});
    ASSERT_EQ(mkmlsf(0, 0, 119, 0), 1) << c.label;
    ASSERT_EQ(sh->nbuat, 1);
    const int n = static_cast<int>(c.at.size());
    for (int e = 0; e < n; e++) {
      sh->cobuun[e] = c.at[e];
      sh->nrbuun[e] = {0, 0, 0.1f};
      sh->buel[e] = 0.1f;
    }
    sh->cobuun[n] = {0, 0, 0};
    sh->nrbuun[n] = {0, 0, 0.1f * n};
    sh->buel[n] = 0.1f * n;
    sh->buix[0] = n;
    sh->ms_exact = 0;
    sh->vx_fast = 1;
    int ok = call([] { return bem::buildBoundary(); });
    if (c.cells < 0) {
      EXPECT_EQ(ok, 0) << c.label;
      EXPECT_NE(reported.find("[3132]  too many full cubes"), std::string::npos) << c.label;
      EXPECT_TRUE(noBoundary()) << c.label;
    } else {
      ASSERT_EQ(ok, 1) << c.label << reported;
      EXPECT_EQ(sh->buix[0], c.cells) << c.label;
      // The summary element: the cells' area in total.
      EXPECT_NEAR(sh->buel[c.cells], 0.1 * n, 0.05 * n) << c.label;
    }
    dtBoundary();
    dtObject(sh->firstObject, KF_simple);
  }
}

// Under l_bug the boundary is written to boundary.dat: in the working
// folder for the local user, into the private directory for a page.
TEST_F(BemTest, BoundaryFile) {
  enterHome();
  balls({{0, 0, 0, 1.7, 1}, {2.5, 0, 0, 1.7, 0}});
  setLogical("l_bug", 1);
  ASSERT_EQ(call([] { return mkbuun(0); }), 1) << reported;
  std::string text = testshell::readFile(home + "/boundary.dat");
  int lines = 0, atom = 0;
  float v[6];
  for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    ASSERT_EQ(std::sscanf(text.c_str() + at, " %d %f %f %f %f %f %f", &atom, v, v + 1, v + 2, v + 3, v + 4, v + 5), 7);
    lines++;
  }
  EXPECT_EQ(lines, std::abs(sh->buix[0]) + std::abs(sh->buix[1]) - 100);
  EXPECT_EQ(atom, 2);
  std::remove((home + "/boundary.dat").c_str());
  sh->autoStartup = 1;
  ASSERT_EQ(call([] { return mkbuun(0); }), 1) << reported;
  sh->autoStartup = 0;
  EXPECT_EQ(testshell::readFile(home + "/boundary.dat"), "");
  ASSERT_NE(*pagePrivateDir(), 0);
  EXPECT_EQ(testshell::readFile(std::string(pagePrivateDir()) + "boundary.dat"), text);
  // A folder in the way of the file fails the build.
  ASSERT_EQ(mkdir((home + "/boundary.dat").c_str(), 0700), 0);
  ASSERT_EQ(call([] { return mkbuun(0); }), 0);
  EXPECT_NE(reported.find("[3136] can't open file boundary.dat"), std::string::npos) << reported;
  EXPECT_TRUE(noBoundary());
}

// The first 20 residues of ubiquitin: a closed envelope, Gauss's law for a
// net charge, and Born radii that grow with burial.
TEST_F(BemTest, PeptideOfUbiquitin) {
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\" mute\n").c_str());
  ASSERT_NE(sh->cuob, nullptr) << reported;
  const int slot = 5;
  int atoms = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    a->charge = 0;
    if (a->re->number <= 20) a->selMask |= slotBit(slot), atoms++;
  }
  sh->cuob->selMask |= slotBit(slot);
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->re->number == 6 && std::string(a->name) == "nz") a->charge = 1;  // Lys 6
  sh->slat1 = sh->slat2 = slot;
  setLogical("l_info", 1);
  ASSERT_EQ(call([] { return mkbuun(5); }), 1) << reported;
  EXPECT_GT(sh->nbuat, atoms / 2);
  EXPECT_LE(sh->nbuat, atoms);
  // Merged into 1 A cells: at most 99 a surface atom.
  for (int k = 0; k < sh->nbuat; k++) EXPECT_LE(sh->buix[k] - 100 * k, 99) << k;
  ASSERT_EQ(call([] { return en_bem(1); }), 1);
  float envelope = 0;
  const char* at = std::strstr(printed.c_str(), " Total envelope charge = ");
  ASSERT_NE(at, nullptr) << printed;
  std::sscanf(at, " Total envelope charge = %f", &envelope);
  EXPECT_NEAR(envelope, -(1 - kEi / kEo), 1e-3);
  EXPECT_LT(el(), 0);
  // Exposed fraction of every surface atom, before the radii replace the
  // matrix.
  std::vector<double> exposed;
  for (int k = 0; k < sh->nbuat; k++) exposed.push_back(sh->buel[std::abs(sh->buix[k])]);
  ASSERT_EQ(mkBornRadii(), 1);
  double open = 0, hidden = 0;
  int nOpen = 0, nHidden = 0, k = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (!(a->selMask & slotBit(slot))) continue;
    EXPECT_GT(a->brad, 0.9 * atomVdwRadius(a)) << a->name;
    EXPECT_LT(a->brad, 30) << a->name;
    if (!(a->selMask & slotBit(BU_SURFACE_BIT))) continue;
    double r = atomVdwRadius(a), fraction = exposed[k++] / (4 * M_PI * r * r);
    if (fraction < 0.15) hidden += a->brad, nHidden++;
    if (fraction > 0.5) open += a->brad, nOpen++;
  }
  ASSERT_GT(nHidden, 0);
  ASSERT_GT(nOpen, 0);
  EXPECT_GT(hidden / nHidden, open / nOpen);
}

// A map header of nx x ny x nz points spaced by step along x, y and z
// from the origin (columns along x, rows along y, sections along z).
std::vector<int32_t> mapHeader(int nx, int ny, int nz, float step) {
  std::vector<int32_t> w(256, 0);
  w[0] = nx, w[1] = ny, w[2] = nz;
  w[16] = 1, w[17] = 2, w[18] = 3;
  for (int i = 0; i < 3; i++) std::memcpy(&w[25 + 4 * i], &step, 4);
  return w;
}

// Far from the boundary a layer's potential is the charge's q / r plus
// its induced charge -(1/ei - 1/eo) q at about the same distance.
TEST_F(BemTest, MapLayers) {
  std::vector<int32_t> header = mapHeader(3, 2, 4, 10.0f);
  EXPECT_EQ(call([&] { return mkPotentialLayer(header.data(), 0) != nullptr; }), 0);
  EXPECT_NE(reported.find("[3137] Boundary is not calculated"), std::string::npos) << reported;
  balls({{0, 0, 0, 2.0, 1.0}});
  ASSERT_EQ(mkbuun(0), 1);
  float* first = mkPotentialLayer(header.data(), 3);
  float* second = mkPotentialLayer(header.data(), 4);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::abs(second - first), 6);  // the two halves of the buffer
  const double scale = 1 - (1 / kEi - 1 / kEo);
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 3; i++) {
      double r = std::sqrt(100.0 * (i * i + j * j + 16));
      EXPECT_NEAR(second[3 * j + i], scale / r, 0.01 * scale / r) << i << "," << j;
    }
  dtBoundary();
  EXPECT_EQ(sh->fu, nullptr);
  EXPECT_EQ(sh->buunve, nullptr);
}

// Colouring by potential: blue for the largest, red for the most
// negative, white for none; one potential per 1 A cube; the probe
// offset along the normal.
TEST_F(BemTest, GrobColours) {
  balls({{0, 0, 0, 2.0, 1.0}, {8, 0, 0, 1.7, -1.0}});
  S_VAGROB g{};
  float points[] = {0, 0, 3, 0.1f, 0.1f, 3.1f, 7, 0, 3, 4, 0, 60};
  float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  g.npoints = 4;
  g.points = points;
  g.norm = normals;
  EXPECT_EQ(call([&] { return krGrobPotential(&g, 0, 0); }), 0);
  EXPECT_NE(reported.find("[3138] Boundary is not calculated"), std::string::npos) << reported;
  setLogical("l_warn", 1);
  setLogical("l_info", 1);
  setReal("maxColorPotential", 0);
  ASSERT_EQ(call([&] { return krGrobPotential(&g, 1, 0); }), 1);
  ASSERT_NE(g.kr, nullptr);
  // The first two vertices share a cube; over the positive charge they
  // are the largest potential, over the negative one (its cube centre the
  // mirror image) the most negative.
  const float blue[3] = {0, 0, 1}, red[3] = {1, 0, 0};
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(g.kr[i], blue[i], 1e-6) << i;
    EXPECT_EQ(g.kr[3 + i], g.kr[i]) << i;
    EXPECT_NEAR(g.kr[6 + i], red[i], 1e-6) << i;
    EXPECT_NEAR(g.kr[9 + i], 1.0, 0.01) << i;  // far away: almost white
  }
  EXPECT_EQ(real("i_out"), 3);
  EXPECT_EQ(sh->potentialRangeSet, 1);
  const double w = sh->potentialRange[1];
  EXPECT_EQ(sh->potentialRange[0], -w);
  EXPECT_NE(printed.find(" color_grob> potential range is " + std::to_string(-w) + ":" + std::to_string(w)), std::string::npos)
      << printed;
  EXPECT_NE(printed.find(" Number of cubes i_out = 3\n"), std::string::npos) << printed;
  // One vertex: its cube's centre lies half a cube on from the probe,
  // which "reverse" moves one probe radius out along the normal.
  g.npoints = 1;
  struct Case {
    int offset;
    double z;
  };
  for (const Case& c : {Case{0, 3.5}, Case{-1, 3.5 + 1.4}, Case{1, 3.5 - 1.4}}) {
    ASSERT_EQ(krGrobPotential(&g, 1, c.offset), 1);
    double toPlus = std::sqrt(0.5 + c.z * c.z), toMinus = std::sqrt(7.5 * 7.5 + 0.25 + c.z * c.z);
    EXPECT_NEAR(real("r_out"), 332.0 / kEo * (1 / toPlus - 1 / toMinus), 1e-9) << c.offset;
  }
  // The boundary's induced charges lower a positive charge's potential.
  g.npoints = 4;
  ASSERT_EQ(mkbuun(0), 1);
  setReal("maxColorPotential", 5);
  ASSERT_EQ(krGrobPotential(&g, 0, -1), 1);
  EXPECT_EQ(sh->potentialRange[1], 5);
  free(g.kr);
}

}  // namespace bem_test
