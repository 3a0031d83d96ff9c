// The spanning forest of a chemical's bonds (ChemicalData::buildTree):
// Kruskal over bonds sorted by how connected their atoms are, marking tree
// bonds with BO_TREE and BO_NOT_CLOSURE; the unmarked bonds close rings.
#include <algorithm>  // for min
#include <vector>

#include "chem/model/chemdata.h"

namespace spanningtree_cpp {

// Component labels; a root holds the smallest atom index of its part, as
// relabelling every atom of the larger label with the smaller one would.
// Inline: in the position-independent library a plain function may be
// interposed, and is then never inlined.
inline int root(std::vector<int>& label, int i) {
  int r = i;
  while (label[size_t(r)] != r) r = label[size_t(r)];
  while (label[size_t(i)] != r) {
    int next = label[size_t(i)];
    label[size_t(i)] = r;
    i = next;
  }
  return r;
}

}  // namespace spanningtree_cpp

void ChemicalData::buildTree(int n, uint8_t* tree, const uint8_t* keys, bool keyFromNeighbours) {
  using spanningtree_cpp::root;
  int m = nBonds();
  for (int k = 0; k < m; ++k) bond(k).flags &= ~(BO_TREE | BO_NOT_CLOSURE);
  if (m == 0 || n <= 0) return;

  // Bonds between the most connected atoms first; equal keys in bond order.
  // Keys are degrees or bytes (0..255), so a counting sort by descending
  // key gives the stable order; -1 marks an end outside the structure.
  // The arrays are kept from structure to structure: perception builds the
  // forest of every structure it reads.
  static thread_local std::vector<int> key, order, label;
  key.assign(static_cast<size_t>(m), -1);
  order.resize(static_cast<size_t>(m));
  int top = 0;
  for (int k = 0; k < m; ++k) {
    const S_BO& b = bond(k);
    if (b.atomA >= n || b.atomB >= n || b.atomA >= nAtoms() || b.atomB >= nAtoms()) continue;
    int ka = keyFromNeighbours ? atom(b.atomA).nNbr : keys[b.atomA];
    int kb = keyFromNeighbours ? atom(b.atomB).nNbr : keys[b.atomB];
    key[size_t(k)] = std::min(ka, kb);
    top = std::max(top, key[size_t(k)]);
  }
  int count[256] = {0};  // first position of key top - slot
  for (int k = 0; k < m; ++k)
    if (key[size_t(k)] >= 0) ++count[top - key[size_t(k)]];
  int placed = 0;
  for (int slot = 0; slot <= top; ++slot) {
    int here = count[slot];
    count[slot] = placed;
    placed += here;
  }
  for (int k = 0; k < m; ++k)
    if (key[size_t(k)] >= 0) order[size_t(count[top - key[size_t(k)]]++)] = k;
  m = placed;

  label.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) label[size_t(i)] = i;
  for (int p = 0; p < m; ++p) {
    int k = order[size_t(p)];
    S_BO& b = bond(k);
    int ra = root(label, b.atomA), rb = root(label, b.atomB);
    if (ra == rb) continue;    // closes a ring
    if (ra < rb)
      label[size_t(rb)] = ra;
    else
      label[size_t(ra)] = rb;
    b.flags |= BO_TREE | BO_NOT_CLOSURE;
    if (tree) {
      tree[size_t(b.atomA) * size_t(n) + b.atomB] = 2;
      tree[size_t(b.atomB) * size_t(n) + b.atomA] = 2;
    }
  }
  // The arrays of a large structure are not held on to.
  if (n > 4096 || nBonds() > 4096) {
    std::vector<int>().swap(key);
    std::vector<int>().swap(order);
    std::vector<int>().swap(label);
  }
}
