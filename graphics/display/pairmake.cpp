// Making pair-distance sets: the make command's distance, hbond, angle,
// torsion and distance-restraint forms, the fillers behind them, and the
// lists of selected atoms as (atom, chain position, object slot). The
// kept orientation of a pair follows the objects' order and the chain
// positions, so the same command makes the same set from run to run.
#include "graphics/display/pairmake.h"

#include <algorithm>
#include <vector>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "base/values/gvector.h"
#include "base/values/kivbitset.h"
#include "engine/functions/objects/mathhelp.h"  // vkRainbow
#include "engine/functions/objects/vekname.h"
#include "engine/forcefield/energy/restrainty.h"  // S_CNTY
#include "engine/io/write/colorlookup.h"  // vkfnkr, vkfnkr3f
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vardelete.h"  // dtParray
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"  // msncpy
#include "engine/objects/commands/pairrestraint.h"  // get_distance_params
#include "graphics/display/atomgrid.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"

namespace pairmake {

const char kSyntax[] =
    "Syntax:\n make distance [drestraint [lw//up//wt]] <as_1> [<as_2>] [molecule|align] [<r_maxdist>] <options>\n"
    " make hbond <as_1> [<as_2>|auto] [molecule|align] [<r_maxdist>] <options>\n make angle|torsion <as_> "
    "<options>\n  Options: [name=<s_>] [display|delete|refresh|molecule] [append [<pairdist>]]\n  # molecule -- "
    "skip atom pairs inside the same molecule\n";

// One side of a pairing: the atoms, their chain positions and slots.
struct Side {
  GVector<S_AT*> atoms;
  GVector<int> positions;
  GVector<int> slots;
};

Side list(VekPairDist* set, unsigned int mask, unsigned long long options) {
  Side s;
  s.atoms = set->makeLists(mask, &s.positions, &s.slots, options);
  return s;
}

AtomDescr ref(int slot, int position) {
  AtomDescr d;
  d.obIndex = slot;
  d.atomIndex = position;
  return d;
}

AtomDescr ref(const Side& s, int i) { return ref(s.slots[i], s.positions[i]); }

double distance(const S_AT* a, const S_AT* b) {
  double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool sameMolecule(const S_AT* a, const S_AT* b) { return a->re && b->re && a->re->ml == b->re->ml; }

// Molecules that share a bit with mask, within objects that do.
int countMolecules(unsigned int mask) {
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & mask)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->selMask & mask) n++;
  }
  return n;
}

// The order test: a pair inside both selections is taken once, in the
// orientation whose first atom comes first.
bool skipByOrder(const Side& s1, int i, const Side& s2, int j, unsigned int first, unsigned int second) {
  const S_AT* a = s1.atoms[i];
  const S_AT* b = s2.atoms[j];
  if (a == b) return true;
  return (a->selMask & second) && (b->selMask & first) &&
         pairdist_atom_order(a, s1.positions[i], b, s2.positions[j]) > 0;
}

bool emptyLists(const Side& s1, const Side& s2) {
  if (s1.atoms.size() == 0) {
    wrwarn(" Warning> the %s atom selection is empty or invisible.\n", "first");
    return true;
  }
  if (s2.atoms.size() == 0) {
    wrwarn(" Warning> the %s atom selection is empty or invisible.\n", "second");
    return true;
  }
  return false;
}

// Every pair of a command starts as a copy of one prototype (its defaults
// looked up once, its plane masks shared until a pair changes them) with
// an atom vector of its own.
AtomPair pairPrototype(const VekPairDist* set) { return AtomPair(AtomDescr(), AtomDescr(), Vek2DLabel(), set->defaultGfMask()); }

AtomPair distancePair(const AtomPair& proto, const Side& s1, int i, const Side& s2, int j) {
  AtomPair p(proto);
  GVector<AtomDescr> atoms(2);
  atoms.r(0) = ref(s1, i);
  atoms.r(1) = ref(s2, j);
  p.atoms = atoms;
  return p;
}

// The pair (i, j) when it passes the order, molecule and distance tests.
void tryPair(VekPairDist* set, const AtomPair& proto, const Side& s1, int i, const Side& s2, int j,
             unsigned int first, unsigned int second, unsigned long long options, double limit) {
  if (skipByOrder(s1, i, s2, j, first, second)) return;
  if ((options & PDO_MOLECULE) && sameMolecule(s1.atoms[i], s2.atoms[j])) return;
  if (distance(s1.atoms[i], s2.atoms[j]) < limit) set->qAddPair(distancePair(proto, s1, i, s2, j));
}

// The pairs within a finite limit from a cell grid over the second list:
// the partners near each first-list atom, sorted back into list order, go
// through the same tests as in the all-pairs scan, so the same pairs come
// in the same order. False, with nothing added, when no grid can be had.
bool addWithinGrid(VekPairDist* set, const AtomPair& proto, const Side& s1, const Side& s2, unsigned int first, unsigned int second,
                   unsigned long long options, double limit) {
  if (!std::isfinite(limit) || !(limit > 0)) return false;
  AtomGrid grid;
  // A hair wider, so that rounding never keeps a partner out of the cells
  // or the first cut that the exact test would take.
  const double reach = limit * (1 + 1e-9);
  if (!grid.build(s2.atoms.data(), static_cast<size_t>(s2.atoms.size()), reach)) return false;
  const double l2 = reach * reach;
  // One selection on both sides: the lists are the same, in the order of
  // the order test, so of (i, j) and (j, i) only j > i can be kept.
  bool same = first == second;
  for (int i = 1; same && i < s1.atoms.size(); i++)
    same = pairdist_atom_order(s1.atoms[i - 1], s1.positions[i - 1], s1.atoms[i], s1.positions[i]) < 0;
  std::vector<int> near;
  for (int i = 0; i < s1.atoms.size(); i++) {
    const S_AT* a = s1.atoms[i];
    near.clear();
    grid.around(a, [&](int j, const double* b) {
      if (same && j <= i) return true;
      const double dx = a->x - b[0], dy = a->y - b[1], dz = a->z - b[2];
      if (dx * dx + dy * dy + dz * dz <= l2) near.push_back(j);
      return true;
    });
    std::sort(near.begin(), near.end());
    for (int j : near) tryPair(set, proto, s1, i, s2, j, first, second, options, limit);
  }
  return true;
}

// Nearest partners, one first-list atom per partner: each first-list atom
// proposes its nearest partner, and each partner keeps its nearest
// proposer (the earliest of equal distances).
void addNearest(VekPairDist* set, const AtomPair& proto, const Side& s1, const Side& s2, unsigned int first, unsigned int second,
                unsigned long long options, double longest) {
  struct Candidate {
    int i, j;
    double d;
    bool alive;
  };
  GVector<Candidate> cands;
  for (int i = 0; i < s1.atoms.size(); i++) {
    double best = 3.4028234663852886e38;
    int partner = -1;
    for (int j = 0; j < s2.atoms.size(); j++) {
      if (skipByOrder(s1, i, s2, j, first, second)) continue;
      if ((options & PDO_MOLECULE) && sameMolecule(s1.atoms[i], s2.atoms[j])) continue;
      double d = distance(s1.atoms[i], s2.atoms[j]);
      if (d < best) best = d, partner = j;
    }
    if (partner >= 0) cands.append(Candidate{i, partner, best, true});
  }
  const int n = cands.size();
  for (int k = 0; k < n; k++) {
    if (!cands[k].alive) continue;
    int winner = k;
    for (int m = k + 1; m < n; m++)
      if (cands[m].alive && cands[m].j == cands[k].j && cands[m].d < cands[winner].d) winner = m;
    for (int m = k; m < n; m++)
      if (m != winner && cands[m].alive && cands[m].j == cands[k].j) cands.r(m).alive = false;
  }
  for (const Candidate& c : cands)
    if (c.alive && c.d < longest) set->qAddPair(distancePair(proto, s1, c.i, s2, c.j));
}

// Whether a resolved atom reference lies in the selection mask.
bool inSelection(const AtomDescr& d, unsigned int mask) { return d.atom && (d.atom->selMask & mask); }

// The refresh test: pairs that join the two selections (or touch the
// only one) and pairs whose atoms are gone.
bool refreshRemoves(const AtomPair& p, unsigned int first, unsigned int second) {
  if (!p.hasValidAtoms()) return true;
  if (p.atoms.size() < 2) return false;
  const AtomDescr& a = p.atoms[0];
  const AtomDescr& b = p.atoms[1];
  if (second) {
    bool aFirst = first == 0 || inSelection(a, first), bFirst = first == 0 || inSelection(b, first);
    return (aFirst && inSelection(b, second)) || (inSelection(a, second) && bFirst);
  }
  return inSelection(a, first) || inSelection(b, first);
}

int refreshSet(VekPairDist* set, unsigned int first, unsigned int second) {
  // Resolved first: an unresolved reference would count as a gone atom.
  set->buildCache();
  KivBitSet drop(set->pairs.size());
  for (int i = 0; i < set->pairs.size(); i++)
    if (refreshRemoves(set->pairs[i], first, second)) drop.setBit(i);
  set->remove(drop);
  return set->pairs.size();
}

// The set of the parray variable name to extend: its last item when the
// variable is a non-empty parray of pair-distance sets.
VekPairDist* existingSet(const std::string& name) {
  int type = 0;
  S_VAPTAY* p = static_cast<S_VAPTAY*>(fnimnaValue(name.c_str(), &type));
  if (!p || type != WD_PARRAY || p->itemKind != PT_LABEL3D || p->size < 1 || !p->pt) return nullptr;
  return static_cast<VekPairDist*>(p->pt[p->size - 1]);
}

void setIout(long long n) {
  int type = 0;
  S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (out && type == WD_INTEGER) out->value = n;
}

void setSout(const std::string& text) {
  int type = 0;
  S_VAST* out = static_cast<S_VAST*>(fnimnaValue("s_out", &type));
  if (!out || type != WD_STRING) return;
  char* copy = msncpy(text.c_str(), -1);
  if (!copy) return;
  if (out->vu && out->vu != sh->emptyText) std::free(out->vu);
  out->vu = copy;
}

const char* defaultName(int kind) {
  switch (kind) {
    case ADIST_ANGLE: return "angle_list";
    case ADIST_TORSION: return "torsion_list";
    case ADIST_DRESTRAINT: return "distrestrains";
    case ADIST_HBOND: return "hbondpairs";
    default: return "distpairs";
  }
}

// Everything the command reads from its words.
struct Request {
  int kind = ADIST_DISTANCE;
  unsigned int masks[4] = {0, 0, 0, 0};
  const double* values = nullptr;
  int nValues = 0;
  unsigned long long options = 0;
  double longest = -1.0;
  std::string name;
  bool named = false;
  bool deleteFirst = false;
};

// The name= value: a string, a new bare word, or the name of an existing
// parray variable; null when absent.
const char* nameOption() {
  if (const char* t = geopst(cm_name)) return t;
  if (S_CMWD* w = geopar(cm_name, WD_UNKNOWN)) return w->value ? static_cast<const char*>(w->value) : nullptr;
  S_CMWD* w = geopar(cm_name, WD_PARRAYCONST);
  return w && w->value ? static_cast<const S_VAANY*>(w->value)->name : nullptr;
}

unsigned int maskOf(int slot) { return slot >= 0 && slot < VK_SLOTS ? slotBit(slot) : 0; }

// Words in their fixed order; 0 after an error message.
int readWords(Request& q) {
  if (gecmop(cm_angle)) q.kind = ADIST_ANGLE;
  if (gecmop(cm_torsion)) q.kind = ADIST_TORSION;
  if (gecmop(cm_drestraint)) {
    q.kind = ADIST_DRESTRAINT;
    if (S_VADBAY* v = gecmdbay()) q.values = v->pt, q.nValues = v->size;
  }
  q.masks[0] = maskOf(gecmsl(-1));
  if (q.kind == ADIST_ANGLE || q.kind == ADIST_TORSION) {
    if (!q.masks[0]) return wrer("as_ required. %s\n", kSyntax);
    q.masks[1] = maskOf(gecmsl(-1));
    q.masks[2] = maskOf(gecmsl(-1));
    if (q.kind == ADIST_TORSION) q.masks[3] = maskOf(gecmsl(-1));
  } else {
    q.masks[1] = maskOf(gecmsl(-1));
    q.options |= gecmo_(cm_auto);
    if (gecmop(cm_hbond)) q.kind = ADIST_HBOND, q.options |= PDO_HBOND;
    gecmop(cm_hydrogen);
    q.options |= gecmo_(cm_align) | gecmo_(cm_molecule);
    if (S_CMWD* w = gecmnu()) q.longest = w->real;
    if (q.kind != ADIST_DRESTRAINT && !q.masks[1]) {
      if (!q.masks[0] && q.kind != ADIST_HBOND) return wrer("selection not specified. %s\n", kSyntax);
      if (!q.masks[0]) {
        // The whole current object, with molecules apart when it has several.
        int slot = sh->tmpAtomSlot--;
        slcuob(slot);
        q.masks[0] = maskOf(slot);
        if (sh->cuob && sh->cuob->firstMol && sh->cuob->firstMol->next) q.options |= PDO_MOLECULE;
      }
      q.masks[1] = q.masks[0];
    }
  }
  const bool append = gecmop(cm_append) != 0;
  if (append) q.options |= PDO_APPEND;
  q.options |= gecmo_(cm_refresh) | gecmo_(cm_display);
  if (const char* n = nameOption()) q.name = n, q.named = true;
  if (append)
    if (S_VAPTAY* p = gecmptay(PT_LABEL3D))
      if (!q.named) q.name = p->name, q.named = true;
  if (!q.named) q.deleteFirst = gecmop(cm_delete) != 0;
  return 1;
}

int fill(VekPairDist* set, const Request& q) {
  const unsigned int* m = q.masks;
  switch (q.kind) {
    case ADIST_ANGLE: return pairdist_init3(set, ADIST_ANGLE, m[0], m[1], m[2], 0, q.options);
    case ADIST_TORSION: return pairdist_init3(set, ADIST_TORSION, m[0], m[1], m[2], m[3], q.options);
    case ADIST_DRESTRAINT: return pairdrestraint_init(set, m[0], m[1], q.values, q.nValues, q.options);
    case ADIST_HBOND: return pairhbond_init(set, m[0], m[1], q.options, q.longest);
    default: return pairdist_init(set, m[0], m[1], q.options, q.longest);
  }
}

void showNew(VekPairDist* set, int from) {
  set->pairs.unlink();
  for (int i = from; i < set->pairs.size(); i++) set->pairs.r(i).setDisplayedByUser(true);
  if (sh->graphicsActive) {
    compileLists(0x1000, 0);
    vkRedraw(1);
  }
}

}  // namespace pairmake

using namespace pairmake;

int vkMkPairDist() {
  Request q;
  if (!readWords(q)) return 0;
  if (!q.named) {
    q.name = defaultName(q.kind);
    int index = -1;
    if (q.deleteFirst && fnimna(q.name.c_str(), &index) == WD_PARRAY && index >= 0) dtParray(index);
    if (!(q.options & PDO_APPEND)) q.name = makeVekName(q.name.c_str(), -1, MKNAME_UNIQUE | MKNAME_VALID);
  }
  if (q.options & PDO_REFRESH) q.options |= PDO_APPEND;

  VekPairDist* set = (q.options & PDO_APPEND) ? existingSet(q.name) : nullptr;
  const bool fresh = set == nullptr;
  int kept = 0;
  if (set && (q.options & PDO_REFRESH)) kept = refreshSet(set, q.masks[0], q.masks[1]);
  else if (set) kept = set->pairs.size();
  if (fresh) {
    set = static_cast<VekPairDist*>(pitem_make_default(PT_LABEL3D));
    if (!set) return 0;
    q.options &= ~PDO_APPEND;
    kept = 0;
  }
  const int before = set->pairs.size();
  if (fresh)
    set->clear();
  else
    set->clearCache();

  if (!fill(set, q)) {
    setIout(0);
    if (fresh) pitem_free(PT_LABEL3D, set);
    return 1;
  }
  const int n = set->pairs.size();
  if (n == 0 && settingOn("l_warn")) {
    wrwarn(" Warning> no suitable pairs identified.\n");
    setIout(0);  // no result of an earlier command is left as this one's
    if (fresh) pitem_free(PT_LABEL3D, set);
    return 1;
  }
  if (fresh && makeShellParray1(set, PT_LABEL3D, KivString(q.name.c_str()), 0x4000) == static_cast<unsigned int>(-1)) {
    setIout(0);
    pitem_free(PT_LABEL3D, set);
    return wroug(" Error> wrong or missing arguments in make distance|hbond|angle .. . %s", pairmake::kSyntax);
  }
  if (settingOn("l_info")) {
    const KivString t = VekPairDist::typeName(set->type);
    if (kept == 0)
      wrou(" Info>  %d %s%s '%s'(s_out) created. nTotal(i_out)=%d\n", n - before, t.c_str(), n == 1 ? "" : "s",
           q.name.c_str(), n);
    else
      wrou(" Info> '%s'(s_out): %d %s%s kept, %d(i_out) created\n", q.name.c_str(), kept, t.c_str(),
           kept == 1 ? "" : "s", n - kept);
  }
  if (q.options & PDO_DISPLAY) showNew(set, before);
  setIout(n - before);
  setSout(q.name);
  return 1;
}

// ---- atom lists

int VekPairDist::addObjectIfNew(const S_OB* object) {
  if (!object) return -1;
  int slot = -1;
  if (objHash.find(KivString(object->name), &slot)) return slot;
  pairs.unlink();
  objects.unlink();
  return qAddObject(object);
}

GVector<S_AT*> VekPairDist::makeLists(unsigned int mask, GVector<int>* positions, GVector<int>* slots,
                                      unsigned long long options) {
  GVector<S_AT*> atoms;
  const S_ATCD_* codes = sh->atomCodes;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & mask)) continue;
    int slot = -1;
    int at = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, at++) {
      if (!(a->selMask & mask)) continue;
      if ((options & PDO_HBOND) && atomCanNotFormHbond(a)) continue;
      const long code = a->code && codes ? static_cast<long>(a->code - codes) : -1;
      if (code >= VK_FIRST_VIRTUAL && code <= VK_LAST_VIRTUAL) continue;
      if (slot < 0) slot = addObjectIfNew(ob);
      atoms.append(a);
      if (positions) positions->append(at);
      if (slots) slots->append(slot);
    }
  }
  return atoms;
}

// ---- the fillers

bool pairdist_init(VekPairDist* set, unsigned int first, unsigned int second, unsigned long long options,
                   double longest) {
  set->type = ADIST_DISTANCE;
  const double limit = longest < 0 || std::isnan(longest) ? std::numeric_limits<double>::infinity() : longest;
  Side s1 = list(set, first, options);
  Side s2 = list(set, second, options);
  if (emptyLists(s1, s2)) return false;
  const AtomPair proto = pairPrototype(set);
  if (options & PDO_AUTO) {
    if (countMolecules(first | second) > 1) options |= PDO_MOLECULE;
    options |= PDO_NEAREST;
  }
  if (options & PDO_ALIGN) {
    for (int i = 0; i < s1.atoms.size() && i < s2.atoms.size(); i++)
      if (s1.atoms[i] != s2.atoms[i] && distance(s1.atoms[i], s2.atoms[i]) < limit)
        set->qAddPair(distancePair(proto, s1, i, s2, i));
    return true;
  }
  if (options & PDO_NEAREST) {
    addNearest(set, proto, s1, s2, first, second, options, limit);
    return true;
  }
  if (addWithinGrid(set, proto, s1, s2, first, second, options, limit)) return true;
  for (int i = 0; i < s1.atoms.size(); i++)
    for (int j = 0; j < s2.atoms.size(); j++) tryPair(set, proto, s1, i, s2, j, first, second, options, limit);
  return true;
}

bool pairhbond_init(VekPairDist* set, unsigned int first, unsigned int second, unsigned long long options,
                    double longest) {
  set->type = ADIST_HBOND;
  options |= PDO_HBOND;
  Side s1 = list(set, first, options);
  Side s2 = list(set, second, options);
  if ((options & PDO_AUTO) && countMolecules(first | second) > 1) options |= PDO_MOLECULE;
  // calc_hbond_ij accumulates into these; start every scan from zero.
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & (first | second))) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->vk) a->vk->hbSum = 0, a->vk->hbPartner = nullptr;
  }
  if (emptyLists(s1, s2)) return (options & PDO_APPEND) != 0;
  const double m = settingReal("GRAPHICS.hbondMinStrength", 1.0);
  const bool byEnergy = settingChoice("GRAPHICS.hbondBallStyle", 2) == 2;
  for (int i = 0; i < s1.atoms.size(); i++)
    for (int j = 0; j < s2.atoms.size(); j++) {
      S_AT* a = s1.atoms[i];
      S_AT* b = s2.atoms[j];
      if (a == b) continue;
      // A hydrogen is never paired with its own heavy atom.
      if ((a->nb && a->nb[0] == b) || (b->nb && b->nb[0] == a)) continue;
      if (skipByOrder(s1, i, s2, j, first, second)) continue;
      double q = 0;
      if (!AtomPair::isHBond(a, b, longest, nullptr, &q)) continue;
      if ((options & PDO_MOLECULE) && sameMolecule(a, b)) continue;
      const double s = (q - m) / (2.0 - m);
      if (!(s > 0)) continue;
      AtomPair p(ref(s1, i), ref(s2, j), Vek2DLabel(), set->defaultGfMask());
      const S_RAINBOW* rgb = vkRainbow(1.0 - s);
      const float kr[3] = {rgb->r, rgb->g, rgb->b};
      p.color = vkfnkr3f(kr);
      const double radius = (s * 0.8 + 0.2) * 1.5;
      if (byEnergy && radius > 1e-10) p.ballRadius = static_cast<float>(radius);
      if (!(options & PDO_APPEND) || set->findPair(p) < 0) set->qAddPair(p);
    }
  set->prepareCoordinates();
  return true;
}

bool pairdist_init3(VekPairDist* set, int kind, unsigned int m1, unsigned int m2, unsigned int m3, unsigned int m4,
                    unsigned long long options) {
  set->type = static_cast<AdistType>(kind);
  Side s;
  s.atoms = set->makeLists(m1, &s.positions, &s.slots, options);
  for (unsigned int m : {m2, m3, m4}) {
    if (!m) continue;
    GVector<S_AT*> more = set->makeLists(m, &s.positions, &s.slots, options);
    for (S_AT* a : more) s.atoms.append(a);
  }
  const bool angle = kind == ADIST_ANGLE;
  const int required = angle ? 3 : 4;
  if (s.atoms.size() != required) {
    wrwarn(" Warning> the atom selection has wrong number of elements, %d atoms selected (must be %d).\n",
           s.atoms.size(), required);
    return false;
  }
  S_AT* atoms[4] = {s.atoms[0], s.atoms[1], s.atoms[2], angle ? nullptr : s.atoms[3]};
  int order[4] = {0, 1, 2, 3};
  double value = 0;
  if (angle && !AtomPair::calcBondedPlanarAngle(atoms, &value, order, m2 && m3)) {
    wrwarn(" Warning> atoms not in the correct order.\n");
    return false;
  }
  if (!angle && !AtomPair::calcBondedDihedralAngle(atoms, &value, order, m2 && m3 && m4)) {
    wrwarn(" Warning> atoms are not covalently connected.\n");
    return false;
  }
  const unsigned int mask = set->defaultGfMask();
  AtomPair p = angle ? AtomPair(ref(s, order[0]), ref(s, order[1]), ref(s, order[2]), mask)
                     : AtomPair(ref(s, order[0]), ref(s, order[1]), ref(s, order[2]), ref(s, order[3]), mask);
  int kr = vkfnkr(angle ? "lightgreen" : "yellow");
  if (kr > 0) p.color = kr;
  set->addPair(p);
  return true;
}

namespace pairmake {

// A listed restraint's bounds: its own values, or those of its type.
void restraintValues(const S_CNLI& cn, AtomPair& p) {
  if (cn.type) {
    p.lowerBound = static_cast<float>(cn.type->lo);
    p.upperBound = static_cast<float>(cn.type->up);
    p.weight = static_cast<float>(cn.type->w);
  } else {
    p.lowerBound = cn.lo;
    p.upperBound = cn.up;
    p.weight = cn.w;
  }
  p.restraintType = 0;
}

// The first restraint of every selected atom that has one.
void listRestraints(VekPairDist* set, unsigned int mask) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & mask)) continue;
    int own = -1;
    int at = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, at++) {
      if (!(a->selMask & mask) || !a->vk || !a->vk->cn || !a->vk->cn[0].partner) continue;
      const S_CNLI& cn = a->vk->cn[0];
      S_AT* partner = cn.partner;
      S_OB* partnerOb = partner->re && partner->re->ml ? partner->re->ml->ob : nullptr;
      int pos = getAtNumInOb(partner);
      if (!partnerOb || pos < 0) continue;
      if (own < 0) own = set->addObjectIfNew(ob);
      int slot = set->addObjectIfNew(partnerOb);
      AtomPair p(ref(own, at), ref(slot, pos), Vek2DLabel(), set->defaultGfMask());
      restraintValues(cn, p);
      p.flags |= APB_RESTRAINT;
      set->qAddPair(p);
    }
  }
}

}  // namespace pairmake

bool pairdrestraint_init(VekPairDist* set, unsigned int first, unsigned int second, const double* values,
                         int count, unsigned long long options) {
  set->type = ADIST_DRESTRAINT;
  Side s1 = list(set, first, options);
  if (!second) {
    listRestraints(set, first);
  } else {
    Side s2 = list(set, second, options);
    if (s1.atoms.size() != 1 || s2.atoms.size() != 1) {
      wrwarn(" Warning> two single atoms required\n");
      return false;
    }
    AtomPair p(ref(s1, 0), ref(s2, 0), Vek2DLabel(), set->defaultGfMask());
    get_distance_params(s1.atoms[0], s2.atoms[0], values, count, &p.restraintType, &p.lowerBound, &p.upperBound,
                        &p.weight);
    p.flags |= APB_RESTRAINT;
    set->qAddPair(p);
  }
  set->prepareCoordinates();
  return true;
}
