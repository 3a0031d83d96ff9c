// The spanning forest of a chemical's bonds (ChemicalData::buildTree):
// Kruskal over bonds sorted by how connected their atoms are, marking tree
// bonds with BO_TREE and BO_NOT_CLOSURE; the unmarked bonds close rings.
#include <algorithm>  // for stable_sort

#include "chem/model/chemdata.h"

namespace spanningtree_cpp {

// Component labels; a root holds the smallest atom index of its part, as
// relabelling every atom of the larger label with the smaller one would.
int root(GVector<int>& label, int i) {
  int r = i;
  while (label[r] != r) r = label[r];
  while (label[i] != r) {
    int next = label[i];
    label.r(i) = r;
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
  GVector<int> order(m, 0), key(m, 0);
  for (int k = 0; k < m; ++k) {
    const S_BO& b = bond(k);
    order.r(k) = k;
    if (b.atomA >= n || b.atomB >= n || b.atomA >= nAtoms() || b.atomB >= nAtoms()) {
      key.r(k) = -1;
      continue;
    }
    int ka = keyFromNeighbours ? atom(b.atomA).nNbr : keys[b.atomA];
    int kb = keyFromNeighbours ? atom(b.atomB).nNbr : keys[b.atomB];
    key.r(k) = std::min(ka, kb);
  }
  std::stable_sort(order.refData(), order.refData() + m,
                   [&key](int a, int b) { return key[a] > key[b]; });

  GVector<int> label(n, 0);
  for (int i = 0; i < n; ++i) label.r(i) = i;
  for (int p = 0; p < m; ++p) {
    int k = order[p];
    if (key[k] < 0) continue;  // an end outside the structure
    S_BO& b = bond(k);
    int ra = root(label, b.atomA), rb = root(label, b.atomB);
    if (ra == rb) continue;    // closes a ring
    if (ra < rb) label.r(rb) = ra;
    else label.r(ra) = rb;
    b.flags |= BO_TREE | BO_NOT_CLOSURE;
    if (tree) {
      tree[size_t(b.atomA) * size_t(n) + b.atomB] = 2;
      tree[size_t(b.atomB) * size_t(n) + b.atomA] = 2;
    }
  }
}
