// make bond, delete bond and set bond: pairs and chains of selected atoms,
// bonding by distance, and bond codes over two selections.
#include "engine/objects/commands/bondcmd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "chem/commands/bondtopo.h"  // vkSetBondTopology, vkSetBondChiral, vkSetBondVector
#include "chem/shell/bondrepair.h"  // chemical_fixBonds
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/build/ictree.h"   // for vkge
#include "engine/objects/build/ssbonds.h"
#include "engine/objects/build/topology.h"  // for vkzzob
#include "engine/objects/build/bondlists.h"
#include "engine/forcefield/energy/mmfftypes.h"  // setMMFFtypes, setChargeMMFF
#include "engine/shell/interp/objloops.h"   // for vknoob
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"  // for vdwRadius
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/objects/commands/molsplit.h"  // splitByConnectivity
#include "engine/objects/commands/movemol.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"

namespace bondcmd {

void setOut(long long n) {
  int type = 0;
  S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (out && type == WD_INTEGER) out->value = n;
}

void refresh(long long n) {
  if (n && sh->graphicsActive) compileLists(0xF7FFF, 0), vkRedraw(0);
}

// The marked atoms of the slot in tree order.
std::vector<S_AT*> markedAtoms(int slot) {
  std::vector<S_AT*> v;
  uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next)
          if (at->selMask & bit) v.push_back(at);
  }
  return v;
}

int usage(bool del) {
  return wrer("[1922] use: %s %s { %s | a_atomsToBond | a_singleAtom a_singleAtom }", del ? "delete" : "make", "bond",
              "auto");
}

// Chemical bond fixing of the marked molecules of read objects.
int fixBonds(int slot, unsigned long long flags) {
  if (!sh->firstObject) {
    setOut(0);
    return 1;
  }
  uint32_t bit = slotBit(slot);
  long long n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type == 0 || !(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->selMask & bit) n += chemical_fixBonds(ml, bit, flags & BF_DELETE);
  }
  setOut(n);
  refresh(n);
  return 1;
}

int autoBonds(int slot, unsigned long long flags) {
  if (vknoob()) return 0;
  if (sh->cuob && sh->cuob->type == 0) return wrer("[1921] make bond auto  is not active for VEK-objects");
  if (slot < 0 && (flags & BF_FULL) && !(flags & BF_MOLECULE)) {
    if (!sh->cuob || !mkboli(sh->cuob, 4, nullptr)) return 0;
    setOut(1);
    refresh(1);
    return 1;
  }
  int n = mkBondAuto(slot < 0 ? 0 : slot, flags & (BF_MOLECULE | BF_MUTE | BF_ALL));
  setOut(n);
  refresh(n);
  return 1;
}

int pairsAndChains(int slot, unsigned long long flags, int type) {
  bool del = (flags & BF_DELETE) && !(flags & BF_MAKE);
  if (slot < 0) return usage(del);
  std::vector<S_AT*> first = markedAtoms(slot);
  std::vector<std::pair<S_AT*, S_AT*>> pairs;
  bool chain = false;
  if (first.size() == 1) {
    int second = gecmsl(-1);
    std::vector<S_AT*> other = second < 0 ? std::vector<S_AT*>() : markedAtoms(second);
    if (other.size() != 1) return usage(del);
    pairs.push_back({first[0], other[0]});
  } else {
    if (gecmsl(-1) >= 0) return usage(del);
    chain = true;
    if (first.size() < 2) return 1;
    double limit = gecmdb(0);
    for (size_t i = 0; i + 1 < first.size(); i++) {
      S_AT* a = first[i];
      S_AT* b = first[i + 1];
      double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
      if (limit != 0 && dx * dx + dy * dy + dz * dz > limit * limit) continue;
      pairs.push_back({a, b});
    }
  }
  int count = 0;
  for (auto& p : pairs) {
    S_OB* ob = p.first->re && p.first->re->ml ? p.first->re->ml->ob : nullptr;
    // Deleting an S-S bond by command renames its cysteines back.
    unsigned long long f = flags | (chain ? BF_SAME_MOLECULE : 0ULL) | (del ? BF_CYSTEINE : 0ULL);
    int ok = ob && ob->type == 0 ? mkDtExBond(p.first, p.second, &count, flags) : mkDtBond(p.first, p.second, type, &count, f);
    if (!ok) return 0;
  }
  if (chain && settingOn("l_info")) wrou(" Info> %d bonds %s\n", count, del ? "deleted" : "made");
  if (flags & BF_RESPLIT) splitByConnectivity(slot);
  setOut(count);
  refresh(count);
  return 1;
}

// What the distance search reads of an atom, packed: the search then walks
// a small array instead of the atom records.
struct Probe {
  double x, y, z, r;
  char alt;
  bool hydrogen, regular, finite;
  bool bonded;  // the atom's list holds a bond already
};

// One atom of the grid: its probe and its index. The search walks these in
// cell order, so the atoms of neighbouring cells are read from a few runs
// of memory; reading the probes by atom index instead jumps across an
// array that a large object makes larger than the core's cache.
struct Point {
  Probe p;
  int atom;
};

// The bounding box of the finite atoms; any is false while there is none.
struct Bounds {
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  bool any = false;
  void add(double x, double y, double z) {
    const double v[3] = {x, y, z};
    for (int d = 0; d < 3; d++) {
      if (!any || v[d] < lo[d]) lo[d] = v[d];
      if (!any || v[d] > hi[d]) hi[d] = v[d];
    }
    any = true;
  }
};

// Cells of a cell grid over the atoms' bounding box; a box with too many
// cells for the atoms (scattered atoms, or far outliers) is clamped to a
// coarser grid. The atoms are counted into their cells, ascending within
// each, so that the cells along z of one (x, y) column are one run of
// memory. The candidates of atom i are sorted into ascending j, the order
// of the plain pair loop, so both find the same bonds in turn.
struct Grid {
  double lo[3] = {0, 0, 0};
  double size = 1;
  long long n[3] = {1, 1, 1};
  std::vector<int> start;     // first position of each cell, one past the end last
  std::vector<Point> points;  // the atoms by cell
  std::vector<int> cellOf;    // each atom's cell, -1 for none
  long long cell(double v, int d) const {
    double c = std::floor((v - lo[d]) / size);
    return static_cast<long long>(std::max(0.0, std::min(static_cast<double>(n[d] - 1), c)));
  }
  long long index(long long x, long long y, long long z) const { return (x * n[1] + y) * n[2] + z; }
  // The box is that of the finite atoms (bounds), gathered as they were
  // collected.
  void build(const std::vector<Probe>& atoms, const Bounds& bounds, double cellSize) {
    const double* hi = bounds.hi;
    for (int d = 0; d < 3; d++) lo[d] = bounds.any ? bounds.lo[d] : 0;
    size = cellSize;
    // At most about eight cells per atom: a wider box gets bigger cells,
    // which only adds candidates.
    double budget = 8.0 * static_cast<double>(atoms.size()) + 64;
    // A side that overflows is infinite: once the cells have grown to
    // infinity too, its count is not a number and it gets one cell.
    for (;;) {
      double cells = 1;
      for (int d = 0; d < 3; d++) {
        double k = std::floor((hi[d] - lo[d]) / size) + 1;
        n[d] = static_cast<long long>(k >= 1.0e6 ? 1.0e6 : k >= 1 ? k : 1);
        cells *= static_cast<double>(n[d]);
      }
      if (cells <= budget) break;
      size *= 2;
    }
    size_t cells = static_cast<size_t>(n[0] * n[1] * n[2]);
    start.assign(cells + 1, 0);
    cellOf.resize(atoms.size());
    for (size_t k = 0; k < atoms.size(); k++) {
      const Probe& a = atoms[k];
      cellOf[k] = a.finite ? static_cast<int>(index(cell(a.x, 0), cell(a.y, 1), cell(a.z, 2))) : -1;
      if (cellOf[k] >= 0) start[static_cast<size_t>(cellOf[k]) + 1]++;
    }
    for (size_t c = 0; c < cells; c++) start[c + 1] += start[c];
    points.resize(static_cast<size_t>(start[cells]));
    // start[c] serves as the fill position of cell c; it ends at the
    // next cell's start and is moved back below.
    for (size_t k = 0; k < atoms.size(); k++) {
      if (cellOf[k] < 0) continue;
      points[static_cast<size_t>(start[static_cast<size_t>(cellOf[k])]++)] = {atoms[k], static_cast<int>(k)};
    }
    for (size_t c = cells; c > 0; c--) start[c] = start[c - 1];
    start[0] = 0;
  }
};

bool bondable(const Probe& a, const Probe& b) {
  double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  double d2 = dx * dx + dy * dy + dz * dz;
  double r = 0.6 * (a.r + b.r);
  if (!(d2 < r * r) || !(d2 > 0.2)) return false;
  bool altOk = a.alt == ' ' || b.alt == ' ' || a.alt == b.alt;
  return altOk && !(a.hydrogen && b.hydrogen) && a.regular && b.regular;
}

// The new bonds into the residues' blocks, one new block per residue: each
// atom keeps its list and gets its new partners behind it, code 1. The
// atoms are in chain order, so the residues come one after the other.
struct Added {
  std::vector<int> start;    // atom i's partners: partner[start[i] .. start[i + 1])
  std::vector<int> partner;
  size_t count(size_t i) const { return static_cast<size_t>(start[i + 1] - start[i]); }
};

bool writeAdded(const std::vector<S_AT*>& atoms, const Added& added) {
  size_t k = 0;
  while (k < atoms.size()) {
    S_RE* re = atoms[k]->re;
    size_t first = k;
    long long need = 0;
    for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) {
      prefetchAhead(at);
      need += bondCount(at) + 1;
      if (k < atoms.size() && atoms[k] == at) need += static_cast<long long>(added.count(k++));
    }
    bool grows = false;
    for (size_t q = first; q < k; q++) grows |= added.count(q) > 0;
    if (!grows) continue;
    S_AT** block = NNEW0(S_AT*, need);
    if (!block) return false;
    S_AT** put = block;
    size_t q = first;
    for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) {
      int n = bondCount(at);
      S_AT** list = put;
      for (int e = 0; e < n; e++) *put++ = at->nb[e];
      if (q < k && atoms[q] == at) {
        for (int e = added.start[q]; e < added.start[q + 1]; e++) {
          at->bondCodes = withBondNibble(at->bondCodes, n++, 1);
          *put++ = atoms[static_cast<size_t>(added.partner[static_cast<size_t>(e)])];
        }
        q++;
      }
      *put++ = nullptr;
      at->nb = list;
    }
    if (!putResidueBlock(re, block, 'b', true)) return false;
  }
  return true;
}

// The working arrays of the distance search, kept from call to call so
// that a large object does not map fresh memory for each of them.
struct Search {
  std::vector<S_AT*> atoms;
  std::vector<Probe> probes;
  Bounds bounds;
  Grid grid;
  std::vector<std::pair<int, bool>> near;   // the partners of one atom and whether they are bonded
  std::vector<std::pair<int, int>> pairs;   // in cell order
  std::vector<std::pair<int, int>> ordered; // by ascending first atom
  Added added;
  std::vector<int> fill;
};

Search& search() {
  static thread_local Search s;
  return s;
}

// The marked atoms of the molecule along the atom chain and their probes,
// in one walk over the atom records.
void collect(S_ML* ml, uint32_t bit, std::vector<S_AT*>* atoms, std::vector<Probe>* pr, Bounds* box) {
  atoms->clear();
  pr->clear();
  *box = Bounds();
  for (S_AT* a = ml->firstRes->firstAtom; a && a->re && a->re->ml == ml; a = a->next) {
    prefetchAhead(a);
    if (!(a->selMask & bit)) continue;
    int code = atomCode(a);
    atoms->push_back(a);
    pr->push_back({a->x, a->y, a->z, vdwRadius(a), a->altLoc, a->name[0] == 'h', code >= 0 && code <= 280,
                   std::isfinite(a->x) && std::isfinite(a->y) && std::isfinite(a->z), a->nb && a->nb[0]});
    if (pr->back().finite) box->add(a->x, a->y, a->z);
  }
}

int bondMolecule(Search& w) {
  const std::vector<S_AT*>& atoms = w.atoms;
  const std::vector<Probe>& pr = w.probes;
  int made = 0;
  size_t m = atoms.size();
  double maxR = 0;
  for (size_t i = 0; i < m; i++) maxR = std::max(maxR, pr[i].r);
  Grid& g = w.grid;
  g.build(pr, w.bounds, std::max(1.2 * maxR, 0.5));
  std::vector<std::pair<int, bool>>& near = w.near;
  std::vector<std::pair<int, int>>& found = w.pairs;
  found.clear();
  // The cells are visited in grid order, not the atoms in chain order:
  // neighbouring cells then stay in cache, where a chain order would jump
  // across the grid's memory for every residue of a large object. The
  // neighbour columns are found once per cell.
  const Point* pts = g.points.data();
  for (long long cx = 0; cx < g.n[0]; cx++)
    for (long long cy = 0; cy < g.n[1]; cy++)
      for (long long cz = 0; cz < g.n[2]; cz++) {
        size_t cell = static_cast<size_t>(g.index(cx, cy, cz));
        int first = g.start[cell], last = g.start[cell + 1];
        if (first == last) continue;
        // The cells z0 .. z1 of each neighbour column follow each other.
        int from[9], to[9], cols = 0;
        long long z0 = std::max(0LL, cz - 1), z1 = std::min(g.n[2] - 1, cz + 1);
        for (long long x = std::max(0LL, cx - 1); x <= std::min(g.n[0] - 1, cx + 1); x++)
          for (long long y = std::max(0LL, cy - 1); y <= std::min(g.n[1] - 1, cy + 1); y++, cols++) {
            from[cols] = g.start[static_cast<size_t>(g.index(x, y, z0))];
            to[cols] = g.start[static_cast<size_t>(g.index(x, y, z1)) + 1];
          }
        for (int qi = first; qi < last; qi++) {
          const Point& p = pts[qi];
          size_t i = static_cast<size_t>(p.atom);
          near.clear();
          for (int c = 0; c < cols; c++)
            for (int q = from[c]; q < to[c]; q++) {
              const Point& o = pts[q];
              if (o.atom > p.atom && bondable(p.p, o.p)) near.push_back({o.atom, o.p.bonded});
            }
          std::sort(near.begin(), near.end());
          for (const auto& e : near) {
            int j = e.first;
            // As mkDtBond (make, mute) one pair after the other: an existing
            // bond is kept, a new one goes to the end of both lists. Each
            // pair comes up once (j > i), so only the old lists can hold it.
            if ((p.p.bonded || e.second) && (bondIndex(atoms[i], atoms[static_cast<size_t>(j)]) >= 0 ||
                                             bondIndex(atoms[static_cast<size_t>(j)], atoms[i]) >= 0))
              continue;
            found.push_back({static_cast<int>(i), j});
            made++;
          }
        }
      }
  if (!made) return 0;
  // The pairs into ascending i, each atom's run keeping its ascending j:
  // the order of the plain pair loop, which fixes the list positions.
  std::vector<std::pair<int, int>>& pairs = w.ordered;
  w.fill.assign(m + 1, 0);
  for (auto& p : found) w.fill[static_cast<size_t>(p.first) + 1]++;
  for (size_t i = 0; i < m; i++) w.fill[i + 1] += w.fill[i];
  pairs.resize(found.size());
  for (auto& p : found) pairs[static_cast<size_t>(w.fill[static_cast<size_t>(p.first)]++)] = p;
  // Each atom's new partners in the order its pairs came up.
  Added& added = w.added;
  added.start.assign(m + 1, 0);
  for (auto& p : pairs) added.start[static_cast<size_t>(p.first) + 1]++, added.start[static_cast<size_t>(p.second) + 1]++;
  for (size_t i = 0; i < m; i++) added.start[i + 1] += added.start[i];
  added.partner.resize(static_cast<size_t>(added.start[m]));
  w.fill.assign(added.start.begin(), added.start.end() - 1);
  for (auto& p : pairs) {
    added.partner[static_cast<size_t>(w.fill[static_cast<size_t>(p.first)]++)] = p.second;
    added.partner[static_cast<size_t>(w.fill[static_cast<size_t>(p.second)]++)] = p.first;
  }
  if (!writeAdded(atoms, added)) return 0;
  return made;
}

}  // namespace bondcmd

int vkMkDtBond(unsigned long long flags) {
  int type = geopii1(cm_type, 1);
  int slot = gecmsl(-1);
  bool del = (flags & BF_DELETE) && !(flags & BF_MAKE);
  if (slot >= 0 && del && (flags & BF_AUTO)) return bondcmd::fixBonds(slot, flags);
  if (!del && (flags & (BF_AUTO | BF_MOLECULE))) return bondcmd::autoBonds(slot, flags);
  return bondcmd::pairsAndChains(slot, flags, type);
}

int mkBondAuto(int slot, unsigned long long flags) {
  if (slot <= 0) return 0;
  uint32_t bit = slotBit(slot);
  S_OB* ob = sh->firstObject;
  while (ob && (ob->type == 0 || !(ob->selMask & bit))) ob = ob->next;
  if (!ob) return wrer(" make bond auto> suitable pdb-atoms not found"), 0;
  int molecules = 0, intra = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) molecules += (ml->selMask & bit) != 0;
  if (flags & BF_ALL) {
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit) || !ml->firstRes) continue;
      bondcmd::Search& w = bondcmd::search();
      bondcmd::collect(ml, bit, &w.atoms, &w.probes, &w.bounds);
      intra += bondcmd::bondMolecule(w);
    }
  }
  // Bonds between molecules come from the distance search of moveMol,
  // which also puts linked molecules next to each other.
  int inter = 0;
  if (molecules > 1) moveMol(slot, nullptr, &inter, MM_SEPARATE | MM_FIND_BONDS | (flags & BF_MUTE ? MM_QUIET : 0ULL));
  if (settingOn("l_info") && !(flags & BF_MUTE))
    wrou(" Info> %d intramolecular and %d INTERmolecular bonds created\n", intra, inter);
  return intra + inter;
}

int vkSetBondType() {
  gecmop(cm_type);
  if (gecmop(cm_topology)) return vkSetBondTopology();
  if (gecmop(cm_chiral)) return vkSetBondChiral();
  if (gecmop(cm_vector)) return vkSetBondVector();
  int type;
  int slot1, slot2;
  if (gecmop(cm_auto)) {
    if (vknoob()) return 0;
    slot1 = gecmsl(-1);
    int ok = 1;
    if (slot1 < 0) {
      slot1 = 0;
      slcuob(slot1);
      ok = aroma_plus(sh->cuob, nullptr, 8256);
    } else {
      for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
        if (ob->selMask & slotBit(slot1)) ok &= aroma_plus(ob, nullptr, 8256);
    }
    if (!ok) return 0;
    type = -1;
  } else {
    type = gecmii(1);
    slot1 = gecmsl(-1);
    if (type < -1 || type > 15 || slot1 < 0)
      return wrer("[2577] Use: set bond [type] {auto|i_ty} as_class1 [as_class2] # -1<=i_ty<=15");
  }
  slot2 = gecmsl(-1);
  uint32_t b1 = slotBit(slot1);
  int n;
  if (slot2 >= 0) {
    uint32_t b2 = slotBit(slot2);
    n = muSetBondType(type, b1, b2);
    if (slot2 == slot1) {
      n /= 2;
    } else {
      int m = muSetBondType(type, b2, b1);
      if (n != m) wrwarn(" Warning> [305] bonds corrupted (%d and %d in different directions)\n", n, m);
    }
  } else {
    n = muSetBondType(type, b1, b1) / 2;
  }
  if (settingOn("l_info")) {
    if (type < 0) wrou(" Info> %d bond variable type%s set according to bond types\n", n, n == 1 ? "" : "s");
    else wrou(" Info> %d bond type%s set to %d\n", n, n == 1 ? "" : "s", type);
  }
  if (n && sh->graphicsActive) compileLists(1, 0), vkRedraw(0);
  return 1;
}

int vkMkSSBond(int kind) {
  bool typed = gecmop(cm_type) != 0;
  int slot1 = gecmsl(-1);
  int slot2 = slot1 >= 0 ? gecmsl(-1) : -1;
  if (!sh->firstObject) return vknoob();
  if (!sh->cuob || vknoVEK(sh->cuob)) return 0;
  if (slot1 >= 0) {
    uint32_t bit = slotBit(slot1);
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      if (!(ob->selMask & bit)) continue;
      sh->cuob = ob;
      if (ob->type == 0) vkge();
      break;
    }
  }
  S_OB* ob = sh->cuob;
  // The bridges are built on the tree: a Cartesian object is refused.
  if (vknoVEK(ob)) return 0;
  const char* word = kind == cm_peptide ? "peptide" : kind == cm_simple ? "simple" : "disulfide";
  for (int slot : {slot1, slot2}) {
    if (slot >= 0 && !(ob->selMask & slotBit(slot)))
      return wrer("[1939] nothing is selected in the current object (in at least one selection)\n\t( %s %s %s  is "
                  "active on current object only)",
                  "make", word, "bond");
  }
  bool only = gecmop(cm_only) != 0;
  bool local = gecmop(cm_local) != 0;
  if (!mkssbo(ob, slot1, slot2, only, local, kind == cm_simple ? SSB_SIMPLE : kind == cm_peptide ? SSB_PEPTIDE : kind)) return 0;
  freeBond(ob);
  if (!vkzzob(ob, ZZ_BONDS_CHANGED)) return 0;
  // The bridge changes the types of its sulfurs and the charges around it.
  if (typed) {
    setMMFFtypes(ob, nullptr, 0);
    setChargeMMFF(0);
  }
  return 1;
}
