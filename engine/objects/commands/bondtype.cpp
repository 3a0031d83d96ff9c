// Bond codes of atoms: list positions, the readers and writers of the
// 4-bit codes, the choice of a bond-stretching type for a pair of atoms,
// and set bond over atom masks.
#include "engine/objects/commands/bondtype.h"

#include <cmath>    // for sqrt, fabs
#include <cstring>  // for strchr

#include "engine/forcefield/energy/forcefield_services.h"  // S_BSTY
#include "engine/objects/model/selslots.h"  // for residueAtoms, isVirtual
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"   // for settingOn
#include "engine/shell/interp/vkshell.h"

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

namespace bondtype {

// The rows of the classic bond-stretching types the choice reads: rows
// 0 .. nbsty-1, element letters in names[0], the order in bondType, the
// ideal length in r0.
bool pairMatches(const S_BSTY& r, char x, char y) {
  return r.defined && ((r.names[0][0] == x && r.names[0][1] == y) || (r.names[0][0] == y && r.names[0][1] == x));
}

const char* orderName(int order) {
  static const char* const kNames[] = {"unknown", "single",      "double",          "triple", "aromatic",
                                       "aromatic-single", "aromatic-double", "unknown", "unknown", "4-fold",
                                       "amid"};
  return order >= 0 && order <= 10 ? kNames[order] : "unknown";
}

int virtualRow() {
  for (int r = 1; r < sh->nbsty; r++)
    if (sh->bsty[r].defined && sh->bsty[r].names[0][0] == 'v') return r;
  return 40;
}

char elementLetter(const S_AT* a) { return a->name[0] == 'd' ? 'h' : a->name[0]; }

}  // namespace bondtype

int fnBondType(const S_AT* a, const S_AT* b, int order) {
  using namespace bondtype;
  if (!sh->bsty) return 0;
  if (!a || !b || isVirtual(a) || isVirtual(b)) return virtualRow();
  double d = std::sqrt((a->x - b->x) * (a->x - b->x) + (a->y - b->y) * (a->y - b->y) + (a->z - b->z) * (a->z - b->z));
  char x = elementLetter(a), y = elementLetter(b);
  if (order == 8) order = 0;
  if (order == 10) order = 1;
  int best = 0;
  double e = 999;
  bool first = true;
  for (int r = 0; r < sh->nbsty; r++) {
    const S_BSTY& row = sh->bsty[r];
    if (!pairMatches(row, x, y)) continue;
    if (row.bondType == order && d < 0.01) {
      best = r;
      break;
    }
    if (first) {
      best = r;
      e = row.bondType == order ? row.r0 : 999;
      first = false;
    }
    bool eligible = order ? row.bondType == order : row.bondType != 4;
    if (eligible && std::fabs(d - row.r0) < std::fabs(d - e)) {
      best = r;
      e = row.r0;
    }
  }
  if (order && (!best || sh->bsty[best].bondType != order)) {
    for (int r = 0; r < sh->nbsty; r++) {
      const S_BSTY& row = sh->bsty[r];
      if (row.defined && row.names[0][0] == 'x' && row.names[0][1] == 'x' && row.bondType == order) best = r;
    }
    const char* common = "hcnops";
    bool known = std::strchr(common, x) && std::strchr(common, y) && x && y;
    bool aromaticCnos = order == 4 && x && y && std::strchr("cnos", x) && std::strchr("cnos", y);
    if (settingOn("l_warn") && (known || order > 1) && !aromaticCnos && x != y) {
      const S_BSTY& row = sh->bsty[best];
      if (row.bondType == order)
        wrwarn(" Warning> [349] could only find generic %s bond type for %s::%s\n", orderName(order), a->name,
               b->name);
      else
        wrwarn(" Warning> [350] couldn't find %s bond type for %s::%s (d=%.2f, found only d=%.2f of type %d)\n",
               orderName(order), a->name, b->name, d, row.r0, row.bondType);
    }
  }
  if (settingOn("l_bug"))
    wrou(" fnBondType> %s::%s fo=%d d=%.2f ==> best=%d (fo=%d d=%.2f)\n", a->name, b->name, order, d, best,
         sh->bsty[best].bondType, sh->bsty[best].r0);
  return best;
}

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
// b is its bond atom, else the byte of the extra bond. A choice of row 0
// (no row for the pair and no generic one) leaves the type as it is.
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
