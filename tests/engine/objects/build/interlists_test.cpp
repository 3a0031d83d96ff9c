// Tests of the bonded interaction lists: the entries and parameter keys of
// small molecules read from MOL2 and typed by setMMFFtypes against the
// comparison peer's MMFF94s types and terms (python3-rdkit, through tools/chem/peer_mmff_terms.py), the
// warnings and fallbacks of an untyped atom, molecules built in code for
// the selection, mode and ring rules, made-up parameters with their default
// angles and lengths, and the limit of 100 made-up records per call.
#include "engine/objects/build/interlists.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/forcefield/energy/atomcodes.h"
#include "engine/forcefield/energy/covalent.h"
#include "engine/forcefield/energy/libframe.h"  // for FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"
#include "engine/forcefield/energy/mmfftypes.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/objects/build/objnames.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // for cm_all, cm_mmff
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace interlists_test {

using seltree::Mol;
using seltree::Res;

class InterListsTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
    ASSERT_EQ(rdLibrary(nullptr, cm_all, FF_SIMPLE), 1);
    ASSERT_EQ(rdLibrary(nullptr, cm_mmff, FF_SIMPLE), 1);
    setFfMethod("mmff");
  }
  void TearDown() override {
    for (int k : {PT_MMFFBST, PT_MMFFBBT, PT_MMFFTOT}) parTextOverride(k, nullptr);
    ScriptTest::TearDown();
  }
  void setFfMethod(const char* word) {
    int type = 0;
    S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue("ffMethod", &type));
    ASSERT_EQ(type, WD_PREFERENCE);
    for (int i = 0; i < p->nItems; i++)
      if (!std::strcmp(p->items[i], word)) p->current = i;
  }
  // Reads the MMFF text k anew from text.
  void replaceText(int k, const char* text, int (*reader)(const char*, unsigned long long)) {
    parTextOverride(k, text);
    ASSERT_EQ(reader(nullptr, FF_SIMPLE), 1);
  }
  static void setType(S_AT* a, int mmffType) {
    int code = MMFFtoCD(mmffType);
    ASSERT_GE(code, 0) << mmffType;
    a->code = &sh->atomCodes[code];
  }
  // One residue of atoms a0, a1 ... with the MMFF types given, bonded as
  // listed (atom, atom, code).
  S_OB* molecule(const std::vector<int>& types, const std::vector<std::tuple<int, int, unsigned>>& bonds) {
    static const char* names[] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"};
    std::vector<const char*> atoms;
    for (size_t i = 0; i < types.size(); i++) atoms.push_back(names[i]);
    S_OB* ob = seltree::addObject("t", 1, {Mol{"m", {Res{"lig", 1, atoms, 1}}}});
    for (size_t i = 0; i < types.size(); i++) setType(seltree::atomAt(ob, static_cast<int>(i)), types[i]);
    for (const auto& b : bonds)
      seltree::bond(seltree::atomAt(ob, std::get<0>(b)), seltree::atomAt(ob, std::get<1>(b)), std::get<2>(b));
    return ob;
  }
  // Runs mkvali quietly; what it reported lands in reported.
  int lists(S_OB* ob, int slot = 0) {
    int r = -1;
    reported = testshell::errorsOf([&] { r = mkvali(ob, slot); });
    reported += testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
  }
};

template <class T>
std::vector<T> entries(const T* list) {
  std::vector<T> v;
  for (; list && list->a1; ++list) v.push_back(*list);
  return v;
}

// ---- against the peer

typedef std::vector<int> Tuple;

struct PeerTerms {
  std::vector<int> types;              // by atom, from 0
  std::map<Tuple, int> bonds, angles;  // atoms from 0 -> type index
  std::map<Tuple, int> torsions;
  std::set<int> oopCentres;
};

// Bonds and angles by their sorted ends, torsions in the direction whose
// first atom is the lower.
Tuple bondTuple(int i, int j) { return i < j ? Tuple{i, j} : Tuple{j, i}; }
Tuple angleTuple(int i, int j, int k) { return i < k ? Tuple{i, j, k} : Tuple{k, j, i}; }
Tuple torsionTuple(int i, int j, int k, int l) { return i < l ? Tuple{i, j, k, l} : Tuple{l, k, j, i}; }

PeerTerms peerTerms(const std::string& home, const std::string& mol2) {
  PeerTerms p;
  EXPECT_EQ(0, access("/usr/bin/python3", X_OK)) << "python3 is missing: install python3";
  std::string errors;
  std::string text = testshell::runIn(
      home, "/usr/bin/python3 '" + testsource::sourceDir() + "/tools/chem/peer_mmff_terms.py' '" + mol2 + "'",
      &errors);
  EXPECT_EQ("", errors) << "install python3-rdkit";
  std::istringstream lines(text);
  std::string kind;
  while (lines >> kind) {
    int v[5] = {0, 0, 0, 0, 0};
    if (kind == "atom") {
      lines >> v[0] >> v[1];
      p.types.push_back(v[1]);
    } else if (kind == "bond") {
      lines >> v[0] >> v[1] >> v[2];
      p.bonds[bondTuple(v[0] - 1, v[1] - 1)] = v[2];
    } else if (kind == "angle") {
      lines >> v[0] >> v[1] >> v[2] >> v[3];
      p.angles[angleTuple(v[0] - 1, v[1] - 1, v[2] - 1)] = v[3];
    } else if (kind == "torsion") {
      lines >> v[0] >> v[1] >> v[2] >> v[3] >> v[4];
      p.torsions[torsionTuple(v[0] - 1, v[1] - 1, v[2] - 1, v[3] - 1)] = v[4];
    } else if (kind == "oop") {
      lines >> v[0] >> v[1] >> v[2] >> v[3];
      p.oopCentres.insert(v[0] - 1);
    } else {
      ADD_FAILURE() << "peer: " << kind;
      break;
    }
  }
  EXPECT_FALSE(p.types.empty()) << mol2;
  return p;
}

// Keys of an angle, torsion or out-of-plane term with the peer's types:
// exact first, then the step-down keys a record may carry instead.
std::set<int> angleKeys(int at, int ti, int tj, int tk) {
  std::set<int> s = {mmffAngleKey(at, ti, tj, tk)};
  for (int c : {EQ_1, EQ_2, EQ_3}) s.insert(mmffAngleKey(at, mmffeq_[ti][c], tj, mmffeq_[tk][c]));
  return s;
}
std::set<int> torsionKeys(int tt, int ti, int tj, int tk, int tl) {
  const auto& q = mmffeq_;
  return {mmffTorsionKey(tt, ti, tj, tk, tl), mmffTorsionKey(tt, q[ti][EQ_1], tj, tk, q[tl][EQ_3]),
          mmffTorsionKey(tt, q[ti][EQ_3], tj, tk, q[tl][EQ_1]), mmffTorsionKey(tt, q[ti][EQ_3], tj, tk, q[tl][EQ_3])};
}
std::set<int> oopKeys(int centre, int a, int b, int c) {
  std::set<int> s = {mmffOopKey(a, centre, b, c)};
  for (int k : {EQ_1, EQ_2, EQ_3}) s.insert(mmffOopKey(mmffeq_[a][k], centre, mmffeq_[b][k], mmffeq_[c][k]));
  return s;
}

class PeerTermsTest : public InterListsTest, public testing::WithParamInterface<const char*> {};

// Every bond, angle, torsion and out-of-plane centre the peer sets up is
// listed once, and no other but torsions with zero barriers (for which the
// peer sets up no term); each entry's record carries the key made of the
// peer's types and type index (bonds exactly, the others exactly or one of
// their step-down keys), so no record was made up.
TEST_P(PeerTermsTest, EntriesAndKeysAgreeWithThePeer) {
  std::string mol2 = testsource::sourceDir() + "/tests/data/mol2/" + GetParam();
  PeerTerms peer = peerTerms(home, mol2);
  run(("read mol2 \"" + mol2 + "\"\n").c_str());
  S_OB* ob = sh->lastObject;
  ASSERT_NE(ob, nullptr);
  ASSERT_GT(setMMFFtypes(ob, nullptr, 0), 0);
  std::map<const S_AT*, int> index;
  int n = 0;
  for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next, n++) {
    index[a] = n;
    if (n < static_cast<int>(peer.types.size())) {
      EXPECT_EQ(mmffTypeOf(a), peer.types[static_cast<size_t>(n)]) << "typed otherwise: " << a->name;
    }
  }
  ASSERT_EQ(n, static_cast<int>(peer.types.size()));
  ASSERT_EQ(lists(ob), 1);
  EXPECT_EQ(reported, "");
  auto t = [&](const S_AT* a) { return peer.types[static_cast<size_t>(index[a])]; };

  std::map<Tuple, int> bonds, angles, torsions;
  for (const S_EXBL& e : entries(ob->exbl)) {
    Tuple k = bondTuple(index[e.a1], index[e.a2]);
    EXPECT_TRUE(bonds.emplace(k, e.ty).second) << "twice: bond " << e.a1->name << "-" << e.a2->name;
    auto p = peer.bonds.find(k);
    if (p == peer.bonds.end()) continue;
    EXPECT_EQ(sh->bsty[e.ty].key, mmffBondKey(p->second, t(e.a1), t(e.a2))) << e.a1->name << "-" << e.a2->name;
    EXPECT_LT(e.ty, sh->bstyEnd);
  }
  for (const S_EXAP& e : entries(ob->exap)) {
    Tuple k = angleTuple(index[e.a1], index[e.a2], index[e.a3]);
    EXPECT_TRUE(angles.emplace(k, e.ty).second) << "twice: angle at " << e.a2->name;
    auto p = peer.angles.find(k);
    if (p == peer.angles.end()) continue;
    EXPECT_EQ(angleKeys(p->second, t(e.a1), t(e.a2), t(e.a3)).count(sh->bbty[e.ty].nu), 1u)
        << e.a1->name << "-" << e.a2->name << "-" << e.a3->name << " angle type " << p->second;
    EXPECT_LT(e.ty, sh->bbtyEnd);
  }
  for (const S_EXTO& e : entries(ob->exto)) {
    Tuple k = torsionTuple(index[e.a1], index[e.a2], index[e.a3], index[e.a4]);
    EXPECT_TRUE(torsions.emplace(k, e.ty).second) << "twice: torsion " << e.a1->name << "-" << e.a4->name;
    auto p = peer.torsions.find(k);
    if (p == peer.torsions.end()) {
      // The peer sets up no term for a torsion whose barriers are all zero.
      const S_TOTY& r = sh->toty[e.ty];
      EXPECT_TRUE(r.t1 == 0 && r.t2 == 0 && r.t3 == 0)
          << "not the peer's: " << e.a1->name << "-" << e.a2->name << "-" << e.a3->name << "-" << e.a4->name;
      torsions.erase(k);
      continue;
    }
    EXPECT_EQ(torsionKeys(p->second, t(e.a1), t(e.a2), t(e.a3), t(e.a4)).count(sh->toty[e.ty].key), 1u)
        << e.a1->name << "-" << e.a2->name << "-" << e.a3->name << "-" << e.a4->name << " torsion type "
        << p->second;
  }
  std::set<int> centres;
  for (const S_EXOP& e : entries(ob->exop)) {
    EXPECT_TRUE(centres.insert(index[e.a1]).second);
    EXPECT_EQ(oopKeys(t(e.a1), t(e.a2), t(e.a3), t(e.a4)).count(sh->toty[e.ty].key), 1u) << e.a1->name;
    EXPECT_GE(e.ty, sh->totyOop);
  }
  auto keysOf = [](const std::map<Tuple, int>& m) {
    std::set<Tuple> s;
    for (const auto& kv : m) s.insert(kv.first);
    return s;
  };
  EXPECT_EQ(keysOf(bonds), keysOf(peer.bonds));
  EXPECT_EQ(keysOf(angles), keysOf(peer.angles));
  EXPECT_EQ(keysOf(torsions), keysOf(peer.torsions));
  EXPECT_EQ(centres, peer.oopCentres);
}

INSTANTIATE_TEST_SUITE_P(Molecules, PeerTermsTest,
                         testing::Values("ace_ala_nme.mol2", "ketone_rings.mol2", "pentyl_enal.mol2"));

// ---- one untyped atom

// Both amide nitrogens of Ace-Ala-NMe without MMFF type: the bond to each
// carbonyl carbon gets one made-up record, shared by the second; the angles
// at and through them and the out-of-plane terms at them have none. The
// torsions about the amide bonds fall back on the aromatic record; those
// about the nitrogen's bond to an sp3 carbon are left out.
TEST_F(InterListsTest, UntypedAtomsWarnAndFallBack) {
  std::string mol2 = testsource::sourceDir() + "/tests/data/mol2/ace_ala_nme.mol2";
  PeerTerms peer = peerTerms(home, mol2);
  run(("read mol2 \"" + mol2 + "\"\n").c_str());
  S_OB* ob = sh->lastObject;
  ASSERT_NE(ob, nullptr);
  std::vector<S_AT*> atoms;
  for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next) atoms.push_back(a);
  ASSERT_EQ(atoms.size(), peer.types.size());
  ASSERT_GT(setMMFFtypes(ob, nullptr, 0), 0);
  // Atoms 4 and 9 (from 1) are the nitrogens, 2 and 7 their carbonyl carbons.
  S_AT *n1 = atoms[3], *n2 = atoms[8], *c2 = atoms[1], *c3 = atoms[4];
  setType(n1, 0);
  setType(n2, 0);
  ASSERT_EQ(lists(ob), 1);
  std::string bondWarning = std::string(" Warning> [65] No bond stretching between ") + atst(c2) + " and " +
                            atst(n1) + " (3-0) Hint: set type mmff\n";
  EXPECT_NE(reported.find(bondWarning), std::string::npos) << reported;
  EXPECT_NE(reported.find(std::string(" Warning> [66] No bond bending for ") + atst(c2) + " ^ " + atst(c3) +
                          " Hint: set type mmff\n"),
            std::string::npos)
      << reported;
  EXPECT_NE(reported.find(std::string(" Warning> [68] No out-of-plane for ") + atst(n1) + " Hint: set type mmff\n"),
            std::string::npos)
      << reported;
  EXPECT_EQ(count(reported, "[68]"), 2u);
  // Per nitrogen 4 torsions about its amide bond and 6 about its bond to
  // an sp3 carbon; with the nitrogen at an end the wildcard serves.
  EXPECT_EQ(count(reported, " Warning> [67] No torsion for "), 2 * (4u + 6u)) << reported;

  std::map<std::pair<const S_AT*, const S_AT*>, int> bondTy;
  for (const S_EXBL& e : entries(ob->exbl)) bondTy[{e.a1 < e.a2 ? e.a1 : e.a2, e.a1 < e.a2 ? e.a2 : e.a1}] = e.ty;
  EXPECT_EQ(bondTy.size(), peer.bonds.size());
  auto tyOf = [&](const S_AT* a, const S_AT* b) { return bondTy[{a < b ? a : b, a < b ? b : a}]; };
  int made = tyOf(c2, n1);
  EXPECT_GE(made, sh->bstyEnd);
  EXPECT_EQ(tyOf(atoms[6], n2), made);  // the same key: found again
  EXPECT_EQ(sh->bsty[made].key, mmffBondKey(0, 3, 0));
  EXPECT_NEAR(sh->bsty[made].r0, 1.0 + 0.77 - 0.008, 1e-12);
  EXPECT_DOUBLE_EQ(sh->bsty[made].fc, 287.865);

  // Every angle stays, those without record on made ones.
  EXPECT_EQ(entries(ob->exap).size(), peer.angles.size());
  int aromatic = -1;
  for (int i = TO_EXTRA_END; i < sh->totyOop && aromatic < 0; i++)
    if (sh->toty[i].key == 44844) aromatic = i;
  ASSERT_GE(aromatic, 0);
  int aboutAmide = 0;
  for (const S_EXTO& e : entries(ob->exto)) {
    bool throughN = e.a2 == n1 || e.a3 == n1 || e.a2 == n2 || e.a3 == n2;
    if (!throughN) continue;
    bool amide = (e.a2 == c2 || e.a3 == c2 || e.a2 == atoms[6] || e.a3 == atoms[6]);
    EXPECT_TRUE(amide) << e.a1->name << "-" << e.a2->name << "-" << e.a3->name << "-" << e.a4->name;
    EXPECT_EQ(e.ty, aromatic);
    aboutAmide++;
  }
  EXPECT_EQ(aboutAmide, 2 * 4);  // (O, C) x (H, C) about each amide bond
  EXPECT_EQ(entries(ob->exop).size(), peer.oopCentres.size() - 2);
}

// ---- molecules built in code

TEST_F(InterListsTest, EmptyObjectGetsOnlyTerminators) {
  S_OB* ob = seltree::addObject("e", 1, {Mol{"m", {Res{"lig", 1, {}, 1}}}});
  ASSERT_EQ(lists(ob), 1);
  ASSERT_NE(ob->exbl, nullptr);
  ASSERT_NE(ob->exap, nullptr);
  ASSERT_NE(ob->exto, nullptr);
  ASSERT_NE(ob->exop, nullptr);
  EXPECT_EQ(ob->exbl->a1, nullptr);
  EXPECT_EQ(ob->exap->a1, nullptr);
  EXPECT_EQ(ob->exto->a1, nullptr);
  EXPECT_EQ(ob->exop->a1, nullptr);
  EXPECT_EQ(reported, "");
}

// Which atoms take part: slot 0 and the slot asked, never virtual atoms;
// without ffMethod "mmff" only interactions with an extra bond.
TEST_F(InterListsTest, ParticipantsAndMode) {
  struct Case {
    const char* what;
    int slot;
    uint32_t maskOfAtom[3];  // O, H, H
    bool virtualH;
    const char* method;
    size_t bonds, angles;
  } cases[] = {
      {"water", 0, {1, 1, 1}, false, "mmff", 2, 1},
      {"one H not present", 0, {1, 0, 1}, false, "mmff", 1, 0},
      {"slot 5 without one H", 5, {0x21, 0x21, 1}, false, "mmff", 1, 0},
      {"slot 5 bit without slot 0", 5, {0x21, 0x20, 0x21}, false, "mmff", 1, 0},
      {"virtual hydrogen", 0, {1, 1, 1}, true, "mmff", 1, 0},
      {"extra bonds only, none", 0, {1, 1, 1}, false, "ecepp", 0, 0},
  };
  for (const Case& c : cases) {
    S_OB* ob = molecule({70, 31, 31}, {{0, 1, 1}, {0, 2, 1}});
    for (int i = 0; i < 3; i++) seltree::atomAt(ob, i)->selMask = c.maskOfAtom[i];
    if (c.virtualH) seltree::atomAt(ob, 2)->code = sh->firstVirtualCode;
    setFfMethod(c.method);
    ASSERT_EQ(lists(ob, c.slot), 1) << c.what;
    EXPECT_EQ(entries(ob->exbl).size(), c.bonds) << c.what;
    EXPECT_EQ(entries(ob->exap).size(), c.angles) << c.what;
    EXPECT_TRUE(entries(ob->exto).empty()) << c.what;
    EXPECT_TRUE(entries(ob->exop).empty()) << c.what;
    EXPECT_EQ(reported, "") << c.what;
    dtObject(ob, KF_simple);
  }
}

// In an internal-coordinate object an extra bond brings in the
// interactions it takes part in, and only those.
TEST_F(InterListsTest, ExtraBondModeKeepsInteractionsOfTheExtraBond) {
  setFfMethod("ecepp");
  // c(3)=o(7), c-n(10) extra, n-h(28), n-ca(1).
  S_OB* ob = seltree::addObject("v", 0, {Mol{"m", {Res{"lig", 1, {"c", "o", "n", "h", "ca"}, 1}}}});
  int types[] = {3, 7, 10, 28, 1};
  for (int i = 0; i < 5; i++) setType(seltree::atomAt(ob, i), types[i]);
  S_AT *c = seltree::atomAt(ob, 0), *n = seltree::atomAt(ob, 2);
  seltree::bond(c, seltree::atomAt(ob, 1), 2);
  seltree::bond(c, n, 10);
  seltree::bond(n, seltree::atomAt(ob, 3), 1);
  seltree::bond(n, seltree::atomAt(ob, 4), 1);
  // Owned by the atoms' records: the object's deletion frees them.
  c->vk->c2 = NNEW0(S_AT*, 2);
  n->vk->c2 = NNEW0(S_AT*, 2);
  c->vk->c2[0] = n;
  n->vk->c2[0] = c;
  ASSERT_EQ(lists(ob), 1);
  EXPECT_EQ(entries(ob->exbl).size(), 1u);   // c-n
  EXPECT_EQ(entries(ob->exap).size(), 3u);   // o-c-n, c-n-h, c-n-ca
  EXPECT_EQ(entries(ob->exto).size(), 2u);   // o-c-n-h, o-c-n-ca
  EXPECT_EQ(entries(ob->exop).size(), 1u);   // at n; c has only two neighbours here
  EXPECT_EQ(entries(ob->exop)[0].a1, n);
  // The same molecule with every interaction.
  setFfMethod("mmff");
  ASSERT_EQ(lists(ob), 1);
  EXPECT_EQ(entries(ob->exbl).size(), 4u);
  EXPECT_EQ(entries(ob->exap).size(), 4u);
}

// Made-up angle records: the ring sizes' angles, then by the centre's
// coordination; th0 in degrees. Their constant is MMFF94's empirical
// rule, 1.75 Z(a) C(b) Z(c) / ((r1 + r2) th0^2) exp(-2 ((r1 - r2) /
// (r1 + r2))^2) md A/rad^2 over the bonds' rest lengths, 0.05 of it in
// three- and 0.85 in four-membered rings (a linear centre's th0 taken as
// 180); the constants below were worked out apart from the engine.
TEST_F(InterListsTest, MadeUpAnglesByRingAndCentre) {
  replaceText(PT_MMFFBBT, "* no angles\n", rd_bbty);
  struct Case {
    const char* what;
    std::vector<int> types;
    std::vector<std::tuple<int, int, unsigned>> bonds;
    int at;          // the angle type of every angle at atom 0
    double degrees;  // their th0
    std::map<std::pair<int, int>, double> ka;  // by the end types, lower first
  } cases[] = {
      {"cyclopropane", {22, 22, 22}, {{0, 1, 1}, {1, 2, 1}, {2, 0, 1}}, 3, 59.999, {{{22, 22}, 0.168198}}},
      {"cyclobutane", {20, 20, 20, 20}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 0, 1}}, 4, 89.999,
       {{{20, 20}, 1.248329}}},
      {"sp3 carbon", {1, 5, 5}, {{0, 1, 1}, {0, 2, 1}}, 0, 109.45, {{{5, 5}, 0.433754}}},
      {"sp2 carbon", {2, 5, 1}, {{0, 1, 1}, {0, 2, 1}}, 0, 120, {{{1, 5}, 0.523818}}},
      {"amine nitrogen, three single bonds", {8, 23, 23, 1}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}}, 0, 92,
       {{{23, 23}, 0.721352}, {{1, 23}, 1.000937}}},
      {"ether oxygen", {6, 1, 1}, {{0, 1, 1}, {0, 2, 1}}, 0, 120, {{{1, 1}, 1.169873}}},
      {"water", {70, 31, 31}, {{0, 1, 1}, {0, 2, 1}}, 0, 95, {{{31, 31}, 0.854599}}},
      {"linear carbon", {4, 4, 1}, {{0, 1, 3}, {0, 2, 1}}, 0, 179, {{{1, 4}, 0.413491}}},
  };
  for (const Case& c : cases) {
    S_OB* ob = molecule(c.types, c.bonds);
    ASSERT_EQ(lists(ob), 1) << c.what;
    S_AT* centre = seltree::atomAt(ob, 0);
    int seen = 0;
    for (const S_EXAP& e : entries(ob->exap)) {
      if (e.a2 != centre) continue;
      seen++;
      const S_BBTY& r = sh->bbty[e.ty];
      EXPECT_GE(e.ty, sh->bbtyEnd) << c.what;
      EXPECT_EQ(r.nu % 16, c.at) << c.what;
      EXPECT_NEAR(r.th0 / 0.017453292519943, c.degrees, 1e-9) << c.what;
      EXPECT_NEAR(r.cth0, std::cos(r.th0), 1e-12) << c.what;
      const int t1 = e.a1->code->mmffType, t3 = e.a3->code->mmffType;
      auto ka = c.ka.find({std::min(t1, t3), std::max(t1, t3)});
      ASSERT_NE(ka, c.ka.end()) << c.what << " " << t1 << " " << t3;
      EXPECT_NEAR(r.fc / 71.96568080495746, ka->second, 1e-6) << c.what << " " << t1 << " " << t3;
    }
    EXPECT_GT(seen, 0) << c.what;
    EXPECT_NE(reported.find(" Warning> [66] No bond bending for "), std::string::npos) << c.what;
    dtObject(ob, KF_simple);
  }
}

// A record of the table without a constant (the wildcard rows) lends its
// angle; the constant is the empirical rule's, as for a made-up record.
TEST_F(InterListsTest, WildcardRowsTakeTheEmpiricalConstant) {
  replaceText(PT_MMFFBBT, "bbtm 0 0 1 0 0.000 109.45\n", rd_bbty);
  S_OB* ob = molecule({1, 5, 5}, {{0, 1, 1}, {0, 2, 1}});
  ASSERT_EQ(lists(ob), 1);
  std::vector<S_EXAP> a = entries(ob->exap);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_GE(a[0].ty, sh->bbtyEnd);
  EXPECT_NEAR(sh->bbty[a[0].ty].th0 / 0.017453292519943, 109.45, 1e-9);
  EXPECT_NEAR(sh->bbty[a[0].ty].fc / 71.96568080495746, 0.433754, 1e-6);
  dtObject(ob, KF_simple);
}

// The step-down of angles: an eq1 or eq2 record serves as it is; a match
// of the wildcard level only lends its angle to a made-up record.
TEST_F(InterListsTest, AngleStepDown) {
  // 5-1-5 (type 0) at 110 degrees, and the wildcard 0-1-0 at 100.
  replaceText(PT_MMFFBBT, "bbtm 0 5 1 5 0.5 110.0\nbbtm 0 0 1 0 0.5 100.0\n", rd_bbty);
  struct Case {
    int hydrogen;      // type of both hydrogens on the sp3 carbon
    bool made;
    double degrees;
  } cases[] = {
      {5, false, 110},   // exact
      {36, false, 110},  // eq2 of 36 is 5
      {12, true, 100},   // eq3 only: the wildcard's angle on a new record
  };
  for (const Case& c : cases) {
    S_OB* ob = molecule({1, c.hydrogen, c.hydrogen}, {{0, 1, 1}, {0, 2, 1}});
    ASSERT_EQ(lists(ob), 1);
    std::vector<S_EXAP> a = entries(ob->exap);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].ty >= sh->bbtyEnd, c.made) << c.hydrogen;
    EXPECT_NEAR(sh->bbty[a[0].ty].th0 / 0.017453292519943, c.degrees, 1e-9) << c.hydrogen;
    EXPECT_EQ(reported.find("[66]") != std::string::npos, c.made) << reported;
    if (c.made) {
      EXPECT_EQ(sh->bbty[a[0].ty].nu, mmffAngleKey(0, c.hydrogen, 1, c.hydrogen));
    }
    dtObject(ob, KF_simple);
  }
}

// Torsions without a record: about an aromatic bond the 37-37-37-37 record
// serves, about a single bond between sp3 atoms the torsion is left out.
// A four-ring's torsions are of type 4, a five-ring's with an sp3 carbon
// of type 5.
TEST_F(InterListsTest, TorsionFallbackAndRingTypes) {
  replaceText(PT_MMFFTOT, "totm 0 37 37 37 37 0.0 7.0 0.0\n", rd_toty);
  S_OB* ob = molecule({5, 37, 37, 5, 5, 1, 1, 5},
                      {{0, 1, 1}, {1, 2, 4}, {2, 3, 1}, {4, 5, 1}, {5, 6, 1}, {6, 7, 1}});
  ASSERT_EQ(lists(ob), 1);
  std::vector<S_EXTO> t = entries(ob->exto);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].a2, seltree::atomAt(ob, 1));
  EXPECT_EQ(sh->toty[t[0].ty].key, 44844);
  EXPECT_EQ(count(reported, "[67]"), 2u) << reported;
  dtObject(ob, KF_simple);

  struct Ring {
    const char* what;
    std::vector<int> types;
    std::vector<std::tuple<int, int, unsigned>> bonds;
    int tt;
    size_t torsions;
  } rings[] = {
      {"cyclobutane", {20, 20, 20, 20}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 0, 1}}, 4, 4},
      {"cyclopentane", {1, 1, 1, 1, 1}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 0, 1}}, 5, 5},
  };
  for (const Ring& r : rings) {
    // Records for every ring torsion with the type expected, nothing else.
    char text[200];
    int t0 = r.types[0];
    std::snprintf(text, sizeof text, "totm %d %d %d %d %d 0.0 1.0 0.0\n", r.tt, t0, t0, t0, t0);
    replaceText(PT_MMFFTOT, text, rd_toty);
    S_OB* ring = molecule(r.types, r.bonds);
    ASSERT_EQ(lists(ring), 1) << r.what;
    std::vector<S_EXTO> rt = entries(ring->exto);
    EXPECT_EQ(rt.size(), r.torsions) << r.what << reported;
    for (const S_EXTO& e : rt) EXPECT_EQ(sh->toty[e.ty].key % 6, r.tt) << r.what;
    EXPECT_EQ(reported.find("[67]"), std::string::npos) << r.what << reported;
    dtObject(ring, KF_simple);
  }
}

// Default bond lengths by element classes, bond code and multiple-bond
// counts.
// Small rings' torsions without ring records take those of the type
// their bonds alone give; a five-membered ring's conjugated torsion
// prefers that type's records to the ring's all-wildcard one, but not to
// a ring record of its own types.
TEST_F(InterListsTest, SmallRingTorsionsFallBackOnTheirChainType) {
  // A five-ring 1-2-2-1-1 of single bonds: the torsion 1-2-2-1 about
  // a1-a2, between two types with multiple bonds, is conjugated (type 1 by
  // its bonds) and of the ring (type 5).
  const std::vector<int> ring5 = {1, 2, 2, 1, 1};
  const std::vector<std::tuple<int, int, unsigned>> ring5Bonds = {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 0, 1}};
  struct Case {
    const char* what;
    std::vector<int> types;
    std::vector<std::tuple<int, int, unsigned>> bonds;
    const char* records;
    int a, b;        // the central bond of the torsion looked at
    int tt;          // the type index of its record
    double v2;       // and the record's V2
  } cases[] = {
      {"cyclobutane, chain record only", {20, 20, 20, 20}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 0, 1}},
       "totm 0 20 20 20 20 0.0 2.0 0.0\n", 1, 2, 0, 2.0},
      {"cyclopentane, chain record only", {1, 1, 1, 1, 1}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 0, 1}},
       "totm 0 0 1 1 0 0.0 2.0 0.0\n", 1, 2, 0, 2.0},
      {"conjugated, chain record over the ring wildcard", ring5, ring5Bonds,
       "totm 5 0 2 2 0 0.0 9.0 0.0\ntotm 1 0 2 2 0 0.0 3.0 0.0\n", 1, 2, 1, 3.0},
      {"conjugated, its own ring record first", ring5, ring5Bonds,
       "totm 5 1 2 2 1 0.0 5.0 0.0\ntotm 1 0 2 2 0 0.0 3.0 0.0\n", 1, 2, 5, 5.0},
      {"conjugated, ring wildcard alone", ring5, ring5Bonds, "totm 5 0 2 2 0 0.0 9.0 0.0\n", 1, 2, 1, 0.0},
  };
  for (const Case& c : cases) {
    replaceText(PT_MMFFTOT, c.records, rd_toty);
    S_OB* ob = molecule(c.types, c.bonds);
    ASSERT_EQ(lists(ob), 1) << c.what;
    const S_AT *a = seltree::atomAt(ob, c.a), *b = seltree::atomAt(ob, c.b);
    int seen = 0;
    for (const S_EXTO& e : entries(ob->exto)) {
      if (!((e.a2 == a && e.a3 == b) || (e.a2 == b && e.a3 == a))) continue;
      seen++;
      EXPECT_EQ(sh->toty[e.ty].key % 6, c.tt) << c.what;
      EXPECT_DOUBLE_EQ(2 * sh->toty[e.ty].t2, c.v2) << c.what;
    }
    // The last case's torsion has no record: about a single bond between
    // types with multiple bonds it takes the aromatic default, absent here.
    EXPECT_EQ(seen, c.v2 == 0.0 ? 0 : 1) << c.what << reported;
    dtObject(ob, KF_simple);
  }
}

// Bonds coded aromatic between types that are not both aromatic are read
// as a Kekule form: in a quinoid ring (para-quinodimethane, exocyclic
// double bonds at a0 and a3) the bonds next to a0 and a3 are single,
// between types with multiple bonds (bond type 1), and a1=a2, a4=a5
// double (type 0). An atom of a type without multiple bonds (an sp3
// nitrogen) leaves its bonds aromatic.
TEST_F(InterListsTest, AromaticCodesBetweenNonAromaticTypesReadAsKekule) {
  struct Case {
    const char* what;
    std::vector<int> types;
    std::vector<std::pair<int, int>> single, notSingle;  // ring bonds by their bond type
  } cases[] = {
      {"quinoid", {2, 2, 2, 2, 2, 2, 2, 2}, {{0, 1}, {2, 3}, {3, 4}, {5, 0}}, {{1, 2}, {4, 5}}},
      {"sp3 nitrogen in the ring", {2, 2, 2, 2, 8, 2, 2, 2}, {{0, 1}, {2, 3}}, {{1, 2}, {3, 4}, {4, 5}, {5, 0}}},
  };
  for (const Case& c : cases) {
    S_OB* ob = molecule(c.types, {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 0, 4}, {0, 6, 2}, {3, 7, 2}});
    ASSERT_EQ(lists(ob), 1) << c.what;
    auto classOf = [&](int i, int j) {
      const S_AT *a = seltree::atomAt(ob, i), *b = seltree::atomAt(ob, j);
      for (const S_EXBL& e : entries(ob->exbl))
        if ((e.a1 == a && e.a2 == b) || (e.a1 == b && e.a2 == a)) return sh->bsty[e.ty].key % 4;
      return -1;
    };
    for (const auto& b : c.single) EXPECT_EQ(classOf(b.first, b.second), 1) << c.what << " " << b.first << b.second;
    for (const auto& b : c.notSingle) EXPECT_EQ(classOf(b.first, b.second), 0) << c.what << " " << b.first << b.second;
    dtObject(ob, KF_simple);
  }
}

TEST_F(InterListsTest, DefaultBondStretching) {
  struct Case {
    int t1, t2, code;
    double r0;
  } cases[] = {
      {1, 1, 1, 0.77 + 0.77 - 0.008},            // no multiple bonds
      {2, 1, 1, 0.77 + 0.77 - 0.008 - 0.03},     // one side with a double bond
      {4, 1, 1, 0.77 + 0.77 - 0.008 - 0.08},     // one side with a triple bond
      {2, 2, 2, 0.77 + 0.77 - 0.008 - 0.2},      // double
      {4, 42, 3, 0.77 + 0.72 - 0.008 - 0.34},    // triple
      {10, 10, 1, 0.72 + 0.72 - 0.008 - 0.15},   // multiple-bond counts 1 x 1
      {3, 10, 1, 0.77 + 0.72 - 0.008 - 0.08},    // 2 x 1
      {37, 37, 4, 0.77 + 0.77 - 0.008 - 0.15},   // aromatic, 2 x 2: the code's case
      {37, 40, 4, 0.77 + 0.72 - 0.008 - 0.08},   // aromatic with a lone pair in the ring
      {12, 0, 1, 0.92 + 1.0 - 0.008},            // chlorine and an unknown class
  };
  for (const Case& c : cases) {
    S_BSTY r{};
    fndlbsty(c.t1, c.t2, c.code, &r);
    EXPECT_NEAR(r.r0, c.r0, 1e-12) << c.t1 << "-" << c.t2;
    EXPECT_DOUBLE_EQ(r.fc, 287.865);
  }
}

TEST_F(InterListsTest, StepDownTypes) {
  struct Case {
    int type, level, result;
  } cases[] = {{37, 0, 37}, {37, 2, 37}, {37, 3, 2}, {37, 4, 1}, {37, 5, 0}, {70, 5, 70},
               {27, 3, 28}, {37, 6, 0}, {0, 3, 0},  {100, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(genMMFFtype(c.type, c.level), c.result) << c.type << " " << c.level;
}

// With no bond or angle records at all, 110 three-atom molecules of
// different types need more than 100 made-up records of each kind: the
// rest of their entries are left out, each limit said once, and every
// listed entry points at a record with its own key. The end atoms' types
// step down to themselves, so no made-up record serves another angle.
TEST_F(InterListsTest, HundredMadeUpRecordsPerCall) {
  replaceText(PT_MMFFBST, "* none\n", rd_bsty);
  replaceText(PT_MMFFBBT, "* none\n", rd_bbty);
  setLogical("l_warn", 0);
  std::vector<int> centres, ends;
  for (int t = 1; t < 100; t++) {
    if (MMFFtoCD(t) <= 0) continue;
    centres.push_back(t);
    if (mmffeq_[t][EQ_1] == t && mmffeq_[t][EQ_2] == t) ends.push_back(t);
  }
  ASSERT_GE(centres.size() * ends.size(), 110u);
  std::vector<const char*> names;
  for (int k = 0; k < 110; k++)
    for (const char* n : {"c", "x", "y"}) names.push_back(n);
  S_OB* ob = seltree::addObject("big", 1, {Mol{"m", {Res{"lig", 1, names, 1}}}});
  std::set<int> bondKeys, angleKeys;
  for (int k = 0; k < 110; k++) {
    int centre = centres[static_cast<size_t>(k) % centres.size()];
    int end = ends[static_cast<size_t>(k) / centres.size()];
    S_AT* c = seltree::atomAt(ob, 3 * k);
    S_AT* x = seltree::atomAt(ob, 3 * k + 1);
    S_AT* y = seltree::atomAt(ob, 3 * k + 2);
    setType(c, centre);
    setType(x, end);
    setType(y, end);
    seltree::bond(c, x, 2);
    seltree::bond(c, y, 2);
    bondKeys.insert(mmffBondKey(0, centre, end));
    angleKeys.insert(mmffAngleKey(0, end, centre, end));
  }
  ASSERT_GT(bondKeys.size(), 100u);
  ASSERT_GT(angleKeys.size(), 100u);
  ASSERT_EQ(lists(ob), 1);
  EXPECT_EQ(count(reported, "[870] Too many extra bond stretching types"), 1u) << reported;
  EXPECT_EQ(count(reported, "[871] Too many extra bond bending types"), 1u) << reported;
  std::vector<S_EXBL> b = entries(ob->exbl);
  std::vector<S_EXAP> a = entries(ob->exap);
  EXPECT_LT(b.size(), 220u);
  std::set<int> records;
  for (const S_EXBL& e : b) {
    ASSERT_GE(e.ty, sh->nbsty);
    ASSERT_LT(e.ty, sh->bstyEnd + 100);
    records.insert(e.ty);
    EXPECT_EQ(sh->bsty[e.ty].key, mmffBondKey(0, mmffTypeOf(e.a1), mmffTypeOf(e.a2)));
  }
  EXPECT_EQ(records.size(), 100u);
  records.clear();
  for (const S_EXAP& e : a) {
    ASSERT_GE(e.ty, sh->nbbty);
    ASSERT_LT(e.ty, sh->bbtyEnd + 100);
    records.insert(e.ty);
    EXPECT_EQ(sh->bbty[e.ty].nu, mmffAngleKey(0, mmffTypeOf(e.a1), mmffTypeOf(e.a2), mmffTypeOf(e.a3)));
  }
  EXPECT_EQ(records.size(), 100u);
  EXPECT_EQ(a.size(), 100u);  // every molecule's angle has a key of its own
  // The next call starts over with room for 100 again.
  ASSERT_EQ(lists(ob), 1);
  EXPECT_EQ(entries(ob->exbl).size(), b.size());
}

// Out of memory at each allocation of a call: the record or list named,
// failure, no lists left. Four atoms bonded each to each have more bonds
// than the bond list starts with, so it grows.
TEST_F(InterListsTest, OutOfMemoryFreesTheLists) {
  setLogical("l_warn", 0);
  S_OB* ob = molecule({1, 1, 1, 1}, {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {1, 2, 1}, {1, 3, 1}, {2, 3, 1}});
  ASSERT_EQ(lists(ob), 1);
  ASSERT_EQ(entries(ob->exbl).size(), 6u);
  struct Case {
    int failing;  // the allocation of the call that fails, from 1
    const char* named;
  } cases[] = {{1, "S_EXBL"}, {2, "S_EXAP"}, {3, "S_EXTO"}, {4, "S_EXOP"},
               {5, "sh->bsty"}, {6, "sh->bbty"}, {7, "pob->exbl"}};
  for (const Case& c : cases) {
    vkAllocFailAfter(c.failing);
    int r = lists(ob);
    vkAllocFailAfter(0);
    EXPECT_EQ(r, 0) << c.named;
    EXPECT_NE(reported.find("*** NO MORE MEMORY, COMMAND FAILED ***"), std::string::npos) << reported;
    EXPECT_NE(reported.find(c.named), std::string::npos) << reported;
    EXPECT_EQ(ob->exbl, nullptr);
    EXPECT_EQ(ob->exap, nullptr);
    EXPECT_EQ(ob->exto, nullptr);
    EXPECT_EQ(ob->exop, nullptr);
  }
  // The tables kept their records: the next call builds the same lists.
  ASSERT_EQ(lists(ob), 1);
  EXPECT_EQ(entries(ob->exbl).size(), 6u);
}

// The debugging line closing a call.
TEST_F(InterListsTest, CountsLineWithDebugging) {
  setLogical("l_bug", 1);
  S_OB* ob = molecule({70, 31, 31}, {{0, 1, 1}, {0, 2, 1}});
  ASSERT_EQ(lists(ob), 1);
  setLogical("l_bug", 0);
  EXPECT_NE(printed.find(" mkvali> 2 bond stretching 1 bond bending 0 torsion and 0 out-of plane interactions found\n"),
            std::string::npos)
      << printed;
}

}  // namespace interlists_test
