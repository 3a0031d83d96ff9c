// The interaction lists of the current object (see pairlists.h). The atoms
// are placed in the cube grid of edge vwCutoff and copied, cell by cell,
// into one packed array of what the pair test reads, so each atom meets
// only the atoms of its own and the 26 neighbouring cells and the build
// costs O(n). Electrostatic partners of an atom in a charge group come by
// whole groups: every group with an atom within vwCutoff of the group. The
// lists share one buffer cut into four regions; a full region grows by 1.8
// and the build starts again, so no list is ever written past its region.
#include "engine/forcefield/energy/pairlists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/forcefield/energy/cube.h"
#include "engine/forcefield/energy/energy.h"  // TM_*, mkSurfaceBorn
#include "engine/forcefield/energy/gridterms.h"
#include "engine/forcefield/energy/nbtypes.h"
#include "engine/io/write/showenergy.h"  // shVariable
#include "engine/objects/commands/minimizecmd.h"  // ML_TRANSPARENT_FLAG
#include "engine/objects/model/fixvars.h"  // S_RB
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // vknolb
#include "engine/shell/interp/scratch.h"   // bfree
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

void* sfliEmpty[2] = {nullptr, nullptr};

namespace pairlists {

enum { EL_GENERALIZED_BORN = 4 };  // electroMethod
enum { R_VW, R_EL, R_HB, R_14, R_COUNT };
enum { MAX_NEIGHBOUR_GROUPS = 1000 };

bool active(int term) { return sh->terms && sh->terms[term].active; }

// Atoms of dummy types take part in no pair: the virtual atoms and the
// pseudo-atoms whose code is the dummy "x" (the separator atoms
// of a tree break sit on real atoms and are held by restraints only).
bool dummy(const S_AT* a) { return isVirtual(a) || (a->code && !std::strcmp(a->code->name, "x")); }

bool inList(S_AT* const* list, const S_AT* a) {
  for (; list && *list; ++list)
    if (*list == a) return true;
  return false;
}

bool oneThree(const S_AT* a, const S_AT* b) {
  for (int i = 0; a->nb && a->nb[i]; ++i)
    if (inList(a->nb[i]->nb, b)) return true;
  return false;
}

S_AT* parentOf(const S_AT* a) { return a->vk ? a->vk->parent : nullptr; }

// Amino-acid residues: a pair whose atoms hang five tree links apart
// (the backbone's own C=O to N-H) is not a hydrogen bond.
bool backboneNeighbours(const S_AT* i, const S_AT* j) {
  if (!i->re || !i->re->rety || i->re->rety->classIndex != 0) return false;
  auto ancestor5 = [](const S_AT* a) {
    for (int k = 0; k < 5 && a; ++k) a = parentOf(a);
    return a;
  };
  const S_AT* ai = ancestor5(i);
  const S_AT* aj = ancestor5(j);
  return (ai && parentOf(j) == ai) || (aj && parentOf(i) == aj);
}

bool hbondPair(const S_AT* i, const S_AT* j) {
  if (!sh->hbsq || !i->code || !j->code) return false;
  const int a = i->code->hbondType, b = j->code->hbondType;
  if (a <= 0 || b <= 0 || a >= sh->nhbty || b >= sh->nhbty) return false;
  return sh->hbsq[a * sh->nhbty + b].defined && !backboneNeighbours(i, j);
}

const S_ML* moleculeOf(const S_AT* a) { return a->re ? a->re->ml : nullptr; }

// What the pair test reads of an atom, packed in cell order so that the
// inner loop walks memory instead of atom records.
struct Slot {
  double x, y, z;
  const void* block;  // block reference, null: an atom alone
  int group;          // charge group (index into Build::groups), -1: none
  const S_ML* ml;
  uint32_t mask;      // selection mask, 0 for virtual atoms (never partners)
  bool virt;          // a virtual atom: no part in any pair
  int num;            // sequence number, -1 without a record
  int parent;         // sequence number of the tree parent, -1 for none
  int chain;          // place in the atom chain
  float q;            // charge the energy uses
};

// One region of the buffer: the list of the current atom grows at `end`.
struct Region {
  void** begin = nullptr;
  void** end = nullptr;
  void** limit = nullptr;
  bool overflow = false;  // a word did not fit
  bool put(void* w) {
    if (end >= limit) return overflow = true, false;
    *end++ = w;
    return true;
  }
};

struct Build {
  S_OB* ob = nullptr;
  int a = 0, b = 0;
  bool vw = false, hb = false, l14 = false, el = false, mf = false, born = false, allPairs = false, marks = false;
  bool libs = false;  // the energy libraries were checked
  double cut2 = 0, hb2 = 0;
  S_CUBE grid;
  int reach[3] = {1, 1, 1};  // cells searched on either side (searchReach)
  std::vector<int> start;   // per cell its first slot, one more at the end
  std::vector<Slot> slot;
  std::vector<S_AT*> atoms;  // by sequence number
  std::vector<S_AT*> chain;  // by chain place
  std::vector<int> chainOf;  // chain place by sequence number
  // Per sequence number: the last atom whose bonded or 1-3 (1) or 1-4 (2)
  // partner it is, and which; stamped before the atom's cells are read.
  std::vector<int> stamp;
  std::vector<unsigned char> kind;
  // Charge groups: runs of consecutive chain atoms with one head, their
  // atoms packed in chain order; per atom (by number) its group.
  struct Member {
    double x, y, z;
    const void* block;
    uint32_t mask;
    int num, parent, chain;
    bool virt, charged;
  };
  struct Group {
    size_t first, end;  // members
    double centre[3];
    double radius;      // of its real atoms about the centre, -1: none
    int checked;        // the group it was last compared with
  };
  std::vector<Member> members;
  std::vector<Group> groups;
  std::vector<int> groupOf;
  std::vector<int> nbGroups;  // neighbouring groups of the current group, ascending
  int lastGroup = -1;
  std::vector<int> vwp, elp;  // chain places of the current atom's partners
  std::vector<double> scratch;  // coordinates of the group being searched around
};

enum { LIST_OK, LIST_FULL, LIST_FAILED };

// The sequence number of an atom of the lists' object, -1 for others.
int numberOf(const Build& bd, const S_AT* a) {
  if (!a || !a->vk) return -1;
  const intptr_t k = a->vk->scratchIndex;
  return k >= 0 && static_cast<size_t>(k) < bd.atoms.size() && bd.atoms[static_cast<size_t>(k)] == a
             ? static_cast<int>(k)
             : -1;
}

// Numbers the atoms in tree order while the tree of vkge is the object's
// (so that the fixed frame's atoms, which hold no lists, come first), the
// atoms that tree does not reach after them in chain order.
void numberAtoms(Build& bd) {
  std::vector<S_AT*> withRecord;
  for (S_AT* a = obFirstAtom(bd.ob); a; a = a->next) {
    if (a->vk) a->vk->scratchIndex = -1, withRecord.push_back(a);
    bd.chain.push_back(a);
  }
  bd.atoms.clear();
  bd.atoms.reserve(withRecord.size());
  auto take = [&](S_AT* a) {
    a->vk->scratchIndex = static_cast<intptr_t>(bd.atoms.size());
    bd.atoms.push_back(a);
  };
  if (sh->rbob == bd.ob && sh->rbli && sh->originAtoms) {
    const S_AT* third = &sh->originAtoms[2];
    S_AT* first = nullptr;
    for (S_AT* a : withRecord)
      if (a->vk->orderPrev == third) first = a;
    size_t steps = 0;
    for (S_AT* a = first; a && steps++ < withRecord.size(); a = a->vk ? a->vk->orderNext : nullptr)
      if (a->vk && a->vk->scratchIndex == -1 && moleculeOf(a) && moleculeOf(a)->ob == bd.ob) take(a);
  }
  for (S_AT* a : withRecord)
    if (a->vk->scratchIndex == -1) take(a);
  bd.chainOf.assign(bd.atoms.size(), 0);
  for (size_t k = 0; k < bd.chain.size(); ++k)
    if (bd.chain[k]->vk) bd.chainOf[static_cast<size_t>(bd.chain[k]->vk->scratchIndex)] = static_cast<int>(k);
}

// The charge groups of the electrostatic list: each run of chain atoms
// sharing a head that is an atom of the object.
void makeGroups(Build& bd) {
  bd.groupOf.assign(bd.atoms.size(), -1);
  bd.groups.clear();
  bd.members.clear();
  const S_AT* head = nullptr;
  for (S_AT* a : bd.chain) {
    const S_AT* h = a->vk ? a->vk->auxLink : nullptr;
    if (h && numberOf(bd, h) < 0) h = nullptr;  // a head outside the object
    if (!h) {
      head = nullptr;
      continue;
    }
    if (h != head) {
      head = h;
      bd.groups.push_back({bd.members.size(), bd.members.size(), {0, 0, 0}, -1, -1});
    }
    const S_VK* v = a->vk;
    const int num = static_cast<int>(v->scratchIndex);
    bd.members.push_back({a->x, a->y, a->z, v->varEntry, a->selMask, num, numberOf(bd, v->parent),
                          bd.chainOf[static_cast<size_t>(num)], dummy(a), v->chargeCopy != 0});
    bd.groups.back().end = bd.members.size();
    bd.groupOf[static_cast<size_t>(num)] = static_cast<int>(bd.groups.size()) - 1;
  }
  for (Build::Group& g : bd.groups) {
    double c[3] = {0, 0, 0};
    int n = 0;
    for (size_t m = g.first; m < g.end; ++m)
      if (!bd.members[m].virt) c[0] += bd.members[m].x, c[1] += bd.members[m].y, c[2] += bd.members[m].z, ++n;
    if (!n) continue;
    for (int k = 0; k < 3; ++k) g.centre[k] = c[k] / n;
    double r2 = 0;
    for (size_t m = g.first; m < g.end; ++m) {
      const Build::Member& u = bd.members[m];
      if (u.virt) continue;
      const double dx = u.x - g.centre[0], dy = u.y - g.centre[1], dz = u.z - g.centre[2];
      r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
    }
    g.radius = std::sqrt(r2);
  }
}

// The cube grid's cells copied into the packed slots. 0 after the error
// for a hole in a cell.
int packCells(Build& bd) {
  const S_CUBE& g = bd.grid;
  const long long cells = static_cast<long long>(g.n[0]) * g.n[1] * g.n[2];
  bd.start.assign(static_cast<size_t>(cells) + 1, 0);
  bd.slot.clear();
  bd.slot.reserve(bd.chain.size());
  for (long long c = 0; c < cells; ++c) {
    void* const* cell = g.cells + c * g.natcb;
    const size_t first = bd.slot.size();
    bd.start[static_cast<size_t>(c)] = static_cast<int>(first);
    for (long long k = 1; k <= cubeCount(cell); ++k) {
      const S_AT* a = static_cast<const S_AT*>(cell[k]);
      if (!a) return wroug(" Error> problem with interaction lists. Aren't you forgetting l_intraMolVW=yes ? \n");
      const int num = numberOf(bd, a);
      if (num < 0) continue;  // no record: never a partner
      const S_VK* v = a->vk;
      const bool virt = dummy(a);
      bd.slot.push_back({a->x, a->y, a->z, v->varEntry, bd.groupOf[static_cast<size_t>(num)], moleculeOf(a),
                         virt ? 0u : a->selMask, virt, num,
                         numberOf(bd, v->parent), bd.chainOf[static_cast<size_t>(num)], v->chargeCopy});
    }
    // Each cell in ascending numbers: an atom's partners come first.
    auto lower = [](const Slot& p, const Slot& q) { return p.num < q.num; };
    if (!std::is_sorted(bd.slot.begin() + static_cast<long>(first), bd.slot.end(), lower))
      std::sort(bd.slot.begin() + static_cast<long>(first), bd.slot.end(), lower);
  }
  bd.start[static_cast<size_t>(cells)] = static_cast<int>(bd.slot.size());
  return 1;
}

void stampPartners(Build& bd, const S_AT* i, int n) {
  auto put = [&](const S_AT* p, unsigned char k) {
    const int j = numberOf(bd, p);
    if (j < 0 || j >= n) return;  // only lower numbers pair
    if (bd.stamp[static_cast<size_t>(j)] == n && bd.kind[static_cast<size_t>(j)] == 1) return;  // exclusion wins
    bd.stamp[static_cast<size_t>(j)] = n;
    bd.kind[static_cast<size_t>(j)] = k;
  };
  for (S_AT** q = i->vk->ex14; q && *q; ++q) put(*q, 2);
  put(i->vk->parent, 1);
  for (S_AT** q = i->vk->c2; q && *q; ++q) put(*q, 1);
  for (S_AT** q = i->vk->ex13; q && *q; ++q) put(*q, 1);
}

// Restraints whose partner moves against the atom: another object, or
// another block among the partner slots.
void markRestraints(const Build& bd, S_AT* i, uint32_t partners) {
  for (S_CNLI* c = i->vk->cn; c && c->partner; ++c) {
    const S_AT* p = c->partner;
    const S_ML* ml = moleculeOf(p);
    const bool other = !ml || ml->ob != bd.ob;
    c->active = other || (p->vk && p->vk->varEntry != i->vk->varEntry && (p->selMask & 1u) && (p->selMask & partners));
  }
}

// Writes the partners (chain places, in order unless `sorted` is false) as
// runs of consecutive chain atoms.
bool putRuns(Build& bd, std::vector<int>& places, Region& r, bool sorted) {
  if (!sorted) std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  for (size_t k = 0; k < places.size();) {
    size_t e = k;
    while (e + 1 < places.size() && places[e + 1] == places[e] + 1) ++e;
    if (!r.put(bd.chain[static_cast<size_t>(places[k])]) || !r.put(bd.chain[static_cast<size_t>(places[e])])) return false;
    k = e + 1;
  }
  return r.put(nullptr);
}

// The box of cells around the cells of the points (three coordinates each):
// `reach` cells on either side along each axis.
void boxAround(const S_CUBE& g, const int* reach, const double* p, size_t n, int* lo, int* hi) {
  for (int k = 0; k < 3; ++k) lo[k] = g.n[k], hi[k] = -1;
  for (size_t m = 0; m < n; ++m) {
    int c[3];
    cubeCell(g, p + 3 * m, c);
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k] - reach[k]), hi[k] = std::max(hi[k], c[k] + reach[k]);
  }
  for (int k = 0; k < 3; ++k) lo[k] = std::max(lo[k], 0), hi[k] = std::min(hi[k], g.n[k] - 1);
}

// Cells to search on either side of an atom's cell along each axis: one
// while the cells are as wide as the cut-off; more where the cube grid
// made them narrower (a cut-off beyond 55 A, [3822]), so that every pair
// within the cut-off is still met, up to every cell for a cut-off beyond
// every distance.
void searchReach(const S_CUBE& g, double cutoff, int* reach) {
  for (int k = 0; k < 3; ++k) {
    reach[k] = 1;
    const double cells = k == 0 ? static_cast<double>(g.n[0]) + g.gapLength : g.n[k];
    const double width = (g.hi[k] - g.lo[k]) / cells;
    if (g.n[k] <= 1 || !(width > 0) || !(cutoff > width * (1 + 1e-6))) continue;
    const double need = std::ceil(cutoff / width);
    reach[k] = need >= g.n[k] ? g.n[k] : static_cast<int>(need);
  }
}

// The most words each region can take, whatever the cut-off: every list
// holds partners of lower numbers among the counted atoms, a run list at
// most two words a partner and its end, an array one word a partner and
// its end; generalized Born puts three more words on every atom's
// electrostatic list.
void regionBounds(long long counted, long long atoms, bool born, double* most) {
  const double c = static_cast<double>(counted);
  most[R_VW] = c * c + 1;
  most[R_EL] = c * c + 1 + (born ? 3.0 * static_cast<double>(atoms) : 0);
  most[R_HB] = most[R_14] = c * (c + 1) / 2 + 1;
}

// Whether some real atom of group g lies within the cut-off of one of
// group h; the bounding spheres settle most pairs of groups.
bool groupsNear(const Build& bd, const Build::Group& G, const Build::Group& H) {
  if (G.radius < 0 || H.radius < 0) return false;
  const double dx = G.centre[0] - H.centre[0], dy = G.centre[1] - H.centre[1], dz = G.centre[2] - H.centre[2];
  const double d = std::sqrt(dx * dx + dy * dy + dz * dz), rc = std::sqrt(bd.cut2);
  if (d - G.radius - H.radius > rc * (1 + 1e-9)) return false;
  for (size_t m = G.first; m < G.end; ++m) {
    const Build::Member& u = bd.members[m];
    if (u.virt) continue;
    for (size_t k = H.first; k < H.end; ++k) {
      const Build::Member& w = bd.members[k];
      const double ex = u.x - w.x, ey = u.y - w.y, ez = u.z - w.z;
      if (!w.virt && ex * ex + ey * ey + ez * ez < bd.cut2) return true;
    }
  }
  return false;
}

// The groups with an atom within the cut-off of group g, in ascending
// order; they can only have atoms in the cells around g's atoms.
void findNeighbourGroups(Build& bd, int g, const double* here) {
  bd.nbGroups.clear();
  Build::Group& G = bd.groups[static_cast<size_t>(g)];
  std::vector<double>& at = bd.scratch;
  at.clear();
  for (size_t m = G.first; m < G.end; ++m)
    if (!bd.members[m].virt) at.insert(at.end(), {bd.members[m].x, bd.members[m].y, bd.members[m].z});
  at.insert(at.end(), here, here + 3);
  int lo[3], hi[3];
  boxAround(bd.grid, bd.reach, at.data(), at.size() / 3, lo, hi);
  const S_CUBE& c = bd.grid;
  for (int z = lo[2]; z <= hi[2]; ++z)
    for (int y = lo[1]; y <= hi[1]; ++y) {
      const long long row = static_cast<long long>(c.n[0]) * (y + static_cast<long long>(c.n[1]) * z);
      const Slot* s = bd.slot.data() + bd.start[static_cast<size_t>(row + lo[0])];
      const Slot* e = bd.slot.data() + bd.start[static_cast<size_t>(row + hi[0] + 1)];
      for (; s < e; ++s) {
        if (s->virt || s->group < 0) continue;
        Build::Group& J = bd.groups[static_cast<size_t>(s->group)];
        if (J.checked == g) continue;
        J.checked = g;
        if (groupsNear(bd, G, J)) bd.nbGroups.push_back(s->group);
      }
    }
  std::sort(bd.nbGroups.begin(), bd.nbGroups.end());
}

// Lists of atom i into the regions.
int listAtom(Build& bd, S_AT* i, Region* r) {
  S_VK* v = i->vk;
  const int n = static_cast<int>(v->scratchIndex);
  v->vwList = v->elList = v->hbList = v->list14 = sfliEmpty;
  if (bd.born) {
    // dR/dx, dR/dy, dR/dz and the dE/dR accumulator, zeroed.
    if (!r[R_EL].put(nullptr) || !r[R_EL].put(nullptr)) return LIST_FULL;
    v->elList = r[R_EL].end;
  }
  const uint32_t ba = 1u << bd.a, bb = 1u << bd.b;
  const uint32_t partners = ((i->selMask & ba) ? bb : 0) | ((i->selMask & bb) ? ba : 0);
  if (bd.marks) markRestraints(bd, i, partners);
  const bool skip = dummy(i) || !(i->selMask & 1u) || !partners ||
                    (!bd.allPairs && sh->rbli && v->varEntry == static_cast<void*>(&sh->rbli[0]));
  if (skip) return !bd.born || r[R_EL].put(nullptr) ? LIST_OK : LIST_FULL;
  if (std::isnan(i->x) || std::isnan(i->y) || std::isnan(i->z)) {
    shVariable(0);
    return wrer(" mksfli: some atom coordinates are NaN"), LIST_FAILED;
  }
  stampPartners(bd, i, n);
  bd.vwp.clear();
  bd.elp.clear();
  void** hb0 = r[R_HB].end;
  void** l140 = r[R_14].end;
  const int group = bd.el ? bd.groupOf[static_cast<size_t>(n)] : -1;
  const bool newGroup = group >= 0 && group != bd.lastGroup;
  int lo[3], hi[3];
  const double here[3] = {i->x, i->y, i->z};
  if (newGroup) {
    bd.lastGroup = group;
    findNeighbourGroups(bd, group, here);
  }
  boxAround(bd.grid, bd.reach, here, 1, lo, hi);
  const void* block = v->varEntry;
  const bool qi = v->chargeCopy != 0;
  const S_ML* mli = moleculeOf(i);
  const bool transparentI = mli && (mli->flags & ML_TRANSPARENT_FLAG);
  const S_CUBE& g = bd.grid;
  for (int z = lo[2]; z <= hi[2]; ++z)
    for (int y = lo[1]; y <= hi[1]; ++y) {
      const long long row = static_cast<long long>(g.n[0]) * (y + static_cast<long long>(g.n[1]) * z);
      for (int x = lo[0]; x <= hi[0]; ++x) {
        const Slot* s = bd.slot.data() + bd.start[static_cast<size_t>(row + x)];
        const Slot* e = bd.slot.data() + bd.start[static_cast<size_t>(row + x + 1)];
        // Candidate: lower number, another block, a partner slot, in reach.
        for (; s < e && s->num < n; ++s) {
          if (s->virt || !(s->mask & 1u) || !(s->mask & partners)) continue;
          const bool sameBlock = block && s->block == block;
          if (sameBlock && !bd.allPairs) continue;
          const double dx = here[0] - s->x, dy = here[1] - s->y, dz = here[2] - s->z;
          const double d2 = dx * dx + dy * dy + dz * dz;
          if (!(d2 < bd.cut2)) continue;
          const bool byAtom = bd.el && (group < 0 || s->group < 0) && qi && s->q != 0;
          if (bd.allPairs) {
            if (byAtom) bd.elp.push_back(s->chain);
            if (sameBlock) continue;
          }
          const size_t jn = static_cast<size_t>(s->num);
          const unsigned char k = bd.stamp[jn] == n ? bd.kind[jn] : 0;
          if (k == 1 || s->parent == n) continue;  // bonded or 1-3
          if (!bd.allPairs && byAtom) bd.elp.push_back(s->chain);
          const bool transparent = transparentI && s->ml != mli && s->ml && (s->ml->flags & ML_TRANSPARENT_FLAG);
          if (!transparent) {
            if (!bd.libs) {
              if (vknolb(1, 0)) return LIST_FAILED;
              bd.libs = true;
            }
            if (bd.hb && d2 < bd.hb2 && hbondPair(i, bd.atoms[jn])) {
              if (!r[R_HB].put(bd.atoms[jn])) return LIST_FULL;
              continue;
            }
            if (k == 2) {
              if (bd.l14 && !r[R_14].put(bd.atoms[jn])) return LIST_FULL;
              continue;
            }
          }
          if (bd.vw && (!transparent || bd.mf)) bd.vwp.push_back(s->chain);
        }
      }
    }
  // The atoms of the neighbouring groups, in chain order after the single
  // partners, which are put in order and merged with them.
  const size_t single = bd.elp.size();
  if (group >= 0) {
    if (bd.nbGroups.size() > MAX_NEIGHBOUR_GROUPS)
      return wrer("[2989] *** TOO MANY NEIGHBORING GROUPS %d ***", static_cast<int>(bd.nbGroups.size())), LIST_FAILED;
    if (qi)
      for (int h : bd.nbGroups) {
        const Build::Group& G = bd.groups[static_cast<size_t>(h)];
        for (size_t m = G.first; m < G.end; ++m) {
          const Build::Member& u = bd.members[m];
          if (u.num >= n || !u.charged || u.virt || !(u.mask & 1u) || !(u.mask & partners)) continue;
          if (!bd.allPairs) {
            if (block && u.block == block) continue;
            const size_t un = static_cast<size_t>(u.num);
            if ((bd.stamp[un] == n && bd.kind[un] == 1) || u.parent == n) continue;
          }
          bd.elp.push_back(u.chain);
        }
      }
  }
  if (single) {
    std::sort(bd.elp.begin(), bd.elp.begin() + static_cast<long>(single));
    if (bd.elp.size() > single)
      std::inplace_merge(bd.elp.begin(), bd.elp.begin() + static_cast<long>(single), bd.elp.end());
  }
  // Close the lists; an empty one is the shared empty list.
  if (r[R_HB].end != hb0) {
    if (!r[R_HB].put(nullptr)) return LIST_FULL;
    v->hbList = hb0;
  }
  if (r[R_14].end != l140) {
    if (!r[R_14].put(nullptr)) return LIST_FULL;
    v->list14 = l140;
  }
  if (!bd.vwp.empty()) {
    v->vwList = r[R_VW].end;
    if (!putRuns(bd, bd.vwp, r[R_VW], false)) return LIST_FULL;
  }
  if (!bd.elp.empty() || bd.born) {
    void** head = r[R_EL].end;
    if (!putRuns(bd, bd.elp, r[R_EL], true)) return LIST_FULL;
    v->elList = head;
  }
  return LIST_OK;
}

void pointAtEmpty(S_OB* ob) {
  for (S_AT* a = ob ? obFirstAtom(ob) : nullptr; a; a = a->next)
    if (a->vk) a->vk->vwList = a->vk->elList = a->vk->hbList = a->vk->list14 = sfliEmpty;
}

void releaseBuffer() {
  std::free(sh->sfliBuffer);
  sh->sfliBuffer = nullptr;
  sh->sfliWords = 0;
  sh->sfliBorn = 0;
}

// Words that are not null from begin to end.
int wordsUsed(void* const* begin, void* const* end) {
  int n = 0;
  for (; begin < end; ++begin) n += *begin != nullptr;
  return n;
}

void listArrays(const Build& bd, int which) {
  for (S_AT* a : bd.chain) {
    if (!a->vk) continue;
    wrou("%-4s : ", a->name);
    for (S_AT** q = static_cast<S_AT**>(which == R_14 ? a->vk->list14 : a->vk->hbList); q && *q; ++q)
      wrou("%-4s ", (*q)->name);
    wrou("\n");
  }
}

void listRuns(const Build& bd, int which) {
  for (S_AT* a : bd.chain) {
    if (!a->vk) continue;
    wrou("%-4s : ", a->name);
    for (void** r = static_cast<void**>(which == R_EL ? a->vk->elList : a->vk->vwList); r && r[0]; r += 2) {
      if (which == R_EL) wrou("[");
      for (S_AT* j = static_cast<S_AT*>(r[0]); j; j = j->next) {
        wrou("%-4s ", j->name);
        if (j == r[1]) break;
      }
      if (which == R_EL) wrou("]");
    }
    wrou("\n");
  }
}

// The debugging listing of the lists built.
void listLists(const Build& bd, const Region* r) {
  wrou("vwli= %d 14li= %d hbli=%d elli= %d\n", wordsUsed(r[R_VW].begin, r[R_VW].end),
       wordsUsed(r[R_14].begin, r[R_14].end), wordsUsed(r[R_HB].begin, r[R_HB].end),
       wordsUsed(r[R_EL].begin, r[R_EL].end));
  if (bd.l14) {
    wrou("------------------------  14  ---------------------------\n");
    listArrays(bd, R_14);
  }
  if (bd.el) {
    wrou("------------------------  EL  ---------------------------\n");
    listRuns(bd, R_EL);
  }
  if (active(TM_HB)) {
    wrou("------------------------  HB  ---------------------------\n");
    listArrays(bd, R_HB);
  }
  if (active(TM_VW)) {
    wrou("------------------------  VW  ---------------------------\n");
    listRuns(bd, R_VW);
  }
}

// One pass over the atom chain into buffer regions of the given sizes.
int fillRegions(Build& bd, const long long* words, Region* r, int* full) {
  void** p = sh->sfliBuffer;
  for (int k = 0; k < R_COUNT; ++k) r[k].begin = r[k].end = p, r[k].limit = p += words[k], r[k].overflow = false;
  std::fill(bd.stamp.begin(), bd.stamp.end(), -1);
  bd.lastGroup = -1;
  for (Build::Group& g : bd.groups) g.checked = -1;
  for (S_AT* at : bd.chain) {
    if (!at->vk) continue;
    const int got = listAtom(bd, at, r);
    if (got == LIST_OK) continue;
    if (got == LIST_FAILED) return 0;
    for (int k = 0; k < R_COUNT; ++k)
      if (r[k].overflow) {
        *full = k;
        break;
      }
    return -1;
  }
  return 1;
}

}  // namespace pairlists

void freeSfli() {
  using namespace pairlists;
  if (!sh) return;
  pointAtEmpty(sh->cuob);
  releaseBuffer();
  sh->mksfliob = nullptr;
}

void releaseInteractionLists() {
  if (!sh) return;
  pairlists::releaseBuffer();
  sh->mksfliob = nullptr;
  freeGrTermTable();
}

float* bornSlots(const S_AT_* a) {
  if (!sh || !sh->sfliBorn || !a || !a->vk || a->vk->elList == sfliEmpty || !a->vk->elList) return nullptr;
  const S_ML* ml = pairlists::moleculeOf(a);
  if (!ml || ml->ob != sh->mksfliob) return nullptr;  // lists of another object
  return reinterpret_cast<float*>(static_cast<void**>(a->vk->elList) - 2);
}

int mksfli(int a, int b, unsigned long long options) {
  using namespace pairlists;
  S_OB* ob = sh->cuob;
  if (!ob) return wrer("[2764] object not found. Command skipped");
  Build bd;
  bd.ob = ob, bd.a = a, bd.b = b;
  const bool ecepp = settingChoice("ffMethod", 0) == 0;
  bd.l14 = active(TM_14) || (!ecepp && active(TM_EL));
  bd.el = active(TM_EL) || active(TM_MF);
  bd.born = settingChoice("electroMethod", 1) == EL_GENERALIZED_BORN;
  bd.allPairs = bd.born && (active(TM_GE) || sh->bornupd);
  bd.vw = active(TM_VW) || active(TM_MF);
  bd.mf = active(TM_MF);
  bd.hb = active(TM_HB) && ecepp;
  bd.marks = active(TM_CN) || active(TM_SS);
  const uint32_t slots = (1u << a) | (1u << b);
  int counted = 0;
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
    if (!at->vk) continue;  // no place for list heads
    at->vk->savedPos[0] = static_cast<float>(at->x);
    at->vk->savedPos[1] = static_cast<float>(at->y);
    at->vk->savedPos[2] = static_cast<float>(at->z);
    if (at->selMask & slots) ++counted;
  }
  if (!linkGridTermMaps(bd.born)) return 0;
  if (!(active(TM_VW) || active(TM_14) || active(TM_HB) || active(TM_EL) || active(TM_CN) || active(TM_MF)) ||
      !counted) {
    freeSfli();
    return 1;
  }
  // A failed build leaves every list empty, never half-built.
  pointAtEmpty(ob);
  sh->mksfliob = nullptr;
  const double cutoff = settingReal("vwCutoff", 7.5), hbCut = settingReal("hbCutoff", 3);
  if (!(cutoff > 0)) return wrer("[2988] vwCutoff (%f) should be reduced", cutoff);
  bd.cut2 = cutoff * cutoff, bd.hb2 = hbCut * hbCut;
  if (!cubeGrid(ob, static_cast<float>(cutoff), &bd.grid)) return 0;
  searchReach(bd.grid, cutoff, bd.reach);
  numberAtoms(bd);
  makeGroups(bd);
  const int packed = packCells(bd);
  bfree(bd.grid.cells);  // the packed slots hold what the pairs read
  bd.grid.cells = nullptr;
  if (!packed) return 0;
  bd.stamp.assign(bd.atoms.size(), -1);
  bd.kind.assign(bd.atoms.size(), 0);
  // Words per atom of each region: van der Waals runs, electrostatic runs,
  // hydrogen bonds, 1-4. A region never takes more than the counted atoms
  // can fill, so that a cut-off beyond every distance asks for no more
  // than every pair does.
  const double m = 1.4 * counted, scale = std::max(1.0, cutoff * cutoff * cutoff / 400);
  double size[R_COUNT] = {35, 77, 3, 4}, most[R_COUNT];
  regionBounds(counted, static_cast<long long>(bd.atoms.size()), bd.born, most);
  Region r[R_COUNT];
  for (;;) {
    long long words[R_COUNT], total = 0;
    for (int k = 0; k < R_COUNT; ++k)
      total += words[k] = static_cast<long long>(std::min(m * size[k] * scale, most[k]));
    if (total != sh->sfliWords) {
      releaseBuffer();
      sh->sfliBuffer = NNEW(void*, total);
      if (!sh->sfliBuffer) {
        pointAtEmpty(ob);
        wrer("[2987] mksfli required %lld words", total);
        return wrer("[2988] vwCutoff (%f) should be reduced", cutoff);
      }
      sh->sfliWords = total;
    }
    int full = R_14;
    const int done = fillRegions(bd, words, r, &full);
    if (done > 0) break;
    pointAtEmpty(ob);
    if (done == 0) return 0;
    // A region at its bound holds every list it can: full there is a fault.
    if (words[full] >= static_cast<long long>(most[full]))
      return wrer(" vek-absurd in mksfli: list region %d full at %lld words", full, words[full]);
    if (full == R_VW || full == R_EL) size[R_VW] *= 1.8, size[R_EL] *= 1.8;
    else size[full] *= 1.8;
  }
  sh->sfliBorn = bd.born;
  sh->mksfliob = ob;
  // Generalized Born needs radii: outside a minimisation (which keeps the
  // radii its preparation made) they are renewed from the surface, unless
  // the grid term ge supplies them.
  if (bd.born && active(TM_EL) && !active(TM_GE) && sh->bornupd) mkSurfaceBorn(a, b);
  if (settingOn("l_bug")) listLists(bd, r);
  (void)options;  // nothing else is reported on the way
  return 1;
}

namespace pairlists {

// Cells of edge e over the atoms' box, atoms sorted by cell (the close
// pairs of the display, of any object kind).
struct CellSort {
  double lo[3] = {0, 0, 0};
  double e = 1;
  long long n[3] = {1, 1, 1};
  std::vector<int> start;  // per cell its first place in `at`, one more at the end
  std::vector<S_AT*> at;
  long long cellOf(const S_AT* a, int k) const {
    const double v = k == 0 ? a->x : k == 1 ? a->y : a->z;
    long long c = static_cast<long long>((v - lo[k]) / e);
    return std::min(std::max(c, 0LL), n[k] - 1);
  }
  long long index(long long x, long long y, long long z) const { return x + n[0] * (y + n[1] * z); }
};

// 0 for a coordinate that is not a number.
int sortIntoCells(const std::vector<S_AT*>& atoms, double edge, CellSort& g) {
  double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (int k = 0; k < 3; ++k) g.lo[k] = HUGE_VAL;
  for (const S_AT* a : atoms) {
    const double p[3] = {a->x, a->y, a->z};
    for (int k = 0; k < 3; ++k) {
      if (std::isnan(p[k])) return 0;
      g.lo[k] = std::min(g.lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
  // A sparse box would hold more cells than atoms: the edge grows until
  // the cells are at most eight per atom.
  g.e = edge;
  const double most = 8.0 * static_cast<double>(atoms.size()) + 27;
  for (;;) {
    double cells = 1;
    for (int k = 0; k < 3; ++k) cells *= std::floor((hi[k] - g.lo[k]) / g.e) + 1;
    if (cells <= most) break;
    g.e *= 1.25;
  }
  for (int k = 0; k < 3; ++k) g.n[k] = static_cast<long long>(std::floor((hi[k] - g.lo[k]) / g.e)) + 1;
  const long long cells = g.n[0] * g.n[1] * g.n[2];
  g.start.assign(static_cast<size_t>(cells) + 1, 0);
  std::vector<long long> cellOfAtom(atoms.size());
  for (size_t i = 0; i < atoms.size(); ++i) {
    cellOfAtom[i] = g.index(g.cellOf(atoms[i], 0), g.cellOf(atoms[i], 1), g.cellOf(atoms[i], 2));
    ++g.start[static_cast<size_t>(cellOfAtom[i]) + 1];
  }
  for (long long c = 0; c < cells; ++c) g.start[c + 1] += g.start[c];
  g.at.assign(atoms.size(), nullptr);
  std::vector<int> fill(g.start.begin(), g.start.end() - 1);
  for (size_t i = 0; i < atoms.size(); ++i) g.at[static_cast<size_t>(fill[cellOfAtom[i]]++)] = atoms[i];
  return 1;
}

}  // namespace pairlists

void nonbondedPairs(const S_OB_* ob, double reach, std::vector<std::pair<S_AT_*, S_AT_*>>& out) {
  using namespace pairlists;
  out.clear();
  if (!ob || !(reach > 0)) return;
  std::vector<S_AT*> atoms;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->selMask & 1u) atoms.push_back(a);
  std::unordered_map<const S_AT*, intptr_t> place;
  place.reserve(atoms.size());
  for (size_t i = 0; i < atoms.size(); ++i) place[atoms[i]] = static_cast<intptr_t>(i);
  CellSort g;
  if (atoms.empty() || !sortIntoCells(atoms, reach, g)) return;
  const double reach2 = reach * reach;
  for (size_t i = 0; i < atoms.size(); ++i) {
    S_AT* a = atoms[i];
    const long long cx = g.cellOf(a, 0), cy = g.cellOf(a, 1), cz = g.cellOf(a, 2);
    for (long long z = std::max(cz - 1, 0LL); z <= std::min(cz + 1, g.n[2] - 1); ++z)
      for (long long y = std::max(cy - 1, 0LL); y <= std::min(cy + 1, g.n[1] - 1); ++y) {
        const long long row = g.index(0, y, z);
        const long long x0 = std::max(cx - 1, 0LL), x1 = std::min(cx + 1, g.n[0] - 1);
        for (int p = g.start[row + x0]; p < g.start[row + x1 + 1]; ++p) {
          S_AT* b = g.at[static_cast<size_t>(p)];
          if (place[b] <= static_cast<intptr_t>(i)) continue;
          const double ex = a->x - b->x, ey = a->y - b->y, ez = a->z - b->z;
          if (!(ex * ex + ey * ey + ez * ez < reach2) || inList(a->nb, b) || oneThree(a, b)) continue;
          out.push_back({a, b});
        }
      }
  }
}
