// Ring perception: the smallest set of smallest rings of a chemical
// (findSSSR) from candidate rings through each ring-closure bond of the
// spanning forest (findRingFromBond), grown as two breadth-first trees
// (treeFromAtom), deduplicated by atom set and pruned from the largest down.
// Per closure bond the work is bounded by what the depth-limited trees
// reach: scratch arrays are sized once and only the entries touched are
// reset, so large chemicals stay linear in time and memory.
#include "chem/model/rings.h"

#include <algorithm>
#include <cstdio>          // for print_rings
#include <cstdlib>         // free of the bond matrix
#include <vector>          // the trees' node pools

namespace rings_cpp {

const uint32_t SCRATCH_BITS = AT_VISITED | AT_MARK9;

// Nodes of one tree: with a pool (reserved for every atom, so that node
// addresses stay put) they are made in it and the pool lists exactly what
// was touched; without one each node is allocated for the caller to free.
S_AT_TREE_NODE* makeNode(std::vector<S_AT_TREE_NODE>* pool, S_KIV_AT* a, S_AT_TREE_NODE* p) {
  if (!pool) return new S_AT_TREE_NODE(a, p);
  pool->emplace_back(a, p);
  return &pool->back();
}

// Grows a breadth-first tree (see ChemicalData::treeFromAtom).
void growTree(ChemicalData* c, int maxDepth, S_KIV_AT* root, S_AT_TREE_NODE* parent,
              Array<S_AT_TREE_NODE*>& nodes, KivBitSet& visited, int depth, uint32_t mask,
              bool chainOnly, bool carbonOnly, std::vector<S_AT_TREE_NODE>* pool) {
  int n = c->nAtoms();
  while (nodes.count < n) nodes.append(nullptr);
  if (visited.size() < n) visited.resizeDataSafe(n, false);
  S_AT_TREE_NODE* top = makeNode(pool, root, parent);
  nodes[c->atomIndex(root)] = top;
  GVector<S_AT_TREE_NODE*> level, next;
  level.append(top);
  while (depth < maxDepth && !level.isEmpty()) {
    next.clear();
    for (int l = 0; l < level.size(); ++l) {
      S_AT_TREE_NODE* node = level[l];
      S_KIV_AT* a = node->treeAtom;
      if (!a->nbr) continue;
      for (int s = 0; a->nbr[s]; ++s) {
        S_KIV_AT* nb = a->nbr[s];
        int j = c->atomIndex(nb);
        if (mask && (nb->flags & mask) != mask) continue;
        if (visited[j]) continue;
        if (nb == a) continue;
        if (chainOnly && (a->nbrFlags(s) & 8)) continue;
        if (carbonOnly && nb->element() != EL_C) continue;
        if (chainOnly && nb->ringSize(0) != 0) continue;
        visited.setBit(j);
        S_AT_TREE_NODE* child = makeNode(pool, nb, node);
        nodes[j] = child;
        next.append(child);
      }
    }
    ++depth;
    std::swap(level, next);
  }
}

// Scratch of the candidate search, sized once for the whole perception.
struct RingSearch {
  ChemicalData* chem;
  Array<S_AT_TREE_NODE*> nodes1, nodes2;
  KivBitSet visited1, visited2;
  std::vector<S_AT_TREE_NODE> grown1, grown2;
  GVector<int> stamp;   // path-intersection marks, one per atom
  int tick = 0;
  GVector<int> meeting;
  Array<S_KIV_AT*> p1, p2;
  // Open-addressed table of candidate positions by atom-set hash (-1
  // free); unused for a single bond, where the list itself is compared.
  bool indexed = false;
  std::vector<int> table;
  std::vector<uint64_t> hashes;  // per candidate
  std::vector<uint16_t> sorted;

  explicit RingSearch(ChemicalData* c)
      : chem(c), visited1(c->nAtoms()), visited2(c->nAtoms()), stamp(c->nAtoms(), 0) {
    grown1.reserve(size_t(c->nAtoms()));
    grown2.reserve(size_t(c->nAtoms()));
    for (int i = 0; i < c->nAtoms(); ++i) {
      nodes1.append(nullptr);
      nodes2.append(nullptr);
    }
  }

  void rehash(size_t size) {
    table.assign(size, -1);
    for (size_t k = 0; k < hashes.size(); ++k) {
      size_t slot = hashes[k] & (size - 1);
      while (table[slot] >= 0) slot = (slot + 1) & (size - 1);
      table[slot] = int(k);
    }
  }

  // Appends the ring of the paths p1 and p2 unless its atoms are known.
  void add(S_BO* seed, Array<S_CHEMICAL_RING*>& cands) {
    if (!indexed) {
      appendRing(seed, cands, p1, p2);
      return;
    }
    sorted.clear();
    for (int k = 0; k < p1.count; ++k) sorted.push_back(p1[k]->seq);
    for (int k = 1; k < p2.count; ++k) sorted.push_back(p2[k]->seq);
    std::sort(sorted.begin(), sorted.end());
    uint64_t h = 1469598103934665603ull;
    for (uint16_t a : sorted) h = (h ^ a) * 1099511628211ull;
    if (2 * (hashes.size() + 1) > table.size()) rehash(table.empty() ? 1024 : 2 * table.size());
    size_t mask = table.size() - 1, slot = h & mask;
    for (; table[slot] >= 0; slot = (slot + 1) & mask) {
      int k = table[slot];
      if (hashes[k] != h) continue;
      const GVector<uint16_t>& known = cands[k]->atomSet;
      if (known.size() == int(sorted.size()) &&
          std::equal(sorted.begin(), sorted.end(), known.begin()))
        return;
    }
    table[slot] = cands.count;
    hashes.push_back(h);
    cands.append(new S_CHEMICAL_RING(seed, p1, p2));
  }

  // Whether the paths from two nodes of one atom to their roots share that
  // atom only.
  bool disjointPaths(const S_AT_TREE_NODE* n1, const S_AT_TREE_NODE* n2) {
    if (++tick == 0) {
      stamp.setAll(0);
      tick = 1;
    }
    for (const S_AT_TREE_NODE* t = n1->parent; t; t = t->parent)
      stamp.r(chem->atomIndex(t->treeAtom)) = tick;
    for (const S_AT_TREE_NODE* t = n2->parent; t; t = t->parent)
      if (stamp[chem->atomIndex(t->treeAtom)] == tick) return false;
    return true;
  }

  // Undoes the marks of one closure bond and frees its trees.
  void reset(int a1, int a2) {
    for (const S_AT_TREE_NODE& node : grown1) {
      int j = chem->atomIndex(node.treeAtom);
      nodes1[j] = nullptr;
      visited1.setBit(j, false);
    }
    for (const S_AT_TREE_NODE& node : grown2) {
      int j = chem->atomIndex(node.treeAtom);
      nodes2[j] = nullptr;
      visited2.setBit(j, false);
    }
    grown1.clear();
    grown2.clear();
    visited1.setBit(a1, false);
    visited1.setBit(a2, false);
    visited2.setBit(a1, false);
    visited2.setBit(a2, false);
  }

  // The candidates closed by one bond, through every atom both trees reach.
  void fromBond(S_BO* closure, Array<S_CHEMICAL_RING*>& cands) {
    int a1 = closure->atomA, a2 = closure->atomB;
    S_KIV_AT* block = chem->atoms->block;
    // Both sets hold both ends, so that neither tree takes the closure bond.
    visited1.setBit(a1);
    visited1.setBit(a2);
    visited2.setBit(a1);
    visited2.setBit(a2);
    growTree(chem, RING_TREE_DEPTH, block + a1, nullptr, nodes1, visited1, 0, 0, false, false,
             &grown1);
    growTree(chem, RING_TREE_DEPTH, block + a2, nullptr, nodes2, visited2, 0, 0, false, false,
             &grown2);
    meeting.clear();
    for (const S_AT_TREE_NODE& node : grown1) {
      int j = chem->atomIndex(node.treeAtom);
      if (nodes2[j]) meeting.append(j);
    }
    std::sort(meeting.refData(), meeting.refData() + meeting.size());
    for (int m = 0; m < meeting.size(); ++m) {
      int i = meeting[m];
      if (!disjointPaths(nodes1[i], nodes2[i])) continue;
      nodes1[i]->findPathToRoot(chem, &p1, nullptr, false, false);
      nodes2[i]->findPathToRoot(chem, &p2, nullptr, false, false);
      add(closure, cands);
    }
    reset(a1, a2);
  }
};

// A bond that can close a ring: two different atoms within the structure.
bool usableBond(const S_BO& b, int n) {
  return b.atomA != b.atomB && b.atomA < n && b.atomB < n;
}

// Finds the bond between two atoms: from the matrix when there is one,
// otherwise from each atom's bonds in bond-list order (the first bond of
// the pair in the list, as a scan of the list would find it).
struct BondLookup {
  ChemicalData* chem;
  S_BO** bomt;
  GVector<int> start, list;

  BondLookup(ChemicalData* c, S_BO** m) : chem(c), bomt(m) {
    if (bomt) return;
    int n = c->nAtoms(), nb = c->nBonds();
    start = GVector<int>(n + 1, 0);
    for (int k = 0; k < nb; ++k) {
      const S_BO& b = c->bond(k);
      if (!usableBond(b, n)) continue;
      ++start.r(b.atomA + 1);
      ++start.r(b.atomB + 1);
    }
    for (int i = 0; i < n; ++i) start.r(i + 1) += start[i];
    list = GVector<int>(start[n], 0);
    GVector<int> fill = start.makeCopy();
    for (int k = 0; k < nb; ++k) {
      const S_BO& b = c->bond(k);
      if (!usableBond(b, n)) continue;
      list.r(fill.r(b.atomA)++) = k;
      list.r(fill.r(b.atomB)++) = k;
    }
  }

  S_BO* find(int v, int w) const {
    if (bomt) return bomt[size_t(v) * size_t(chem->nAtoms()) + size_t(w)];
    for (int p = start[v]; p < start[v + 1]; ++p) {
      S_BO& b = chem->bond(list[p]);
      if (b.other(v) == w) return &b;
    }
    return nullptr;
  }
};

// Orders the candidates by ascending size, equal sizes in the order found
// (what a stable sort by cmp_rng_size gives), by counting: sizes are small.
void sortBySize(Array<S_CHEMICAL_RING*>& cands) {
  int top = 0;
  for (int k = 0; k < cands.count; ++k) top = std::max(top, cands[k]->size());
  std::vector<int> first(size_t(top) + 2, 0);
  for (int k = 0; k < cands.count; ++k) ++first[size_t(cands[k]->size()) + 1];
  for (int s = 0; s <= top; ++s) first[size_t(s) + 1] += first[size_t(s)];
  std::vector<S_CHEMICAL_RING*> out(size_t(cands.count));
  for (int k = 0; k < cands.count; ++k) out[size_t(first[size_t(cands[k]->size())]++)] = cands[k];
  for (int k = 0; k < cands.count; ++k) cands[k] = out[size_t(k)];
}

// Deletes, from the largest candidate down, every candidate whose atoms
// all lie in other live candidates that are not larger, until as many
// remain as there are closure bonds. When candidate k is tested, all
// candidates smaller than k are still live (only k and larger ones have
// been tested), so an atom of k is covered when a smaller candidate holds
// it, or when another live candidate of k's size does: per atom, the
// smallest size of a candidate holding it and the live holders of that
// size answer this without comparing candidates.
void prune(Array<S_CHEMICAL_RING*>& cands, int closures, int n) {
  int nc = cands.count;
  if (nc <= closures) return;
  std::vector<int> minSize(static_cast<size_t>(n), RING_MAX_SIZE + 1);
  std::vector<int> liveAtMin(static_cast<size_t>(n), 0);
  for (int k = 0; k < nc; ++k) {
    const GVector<uint16_t>& set = cands[k]->atomSet;
    int size = cands[k]->size();
    for (int p = 0; p < set.size(); ++p) {
      size_t v = set[p];
      if (size < minSize[v]) {
        minSize[v] = size;
        liveAtMin[v] = 0;
      }
      if (size == minSize[v]) ++liveAtMin[v];
    }
  }
  std::vector<char> live(static_cast<size_t>(nc), 1);
  int left = nc;
  for (int k = nc - 1; k >= 0 && left > closures; --k) {
    const GVector<uint16_t>& set = cands[k]->atomSet;
    int size = cands[k]->size();
    bool covered = true;
    for (int p = 0; p < set.size() && covered; ++p) {
      size_t v = set[p];
      covered = minSize[v] < size || liveAtMin[v] >= 2;
    }
    if (!covered) continue;
    live[size_t(k)] = 0;
    --left;
    for (int p = 0; p < set.size(); ++p)
      if (minSize[set[p]] == size) --liveAtMin[set[p]];
  }
  int out = 0;
  for (int k = 0; k < nc; ++k) {
    if (live[size_t(k)]) cands[out++] = cands[k];
    else delete cands[k];
  }
  cands.count = out;
}

uint8_t saturatedIncrement(uint8_t v) { return v == 255 ? v : uint8_t(v + 1); }

}  // namespace rings_cpp

S_CHEMICAL_RING::S_CHEMICAL_RING(S_BO* seed, const Array<S_KIV_AT*>& p1,
                                 const Array<S_KIV_AT*>& p2)
    : seedBond(seed) {
  ringAtoms.reserve(p1.count + p2.count);
  for (int k = p1.count - 1; k >= 0; --k) ringAtoms.append(p1[k]->seq);
  for (int k = 1; k < p2.count; ++k) ringAtoms.append(p2[k]->seq);
  atomSet = ringAtoms.makeCopy();
  if (atomSet.size() > 0) std::sort(atomSet.refData(), atomSet.refData() + atomSet.size());
}

int S_AT_TREE_NODE::findPathToRoot(ChemicalData* c, Array<S_KIV_AT*>* path, KivBitSet* set,
                                   bool carbonOnly, bool stopBeforeRing) const {
  if (carbonOnly && treeAtom->element() != EL_C) return 0;
  if (path) path->count = 0;
  if (set) set->setAll(false);
  int added = 0;
  for (const S_AT_TREE_NODE* node = this; node; node = node->parent) {
    if (node != this) {
      if (carbonOnly && node->treeAtom->element() != EL_C) break;
      if (stopBeforeRing && node->treeAtom->ringSize(0) != 0) break;
    }
    if (path) path->append(node->treeAtom);
    if (set) {
      int j = c->atomIndex(node->treeAtom);
      if (j < set->size()) set->setBit(j);
    }
    ++added;
  }
  return added;
}

void appendRing(S_BO* seed, Array<S_CHEMICAL_RING*>& candidates, const Array<S_KIV_AT*>& p1,
                const Array<S_KIV_AT*>& p2) {
  S_CHEMICAL_RING* ring = new S_CHEMICAL_RING(seed, p1, p2);
  for (int k = 0; k < candidates.count; ++k)
    if (candidates[k]->sameAtoms(*ring)) {
      delete ring;
      return;
    }
  candidates.append(ring);
}

int cmp_rng_size(const void* a, const void* b) {
  int sa = (*static_cast<S_CHEMICAL_RING* const*>(a))->size();
  int sb = (*static_cast<S_CHEMICAL_RING* const*>(b))->size();
  return sa < sb ? -1 : (sa > sb ? 1 : 0);
}

void print_rings(const Array<S_CHEMICAL_RING*>& candidates) {
  printf("rings\n");
  for (int k = 0; k < candidates.count; ++k) {
    const S_CHEMICAL_RING* ring = candidates[k];
    const S_BO* seed = ring->seedBond;
    printf("  (%d-%d)  [ ", seed ? seed->atomA : -1, seed ? seed->atomB : -1);
    for (int p = 0; p < ring->ringAtoms.size(); ++p) printf("%d ", ring->ringAtoms[p]);
    printf(" ]\n");
  }
  printf("rings end\n");
}

void ChemicalData::treeFromAtom(int maxDepth, S_KIV_AT* root, S_AT_TREE_NODE* parent,
                                Array<S_AT_TREE_NODE*>& nodes, KivBitSet& visited, int depth,
                                uint32_t mask, bool chainOnly, bool carbonOnly) {
  rings_cpp::growTree(this, maxDepth, root, parent, nodes, visited, depth, mask, chainOnly,
                      carbonOnly, nullptr);
}

void ChemicalData::findRingFromBond(S_BO* closure, Array<S_CHEMICAL_RING*>& candidates) {
  int n = nAtoms();
  if (!rings_cpp::usableBond(*closure, n)) return;
  for (int i = 0; i < n; ++i) atom(i).flags &= ~rings_cpp::SCRATCH_BITS;
  rings_cpp::RingSearch search(this);
  search.fromBond(closure, candidates);
}

void ChemicalData::findSSSR(S_BO** bomt) {
  using namespace rings_cpp;
  nRings5 = nRings6 = nRingsOther = 0;
  rings = GVector<GVector<uint16_t>>();  // a new list: other holders keep theirs
  int n = nAtoms(), m = nBonds();
  for (int k = 0; k < m; ++k) bond(k).inRing = 0;
  for (int i = 0; i < n; ++i) atom(i).ringSizes = 0;
  if (n == 0) return;

  if (!(flags & CH_TREE_KNOWN)) {
    buildTree(n, nullptr, nullptr, true);
  } else {
    for (int k = 0; k < m; ++k) {
      S_BO& b = bond(k);
      b.flags = (b.flags & ~BO_NOT_CLOSURE) | ((b.flags & BO_TREE) ? uint32_t(BO_NOT_CLOSURE) : 0u);
    }
  }
  for (int i = 0; i < n; ++i) atom(i).seq = uint16_t(i);

  int closures = 0;
  for (int k = 0; k < m; ++k)
    if (!(bond(k).flags & BO_NOT_CLOSURE) && usableBond(bond(k), n)) ++closures;
  if (closures == 0) return;

  for (int i = 0; i < n; ++i) atom(i).flags &= ~SCRATCH_BITS;
  Array<S_CHEMICAL_RING*> cands;
  {
    RingSearch search(this);
    search.indexed = true;
    for (int k = 0; k < m; ++k) {
      S_BO& b = bond(k);
      if (!(b.flags & BO_NOT_CLOSURE) && usableBond(b, n)) search.fromBond(&b, cands);
    }
  }

  S_BO** own = nullptr;
  if (!bomt && !(flags & CH_SHORT_PERCEPTION)) own = bomt = calc_bomt();
  BondLookup lookup(this, bomt);

  sortBySize(cands);
  prune(cands, closures, n);

  // Ring numbers and counts stop at 255: a wrapped number would mark a ring
  // bond as no ring bond.
  rings.reserve(cands.count);
  for (int l = 0; l < cands.count; ++l) {
    const S_CHEMICAL_RING* ring = cands[l];
    int size = ring->size();
    if (size == 5) nRings5 = saturatedIncrement(nRings5);
    else if (size == 6) nRings6 = saturatedIncrement(nRings6);
    else nRingsOther = saturatedIncrement(nRingsOther);
    rings.append(ring->ringAtoms);
    uint8_t number = uint8_t(l + 1 > 255 ? 255 : l + 1);
    for (int o = 0; o < size; ++o) {
      int v = ring->ringAtoms[o], w = ring->ringAtoms[(o + 1) % size];
      S_KIV_AT& a = atom(v);
      for (int byte = 0; byte < 4; ++byte)
        if (a.ringSize(byte) == 0) {
          a.ringSizes |= uint32_t(size) << (8 * byte);
          break;
        }
      if (S_BO* b = lookup.find(v, w)) b->inRing = number;
    }
  }
  for (int l = 0; l < cands.count; ++l) delete cands[l];
  free(own);
}
