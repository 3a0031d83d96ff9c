// Tests of the fitting and completion of a converted object: a built
// peptide, turned away from a second build of itself and tethered to it
// as the rebuild leaves it, is fitted back (r_out, tethers kept or
// dropped); atoms far from their source coordinates are tagged "shifted";
// atoms without source are counted, reported and tagged "built"; a
// missing alpha carbon is closed over; with heavy, a 6 A break between
// alpha carbons frees the variables around it and a stretched source
// warns with [437]; chirality bit 4 from the priority keys; the priority
// ranks themselves; ubiquitin tethered to its entry, and 4JSV's missing
// residues converted through the convert command.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/forcefield/energy/energy.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/build/unfixall.h"
#include "engine/objects/model/atomextra.h"
#include "chem/shell/objsymmetry.h"
#include "engine/objects/model/convert.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/regularize.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace convertfit_test {

using buildfixture::distance;

bool tagged(const S_AT* a, const char* tag) {
  return atom_exfield_exist(a, tag, static_cast<int>(std::strlen(tag)));
}

class ConvertFitTest : public buildfixture::BuildScriptTest {
protected:
  // The source "src" and the rebuilt "new" of the same sequence; every
  // real atom of new tethered to the atom of src at the same place, its
  // tether point src's coordinates, every variable free as after the
  // rebuild.
  void buildPair(const char* sequence) {
    run((std::string("build string \"") + sequence + "\" name=\"src\"\n").c_str());
    src = sh->cuob;
    run((std::string("build string \"") + sequence + "\" name=\"new\"\n").c_str());
    dst = sh->cuob;
    ASSERT_NE(src, nullptr);
    ASSERT_NE(dst, src);
    S_AT* b = obFirstAtom(src);
    for (S_AT* a = obFirstAtom(dst); a; a = a->next, b = b->next) {
      ASSERT_NE(b, nullptr);
      ASSERT_STREQ(a->name, b->name);
      if (isVirtual(a)) continue;
      a->vk->tetherTo = b;
      pointAt(a, b);
    }
    unfixAll(dst);
    sh->cuob = dst;
    ASSERT_EQ(vkge(), 1);
  }
  // Turns every torsion of new's real atoms by dt (radians) and opens
  // every angle by da: the template's geometry differs from the source's.
  void perturb(double dt, double da) {
    for (S_AT* a = obFirstAtom(dst); a; a = a->next) {
      if (isVirtual(a)) continue;
      a->vk->torsion += dt;
      a->vk->angle += da;
    }
    vkcoat();
  }
  // An atom of new by residue position (from 1) and name.
  S_AT* atom(int residue, const char* name) const {
    int k = 0;
    for (S_RE* re = dst->firstMol->firstRes; re; re = re->next)
      if (++k == residue)
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
          if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  }
  // The source coordinates of a: those of its source t.
  static void pointAt(S_AT* a, const S_AT* t) {
    a->vk->tetherPoint[0] = static_cast<float>(t->x);
    a->vk->tetherPoint[1] = static_cast<float>(t->y);
    a->vk->tetherPoint[2] = static_cast<float>(t->z);
  }
  // As the rebuild leaves an atom that had no source.
  static void unsource(S_AT* a) {
    a->vk->tetherTo = nullptr;
    a->vk->tetherPoint[0] = a->vk->tetherPoint[1] = a->vk->tetherPoint[2] = 0;
  }
  int virtuals() const {
    int n = 0;
    for (S_AT* a = obFirstAtom(dst); a; a = a->next) n += isVirtual(a);
    return n;
  }
  int matched() const {
    int n = 0;
    for (S_AT* a = obFirstAtom(dst); a; a = a->next) n += a->vk->tetherTo != nullptr;
    return n;
  }
  // setVt1 and convertFit as the rebuild calls them, messages captured.
  bool fit(unsigned long long flags) {
    sh->cuob = dst;
    cv = S_CONVERT{src, dst, 0, flags, matched(), ""};
    testing::internal::CaptureStderr();
    EXPECT_EQ(setVt1(), 1);
    const bool r = convertFit(cv);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  // Root-mean-square distance of new's real atoms to their tether points.
  double rmsToSource() const {
    double s = 0;
    int n = 0;
    for (S_AT* a = obFirstAtom(dst); a; a = a->next) {
      const float* p = a->vk->tetherPoint;
      if (isVirtual(a) || (!p[0] && !p[1] && !p[2])) continue;
      s += (a->x - p[0]) * (a->x - p[0]) + (a->y - p[1]) * (a->y - p[1]) + (a->z - p[2]) * (a->z - p[2]);
      n++;
    }
    return n ? std::sqrt(s / n) : -1;
  }
  bool has(const std::string& text) const { return reported.find(text) != std::string::npos; }

  S_OB* src = nullptr;
  S_OB* dst = nullptr;
  S_CONVERT cv{};
};

// A template turned 40 degrees in every torsion and opened 6 degrees in
// every angle (atoms whole Angstroms away) lands on the source: r_out and
// the positions near 0, nothing shifted, nothing built, no atom added.
// With tether the source tethers stay and are counted; without, none.
struct Exact {
  const char* sequence;
  unsigned long long flags;
};
const Exact kExact[] = {
    {"AKGA", 0},
    {"AKGA", KF_tether},
    {"se 0 acet ala phe ala cmet", 0},
};

TEST_F(ConvertFitTest, ExactSourceLandsOnIt) {
  for (const Exact& c : kExact) {
    SCOPED_TRACE(std::string(c.sequence) + (c.flags ? " tether" : ""));
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    buildPair(c.sequence);
    perturb(40 * M_PI / 180, 6 * M_PI / 180);
    ASSERT_GT(rmsToSource(), 1.0);
    setLogical("l_info", 1);
    setSettingReal("r_out", -1);
    setSettingInteger("i_out", -1);
    ASSERT_TRUE(fit(c.flags)) << cv.reason << reported;
    setLogical("l_info", 0);
    EXPECT_LT(rmsToSource(), 1e-3);
    EXPECT_GE(settingReal("r_out", -1), 0);
    EXPECT_LT(settingReal("r_out", -1), 1e-3);
    EXPECT_EQ(settingInteger("i_out", -1), 0);
    EXPECT_EQ(settingInteger("i_2out", -1), 0);
    EXPECT_LT(settingReal("r_2out", -1), 0.2);
    int kept = 0;
    for (S_AT* a = obFirstAtom(dst); a; a = a->next) {
      EXPECT_FALSE(tagged(a, "shifted")) << a->name;
      EXPECT_FALSE(tagged(a, "built")) << a->name;
      EXPECT_NE(a->vk->tetherTo, a) << a->name;
      kept += a->vk->tetherTo != nullptr;
    }
    const int real = cv.matched;
    EXPECT_EQ(kept, c.flags & KF_tether ? real : 0);
    const std::string line =
        " Convert> " + std::to_string(real) + " tethers from a_new. to the original object retained\n";
    EXPECT_EQ(printed.find(line) != std::string::npos, (c.flags & KF_tether) != 0) << printed;
    EXPECT_EQ(sh->cuob, dst);
  }
}

// An atom whose source coordinates lie d from where its tether takes it
// ends d from them: 0.3 A is tagged "shifted" and counted, 0.1 A not.
struct Shift {
  double offset;
  bool shifted;
};
const Shift kShift[] = {{0.1, false}, {0.19, false}, {0.21, true}, {0.3, true}};

TEST_F(ConvertFitTest, ShiftedBeyondTwoTenths) {
  for (const Shift& c : kShift) {
    SCOPED_TRACE(c.offset);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    buildPair("AKGA");
    perturb(20 * M_PI / 180, 0);
    S_AT* moved = atom(2, "nz");
    ASSERT_NE(moved, nullptr);
    moved->vk->tetherPoint[1] += static_cast<float>(c.offset);
    const std::string name = atst(moved);
    setLogical("l_warn", 1);
    ASSERT_TRUE(fit(0)) << cv.reason << reported;
    setLogical("l_warn", 0);
    moved = atom(2, "nz");
    for (S_AT* a = obFirstAtom(dst); a; a = a->next)
      EXPECT_EQ(tagged(a, "shifted"), a == moved && c.shifted) << a->name;
    EXPECT_EQ(settingInteger("i_2out", -1), c.shifted ? 1 : 0);
    if (c.shifted) {
      EXPECT_NEAR(settingReal("r_2out", -1), c.offset, 2e-3);
      char line[200];
      std::snprintf(line, sizeof line,
                    " Warning> 1 atoms (i_out) deviated by more than 0.2A. See Select(a_// \"shifted\"). "
                    "Maximum deviation for %s = %.2f\n",
                    name.c_str(), c.offset);
      EXPECT_TRUE(has(line)) << reported;
    } else {
      EXPECT_FALSE(has("deviated by more than")) << reported;
    }
  }
}

// Atoms without source: heavy ones listed per residue in [358], tagged
// "built" and counted in i_out; hydrogens and virtual atoms counted in
// [359] only; an added atom hanging on another added one gets occupancy
// 0 and B-factor 99, a hydrogen on a sourced atom keeps its own.
struct Missing {
  const char* what;
  std::vector<std::pair<int, const char*>> atoms;  // residue position, name
  const char* report;                              // after the residue name
};
const Missing kMissing[] = {
    {"lysine end", {{2, "ce"}, {2, "nz"}}, "  added: ce,nz\n"},
    {"one atom", {{2, "nz"}}, "  added: nz\n"},
    {"none", {}, nullptr},
};

TEST_F(ConvertFitTest, MissingAtomsCountedAndTagged) {
  for (const Missing& c : kMissing) {
    SCOPED_TRACE(c.what);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    buildPair("AKGA");
    for (const auto& m : c.atoms) unsource(atom(m.first, m.second));
    // Every hydrogen of the glycine has no source either.
    int hydrogens = 0;
    for (S_AT* a = residueAtoms(atom(3, "ca")->re); a && a->re == atom(3, "ca")->re; a = a->next)
      if (a->name[0] == 'h') unsource(a), hydrogens++;
    ASSERT_GT(hydrogens, 1);
    perturb(20 * M_PI / 180, 0);
    setLogical("l_warn", 1);
    setSettingInteger("i_out", -1);
    const std::string residue = rest(atom(2, "ca")->re);
    ASSERT_TRUE(fit(0)) << cv.reason << reported;
    setLogical("l_warn", 0);
    EXPECT_EQ(settingInteger("i_out", -1), static_cast<long long>(c.atoms.size()));
    if (c.report) {
      EXPECT_TRUE(has("\n Warning> [358]: missing heavy atom(s) in  " + residue + c.report)) << reported;
    } else {
      EXPECT_FALSE(has("[358]")) << reported;
    }
    // The virtual atoms at the molecule's start come from the template.
    EXPECT_TRUE(has(" Warning> [359] " + std::to_string(hydrogens) + " missing hydrogens and " +
                    std::to_string(virtuals()) + " virtual atoms added automatically for residues from vek.res\n"))
        << reported;
    for (S_AT* a = obFirstAtom(dst); a; a = a->next) {
      bool missing = false;
      for (const auto& m : c.atoms) missing |= a == atom(m.first, m.second);
      EXPECT_EQ(tagged(a, "built"), missing) << a->name;
    }
    if (c.atoms.size() == 2) {
      EXPECT_EQ(atom(2, "nz")->occ, 0.0f);
      EXPECT_EQ(atom(2, "nz")->bfac, 99.0f);
    }
    for (S_AT* a = residueAtoms(atom(3, "ca")->re); a && a->re == atom(3, "ca")->re; a = a->next) {
      if (a->name[0] != 'h') continue;
      EXPECT_NE(a->occ, 0.0f) << a->name;
    }
  }
}

// The [359] line's forms: counts with and without plural and the join.
TEST_F(ConvertFitTest, HydrogenCountSingular) {
  buildPair("AG");
  unsource(atom(2, "hn"));
  ASSERT_NE(atom(2, "hn"), nullptr);
  setLogical("l_warn", 1);
  ASSERT_TRUE(fit(0)) << cv.reason << reported;
  setLogical("l_warn", 0);
  ASSERT_EQ(virtuals(), 2);
  EXPECT_TRUE(has(" Warning> [359] 1 missing hydrogen and 2 virtual atoms added automatically for residues "
                  "from vek.res\n"))
      << reported;
}

// A measurement on degenerate sources fails with the step's reason: an
// alpha carbon tethered where its nitrogen is has no bond ("12"); the
// first hydrogen of the amino terminus, whose torsion is measured from
// that alpha carbon's, fails on its reference ("13").
struct Degenerate {
  const char* atom;  // tethered to its parent's source
  const char* reason;
};
const Degenerate kDegenerate[] = {{"ca", "13"}, {"cb", "12"}};

TEST_F(ConvertFitTest, DegenerateSourceFailsWithReason) {
  for (const Degenerate& c : kDegenerate) {
    SCOPED_TRACE(c.atom);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    buildPair("AA");
    S_AT* a = atom(1, c.atom);
    ASSERT_NE(a, nullptr);
    a->vk->tetherTo = a->vk->parent->vk->tetherTo;
    EXPECT_FALSE(fit(0));
    EXPECT_STREQ(cv.reason, c.reason);
  }
}

// A missing alpha carbon in the middle of the chain: the stretch behind
// the next sourced backbone atom is closed on the tethers and the whole
// chain still lands on its source (a hidden stretch placed from stale bond
// frames moves the front of the chain by tenths of an Angstrom).
TEST_F(ConvertFitTest, GapClosedOverMissingAlphaCarbon) {
  buildPair("AAKAA");
  S_AT* ca = atom(3, "ca");
  ASSERT_NE(ca, nullptr);
  unsource(ca);
  perturb(30 * M_PI / 180, 0);
  setLogical("l_warn", 1);
  ASSERT_TRUE(fit(0)) << cv.reason << reported;
  setLogical("l_warn", 0);
  EXPECT_TRUE(has("added: ca\n Warning> gap: begin = ")) << reported;
  EXPECT_TRUE(has(" end = " + std::string(atst(atom(3, "c"))) + "\n")) << reported;
  EXPECT_LT(rmsToSource(), 1e-3);
  EXPECT_TRUE(tagged(atom(3, "ca"), "built"));
  EXPECT_EQ(settingInteger("i_out", -1), 1);
  // Nothing pins the rebuilt alpha carbon (its neighbours' variables are
  // free), but it stays in its place between them.
  const S_AT* was = nullptr;
  for (S_AT* a = obFirstAtom(src); a; a = a->next)
    if (!std::strcmp(a->name, "ca") && a->re->number == atom(3, "ca")->re->number) was = a;
  ASSERT_NE(was, nullptr);
  EXPECT_LT(distance(atom(3, "ca"), was), 1.0);
}

// With heavy: consecutive alpha carbons whose sources lie more than 5 A
// apart open a chain break that frees the nitrogen's three variables,
// the alpha carbon's torsion and angle and the carbonyl oxygen's torsion
// before it; at 3.8 A nothing is freed.
struct Break {
  double pull;  // Angstrom the source's residues from the third on move
  bool freed;
};
const Break kBreak[] = {{0.0, false}, {2.5, true}};

TEST_F(ConvertFitTest, HeavyBreakFreesVariables) {
  for (const Break& c : kBreak) {
    SCOPED_TRACE(c.pull);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    buildPair("AAAA");
    S_AT* ca2 = atom(2, "ca");
    S_AT* ca3 = atom(3, "ca");
    const S_AT *s2 = ca2->vk->tetherTo, *s3 = ca3->vk->tetherTo;
    const double d = distance(s2, s3);
    const double dir[3] = {(s3->x - s2->x) / d, (s3->y - s2->y) / d, (s3->z - s2->z) / d};
    for (S_AT* a = obFirstAtom(dst); a; a = a->next) {
      if (!a->vk->tetherTo || a->re->number < ca3->re->number) continue;
      if (a->re == ca3->re && (!std::strcmp(a->name, "n") || !std::strcmp(a->name, "hn"))) continue;
      S_AT* t = a->vk->tetherTo;
      t->x += c.pull * dir[0], t->y += c.pull * dir[1], t->z += c.pull * dir[2];
      pointAt(a, t);
    }
    EXPECT_EQ(distance(s2, s3) > 5, c.freed);
    ASSERT_TRUE(fit(KF_heavy)) << cv.reason << reported;
    ca3 = atom(3, "ca");
    S_AT* n3 = atom(3, "n");
    S_AT* o2 = atom(2, "o");
    ASSERT_EQ(n3->vk->parent, atom(2, "c"));
    ASSERT_EQ(ca3->vk->parent, n3);
    ASSERT_EQ(n3->prev, o2) << n3->prev->name;
    EXPECT_EQ(varFree(n3, 2), c.freed);
    EXPECT_EQ(varFree(n3, 1), c.freed);
    EXPECT_EQ(varFree(ca3, 1), c.freed);
    EXPECT_EQ(varFree(o2, 0), c.freed);
    // The bond of the nitrogen before a break that is not there stays fixed.
    EXPECT_FALSE(varFree(atom(2, "n"), 2));
    if (c.freed) {
      EXPECT_GT(distance(atom(2, "c"), n3), 1.6);
    }
  }
}

// With heavy, a source stretched by 30 % cannot be met with the
// template's fixed bond lengths: r_out above 1 warns with [437]; the
// source as it is does not.
struct Stretch {
  double scale;
  bool warns;
};
const Stretch kStretch[] = {{1.0, false}, {1.3, true}};

TEST_F(ConvertFitTest, HeavyDeviationAboveOneWarns) {
  for (const Stretch& c : kStretch) {
    SCOPED_TRACE(c.scale);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    buildPair("AAAAAA");
    for (S_AT* a = obFirstAtom(src); a; a = a->next) {
      a->x *= c.scale, a->y *= c.scale, a->z *= c.scale;
    }
    for (S_AT* a = obFirstAtom(dst); a; a = a->next)
      if (a->vk->tetherTo) pointAt(a, a->vk->tetherTo);
    setLogical("l_warn", 1);
    ASSERT_TRUE(fit(KF_heavy)) << cv.reason << reported;
    setLogical("l_warn", 0);
    const double rms = settingReal("r_out", -1);
    EXPECT_EQ(rms > 1, c.warns) << rms;
    char line[160];
    std::snprintf(line, sizeof line,
                  " Warning> [437] rmsd of a_new. from the source too high %.2f (stored in r_out). Increase mncalls "
                  "and retry\n",
                  rms);
    EXPECT_EQ(has(line), c.warns) << reported;
    EXPECT_EQ(has("[437]"), c.warns) << reported;
  }
}

// Chirality: the alpha carbon of an L residue marked in the source gets
// bit 4 by the parity of its neighbours' priority keys; with the 0x40
// bit the keys are the atoms' numbers. A mark on an atom with fewer than
// four real neighbours is skipped with the warning.
struct Chiral {
  uint32_t stereo;  // the source alpha carbon's bits
  bool numbers;     // keys are the neighbours' places in the chain
};
const Chiral kChiral[] = {{1, false}, {2, false}, {1 | 0x40, true}, {2 | 0x40, true}};

TEST_F(ConvertFitTest, ChiralityBitFromPriorities) {
  for (const Chiral& c : kChiral) {
    SCOPED_TRACE(c.stereo);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    buildPair("AKA");
    S_AT* ca = atom(2, "ca");
    S_AT* hn = atom(2, "hn");
    ASSERT_NE(hn, nullptr);
    ca->vk->tetherTo->stereo = c.stereo;
    hn->vk->tetherTo->stereo = 1;
    setLogical("l_warn", 1);
    ASSERT_TRUE(fit(0)) << cv.reason << reported;
    setLogical("l_warn", 0);
    ca = atom(2, "ca");
    auto place = [&](const S_AT* b) {
      int k = 1;
      for (const S_AT* a = obFirstAtom(dst); a && a != b; a = a->next) k++;
      return k;
    };
    std::vector<int> keys;
    for (S_AT** b = ca->nb; b && *b; b++)
      if (!isVirtual(*b) && keys.size() < 4) keys.push_back(c.numbers ? place(*b) : static_cast<int>((*b)->uVal));
    ASSERT_EQ(keys.size(), 4u);
    for (int k : keys) EXPECT_GT(k, 0);
    const bool odd = permIsOdd(keys[0], keys[1], keys[2], keys[3]);
    EXPECT_EQ((ca->stereo & 4) != 0, !odd);
    EXPECT_EQ(ca->stereo & 0x43u, c.stereo);
    EXPECT_TRUE(has(" Warning> strange chiral center " + std::string(atst(atom(2, "hn"))) + ",(")) << reported;
  }
}

// The ranks: atomic number first, then the neighbours, then the second
// sphere; equal keys share a rank, virtual atoms get none.
TEST_F(ConvertFitTest, PrioritiesOverTwoSpheres) {
  run("build string \"AS\" name=\"pri\"\n");
  S_ML* m = sh->cuob->firstMol;
  assignPriorities(m, 0);
  auto rank = [&](int residue, const char* name) {
    int k = 0;
    for (S_RE* re = m->firstRes; re; re = re->next)
      if (++k == residue)
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
          if (!std::strcmp(a->name, name)) return a->uVal;
    return -1.0f;
  };
  struct Order {
    int r1;
    const char* lower;
    int r2;
    const char* higher;
  };
  const Order kOrder[] = {
      {2, "hg", 2, "cb"},   // hydrogen below carbon
      {2, "cb", 2, "og"},   // carbon below oxygen
      {1, "cb", 2, "cb"},   // (c h h h) below (c o h h)
      {2, "ca", 2, "cb"},   // serine's ca (n c c h) below cb (o c h h)
      {1, "hb1", 2, "hg"},  // a hydrogen on carbon below one on oxygen
  };
  for (const Order& o : kOrder) EXPECT_LT(rank(o.r1, o.lower), rank(o.r2, o.higher)) << o.lower << " " << o.higher;
  EXPECT_EQ(rank(1, "hb1"), rank(1, "hb2"));
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (isVirtual(a)) {
      EXPECT_EQ(a->uVal, 0.0f) << a->name;
    } else {
      EXPECT_GT(a->uVal, 0.0f) << a->name;
    }
  }
}


// Ubiquitin built from its sequence and tethered to the PDB entry by
// residue and atom name, as the rebuild leaves it. Atom by atom, every
// variable is free and the fit lands on the entry. With heavy, the
// library's fixed variables keep the template's geometry: r_out is the
// tethers' root-mean-square deviation, and "shifted" marks exactly the
// atoms more than 0.2 A from their source, the largest in r_2out.
struct Ubiquitin {
  unsigned long long flags;
  double rmsBelow;
};
const Ubiquitin kUbiquitinFits[] = {{0, 1e-3}, {KF_heavy, 0.6}};
const char kUbiquitin[] = "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG";

TEST_F(ConvertFitTest, UbiquitinFromItsEntry) {
  for (const Ubiquitin& c : kUbiquitinFits) {
    SCOPED_TRACE(c.flags ? "heavy" : "atom by atom");
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    readUbiquitin();
    src = sh->firstObject;
    run((std::string("build string \"") + kUbiquitin + "\" name=\"new\"\n").c_str());
    dst = sh->cuob;
    run("set tether a_new.//* a_1ubi.//*\n");
    int heavy = 0;
    for (S_AT* a = obFirstAtom(dst); a; a = a->next) {
      const S_AT* t = a->vk->tetherTo;
      if (!t) continue;
      heavy++;
      pointAt(a, t);
    }
    ASSERT_EQ(heavy, 602);
    unfixAll(dst);
    sh->cuob = dst;
    ASSERT_EQ(vkge(), 1);
    ASSERT_TRUE(fit(c.flags)) << cv.reason << reported;
    int shifted = 0;
    double largest = 0, sum = 0;
    for (S_AT* a = obFirstAtom(dst); a; a = a->next) {
      const float* p = a->vk->tetherPoint;
      if (!p[0] && !p[1] && !p[2]) continue;
      const double d = std::sqrt((a->x - p[0]) * (a->x - p[0]) + (a->y - p[1]) * (a->y - p[1]) +
                                 (a->z - p[2]) * (a->z - p[2]));
      sum += d * d;
      largest = std::fmax(largest, d);
      EXPECT_EQ(tagged(a, "shifted"), d > 0.2) << atst(a) << " " << d;
      shifted += d > 0.2;
    }
    const double rms = std::sqrt(sum / heavy);
    EXPECT_LT(rms, c.rmsBelow);
    EXPECT_NEAR(settingReal("r_out", -1), rms, 1e-3);
    EXPECT_EQ(settingInteger("i_2out", -1), shifted);
    EXPECT_NEAR(settingReal("r_2out", -1), largest, 1e-4);
    if (c.flags & KF_heavy) {
      EXPECT_GT(shifted, 0);
    }
  }
}


// Through the convert command on 4JSV, chain A's residues 1800 to 1880:
// its entry lacks residues 1815 to 1866, so the alpha carbons of 1814 and
// 1867 lie 15 A apart. Atom by atom the fit lands on the entry; with heavy
// the break frees 1867's nitrogen, its alpha carbon's torsion and angle
// and the carbonyl oxygen's torsion of 1814 before it, where the chain
// elsewhere keeps the library's fixed variables.
const char k4jsv[] = "/usr/lib/python3/dist-packages/pdbfixer/tests/data/4JSV.pdb";

struct Entry {
  const char* words;
  bool heavy;
};
const Entry kEntry[] = {{"", false}, {" heavy", true}};

TEST_F(ConvertFitTest, EntryWithMissingResidues) {
  ASSERT_TRUE(std::ifstream(k4jsv).good()) << k4jsv << " is missing: install python3-pdbfixer";
  for (const Entry& c : kEntry) {
    SCOPED_TRACE(c.heavy ? "heavy" : "atom by atom");
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    run((std::string("read pdb \"") + k4jsv + "\" name=\"j\" mute\n").c_str());
    setSettingReal("r_out", -1);
    run((std::string("convert a_j.a/1800:1880") + c.words + " tether \"n\"\n").c_str());
    S_OB* n = sh->lastObject;
    ASSERT_TRUE(n && !std::strcmp(n->name, "n")) << reported;
    auto at = [&](int number, const char* name) -> S_AT* {
      for (S_AT* a = obFirstAtom(n); a; a = a->next)
        if (a->re->number == number && !std::strcmp(a->name, name)) return a;
      return nullptr;
    };
    S_AT *n1867 = at(1867, "n"), *ca1867 = at(1867, "ca"), *o1814 = at(1814, "o");
    ASSERT_TRUE(n1867 && ca1867 && o1814);
    ASSERT_EQ(ca1867->vk->parent, n1867);
    ASSERT_EQ(n1867->prev, o1814);
    ASSERT_GT(distance(at(1814, "ca")->vk->tetherTo, ca1867->vk->tetherTo), 5.0);
    for (int k = 0; k < 3; k++) EXPECT_EQ(varFree(n1867, k), c.heavy || k == 0) << k;
    EXPECT_EQ(varFree(ca1867, 1), c.heavy);
    EXPECT_TRUE(varFree(ca1867, 0));
    EXPECT_EQ(varFree(o1814, 0), c.heavy);
    // The same atoms one residue on, away from the break.
    EXPECT_FALSE(varFree(at(1868, "n"), 2));
    EXPECT_FALSE(varFree(at(1868, "ca"), 1));
    EXPECT_FALSE(varFree(at(1867, "o"), 0));
    const double r = settingReal("r_out", -1);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, c.heavy ? 0.5 : 1e-3);
    if (!c.heavy) {
      EXPECT_EQ(settingInteger("i_2out", -1), 0);
    }
  }
}

}  // namespace convertfit_test
