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
#include <vector>          // the trees' scratch and candidate pools

namespace rings_cpp {

const uint32_t SCRATCH_BITS = AT_VISITED | AT_MARK9;

// Grows a breadth-first tree (see ChemicalData::treeFromAtom); each node
// is allocated for the caller to free.
void growTree(ChemicalData* c, int maxDepth, S_KIV_AT* root, S_AT_TREE_NODE* parent, Array<S_AT_TREE_NODE*>& nodes,
              KivBitSet& visited, int depth, uint32_t mask, bool chainOnly, bool carbonOnly) {
  int n = c->nAtoms();
  while (nodes.count < n) nodes.append(nullptr);
  if (visited.size() < n) visited.resizeDataSafe(n, false);
  S_AT_TREE_NODE* top = new S_AT_TREE_NODE(root, parent);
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
        S_AT_TREE_NODE* child = new S_AT_TREE_NODE(nb, node);
        nodes[j] = child;
        next.append(child);
      }
    }
    ++depth;
    std::swap(level, next);
  }
}

// The candidate search through each closure bond: two breadth-first trees
// of depth RING_TREE_DEPTH, one from each end, and a candidate through
// every atom both reach by paths that share that atom only. The trees are
// kept as parent indices in one scratch record per atom whose marks carry
// the number of the closure bond, so nothing is reset or allocated between
// bonds. The trees visit neighbours in neighbour-list order, level by
// level, as treeFromAtom does.
class RingSearch {
  struct Scratch;

public:
  // The arrays of a search, kept from structure to structure by the
  // perception of each (findSSSR).
  struct Buffers {
    std::vector<Scratch> scratch;
    std::vector<int> grown[2], meeting, p1, p2;
    // For splitComponents: discovery times, lowlinks, the atoms not yet
    // given a component, and the depth-first frames (an atom, its next
    // neighbour slot, whether its parent's bond was passed over).
    struct Frame {
      int atom, slot;
      bool skipped;
    };
    std::vector<int> disc, low, held;
    std::vector<Frame> frames;
  };

  RingSearch(ChemicalData* c, Buffers& b)
      : base_(c->nAtoms() ? &c->atom(0) : nullptr), scratch_(b.scratch), grown_(b.grown),
        meeting_(b.meeting), p1_(b.p1), p2_(b.p2) {
    scratch_.assign(size_t(c->nAtoms()), Scratch());
    for (std::vector<int>* v : {&grown_[0], &grown_[1], &meeting_, &p1_, &p2_}) v->reserve(scratch_.size());
    peel();
    splitComponents(b);
  }

  // Calls found(p1, p2) for each candidate of the closure bond, through
  // its atoms in ascending index order: p1 and p2 run from that atom to
  // the ends atomA and atomB.
  template <class Found>
  void fromBond(const S_BO& closure, Found found) {
    int a1 = closure.atomA, a2 = closure.atomB;
    if (scratch_[size_t(a1)].peeled || scratch_[size_t(a2)].peeled) return;
    // A ring through the bond lies in the ends' component (see
    // splitComponents); a bond between two components searches all.
    int comp = scratch_[size_t(a1)].comp;
    within_ = comp == scratch_[size_t(a2)].comp ? comp : -1;
    ++tick_;
    // Both trees hold both ends, so that neither takes the closure bond.
    for (int t = 0; t < 2; ++t) {
      scratch_[size_t(a1)].seen[t] = tick_;
      scratch_[size_t(a2)].seen[t] = tick_;
    }
    grow(0, a1, grown_[0]);
    grow(1, a2, grown_[1]);
    meeting_.clear();
    for (int j : grown_[0])
      if (scratch_[size_t(j)].node[1] == tick_) meeting_.push_back(j);
    std::sort(meeting_.begin(), meeting_.end());
    for (int i : meeting_) {
      if (sameAsSmaller(i) || !disjointPaths(i)) continue;
      pathToRoot(0, i, p1_);
      pathToRoot(1, i, p2_);
      found(p1_, p2_);
    }
  }

private:
  struct Scratch {
    int seen[2] = {0, 0};  // visited by tree t at that tick
    int node[2] = {0, 0};  // a node of tree t at that tick
    int parent[2] = {-1, -1};
    int depth[2] = {0, 0};
    int onPath = 0;  // stamp of disjointPaths
    int degree = 0;  // neighbour entries not peeled, while peeling
    int comp = -1;   // two-edge-connected component of an atom not peeled
    bool peeled = false;
  };
  S_KIV_AT* base_;
  std::vector<Scratch>& scratch_;
  int tick_ = 0, pathTick_ = 0;
  int within_ = -1;  // the component the trees of the present bond stay in; -1 all
  std::vector<int> (&grown_)[2];
  std::vector<int>&meeting_, &p1_, &p2_;

  // Marks the atoms that no candidate can hold: those left with at most
  // one neighbour entry (self bonds aside) when such atoms are removed
  // again and again, the trees and chains hanging off the ring systems.
  // Each piece of them hangs by one bond, so a path between two other
  // atoms never passes through it, the trees reach the other atoms along
  // the same paths without it, and an atom of it that both trees reach
  // has both paths through the atom it hangs from.
  void peel() {
    int n = int(scratch_.size());
    std::vector<int>& queue = meeting_;
    queue.clear();
    for (int v = 0; v < n; ++v) {
      const S_KIV_AT& a = base_[v];
      int d = 0;
      for (int s = 0; a.nbr && a.nbr[s]; ++s) d += a.nbr[s] != &a;
      scratch_[size_t(v)].degree = d;
      if (d <= 1) {
        scratch_[size_t(v)].peeled = true;
        queue.push_back(v);
      }
    }
    for (size_t h = 0; h < queue.size(); ++h) {
      const S_KIV_AT& a = base_[queue[h]];
      for (int s = 0; a.nbr && a.nbr[s]; ++s) {
        Scratch& x = scratch_[size_t(a.nbr[s] - base_)];
        if (x.peeled) continue;
        if (--x.degree <= 1) {
          x.peeled = true;
          queue.push_back(int(a.nbr[s] - base_));
        }
      }
    }
  }

  // Numbers the two-edge-connected components of the atoms not peeled
  // (the parts left when every bond on no cycle, a chain between ring
  // systems, is cut). A simple path between two atoms of one component
  // never crosses such a bond, since it would have to cross it back: so
  // the trees reach the atoms of the closure bond's component along the
  // same paths, in the same order and at the same depths without the
  // atoms beyond, and an atom beyond has both paths through the bond that
  // cuts it off, which share an atom other than itself. The candidates are
  // the same with the trees kept inside the component. Bridges by
  // lowlinks, the components popped from a stack of atoms; depth-first
  // without recursion, a parent's bond passed over once (a second bond to
  // the same atom closes a cycle).
  void splitComponents(Buffers& b) {
    int n = int(scratch_.size()), time = 0, comps = 0;
    std::vector<int>&disc = b.disc, &low = b.low, &held = b.held;
    std::vector<Buffers::Frame>& frames = b.frames;
    disc.assign(size_t(n), 0);
    low.assign(size_t(n), 0);
    held.clear();
    for (int r = 0; r < n; ++r) {
      if (scratch_[size_t(r)].peeled || disc[size_t(r)]) continue;
      frames.clear();
      disc[size_t(r)] = low[size_t(r)] = ++time;
      held.push_back(r);
      frames.push_back({r, 0, false});
      while (!frames.empty()) {
        const int v = frames.back().atom;
        const int parent = frames.size() > 1 ? frames[frames.size() - 2].atom : -1;
        const S_KIV_AT& a = base_[v];
        int slot = frames.back().slot;
        if (a.nbr && a.nbr[slot]) {
          frames.back().slot = slot + 1;
          int w = int(a.nbr[slot] - base_);
          if (w == v || scratch_[size_t(w)].peeled) continue;
          if (w == parent && !frames.back().skipped) {
            frames.back().skipped = true;
            continue;
          }
          if (disc[size_t(w)]) {
            low[size_t(v)] = std::min(low[size_t(v)], disc[size_t(w)]);
            continue;
          }
          disc[size_t(w)] = low[size_t(w)] = ++time;
          held.push_back(w);
          frames.push_back({w, 0, false});
          continue;
        }
        frames.pop_back();
        if (low[size_t(v)] == disc[size_t(v)]) {
          for (;;) {
            int x = held.back();
            held.pop_back();
            scratch_[size_t(x)].comp = comps;
            if (x == v) break;
          }
          ++comps;
        }
        if (parent >= 0) low[size_t(parent)] = std::min(low[size_t(parent)], low[size_t(v)]);
      }
    }
  }

  void grow(int t, int root, std::vector<int>& grown) {
    grown.clear();
    Scratch& r = scratch_[size_t(root)];
    r.node[t] = tick_;
    r.parent[t] = -1;
    r.depth[t] = 0;
    grown.push_back(root);
    // A queue in creation order expands the levels one after the other.
    for (size_t h = 0; h < grown.size(); ++h) {
      int v = grown[h];
      int d = scratch_[size_t(v)].depth[t];
      const S_KIV_AT& a = base_[v];
      if (d >= RING_TREE_DEPTH || !a.nbr) continue;
      for (int s = 0; a.nbr[s]; ++s) {
        int j = int(a.nbr[s] - base_);
        Scratch& x = scratch_[size_t(j)];
        if (x.seen[t] == tick_ || j == v || x.peeled || (within_ >= 0 && x.comp != within_)) continue;
        x.seen[t] = tick_;
        x.node[t] = tick_;
        x.parent[t] = v;
        x.depth[t] = d + 1;
        grown.push_back(j);
      }
    }
  }

  // Whether the candidate through atom i is that through a smaller meeting
  // atom j, already found: j is i's parent in one tree and i is j's parent
  // in the other. The paths from j then run through i on one side and
  // share the rest with i's, so both hold the same atoms; and when i's
  // paths share i only, so do j's.
  bool sameAsSmaller(int i) const {
    const Scratch& x = scratch_[size_t(i)];
    for (int t = 0; t < 2; ++t) {
      int j = x.parent[t];
      if (j < 0 || j > i) continue;
      const Scratch& y = scratch_[size_t(j)];
      if (y.node[1 - t] == tick_ && y.parent[1 - t] == i) return true;
    }
    return false;
  }

  // Whether the paths from atom i to the two roots share i only.
  bool disjointPaths(int i) {
    ++pathTick_;
    for (int v = scratch_[size_t(i)].parent[0]; v >= 0; v = scratch_[size_t(v)].parent[0])
      scratch_[size_t(v)].onPath = pathTick_;
    for (int v = scratch_[size_t(i)].parent[1]; v >= 0; v = scratch_[size_t(v)].parent[1])
      if (scratch_[size_t(v)].onPath == pathTick_) return false;
    return true;
  }

  void pathToRoot(int t, int i, std::vector<int>& path) {
    path.clear();
    for (int v = i; v >= 0; v = scratch_[size_t(v)].parent[t]) path.push_back(v);
  }
};

// The candidates of findSSSR in one pool, ring atoms in cyclic order (by
// seq). Candidates are told apart by their atom sets: a hash that does not
// depend on the order of the atoms picks the known candidates to compare
// through an open-addressed table, and a comparison marks the new ring's
// atoms and counts the known one's among them.
struct Candidates {
  struct Cand {
    int off, size;
    uint64_t hash;
  };
  std::vector<Cand> list;
  std::vector<uint16_t> ringAtoms;
  std::vector<int> table;  // candidate per slot, -1 free
  std::vector<int> mark;   // per atom: the number of the ring being added
  int adding = 0;

  // Empty, for a structure of n atoms; the arrays keep their storage.
  void reset(int n) {
    list.clear();
    ringAtoms.clear();
    table.clear();
    mark.assign(size_t(n), 0);
    adding = 0;
    list.reserve(16);
    ringAtoms.reserve(size_t(n) * 2 + 16);
  }

  const uint16_t* ring(const Cand& c) const { return ringAtoms.data() + c.off; }

  static uint64_t mix(uint64_t v) {
    v = (v ^ (v >> 31)) * 0x7fb5d329728ea185ull;
    v = (v ^ (v >> 27)) * 0x81dadef4bc2dd44dull;
    return v ^ (v >> 33);
  }

  void rehash(size_t size) {
    table.assign(size, -1);
    for (size_t k = 0; k < list.size(); ++k) {
      size_t slot = list[k].hash & (size - 1);
      while (table[slot] >= 0) slot = (slot + 1) & (size - 1);
      table[slot] = int(k);
    }
  }

  // Whether the known candidate holds exactly the atoms marked now.
  bool sameAtoms(const Cand& known, int size) const {
    if (known.size != size) return false;
    const uint16_t* atoms = ring(known);
    for (int k = 0; k < size; ++k)
      if (atoms[k] >= mark.size() || mark[atoms[k]] != adding) return false;
    return true;
  }

  // Appends the ring p1 reversed, then p2 without its first atom, unless
  // a candidate with the same atoms is known. The atoms are marked and
  // hashed from the paths; only a new ring is copied into the pool.
  void add(const S_KIV_AT* base, const std::vector<int>& p1, const std::vector<int>& p2) {
    int size = int(p1.size() + p2.size()) - 1;
    ++adding;
    uint64_t h = uint64_t(size);
    auto take = [&](int v) {
      uint16_t a = base[v].seq;
      h += mix(a);
      if (a < mark.size()) mark[a] = adding;
    };
    for (int v : p1) take(v);
    for (size_t k = 1; k < p2.size(); ++k) take(p2[k]);
    if (2 * (list.size() + 1) > table.size()) rehash(table.empty() ? 64 : 2 * table.size());
    size_t mask = table.size() - 1, slot = h & mask;
    for (; table[slot] >= 0; slot = (slot + 1) & mask) {
      const Cand& known = list[size_t(table[slot])];
      if (known.hash == h && sameAtoms(known, size)) return;
    }
    Cand c{int(ringAtoms.size()), size, h};
    ringAtoms.resize(ringAtoms.size() + size_t(size));
    uint16_t* out = ringAtoms.data() + c.off;
    for (size_t k = p1.size(); k-- > 0;) *out++ = base[p1[k]].seq;
    for (size_t k = 1; k < p2.size(); ++k) *out++ = base[p2[k]].seq;
    table[slot] = int(list.size());
    list.push_back(c);
  }
};

// A bond that can close a ring: two different atoms within the structure.
// Inline: in the position-independent library a plain function may be
// interposed, and is then never inlined.
inline bool usableBond(const S_BO& b, int n) { return b.atomA != b.atomB && b.atomA < n && b.atomB < n; }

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
void sortBySize(std::vector<Candidates::Cand>& cands) {
  // Found in order of size already (mostly): the stable order is the same.
  if (std::is_sorted(cands.begin(), cands.end(),
                     [](const Candidates::Cand& x, const Candidates::Cand& y) { return x.size < y.size; }))
    return;
  int top = 0;
  for (const Candidates::Cand& c : cands) top = std::max(top, c.size);
  std::vector<int> first(size_t(top) + 2, 0);
  for (const Candidates::Cand& c : cands) ++first[size_t(c.size) + 1];
  for (int s = 0; s <= top; ++s) first[size_t(s) + 1] += first[size_t(s)];
  std::vector<Candidates::Cand> out(cands.size());
  for (const Candidates::Cand& c : cands) out[size_t(first[size_t(c.size)]++)] = c;
  cands.swap(out);
}

// Deletes, from the largest candidate down, every candidate whose atoms
// all lie in other live candidates that are not larger, until as many
// remain as there are closure bonds. When candidate k is tested, all
// candidates smaller than k are still live (only k and larger ones have
// been tested), so an atom of k is covered when a smaller candidate holds
// it, or when another live candidate of k's size does: per atom, the
// smallest size of a candidate holding it and the live holders of that
// size answer this without comparing candidates.
void prune(Candidates& all, int closures, int n) {
  std::vector<Candidates::Cand>& cands = all.list;
  int nc = int(cands.size());
  if (nc <= closures) return;
  std::vector<int> minSize(static_cast<size_t>(n), RING_MAX_SIZE + 1);
  std::vector<int> liveAtMin(static_cast<size_t>(n), 0);
  for (const Candidates::Cand& c : cands) {
    const uint16_t* set = all.ring(c);
    for (int p = 0; p < c.size; ++p) {
      size_t v = set[p];
      if (c.size < minSize[v]) {
        minSize[v] = c.size;
        liveAtMin[v] = 0;
      }
      if (c.size == minSize[v]) ++liveAtMin[v];
    }
  }
  std::vector<char> live(static_cast<size_t>(nc), 1);
  int left = nc;
  for (int k = nc - 1; k >= 0 && left > closures; --k) {
    const uint16_t* set = all.ring(cands[size_t(k)]);
    int size = cands[size_t(k)].size;
    bool covered = true;
    for (int p = 0; p < size && covered; ++p) {
      size_t v = set[p];
      covered = minSize[v] < size || liveAtMin[v] >= 2;
    }
    if (!covered) continue;
    live[size_t(k)] = 0;
    --left;
    for (int p = 0; p < size; ++p)
      if (minSize[set[p]] == size) --liveAtMin[set[p]];
  }
  size_t out = 0;
  for (size_t k = 0; k < cands.size(); ++k)
    if (live[k]) cands[out++] = cands[k];
  cands.resize(out);
}

uint8_t saturatedIncrement(uint8_t v) { return v == 255 ? v : uint8_t(v + 1); }

// The largest structure whose search arrays findSSSR keeps for the next.
const int kKeptAtoms = 1024;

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
  rings_cpp::growTree(this, maxDepth, root, parent, nodes, visited, depth, mask, chainOnly, carbonOnly);
}

void ChemicalData::findRingFromBond(S_BO* closure, Array<S_CHEMICAL_RING*>& candidates) {
  int n = nAtoms();
  if (!rings_cpp::usableBond(*closure, n)) return;
  for (int i = 0; i < n; ++i) atom(i).flags &= ~rings_cpp::SCRATCH_BITS;
  Array<S_KIV_AT*> p1, p2;
  auto toAtoms = [this](const std::vector<int>& path, Array<S_KIV_AT*>& out) {
    out.count = 0;
    for (int v : path) out.append(&atom(v));
  };
  rings_cpp::RingSearch::Buffers buffers;
  rings_cpp::RingSearch(this, buffers).fromBond(*closure, [&](const std::vector<int>& path1, const std::vector<int>& path2) {
    toAtoms(path1, p1);
    toAtoms(path2, p2);
    appendRing(closure, candidates, p1, p2);
  });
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
  // Kept from structure to structure: perception finds the rings of each.
  static thread_local Candidates cands;
  static thread_local RingSearch::Buffers buffers;
  cands.reset(n);
  {
    RingSearch search(this, buffers);
    const S_KIV_AT* base = &atom(0);
    for (int k = 0; k < m; ++k) {
      const S_BO& b = bond(k);
      if (!(b.flags & BO_NOT_CLOSURE) && usableBond(b, n))
        search.fromBond(b, [&](const std::vector<int>& p1, const std::vector<int>& p2) { cands.add(base, p1, p2); });
    }
  }

  // The arrays of a large structure are not held on to.
  if (n > kKeptAtoms) buffers = RingSearch::Buffers();

  S_BO** own = nullptr;
  if (!bomt && !(flags & CH_SHORT_PERCEPTION)) own = bomt = calc_bomt();
  BondLookup lookup(this, bomt);

  sortBySize(cands.list);
  prune(cands, closures, n);

  // Ring numbers and counts stop at 255: a wrapped number would mark a ring
  // bond as no ring bond.
  int nc = int(cands.list.size());
  rings.reserve(nc);
  for (int l = 0; l < nc; ++l) {
    const Candidates::Cand& ring = cands.list[size_t(l)];
    int size = ring.size;
    if (size == 5) nRings5 = saturatedIncrement(nRings5);
    else if (size == 6) nRings6 = saturatedIncrement(nRings6);
    else nRingsOther = saturatedIncrement(nRingsOther);
    const uint16_t* ringAtoms = cands.ring(ring);
    GVector<uint16_t> kept;
    kept.reserve(size);
    for (int o = 0; o < size; ++o) kept.append(ringAtoms[o]);
    rings.append(kept);
    uint8_t number = uint8_t(l + 1 > 255 ? 255 : l + 1);
    for (int o = 0; o < size; ++o) {
      int v = ringAtoms[o], w = ringAtoms[(o + 1) % size];
      S_KIV_AT& a = atom(v);
      for (int byte = 0; byte < 4; ++byte)
        if (a.ringSize(byte) == 0) {
          a.ringSizes |= uint32_t(size) << (8 * byte);
          break;
        }
      if (S_BO* b = lookup.find(v, w)) b->inRing = number;
    }
  }
  free(own);
  if (n > kKeptAtoms) cands = Candidates();
}
