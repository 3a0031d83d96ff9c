// Fourier torsion types of the free torsions of an object: fragments and
// their keys, the assignment from the shell's library or by generation
// (mkvaty), and the store, show and delete forms over selected torsions.
#include "engine/objects/build/vartypes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/forcefield/energy/covalent.h"  // S_NWTOTY, rd_bbty, rd_bsty, rd_toty
#include "engine/forcefield/energy/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/energy/vdw.h"       // rd_vwty
#include "engine/objects/build/interlists.h"   // mkvali, mmffTypeOf
#include "engine/objects/model/objgeom.h"      // cotoad
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"     // obFirstAtom
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknoob, vknoVEK
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace vartypes {

// Generated types of one call; beyond that the call fails.
const int kMostNewTypes = 50000;
int mostNewTypes = kMostNewTypes;
// Library records 1 .. kLibraryMost hold types.
const int kLibraryMost = NWTO_SERIES - 1;
// Offset markers of a single extra atom: beyond 185 and below 175 degrees.
const double kMarkAbove = 3.228859116189508;
const double kMarkBelow = 3.054326190990078;

bool inFragment(S_AT* const* atoms, int n, const S_AT* a) {
  for (int i = 0; i < n; i++)
    if (atoms[i] == a) return true;
  return false;
}

// An atom of the object: not one of the shell's root atoms.
bool objectAtom(const S_AT* a, const S_OB* ob) {
  return a && a->vk && a->re && a->re->ml && a->re->ml->ob == ob;
}

// A1's (side 1) or A2's (side 2) bonded atoms not yet listed; false when
// there is no room left.
bool addSide(S_AT* centre, S_AT** atoms, int* n, int room, int* extra) {
  for (S_AT** b = centre->nb; b && *b; b++) {
    if (inFragment(atoms, *n, *b)) continue;
    if (*n >= room) return false;
    atoms[(*n)++] = *b;
    (*extra)++;
  }
  return true;
}

// The offset of X from ref about the axis b-c seen from a: torsion a-b-c-X
// minus torsion a-b-c-ref, in [0, 2 pi). false when one fails.
bool offsetOf(S_AT* a, S_AT* b, S_AT* c, S_AT* ref, S_AT* x, double* d) {
  double bond = 0, angle = 0, t0 = 0, t1 = 0;
  if (!cotoad(a, b, c, ref, &bond, &angle, &t0) || !cotoad(a, b, c, x, &bond, &angle, &t1)) return false;
  double v = std::fmod(t1 - t0, 2 * M_PI);
  if (v < 0) v += 2 * M_PI;
  *d = v;
  return true;
}

unsigned long long mtype(const S_AT* a) { return static_cast<unsigned long long>(mmffTypeOf(a)); }

// One end's key: base 100 m(end) + m(centre), the extra atoms' types at
// powers of 100 from 10^4, a single extra atom marked by its offset.
bool sideKey(S_AT* end, S_AT* centre, S_AT* far, S_AT* farEnd, S_AT* const* extra, int e,
             unsigned long long* key) {
  std::vector<S_AT*> x(extra, extra + e);
  std::vector<double> d(x.size(), 0);
  // The first extra atom's offset always, the second's to order a pair.
  for (int k = 0; k < e && k < (e == 2 ? 2 : 1); k++)
    if (!offsetOf(farEnd, far, centre, end, x[k], &d[k])) return false;
  if (e == 2 && d[1] < d[0]) std::swap(x[0], x[1]);
  unsigned long long v = 100 * mtype(end) + mtype(centre), power = 10000;
  for (S_AT* a : x) {
    v += mtype(a) * power;
    power *= 100;
  }
  if (e == 1) {
    if (d[0] > kMarkAbove) v += 100000000ULL;
    else if (d[0] < kMarkBelow) v += 200000000ULL;
  }
  *key = v;
  return true;
}

void printType(int number, const S_NWTOTY& t) {
  wrou("%5d%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f%8.3f #%4s %4s %10lu%10lu\n", number, t.a0,
       t.a[0], t.b[0], t.a[1], t.b[1], t.a[2], t.b[2], t.a[3], t.b[3], t.a[4], t.b[4], t.a[5], t.b[5], t.residue,
       t.torsion, static_cast<unsigned long>(t.count[0]), static_cast<unsigned long>(t.count[1]));
}

// The first library record 1 .. nnwtoty with these keys, or null.
S_NWTOTY* libraryMatch(unsigned long long cd1, unsigned long long cd2) {
  for (int k = 1; sh->nwtoty && k <= sh->lastNwtoty && k < NWTO_SERIES; k++)
    if (sh->nwtoty[k].count[0] == cd1 && sh->nwtoty[k].count[1] == cd2) return &sh->nwtoty[k];
  return nullptr;
}

// The torsion-selection mask of the command's variable selection (slot 0
// without one).
uint32_t selectedMask() {
  S_CMWD* w = gecmar(WD_VSELCONST);
  int slot = w ? static_cast<int>(w->code) : 0;
  return slot >= 0 && slot < 32 ? 1u << slot : 1u;
}

// The MMFF94 parameter texts, read when one of the covalent kinds is
// missing.
bool mmffLoaded() {
  if (sh->nbbtyMmff > 0 && sh->nbstyMmff > 0 && sh->ntotyMmff > 0) return true;
  return rd_bbty(nullptr, FF_SIMPLE) && rd_bsty(nullptr, FF_SIMPLE) && rd_toty(nullptr, FF_SIMPLE) &&
         rd_vwty(nullptr, FF_SIMPLE);
}

// The interaction lists of ob in MMFF94 form, ffMethod given back.
int mmffLists(S_OB* ob) {
  S_VAPREF* ff = static_cast<S_VAPREF*>(settingRecord("ffMethod", WD_PREFERENCE));
  const int before = ff ? ff->current : 0;
  if (ff) ff->current = 1;
  const int ok = mkvali(ob, 0);
  if (ff) ff->current = before;
  return ok;
}

// The current command's option mute: still among its words, or taken out
// by the show command with its other keywords.
bool commandMute() {
  if (fncmop(cm_mute)) return true;
  return isKeyword(sh->command, cm_show) && sh->keywordGiven[cm_mute];
}

// A variable waiting for the type generated at index of this call.
struct Pending {
  S_VK* v;
  size_t index;
};

// Looks the torsion of a0 up, or generates its type into made; the
// variable keeps record 0 until the call ends (pending). 1, or 0 after
// the error.
int typeOne(S_AT* a0, std::vector<S_NWTOTY>& made, std::vector<Pending>& pending, bool bug, bool talk) {
  S_VK* v = a0->vk;
  S_AT* atoms[VT_FRAGMENT_MAX];
  int e1 = 0, e2 = 0;
  const int n = torsionFragment(a0, atoms, VT_FRAGMENT_MAX, &e1, &e2);
  if (n == -1) return 1;  // a torsion that places the molecule
  if (n < 0) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> torsion %s of %s has a fragment of more than %d atoms, no torsion type\n", v->tName,
             a0->re->name, VT_FRAGMENT_MAX);
    return 1;
  }
  unsigned long long cd1 = 0, cd2 = 0;
  if (!torsionKeys(atoms, e1, e2, &cd1, &cd2)) return 0;
  if (S_NWTOTY* t = libraryMatch(cd1, cd2)) {
    if (bug) {
      wrou(">>Type#%d nare:%s=%s, ", static_cast<int>(t - sh->nwtoty), a0->re->name, t->residue);
      wrou("nato:%s=%s,", v->tName, t->torsion);
      wrou("cd1:%lu=%lu, cd2:%lu=%lu \n", static_cast<unsigned long>(cd1), static_cast<unsigned long>(t->count[0]),
           static_cast<unsigned long>(cd2), static_cast<unsigned long>(t->count[1]));
    }
    v->nwty = t;
    return 1;
  }
  for (size_t k = 0; k < made.size(); k++)
    if (made[k].count[0] == cd1 && made[k].count[1] == cd2) {
      pending.push_back({v, k});
      return 1;
    }
  if (talk) wrou(" Info> generating new torsion type for %s %s\n", a0->re->name, v->tName);
  if (static_cast<int>(made.size()) >= mostNewTypes) return wrer("[867]  Too many new torsion types");
  S_NWTOTY t;
  std::memset(&t, 0, sizeof t);
  if (!ge_nwtoty(atoms, n, &t)) return 0;
  std::snprintf(t.residue, sizeof t.residue, "%s", a0->re->name);
  std::snprintf(t.torsion, sizeof t.torsion, "%s", v->tName);
  t.count[0] = cd1;
  t.count[1] = cd2;
  made.push_back(t);
  pending.push_back({v, made.size() - 1});
  if (talk) printType(static_cast<int>(made.size()), t);
  return 1;
}

// The call's types become the object's array; the variables waiting for
// them point into it.
int adoptTypes(S_OB* ob, const std::vector<S_NWTOTY>& made, const std::vector<Pending>& pending) {
  S_NWTOTY* array = nullptr;
  if (!made.empty()) {
    array = NNEW0(S_NWTOTY, static_cast<long long>(made.size()));
    if (!array) return 0;
    std::memcpy(array, made.data(), made.size() * sizeof(S_NWTOTY));
  }
  dropOwnTypes(ob);
  ob->nwtoty = array;
  for (const Pending& p : pending) p.v->nwty = &array[p.index];
  return 1;
}

}  // namespace vartypes

int torsionFragment(S_AT* a0, S_AT** atoms, int room, int* e1, int* e2) {
  using namespace vartypes;
  *e1 = *e2 = 0;
  if (!a0 || !a0->vk || !a0->re || !a0->re->ml || room < 4) return -1;
  const S_OB* ob = a0->re->ml->ob;
  S_AT* a1 = a0->vk->parent;
  S_AT* a2 = objectAtom(a1, ob) ? a1->vk->parent : nullptr;
  S_AT* a3 = objectAtom(a2, ob) ? a2->vk->parent : nullptr;
  if (!objectAtom(a3, ob)) return -1;
  atoms[0] = a0, atoms[1] = a1, atoms[2] = a2, atoms[3] = a3;
  int n = 4;
  if (!addSide(a1, atoms, &n, room, e1) || !addSide(a2, atoms, &n, room, e2)) return -2;
  return n;
}

int torsionKeys(S_AT* const* atoms, int e1, int e2, unsigned long long* cd1, unsigned long long* cd2) {
  using namespace vartypes;
  S_AT *a0 = atoms[0], *a1 = atoms[1], *a2 = atoms[2], *a3 = atoms[3];
  return sideKey(a0, a1, a2, a3, atoms + 4, e1, cd1) && sideKey(a3, a2, a1, a0, atoms + 4 + e1, e2, cd2);
}

int setNewTypeLimit(int most) {
  const int before = vartypes::mostNewTypes;
  vartypes::mostNewTypes = most > 0 ? most : vartypes::kMostNewTypes;
  return before;
}

bool isLibraryType(const S_NWTOTY* type) {
  return type && sh && sh->nwtoty && type >= sh->nwtoty && type < sh->nwtoty + NWTO_SERIES;
}

void dropOwnTypes(S_OB* ob) {
  if (!ob) return;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->vk && a->vk->nwty && !isLibraryType(a->vk->nwty)) a->vk->nwty = nullptr;
  free(ob->nwtoty);
  ob->nwtoty = nullptr;
}

int mkvaty(S_OB* ob) {
  using namespace vartypes;
  if (!ob) return 0;
  if (!mmffLoaded()) return wrer("[865] MMFF libraries are not loaded");
  if (!mmffLists(ob)) return 0;
  if (!sh->nwtoty || sh->lastNwtoty <= 0) return wrer("[866] vekff libraries not loaded");
  const bool bug = settingOn("l_bug"), talk = settingOn("l_info") && !commandMute();
  std::vector<S_NWTOTY> made;
  std::vector<Pending> pending;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    S_VK* v = a->vk;
    if (!v || !(v->tMask & 1u) || v->tKind == 0) continue;
    v->nwty = &sh->nwtoty[0];
    if (!std::strncmp(v->tName, "tvt", 3)) continue;
    // A failure leaves the variables typed so far on record 0: the types
    // generated for them are not kept.
    if (!typeOne(a, made, pending, bug, talk)) return 0;
  }
  return adoptTypes(ob, made, pending);
}

int fours(const double* e, double* out) {
  double sum = 0;
  for (int k = 0; k < 30; k++) sum += e[k];
  out[0] = sum / 30;
  for (int n = 1; n <= 6; n++) {
    double a = 0, b = 0;
    for (int k = 0; k < 30; k++) {
      const double x = 2 * M_PI * n * k / 30;
      a += e[k] * std::cos(x);
      b += e[k] * std::sin(x);
    }
    a *= 2.0 / 30, b *= 2.0 / 30;
    out[2 * n - 1] = std::fabs(a) < 0.01 ? 0 : a;
    out[2 * n] = std::fabs(b) < 0.01 ? 0 : b;
  }
  return 1;
}

int storeTorsionType() {
  using namespace vartypes;
  if (!sh->cuob) return 1;
  const uint32_t mask = selectedMask();
  if (!sh->nwtoty && !(sh->nwtoty = NNEW0(S_NWTOTY, NWTO_SERIES))) return 0;
  const int n0 = sh->lastNwtoty;
  int ok = 1;
  for (S_AT* a = obFirstAtom(sh->cuob); a && ok; a = a->next) {
    const S_VK* v = a->vk;
    if (!v || !(v->tMask & mask)) continue;
    const S_NWTOTY* t = v->nwty;
    if (!t || isLibraryType(t) || !t->residue[0] || !t->torsion[0]) continue;
    if (libraryMatch(t->count[0], t->count[1])) continue;
    if (sh->lastNwtoty >= kLibraryMost) {
      ok = wrer("[868]  Max Number (%d) of Torsion types exceeded", NWTO_SERIES);
      break;
    }
    sh->nwtoty[++sh->lastNwtoty] = *t;
  }
  if (!ok) return 0;
  if (settingOn("l_info")) wrou(" Info> %d new vekff torsion types stored:\n", sh->lastNwtoty - n0);
  if (settingOn("l_out"))
    for (int k = n0 + 1; k <= sh->lastNwtoty; k++) printType(k, sh->nwtoty[k]);
  return 1;
}

int dtVaType() {
  using namespace vartypes;
  if (!sh->cuob) return 1;
  const uint32_t mask = selectedMask();
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->vk && (a->vk->tMask & mask)) a->vk->nwty = nullptr;
  // The released records can have no referrer left.
  dropOwnTypes(sh->cuob);
  return 1;
}

int shTorsionType() {
  using namespace vartypes;
  if (vknoob() || vknoVEK(sh->cuob)) return 0;
  const uint32_t mask = selectedMask();
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    const S_VK* v = a->vk;
    if (v && (v->tMask & mask) && v->nwty && !isLibraryType(v->nwty)) printType(sh->lastNwtoty, *v->nwty);
  }
  return 1;
}
