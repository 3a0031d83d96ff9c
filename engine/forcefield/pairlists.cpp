// The interaction lists of the current object (see pairlists.h). Atoms are
// sorted once into cells of edge vwCutoff (a counting sort: one pass to
// count, one to place), so each atom only meets the atoms of its own and
// the 26 neighbouring cells and the build costs O(n). The lists share one
// buffer cut into regions; a full region grows by 1.8 and the build starts
// again, so no list is ever written past its region.
#include "engine/forcefield/pairlists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/forcefield/nbtypes.h"
#include "engine/objects/fixvars.h"  // S_RB
#include "engine/objects/objtree.h"
#include "engine/objects/restype.h"
#include "engine/objects/selslots.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/interrupt.h"  // mksfliob
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/objloops.h"  // vknolb
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"  // S_TERM

void* sfliEmpty[2] = {nullptr, nullptr};

namespace pairlists {

enum { T_VW = 0, T_14 = 1, T_HB = 2, T_EL = 3, T_CN = 8, T_MF = 20 };

void** buffer = nullptr;
long long bufferWords = 0;

bool active(int term) { return sh->terms && sh->terms[term].active; }

bool ffIsEcepp() {
  int type = 0;
  const S_VAPREF* p = static_cast<const S_VAPREF*>(fnimnaValue("ffMethod", &type));
  return !p || type != WD_PREFERENCE || p->current == 0;
}

bool virtualCode(const S_AT* a) { return isVirtual(a); }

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

// Null block references (atoms outside any body) never share a block.
bool sameBlock(const S_AT* i, const S_AT* j) { return i->vk->varEntry && i->vk->varEntry == j->vk->varEntry; }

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

// Cells of edge e over the atoms' box, atoms sorted by cell.
struct Grid {
  double lo[3] = {0, 0, 0};
  double e = 1;
  long long n[3] = {1, 1, 1};
  std::vector<int> start;   // per cell its first place in `at`, one more at the end
  std::vector<S_AT*> at;
  // What the pair test reads of at[k], packed in the same order so that
  // the inner loop walks memory instead of atom records.
  struct Slot {
    double x, y, z;
    const void* block;  // block reference, null: an atom alone
    uint32_t mask;      // selection mask, 0 for virtual atoms (never partners)
    int index;          // chain place (scratchIndex), -1 without a record
    int parent;         // chain place of the tree parent, -1 for none
  };
  std::vector<Slot> slot;
  long long cellOf(const S_AT* a, int k) const {
    const double v = k == 0 ? a->x : k == 1 ? a->y : a->z;
    long long c = static_cast<long long>((v - lo[k]) / e);
    return std::min(std::max(c, 0LL), n[k] - 1);
  }
  long long index(long long x, long long y, long long z) const { return x + n[0] * (y + n[1] * z); }
};

// The chain place of an atom of the lists' object (scratchIndex checked
// against the atom that holds that place), -1 for others.
const std::vector<S_AT*>* placed = nullptr;
int placeOf(const S_AT* a) {
  if (!a || !a->vk || !placed) return -1;
  const intptr_t k = a->vk->scratchIndex;
  return k >= 0 && static_cast<size_t>(k) < placed->size() && (*placed)[static_cast<size_t>(k)] == a
             ? static_cast<int>(k)
             : -1;
}

// 0 for a coordinate that is not a number (reported unless quiet).
int makeGridOf(const std::vector<S_AT*>& atoms, double edge, Grid& g, bool quiet) {
  double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (int k = 0; k < 3; ++k) g.lo[k] = HUGE_VAL;
  for (const S_AT* a : atoms) {
    const double p[3] = {a->x, a->y, a->z};
    for (int k = 0; k < 3; ++k) {
      if (std::isnan(p[k])) return quiet ? 0 : wrer(" mksfli: some atom coordinates are NaN");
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
  g.slot.resize(atoms.size());
  for (size_t k = 0; k < g.at.size(); ++k) {
    const S_AT* a = g.at[k];
    const S_AT* p = a->vk ? a->vk->parent : nullptr;
    g.slot[k] = {a->x, a->y, a->z, a->vk ? a->vk->varEntry : nullptr, isVirtual(a) ? 0u : a->selMask,
                 a->vk ? static_cast<int>(a->vk->scratchIndex) : -1, placeOf(p)};
  }
  return 1;
}

int makeGrid(const std::vector<S_AT*>& atoms, double edge, Grid& g) { return makeGridOf(atoms, edge, g, false); }
int makeGridQuiet(const std::vector<S_AT*>& atoms, double edge, Grid& g) { return makeGridOf(atoms, edge, g, true); }

void pointAtEmpty(S_OB* ob) {
  for (S_AT* a = ob ? obFirstAtom(ob) : nullptr; a; a = a->next)
    if (a->vk) a->vk->vwList = a->vk->elList = a->vk->hbList = a->vk->list14 = sfliEmpty;
}

// One region of the buffer: the list of the current atom grows at `end`.
struct Region {
  void** begin = nullptr;
  void** end = nullptr;
  void** limit = nullptr;
  bool put(void* w) {
    if (end >= limit) return false;
    *end++ = w;
    return true;
  }
};

enum { R_VW, R_HB, R_14, R_COUNT };

struct Build {
  int a, b;
  bool vw, hb, l14;
  double cut2, hb2;
  Grid grid;
  std::vector<S_AT*> atoms;  // chain order; scratchIndex is the place here
  // Per chain place: the last atom whose bonded, 1-3 (1) or 1-4 (2)
  // partner it is, and which; stamped before the atom's cells are read.
  std::vector<int> stamp;
  std::vector<unsigned char> kind;
};

void stampPartners(Build& bd, const S_AT* i) {
  const int n = static_cast<int>(i->vk->scratchIndex);
  auto put = [&](const S_AT* p, unsigned char k) {
    if (!p || !p->vk || p->re == nullptr) return;
    const intptr_t j = p->vk->scratchIndex;
    if (j < 0 || j >= n || bd.atoms[static_cast<size_t>(j)] != p) return;  // only earlier atoms pair
    if (bd.stamp[static_cast<size_t>(j)] == n && bd.kind[static_cast<size_t>(j)] == 1) return;  // exclusion wins
    bd.stamp[static_cast<size_t>(j)] = n;
    bd.kind[static_cast<size_t>(j)] = k;
  };
  for (S_AT** q = i->vk->ex14; q && *q; ++q) put(*q, 2);
  put(i->vk->parent, 1);
  for (S_AT** q = i->vk->c2; q && *q; ++q) put(*q, 1);
  for (S_AT** q = i->vk->ex13; q && *q; ++q) put(*q, 1);
}


// Lists of atom i into the regions; false when a region is full (which).
bool listAtom(Build& bd, S_AT* i, Region* r, int* full, std::vector<int>& vw) {
  S_VK* v = i->vk;
  v->vwList = r[R_VW].end, v->hbList = r[R_HB].end, v->list14 = r[R_14].end;
  v->elList = sfliEmpty;
  const uint32_t ba = 1u << bd.a, bb = 1u << bd.b;
  const uint32_t partners = ((i->selMask & ba) ? bb : 0) | ((i->selMask & bb) ? ba : 0);
  const bool skip = virtualCode(i) || !(i->selMask & 1u) || !partners ||
                    (sh->rbli && v->varEntry == static_cast<void*>(&sh->rbli[0]));
  vw.clear();
  if (!skip) {
    stampPartners(bd, i);
    const int n = static_cast<int>(v->scratchIndex);
    const void* block = v->varEntry;
    const double x = i->x, y = i->y, zz = i->z;
    const Grid& g = bd.grid;
    const long long cx = g.cellOf(i, 0), cy = g.cellOf(i, 1), cz = g.cellOf(i, 2);
    for (long long z = std::max(cz - 1, 0LL); z <= std::min(cz + 1, g.n[2] - 1); ++z)
      for (long long y0 = std::max(cy - 1, 0LL); y0 <= std::min(cy + 1, g.n[1] - 1); ++y0) {
        const long long row = g.index(0, y0, z);
        const long long x0 = std::max(cx - 1, 0LL), x1 = std::min(cx + 1, g.n[0] - 1);
        const Grid::Slot* s = g.slot.data() + g.start[static_cast<size_t>(row + x0)];
        const Grid::Slot* e = g.slot.data() + g.start[static_cast<size_t>(row + x1 + 1)];
        for (; s < e; ++s) {
          if (s->index >= n || s->index < 0 || !(s->mask & 1u) || !(s->mask & partners)) continue;
          if (block && s->block == block) continue;
          const double dx = x - s->x, dy = y - s->y, dz = zz - s->z;
          const double d2 = dx * dx + dy * dy + dz * dz;
          if (!(d2 < bd.cut2)) continue;
          const size_t jn = static_cast<size_t>(s->index);
          const unsigned char k = bd.stamp[jn] == n ? bd.kind[jn] : 0;
          if (k == 1) continue;
          if (s->parent == n) continue;  // i is j's tree parent
          S_AT* j = bd.atoms[jn];
          if (bd.hb && d2 < bd.hb2 && hbondPair(i, j)) {
            if (!r[R_HB].put(j)) return *full = R_HB, false;
            continue;
          }
          if (k == 2) {
            if (bd.l14 && !r[R_14].put(j)) return *full = R_14, false;
            continue;
          }
          if (bd.vw) vw.push_back(s->index);
        }
      }
  }
  // Partners in chain order, consecutive ones merged into one run.
  std::sort(vw.begin(), vw.end());
  for (size_t k = 0; k < vw.size();) {
    size_t e = k;
    while (e + 1 < vw.size() && vw[e + 1] == vw[e] + 1) ++e;
    if (!r[R_VW].put(bd.atoms[static_cast<size_t>(vw[k])]) || !r[R_VW].put(bd.atoms[static_cast<size_t>(vw[e])]))
      return *full = R_VW, false;
    k = e + 1;
  }
  for (int k = 0; k < R_COUNT; ++k)
    if (!r[k].put(nullptr)) return *full = k, false;
  return true;
}

}  // namespace pairlists

void freeSfli() {
  using namespace pairlists;
  pointAtEmpty(sh ? sh->cuob : nullptr);
  std::free(buffer);
  buffer = nullptr;
  bufferWords = 0;
  mksfliob = nullptr;
}

int mksfli(int a, int b, unsigned long long options) {
  using namespace pairlists;
  S_OB* ob = sh->cuob;
  if (!ob) return wrer("[2764] object not found. Command skipped");
  Build bd;
  bd.a = a, bd.b = b;
  const uint32_t slots = (1u << a) | (1u << b);
  int counted = 0;
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
    if (!at->vk) continue;  // no place for list heads
    at->vk->scratchIndex = static_cast<intptr_t>(bd.atoms.size());
    bd.atoms.push_back(at);
    if (at->selMask & slots) ++counted;
  }
  bd.vw = active(T_VW) || active(T_MF);
  bd.hb = active(T_HB) && ffIsEcepp();
  bd.l14 = active(T_14) || (!ffIsEcepp() && active(T_EL));
  if (!(active(T_VW) || active(T_14) || active(T_HB) || active(T_EL) || active(T_CN) || active(T_MF)) || !counted) {
    freeSfli();
    return 1;
  }
  // A failed build leaves every list empty, never half-built.
  pointAtEmpty(ob);
  mksfliob = nullptr;
  // The pair terms read the energy libraries (radii, hydrogen-bond pairs).
  if (vknolb(1, 0)) return 0;
  const double cutoff = settingReal("vwCutoff", 7.5), hbCut = settingReal("hbCutoff", 3);
  if (!(cutoff > 0)) return wrer("[2988] vwCutoff (%f) should be reduced", cutoff);
  bd.cut2 = cutoff * cutoff, bd.hb2 = hbCut * hbCut;
  placed = &bd.atoms;
  const int gridMade = makeGrid(bd.atoms, cutoff, bd.grid);
  placed = nullptr;
  if (!gridMade) return 0;
  // Words per atom of each region: van der Waals runs, hydrogen bonds, 1-4.
  double m = 1.4 * counted, size[R_COUNT] = {35, 3, 4};
  const double scale = std::max(1.0, cutoff * cutoff * cutoff / 400);
  std::vector<int> vw;
  bd.stamp.assign(bd.atoms.size(), -1);
  bd.kind.assign(bd.atoms.size(), 0);
  for (;;) {
    long long words[R_COUNT], total = 0;
    for (int k = 0; k < R_COUNT; ++k) total += words[k] = static_cast<long long>(m * size[k] * scale) + 2;
    if (total != bufferWords) {
      std::free(buffer);
      buffer = static_cast<void**>(std::malloc(static_cast<size_t>(total) * sizeof(void*)));
      bufferWords = buffer ? total : 0;
      if (!buffer) {
        pointAtEmpty(ob);
        sh->noMemory = 1;
        wrer("*** NO MORE MEMORY for the interaction lists");
        wrer("[2987] mksfli required %lld words", total);
        return wrer("[2988] vwCutoff (%f) should be reduced", cutoff);
      }
    }
    Region r[R_COUNT];
    void** p = buffer;
    for (int k = 0; k < R_COUNT; ++k) r[k].begin = r[k].end = p, r[k].limit = p += words[k];
    int full = -1;
    bool done = true;
    std::fill(bd.stamp.begin(), bd.stamp.end(), -1);
    for (S_AT* at : bd.atoms)
      if (!listAtom(bd, at, r, &full, vw)) {
        done = false;
        break;
      }
    if (done) break;
    pointAtEmpty(ob);
    size[full] *= 1.8;
  }
  mksfliob = ob;
  (void)options;  // nothing is reported on the way yet
  return 1;
}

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
  Grid g;
  if (atoms.empty() || !makeGridQuiet(atoms, reach, g)) return;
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
