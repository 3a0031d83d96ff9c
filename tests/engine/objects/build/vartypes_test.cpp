// Fourier torsion types of Ace-Ala-NMe: fragment keys and their offset
// markers, generation by the relaxed scan (once per key pair) and the fit,
// the library store, listing and deletion commands, copies and rebuilds,
// the failures [865], [866], [867] (with the variables typed before it
// reset) and [868], a fragment above 10 atoms, and the vxff torsion
// energy with its derivatives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/forcefield/energy/covalent.h"  // S_NWTOTY
#include "engine/forcefield/energy/energy.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/topology.h"
#include "engine/objects/build/vartypes.h"
#include "engine/objects/model/objcopy.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/forcefield/energy/energyfixture.h"
#include "tests/engine/forcefield/energy/gradcheck.h"

namespace vartypes_test {

// The torsions the build leaves free and own, with the keys of their
// fragments from the MMFF94 types (ca 1, c 3, hc 5, o 7, n 10, hn 28).
struct Expected {
  const char* name;
  unsigned long long cd1, cd2;
};
const Expected kFree[] = {
    {"omg", 100280110ULL, 70103ULL},  // ca-n-c-ch3, hn beyond 185 degrees
    {"thb1", 5050501ULL, 3051001ULL},
    {"phi", 1050301ULL, 200280310ULL},
    {"psi", 100703ULL, 5011001ULL},
    {"thh3", 5050501ULL, 200280310ULL},
};

class VarTypesTest : public energyfixture::EnergyScriptTest {
protected:
  void SetUp() override {
    EnergyScriptTest::SetUp();
    if (HasFatalFailure()) return;
    run("build string \"se 0 acet ala cmet\" name=\"aan\"\nset type mmff a_*. charge\n");
    ASSERT_NE(sh->cuob, nullptr) << reported;
    setLogical("l_out", 1);
  }
  void TearDown() override {
    setNewTypeLimit(0);
    EnergyScriptTest::TearDown();
  }
  // The atom whose torsion variable has that name (the first one).
  static S_AT* torsion(const char* name) {
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (a->vk && !std::strcmp(a->vk->tName, name)) return a;
    ADD_FAILURE() << "no torsion " << name;
    return obFirstAtom(sh->cuob);
  }
  static void keysOf(S_AT* a, unsigned long long* cd1, unsigned long long* cd2) {
    S_AT* f[VT_FRAGMENT_MAX];
    int e1 = 0, e2 = 0;
    ASSERT_GT(torsionFragment(a, f, VT_FRAGMENT_MAX, &e1, &e2), 0) << a->vk->tName;
    ASSERT_EQ(torsionKeys(f, e1, e2, cd1, cd2), 1);
  }
  // Every variable of the real atoms free, so that vkcoat places each
  // atom from its own variables.
  static void freeEverything() {
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (!isVirtual(a)) a->vk->tMask |= 1, a->vk->aMask |= 1, a->vk->bMask |= 1;
    ASSERT_EQ(vkge(), 1);
  }
  static double effective(const S_VK* v) { return v->torsion + (v->tKind == 0 ? v->phaseBase->vk->torsion : 0); }
  // Turns x (a sibling of a0 in the tree) to degrees from a0 about their
  // bond atom's bond.
  static void setOffset(S_AT* x, S_AT* a0, double degrees) {
    ASSERT_EQ(x->vk->parent, a0->vk->parent);
    const double base = x->vk->tKind == 0 ? effective(x->vk->phaseBase->vk) : 0;
    x->vk->torsion = effective(a0->vk) + degrees * M_PI / 180 - base;
  }
  // mkvaty on the current object with the info lines on.
  int typeObject() {
    setLogical("l_info", 1);
    int r = 0;
    testing::internal::CaptureStderr();
    printed = shown([&] { return mkvaty(sh->cuob); }, &r);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    setLogical("l_info", 0);
    return r;
  }
  static size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) n++;
    return n;
  }
  // The listing line of a type's number, values and keys.
  static std::string line(int number, const S_NWTOTY& t) {
    char b[256];
    std::snprintf(b, sizeof b, "%5d%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f #%4s %4s %10llu%10llu\n",
                  number, t.a0, t.a[0], t.b[0], t.a[1], t.b[1], t.a[2], t.b[2], t.a[3], t.b[3], t.a[4], t.b[4], t.a[5],
                  t.b[5], t.residue, t.torsion, t.count[0], t.count[1]);
    return b;
  }
};

// ---- keys

TEST_F(VarTypesTest, FreeTorsionsHaveTheKeysOfTheirFragments) {
  for (const Expected& x : kFree) {
    unsigned long long cd1 = 0, cd2 = 0;
    keysOf(torsion(x.name), &cd1, &cd2);
    EXPECT_EQ(cd1, x.cd1) << x.name;
    EXPECT_EQ(cd2, x.cd2) << x.name;
  }
}

// The single extra atom of A1's side (hn of the omega fragment) marks the
// key by its offset from A0 about the bond: none within 5 degrees of
// trans.
TEST_F(VarTypesTest, SingleExtraAtomMarksTheKeyByItsOffset) {
  const struct {
    double degrees;
    unsigned long long marker;
  } cases[] = {{180, 0}, {176, 0}, {184, 0}, {190, 100000000ULL}, {170, 200000000ULL}, {90, 200000000ULL}, {270, 100000000ULL}};
  S_AT* f[VT_FRAGMENT_MAX];
  int e1 = 0, e2 = 0;
  ASSERT_EQ(torsionFragment(torsion("omg"), f, VT_FRAGMENT_MAX, &e1, &e2), 6);
  ASSERT_EQ(e1, 1);
  S_AT* hn = f[4];
  ASSERT_STREQ(hn->name, "hn");
  freeEverything();
  for (const auto& c : cases) {
    setOffset(hn, torsion("omg"), c.degrees);
    vkcoat();
    unsigned long long cd1 = 0, cd2 = 0;
    keysOf(torsion("omg"), &cd1, &cd2);
    EXPECT_EQ(cd1, 280110ULL + c.marker) << c.degrees;
    EXPECT_EQ(cd2, 70103ULL) << c.degrees;
  }
}

// Two extra atoms enter the key in the order of their offsets from A0:
// ha and cb of phi's fragment swap places in the mirror image.
TEST_F(VarTypesTest, TwoExtraAtomsEnterTheKeyByOffset) {
  S_AT* f[VT_FRAGMENT_MAX];
  int e1 = 0, e2 = 0;
  S_AT* c = torsion("phi");
  ASSERT_EQ(torsionFragment(c, f, VT_FRAGMENT_MAX, &e1, &e2), 7);
  ASSERT_EQ(e1, 2);
  S_AT* ha = std::strcmp(f[4]->name, "ha") ? f[5] : f[4];
  S_AT* cb = ha == f[4] ? f[5] : f[4];
  ASSERT_STREQ(ha->name, "ha");
  ASSERT_STREQ(cb->name, "cb");
  freeEverything();
  const struct {
    double ha, cb;
    unsigned long long cd1;
  } cases[] = {{120, 240, 1050301ULL}, {240, 120, 5010301ULL}, {10, 350, 1050301ULL}, {350, 10, 5010301ULL}};
  for (const auto& k : cases) {
    setOffset(ha, c, k.ha);
    setOffset(cb, c, k.cb);
    vkcoat();
    unsigned long long cd1 = 0, cd2 = 0;
    keysOf(c, &cd1, &cd2);
    EXPECT_EQ(cd1, k.cd1) << k.ha << " " << k.cb;
    EXPECT_EQ(cd2, 200280310ULL);
  }
}

// ---- fit

TEST(VarTypesFit, FoursRecoversTheSeriesAndDropsSmallCoefficients) {
  // e0, a1, b1, ..., a6, b6 of the sampled series; 0.009 is dropped and
  // 0.011 kept.
  const double series[13] = {1.5, 2.0, -0.5, 0.009, 0.011, -3.0, 0, 0, 0.25, -0.011, 0, 0, -0.009};
  const double kept[13] = {1.5, 2.0, -0.5, 0, 0.011, -3.0, 0, 0, 0.25, -0.011, 0, 0, 0};
  double e[31];
  for (int k = 0; k < 31; k++) {
    const double x = 2 * M_PI * k / 30;
    e[k] = series[0];
    for (int n = 1; n <= 6; n++) e[k] += series[2 * n - 1] * std::cos(n * x) + series[2 * n] * std::sin(n * x);
  }
  e[30] = 1e6;  // the point at 360 degrees is not used
  double out[13];
  EXPECT_EQ(fours(e, out), 1);
  for (int k = 0; k < 13; k++) EXPECT_NEAR(out[k], kept[k], 1e-12) << k;
}

// ---- generation and the library

TEST_F(VarTypesTest, GeneratesOneTypePerKeyPairAndStoresIt) {
  setNewTypeLimit(0);
  ASSERT_EQ(typeObject(), 1) << reported;
  for (const Expected& x : kFree)
    EXPECT_EQ(countOf(printed, std::string(" Info> generating new torsion type for ala ") + x.name + "\n"), 1u) << printed;
  EXPECT_EQ(countOf(printed, " Info> generating"), 5u) << printed;
  ASSERT_NE(sh->cuob->nwtoty, nullptr);
  for (int k = 0; k < 5; k++) {
    const S_NWTOTY& t = sh->cuob->nwtoty[k];
    EXPECT_NE(printed.find(line(k + 1, t)), std::string::npos) << k << printed;
    // The relaxed scan gives a torsion profile, fitted to a series.
    double size = 0;
    for (int n = 0; n < 6; n++) size += std::fabs(t.a[n]) + std::fabs(t.b[n]);
    EXPECT_GT(size, 0.1) << t.torsion;
    for (int n = 0; n < 6; n++) {
      EXPECT_TRUE(t.a[n] == 0 || std::fabs(t.a[n]) >= 0.01);
      EXPECT_TRUE(t.b[n] == 0 || std::fabs(t.b[n]) >= 0.01);
    }
  }
  // Every free own torsion points at the type of its keys; the others
  // are untouched or record 0 (names beginning with "tvt").
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    const S_VK* v = a->vk;
    if (!(v->tMask & 1) || v->tKind == 0) {
      EXPECT_EQ(v->nwty, nullptr) << v->tName;
    } else if (!std::strncmp(v->tName, "tvt", 3)) {
      EXPECT_EQ(v->nwty, &sh->nwtoty[0]) << v->tName;
    } else {
      ASSERT_NE(v->nwty, nullptr) << v->tName;
      unsigned long long cd1 = 0, cd2 = 0;
      keysOf(a, &cd1, &cd2);
      EXPECT_EQ(v->nwty->count[0], cd1);
      EXPECT_EQ(v->nwty->count[1], cd2);
      EXPECT_GE(v->nwty, sh->cuob->nwtoty);
      EXPECT_LT(v->nwty, sh->cuob->nwtoty + 5);
    }
  }
  // The omega type: a two-fold barrier with trans below cis.
  const S_NWTOTY* omega = torsion("omg")->vk->nwty;
  EXPECT_LT(omega->a[1], -1.0);
  EXPECT_GT(omega->a[0], 0.0);

  // Listing: the object's own types with the library count as number.
  const int n0 = sh->lastNwtoty;
  run("show variable type\n");
  EXPECT_EQ(countOf(printed, "\n"), 5u) << printed;
  EXPECT_NE(printed.find(line(n0, *omega)), std::string::npos) << printed;

  // Store: appended once each, listed with their library numbers.
  setLogical("l_info", 1);
  run("store variable type\n");
  EXPECT_EQ(sh->lastNwtoty, n0 + 5);
  std::string expect = " Info> 5 new vekff torsion types stored:\n";
  for (int k = n0 + 1; k <= n0 + 5; k++) expect += line(k, sh->nwtoty[k]);
  EXPECT_EQ(printed, expect);
  EXPECT_EQ(std::string(sh->nwtoty[n0 + 1].torsion), "omg");
  run("store variable type\n");
  EXPECT_EQ(printed, " Info> 0 new vekff torsion types stored:\n");
  EXPECT_EQ(sh->lastNwtoty, n0 + 5);
  setLogical("l_info", 0);

  // Typed again: every type comes from the library by its keys, nothing
  // is scanned, and the object keeps no types of its own.
  run("delete variable type\n");
  EXPECT_EQ(sh->cuob->nwtoty, nullptr);
  ASSERT_EQ(typeObject(), 1) << reported;
  EXPECT_EQ(countOf(printed, "generating"), 0u) << printed;
  EXPECT_EQ(sh->cuob->nwtoty, nullptr);
  for (const Expected& x : kFree) {
    const S_NWTOTY* t = torsion(x.name)->vk->nwty;
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t > sh->nwtoty + n0 && t <= sh->nwtoty + n0 + 5) << x.name;
    EXPECT_EQ(t->count[0], x.cd1);
    EXPECT_EQ(t->count[1], x.cd2);
  }
  run("show variable type\n");
  EXPECT_EQ(printed, "");
}

// Ace-Ala-Ala-NMe repeats fragments: one type is made per distinct key
// pair and every torsion of that pair points at it.
TEST_F(VarTypesTest, EqualKeysShareOneGeneratedType) {
  run("build string \"se 0 acet ala ala cmet\" name=\"aaan\"\nset type mmff a_*. charge\n");
  ASSERT_STREQ(sh->cuob->name, "aaan") << reported;
  std::map<std::pair<unsigned long long, unsigned long long>, std::vector<S_AT*>> byKeys;
  size_t typed = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    const S_VK* v = a->vk;
    if (!(v->tMask & 1) || v->tKind == 0 || !std::strncmp(v->tName, "tvt", 3)) continue;
    std::pair<unsigned long long, unsigned long long> k;
    keysOf(a, &k.first, &k.second);
    byKeys[k].push_back(a);
    typed++;
  }
  ASSERT_LT(byKeys.size(), typed);  // some fragments repeat
  ASSERT_EQ(typeObject(), 1) << reported;
  EXPECT_EQ(countOf(printed, " Info> generating"), byKeys.size()) << printed;
  std::vector<const S_NWTOTY*> seen;
  for (const auto& k : byKeys) {
    const S_NWTOTY* t = k.second[0]->vk->nwty;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count[0], k.first.first);
    EXPECT_EQ(t->count[1], k.first.second);
    for (S_AT* a : k.second) EXPECT_EQ(a->vk->nwty, t) << a->vk->tName;
    for (const S_NWTOTY* other : seen) EXPECT_NE(t, other);
    seen.push_back(t);
  }
}

// A copy of the object takes no pointer into the source's own types; a
// topology rebuild releases them and keeps the library types.
TEST_F(VarTypesTest, CopiesAndRebuildsDropTheOwnTypes) {
  ASSERT_EQ(typeObject(), 1) << reported;
  run("store variable type V_//phi\n");
  run("delete variable type\n");
  ASSERT_EQ(typeObject(), 1) << reported;
  S_OB* source = sh->cuob;
  const S_NWTOTY* phiType = torsion("phi")->vk->nwty;
  ASSERT_TRUE(isLibraryType(phiType));
  S_OB* copy = cpObject(source, nullptr, ~0u, "aancopy", 0, 0);
  ASSERT_NE(copy, nullptr) << reported;
  EXPECT_EQ(copy->nwtoty, nullptr);
  int own = 0, library = 0;
  for (S_AT* a = obFirstAtom(copy); a; a = a->next) {
    if (!a->vk->nwty) continue;
    EXPECT_TRUE(isLibraryType(a->vk->nwty)) << a->vk->tName;
    library += a->vk->nwty == phiType;
  }
  EXPECT_EQ(library, 1);
  ASSERT_EQ(vkzzob(source, 0), 1) << reported;
  EXPECT_EQ(source->nwtoty, nullptr);
  for (S_AT* a = obFirstAtom(source); a; a = a->next) own += a->vk->nwty && !isLibraryType(a->vk->nwty);
  EXPECT_EQ(own, 0);
  EXPECT_EQ(torsion("phi")->vk->nwty, phiType);
}

// The debug listing of a scan: the private copy's entries and the 31
// torsion values from 0 to 360 degrees.
TEST_F(VarTypesTest, DebugModeListsTheScan) {
  setLogical("l_bug", 1);
  const int r = typeObject();
  setLogical("l_bug", 0);
  ASSERT_EQ(r, 1) << reported;
  EXPECT_EQ(countOf(printed, "TORSION[omg]="), 31u);
  EXPECT_NE(printed.find("TORSION[omg]=0.000000\n"), std::string::npos);
  EXPECT_NE(printed.find("TORSION[omg]=6.283185\n"), std::string::npos);
  EXPECT_NE(printed.find("***EXTO "), std::string::npos);
  EXPECT_NE(printed.find("***EXBL "), std::string::npos);
  EXPECT_NE(printed.find("### 0 "), std::string::npos);
}

TEST_F(VarTypesTest, MuteGeneratesQuietly) {
  setLogical("l_info", 1);
  run("ffMethod = \"voza\"\nshow energy \"to\" mute\n");
  EXPECT_EQ(countOf(printed, "generating"), 0u) << printed;
  EXPECT_NE(sh->cuob->nwtoty, nullptr);
}

TEST_F(VarTypesTest, ScanGivesBackSettingsTermsAndCurrentObject) {
  run("minimizeMethod = \"conjugate\"\nvwMethod = \"soft\"\nmncalls = 7\ntolGrad = 0.5\ndrop = 3.\n"
      "");
  setLogical("l_updateLists", 1);
  setLogical("l_warn", 1);
  for (int t = 0; t < TM_FUNC; t++) sh->terms[t].active = t % 3 == 0;
  std::vector<unsigned char> terms;
  for (int t = 0; t < TM_FUNC; t++) terms.push_back(sh->terms[t].active);
  S_OB* ob = sh->cuob;
  ASSERT_EQ(typeObject(), 1) << reported;
  EXPECT_EQ(sh->cuob, ob);
  EXPECT_EQ(sh->rbob, ob);
  EXPECT_STREQ(settingWord("minimizeMethod", ""), "conjugate");
  EXPECT_STREQ(settingWord("vwMethod", ""), "soft");
  EXPECT_STREQ(settingWord("ffMethod", ""), "ecepp");
  EXPECT_EQ(settingInteger("mncalls", 0), 7);
  EXPECT_DOUBLE_EQ(settingReal("tolGrad", 0), 0.5);
  EXPECT_DOUBLE_EQ(settingReal("drop", 0), 3.0);
  EXPECT_TRUE(settingOn("l_updateLists"));
  EXPECT_TRUE(settingOn("l_warn"));
  for (int t = 0; t < TM_FUNC; t++) EXPECT_EQ(sh->terms[t].active, terms[static_cast<size_t>(t)]) << t;
}

// ---- failures

// A missing kind of MMFF94 parameters is read from the built-in texts.
TEST_F(VarTypesTest, MissingMmffParametersAreReadFirst) {
  const int bonds = sh->nbstyMmff;
  sh->nbstyMmff = 0;
  ASSERT_EQ(typeObject(), 1) << reported;
  EXPECT_EQ(sh->nbstyMmff, bonds);
  EXPECT_NE(sh->cuob->nwtoty, nullptr);
}

// A reader of the MMFF94 texts that fails (here: no angle table to read
// into) ends the typing before anything changed.
TEST_F(VarTypesTest, UnreadableMmffParametersFail) {
  const int angles = sh->nbbtyMmff;
  S_BBTY* table = sh->bbty;
  sh->nbbtyMmff = 0;
  sh->bbty = nullptr;
  const int r = typeObject();
  sh->bbty = table;
  sh->nbbtyMmff = angles;
  EXPECT_EQ(r, 0);
  EXPECT_NE(reported.find("[865] MMFF libraries are not loaded"), std::string::npos) << reported;
  EXPECT_EQ(sh->cuob->exbl, nullptr);
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) EXPECT_EQ(a->vk->nwty, nullptr);
}

TEST_F(VarTypesTest, EmptyLibraryFailsWithoutTyping) {
  const int n = sh->lastNwtoty;
  sh->lastNwtoty = 0;
  EXPECT_EQ(typeObject(), 0);
  sh->lastNwtoty = n;
  EXPECT_NE(reported.find("[866] vekff libraries not loaded"), std::string::npos) << reported;
  EXPECT_EQ(printed, "");
  EXPECT_NE(sh->cuob->exbl, nullptr);  // the lists were made first
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) EXPECT_EQ(a->vk->nwty, nullptr);
}

// A call that would generate one type too many fails; the variables it
// had typed with its own new types are left on record 0, not on records
// the call drops.
TEST_F(VarTypesTest, TooManyNewTypesResetsTheVariablesTypedBefore) {
  setNewTypeLimit(2);
  EXPECT_EQ(typeObject(), 0);
  EXPECT_NE(reported.find("[867]  Too many new torsion types"), std::string::npos) << reported;
  EXPECT_EQ(countOf(printed, "generating"), 3u) << printed;
  EXPECT_EQ(sh->cuob->nwtoty, nullptr);
  EXPECT_EQ(torsion("omg")->vk->nwty, &sh->nwtoty[0]);
  EXPECT_EQ(torsion("thb1")->vk->nwty, &sh->nwtoty[0]);
  EXPECT_EQ(torsion("phi")->vk->nwty, &sh->nwtoty[0]);
  EXPECT_EQ(torsion("psi")->vk->nwty, nullptr);  // not reached
}

TEST_F(VarTypesTest, FullLibraryStoresNoMore) {
  ASSERT_EQ(typeObject(), 1) << reported;
  const struct {
    int before, after;
    bool ok;
  } cases[] = {{499, 499, false}, {497, 499, false}, {494, 499, true}};
  for (const auto& c : cases) {
    sh->lastNwtoty = c.before;
    run("store variable type\n");
    EXPECT_EQ(sh->lastNwtoty, c.after) << c.before;
    EXPECT_EQ(reported.find("[868]  Max Number (500) of Torsion types exceeded") != std::string::npos, !c.ok)
        << c.before << reported;
  }
}

// The fragment of phi (A1 = ca) with four more atoms bonded to ca holds 11
// atoms: skipped with a warning, its torsion on record 0.
TEST_F(VarTypesTest, FragmentAboveTenAtomsIsSkippedWithAWarning) {
  S_AT* ca = torsion("phi")->vk->parent;
  std::vector<S_AT*> bonded;
  for (S_AT** b = ca->nb; *b; b++) bonded.push_back(*b);
  int added = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a && added < 4; a = a->next)
    if (!std::strncmp(a->name, "hh3", 3)) bonded.push_back(a), added++;
  ASSERT_EQ(added, 4);
  bonded.push_back(nullptr);
  S_AT** own = ca->nb;
  ca->nb = bonded.data();
  S_AT* f[VT_FRAGMENT_MAX];
  int e1 = 0, e2 = 0;
  EXPECT_EQ(torsionFragment(torsion("phi"), f, VT_FRAGMENT_MAX, &e1, &e2), -2);
  setLogical("l_warn", 1);
  const int r = typeObject();
  ca->nb = own;
  EXPECT_EQ(r, 1) << reported;
  EXPECT_NE(reported.find(" Warning> torsion phi of ala has a fragment of more than 10 atoms, no torsion type\n"),
            std::string::npos)
      << reported;
  EXPECT_EQ(countOf(printed, "generating new torsion type for ala phi"), 0u);
  EXPECT_EQ(torsion("phi")->vk->nwty, &sh->nwtoty[0]);
  EXPECT_NE(torsion("psi")->vk->nwty, nullptr);
}

TEST_F(VarTypesTest, ListingNeedsAnInternalCoordinateObject) {
  dtObject(sh->cuob, KF_simple);
  ASSERT_EQ(sh->cuob, nullptr);
  run("show variable type\n");
  EXPECT_NE(reported.find("[2764]"), std::string::npos) << reported;
}

// ---- deletion

TEST_F(VarTypesTest, DeleteReleasesTheSelectedAndEveryOwnType) {
  ASSERT_EQ(typeObject(), 1) << reported;
  run("store variable type V_//phi\n");
  const int n = sh->lastNwtoty;
  run("delete variable type\n");  // the array goes; phi's library record is re-found
  ASSERT_EQ(typeObject(), 1) << reported;
  EXPECT_EQ(countOf(printed, "generating"), 4u) << printed;
  EXPECT_EQ(torsion("phi")->vk->nwty, &sh->nwtoty[n]);
  // Only psi selected: psi loses its type, the other own types go with
  // the array; phi keeps its library record.
  run("delete variable type V_//psi\n");
  EXPECT_EQ(sh->cuob->nwtoty, nullptr);
  EXPECT_EQ(torsion("psi")->vk->nwty, nullptr);
  EXPECT_EQ(torsion("omg")->vk->nwty, nullptr);
  EXPECT_EQ(torsion("phi")->vk->nwty, &sh->nwtoty[n]);
}

// ---- the vxff torsion energy

TEST_F(VarTypesTest, VxffTorsionEnergyIsTheSeriesOfEveryTypedTorsion) {
  run("ffMethod = \"voza\"\nshow energy \"to\" mute\n");
  ASSERT_NE(sh->cuob->nwtoty, nullptr) << reported;
  double sum = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    const S_VK* v = a->vk;
    if (!v->nwty || !(v->tMask & 1) || (v->tMask & 4) || v->tKind == 0) continue;
    const S_NWTOTY& t = *v->nwty;
    double e = t.a0;
    for (int n = 1; n <= 6; n++) e += t.a[n - 1] * std::cos(n * v->torsion) + t.b[n - 1] * std::sin(n * v->torsion);
    sum += e;
  }
  EXPECT_NEAR(sh->terms[TM_TO].val, sum, 1e-6);
  EXPECT_GT(std::fabs(sum), 1.0);

  for (int t = 0; t < TM_FUNC; t++) sh->terms[t].active = t == TM_TO;
  ASSERT_EQ(opfuli(0, 0), 1) << reported;
  std::vector<gradcheck::Mismatch> bad = gradcheck::variableMismatches([] { return fugd(); });
  for (const gradcheck::Mismatch& m : bad) ADD_FAILURE() << m.what << ": " << m.analytic << " vs " << m.numeric;
  EXPECT_GT(sh->nvafe, 5);
}

}  // namespace vartypes_test
