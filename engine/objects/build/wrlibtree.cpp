// The spanning tree of an entry written from atoms: growTree orders every
// atom's branches (by branch weight, then by subtree height so that the
// exit atom's branch comes last) and marks ring closures, enumTree numbers
// the atoms depth first, TrGreek2int keys atom names by position letter.
// Both walks keep their own stacks: a residue may be a long chain.
#include <cctype>
#include <vector>

#include "chem/shell/smilestree.h"  // clbrwt, isSmilesRingClosure
#include "engine/objects/build/objnames.h"
#include "engine/objects/build/wrlib.h"
#include "engine/objects/build/wrlibwork.h"
#include "engine/objects/commands/bondtype.h"  // bondCount, bondNibble
#include "engine/objects/model/selslots.h"  // isVirtual, atomCode
#include "engine/shell/interp/cmwords.h"  // KF_tree
#include "engine/shell/interp/messages.h"

int TrGreek2int(const char* name) {
  if (!name || !name[0] || !name[1]) return 0;
  int c1 = static_cast<unsigned char>(name[1]);
  int c2 = static_cast<unsigned char>(name[2]);
  int c3 = c2 ? static_cast<unsigned char>(name[3]) : 0;
  bool letter = std::isalpha(c1) != 0;
  if (c1 == 'g') c1 = 'c';
  else if (c1 == 'z') c1 = 'g';
  return c1 * 65536 + c2 * 256 + c3 + (letter ? 0 : 8388608);
}

namespace wrlib {

bool Writer::eligible(const S_AT* a) const {
  if (!a || !(a->selMask & msat)) return false;
  if (isVirtual(a)) {
    int code = atomCode(a);
    if (code < PHARMACOPHORE_FIRST || code > PHARMACOPHORE_LAST) return false;
  }
  // Readers that leave the mark unset mean no alternative.
  return a->altLoc == ' ' || a->altLoc == '1' || a->altLoc == 'a' || a->altLoc == 0;
}

namespace tree {

// Exchanges entries j and k of x's bond list with their codes; the
// chirality mark's parity flips.
void swapEntries(Writer& w, S_AT* x, int j, int k) {
  S_AT* t = x->nb[j];
  x->nb[j] = x->nb[k];
  x->nb[k] = t;
  unsigned cj = bondNibble(x->bondCodes, j), ck = bondNibble(x->bondCodes, k);
  x->bondCodes = withBondNibble(withBondNibble(x->bondCodes, j, ck), k, cj);
  unsigned mark = x->stereo & 3u;
  if (mark == 1 || mark == 2) x->stereo ^= 4u;
  if (w.bug) wrou("swapped %s and %s", atst(x->nb[k]), atst(x->nb[j]));
}

bool isClosure(const Work& xw, int k) { return k < 64 && (xw.closures >> k & 1u); }

// An entry that can be a branch of x: eligible and not x's parent.
bool branch(Writer& w, S_AT* x, S_AT* n) { return w.eligible(n) && n != w.parent(x); }

void enter(Writer& w, S_AT* x) {
  Work& xw = w.at(x);
  xw.number = x == w.patou ? EXIT_HEIGHT : 1;
  if (w.preferredBit != 1 && (x->selMask & w.preferredBit)) xw.number = PREFERRED_HEIGHT;
  if (w.bug) wrou("GrowTree from %s\n", atst(x));
}

// Entry k of x, moved to the front of the later branches by weight.
void lightestFirst(Writer& w, S_AT* x, int k, int n) {
  for (int l = k + 1; l < n; l++) {
    S_AT* later = x->nb[l];
    if (!branch(w, x, later)) continue;
    if (clbrwt(later, w.flags) < clbrwt(x->nb[k], w.flags)) swapEntries(w, x, k, l);
  }
}

// The second pass: tree branches by ascending height, the highest last.
void byHeight(Writer& w, S_AT* x, int n) {
  auto tree = [&](int k) { return branch(w, x, x->nb[k]) && !isClosure(w.at(x), k); };
  for (int k = 0; k < n; k++) {
    if (!tree(k)) continue;
    for (int j = 0; j < k; j++) {
      if (!tree(j)) continue;
      if (w.number(x->nb[k]) < w.number(x->nb[j])) swapEntries(w, x, j, k);
    }
  }
}

struct Frame {
  S_AT* x;
  int k;
  S_AT* child;  // the branch being grown, null: none
};

}  // namespace tree

void growTree(Writer& w, S_AT* root) {
  using namespace tree;
  std::vector<Frame> stack;
  enter(w, root);
  stack.push_back({root, 0, nullptr});
  while (!stack.empty()) {
    Frame& f = stack.back();
    S_AT* x = f.x;
    if (f.child) {
      Work& xw = w.at(x);
      int h = w.number(f.child) + 1;
      if (h > xw.number) xw.number = h;
      f.child = nullptr;
      f.k++;
    }
    int n = bondCount(x);
    S_AT* down = nullptr;
    while (f.k < n) {
      int k = f.k;
      if (!branch(w, x, x->nb[k])) {
        f.k++;
        continue;
      }
      lightestFirst(w, x, k, n);
      S_AT* next = x->nb[k];
      if (w.number(next) > 0 || isSmilesRingClosure(x, next)) {
        if (k < 64) w.at(x).closures |= uint64_t(1) << k;
        f.k++;
        continue;
      }
      w.at(next).parent = x;
      f.child = next;
      down = next;
      break;
    }
    if (down) {
      enter(w, down);
      stack.push_back({down, 0, nullptr});
      continue;
    }
    if (!(w.flags & KF_tree)) byHeight(w, x, n);
    stack.pop_back();
  }
}

void enumTree(Writer& w, S_AT* root) {
  using namespace tree;
  auto number = [&](S_AT* x) {
    Work& xw = w.at(x);
    xw.number = ++w.ii;
    w.at(w.patii).successor = x;
    w.patii = x;
    if (w.bug) wrou("EnumTree at %s\n", atst(x));
  };
  std::vector<std::pair<S_AT*, int>> stack;
  number(root);
  stack.push_back({root, 0});
  while (!stack.empty()) {
    S_AT* x = stack.back().first;
    int& k = stack.back().second;
    int n = bondCount(x);
    S_AT* down = nullptr;
    for (; k < n && !down; k++) {
      S_AT* child = x->nb[k];
      // A child hangs on x; the parent test also keeps out a closure
      // beyond the record's bits.
      if (!branch(w, x, child) || isClosure(w.at(x), k) || w.parent(child) != x) continue;
      w.at(x).master = child;
      down = child;
    }
    if (!down) {
      stack.pop_back();
      continue;
    }
    number(down);
    stack.push_back({down, 0});
  }
}

}  // namespace wrlib
