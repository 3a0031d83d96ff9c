// Bond codes of atoms: list positions, the readers and writers of the
// 4-bit codes, and set bond over atom masks.
#include "engine/objects/bondtype.h"

#include "engine/objects/selslots.h"  // for residueAtoms
#include "engine/shell/vkshell.h"

int bondIndex(const S_AT* a, const S_AT* b) {
  if (!a || !a->nb) return -1;
  for (int k = 0; a->nb[k]; k++)
    if (a->nb[k] == b) return k;
  return -1;
}

int bondCount(const S_AT* a) {
  int n = 0;
  while (a && a->nb && a->nb[n]) n++;
  return n;
}

int bondType(const S_AT* a, const S_AT* b) {
  int k = bondIndex(a, b);
  if (k < 0) return 0;
  unsigned code = bondNibble(a->bondCodes, k);
  return code ? static_cast<int>(code) : 1;
}

int isBond(const S_AT* a, const S_AT* b) { return bondIndex(a, b) >= 0 ? 1 : 0; }

int fnBondType(const S_AT*, const S_AT*, int) { return 0; }

namespace bondtype {

// Ors bits into, or sets, the code at every position of b in a's list.
void writeCodes(S_AT* a, const S_AT* b, unsigned code, bool orIn) {
  if (!a->nb) return;
  for (int k = 0; a->nb[k] && k < BOND_CODES; k++) {
    if (a->nb[k] != b) continue;
    unsigned v = orIn ? bondNibble(a->bondCodes, k) | code : code;
    a->bondCodes = withBondNibble(a->bondCodes, k, v);
  }
}

}  // namespace bondtype

namespace bondtype {

// Position of b in a's extra bonds, -1 when absent or beyond the four
// type bytes.
int extraIndex(const S_AT* a, const S_AT* b) {
  for (int j = 0; a->vk && a->vk->c2 && a->vk->c2[j]; j++)
    if (a->vk->c2[j] == b) return j < 4 ? j : -1;
  return -1;
}

// The force-field bond type of a's variable towards b: the tree bond when
// b is its bond atom, else the byte of the extra bond. The bond-type
// choice gives 0 while it is not built: that leaves the type as it is.
bool setVariableType(S_AT* a, const S_AT* b, int code) {
  if (!a->vk) return false;
  int t = fnBondType(a, b, code);
  if (a->vk->parent == b) {
    if (t) a->vk->bNum = static_cast<uint16_t>(t);
    return true;
  }
  int j = extraIndex(a, b);
  if (j < 0) return false;
  if (t) a->vk->c2ty = (a->vk->c2ty & ~(0xFFu << (8 * j))) | ((static_cast<uint32_t>(t) & 0xFFu) << (8 * j));
  return true;
}

}  // namespace bondtype

void setBondType(int type, S_AT* a, S_AT* b, int flags) {
  if (!a || !b) return;
  int code = type;
  if (type == 4 && !(flags & 0x400)) {
    bondtype::writeCodes(a, b, 4, true);
    bondtype::writeCodes(b, a, 4, true);
    code = 4;
  } else if (type < 0) {
    int k = bondIndex(a, b);
    code = k < 0 ? 0 : static_cast<int>(bondNibble(a->bondCodes, k));
  } else {
    int ka = bondIndex(a, b), kb = bondIndex(b, a);
    if (ka >= 0) a->bondCodes = withBondNibble(a->bondCodes, ka, static_cast<unsigned>(type));
    if (kb >= 0) b->bondCodes = withBondNibble(b->bondCodes, kb, static_cast<unsigned>(type));
  }
  if (!a->vk || !b->vk) return;
  if (a->vk->parent == b) bondtype::setVariableType(a, b, code);
  else if (b->vk->parent == a) bondtype::setVariableType(b, a, code);
  else {
    if (bondtype::extraIndex(a, b) >= 0) bondtype::setVariableType(a, b, code);
    if (bondtype::extraIndex(b, a) >= 0) bondtype::setVariableType(b, a, code);
  }
}

int muSetBondType(int type, uint32_t mask1, uint32_t mask2) {
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & mask1)) continue;
    if (type < 0 && ob->type != 0) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) {
          if (!(at->selMask & mask1) || !at->nb) continue;
          for (int k = 0; at->nb[k]; k++) {
            if (!(at->nb[k]->selMask & mask2)) continue;
            if (type >= 0) {
              at->bondCodes = withBondNibble(at->bondCodes, k, static_cast<unsigned>(type));
              ml->flags |= 0x4000000u;
              bondtype::setVariableType(at, at->nb[k], type);
            } else if (at->vk) {
              bondtype::setVariableType(at, at->nb[k], static_cast<int>(bondNibble(at->bondCodes, k)));
            } else {
              continue;
            }
            n++;
          }
        }
      }
    }
  }
  return n;
}
