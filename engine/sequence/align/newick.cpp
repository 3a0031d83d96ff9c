// Newick texts of neighbour-joining trees into s_out and the atoms of a
// tree object laid along a tree. The walks keep their own stacks, so a
// degenerate tree of any depth is written without deep recursion.
#include "engine/sequence/align/newick.h"

#include <cmath>    // for isnan
#include <cstdio>   // for snprintf
#include <cstring>  // for strlen, memcpy
#include <vector>

#include "engine/objects/build/objnames.h"  // atst
#include "engine/objects/model/objtree.h"   // S_AT, S_VK
#include "engine/sequence/align/njtree.h"
#include "engine/sequence/align/seqdistance.h"  // al2WLdimt
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace newick {

const double kPi = 3.14159265358979323846;
// 118.8 degrees: the torsion of both children outside the simple layout.
const double kTreeTorsion = 2.0734511513692637;

// The name of a leaf by its index; null for none.
typedef const char* (*LeafName)(const void* source, int index);

const char* memberName(const void* source, int index) {
  const S_VAAL* g = static_cast<const S_VAAL*>(source);
  if (!g || !g->se || index < 0 || index >= g->nseq || !g->se[index]) return nullptr;
  return g->se[index]->name;
}

const char* elementName(const void* source, int index) {
  const S_VASTAY* a = static_cast<const S_VASTAY*>(source);
  if (!a || !a->pt || index < 0 || index >= a->size) return nullptr;
  return a->pt[index];
}

// The output position of the text being written and the end of its
// buffer (the place of the terminating ";" and zero).
char* pos = nullptr;
char* end = nullptr;
// The group whose member names njwrnewick writes during mkNewick.
const S_VAAL* group = nullptr;

// The branch length as written, with its colon.
int lengthText(float length, char* text, size_t size) {
  return std::snprintf(text, size, ":%4.2f", static_cast<double>(length));
}

// Emits the text of node in order: a leaf's name, or "(" left "," right
// ")", each node followed by its branch length. With a null buffer only
// the characters are counted (the sum is returned), else they are written
// at pos, never past end.
size_t walk(const S_NJTREE* node, LeafName name, const void* source, bool counting) {
  size_t n = 0;
  char text[64];
  auto put = [&](const char* s, size_t k) {
    n += k;
    if (counting) return;
    // Outside write() there is no text (pos and end are null): nothing goes out.
    size_t room = static_cast<size_t>(end - pos);
    if (k > room) k = room;
    if (!k) return;
    std::memcpy(pos, s, k);
    pos += k;
  };
  auto putLength = [&](const S_NJTREE* v) {
    int k = lengthText(v->length, text, sizeof text);
    if (k > 0) put(text, static_cast<size_t>(k) < sizeof text ? static_cast<size_t>(k) : sizeof text - 1);
  };
  // Each entry: a node and how much of it is written (0 nothing, 1 its
  // left subtree, 2 both subtrees).
  std::vector<std::pair<const S_NJTREE*, int>> stack;
  if (node) stack.push_back({node, 0});
  while (!stack.empty()) {
    auto& top = stack.back();
    const S_NJTREE* v = top.first;
    const bool leaf = !v->left && !v->right;
    if (leaf) {
      const char* s = name(source, v->index);
      if (s) put(s, std::strlen(s));
      putLength(v);
      stack.pop_back();
    } else if (top.second == 0) {
      top.second = 1;
      put("(", 1);
      if (v->left) stack.push_back({v->left, 0});
    } else if (top.second == 1) {
      top.second = 2;
      put(",", 1);
      if (v->right) stack.push_back({v->right, 0});
    } else {
      put(")", 1);
      putLength(v);
      stack.pop_back();
    }
  }
  return n;
}

// The whole text into s_out: sized by a counting walk, then written.
int write(const S_NJTREE* tree, LeafName name, const void* source) {
  S_VAST* out = static_cast<S_VAST*>(settingRecord("s_out", WD_STRING));
  if (!out) return 0;  // the shell always has it
  const size_t n = walk(tree, name, source, true) + 2;  // ";" and the zero
  const bool owned = out->vu && out->vu != sh->emptyText;
  char* buffer = static_cast<char*>(vkRealloc(owned ? out->vu : nullptr, 1, static_cast<long long>(n),
                                              "sh->vast[72].vu", "char", __FILE__, __LINE__));
  if (!buffer) return 0;
  out->vu = buffer;
  pos = buffer;
  end = buffer + n - 2;
  walk(tree, name, source, false);
  *pos++ = ';';
  *pos = 0;
  pos = end = nullptr;
  return 1;
}

// Appends a to the null-terminated bonded list of b.
void bond(S_AT* a, S_AT* b) {
  if (!b->nb) return;
  S_AT** p = b->nb;
  while (*p) p++;
  *p = a;
  p[1] = nullptr;
}

// The atom of one node: name, leaf index, bonds with the parent atom and
// the internal-coordinate values of the node itself.
void makeAtom(const S_NJTREE* node, S_AT* atom, S_AT* parent, int index, int parentIndex) {
  const bool leaf = !node->left && !node->right;
  std::memset(atom->name, 0, sizeof atom->name);
  atom->name[0] = leaf ? 'c' : 'n';
  if (leaf) atom->uVal = static_cast<float>(node->index);
  bond(atom, parent);
  bond(parent, atom);
  if (S_VK* k = atom->vk) {
    k->parent = parent;
    if (!(node->length <= 0))
      k->bond = node->length;
    else
      k->bond = node->left ? node->left->length : 1.0;
    k->bName[0] = 'b';
    k->aName[0] = 'a';
    k->tMask = k->aMask = k->bMask = 1;
  }
  if (settingOn("l_bug"))
    wrou(leaf ? "c %s[%d]-%s[%d]\n" : "n %s[%d]-%s[%d]\n", atst(parent), parentIndex, atst(atom), index);
}

// The torsion of a child's atom: letter, own flag and value.
void childTorsion(S_AT* atom, char letter, int own, double value) {
  if (S_VK* k = atom->vk) {
    k->tName[0] = letter;
    k->tKind = static_cast<signed char>(own);
    k->torsion = value;
  }
}

}  // namespace newick

void njwrnewick(const S_NJTREE* node) { newick::walk(node, newick::memberName, newick::group, false); }

void njwrnewick_mat(const S_NJTREE* node, const S_VASTAY* names) {
  newick::walk(node, newick::elementName, names, false);
}

int mkNewick(const S_NJTREE* tree, const S_VAAL* group) {
  newick::group = group;
  int r = newick::write(tree, newick::memberName, group);
  newick::group = nullptr;
  return r;
}

int mkNewick_mat(const S_NJTREE* tree, const S_VASTAY* names) {
  return newick::write(tree, newick::elementName, names);
}

int mkNewickA(S_VAAL* alignment) {
  if (!alignment) return 0;
  if (!al2WLdimt(alignment) || !alignment->m1) return 0;
  // The tree's nodes are scratch above this mark and go with it.
  void* mark = banew(1);
  if (!mark) return 0;
  S_NJTREE* root = nullptr;
  int r = mknjtree(alignment->m1, alignment->nseq, &root) && root;
  if (r) r = mkNewick(root, alignment);
  bfree(mark);
  // The builder consumed the matrix, also when it failed half way.
  const int again = al2WLdimt(alignment);
  return r && again;
}

int mkNewickMatrix(const S_VAMT* matrix, const S_VASTAY* names) {
  const int rows = matrix ? matrix->rows : 0, cols = matrix ? matrix->cols : 0;
  const int n = names ? names->size : 0;
  if (!matrix || !names || rows != cols || rows != n)
    return wrer(" Non-matching dimensions of matrix [%dx%d] and/or name array [%d] ", rows, cols, n);
  if (n < 3 || !matrix->mt) return 0;
  float** copy = reinterpret_cast<float**>(bmnew(n, n, sizeof(float)));
  if (!copy) return 0;
  for (int i = 0; i < n; i++) std::memcpy(copy[i], matrix->mt[i], sizeof(float) * static_cast<size_t>(n));
  S_NJTREE* root = nullptr;
  int r = mknjtree(copy, n, &root) && root;
  if (r) r = mkNewick_mat(root, names);
  // The copy and the tree's nodes above it.
  bfree(copy);
  return r;
}

S_AT* njmkat(const S_NJTREE* node, S_AT* atoms, int* counter, int parentIndex, unsigned long long flags) {
  using namespace newick;
  if (!node || !atoms || !counter) return nullptr;
  const bool simple = (flags & NJ_SIMPLE_LAYOUT) != 0;
  // Pre-order with an explicit stack: each entry a node, its parent node
  // and atom, and which child of the parent it is (0 the caller's node, 1
  // left, 2 right). A left child's atom follows its parent's directly, so
  // a right child finds its sibling at the parent's index + 1.
  struct Entry {
    const S_NJTREE* node;
    const S_NJTREE* parentNode;
    int parent;
    int side;
  };
  std::vector<Entry> stack{{node, nullptr, parentIndex, 0}};
  S_AT* first = nullptr;
  while (!stack.empty()) {
    Entry e = stack.back();
    stack.pop_back();
    const int index = ++*counter;
    S_AT* atom = &atoms[index];
    makeAtom(e.node, atom, &atoms[e.parent], index, e.parent);
    if (!first) first = atom;
    if (e.side == 1) {
      childTorsion(atom, 'f', 0, simple ? kPi : kTreeTorsion);
    } else if (e.side == 2) {
      childTorsion(atom, 't', 1, simple ? 0 : kTreeTorsion);
      // Both children take the right child's atom as their torsion master.
      if (atom->vk) atom->vk->phaseBase = atom;
      S_AT* sibling = e.parentNode->left ? &atoms[e.parent + 1] : nullptr;
      if (sibling && sibling->vk) sibling->vk->phaseBase = atom;
    }
    if (e.node->right) stack.push_back({e.node->right, e.node, index, 2});
    if (e.node->left) stack.push_back({e.node->left, e.node, index, 1});
  }
  return first;
}
