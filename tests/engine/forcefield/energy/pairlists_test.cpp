// The interaction lists (mksfli) and the cube grid: every list of a built
// peptide with charge groups and of ubiquitin (python3-prody-tests, atoms
// given records of their own) against a brute-force enumeration of all
// pairs under the same rules, in the plain and the generalized-Born modes;
// the terms that decide which lists exist, hydrogen bonds, transparent
// molecules, restraint marks, the grid-term maps, region regrowth in a
// dense cluster, the debugging listing; and the cube's capacity, oriented
// grid with its gap, sparse bypass and failures.
#include "engine/forcefield/energy/pairlists.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/forcefield/energy/cube.h"
#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/gridterms.h"
#include "engine/forcefield/energy/nbtypes.h"
#include "engine/objects/build/topology.h"  // mkhali
#include "engine/objects/commands/minimizecmd.h"  // ML_TRANSPARENT_FLAG
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/objloops.h"  // vknolb
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/model/seltree.h"

namespace pairlists_test {

using seltree::Mol;
using seltree::Res;
using testshell::drain;

const char* kUbiquitin = "/usr/lib/python3/dist-packages/prody/tests/datafiles/pdb1ubi.pdb";

using AtomSet = std::set<const S_AT*>;
struct Lists {
  std::map<const S_AT*, AtomSet> vw, el, hb, l14;
};

// The atoms of runs (first, last) along the chain; a run that does not
// reach its last atom fails the test.
AtomSet runsOf(const void* head) {
  AtomSet s;
  for (void* const* r = static_cast<void* const*>(head); r && r[0]; r += 2) {
    const S_AT* j = static_cast<const S_AT*>(r[0]);
    for (int guard = 0; j && guard < 1000000; j = j->next, ++guard) {
      EXPECT_TRUE(s.insert(j).second) << "partner listed twice: " << j->name;
      if (j == r[1]) break;
    }
    EXPECT_EQ(j, r[1]) << "a run that does not reach its end";
  }
  return s;
}

AtomSet arrayOf(const void* head) {
  AtomSet s;
  for (S_AT* const* q = static_cast<S_AT* const*>(head); q && *q; ++q) EXPECT_TRUE(s.insert(*q).second);
  return s;
}

std::vector<S_AT*> atomsOf(const S_OB* ob) {
  std::vector<S_AT*> v;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->vk) v.push_back(a);
  return v;
}

Lists built(const S_OB* ob) {
  Lists l;
  for (S_AT* a : atomsOf(ob)) {
    if (AtomSet s = runsOf(a->vk->vwList); !s.empty()) l.vw[a] = s;
    if (AtomSet s = runsOf(a->vk->elList); !s.empty()) l.el[a] = s;
    if (AtomSet s = arrayOf(a->vk->hbList); !s.empty()) l.hb[a] = s;
    if (AtomSet s = arrayOf(a->vk->list14); !s.empty()) l.l14[a] = s;
  }
  return l;
}

bool inList(S_AT* const* list, const S_AT* a) {
  for (; list && *list; ++list)
    if (*list == a) return true;
  return false;
}

double dist2(const S_AT* a, const S_AT* b) {
  const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return dx * dx + dy * dy + dz * dz;
}

// The rules of the lists restated over all pairs (hydrogen bonds off).
struct Rules {
  bool vw = true, l14 = true, el = true, mf = false, allPairs = false;
  double rc = 7.5;
  int a = 0, b = 0;
};

Lists expected(const S_OB* ob, const Rules& r) {
  Lists l;
  const std::vector<S_AT*> all = atomsOf(ob);
  const double rc2 = r.rc * r.rc;
  std::map<const S_AT*, std::vector<const S_AT*>> groups;
  for (const S_AT* a : all)
    if (a->vk->auxLink) groups[a->vk->auxLink].push_back(a);
  auto groupsNear = [&](const S_AT* g, const S_AT* h) {
    for (const S_AT* u : groups[g])
      for (const S_AT* w : groups[h])
        if (!isVirtual(u) && !isVirtual(w) && dist2(u, w) < rc2) return true;
    return false;
  };
  const uint32_t ba = 1u << r.a, bb = 1u << r.b;
  for (const S_AT* i : all) {
    const uint32_t partners = ((i->selMask & ba) ? bb : 0) | ((i->selMask & bb) ? ba : 0);
    if (isVirtual(i) || !(i->selMask & 1u) || !partners) continue;
    if (!r.allPairs && sh->rbli && i->vk->varEntry == &sh->rbli[0]) continue;
    const S_AT* gi = i->vk->auxLink;
    const bool qi = i->vk->chargeCopy != 0;
    for (const S_AT* j : all) {
      if (j->vk->scratchIndex >= i->vk->scratchIndex || isVirtual(j)) continue;
      if (!(j->selMask & 1u) || !(j->selMask & partners)) continue;
      const bool sameBlock = i->vk->varEntry && i->vk->varEntry == j->vk->varEntry;
      const bool excluded = j->vk->parent == i || i->vk->parent == j || inList(i->vk->c2, j) || inList(i->vk->ex13, j);
      const S_AT* gj = j->vk->auxLink;
      const bool charged = qi && j->vk->chargeCopy != 0;
      if (r.el && gi && gj && charged && groupsNear(gi, gj) && (r.allPairs || (!sameBlock && !excluded)))
        l.el[i].insert(j);
      if (!(dist2(i, j) < rc2) || (sameBlock && !r.allPairs)) continue;
      const bool byAtom = r.el && (!gi || !gj) && charged;
      if (r.allPairs && byAtom) l.el[i].insert(j);
      if (r.allPairs && sameBlock) continue;
      if (excluded) continue;
      if (!r.allPairs && byAtom) l.el[i].insert(j);
      const S_ML *mi = i->re->ml, *mj = j->re->ml;
      const bool transparent = mi != mj && (mi->flags & ML_TRANSPARENT_FLAG) && (mj->flags & ML_TRANSPARENT_FLAG);
      if (!transparent && inList(i->vk->ex14, j)) {
        if (r.l14) l.l14[i].insert(j);
        continue;
      }
      if (r.vw && (!transparent || r.mf)) l.vw[i].insert(j);
    }
  }
  return l;
}

std::string names(const AtomSet& s) {
  std::string t;
  for (const S_AT* a : s) t += std::string(" ") + a->name + "/" + std::to_string(a->re->number);
  return t;
}

// Every atom's list of one kind as expected; at most a few differences
// are reported.
void compare(const char* kind, const std::map<const S_AT*, AtomSet>& got,
             const std::map<const S_AT*, AtomSet>& want, const std::string& label) {
  int shown = 0;
  std::set<const S_AT*> keys;
  for (const auto& g : got) keys.insert(g.first);
  for (const auto& w : want) keys.insert(w.first);
  for (const S_AT* a : keys) {
    auto g = got.find(a), w = want.find(a);
    const AtomSet none;
    const AtomSet& gs = g == got.end() ? none : g->second;
    const AtomSet& ws = w == want.end() ? none : w->second;
    if (gs != ws && shown++ < 3)
      ADD_FAILURE() << label << " " << kind << " of " << a->name << "/" << a->re->number << ": got" << names(gs)
                    << "; expected" << names(ws);
  }
}

size_t pairs(const std::map<const S_AT*, AtomSet>& m) {
  size_t n = 0;
  for (const auto& e : m) n += e.second.size();
  return n;
}

void compareAll(const S_OB* ob, const Rules& r, const std::string& label) {
  const Lists g = built(ob), w = expected(ob, r);
  compare("vwli", g.vw, w.vw, label);
  compare("elli", g.el, w.el, label);
  compare("14li", g.l14, w.l14, label);
  EXPECT_TRUE(g.hb.empty()) << label;
}

// The sequence numbers are a permutation of 0 .. n - 1.
void expectPermutation(const S_OB* ob) {
  const std::vector<S_AT*> all = atomsOf(ob);
  std::vector<int> seen(all.size(), 0);
  for (const S_AT* a : all) {
    ASSERT_GE(a->vk->scratchIndex, 0);
    ASSERT_LT(a->vk->scratchIndex, static_cast<intptr_t>(all.size()));
    ++seen[static_cast<size_t>(a->vk->scratchIndex)];
  }
  for (int s : seen) ASSERT_EQ(s, 1);
}

// Every list head and every word read lies in the shell's buffer (or is
// the shared empty list).
void expectInBuffer(const S_OB* ob) {
  void** lo = sh->sfliBuffer;
  void** hi = lo + sh->sfliWords;
  auto inside = [&](const void* head) {
    if (head == sfliEmpty) return;
    void* const* p = static_cast<void* const*>(head);
    ASSERT_TRUE(p >= lo && p < hi);
    while (*p) {
      ++p;
      ASSERT_TRUE(p < hi);
    }
  };
  for (const S_AT* a : atomsOf(ob)) {
    inside(a->vk->vwList);
    inside(a->vk->elList);
    inside(a->vk->hbList);
    inside(a->vk->list14);
  }
}

class PairListsTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(vknolb(1, 0), 0);
    terms("vw,14,hb,el,to,ss");
    choose("ffMethod", "ecepp");
    choose("electroMethod", "distance dependent");
  }
  void TearDown() override {
    if (sh) {
      freeSfli();
      for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
        if (own.count(ob))
          for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->vk = nullptr;
      sh->bornupd = 1;
    }
    BuildScriptTest::TearDown();
  }
  void terms(const char* t) { setEnergyTerms(t, TERMS_RESET); }
  void choose(const char* preference, const char* word) {
    run((std::string(preference) + " = \"" + word + "\"\n").c_str());
    ASSERT_EQ(reported, "") << preference;
  }
  void setReal(const char* name, double value) {
    int type = 0;
    S_VADB* r = static_cast<S_VADB*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_REAL) << name;
    r->value = value;
  }
  S_OB* peptide(const char* sequence, const char* name = "p") {
    run((std::string("build string \"") + sequence + "\" name=\"" + name + "\"\n").c_str());
    EXPECT_NE(sh->cuob, nullptr) << reported;
    // The 1-3 and 1-4 partners, as the energy set-up makes them.
    if (sh->cuob) {
      EXPECT_EQ(mkhali(sh->cuob), 1);
    }
    return sh->cuob;
  }
  // mksfli with what it reported.
  int lists(int a = 0, int b = 0, unsigned long long options = 0) {
    drain(err);
    drain(out);
    int r = 0;
    testing::internal::CaptureStderr();
    r = mksfli(a, b, options);
    reported = testing::internal::GetCapturedStderr() + drain(err);
    printed = drain(out);
    return r;
  }
  int grid(const S_OB* ob, float edge, S_CUBE* g) {
    drain(err);
    testing::internal::CaptureStderr();
    const int r = cubeGrid(ob, edge, g);
    reported = testing::internal::GetCapturedStderr() + drain(err);
    return r;
  }
  // Every atom the object holds is in the cell cubeCell names for it.
  void expectAtomsInTheirCells(const S_OB* ob, const S_CUBE& g) {
    long long total = 0;
    const long long cells = static_cast<long long>(g.n[0]) * g.n[1] * g.n[2];
    for (long long c = 0; c < cells; ++c) total += cubeCount(g.cells + c * g.natcb);
    long long atoms = 0;
    for (const S_AT* a = obFirstAtom(ob); a; a = a->next, ++atoms) {
      const double p[3] = {a->x, a->y, a->z};
      void* const* cell = g.cells + cubeCell(g, p, nullptr) * g.natcb;
      bool found = false;
      for (long long k = 1; k <= cubeCount(cell); ++k) found |= cell[k] == a;
      EXPECT_TRUE(found) << a->name;
    }
    EXPECT_EQ(total, atoms);
  }
  // An object of one residue with one atom per point, no bonds, every atom
  // its own record (kind 0) with no tree parent.
  S_OB* points(const std::vector<std::array<double, 3>>& p, const char* name = "pts") {
    std::vector<const char*> atomNames(p.size(), "c");
    S_OB* ob = seltree::addObject(name, 0, {Mol{"m", {Res{"xxx", 1, atomNames, 13}}}});
    S_AT* a = obFirstAtom(ob);
    for (const auto& q : p) {
      a->x = q[0], a->y = q[1], a->z = q[2];
      a->vk->parent = nullptr;
      a = a->next;
    }
    return ob;
  }
  // Takes scratch space so that about `left` bytes stay free in the main
  // area; the block to release.
  void* leaveScratch(long long left) {
    const long long room = sh->BufferSpace - (sh->scratchTop - sh->scratch) - 64;
    return banew(static_cast<size_t>(room - left));
  }
  // Gives ubiquitin's atoms records of their own: bonded partners as extra
  // bonds, 1-3 and 1-4 partners from the bonds, charges in a pattern with
  // zeros, and the residues of even number as charge groups.
  S_OB* ubiquitin() {
    if (access(kUbiquitin, R_OK) != 0) {
      ADD_FAILURE() << kUbiquitin << " is missing: install the Debian package python3-prody-tests";
      return nullptr;
    }
    run((std::string("read pdb \"") + kUbiquitin + "\" mute\n").c_str());
    S_OB* ob = sh->cuob;
    EXPECT_NE(ob, nullptr) << reported;
    if (!ob) return nullptr;
    own.insert(ob);
    std::vector<S_AT*> all;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) all.push_back(a);
    records.assign(all.size(), S_VK{});
    near.assign(all.size() * 2, {});
    for (size_t k = 0; k < all.size(); ++k) {
      S_AT* a = all[k];
      a->vk = &records[k];
      a->vk->c2 = a->nb;
      std::set<S_AT*> one, two;
      for (int m = 0; a->nb && a->nb[m]; ++m)
        for (int t = 0; a->nb[m]->nb && a->nb[m]->nb[t]; ++t)
          if (a->nb[m]->nb[t] != a) one.insert(a->nb[m]->nb[t]);
      for (S_AT* o : one)
        for (int t = 0; o->nb && o->nb[t]; ++t)
          if (o->nb[t] != a && !one.count(o->nb[t]) && !inList(a->nb, o->nb[t])) two.insert(o->nb[t]);
      near[2 * k].assign(one.begin(), one.end());
      near[2 * k].push_back(nullptr);
      near[2 * k + 1].assign(two.begin(), two.end());
      near[2 * k + 1].push_back(nullptr);
      a->vk->ex13 = near[2 * k].data();
      a->vk->ex14 = near[2 * k + 1].data();
      a->vk->chargeCopy = static_cast<float>(static_cast<int>(k % 5) - 2) * 0.1f;
      a->vk->auxLink = a->re->number % 2 == 0 ? a->re->firstAtom : nullptr;
    }
    return ob;
  }
  std::set<const S_OB*> own;  // objects whose records the test owns
  std::vector<S_VK> records;
  std::vector<std::vector<S_AT*>> near;
};

// ---- the lists against all pairs

TEST_F(PairListsTest, BuiltPeptideMatchesAllPairsUnderEveryTermSet) {
  S_OB* ob = peptide("ACDEFGHIKLMNPQRSTVWY");
  ASSERT_NE(ob, nullptr);
  int grouped = 0;
  for (S_AT* a : atomsOf(ob)) grouped += a->vk->auxLink != nullptr;
  ASSERT_GT(grouped, 100);  // the library's charge groups
  const struct {
    const char* terms;
    const char* ff;
    bool vw, l14, el;
  } cases[] = {
      {"vw,14,el", "ecepp", true, true, true},
      {"vw,el", "ecepp", true, false, true},
      {"vw,el", "mmff", true, true, true},     // 1-4 pairs for the electrostatics of other force fields
      {"vw,14", "mmff", true, true, false},
      {"el", "ecepp", false, false, true},
      {"mf", "ecepp", true, false, true},      // mean force reads both runs
      {"cn", "ecepp", false, false, false},
  };
  for (const auto& c : cases) {
    terms(c.terms);
    choose("ffMethod", c.ff);
    ASSERT_EQ(lists(), 1) << c.terms << reported;
    expectPermutation(ob);
    expectInBuffer(ob);
    Rules r;
    r.vw = c.vw, r.l14 = c.l14, r.el = c.el, r.mf = std::strcmp(c.terms, "mf") == 0;
    compareAll(ob, r, std::string(c.terms) + " " + c.ff);
    EXPECT_EQ(sh->mksfliob, ob);
    const Lists g = built(ob);
    EXPECT_EQ(!g.vw.empty(), c.vw) << c.terms;
    EXPECT_EQ(!g.l14.empty(), c.l14) << c.terms;
    EXPECT_EQ(!g.el.empty(), c.el) << c.terms;
  }
  // The electrostatic list holds whole neighbouring groups: pairs beyond
  // the cut-off too.
  terms("el");
  choose("ffMethod", "ecepp");
  ASSERT_EQ(lists(), 1);
  const Lists g = built(ob);
  int beyond = 0;
  for (const auto& e : g.el)
    for (const S_AT* j : e.second) beyond += dist2(e.first, j) >= 7.5 * 7.5;
  EXPECT_GT(beyond, 0);
}

TEST_F(PairListsTest, UbiquitinElectrostaticsMatchAllPairs) {
  S_OB* ob = ubiquitin();
  ASSERT_NE(ob, nullptr);
  for (const char* t : {"vw,14,el", "el"}) {
    terms(t);
    ASSERT_EQ(lists(), 1) << reported;
    Rules r;
    r.vw = r.l14 = std::strcmp(t, "el") != 0;
    compareAll(ob, r, t);
    const Lists g = built(ob);
    EXPECT_GT(pairs(g.el), 10000u) << t;
  }
  // A shorter cut-off: fewer pairs, still all of them.
  setReal("vwCutoff", 4.0);
  ASSERT_EQ(lists(), 1) << reported;
  Rules r;
  r.vw = r.l14 = false, r.rc = 4.0;
  compareAll(ob, r, "el 4 A");
  setReal("vwCutoff", 7.5);
}

// A protein read from a PDB file meets its waters: the readers' molecule
// flags do not mark molecules transparent.
TEST_F(PairListsTest, ReadMoleculesHaveVanDerWaalsPairsWithEachOther) {
  S_OB* ob = ubiquitin();
  ASSERT_NE(ob, nullptr);
  ASSERT_NE(ob->firstMol->next, nullptr);
  terms("vw");
  ASSERT_EQ(lists(), 1) << reported;
  size_t across = 0;
  for (const auto& e : built(ob).vw)
    for (const S_AT* j : e.second) across += e.first->re->ml != j->re->ml;
  EXPECT_GT(across, 100u);
}

TEST_F(PairListsTest, PairsBetweenTwoSelectionsOnly) {
  S_OB* ob = peptide("ACDEFGHIK");
  ASSERT_NE(ob, nullptr);
  // Slot 1: the first four residues, slot 2: the last five.
  for (S_AT* a : atomsOf(ob)) a->selMask |= a->re->number <= 4 ? 2u : 4u;
  terms("vw,14,el");
  ASSERT_EQ(lists(1, 2), 1) << reported;
  Rules r;
  r.a = 1, r.b = 2;
  compareAll(ob, r, "slots 1 and 2");
  for (const auto& e : built(ob).vw)
    for (const S_AT* j : e.second) EXPECT_NE((e.first->re->number <= 4), (j->re->number <= 4));
}

TEST_F(PairListsTest, BondedAndOneThreePairsAreInNoListAndOneFourOnlyInItsOwn) {
  S_OB* ob = peptide("ACDEFGHIK");
  ASSERT_NE(ob, nullptr);
  choose("ffMethod", "mmff");
  terms("vw,14,el");
  ASSERT_EQ(lists(), 1) << reported;
  const Lists g = built(ob);
  size_t n14 = 0;
  for (const auto* m : {&g.vw, &g.el, &g.hb})
    for (const auto& e : *m)
      for (const S_AT* j : e.second) {
        EXPECT_FALSE(inList(e.first->nb, j)) << e.first->name << " " << j->name;
        EXPECT_FALSE(inList(e.first->vk->ex13, j)) << e.first->name << " " << j->name;
        if (m == &g.vw) {
          EXPECT_FALSE(inList(e.first->vk->ex14, j)) << e.first->name << " " << j->name;
        }
      }
  for (const auto& e : g.l14)
    for (const S_AT* j : e.second) {
      EXPECT_TRUE(inList(e.first->vk->ex14, j));
      ++n14;
    }
  EXPECT_GT(n14, 50u);
}

TEST_F(PairListsTest, GeneralizedBornGivesEveryAtomItsSlotsAndAllPairsOutsideMinimisation) {
  S_OB* ob = peptide("ACDEFGHIK");
  ASSERT_NE(ob, nullptr);
  choose("electroMethod", "generalized Born");
  terms("vw,14,el");
  // No minimisation running (bornupd set): all pairs; while one runs, not.
  for (unsigned char bornupd : {1, 0}) {
    sh->bornupd = bornupd;
    const std::string label = std::string("bornupd ") + std::to_string(bornupd);
    ASSERT_EQ(lists(), 1) << label << reported;
    Rules r;
    r.allPairs = bornupd;
    compareAll(ob, r, label);
    std::set<const float*> slots;
    for (S_AT* a : atomsOf(ob)) {
      float* f = bornSlots(a);
      ASSERT_NE(f, nullptr) << a->name;
      for (int k = 0; k < 4; ++k) EXPECT_EQ(f[k], 0.0f);
      f[3] = 1.5f;  // the accumulator is the atom's own
      EXPECT_TRUE(slots.insert(f).second);
      EXPECT_TRUE(reinterpret_cast<void**>(f) >= sh->sfliBuffer &&
                  reinterpret_cast<void**>(f) + 2 <= sh->sfliBuffer + sh->sfliWords);
    }
    for (S_AT* a : atomsOf(ob)) EXPECT_EQ(bornSlots(a)[3], 1.5f);
  }
  // In all-pairs mode bonded and same-body pairs reach the electrostatic
  // list.
  sh->bornupd = 1;
  ASSERT_EQ(lists(), 1);
  size_t bonded = 0;
  for (const auto& e : built(ob).el)
    for (const S_AT* j : e.second) bonded += inList(e.first->nb, j);
  EXPECT_GT(bonded, 0u);
  // Nor for the atoms of an object the lists are not for.
  S_OB* other = peptide("GG", "o");
  ASSERT_NE(other, nullptr);
  sh->cuob = ob;
  for (S_AT* a : atomsOf(other)) EXPECT_EQ(bornSlots(a), nullptr);
  // Outside that mode there are no slots.
  choose("electroMethod", "distance dependent");
  ASSERT_EQ(lists(), 1);
  for (S_AT* a : atomsOf(ob)) EXPECT_EQ(bornSlots(a), nullptr);
}

// ---- what the terms decide

TEST_F(PairListsTest, StartTermsBuildAllFourListsAndCovalentTermsNone) {
  S_OB* ob = peptide("ACDEFGHIKS");
  ASSERT_NE(ob, nullptr);
  // The serine's hydroxyl hydrogen 1.9 A from the alanine's carbonyl
  // oxygen, along its bond.
  S_AT *hg = nullptr, *og = nullptr, *o = nullptr;
  for (S_AT* a : atomsOf(ob)) {
    if (a->re->number == 10 && !std::strcmp(a->name, "hg")) hg = a;
    if (a->re->number == 10 && !std::strcmp(a->name, "og")) og = a;
    if (a->re->number == 1 && !std::strcmp(a->name, "o")) o = a;
  }
  ASSERT_TRUE(hg && og && o);
  const double ux = hg->x - og->x, uy = hg->y - og->y, uz = hg->z - og->z;
  const double l = std::sqrt(ux * ux + uy * uy + uz * uz);
  o->x = hg->x + 1.9 * ux / l, o->y = hg->y + 1.9 * uy / l, o->z = hg->z + 1.9 * uz / l;
  ASSERT_EQ(lists(), 1) << reported;  // vw, 14, hb, el, to, ss
  const Lists g = built(ob);
  EXPECT_FALSE(g.vw.empty());
  EXPECT_FALSE(g.el.empty());
  EXPECT_FALSE(g.l14.empty());
  ASSERT_FALSE(g.hb.empty());
  // The hydrogen-bond pair is in hbli, not in vwli.
  const S_AT* later = hg->vk->scratchIndex > o->vk->scratchIndex ? hg : o;
  const S_AT* earlier = later == hg ? o : hg;
  ASSERT_TRUE(g.hb.count(later));
  EXPECT_TRUE(g.hb.at(later).count(earlier));
  EXPECT_FALSE(g.vw.count(later) && g.vw.at(later).count(earlier));
  EXPECT_NE(sh->sfliBuffer, nullptr);
  // Covalent terms only: the shared empty list and no buffer.
  terms("bs,bb,to");
  ASSERT_EQ(lists(), 1) << reported;
  for (S_AT* a : atomsOf(ob)) {
    EXPECT_EQ(a->vk->vwList, sfliEmpty);
    EXPECT_EQ(a->vk->elList, sfliEmpty);
    EXPECT_EQ(a->vk->hbList, sfliEmpty);
    EXPECT_EQ(a->vk->list14, sfliEmpty);
  }
  EXPECT_EQ(sh->sfliBuffer, nullptr);
  EXPECT_EQ(sh->sfliWords, 0);
  EXPECT_EQ(sh->mksfliob, nullptr);
}

TEST_F(PairListsTest, TransparentMoleculesHaveNoVanDerWaalsPairsUnlessMeanForceIsOn) {
  run("build string \"AGS,SGA\" name=\"two\"\n");
  S_OB* ob = sh->cuob;
  ASSERT_NE(ob, nullptr);
  ASSERT_NE(ob->firstMol->next, nullptr);
  auto across = [&](const Lists& g) {
    size_t n = 0;
    for (const auto& e : g.vw)
      for (const S_AT* j : e.second) n += e.first->re->ml != j->re->ml;
    return n;
  };
  auto acrossEl = [&](const Lists& g) {
    size_t n = 0;
    for (const auto& e : g.el)
      for (const S_AT* j : e.second) n += e.first->re->ml != j->re->ml;
    return n;
  };
  terms("vw,14,el");
  ASSERT_EQ(lists(), 1) << reported;
  const size_t open = across(built(ob)), openEl = acrossEl(built(ob));
  ASSERT_GT(open, 0u) << "the chains are not within the cut-off";
  // l_intraMolVW as the energy commands hand it to the molecules.
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->flags |= ML_TRANSPARENT_FLAG;
  ASSERT_EQ(lists(), 1) << reported;
  EXPECT_EQ(across(built(ob)), 0u);
  EXPECT_EQ(acrossEl(built(ob)), openEl);  // the electrostatics stay
  Rules r;
  compareAll(ob, r, "transparent");
  terms("vw,14,el,mf");
  ASSERT_EQ(lists(), 1) << reported;
  EXPECT_EQ(across(built(ob)), open);
  // One molecule alone is not transparent.
  terms("vw,14,el");
  ob->firstMol->flags &= ~ML_TRANSPARENT_FLAG;
  ASSERT_EQ(lists(), 1) << reported;
  EXPECT_EQ(across(built(ob)), open);
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->flags &= ~ML_TRANSPARENT_FLAG;
}

TEST_F(PairListsTest, RestraintsAreMarkedInUseWhenTheirPartnerMoves) {
  S_OB* other = peptide("AG", "q");
  S_OB* ob = peptide("ACDEFG", "p");
  ASSERT_TRUE(other && ob);
  std::vector<S_AT*> at = atomsOf(ob);
  S_AT* i = nullptr;
  S_AT *sameBody = nullptr, *otherBody = nullptr, *unselected = nullptr;
  for (S_AT* a : at)
    if (!isVirtual(a) && a->re->number == 6 && !std::strcmp(a->name, "ca")) i = a;
  ASSERT_NE(i, nullptr);
  for (S_AT* a : at) {
    if (a == i || isVirtual(a)) continue;
    if (!sameBody && a->vk->varEntry == i->vk->varEntry) sameBody = a;
    else if (!otherBody && a->vk->varEntry != i->vk->varEntry && a->re->number == 1) otherBody = a;
    else if (!unselected && a->vk->varEntry != i->vk->varEntry && a->re->number == 2) unselected = a;
  }
  ASSERT_TRUE(sameBody && otherBody && unselected);
  // Slot 1: everything but `unselected`.
  for (S_AT* a : at) a->selMask |= a == unselected ? 0u : 2u;
  S_CNLI* cn = static_cast<S_CNLI*>(std::calloc(5, sizeof(S_CNLI)));
  cn[0].partner = obFirstAtom(other)->next->next;
  cn[1].partner = otherBody;
  cn[2].partner = sameBody;
  cn[3].partner = unselected;
  i->vk->cn = cn;
  for (int k = 0; k < 4; ++k) cn[k].active = 7;
  terms("vw");
  ASSERT_EQ(lists(1, 1), 1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(cn[k].active, 7) << k;  // neither cn nor ss
  for (const char* t : {"cn", "ss"}) {
    terms(t);
    ASSERT_EQ(lists(1, 1), 1) << reported;
    EXPECT_EQ(cn[0].active, 1) << t;
    EXPECT_EQ(cn[1].active, 1) << t;
    EXPECT_EQ(cn[2].active, 0) << t;
    EXPECT_EQ(cn[3].active, 0) << t;
  }
}

// ---- grid-term maps

class GridTermsTest : public PairListsTest {
protected:
  S_VAMP* map(const char* name, int n) {
    S_VAMP* m = &sh->vamp[variable(name, WD_MAP)];
    const long long bytes = 1024 + 4LL * n * n * n;
    m->fi = std::calloc(static_cast<size_t>(bytes), 1);
    m->bytes = bytes;
    m->layers = 1;
    m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
    int32_t* w = static_cast<int32_t*>(m->fi);
    w[0] = w[1] = w[2] = n, w[3] = 2;
    w[7] = w[8] = w[9] = n;
    float* f = reinterpret_cast<float*>(w);
    f[10] = f[11] = f[12] = static_cast<float>(n);
    return m;
  }
};

TEST_F(GridTermsTest, MissingFirstMapFailsAndMissingFurtherMapsStayEmpty) {
  ASSERT_NE(peptide("AG"), nullptr);
  terms("vw,gc");
  EXPECT_EQ(lists(), 0);
  EXPECT_NE(reported.find("[2982] map m_gc required by terms \"gc\" not found"), std::string::npos) << reported;
  S_VAMP* gc = map("m_gc", 4);
  ASSERT_EQ(lists(), 1) << reported;
  S_GRTERM* t = grTermTable();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t[GR_GC].term, TM_GC);
  EXPECT_EQ(t[GR_GC].maps[0], gc);
  EXPECT_EQ(t[GR_GC].maps[1], nullptr);  // m_gl
  S_VAMP* gl = map("m_gl", 4);
  ASSERT_EQ(lists(), 1) << reported;
  EXPECT_EQ(t[GR_GC].maps[1], gl);
  // A second term on another grid.
  map("m_gb", 5);
  terms("vw,gc,gb");
  EXPECT_EQ(lists(), 0);
  EXPECT_NE(reported.find("[2985]  All potential maps used should have the same dimensions"), std::string::npos)
      << reported;
  // The mode word is not compared.
  S_VAMP* gb = map("m_gb", 4);
  static_cast<int32_t*>(gb->fi)[3] = 0;
  EXPECT_EQ(lists(), 1) << reported;
}

TEST_F(GridTermsTest, ElectrostaticGridNeedsAllItsMapsOnlyInGeneralizedBornMode) {
  ASSERT_NE(peptide("AG"), nullptr);
  map("m_ge", 4);
  terms("vw,ge");
  ASSERT_EQ(lists(), 1) << reported;
  S_GRTERM* t = grTermTable();
  EXPECT_EQ(t[GR_GE].maps[1], nullptr);
  choose("electroMethod", "generalized Born");
  EXPECT_EQ(lists(), 0);
  EXPECT_NE(reported.find("[2983] map m_ga required by terms \"ge\" not found"), std::string::npos) << reported;
  S_VAMP* ga = map("m_ga", 4);
  EXPECT_EQ(lists(), 0);
  EXPECT_NE(reported.find("[2983] map m_gd required by terms \"ge\" not found"), std::string::npos) << reported;
  map("m_gd", 4);
  EXPECT_EQ(lists(), 1) << reported;
  EXPECT_EQ(t[GR_GE].maps[1], ga);
  // ge makes the electrostatics all-pairs even while minimising.
  sh->bornupd = 0;
  EXPECT_EQ(lists(), 1);
  Rules r;
  r.vw = true, r.l14 = false, r.el = false, r.allPairs = true;
  compareAll(sh->cuob, r, "ge");
  // The surface term fills the ge row's second slot though ge is off.
  choose("electroMethod", "distance dependent");
  t[GR_GE].maps[1] = nullptr;
  terms("vw,sf");
  EXPECT_EQ(lists(), 1) << reported;
  EXPECT_EQ(t[GR_GE].maps[1], ga);
}

// ---- regions, failures and the listing

TEST_F(PairListsTest, ADenseClusterRegrowsItsRegionsAndStaysExact) {
  // 300 atoms in a 5 A box, the even ones in slot 1 and the odd ones in
  // slot 2: every partner a run of its own. Ten 1-4 partners of the other
  // slot each, charges on all.
  std::vector<std::array<double, 3>> p;
  unsigned s = 12345;
  auto next = [&] { return (s = s * 1103515245u + 12345u, (s >> 8) % 10000) / 2000.0; };
  for (int k = 0; k < 300; ++k) p.push_back({next(), next(), next()});
  S_OB* ob = points(p);
  std::vector<S_AT*> at = atomsOf(ob);
  std::vector<std::vector<S_AT*>> l14(at.size());
  for (size_t k = 0; k < at.size(); ++k) {
    at[k]->selMask |= k % 2 ? 4u : 2u;
    at[k]->vk->chargeCopy = 0.25f;
    for (size_t d = 1; d < 20 && d <= k; d += 2) l14[k].push_back(at[k - d]);
    l14[k].push_back(nullptr);
    at[k]->vk->ex14 = l14[k].data();
  }
  terms("vw,14,el");
  ASSERT_EQ(lists(1, 2), 1) << reported;
  const double first = 1.4 * 300 * (35 + 77 + 3 + 4) * 1.0546875;
  EXPECT_GT(static_cast<double>(sh->sfliWords), 2 * first);
  expectInBuffer(ob);
  Rules r;
  r.a = 1, r.b = 2;
  compareAll(ob, r, "cluster");
  const Lists g = built(ob);
  EXPECT_GT(pairs(g.vw), 15000u);
  EXPECT_GT(pairs(g.l14), 2500u);
  for (S_AT* a : at) a->vk->ex14 = nullptr;
}

// A cut-off beyond every distance (the way to ask for no cut-off): atoms
// far apart along a line, so that the cube grid's cells are narrower than
// the cut-off, still meet every other atom, and the buffer asks for no
// more words than every pair fills.
TEST_F(PairListsTest, ACutOffBeyondEveryDistanceListsEveryPairInABoundedBuffer) {
  std::vector<std::array<double, 3>> p;
  for (int k = 0; k < 40; ++k) p.push_back({10.0 * k, 0.5 * (k % 3), 0.25 * (k % 5)});
  S_OB* ob = points(p);
  std::vector<S_AT*> at = atomsOf(ob);
  std::vector<std::vector<S_AT*>> l14(at.size());
  for (size_t k = 0; k < at.size(); ++k) {
    at[k]->vk->chargeCopy = k % 2 ? 0.3f : -0.3f;
    if (k >= 3) l14[k].push_back(at[k - 3]);
    l14[k].push_back(nullptr);
    at[k]->vk->ex14 = l14[k].data();
  }
  // Every pair: the 1-4 ones in their own list or, without that term, in
  // none.
  const long long n = static_cast<long long>(at.size()), all = n * (n - 1) / 2, ones14 = n - 3;
  const struct {
    const char* terms;
    bool vw, l14, el;
  } cases[] = {{"vw,14,el", true, true, true}, {"vw", true, false, false}, {"el", false, false, true}};
  for (const auto& c : cases) {
    for (double cutoff : {1e6, 500.0}) {
      const std::string label = std::string(c.terms) + " at " + std::to_string(cutoff);
      terms(c.terms);
      setReal("vwCutoff", cutoff);
      ASSERT_EQ(lists(), 1) << label << reported;
      expectInBuffer(ob);
      Rules r;
      r.vw = c.vw, r.l14 = c.l14, r.el = c.el, r.rc = cutoff;
      compareAll(ob, r, label);
      const Lists g = built(ob);
      EXPECT_EQ(static_cast<long long>(pairs(g.vw) + pairs(g.l14)), c.vw ? all - (c.l14 ? 0 : ones14) : 0) << label;
      EXPECT_EQ(static_cast<long long>(pairs(g.el)), c.el ? all : 0) << label;
      // Two words a pair and one an atom for the run lists, one word a
      // pair and one an atom for the arrays, a word to spare in each.
      EXPECT_LE(sh->sfliWords, 2 * (n * n + 1) + 2 * (n * (n + 1) / 2 + 1)) << label;
    }
  }
  setReal("vwCutoff", 7.5);
  for (S_AT* a : at) a->vk->ex14 = nullptr;
}

TEST_F(PairListsTest, TooManyNeighbouringGroupsFail) {
  // 1002 one-atom groups within 3.5 A of the centre.
  std::vector<std::array<double, 3>> p;
  unsigned s = 99;
  auto next = [&] { return (s = s * 1103515245u + 12345u, (s >> 8) % 10000) / 10000.0 * 4 - 2; };
  while (p.size() < 1002) {
    const double x = next(), y = next(), z = next();
    if (x * x + y * y + z * z < 3.5 * 3.5 / 4) p.push_back({x, y, z});
  }
  S_OB* ob = points(p);
  for (S_AT* a : atomsOf(ob)) a->vk->auxLink = a, a->vk->chargeCopy = 0.1f;
  terms("el");
  EXPECT_EQ(lists(), 0);
  EXPECT_NE(reported.find("[2989] *** TOO MANY NEIGHBORING GROUPS 1002 ***"), std::string::npos) << reported;
  for (S_AT* a : atomsOf(ob)) EXPECT_EQ(a->vk->elList, sfliEmpty);
  EXPECT_EQ(sh->mksfliob, nullptr);
  // The last two atoms share a group: 1001 groups.
  std::vector<S_AT*> at = atomsOf(ob);
  at[at.size() - 1]->vk->auxLink = at[at.size() - 2];
  EXPECT_EQ(lists(), 0);
  EXPECT_NE(reported.find("[2989] *** TOO MANY NEIGHBORING GROUPS 1001 ***"), std::string::npos) << reported;
}

TEST_F(PairListsTest, AFailedAllocationReportsTheWordsNeeded) {
  ASSERT_NE(peptide("AG"), nullptr);
  freeSfli();
  ASSERT_NE(grTermTable(), nullptr);
  vkAllocFailAfter(1);
  EXPECT_EQ(lists(), 0);
  vkAllocFailAfter(0);
  EXPECT_NE(reported.find("[2987] mksfli required "), std::string::npos) << reported;
  EXPECT_NE(reported.find("[2988] vwCutoff (7.500000) should be reduced"), std::string::npos) << reported;
  EXPECT_EQ(sh->sfliBuffer, nullptr);
  EXPECT_EQ(lists(), 1) << reported;
}

TEST_F(PairListsTest, DebuggingListingShowsEveryList) {
  S_OB* ob = points({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {20, 0, 0}});
  const char* n[] = {"a1", "a2", "a3", "a4"};
  const float q[] = {0.5f, 0, -0.5f, 0.5f};
  int k = 0;
  for (S_AT* a : atomsOf(ob)) std::strcpy(a->name, n[k]), a->vk->chargeCopy = q[k++];
  terms("vw,el");
  setLogical("l_bug", 1);
  ASSERT_EQ(lists(), 1) << reported;
  setLogical("l_bug", 0);
  EXPECT_EQ(printed,
            "vwli= 4 14li= 0 hbli=0 elli= 2\n"
            "------------------------  EL  ---------------------------\n"
            "a1   : \na2   : \na3   : [a1   ]\na4   : \n"
            "------------------------  VW  ---------------------------\n"
            "a1   : \na2   : a1   \na3   : a1   a2   \na4   : \n");
  ASSERT_EQ(lists(), 1);
  EXPECT_EQ(printed, "");
}

// ---- the cube grid

TEST_F(PairListsTest, CubeCapacityAboveItsLimitWarnsAndUsesFiftyFive) {
  S_OB* ob = points({{0, 0, 0}, {30, 0, 0}, {130, 0, 0}});
  setLogical("l_warn", 1);
  S_CUBE g;
  ASSERT_EQ(grid(ob, 60, &g), 1) << reported;
  EXPECT_EQ(reported, " Warning> [3822] locally adapting vwCutoff for fast interaction list calculations to 55.0\n");
  EXPECT_NEAR((g.hi[0] - g.lo[0]) / g.n[0], 55.0, 1e-9);
  EXPECT_EQ(g.n[0], 3);
  EXPECT_EQ(g.natcb, static_cast<int>(27730 + 2 * std::sqrt(27730.0) + 3));
  expectAtomsInTheirCells(ob, g);
  bfree(g.cells);
  setLogical("l_warn", 0);
  ASSERT_EQ(grid(ob, 60, &g), 1);
  EXPECT_EQ(reported, "");
  bfree(g.cells);
  // The lists at that cut-off.
  setLogical("l_warn", 1);
  setReal("vwCutoff", 60);
  terms("vw");
  ASSERT_EQ(lists(), 1);
  EXPECT_NE(reported.find("[3822]"), std::string::npos) << reported;
  Rules r;
  r.rc = 60, r.l14 = r.el = false;
  compareAll(ob, r, "60 A");
  setReal("vwCutoff", 7.5);
}

TEST_F(PairListsTest, CubeCapacityAndCrowdedCells) {
  S_OB* ob = points({{0, 0, 0}});
  S_CUBE g;
  ASSERT_EQ(grid(ob, 7.5f, &g), 1);
  EXPECT_EQ(g.natcb, static_cast<int>(71 + 2 * std::sqrt(71.0) + 3));  // ceil(7.5^3 / 6) = 71
  EXPECT_EQ(g.n[0] * g.n[1] * g.n[2], 1);
  bfree(g.cells);
  // 250 atoms within 0.1 A: the cells grow until one holds them all.
  std::vector<std::array<double, 3>> p;
  for (int k = 0; k < 250; ++k) p.push_back({k * 0.0004, 0, 0});
  S_OB* crowd = points(p, "crowd");
  ASSERT_EQ(grid(crowd, 7.5f, &g), 1) << reported;
  EXPECT_GT(g.natcb, 250);
  expectAtomsInTheirCells(crowd, g);
  bfree(g.cells);
}

TEST_F(PairListsTest, CubeCellsThatCannotHoldTheirAtomsFail) {
  // 33,000 atoms on one point in cubes of 55 A: the capacity grows from
  // 28,066 until it passes the limit.
  S_OB* ob = points(std::vector<std::array<double, 3>>(33000, {1, 2, 3}));
  S_CUBE g;
  EXPECT_EQ(grid(ob, 55, &g), 0);
  EXPECT_NE(reported.find("[568] vek-absurd in cube(), natcb="), std::string::npos) << reported;
  EXPECT_NE(reported.find(" is too big (>32767)"), std::string::npos) << reported;
}

TEST_F(PairListsTest, CubeAxisAlignedGridCoversTheAtoms) {
  S_OB* ob = peptide("ACDEFGHIKLMNPQRSTVWY");
  ASSERT_NE(ob, nullptr);
  int nx = 0, ny = 0, nz = 0, natcb = 0, gapLength = -1, gapIndex = -1;
  void** cells = nullptr;
  double a1[3], a2[3], a3[3], lo[3], hi[3];
  ASSERT_EQ(cube(ob, 7.5f, &nx, &ny, &nz, &natcb, &cells, &gapLength, &gapIndex, a1, &lo[0], &hi[0], a2, &lo[1], &hi[1],
                 a3, &lo[2], &hi[2]),
            1);
  EXPECT_EQ(gapLength, 0);
  EXPECT_EQ(a1[0], 1.0);
  EXPECT_EQ(a2[1], 1.0);
  EXPECT_EQ(a3[2], 1.0);
  double mn[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, mx[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    const double p[3] = {a->x, a->y, a->z};
    for (int k = 0; k < 3; ++k) mn[k] = std::min(mn[k], p[k]), mx[k] = std::max(mx[k], p[k]);
  }
  const int n[3] = {nx, ny, nz};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(lo[k], mn[k] - 7.5e-6, 1e-9);
    EXPECT_EQ(n[k], static_cast<int>(std::ceil((mx[k] - lo[k]) / 7.5)));
    EXPECT_NEAR(hi[k], lo[k] + n[k] * 7.5, 1e-9);
  }
  bfree(cells);
  S_CUBE g;
  ASSERT_EQ(grid(ob, 7.5f, &g), 1);
  expectAtomsInTheirCells(ob, g);
  bfree(g.cells);
}

TEST_F(PairListsTest, CubeLineWithAGapGetsAnOrientedGridWithoutTheGap) {
  // Two stretches of atoms on the diagonal, 300,000 A apart.
  std::vector<std::array<double, 3>> p;
  const double u = 1 / std::sqrt(3.0);
  for (int k = 0; k <= 100; ++k) p.push_back({k * 1.5 * u, k * 1.5 * u, k * 1.5 * u});
  for (int k = 0; k <= 100; ++k) {
    const double t = 300000 + k * 1.5;
    p.push_back({t * u, t * u, t * u});
  }
  S_OB* ob = points(p);
  S_CUBE g;
  ASSERT_EQ(grid(ob, 7.5f, &g), 1) << reported;
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(std::fabs(g.axis[0][c]), u, 1e-9);
  EXPECT_EQ(g.n[1], 1);
  EXPECT_EQ(g.n[2], 1);
  EXPECT_GT(g.gapLength, 39000);
  EXPECT_LT(g.n[0], 50);
  EXPECT_GE(g.gapIndex, 19);
  expectAtomsInTheirCells(ob, g);
  // Both stretches keep their own slabs of 7.5 A: the callers' rule, the
  // gap taken away above its index, finds every atom.
  int filled = 0;
  for (int c = 0; c < g.n[0]; ++c) filled += cubeCount(g.cells + c * g.natcb) > 0;
  EXPECT_GE(filled, 40);
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next) {
    const double t = a->x * g.axis[0][0] + a->y * g.axis[0][1] + a->z * g.axis[0][2];
    long long i1 = static_cast<long long>(std::floor((t - g.lo[0]) * (g.n[0] + g.gapLength) / (g.hi[0] - g.lo[0])));
    if (i1 > g.gapIndex) i1 -= g.gapLength;
    ASSERT_TRUE(i1 >= 0 && i1 < g.n[0]);
    void* const* cell = g.cells + i1 * g.natcb;
    bool found = false;
    for (long long k = 1; k <= cubeCount(cell); ++k) found |= cell[k] == a;
    EXPECT_TRUE(found) << i1;
  }
  bfree(g.cells);
  // The lists find the same pairs as all pairs.
  terms("vw");
  ASSERT_EQ(lists(), 1) << reported;
  Rules r;
  r.l14 = r.el = false;
  compareAll(ob, r, "line");
  EXPECT_GT(pairs(built(ob).vw), 700u);
}

TEST_F(PairListsTest, CubeBypassesASparseObjectWhenScratchRunsShort) {
  std::vector<std::array<double, 3>> p;
  for (int k = 0; k < 100; ++k) p.push_back({k * 20.0, k * 20.0, k * 20.0});
  S_OB* ob = points(p);
  setLogical("l_warn", 1);
  void* held = leaveScratch(100000);
  ASSERT_NE(held, nullptr);
  S_CUBE g;
  ASSERT_EQ(grid(ob, 7.5f, &g), 1) << reported;
  EXPECT_EQ(reported, " Warning> [3] sparse object, bypassing cube list acceleration\n");
  EXPECT_EQ(g.n[0] * g.n[1] * g.n[2], 1);
  EXPECT_EQ(g.natcb, 101);
  EXPECT_EQ(cubeCount(g.cells), 100);
  expectAtomsInTheirCells(ob, g);
  bfree(held);
  held = leaveScratch(500);
  EXPECT_EQ(grid(ob, 7.5f, &g), 0);
  EXPECT_NE(reported.find("[569]  Out of buffer space in cube()"), std::string::npos) << reported;
  bfree(held);
}

TEST_F(PairListsTest, CubeAndListsRefuseCoordinatesThatAreNotNumbers) {
  S_OB* ob = points({{0, 0, 0}, {1, 0, 0}});
  obFirstAtom(ob)->next->y = std::nan("");
  S_CUBE g;
  EXPECT_EQ(grid(ob, 7.5f, &g), 0);
  EXPECT_NE(reported.find(" Cube: some atom coordinates are NaN"), std::string::npos) << reported;
  terms("vw");
  EXPECT_EQ(lists(), 0);
  EXPECT_NE(reported.find(" Cube: some atom coordinates are NaN"), std::string::npos) << reported;
  for (S_AT* a : atomsOf(ob)) EXPECT_EQ(a->vk->vwList, sfliEmpty);
}

}  // namespace pairlists_test
