// Geometry check listings: the bond check on ubiquitin (python3-prody-tests)
// with Nof and Select answering from it; clashes and hydrogen bonds on an
// internal-coordinate object built from the residue library (pairs moved to
// 1.0 A in both modes, a 1-4 pair at 0.8 of the radii, [3900] and [2765]);
// the hydrogen-bond test at its 60 degree edge and the quality function.
#include "engine/io/write/showchecks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/pairlists.h"
#include "engine/forcefield/energy/restypes.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/build/reslib.h"
#include "engine/objects/build/topology.h"
#include "engine/objects/commands/hbondtest.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/build/placefree.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace showchecks_test {

using seltree::Mol;
using seltree::Res;

const char* kUbiquitin = "/usr/lib/python3/dist-packages/prody/tests/datafiles/pdb1ubi.pdb";

long long intValue(const char* name) {
  int type = 0;
  const S_VAII* v = static_cast<const S_VAII*>(fnimnaValue(name, &type));
  return v && type == WD_INTEGER ? v->value : -1;
}
double realValue(const char* name) {
  int type = 0;
  const S_VADB* v = static_cast<const S_VADB*>(fnimnaValue(name, &type));
  return v && type == WD_REAL ? v->value : -1;
}
int marked(int slot) {
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) n += (a->selMask >> slot) & 1u;
  return n;
}

// ---- the bond check on a PDB entry

class BondCheckTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(access(kUbiquitin, R_OK), 0) << kUbiquitin << " is missing: install python3-prody-tests";
    run((std::string("read pdb \"") + kUbiquitin + "\"\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << reported;
  }
};

TEST_F(BondCheckTest, UbiquitinHasItsBondsAndNoBadOnes) {
  run("l_info = yes\nshow bond a_1ubi.*/*/*\n");
  const long long bonds = intValue("i_out");
  EXPECT_GT(bonds, 600);
  char line[256];
  std::snprintf(line, sizeof line,
                " Info> %lld bonds (i_out) for 683 atoms. %lld (i_2out) bad bonds, 0 over-bonded atoms. error fraction ",
                bonds, intValue("i_2out"));
  EXPECT_EQ(printed.find(line), printed.find(" Info>")) << printed;
  EXPECT_NE(printed.find(line), std::string::npos) << printed;
  // Nof answers from the same check, quietly.
  const long long bad = intValue("i_2out");
  run("l_info = yes\nprint Nof(a_1ubi.*/*/* bond)\nprint Nof(a_1ubi.*/*/* bond error)\n");
  EXPECT_EQ(printed, std::to_string(bonds) + " \n" + std::to_string(bad) + " \n");
  // mute leaves the counts and drops the lines; l_info=no the summary.
  run("l_info = no\nshow bond a_1ubi.*/*/* mute\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(intValue("i_out"), bonds);
  run("show bond help\n");
  EXPECT_EQ(printed, "  Syntax:\n  show bond [<as>] [mute] [l_info=no]\n\n");
}

TEST_F(BondCheckTest, StretchedBondsAreReportedAndSelected) {
  // Pull the first residue's carbonyl carbon 1.5 A away from its ca: that
  // bond becomes too long; its oxygen placed 0.5 A from it gives a bond
  // that is too short.
  S_AT *ca = nullptr, *c = nullptr, *o = nullptr;
  for (S_AT* a = sh->firstObject->firstMol->firstRes->firstAtom; a && a->re->number == 1; a = a->next) {
    if (!std::strcmp(a->name, "ca")) ca = a;
    if (!std::strcmp(a->name, "c")) c = a;
    if (!std::strcmp(a->name, "o")) o = a;
  }
  ASSERT_TRUE(ca && c && o);
  const double ux = c->x - ca->x, uy = c->y - ca->y, uz = c->z - ca->z, l = std::sqrt(ux * ux + uy * uy + uz * uz);
  c->x += 1.5 * ux / l, c->y += 1.5 * uy / l, c->z += 1.5 * uz / l;
  o->x = c->x + 0.5, o->y = c->y, o->z = c->z;
  run("l_info = no\nshow bond a_1ubi.a/1:2/*\n");
  EXPECT_NE(printed.find(" bad bond> a_1ubi.a/^M1/ca "), std::string::npos) << printed;
  EXPECT_NE(printed.find("is too long\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("    0.50 is too short\n"), std::string::npos) << printed;
  const long long bad = intValue("i_2out");
  EXPECT_EQ(bad, 2);
  EXPECT_NEAR(realValue("r_out"), static_cast<double>(bad) / static_cast<double>(intValue("i_out")), 1e-12);
  run("print Nof(Select(a_1ubi.a/1:2/* bond error))\n");
  EXPECT_EQ(printed.substr(printed.rfind('\n', printed.size() - 2) + 1), "3 \n") << printed;  // ca c o
}

TEST_F(BondCheckTest, ClashAndHbondNeedAnInternalCoordinateObject) {
  const testscript::Script scripts[] = {
      {"show clash\n", "", "[2765] Current object is NOT a true VEK-object, it needs conversion"},
      {"show hbond\n", "", "[2765] Current object is NOT a true VEK-object, it needs conversion"},
  };
  CHECK_SCRIPTS(scripts);
}

// ---- clashes and hydrogen bonds on a built object

class BuiltChecksTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(rd_rety(0, KF_simple), 1);
    ob = seltree::addObject("b", 0, {Mol{"a", {Res{"ala", 1, {}}}}});
    S_RE* empty = ob->firstMol->firstRes;
    ob->firstMol->firstRes = nullptr;
    free(empty->mm);
    free(empty->tamm);
    free(empty);
    S_AT* p[2] = {&sh->originAtoms[2], nullptr};
    int number = 0;
    for (const char* n : {"ala", "ser", "gly", "lys", "ala", "gly"}) {
      S_RE* r = NEW0(S_RE);
      r->ml = ob->firstMol;
      std::strncpy(r->name, n, 4);
      r->number = static_cast<int16_t>(++number);
      r->rety = const_cast<S_RETY*>(furety(n));
      S_RE** tail = &ob->firstMol->firstRes;
      while (*tail) tail = &(*tail)->next;
      *tail = r;
      if (number == 1) {
        ASSERT_NE(rdVtResidue(p, r), nullptr);
      }
      ASSERT_NE(rdResidue(n, p, r), nullptr) << n;
    }
    mkadat(ob);
    sh->cuob = ob;
    // Present atoms (slot 0), as a build leaves them.
    for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next) a->selMask |= 1u, atoms.push_back(a);
    placefree::placeWithAllFree(atoms);
    ASSERT_EQ(vkzzob(ob, ZZ_BONDS_CHANGED), 1) << reported;
    // Every torsion free, so that each atom moves with its own branch.
    for (S_AT* a : atoms) a->vk->tMask |= 1;
    ASSERT_EQ(vkge(), 1);
  }
  void TearDown() override {
    if (sh) {
      freeSfli();
      free(sh->rbli);
      sh->rbli = nullptr;
      sh->nrb = 0;
      freeFeVa();
    }
    ScriptTest::TearDown();
  }
  S_AT* atom(int residue, const char* name) {
    for (S_AT* a : atoms)
      if (a->re->number == residue && !std::strcmp(a->name, name)) return a;
    ADD_FAILURE() << residue << " " << name;
    return atoms[0];
  }
  static double distance(const S_AT* a, const S_AT* b) {
    const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  // Moves a to 1.0 A from b along x.
  void bringTo(S_AT* a, const S_AT* b) { a->x = b->x + 1.0, a->y = b->y, a->z = b->z; }
  bool listed(const S_AT* a, const S_AT* b) {
    return printed.find(std::string(" clash> ") + atst(a) + " \t" + atst(b) + "  \t") != std::string::npos ||
           printed.find(std::string(" clash> ") + atst(b) + " \t" + atst(a) + "  \t") != std::string::npos;
  }
  S_OB* ob = nullptr;
  std::vector<S_AT*> atoms;
};

TEST_F(BuiltChecksTest, APairAtOneAngstromClashesInBothModes) {
  S_AT *cb = atom(1, "cb"), *ca = atom(5, "ca");
  bringTo(ca, cb);
  const struct {
    const char* command;
    bool fraction;
  } cases[] = {{"show clash\n", true}, {"show clash -0.5\n", true}, {"show clash 3.0\n", false},
               {"show clash 1.2\n", false}};
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_TRUE(listed(cb, ca)) << c.command << printed << reported;
    EXPECT_GE(intValue("i_out"), 1) << c.command;
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_TRUE(cb->selMask & (1u << 4) && ca->selMask & (1u << 4)) << c.command;  // as_out
    const double v = c.fraction ? vdwRadius(ca) + vdwRadius(cb) : 1.0;
    char tail[64];
    std::snprintf(tail, sizeof tail, "  \t1.000 \t%.3f\n", 1.0 / v);
    EXPECT_NE(printed.find(tail), std::string::npos) << c.command << printed;
  }
  // Mute keeps i_out.
  run("show clash 3.0\n");
  const long long n = intValue("i_out");
  run("show clash 3.0 mute\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(intValue("i_out"), n);
  EXPECT_GT(marked(4), 1);  // mute still marks the pairs in as_out
}

TEST_F(BuiltChecksTest, AFractionBelowOnePointTwoIsAutoCorrected) {
  S_AT *cb = atom(1, "cb"), *ca = atom(5, "ca");
  bringTo(ca, cb);
  run("l_warn = yes\nshow clash 0.7\n");
  EXPECT_NE(reported.find(" Warning> [3900] vek assumes that you wanted to use a fractional limit '-0.700000', "
                          "instead of a fixed distance. Auto-correcting.. Syntax: \n\tshow clash <as1> <as2> "
                          "<-r_vwDistFraction>\n\tshow clash <as1> <as2> <r_distance>\n"),
            std::string::npos)
      << reported;
  EXPECT_TRUE(listed(cb, ca)) << printed;  // 1.0 < 0.7 x (1.7 + 1.7)
}

TEST_F(BuiltChecksTest, AOneFourPairUsesFourFifthsOfTheRadii) {
  run("show clash mute\n");  // loads the radii
  // The first 1-4 partner in another body (ex14 of the later atom).
  S_AT *u = nullptr, *p = nullptr;
  for (S_AT* a : atoms)
    for (S_AT** q = a->vk->ex14; !u && q && *q; ++q)
      if ((*q)->vk->varEntry != a->vk->varEntry && !isVirtual(*q) && !isVirtual(a)) u = a, p = *q;
  ASSERT_NE(u, nullptr);
  const double e = distance(u, p), r = vdwRadius(u) + vdwRadius(p);
  ASSERT_GT(r, 0);
  const double between = 0.5 * (e / r + e / (0.8 * r));  // clashes at 1.0 R, not at 0.8 R
  char command[64];
  std::snprintf(command, sizeof command, "show clash %.6f\n", -between);
  run(command);
  EXPECT_FALSE(listed(u, p)) << command << printed;
  std::snprintf(command, sizeof command, "show clash %.6f\n", -(e / (0.8 * r)) * 1.01);
  run(command);
  EXPECT_TRUE(listed(u, p)) << command << printed;
  char tail[64];
  std::snprintf(tail, sizeof tail, "  \t%.3f \t%.3f\n", e, e / (0.8 * r));
  EXPECT_NE(printed.find(tail), std::string::npos) << printed;
}

TEST_F(BuiltChecksTest, BondedOneThreeAndSameBodyPairsAreNotListed) {
  run("show clash 3.0\n");
  for (S_AT* a : atoms) {
    for (int i = 0; a->nb && a->nb[i]; ++i) EXPECT_FALSE(listed(a, a->nb[i])) << atst(a);
    for (S_AT** q = a->vk->ex13; q && *q; ++q) EXPECT_FALSE(listed(a, *q)) << atst(a);
  }
  // The lists themselves: partners earlier in the chain, in other bodies,
  // 1-4 partners only in the 1-4 list.
  int vw = 0, l14 = 0;
  for (S_AT* a : atoms) {
    for (void** r = static_cast<void**>(a->vk->vwList); r && r[0]; r += 2)
      for (S_AT* j = static_cast<S_AT*>(r[0]);; j = j->next) {
        ++vw;
        EXPECT_LT(j->vk->scratchIndex, a->vk->scratchIndex);
        EXPECT_NE(j->vk->varEntry, a->vk->varEntry) << atst(a) << " " << atst(j);
        for (S_AT** q = a->vk->ex14; q && *q; ++q) EXPECT_NE(*q, j) << atst(a);
        if (j == r[1]) break;
      }
    for (S_AT** q = static_cast<S_AT**>(a->vk->list14); q && *q; ++q, ++l14) {
      bool in14 = false;
      for (S_AT** e = a->vk->ex14; e && *e; ++e) in14 |= *e == *q;
      EXPECT_TRUE(in14) << atst(a) << " " << atst(*q);
    }
  }
  EXPECT_GT(vw, 100);
  EXPECT_GT(l14, 10);
}

// The lists as the energy terms find them: hydrogen-bond pairs only in
// hbList, and without pair terms every atom on the shared empty list.
TEST_F(BuiltChecksTest, InteractionListsFollowTheTerms) {
  S_AT *hg = atom(2, "hg"), *og = atom(2, "og"), *o = atom(6, "o");
  const double ux = hg->x - og->x, uy = hg->y - og->y, uz = hg->z - og->z, l = std::sqrt(ux * ux + uy * uy + uz * uz);
  o->x = hg->x + 1.9 * ux / l, o->y = hg->y + 1.9 * uy / l, o->z = hg->z + 1.9 * uz / l;
  ASSERT_EQ(mksfli(0, 0, 0), 1) << reported;  // the terms at their start values
  int hb = 0;
  for (S_AT* a : atoms)
    for (S_AT** q = static_cast<S_AT**>(a->vk->hbList); q && *q; ++q, ++hb) {
      for (void** r = static_cast<void**>(a->vk->vwList); r && r[0]; r += 2)
        for (S_AT* j = static_cast<S_AT*>(r[0]);; j = j->next) {
          EXPECT_NE(j, *q) << atst(a);
          if (j == r[1]) break;
        }
      EXPECT_LT((*q)->vk->scratchIndex, a->vk->scratchIndex);
    }
  EXPECT_GE(hb, 1);
  bool found = false;
  for (S_AT** q = static_cast<S_AT**>(o->vk->hbList); q && *q; ++q) found |= *q == hg;
  EXPECT_TRUE(found);  // o comes after hg in the chain
  setEnergyTerms("bs,bb,to", TERMS_RESET);
  ASSERT_EQ(mksfli(0, 0, 0), 1) << reported;
  for (S_AT* a : atoms) {
    EXPECT_EQ(a->vk->vwList, sfliEmpty);
    EXPECT_EQ(a->vk->hbList, sfliEmpty);
    EXPECT_EQ(a->vk->list14, sfliEmpty);
  }
}

TEST_F(BuiltChecksTest, HydrogenBondsOfTheListing) {
  // The serine's hydroxyl hydrogen 1.9 A from the last glycine's carbonyl
  // oxygen, on the line of its own bond.
  S_AT *hg = atom(2, "hg"), *og = atom(2, "og"), *o = atom(6, "o");
  const double ux = hg->x - og->x, uy = hg->y - og->y, uz = hg->z - og->z, l = std::sqrt(ux * ux + uy * uy + uz * uz);
  o->x = hg->x + 1.9 * ux / l, o->y = hg->y + 1.9 * uy / l, o->z = hg->z + 1.9 * uz / l;
  run("show hbond\n");
  EXPECT_NE(printed.find(std::string(" hb> ") + atst(o) + " \t| \t" + atst(hg) + "  \t1.900\n"), std::string::npos)
      << printed << reported;
  const long long n = intValue("i_out");
  EXPECT_GE(n, 1);
  EXPECT_TRUE(hg->selMask & (1u << 4) && o->selMask & (1u << 4));
  run("show hbond exact mute\n");
  EXPECT_EQ(printed, "");
  EXPECT_GE(intValue("i_out"), 1);
  // calc_hbond_ij made the oxygen the hydrogen's partner.
  EXPECT_EQ(hg->vk->hbPartner, o);
  EXPECT_GT(hg->vk->hbSum, 0.0f);
  // Off the donor's line: listed below a deviation of 60 degrees, in both
  // forms of the listing.
  const double px = -uy, py = ux, pz = 0, pl = std::sqrt(px * px + py * py);
  for (double deg : {59.0, 61.0})
    for (const char* command : {"show hbond\n", "show hbond exact 2.5\n"}) {
      const double t = deg * M_PI / 180;
      o->x = hg->x + 1.9 * (std::cos(t) * ux / l + std::sin(t) * px / pl);
      o->y = hg->y + 1.9 * (std::cos(t) * uy / l + std::sin(t) * py / pl);
      o->z = hg->z + 1.9 * (std::cos(t) * uz / l + std::sin(t) * pz / pl);
      run(command);
      const bool listed = printed.find(std::string(" hb> ") + atst(o) + " \t| \t" + atst(hg)) != std::string::npos;
      EXPECT_EQ(listed, deg < 60) << deg << " " << command << printed;
    }
  // The terms are what they were.
  run("show term\n");
  const std::string terms = printed;
  run("show hbond mute\nshow term\n");
  EXPECT_EQ(printed, terms);
}

// ---- the pair tests on three atoms

struct Three {
  S_AT d{}, h{}, a{};
  S_AT* dn[2] = {&h, nullptr};
  S_AT* hn[2] = {&d, nullptr};
  // Donor at the origin, hydrogen 1 A along x, acceptor at r from the
  // hydrogen with the donor-H-acceptor angle theta (degrees).
  Three(double r, double theta) {
    std::strcpy(d.name, "o");
    std::strcpy(h.name, "h");
    std::strcpy(a.name, "o");
    d.nb = dn, h.nb = hn;
    h.x = 1;
    const double t = (180 - theta) * M_PI / 180;
    a.x = 1 + r * std::cos(t), a.y = r * std::sin(t);
  }
};

TEST(HbondTest, TheAngleLimitIsSixtyDegrees) {
  const struct {
    double r, theta, limit;
    bool yes;
  } cases[] = {
      {2.0, 150, 2.5, true}, {2.0, 110, 2.5, false}, {2.0, 120.5, 2.5, true},
      {2.0, 119.5, 2.5, false}, {2.6, 180, 2.5, false}, {2.4, 180, 2.5, true},
  };
  for (const auto& c : cases) {
    Three t(c.r, c.theta);
    double angle = 0, distance = 0;
    EXPECT_EQ(isHbond(&t.a, &t.h, &angle, &distance, -1, c.limit), c.yes) << c.r << " " << c.theta;
    EXPECT_NEAR(angle, (180 - c.theta) * M_PI / 180, 1e-9);
    EXPECT_NEAR(distance, c.r, 1e-9);
  }
  // Without a hydrogen the distance alone decides and the angle stays -1.
  Three t(2.0, 180);
  std::strcpy(t.h.name, "c");
  double angle = 0, distance = 0;
  EXPECT_TRUE(isHbond(&t.a, &t.h, &angle, &distance, 4.0, 2.5));
  EXPECT_EQ(angle, -1);
  EXPECT_EQ(distance, 2.0);
}

TEST(HbondQualityTest, NoHydrogenGivesZeroAndALineGivesTwo) {
  Three t(2.25, 180);
  std::strcpy(t.h.name, "c");
  EXPECT_EQ(calc_hbond_ij(&t.h, &t.a, nullptr, nullptr, 0, 2.5), 0);
  // The acceptor has no bonded atoms: no centre, d = 9999, so the distance
  // factor vanishes; the angle is pi for a straight line.
  Three s(2.25, 180);
  double d = 0, angle = 0;
  EXPECT_NEAR(calc_hbond_ij(&s.h, &s.a, &d, &angle, 0, 2.5), 0, 1e-12);
  EXPECT_EQ(d, 9999);
  EXPECT_NEAR(angle, M_PI, 1e-9);
}

}  // namespace showchecks_test
