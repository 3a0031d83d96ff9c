// Queries over the perceived rings of a chemical (ChemicalData::rings):
// ring masks and bonds, the rings of an atom, ring systems and the largest
// fused system, ring geometry, the rings as chemicals of their own and the
// ring-distance histogram. They read the rings only and never perceive;
// callers run findSSSR after editing. Ring atoms outside the atom array
// (rings left over from an edit, or stored ones read back) are passed over.
#include <algorithm>      // for sort, unique
#include <cmath>
#include <cstdlib>        // malloc of the ring distance matrix
#include <cstring>        // for memset
#include <unordered_map>  // shared-atom counts of ring-system pairs
#include <new>            // for bad_alloc
#include <vector>

#include "chem/model/rings.h"

namespace ringqueries_cpp {

bool holds(const GVector<uint16_t>& ring, int atom) {
  for (int p = 0; p < ring.size(); ++p)
    if (ring[p] == atom) return true;
  return false;
}

// Union-find over rings; a root is the smallest ring position of its part.
// Inline: in the position-independent library a plain function may be
// interposed, and is then never inlined.
inline int root(int* up, int i) {
  int r = i;
  while (up[r] != r) r = up[r];
  while (up[i] != r) {
    int next = up[i];
    up[i] = r;
    i = next;
  }
  return r;
}

inline bool join(int* up, int a, int b) {
  a = root(up, a);
  b = root(up, b);
  if (a == b) return false;
  if (a < b)
    up[b] = a;
  else
    up[a] = b;
  return true;
}

// The rings holding each atom, in ring order: ring indices holders[start[v]
// .. start[v + 1]) for atom v.
void ringsOfAtoms(const ChemicalData& c, GVector<int>& start, GVector<int>& holders) {
  int n = c.nAtoms();
  start = GVector<int>(n + 1, 0);
  for (int r = 0; r < c.rings.size(); ++r)
    for (int p = 0; p < c.rings[r].size(); ++p)
      if (c.rings[r][p] < n) ++start.r(c.rings[r][p] + 1);
  for (int i = 0; i < n; ++i) start.r(i + 1) += start[i];
  holders = GVector<int>(start[n], 0);
  GVector<int> fill = start.makeCopy();
  for (int r = 0; r < c.rings.size(); ++r)
    for (int p = 0; p < c.rings[r].size(); ++p)
      if (c.rings[r][p] < n) holders.r(fill.r(c.rings[r][p])++) = r;
}

// Distance class of two rings in the histogram's index.
int distanceClass(int d) {
  if (d == 0) return 0;
  if (d <= 2) return 64;
  if (d <= 4) return 128;
  return 192;
}

}  // namespace ringqueries_cpp

int ChemicalData::countRings(uint32_t mask) const {
  int count = 0;
  for (int r = 0; r < rings.size(); ++r) {
    const GVector<uint16_t>& ring = rings[r];
    bool all = true;
    for (int p = 0; p < ring.size() && all; ++p)
      all = ring[p] < nAtoms() && (atom(ring[p]).flags & mask) != 0;
    if (all) ++count;
  }
  return count;
}

KivBitSet ChemicalData::ringMask(int ring) const {
  KivBitSet mask(nAtoms());
  const GVector<uint16_t>& atomsOf = rings[ring];
  for (int p = 0; p < atomsOf.size(); ++p)
    if (atomsOf[p] < mask.size()) mask.setBit(atomsOf[p]);
  return mask;
}

GVector<S_BO*> ChemicalData::ringBonds(int ring) {
  KivBitSet mask = ringMask(ring);
  GVector<S_BO*> out;
  for (int k = 0; k < nBonds(); ++k) {
    S_BO& b = bond(k);
    if (b.atomA < nAtoms() && b.atomB < nAtoms() && mask[b.atomA] && mask[b.atomB])
      out.append(&b);
  }
  return out;
}

NumVector<int> ChemicalData::findAtomRings(const S_KIV_AT* a) const {
  NumVector<int> out;
  int i = atomIndex(a);
  for (int r = 0; r < rings.size(); ++r)
    if (ringqueries_cpp::holds(rings[r], i)) out.append(r);
  return out;
}

int ChemicalData::findAtomSmallestRing(const S_KIV_AT* a) const {
  NumVector<int> list = findAtomRings(a);
  int best = -1;
  for (int p = 0; p < list.size(); ++p)
    if (best < 0 || rings[list[p]].size() < rings[list[best]].size()) best = p;
  return best;
}

void ChemicalData::at_ringmember(int atom, KivBitSet& out) const {
  out = KivBitSet(rings.size());
  for (int r = 0; r < rings.size(); ++r)
    if (ringqueries_cpp::holds(rings[r], atom)) out.setBit(r);
}

void ChemicalData::at_ringmember_at(int atom, KivBitSet& out) const {
  out = KivBitSet(nAtoms());
  for (int r = 0; r < rings.size(); ++r) {
    const GVector<uint16_t>& ring = rings[r];
    if (!ringqueries_cpp::holds(ring, atom)) continue;
    for (int p = 0; p < ring.size(); ++p)
      if (ring[p] < out.size()) out.setBit(ring[p]);
  }
}

GVector<KivBitSet> ChemicalData::getRings(int maxSize) const {
  GVector<KivBitSet> out;
  for (int r = 0; r < rings.size(); ++r)
    if (maxSize < 0 || rings[r].size() <= maxSize) out.append(ringMask(r));
  return out;
}

// Ring systems: rings are merged while two systems share at least one atom
// (spiro) or two atoms. Merging only ever enlarges systems, so any order
// of merges reaches the same systems; each is placed where its first ring
// stands. Shared atoms are counted per atom rather than by comparing every
// pair of masks, which keeps many rings cheap: each pass lists the pair of
// systems of every two systems meeting at an atom, and pairs listed twice
// are merged.
GVector<KivBitSet> ChemicalData::getRingSystem(int maxSize, bool spiro) const {
  using namespace ringqueries_cpp;
  int n = nAtoms();
  int q = 0, held = 0;
  for (int r = 0; r < rings.size(); ++r)
    if (maxSize < 0 || rings[r].size() <= maxSize) {
      ++q;
      held += rings[r].size();
    }
  GVector<KivBitSet> out;
  if (q == 0) return out;

  // One block for the chosen rings, the chosen rings holding each atom
  // (holders[start[v] .. start[v + 1]) for atom v), the fill counters, and
  // the union-find and slots over the chosen rings.
  std::vector<int> work(size_t(q) * 3 + size_t(n) * 2 + 1 + size_t(held), 0);
  int* chosen = work.data();
  int* up = chosen + q;
  int* slot = up + q;
  int* start = slot + q;
  int* fill = start + n + 1;
  int* holders = fill + n;
  for (int r = 0, c = 0; r < rings.size(); ++r)
    if (maxSize < 0 || rings[r].size() <= maxSize) chosen[c++] = r;
  for (int c = 0; c < q; ++c) {
    const GVector<uint16_t>& ring = rings[chosen[c]];
    for (int p = 0; p < ring.size(); ++p)
      if (ring[p] < n) ++start[ring[p] + 1];
  }
  for (int i = 0; i < n; ++i) start[i + 1] += start[i];
  for (int i = 0; i < n; ++i) fill[i] = start[i];
  for (int c = 0; c < q; ++c) {
    const GVector<uint16_t>& ring = rings[chosen[c]];
    for (int p = 0; p < ring.size(); ++p)
      if (ring[p] < n) holders[fill[ring[p]]++] = c;
  }

  for (int c = 0; c < q; ++c) up[c] = c;
  std::vector<int> here;
  std::vector<uint64_t> pairs;
  bool changed = q > 1;
  while (changed) {
    changed = false;
    pairs.clear();
    for (int v = 0; v < n; ++v) {
      if (start[v + 1] - start[v] < 2) continue;
      here.clear();
      for (int h = start[v]; h < start[v + 1]; ++h) here.push_back(root(up, holders[h]));
      std::sort(here.begin(), here.end());
      here.erase(std::unique(here.begin(), here.end()), here.end());
      for (size_t a = 0; a < here.size(); ++a)
        for (size_t b = a + 1; b < here.size(); ++b) {
          if (spiro)
            join(up, here[a], here[b]);
          else
            pairs.push_back(uint64_t(here[a]) << 32 | uint64_t(here[b]));
        }
    }
    // Roots do not move while the pairs are listed, so a pair listed twice
    // is two systems sharing two atoms. Merged roots go stale for the rest
    // of the pass; the next pass, run after every merge, lists them anew.
    std::sort(pairs.begin(), pairs.end());
    for (size_t p = 1; p < pairs.size(); ++p)
      if (pairs[p] == pairs[p - 1] && join(up, int(pairs[p] >> 32), int(pairs[p] & 0xffffffffu))) changed = true;
  }

  for (int c = 0; c < q; ++c) slot[c] = -1;
  for (int c = 0; c < q; ++c) {
    int r = root(up, c);
    if (slot[r] < 0) {
      slot[r] = out.size();
      out.append(KivBitSet(n));
    }
    const GVector<uint16_t>& ring = rings[chosen[c]];
    KivBitSet& mask = out.r(slot[r]);
    for (int p = 0; p < ring.size(); ++p)
      if (ring[p] < n) mask.setBit(ring[p]);
  }
  return out;
}

// The rings as nodes, linked when two rings share two or more atoms (each
// node may have any number of links); the connected parts are marked as
// fragments, each ring node counting 1.
int ChemicalData::maxFusedRings() {
  using namespace ringqueries_cpp;
  int nr = rings.size();
  if (nr == 0) return 0;
  GVector<int> start, holders;
  ringsOfAtoms(*this, start, holders);
  std::unordered_map<uint64_t, int> shared;
  ChemicalData* graph = new ChemicalData();
  Chemical held(graph);
  S_KIV_AT node;
  node.common.element = EL_C;
  for (int r = 0; r < nr && r < 65536; ++r) graph->addAtom(node);
  for (int v = 0; v < nAtoms(); ++v)
    for (int a = start[v]; a < start[v + 1]; ++a)
      for (int b = a + 1; b < start[v + 1]; ++b) {
        int ra = holders[a], rb = holders[b];
        if (ra == rb || rb >= graph->nAtoms()) continue;
        if (++shared[uint64_t(ra) << 32 | uint64_t(rb)] == 2) graph->addBond(S_BO(ra, rb, 1));
      }
  graph->calcConnectivity(0);
  for (int r = 0; r < graph->nAtoms(); ++r) graph->atom(r).flags &= ~AT_VISITED;
  int best = 0;
  for (int r = 0; r < graph->nAtoms(); ++r)
    if (!(graph->atom(r).flags & AT_VISITED))
      best = std::max(best, graph->markFragmentsFrom(0, r, -1));
  return best;
}

void ChemicalData::ringInfo(const GVector<uint16_t>& given, float* cx, float* cy, float* cz,
                            double* radius, bool* allAromatic, bool* allSp2,
                            WPoint* normal) const {
  // Atoms outside the array are left out; a ring with none outside is read
  // in place.
  bool inside = true;
  for (int p = 0; p < given.size() && inside; ++p) inside = given[p] < nAtoms();
  GVector<uint16_t> kept;
  if (!inside)
    for (int p = 0; p < given.size(); ++p)
      if (given[p] < nAtoms()) kept.append(given[p]);
  const GVector<uint16_t>& ring = inside ? given : kept;
  int n = ring.size();
  float sx = 0, sy = 0, sz = 0;
  bool aro = true, sp2 = true;
  for (int p = 0; p < n; ++p) {
    const S_KIV_AT& a = atom(ring[p]);
    sx += a.x;
    sy += a.y;
    sz += a.z;
    aro = aro && (a.flags & AT_AROMATIC);
    sp2 = sp2 && a.hyb == 2;
  }
  float mx = n ? sx / n : 0, my = n ? sy / n : 0, mz = n ? sz / n : 0;
  if (cx) *cx = mx;
  if (cy) *cy = my;
  if (cz) *cz = mz;
  if (radius) {
    double r = 0;
    if (n) {
      const S_KIV_AT& a0 = atom(ring[0]);
      double dx = a0.x - mx, dy = a0.y - my;
      r = float(std::sqrt(dx * dx + dy * dy) * std::cos(M_PI / n));
    }
    *radius = r;
  }
  if (allAromatic) *allAromatic = aro;
  if (allSp2) *allSp2 = sp2;
  if (normal) {
    WPoint v;
    if (n >= 3) {
      const S_KIV_AT &p0 = atom(ring[0]), &p1 = atom(ring[1]), &p2 = atom(ring[2]);
      float ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
      float wx = p2.x - p1.x, wy = p2.y - p1.y, wz = p2.z - p1.z;
      v = WPoint(uy * wz - uz * wy, uz * wx - ux * wz, ux * wy - uy * wx);
      double len = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
      if (len != 0) v = WPoint(float(v.x / len), float(v.y / len), float(v.z / len));
    }
    *normal = v;
  }
}

int rdist(const ChemicalData* c, int i, int k, const uint8_t* dm) {
  int n = c->nAtoms();
  const GVector<uint16_t>& a = c->rings[i];
  const GVector<uint16_t>& b = c->rings[k];
  int best = 255;
  for (int p = 0; p < a.size(); ++p)
    for (int q = 0; q < b.size(); ++q) {
      if (a[p] >= n || b[q] >= n) continue;
      int d = dm[size_t(a[p]) * size_t(n) + b[q]];
      if (d < best) best = d;
    }
  return best;
}

void ChemicalData::rng_pack(int nRings, const uint8_t* dm, uint8_t* histogram) const {
  auto sizeClass = [this](int r) {
    int s = r < rings.size() ? rings[r].size() : 0;
    return s >= 3 && s <= 10 ? s - 3 : 7;
  };
  for (int i = 0; i < nRings; ++i)
    for (int k = i + 1; k < nRings; ++k) {
      int slot = sizeClass(i) + 8 * sizeClass(k) +
                 ringqueries_cpp::distanceClass(dm[size_t(i) * size_t(nRings) + k]);
      histogram[slot] = uint8_t(histogram[slot] + 1);
    }
}

GVector<Chemical> ChemicalData::getSSSR() {
  GVector<Chemical> out;
  for (int r = 0; r < rings.size(); ++r) {
    const GVector<uint16_t> ring = rings[r];
    for (int i = 0; i < nAtoms(); ++i) atom(i).flags &= ~AT_VISITED;
    for (int p = 0; p < ring.size(); ++p)
      if (ring[p] < nAtoms()) atom(ring[p]).flags |= AT_VISITED;
    Chemical c = aselection(AT_VISITED, false, false, false, 0);
    bool aromatic = false;
    ringInfo(ring, nullptr, nullptr, nullptr, nullptr, &aromatic, nullptr, nullptr);
    ChemicalData* d = c.data();
    if (aromatic) {
      for (int k = 0; k < d->nBonds(); ++k)
        if (d->bond(k).flags & BO_AROMATIC) d->bond(k).type = BT_AROMATIC;
      d->flags |= CH_KEEP_AROMATICITY;
      d->processChemical_new(true);
      d->flags &= ~CH_KEEP_AROMATICITY;
    } else {
      const uint32_t atomBits = AT_AROMATIC | AT_SMILES_AROMATIC;
      const uint32_t bondBits = BO_AROMATIC | BO_HALF_ORDER;
      for (int i = 0; i < d->nAtoms(); ++i) d->atom(i).flags &= ~atomBits;
      for (int k = 0; k < d->nBonds(); ++k) d->bond(k).flags &= ~bondBits;
      d->processChemical_new(true);
    }
    out.append(c);
  }
  return out;
}

uint8_t* ChemicalData::rng_mt(uint8_t histogram[256]) {
  memset(histogram, 0, 256);
  int nr = rings.size();
  if (nr == 0) return nullptr;
  uint8_t* dm = D(false, 0, 0);
  if (!dm) return nullptr;
  uint8_t* rm = static_cast<uint8_t*>(calloc(size_t(nr) * size_t(nr), 1));
  if (!rm) {
    free(dm);
    throw std::bad_alloc();
  }
  for (int i = 0; i < nr; ++i)
    for (int k = i + 1; k < nr; ++k) {
      uint8_t d = uint8_t(rdist(this, i, k, dm));
      rm[size_t(i) * size_t(nr) + k] = d;
      rm[size_t(k) * size_t(nr) + i] = d;
    }
  rng_pack(nr, rm, histogram);
  free(dm);
  return rm;
}
