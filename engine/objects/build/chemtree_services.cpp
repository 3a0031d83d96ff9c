// Least forms of the branch weight and the SMILES ring-closure test.
#include "engine/objects/build/chemtree_services.h"

#include "engine/objects/build/wrlib.h"    // TrGreek2int
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"  // S_RETY, RETY_HETERO_CLASS
#include "engine/shell/interp/cmwords.h"    // KF_tree

namespace chemtree {

// An atom without a residue or residue type takes the position-letter path too. In class 1, "ca"
// gives 99*256^3 + 97*256^2 = 1667301376.
long long nameWeight(const S_AT* a) {
  const S_RETY* t = a->re ? a->re->rety : nullptr;
  if (!t || t->classIndex != RETY_HETERO_CLASS) {
    long long w = TrGreek2int(a->name);
    if (a->stereo & 3u) w += 1000000;
    return w;
  }
  long long w = 0;
  bool ended = false;
  // All four places are shifted in, those after the terminator as 0. So names compare from their
  // first character, and "c" weighs less than "ca".
  for (int i = 0; i < 4; i++) {
    unsigned char c = ended ? 0 : static_cast<unsigned char>(a->name[i]);
    ended = ended || !c;
    w = w * 256 + c;
  }
  return w;
}

}  // namespace chemtree

long long clbrwt(const S_AT* atom, unsigned long long flags) {
  if (!atom) return 0;
  long long w = chemtree::nameWeight(atom);
  return flags & KF_tree ? 500 + w : w;
}

int isSmilesRingClosure(const S_AT*, const S_AT*) { return 0; }
