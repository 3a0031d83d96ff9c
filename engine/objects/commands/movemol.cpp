// Moving and merging molecules: the links recorded between molecules, bonds
// between molecules found by distance over directional extents, the chain
// order of an object's molecules, unique molecule names, and the merging
// form of the move command.
#include "engine/objects/commands/movemol.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "chem/shell/ligand.h"  // isLigandMol, selectLigands, clearLigands, setLigandsFromSelection
#include "engine/objects/build/ictree.h"  // for vkge
#include "engine/objects/build/topology.h"    // for mkhali
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/modelcmd_services.h"
#include "engine/objects/model/objdelete.h"  // for cleanUpMolBond, dtAllVrestraint
#include "engine/objects/model/objgeom.h"    // placementFromPositions
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"  // for vdwRadius
#include "engine/objects/model/stackfix.h"    // for addAtomsStack
#include "engine/sequence/align/molhelpers.h"  // ARE_BONDED, IC_NTERM, check_range_overlap, appendRety, freeMol
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

namespace movemol {

// The links of one molecule: (linked molecule, residue number), at most
// one per molecule of its object.
struct LinkList {
  int capacity = 0;
  std::vector<std::pair<const S_ML*, int>> pairs;
};

std::unordered_map<const S_ML*, LinkList>& links() {
  static std::unordered_map<const S_ML*, LinkList> table;
  return table;
}

bool record(int nMol, const S_ML* a, const S_ML* b, int number) {
  LinkList& l = links()[a];
  if (!l.capacity) l.capacity = nMol;
  if (static_cast<int>(l.pairs.size()) >= l.capacity - 1) return false;
  l.pairs.push_back({b, number});
  return true;
}

const double c2 = 0.7071067811865475;
const double c3 = 0.7029876977152899;
enum { DIRECTIONS = 13 };

void project(const S_AT* at, double* p) {
  double x = at->x, y = at->y, z = at->z;
  const double v[DIRECTIONS] = {x,           y,           z,           (x + y) * c2,     (x - y) * c2,
                                (y + z) * c2, (y - z) * c2, (z + x) * c2, (z - x) * c2,     (x + y + z) * c3,
                                (x + y - z) * c3, (x - y + z) * c3, (-x + y + z) * c3};
  std::memcpy(p, v, sizeof v);
}

// The directional extents of the molecules, box k at entries k *
// DIRECTIONS on, as check_range_overlap reads them.
struct Extents {
  std::vector<double> lo, hi;
  explicit Extents(size_t n)
      : lo(n * DIRECTIONS, 3.4028234663852886e38), hi(n * DIRECTIONS, -3.4028234663852886e38) {}
  void add(size_t k, const S_AT* at) {
    double p[DIRECTIONS];
    project(at, p);
    for (int d = 0; d < DIRECTIONS; d++) {
      double& l = lo[k * DIRECTIONS + static_cast<size_t>(d)];
      double& h = hi[k * DIRECTIONS + static_cast<size_t>(d)];
      if (p[d] < l) l = p[d];
      if (p[d] > h) h = p[d];
    }
  }
  bool overlap(size_t i, size_t j) const {
    return check_range_overlap(static_cast<int>(i), static_cast<int>(j), lo.data(), hi.data(), DIRECTIONS, 0.96);
  }
};

bool regularCode(const S_AT* at) {
  int c = atomCode(at);
  int limit = sh->natcd ? sh->natcd : VK_ATOM_CODES;
  return c >= 0 && c < limit;
}

int classOf(const S_RE* re) { return re && re->rety ? re->rety->classIndex : RETY_UNKNOWN_CLASS; }

// Atoms that count for extents and the closest pair.
bool counted(const S_AT* at) {
  if (at->name[0] == 'h' || !regularCode(at)) return false;
  return !(classOf(at->re) == 0 && !std::strcmp(at->name, "o"));
}

std::vector<S_AT*> atomsOf(S_ML* ml) {
  std::vector<S_AT*> v;
  for (S_RE* re = ml->firstRes; re; re = re->next)
    for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) v.push_back(at);
  return v;
}

bool takesPart(const S_ML* ml) {
  const S_RE* re = ml->firstRes;
  if (!re) return false;
  int k = classOf(re);
  if (k == 11 || (k == 1 && (!std::strcmp(re->name, "hoh") || !std::strcmp(re->name, "dod")))) return false;
  const S_AT* first = residueAtoms(re);
  return first && regularCode(first);
}

// The absorbed molecule's residues, types and extras go to m; its record
// is freed.
void absorb(S_OB* ob, S_ML* m, S_ML* x) {
  for (S_RE* re = x->firstRes; re; re = re->next) {
    for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) {
      if (!at->extra) continue;
      S_AT old = *at;
      copy_atom_extra(at, m, &old);
      delete_atom_extra(&old);
    }
    if (re->extra) {
      S_RE old = *re;
      copy_res_extra(re, m, &old);
      delete_res_extra(&old);
    }
  }
  S_RE** tail = &m->firstRes;
  while (*tail) tail = &(*tail)->next;
  *tail = x->firstRes;
  for (S_RE* re = x->firstRes; re; re = re->next) re->ml = m;
  m->nRes = static_cast<int16_t>(m->nRes + x->nRes);
  appendRety(m, x);
  S_ML** link = &ob->firstMol;
  while (*link && *link != x) link = &(*link)->next;
  if (*link) *link = x->next;
  freeMol(x);
  delete_ml_extra(x);
  dtMemoryPool(x->extraPool);
  links().erase(x);
  free(x);
}

// Step 1 in slot mode: the taking-part molecules, merged into the first
// unless separate. False after the error.
bool chooseSelected(int slot, const char* name, unsigned long long flags, S_OB** obOut, std::vector<S_ML*>* parts) {
  uint32_t bit = slotBit(slot);
  S_ML* first = nullptr;
  for (S_OB* o = sh->firstObject; o && !first; o = o->next)
    if (o->selMask & bit)
      for (S_ML* ml = o->firstMol; ml && !first; ml = ml->next)
        if (ml->selMask & bit) first = ml;
  if (!first) return wrer(" nothing to merge"), false;
  S_OB* ob = first->ob;
  bool gap = false, after = false;
  for (S_ML* ml = first; ml; ml = ml->next) {
    bool sel = (ml->selMask & bit) != 0;
    if (sel) {
      if (after) gap = true;
      parts->push_back(ml);
    } else {
      after = true;
    }
  }
  if (!(flags & MM_SEPARATE) && gap) return wrer(" UNFINISHED. Can not merge non-adjacent molecules"), false;
  if (parts->size() < 2) return wrer(" need more than one molecule. Now nml=%d", static_cast<int>(parts->size())), false;
  if (ob->type == 0) return wrer(" can not move mols in VEK objects. Use: strip a_ first"), false;
  *obOut = ob;
  if (flags & MM_SEPARATE) return true;
  S_ML* m = (*parts)[0];
  if (name && std::strcmp(name, m->name)) {
    bool taken = false;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) taken |= !std::strcmp(ml->name, name);
    if (!taken) snprintf(m->name, sizeof m->name, "%.31s", name);
  }
  for (size_t i = 1; i < parts->size(); i++) absorb(ob, m, (*parts)[i]);
  parts->resize(1);
  return true;
}

// Step 2: the closest counted pair of every two overlapping molecules.
void findBonds(S_OB* ob, const std::vector<S_ML*>& parts, int slot, int* counter, unsigned long long flags) {
  clearMolLinks();
  uint32_t bit = slot >= 0 ? slotBit(slot) : 0;
  std::vector<std::vector<S_AT*>> atoms(parts.size());
  Extents ext(parts.size());
  for (size_t i = 0; i < parts.size(); i++) {
    for (S_AT* at : atomsOf(parts[i])) {
      if (!counted(at)) continue;
      atoms[i].push_back(at);
      if (!bit || (at->selMask & bit)) ext.add(i, at);
    }
  }
  bool warn = settingOn("l_warn"), info = settingOn("l_info") && !(flags & MM_QUIET);
  for (size_t i = 0; i < parts.size(); i++)
    for (size_t j = i + 1; j < parts.size(); j++) {
      if (!ext.overlap(i, j)) continue;
      S_AT* a = nullptr;
      S_AT* b = nullptr;
      double best = 0;
      for (S_AT* x : atoms[i])
        for (S_AT* y : atoms[j]) {
          if (ARE_BONDED(x->re->ml, y->re->ml)) continue;
          if (!(x->altLoc == y->altLoc || x->altLoc == ' ' || y->altLoc == ' ')) continue;
          double dx = x->x - y->x, dy = x->y - y->y, dz = x->z - y->z;
          double d2 = dx * dx + dy * dy + dz * dz;
          if (!a || d2 < best) a = x, b = y, best = d2;
        }
      if (!a) continue;
      if (best < 0.2) {
        if (warn)
          wrwarn(" Warning> [4114] atoms %s <-> %s TOO CLOSE at %.2fA. Looks like UNMARKED ALTERNATIVES. Hint: delete %s\n",
                 atst(a), atst(b), std::sqrt(best), mlst(b->re->ml));
        continue;
      }
      double r = 0.6 * (vdwRadius(a) + vdwRadius(b));
      if (best >= r * r) continue;
      linkTwoMols(ob->nMol > 0 ? ob->nMol : static_cast<int>(parts.size()), a, b, counter);
      if (info) wrou(" Info> making a bond %s <-> %s at %.2f\n", atst(a), atst(b), std::sqrt(best));
    }
}

void moveTo(std::vector<S_ML*>& order, size_t from, size_t to) {
  S_ML* m = order[from];
  order.erase(order.begin() + static_cast<long>(from));
  order.insert(order.begin() + static_cast<long>(to), m);
}

// Steps 3 and 4: linked molecules next to each other; the molecule list
// and the atom chain follow the new order.
void orderMolecules(S_OB* ob) {
  std::vector<S_ML*> order;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) order.push_back(ml);
  size_t n = order.size();
  for (size_t k = 0; k + 1 < n; k++) {
    // A molecule without links moves nothing: most molecules of a read
    // (waters, ions) have none.
    auto own = links().find(order[k]);
    if (own == links().end() || own->second.pairs.empty()) continue;
    for (size_t j = k + 1; j < n; j++) {
      size_t m = n;
      int best = 0;
      for (size_t i = j; i < n; i++) {
        int v = ARE_BONDED(order[k], order[i]);
        if (v && (!best || v < best)) best = v, m = i;
      }
      if (m == n) break;
      bool nterm = order[k]->firstRes && residueAtoms(order[k]->firstRes) && IC_NTERM(order[k], order[m]);
      if (m == j) {
        if (nterm && j != k + 1) moveTo(order, m, k);
      } else {
        moveTo(order, m, nterm ? k : j);
      }
    }
  }
  // Each molecule's run of atoms: the first atom of its first residue with
  // atoms to the last of its last one, found without walking the others.
  std::vector<std::pair<S_AT*, S_AT*>> runs;
  for (S_ML* ml : order) {
    S_AT* front = nullptr;
    S_RE* last = nullptr;
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (S_AT* at = residueAtoms(re)) {
        if (!front) front = at;
        last = re;
      }
    if (!front) continue;
    S_AT* back = residueAtoms(last);
    while (back->next && back->next->re == last) back = back->next;
    runs.push_back({front, back});
  }
  S_ML** link = &ob->firstMol;
  for (S_ML* ml : order) {
    *link = ml;
    link = &ml->next;
  }
  *link = nullptr;
  for (size_t i = 0; i < runs.size(); i++) {
    runs[i].first->prev = i ? runs[i - 1].second : nullptr;
    runs[i].second->next = i + 1 < runs.size() ? runs[i + 1].first : nullptr;
  }
}

}  // namespace movemol

void clearMolLinks() { movemol::links().clear(); }

int molLinkCount(const S_ML* ml) {
  auto it = movemol::links().find(ml);
  return it == movemol::links().end() ? 0 : static_cast<int>(it->second.pairs.size());
}

const S_ML* molLinkAt(const S_ML* ml, int k, int* value) {
  auto it = movemol::links().find(ml);
  if (it == movemol::links().end() || k < 0 || k >= static_cast<int>(it->second.pairs.size())) return nullptr;
  *value = it->second.pairs[static_cast<size_t>(k)].second;
  return it->second.pairs[static_cast<size_t>(k)].first;
}

int linkTwoMols(int nMol, S_AT* a, S_AT* b, int* counter) {
  mkDtBond(a, b, 1, counter, BF_MAKE | BF_MUTE);
  const S_ML* ma = a->re->ml;
  const S_ML* mb = b->re->ml;
  if (!movemol::record(nMol, ma, mb, a->re->number)) return 0;
  if (!movemol::record(nMol, mb, ma, b->re->number)) return 0;
  return 1;
}

int moveMol(int slot, const char* name, int* counter, unsigned long long flags) {
  S_OB* ob = nullptr;
  std::vector<S_ML*> parts;
  if (slot >= 0) {
    if (!movemol::chooseSelected(slot, name, flags, &ob, &parts)) return 0;
  } else {
    ob = sh->cuob;
    if (!ob) return 0;
    if (ob->type == 0) return wrer(" can not move mols in VEK objects. Use: strip a_ first");
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (movemol::takesPart(ml)) parts.push_back(ml);
  }
  if (flags & MM_FIND_BONDS) movemol::findBonds(ob, parts, slot, counter, flags);
  movemol::orderMolecules(ob);
  clearMolLinks();
  countObject();
  return 1;
}

const char* s_uqmlna(const S_OB* ob, const char* name) {
  static char out[32];
  while (*name == ' ') name++;
  bool taken = false;
  for (const S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next) taken |= !std::strcmp(ml->name, name);
  if (!taken) {
    snprintf(out, sizeof out, "%.31s", name);
    return out;
  }
  size_t n = std::strlen(name);
  long long top = 0;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (std::strncmp(ml->name, name, n) || !std::isdigit(static_cast<unsigned char>(ml->name[n]))) continue;
    long long v = std::strtoll(ml->name + n, nullptr, 10);
    if (v > top) top = v;
  }
  char number[24];
  int digits = snprintf(number, sizeof number, "%lld", top + 1);
  // A base that fills the name field is cut to leave room for the number.
  int keep = static_cast<int>(std::min<size_t>(n, static_cast<size_t>(31 - digits)));
  snprintf(out, sizeof out, "%.*s%s", keep, name, number);
  return out;
}

namespace movemol {

// Threads the object's atom chain through its molecules in list order.
void threadAtoms(S_OB* ob) {
  S_AT* last = nullptr;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_AT* at : atomsOf(ml)) {
      at->prev = last;
      if (last) last->next = at;
      last = at;
    }
  if (last) last->next = nullptr;
}

bool inRun(const std::vector<S_ML*>& run, const S_ML* ml) {
  return std::find(run.begin(), run.end(), ml) != run.end();
}

// Moves a molecule of a Cartesian object (with the selected molecules
// right after it) behind the target atom's molecule or to the end of the
// target object.
int moveOneCartesian(S_ML* ml, S_OB* target, S_AT* atom, int slot) {
  S_OB* source = ml->ob;
  S_ML* after = atom ? atom->re->ml : nullptr;
  if (!after)
    for (S_ML* m = target->firstMol; m; m = m->next) after = m;
  std::vector<S_ML*> run = {ml};
  if (slot >= 0)
    for (S_ML* m = ml->next; m && (m->selMask & slotBit(slot)); m = m->next) run.push_back(m);
  if (after && inRun(run, after)) return wrer("[982] cannot attach branch starting with a_%s to itself", ml->name);
  if (settingOn("l_bug"))
    wrou(" move> attaching a_%s/%d:%d after a_%s/%d:%d\n", ml->name, run.front()->number, run.back()->number,
         after ? after->name : "", after ? after->number : 0, after ? after->number : 0);
  bool inPlace = after && after->next == run.front();
  if (!inPlace) {
    S_ML** link = &source->firstMol;
    while (*link && *link != run.front()) link = &(*link)->next;
    *link = run.back()->next;
    S_ML** at = after ? &after->next : &target->firstMol;
    run.back()->next = *at;
    *at = run.front();
  }
  if (source != target) {
    // Each name is made unique among the others, its own left out.
    for (S_ML* m : run) {
      m->ob = target;
      char own[32];
      snprintf(own, sizeof own, "%s", m->name);
      m->name[0] = 0;
      snprintf(m->name, sizeof m->name, "%s", s_uqmlna(target, own));
    }
    target->selMask |= source->selMask;
  }
  threadAtoms(target);
  if (source != target) {
    if (!source->firstMol) dtObject(source, KF_simple);
    else threadAtoms(source);
  }
  if (slot >= 0 && source != target && sh->firstObject) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      if (ob != source) continue;
      for (S_ML* m = ob->firstMol; m; m = m->next)
        if (m->selMask & slotBit(slot)) {
          wrer("[983] you have to move molecules starting from a_%s.%s once again", ob->name, m->name);
          break;
        }
    }
  }
  countObject();
  return 1;
}

bool isOrigin(const S_AT* a) {
  return sh->originAtoms && a >= sh->originAtoms && a < sh->originAtoms + VK_ORIGIN_ATOMS;
}

S_AT* firstAtom(const S_ML* ml) { return ml && ml->firstRes ? residueAtoms(ml->firstRes) : nullptr; }

// The molecule whose atom a's parent belongs to; null for an origin atom.
const S_ML* parentMolecule(const S_AT* first) {
  const S_AT* p = first && first->vk ? first->vk->parent : nullptr;
  return p && !isOrigin(p) && p->re ? p->re->ml : nullptr;
}

// The branch of a tree molecule: it and the molecules after it that hang
// from an atom of the branch (none of those in stop).
std::vector<S_ML*> branchOf(S_ML* ml, const std::vector<S_ML*>& stop) {
  std::vector<S_ML*> run = {ml};
  for (S_ML* m = ml->next; m && !inRun(stop, m); m = m->next) {
    const S_ML* p = parentMolecule(firstAtom(m));
    if (!p || !inRun(run, p)) break;
    run.push_back(m);
  }
  return run;
}

// Threads the atom chain and the build chain through the molecules.
void threadTree(S_OB* ob) {
  S_AT* last = nullptr;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_AT* at : atomsOf(ml)) {
      at->prev = last;
      if (at->vk) at->vk->chainPrev = last;
      if (last) {
        last->next = at;
        if (last->vk) last->vk->chainNext = at;
      }
      last = at;
    }
  if (last) {
    last->next = nullptr;
    if (last->vk) last->vk->chainNext = nullptr;
  }
}

// After f got a new parent: the variables of f, its children and their
// children (which the parent's frame enters) from the positions, so that
// nothing moves. Own torsions first: phase angles are read against them.
void refreshHangingVariables(S_AT* f, const std::vector<S_ML*>& branch) {
  std::vector<S_AT*> near;
  for (S_ML* m : branch)
    for (S_AT* at : atomsOf(m)) {
      S_AT* p = at->vk ? at->vk->parent : nullptr;
      if (at == f || p == f || (p && p->vk && p->vk->parent == f)) near.push_back(at);
    }
  for (int pass = 0; pass < 2; pass++)
    for (S_AT* at : near)
      if ((at->vk->tKind != 0) == (pass == 0)) placementFromPositions(at);
}

// The source object loses its first molecule to the move: the molecule
// after the branch takes the lead torsion, the later molecules measured
// from the moved atom are measured from its first atom.
void passLeadTorsion(S_OB* source, S_AT* moved) {
  S_AT* lead = firstAtom(source->firstMol);
  if (!lead || !lead->vk || !moved->vk) return;
  double former = lead->vk->torsion;
  lead->vk->tKind = 1;
  lead->vk->tName[0] = 't';
  lead->vk->phaseBase = lead;
  lead->vk->torsion += moved->vk->torsion;
  for (S_ML* m = source->firstMol->next; m; m = m->next) {
    S_AT* f = firstAtom(m);
    if (!f || !f->vk || f->vk->phaseBase != moved) continue;
    f->vk->tKind = 0;
    f->vk->tName[0] = 'f';
    f->vk->phaseBase = lead;
    f->vk->torsion -= former;
  }
}

// Takes off every bond and extra bond of the branch's atoms to atoms of
// other molecules that stay behind in the source object.
void cutBondsLeftBehind(const std::vector<S_ML*>& branch) {
  for (S_ML* m : branch)
    for (S_AT* at : atomsOf(m)) {
      std::vector<S_AT*> partners;
      // The origin atoms belong to no residue: asked first.
      for (S_AT** nb = at->nb; nb && *nb; nb++)
        if (!isOrigin(*nb) && (*nb)->re && !inRun(branch, (*nb)->re->ml)) partners.push_back(*nb);
      for (S_AT* b : partners) cleanUpMolBond(at, b);
      std::vector<S_AT*> extra;
      for (S_AT** c = at->vk ? at->vk->c2 : nullptr; c && *c; c++)
        if (!isOrigin(*c) && (*c)->re && !inRun(branch, (*c)->re->ml)) extra.push_back(*c);
      for (S_AT* b : extra) {
        dropExtraBond(at, b);
        dropExtraBond(b, at);
      }
    }
}

// Moves the branch of a molecule of an internal-coordinate object behind
// the target atom's branch (hanging it on that atom) or to the end of the
// target object (hanging it on the origin).
int moveOneTree(S_ML* ml, S_OB* target, S_AT* atom, int slot) {
  (void)slot;
  S_OB* source = ml->ob;
  std::vector<S_ML*> branch = branchOf(ml, {});
  S_ML* after = atom ? atom->re->ml : nullptr;
  if (!after)
    for (S_ML* m = target->firstMol; m; m = m->next) after = m;
  if (after == ml) return wrer("[984] cannot attach branch starting with a_%s to itself", ml->name);
  if (after && inRun(branch, after))
    return wrer("[985] cannot attach branch, starting with a_%s, to its inner branch a_%s", ml->name, after->name);
  if (atom) after = branchOf(after, branch).back();
  if (settingOn("l_bug"))
    wrou(" move> attaching a_%s/%d:%d after a_%s/%d:%d growing from %s\n", ml->name, branch.front()->number,
         branch.back()->number, after ? after->name : "", after ? after->number : 0, after ? after->number : 0,
         atom ? atst(atom) : "origin");
  S_AT* f = firstAtom(ml);
  if (!f || !f->vk) return wrer("[2993] vek-absurd in moving a branch molecule");
  bool warn = settingOn("l_warn");
  S_AT* oldParent = f->vk->parent;
  if (oldParent && !isOrigin(oldParent) && bondIndex(f, oldParent) >= 0) {
    if (warn) wrwarn(" Warning> [3670] deleting a bond %s--%s\n", atst(f), atst(oldParent));
    mkDtBond(f, oldParent, 0, nullptr, BF_DELETE | BF_MUTE);
  }
  bool wasFirst = source->firstMol == ml;
  // Unlink the branch and insert it after the attachment point.
  S_ML** link = &source->firstMol;
  while (*link && *link != branch.front()) link = &(*link)->next;
  *link = branch.back()->next;
  S_ML** at = after ? &after->next : &target->firstMol;
  branch.back()->next = *at;
  *at = branch.front();
  if (wasFirst && source->firstMol) passLeadTorsion(source, f);
  if (source != target) {
    cutBondsLeftBehind(branch);
    for (S_ML* m : branch) {
      m->ob = target;
      char own[32];
      snprintf(own, sizeof own, "%s", m->name);
      m->name[0] = 0;
      snprintf(m->name, sizeof m->name, "%s", s_uqmlna(target, own));
    }
    target->selMask |= source->selMask;
    dtAllVrestraint(source);
  }
  f->vk->parent = atom ? atom : &sh->originAtoms[VK_ORIGIN_ATOMS - 1];
  if (atom) {
    if (warn) wrwarn(" Warning> [93] creating a bond %s--%s\n", atst(f), atst(atom));
    mkDtBond(f, atom, 1, nullptr, BF_MAKE | BF_MUTE | BF_MOLECULE);
    f->vk->tKind = 1;
    f->vk->tName[0] = 't';
    f->vk->phaseBase = f;
  } else {
    S_AT* lead = firstAtom(target->firstMol);
    S_AT* reference = lead && lead->vk && lead->vk->phaseBase ? lead->vk->phaseBase : lead;
    bool alone = reference == f;  // the target had no other molecule
    f->vk->tKind = alone ? 1 : 0;
    f->vk->tName[0] = alone ? 't' : 'f';
    f->vk->phaseBase = alone ? f : reference;
  }
  threadTree(target);
  refreshHangingVariables(f, branch);
  int moved = 0;
  for (S_ML* m : branch) moved += static_cast<int>(atomsOf(m).size());
  if (source != target) {
    addAtomsStack(f, moved, 0);
    if (!source->firstMol) {
      dtObject(source, KF_simple);
      source = nullptr;
    } else {
      threadTree(source);
    }
  }
  // The bonds changed: partner lists follow, and the current object's
  // tree is taken again from the positions.
  mkhali(target);
  if (source && source != target) mkhali(source);
  if (sh->cuob == target || (source && sh->cuob == source)) vkge();
  countObject();
  return 1;
}

// One molecule (with what moves along) into the target object.
int vkMoveOneMol(S_ML* ml, S_OB* target, S_AT* atom, int slot) {
  if (ml->ob->type == 0) return moveOneTree(ml, target, atom, slot);
  return moveOneCartesian(ml, target, atom, slot);
}

// The second selection's target: object and atom (none for an object).
bool moveTarget(int slot2, const S_ML* source, const char* syntax, S_OB** target, S_AT** atom) {
  uint32_t bit = slotBit(slot2);
  int level = sh->slotLevel[slot2 & 31];
  *atom = nullptr;
  *target = nullptr;
  if (level == LEVEL_OBJECT) {
    for (S_OB* ob = sh->firstObject; ob && !*target; ob = ob->next)
      if (ob->selMask & bit) *target = ob;
    if (!*target) return wrer("[976] empty object selection"), false;
    return true;
  }
  if (level == LEVEL_MOLECULE) {
    if (source->ob->type == 0) return wrer("[978] changing molecular order is active for non-VEK object only"), false;
    for (S_OB* ob = sh->firstObject; ob && !*atom; ob = ob->next)
      for (S_ML* ml = ob->firstMol; ml && !*atom && (ob->selMask & bit); ml = ml->next)
        if ((ml->selMask & bit) && ml->firstRes) *atom = residueAtoms(ml->firstRes);
    if (!*atom) return wrer("[977] .%s", syntax), false;
    *target = (*atom)->re->ml->ob;
    return true;
  }
  if (n_slat(LEVEL_ATOM, slot2) != 1) return wrer("[977] .%s", syntax), false;
  S_AT* a = fnNextAtom(nullptr, slot2);
  if (!a || a->re->ml->ob->type != 0)
    return wrer("[978] connecting molecule to atom is active for the VEK object only"), false;
  if (a->next && a->next->vk && a->next->vk->parent == a)
    return wrer("[979] can connect molecule to the terminal atom only, usually hydrogen"), false;
  *atom = a;
  *target = a->re->ml->ob;
  return true;
}

}  // namespace movemol

namespace movemol {

bool objectExists(const S_OB* object) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob == object) return true;
  return false;
}

// A moved ligand molecule keeps its role: its object's ligand molecules
// are flagged before the move (the flag travels with each molecule), the
// target's own flags are cleared so that only the arrivals count, and the
// setting is rebuilt from the target afterwards. The source keeps no
// flags: the setting names one object.
struct LigandMove {
  S_OB* source = nullptr;
  S_OB* target = nullptr;
  void begin(S_ML* molecule, S_OB* to) {
    if (!isLigandMol(molecule)) return;
    source = molecule->ob;
    target = to;
    selectLigands(source);
    if (target != source) clearLigands(target);
  }
  void end() {
    if (!source) return;
    bool arrived = false;
    for (const S_ML* ml = target->firstMol; ml && !arrived; ml = ml->next) arrived = ml->flags & NODE_LIGAND;
    // Nothing arrived (the move failed first): the setting stands, and the
    // marks are made to agree with it again.
    if (arrived) setLigandsFromSelection(target);
    if (target != source && objectExists(source)) {
      if (arrived) clearLigands(source);
      else selectLigands(source);
    }
    selectLigands(target);
  }
};

}  // namespace movemol

int vkMoveMol(const char* syntax) {
  int slot = gecmsl(-1);
  if (slot < 0) return wrer("[973]. %s", syntax);
  int level = sh->slotLevel[slot & 31];
  if (level == LEVEL_OBJECT) sh->slotLevel[slot & 31] = LEVEL_MOLECULE;
  else if (level != LEVEL_MOLECULE) return wrer("[974] 1st selection is supposed to select a molecule");
  uint32_t bit = slotBit(slot);
  S_ML* source = nullptr;
  for (S_OB* ob = sh->firstObject; ob && !source; ob = ob->next)
    if (ob->selMask & bit)
      for (S_ML* ml = ob->firstMol; ml && !source; ml = ml->next)
        if (ml->selMask & bit) source = ml;
  if (!source) return wrer("[975] empty molecule selection");
  int slot2 = gecmsl(-1);
  if (slot2 >= 0) {
    S_OB* target;
    S_AT* atom;
    if (!movemol::moveTarget(slot2, source, syntax, &target, &atom)) return 0;
    movemol::LigandMove ligand;
    ligand.begin(source, target);
    if (atom && atom->re->ml->ob == source->ob) {
      const int moved = movemol::vkMoveOneMol(source, target, atom, slot);
      ligand.end();
      if (!moved) return 0;
    } else {
      std::vector<S_OB*> objects;
      for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
        if (ob != target && (ob->selMask & bit)) objects.push_back(ob);
      for (S_OB* ob : objects) {
        if (ob->type != 0 && target->type == 0)
          return ligand.end(), wrer("[980] cannot move non-VEK molecule to the VEK object");
        if (ob->type == 0 && target->type != 0)
          return ligand.end(), wrer("[981] cannot move VEK molecule to the non-VEK object");
        // The selected molecules that start a branch; the rest moves along.
        std::vector<S_ML*> mols;
        for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
          if (!(ml->selMask & bit)) continue;
          const S_ML* p = ob->type == 0 ? movemol::parentMolecule(movemol::firstAtom(ml)) : nullptr;
          if (!p || !(p->selMask & bit)) mols.push_back(ml);
        }
        // Moved molecules name the target: an emptied object is never
        // looked at again.
        for (S_ML* ml : mols)
          if (ml->ob == ob && !movemol::vkMoveOneMol(ml, target, atom, -1)) return ligand.end(), 0;
      }
      ligand.end();
    }
    if (sh->graphicsActive) compileLists(1, 0), vkRedraw(0);
    return 1;
  }
  char name[32];
  snprintf(name, sizeof name, "%s", source->name);
  const char* given = gecmst(name);
  int count = 0;
  return moveMol(slot, given, &count, gecmop(cm_only) ? MM_SEPARATE : 0ULL);
}
