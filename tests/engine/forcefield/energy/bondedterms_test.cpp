// Tests of the covalent, torsion and variable-restraint terms on
// Ace-Ala-NMe built from its sequence: the derivatives of optoblafbs and
// opvars against differences through the coordinate rebuild, the torsion
// forms of opeyto_old (folds, sums with the bond atom's torsion,
// two-dimensional wells, tabulated maps) and their messages, the folds of
// opdeva; opMMFFbonded's Cartesian gradients per kind and its energies
// on the MOL2 fixtures against the comparison peer's MMFF94s terms
// (python3-rdkit, through tools/forcefield/peer_mmff_energy.py).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/forcefield/energy/covalent.h"
#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/interlists.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/eqvars.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/forcefield/energy/gradcheck.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/sourcedir.h"

namespace bondedterms_test {

const double kDeg = M_PI / 180;

void zeroPlaces() {
  for (S_RB* rb = sh->rbli; rb->first; rb++) rb->place[0] = rb->place[1] = rb->place[2] = 0;
}

class BondedTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    quiet([] { ASSERT_EQ(rdLibrary(nullptr, cm_all, FF_SIMPLE), 1); });
    for (int k = 0; k < TM_FUNC; k++) savedActive[k] = sh->terms[k].active;
  }
  void TearDown() override {
    if (sh) {
      for (int k = 0; k < TM_FUNC; k++) sh->terms[k].active = savedActive[k];
      sh->lptz[0] = nullptr;
      while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
      free(sh->rbli);
      sh->rbli = nullptr;
      sh->nrb = 0;
      freeFeVa();
    }
    BuildScriptTest::TearDown();
  }
  // What f wrote through the error, warning and output channels.
  std::string quiet(const std::function<void()>& f) {
    std::string said = testshell::errorsOf(f);
    return said + testshell::drain(err) + testshell::drain(out);
  }
  void onlyTerms(std::initializer_list<int> on) {
    for (int k = 0; k < TM_FUNC; k++) sh->terms[k].active = 0;
    for (int k : on) sh->terms[k].active = 1;
  }
  // Ace-Ala-NMe as the current object with every variable of its real
  // atoms free.
  void buildPeptide(const char* ff = "ecepp") {
    run((std::string("ffMethod = \"") + ff + "\"\n").c_str());
    run("build string \"se 0 acet ala cmet\" name=\"aan\"\n");
    ASSERT_NE(sh->cuob, nullptr) << reported;
    atoms.clear();
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
      atoms.push_back(a);
      if (isVirtual(a)) continue;
      a->vk->tMask |= 1, a->vk->aMask |= 1, a->vk->bMask |= 1;
    }
    ASSERT_EQ(vkge(), 1);
    vkcoat();
  }
  // The n-th atom of that name (from 0).
  S_AT* atom(const char* name, int n = 0) {
    for (S_AT* a : atoms)
      if (!std::strcmp(a->name, name) && n-- == 0) return a;
    ADD_FAILURE() << "no atom " << name;
    return atoms[0];
  }
  static S_RB* bodyOf(const S_AT* a) { return static_cast<S_RB*>(a->vk->varEntry); }
  // The four sums of optoblafbs over every body.
  struct Sums {
    double to = 0, bs = 0, bb = 0, af = 0;
    double total() const { return to + bs + bb + af; }
  };
  static Sums bonded() {
    zeroPlaces();
    Sums s;
    optoblafbs(1, &s.to, &s.bs, &s.bb, &s.af);
    return s;
  }
  // A classic torsion slot no library record uses.
  static int spareTorsionSlot(int after = 300) {
    for (int t = after; t < TO_CLASSIC; t++)
      if (!sh->toty[t].defined) return t;
    return -1;
  }
  static void setTorsionType(int slot, double a, int fold, int sign, double phase, int link = 0) {
    S_TOTY& t = sh->toty[slot];
    std::memset(&t, 0, sizeof t);
    t.a = a, t.fold = static_cast<short>(fold), t.sign = static_cast<short>(sign), t.link = link;
    t.t1 = std::cos(phase), t.t2 = std::sin(phase);
    t.defined = 1;
  }
  std::vector<S_AT*> atoms;
  unsigned char savedActive[TM_FUNC] = {};
};

// ---- optoblafbs

// Every kind of the internal-variable terms, with the library's types of
// Ace-Ala-NMe (chained torsion types, the quartic phase types 91 of ecepp,
// harmonic phase angles otherwise), against differences of the energy.
TEST_F(BondedTest, InternalTermsDerivativesMatchDifferences) {
  for (const char* ff : {"ecepp", "vekff"}) {
    SCOPED_TRACE(ff);
    buildPeptide(ff);
    if (HasFatalFailure()) return;
    onlyTerms({TM_TO, TM_BS, TM_BB, TM_AF});
    Sums s = bonded();
    EXPECT_GT(s.to, 0);
    EXPECT_GT(s.bs, 0);
    EXPECT_GT(s.bb, 0);
    // vekff's phase angles are harmonic on angle types the classic
    // library leaves empty.
    if (!std::strcmp(ff, "ecepp")) {
      EXPECT_NE(s.af, 0);
    }
    auto m = gradcheck::variableMismatches([] { return bonded().total(); });
    EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  }
}

// A variable whose term is off, or that is fixed or marked '~', adds
// nothing.
TEST_F(BondedTest, FixedAndMarkedVariablesAddNothing) {
  buildPeptide();
  onlyTerms({TM_BB, TM_BS});
  const Sums all = bonded();
  S_AT* ca = atom("ca");
  const S_BBTY& bt = sh->bbty[ca->vk->aNum];
  const S_BSTY& st = sh->bsty[ca->vk->bNum];
  const double bend = 0.5 * bt.fc * std::pow(ca->vk->angle - bt.th0, 2);
  const double stretch = 0.5 * st.fc * std::pow(ca->vk->bond - st.r0, 2);
  ASSERT_GT(bend, 0);
  ASSERT_GT(stretch, 0);
  ca->vk->aMask |= 4;  // the '~' mark
  EXPECT_NEAR(bonded().bb, all.bb - bend, 1e-9);
  ca->vk->aMask &= ~4u;
  ca->vk->bMask &= ~1u;  // fixed
  EXPECT_NEAR(bonded().bs, all.bs - stretch, 1e-9);
  sh->terms[TM_BB].active = 0;
  EXPECT_EQ(bonded().bb, 0);
}

// Type 52 bends freely between 90 and 170 degrees.
TEST_F(BondedTest, AngleType52HasAFreeRange) {
  buildPeptide();
  onlyTerms({TM_BB});
  S_AT* ca = atom("ca");
  for (S_AT* a : atoms) a->vk->aMask &= ~1u;
  ca->vk->aMask |= 1;
  ca->vk->aNum = 52;
  sh->bbty[52].fc = 40;
  sh->bbty[52].th0 = 100 * kDeg;  // not used by this type
  struct Case {
    double degrees, d;
  } cases[] = {{120, 0}, {95, 0}, {169, 0}, {175, 5 * kDeg}, {80, -10 * kDeg}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    ca->vk->angle = c.degrees * kDeg;
    Sums s = bonded();
    EXPECT_NEAR(s.bb, 0.5 * 40 * c.d * c.d, 1e-9);
    EXPECT_NEAR(bodyOf(ca)->place[1], 40 * c.d, 1e-9);
  }
}

// With the torsion term off, loop tethers keep the backbone types 3, 24,
// 103 and 113: here ca's type 3 and the N-methyl's type 24.
TEST_F(BondedTest, LoopTethersKeepBackboneTorsions) {
  buildPeptide();
  onlyTerms({});
  EXPECT_EQ(bonded().to, 0);
  S_AT *ca = atom("ca"), *cm = atom("ch3", 1);
  ASSERT_EQ(ca->vk->tNum, 3);
  ASSERT_EQ(cm->vk->tNum, 24);
  double expect = 0;
  for (S_AT* a : {ca, cm})
    for (int t = a->vk->tNum; t; t = sh->toty[t].link) {
      double e = 0, g = 0;
      opeyto_old(a->vk, t, &e, &g);
      expect += e;
    }
  ASSERT_GT(expect, 0);
  sh->lptz[0] = ca;
  EXPECT_NEAR(bonded().to, expect, 1e-9);
  auto m = gradcheck::variableMismatches([] { return bonded().to; });
  EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
}

// ---- opeyto_old

// The torsion forms on the alanine's c (bond atom ca, both torsions free):
// folds, the sum with the bond atom's torsion, two-dimensional wells
// inside their thresholds; energies and both derivatives against
// differences through the rebuild.
TEST_F(BondedTest, TorsionFormsDerivativesMatchDifferences) {
  buildPeptide();
  onlyTerms({TM_TO});
  S_AT* c = atom("c", 1);
  S_AT* ca = c->vk->parent;
  ASSERT_EQ(ca, atom("ca"));
  for (S_AT* a : atoms) a->vk->tNum = 0;
  const int t1 = spareTorsionSlot(), t2 = spareTorsionSlot(t1 + 1);
  ASSERT_GT(t2, 0);
  const double phi = c->vk->torsion, psi = ca->vk->torsion;
  struct Case {
    const char* what;
    int fold, sign, partnerFold;
    double phase, partnerPhase;
  } cases[] = {
      {"one-fold", 1, 1, 0, 0.3, 0},
      {"two-fold negative", 2, -1, 0, 30 * kDeg, 0},
      {"three-fold", 3, 1, 0, 0.1, 0},
      {"four-fold", 4, -1, 0, -0.7, 0},
      {"sum two-fold", 102, 1, 0, 0.4, 0},
      {"sum three-fold", 103, -1, 0, -0.2, 0},
      // Phases chosen so that f1 (phi + d1) = 0.3 and f2 (psi + d2) = -0.4.
      {"well 2 x 3", 202, 1, 203, 0.15 - phi, -0.4 / 3 - psi},
      {"well 1 x 4", 201, 1, 204, 0.3 - phi, -0.1 - psi},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    setTorsionType(t1, 2.5, k.fold, k.sign, k.phase, k.partnerFold ? t2 : 0);
    if (k.partnerFold) setTorsionType(t2, 0, k.partnerFold, 1, k.partnerPhase);
    c->vk->tNum = static_cast<uint16_t>(t1);
    vkcoat();
    Sums s = bonded();
    EXPECT_GT(s.to, 0);
    if (k.fold < 100) {
      EXPECT_NEAR(s.to, 2.5 * (1 + k.sign * std::cos(k.fold * (phi + k.phase))), 1e-9);
    } else if (k.fold < 200) {
      EXPECT_NEAR(s.to, 2.5 * (1 + k.sign * std::cos((k.fold - 100) * (phi + psi + k.phase))), 1e-9);
    }
    auto m = gradcheck::variableMismatches([] { return bonded().to; });
    EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
    // The well's partner is not evaluated again as a type of its own.
    if (k.partnerFold) {
      EXPECT_EQ(quiet([] { bonded(); }), "");
    }
  }
}

// A well outside the cosine threshold of either torsion gives nothing to
// both; a well without a well partner is an error.
TEST_F(BondedTest, TwoDimensionalWellLimits) {
  buildPeptide();
  onlyTerms({TM_TO});
  S_AT* c = atom("c", 1);
  S_AT* ca = c->vk->parent;
  for (S_AT* a : atoms) a->vk->tNum = 0;
  const int t1 = spareTorsionSlot(), t2 = spareTorsionSlot(t1 + 1);
  const double phi = c->vk->torsion, psi = ca->vk->torsion;
  struct Case {
    double x, y;  // f1 (phi + d1), f2 (psi + d2) for folds 2 and 3
  } outside[] = {{0.6 * M_PI, 0.1}, {0.1, 0.4 * M_PI}};
  c->vk->tNum = static_cast<uint16_t>(t1);
  for (const Case& k : outside) {
    setTorsionType(t1, 3.0, 202, 1, k.x / 2 - phi, t2);
    setTorsionType(t2, 0, 203, 1, k.y / 3 - psi);
    Sums s = bonded();
    EXPECT_EQ(s.to, 0);
    EXPECT_EQ(bodyOf(c)->place[0], 0);
    EXPECT_EQ(bodyOf(ca)->place[0], 0);
  }
  setTorsionType(t1, 3.0, 202, 1, -phi, t2);
  setTorsionType(t2, 1.0, 2, 1, 0);
  double e = 1, g = 1;
  std::string said = quiet([&] { opeyto_old(c->vk, t1, &e, &g); });
  EXPECT_NE(said.find("two-dimentional torsion well incorrectly defined 202 2"), std::string::npos) << said;
  EXPECT_EQ(e, 0);
  EXPECT_EQ(g, 0);
}

// Multiplicities without a form: nothing, and [3014] when the amplitude
// is not 0.
TEST_F(BondedTest, UnknownFoldReports3014) {
  buildPeptide();
  S_AT* c = atom("c", 1);
  const int t = spareTorsionSlot();
  struct Case {
    int fold;
    double a;
    bool reported;
  } cases[] = {{5, 2.0, true}, {5, 0.0, false}, {150, 1.0, true}, {0, 1.0, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fold);
    setTorsionType(t, k.a, k.fold, 1, 0);
    double e = 1, g = 1;
    std::string said = quiet([&] { opeyto_old(c->vk, t, &e, &g); });
    EXPECT_EQ(e, 0);
    EXPECT_EQ(g, 0);
    char want[160];
    std::snprintf(want, sizeof want,
                  "[3014] multiplicity of the torsion potential is neither 2 nor 3\n   Correct the vek.tot file: "
                  "type, fold= %4d,%3.0f",
                  t, static_cast<double>(k.fold));
    if (k.reported) {
      EXPECT_NE(said.find(want), std::string::npos) << said;
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

// Tabulated maps: a one-row map of the torsion and a two-dimensional map of
// the torsion and the bond atom's; values at the grid points and
// derivatives against differences.
TEST_F(BondedTest, TabulatedTorsionMaps) {
  buildPeptide();
  onlyTerms({TM_TO});
  S_AT* c = atom("c", 1);
  for (S_AT* a : atoms) a->vk->tNum = 0;
  for (auto& m : sh->tomaps) free(m.v), m = S_VKSHELL_::S_TOMAP{0, 0, nullptr};
  auto f1 = [](double u) { return 1.5 + std::cos(2 * u) + 0.4 * std::sin(u); };
  auto f2 = [](double u, double v) { return 2 + std::cos(u) + 0.5 * std::sin(v) + 0.3 * std::cos(u - v); };
  const int m = 37, n = 25;
  auto at = [](int k, int points) { return -M_PI + k * 2 * M_PI / (points - 1); };
  S_VKSHELL_::S_TOMAP& row = sh->tomaps[0];
  row = {1, m, static_cast<float*>(calloc(static_cast<size_t>(m) * 7, sizeof(float)))};
  for (int k = 0; k < m; k++) row.v[k] = static_cast<float>(f1(at(k, m)));
  S_VKSHELL_::S_TOMAP& grid = sh->tomaps[1];
  grid = {n, m, static_cast<float*>(calloc(static_cast<size_t>(n) * m * 17, sizeof(float)))};
  for (int j = 0; j < n; j++)
    for (int k = 0; k < m; k++) grid.v[j * m + k] = static_cast<float>(f2(at(k, m), at(j, n)));
  sh->ntomaps = 1;
  sh->tomapsPending = 1;
  S_VK* v = c->vk;
  for (int type : {static_cast<int>(TO_EXTRA_END), TO_EXTRA_END + 1}) {
    SCOPED_TRACE(type);
    v->tNum = static_cast<uint16_t>(type);
    // On a grid point the map gives its tabulated value.
    v->torsion = at(10, m);
    c->vk->parent->vk->torsion = at(7, n);
    vkcoat();
    double e = 0, g = 0;
    opeyto_old(v, type, &e, &g);
    EXPECT_NEAR(e, type == TO_EXTRA_END ? f1(at(10, m)) : f2(at(10, m), at(7, n)), 1e-4);
    v->torsion = 0.83;
    c->vk->parent->vk->torsion = -2.2;
    vkcoat();
    opeyto_old(v, type, &e, &g);
    EXPECT_NEAR(e, type == TO_EXTRA_END ? f1(0.83) : f2(0.83, -2.2), 0.02);
    auto mm = gradcheck::variableMismatches([] { return bonded().to; }, 1e-5, 2e-3, 1e-4);
    EXPECT_TRUE(mm.empty()) << gradcheck::describe(mm);
  }
  // A type past the maps read gives nothing.
  double e = 1, g = 1;
  opeyto_old(v, TO_EXTRA_END + 5, &e, &g);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(g, 0);
}

// The Fourier series against its sum written out.
TEST_F(BondedTest, FourierSeries) {
  buildPeptide();
  S_NWTOTY t;
  std::memset(&t, 0, sizeof t);
  t.a0 = 0.7;
  for (int k = 0; k < 6; k++) t.a[k] = 0.3 / (k + 1), t.b[k] = -0.2 * (k % 3 - 1);
  S_VK* v = atom("c", 1)->vk;
  for (double phi : {-2.9, -0.4, 0.0, 1.1, 3.0}) {
    v->stor = std::sin(phi), v->ctor = std::cos(phi);
    double e, g, want = t.a0, dwant = 0;
    for (int k = 1; k <= 6; k++) {
      want += t.a[k - 1] * std::cos(k * phi) + t.b[k - 1] * std::sin(k * phi);
      dwant += k * (t.b[k - 1] * std::cos(k * phi) - t.a[k - 1] * std::sin(k * phi));
    }
    opeyto(&t, v, &e, &g);
    EXPECT_NEAR(e, want, 1e-12);
    EXPECT_NEAR(g, dwant, 1e-12);
  }
}

// ---- opvars

// One smooth restraint on a torsion and a bond of the object (owned by it).
struct Restraint {
  double e, w;
  int kind;
  struct Item {
    S_AT* atom;
    int kind;
    double centre, width;
  };
  std::vector<Item> items;
};

void freeRestraints(S_OB* ob) {
  for (S_RS* r = ob->rs; r && r->on; r++) free(r->on);
  free(ob->rs);
  ob->rs = nullptr;
}

void setRestraints(S_OB* ob, const std::vector<Restraint>& list) {
  freeRestraints(ob);
  ob->rs = static_cast<S_RS*>(calloc(list.size() + 1, sizeof(S_RS)));
  for (size_t i = 0; i < list.size(); i++) {
    S_RS& r = ob->rs[i];
    r.kind = static_cast<unsigned char>(list[i].kind);
    r.e = list[i].e;
    r.w2 = list[i].w * list[i].w;
    r.q = (3 * r.w2 - 1) / 2;
    r.r = 2 * r.e / std::pow(1 - r.w2, 3);
    r.on = static_cast<S_ON*>(calloc(list[i].items.size() + 1, sizeof(S_ON)));
    for (size_t k = 0; k < list[i].items.size(); k++) {
      const Restraint::Item& it = list[i].items[k];
      r.on[k] = S_ON{it.atom, it.kind, it.centre, it.width, 1 / (it.width * it.width)};
    }
  }
}

double restraintEnergy() {
  zeroPlaces();
  return opvars(1);
}

// The smooth wall between D = w^2 and 1 against differences; inside it the
// restraint's energy, beyond D = 1 nothing; a fixed variable skips it; an
// exact match holds only at the target itself.
TEST_F(BondedTest, VariableRestraints) {
  buildPeptide();
  S_OB* ob = sh->cuob;
  S_AT *ca = atom("ca"), *c = atom("c", 1);
  const double phi = ca->vk->torsion, bond = c->vk->bond;
  // D = (dphi / 0.5)^2 + (dbond / 0.1)^2.
  auto smooth = [&](double dphi, double dbond) {
    return Restraint{-3.0, 0.3, 0, {{ca, 0, phi - dphi, 0.5}, {c, 2, bond - dbond, 0.1}}};
  };
  struct Case {
    const char* what;
    double dphi, dbond;
    bool wall;
    double energy;
  } cases[] = {
      {"inside", 0.05, 0.01, false, -3.0},   // D = 0.02 <= 0.09
      {"wall", 0.3, 0.05, true, 0},          // D = 0.61
      {"wall, bond short", 0.2, -0.06, true, 0},
      {"beyond", 0.45, 0.05, false, 0},      // D = 1.06
      {"torsion a turn away", 0.05 + 2 * M_PI, 0.01, false, -3.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    setRestraints(ob, {smooth(k.dphi, k.dbond)});
    const double e = restraintEnergy();
    if (!k.wall) {
      EXPECT_NEAR(e, k.energy, 1e-9);
      continue;
    }
    double d = std::pow(k.dphi / 0.5, 2) + std::pow(k.dbond / 0.1, 2), q = (3 * 0.09 - 1) / 2;
    EXPECT_NEAR(e, 2 * -3.0 / std::pow(1 - 0.09, 3) * (d - 1) * (d - 1) * (d - q), 1e-9);
    auto m = gradcheck::variableMismatches(restraintEnergy);
    EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
    EXPECT_NE(bodyOf(c)->place[2], 0);
  }
  // rsWeight scales it.
  setRestraints(ob, {smooth(0.05, 0.01)});
  run("rsWeight = 2.5\n");
  EXPECT_NEAR(restraintEnergy(), -7.5, 1e-9);
  run("rsWeight = 1.0\n");
  c->vk->bMask &= ~1u;
  EXPECT_EQ(restraintEnergy(), 0);
  c->vk->bMask |= 1;
  // Exact match on the bond.
  setRestraints(ob, {Restraint{-2.0, 0.3, 2, {{c, 2, bond, 0.1}}}});
  EXPECT_EQ(restraintEnergy(), -2.0);
  c->vk->bond = bond + 1e-9;
  EXPECT_EQ(restraintEnergy(), 0);
  c->vk->bond = bond;
  // The mode of probability zones only is no energy.
  setRestraints(ob, {Restraint{-2.0, 0.3, 1, {{c, 2, bond, 0.1}}}});
  EXPECT_EQ(restraintEnergy(), 0);
}

// The MMFF94 chirality restraint on the phase angles at the alanine's
// labelled ca: the label that puts a phase angle inside the restraint's
// reach gives energy, and derivatives match differences; a centre whose
// neighbours cannot be numbered is skipped with a warning.
TEST_F(BondedTest, ChiralityRestraint) {
  buildPeptide("mmff");
  run("rsChiralWeight = 10\n");
  S_AT* ca = atom("ca");
  std::map<int, double> seen;  // by label + bit 2
  for (int label : {1, 2})
    for (unsigned bit : {0u, 4u}) {
      SCOPED_TRACE(label + bit);
      ca->stereo = (ca->stereo & ~7u) | label | bit;
      const double e = restraintEnergy();
      EXPECT_GE(e, 0);
      EXPECT_LE(e, 2 * 10.0 * 2);
      seen[label + static_cast<int>(bit)] = e;
      auto m = gradcheck::variableMismatches(restraintEnergy);
      EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
    }
  // The label and bit 2 flip the same sign: the two hands differ.
  EXPECT_EQ(seen[1], seen[2 + 4]);
  EXPECT_EQ(seen[2], seen[1 + 4]);
  EXPECT_NE(seen[1], seen[2]);
  ca->stereo = (ca->stereo & ~7u) | 1;
  run("ffMethod = \"ecepp\"\n");
  EXPECT_EQ(restraintEnergy(), 0);
  run("ffMethod = \"mmff\"\n");
  // Without its torsion master among the selected neighbours.
  atom("c", 1)->selMask &= ~1u;
  setLogical("l_warn", 1);
  std::string said = quiet([] { restraintEnergy(); });
  EXPECT_NE(said.find(std::string(" Warning> strange chiral center ") + atst(ca) + ", skipping\n"),
            std::string::npos)
      << said;
}

// ---- opdeva

// Equal groups: the members' derivatives end on the leader; a coupling
// table: the leader's own energy, and the leader's derivative the total
// derivative of the energy through the dependents imposed from it; the
// cell group clears its later members.
TEST_F(BondedTest, TiedVariableFolds) {
  buildPeptide();
  S_OB* ob = sh->cuob;
  S_AT *hb1 = atom("hb1"), *c = atom("c", 1), *ca = atom("ca"), *o = atom("o", 1);
  S_AT* plain[] = {hb1, c, ca, nullptr};
  ASSERT_NE(addEqGroup(ob, EQ_PLAIN, 0, plain), nullptr);
  zeroPlaces();
  bodyOf(hb1)->place[0] = 1.5, bodyOf(c)->place[0] = -0.25, bodyOf(ca)->place[0] = 2;
  bodyOf(c)->place[1] = 7;  // another kind stays
  EXPECT_EQ(opdeva(), 0);
  EXPECT_DOUBLE_EQ(bodyOf(hb1)->place[0], 3.25);
  EXPECT_EQ(bodyOf(c)->place[0], 0);
  EXPECT_EQ(bodyOf(ca)->place[0], 0);
  EXPECT_EQ(bodyOf(c)->place[1], 7);
  freeEqGroups(ob);

  // Coupling 1: leader c's torsion, dependent o's angle, 13 points.
  const int n = 13;
  const float period = static_cast<float>(2 * M_PI);
  S_EQCP* cp = static_cast<S_EQCP*>(calloc(1, sizeof(S_EQCP)));
  cp->n = n, cp->period = period, cp->nMembers = 2;
  cp->kinds = static_cast<int32_t*>(calloc(2, sizeof(int32_t)));
  cp->kinds[0] = 0, cp->kinds[1] = 1;
  cp->coef = static_cast<float*>(calloc(2 * n * 6, sizeof(float)));
  std::vector<float> own(n), dep(n);
  for (int k = 0; k < n; k++) {
    double x = k * 2 * M_PI / (n - 1);
    own[k] = static_cast<float>(1 + std::cos(x));
    dep[k] = static_cast<float>(2.0 + 0.1 * std::sin(x));
  }
  rowCubic(own.data(), n, cp->coef);
  rowCubic(dep.data(), n, cp->coef + 6 * n);
  sh->eqCouplings = static_cast<S_EQCP**>(calloc(2, sizeof(S_EQCP*)));
  sh->eqCouplings[1] = cp;
  sh->neqCouplings = 2;
  S_AT* coupled[] = {c, o, nullptr};
  S_EQGR* g = addEqGroup(ob, 1, 0, coupled);
  ASSERT_NE(g, nullptr);
  // The energy: the table's own value plus 4 times the dependent angle.
  auto energy = [&](double x, double* dx) {
    c->vk->torsion = x;
    eqImpose(g);
    zeroPlaces();
    bodyOf(o)->place[1] = 4;
    double e = opdeva() + 4 * o->vk->angle;
    if (dx) *dx = bodyOf(c)->place[0];
    EXPECT_EQ(bodyOf(o)->place[1], 0);
    return e;
  };
  for (double x : {-2.0, 0.3, 1.7, 3.0}) {
    double dx = 0, h = 1e-4;
    energy(x, &dx);
    const double numeric = (energy(x + h, nullptr) - energy(x - h, nullptr)) / (2 * h);
    EXPECT_NEAR(dx, numeric, 1e-3 * std::max(1.0, std::fabs(numeric))) << x;
  }
  freeEqGroups(ob);

  S_AT* cell[] = {atom("hh31", 1), atom("hh32", 1), atom("hh33", 1), hb1, c, nullptr};
  ASSERT_NE(addEqGroup(ob, EQ_CELL, 0, cell), nullptr);
  zeroPlaces();
  for (S_RB* rb = sh->rbli + 1; rb->first; rb++) rb->place[0] = rb->place[1] = rb->place[2] = 1;
  opdeva();
  for (int j = 0; j < 5; j++)
    for (int k = 0; k < 3; k++) {
      if (!varFree(cell[j], k)) continue;
      S_RB* rb = bodyOf(cell[j]);
      if (rb->first != cell[j]) continue;
      EXPECT_EQ(rb->place[k], j < 3 ? 1 : 0) << cell[j]->name << " " << k;
    }
  freeEqGroups(ob);
  freeEqCouplings();
}

// ---- opMMFFbonded

class MmffBondedTest : public BondedTest {
protected:
  void SetUp() override {
    BondedTest::SetUp();
    if (HasFatalFailure()) return;
    quiet([] { ASSERT_EQ(rdLibrary(nullptr, cm_mmff, FF_SIMPLE), 1); });
    run("ffMethod = \"mmff\"\n");
  }
  // Types, charges and lists of the current object.
  void typeAndList() {
    run("set type mmff a_*. charge\n");
    ASSERT_EQ(mkvali(sh->cuob, 0), 1);
  }
  struct Terms {
    double bs = 0, bb = 0, to = 0, af = 0;
  };
  // The four sums at the coordinates as they stand: every tree bond's
  // stored length follows them first.
  static Terms evaluate() {
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
      if (!a->vk) continue;
      a->vk->grad[0] = a->vk->grad[1] = a->vk->grad[2] = 0;
      if (S_AT* p = a->vk->parent) a->vk->bond = buildfixture::distance(a, p);
    }
    Terms t;
    opMMFFbonded(&t.bs, &t.bb, &t.to, &t.af);
    return t;
  }
};

TEST_F(MmffBondedTest, CartesianGradientsPerKind) {
  buildPeptide("mmff");
  typeAndList();
  struct Case {
    int term;
    double Terms::*sum;
  } cases[] = {{TM_BS, &Terms::bs}, {TM_BB, &Terms::bb}, {TM_TO, &Terms::to}, {TM_AF, &Terms::af}};
  for (const Case& k : cases) {
    SCOPED_TRACE(sh->terms[k.term].code);
    onlyTerms({k.term});
    Terms t = evaluate();
    EXPECT_NE(t.*k.sum, 0);
    EXPECT_EQ(t.bs + t.bb + t.to + t.af, t.*k.sum);
    auto m = gradcheck::cartesianMismatches(obFirstAtom(sh->cuob), [&] { return evaluate().*k.sum; });
    EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
  }
}

// The other force fields' bond form grows linearly far from r0.
TEST_F(MmffBondedTest, OtherForceFieldsBondForm) {
  buildPeptide("mmff");
  typeAndList();
  run("ffMethod = \"ecepp\"\n");
  onlyTerms({TM_BS});
  const S_EXBL& e = sh->cuob->exbl[0];
  const S_BSTY& t = sh->bsty[e.ty];
  double sum = 0;
  for (const S_EXBL* x = sh->cuob->exbl; x->a1; x++) {
    double d = buildfixture::distance(x->a1, x->a2) - sh->bsty[x->ty].r0;
    sum += sh->bsty[x->ty].fc * d * d / (1 + std::fabs(d));
  }
  EXPECT_NEAR(evaluate().bs, sum, 1e-9);
  ASSERT_GT(t.fc, 0);
  auto m = gradcheck::cartesianMismatches(obFirstAtom(sh->cuob), [] { return evaluate().bs; });
  EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
}

// A double-well angle type: zero at both wells, and along the tree a wall
// beyond 179 degrees; gradients against differences.
TEST_F(MmffBondedTest, DoubleWellAngle) {
  buildPeptide("mmff");
  typeAndList();
  onlyTerms({TM_BB});
  S_OB* ob = sh->cuob;
  // One tree angle hh31-ch3-c of the acetyl: its own record, double well.
  S_EXAP* entry = nullptr;
  for (S_EXAP* e = ob->exap; e->a1; e++)
    if ((e->a1->vk->parent == e->a2 && e->a2->vk->parent == e->a3) ||
        (e->a3->vk->parent == e->a2 && e->a2->vk->parent == e->a1)) {
      entry = e;
      break;
    }
  ASSERT_NE(entry, nullptr);
  // The last classic slot, which MMFF lists do not use.
  const int slot = BB_CLASSIC - 1;
  const S_BBTY keep = sh->bbty[slot];
  sh->bbty[slot] = S_BBTY{};
  sh->bbty[slot].fc = 30;
  sh->bbty[slot].th0 = -60 * kDeg;  // wells at 60 and 120 degrees
  S_EXAP only[2] = {*entry, S_EXAP{nullptr, nullptr, nullptr, 0}};
  only[0].ty = slot;
  S_EXAP* saved = ob->exap;
  ob->exap = only;
  S_AT *a1 = only[0].a1, *a2 = only[0].a2, *a3 = only[0].a3;
  // Place a1 at angle theta from a3 about a2, in a plane through both.
  const double u[3] = {a3->x - a2->x, a3->y - a2->y, a3->z - a2->z};
  const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  double w[3] = {a1->x - a2->x, a1->y - a2->y, a1->z - a2->z};
  const double lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  double proj = (w[0] * u[0] + w[1] * u[1] + w[2] * u[2]) / lu;
  double p[3];
  for (int k = 0; k < 3; k++) p[k] = w[k] - proj * u[k] / lu;
  const double lp = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  auto place = [&](double theta) {
    a1->x = a2->x + lw * (std::cos(theta) * u[0] / lu + std::sin(theta) * p[0] / lp);
    a1->y = a2->y + lw * (std::cos(theta) * u[1] / lu + std::sin(theta) * p[1] / lp);
    a1->z = a2->z + lw * (std::cos(theta) * u[2] / lu + std::sin(theta) * p[2] / lp);
  };
  const double th0 = -60 * kDeg, wall = 3.124139361069797;
  auto well = [&](double th) { return -(30 / th0) * std::pow(th + th0, 2) * std::pow(th + 2 * th0, 2); };
  for (double deg : {60.0, 120.0, 90.0, 150.0, 179.5}) {
    SCOPED_TRACE(deg);
    place(deg * kDeg);
    double want = well(deg * kDeg);
    if (deg * kDeg > wall) want += 1000 * 30 * std::pow(deg * kDeg - wall, 2);
    EXPECT_NEAR(evaluate().bb, want, 1e-6 * std::max(1.0, want));
    auto m = gradcheck::cartesianMismatches(obFirstAtom(ob), [] { return evaluate().bb; });
    EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
  }
  ob->exap = saved;
  sh->bbty[slot] = keep;
}

// ---- against the peer

std::map<std::string, double> peerEnergies(const std::string& home, const std::string& mol2) {
  std::map<std::string, double> terms;
  EXPECT_EQ(0, access("/usr/bin/python3", X_OK)) << "python3 is missing: install python3";
  std::string errors;
  std::string text = testshell::runIn(home,
                                      "/usr/bin/python3 '" + testsource::sourceDir() +
                                          "/tools/forcefield/peer_mmff_energy.py' '" + mol2 + "'",
                                      &errors);
  EXPECT_EQ("", errors) << "install python3-rdkit";
  std::istringstream lines(text);
  std::string name;
  double value;
  while (lines >> name >> value) terms[name] = value;
  return terms;
}

// Bond stretching, angle bending, torsions and out-of-plane bending of
// the MOL2 fixtures at their own coordinates, each within 1% of the
// peer's (or 0.001 kcal/mol for the nearly planar centres of the smaller
// ones).
class PeerEnergyTest : public MmffBondedTest, public testing::WithParamInterface<const char*> {};

TEST_P(PeerEnergyTest, AgreesWithPeer) {
  const std::string mol2 = testsource::sourceDir() + "/tests/data/mol2/" + GetParam();
  std::map<std::string, double> peer = peerEnergies(home, mol2);
  ASSERT_EQ(peer.count("oop"), 1u) << "the peer printed no terms";
  run(("read mol2 \"" + mol2 + "\"\n").c_str());
  ASSERT_NE(sh->lastObject, nullptr) << reported;
  sh->cuob = sh->lastObject;
  typeAndList();
  onlyTerms({TM_BS, TM_BB, TM_TO, TM_AF});
  Terms t = evaluate();
  struct Case {
    const char* peerName;
    double ours;
  } cases[] = {{"bond", t.bs}, {"angle", t.bb}, {"torsion", t.to}, {"oop", t.af}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.peerName);
    const double p = peer[k.peerName];
    EXPECT_NEAR(k.ours, p, std::max(0.01 * std::fabs(p), 1e-3));
  }
  if (!std::strcmp(GetParam(), "ace_ala_nme.mol2")) {
    for (const char* name : {"bond", "angle", "torsion", "oop"}) EXPECT_GT(peer[name], 0.1) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Molecules, PeerEnergyTest,
                         testing::Values("ace_ala_nme.mol2", "ketone_rings.mol2", "pentyl_enal.mol2"));

}  // namespace bondedterms_test
