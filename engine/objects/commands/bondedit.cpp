// Making and deleting one bond (mkDtBond), the residue bond blocks that
// hold the lists, and the cysteine rename of an S-S bond.
#include <cstdlib>  // for free
#include <cstring>
#include <utility>  // for swap

#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/modelcmd_services.h"
#include "engine/objects/model/resblock.h"
#include "engine/objects/model/selslots.h"  // for residueAtoms
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

int putResidueBlock(S_RE* re, void* block, char kind, bool replace) {
  int n = re->tamm ? static_cast<int>(std::strlen(re->tamm)) : 0;
  int slot = -1;
  for (int i = 0; i < n && slot < 0; i++)
    if (re->tamm[i] == (replace ? kind : '_')) slot = i;
  if (slot < 0 && replace) {
    for (int i = 0; i < n && slot < 0; i++)
      if (re->tamm[i] == '_') slot = i;
  }
  if (slot >= 0) {
    freeResidueBlock(re, slot);
    re->mm[slot] = block;
    re->tamm[slot] = kind;
    return 1;
  }
  if (!ownResidueTables(re)) return 0;
  void** mm = static_cast<void**>(std::realloc(re->mm, sizeof(void*) * (n + 2)));
  if (!mm) return wrer("%s pre->mm", NOMORE_MESSAGE[0]);
  re->mm = mm;
  char* tamm = static_cast<char*>(std::realloc(re->tamm, n + 2));
  if (!tamm) return wrer("%s pre->tamm", NOMORE_MESSAGE[0]);
  re->tamm = tamm;
  re->mm[n] = block;
  re->mm[n + 1] = nullptr;
  re->tamm[n] = kind;
  re->tamm[n + 1] = 0;
  return 1;
}

int growBondBlock(S_RE* re, S_AT* atom, S_AT* partner, unsigned code) {
  long long need = atom->re == re && partner->re == re ? 2 : 1;
  for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) need += bondCount(at) + 1;
  S_AT** block = NNEW0(S_AT*, need);
  if (!block) return 0;
  S_AT** put = block;
  for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) {
    int n = bondCount(at);
    S_AT** list = put;
    for (int k = 0; k < n; k++) *put++ = at->nb[k];
    S_AT* other = at == atom ? partner : at == partner ? atom : nullptr;
    if (other) {
      at->bondCodes = withBondNibble(at->bondCodes, n, code);
      *put++ = other;
    }
    *put++ = nullptr;
    at->nb = list;
  }
  // The lists now live in the new block; the old one can go.
  return putResidueBlock(re, block, 'b', true);
}

bool dropBondEntry(S_AT* a, const S_AT* b) {
  int k = bondIndex(a, b);
  if (k < 0) return false;
  for (int j = k; a->nb[j]; j++) a->nb[j] = a->nb[j + 1];
  if (k >= BOND_CODES) return true;  // beyond the word: no code moves
  uint32_t low = k ? a->bondCodes & ((1u << (4 * k)) - 1u) : 0u;
  uint32_t high = k < BOND_CODES - 1 ? a->bondCodes >> (4 * (k + 1)) : 0u;
  a->bondCodes = low | (high << (4 * k));
  return true;
}

namespace bondedit {

const S_OB* objectOf(const S_AT* at) {
  return at->re && at->re->ml ? at->re->ml->ob : nullptr;
}

// An S-S bond between two cysteines renames both residues.
void renameCysteines(S_AT* a, S_AT* b, bool make) {
  S_RE* ra = a->re;
  S_RE* rb = b->re;
  if (!ra || !rb || a->name[0] != 's' || b->name[0] != 's') return;
  if (std::strncmp(ra->name, "cys", 3) || std::strncmp(rb->name, "cys", 3)) return;
  for (S_RE* re : {ra, rb}) {
    if (make) std::strcpy(re->name, "cyss");
    else re->name[3] = 0;
  }
}

int deleteBond(S_AT* a, S_AT* b, unsigned long long flags) {
  bool ab = bondIndex(a, b) >= 0, ba = bondIndex(b, a) >= 0;
  if (!ab && !ba) {
    if (flags & (BF_SAME_MOLECULE | BF_MUTE)) return 2;
    if (a->altLoc || b->altLoc) return 0;
    return wrer("[1926] cannot delete nonexisting bond %s--%s", atst(a), atst(b));
  }
  // A half bond is taken off as well: left in place it would point at an
  // atom that its caller may be about to free.
  dropBondEntry(a, b);
  dropBondEntry(b, a);
  return 1;
}

int makeBond(S_AT* a, S_AT* b, int type, unsigned long long flags) {
  if (bondIndex(a, b) >= 0 || bondIndex(b, a) >= 0) {
    if (flags & (BF_SAME_MOLECULE | BF_MUTE)) return 2;
    return wrer("[1927] cannot make already existing bond %s--%s", atst(a), atst(b));
  }
  unsigned code = static_cast<unsigned>(type) & 15u;
  if (!growBondBlock(a->re, a, b, code)) return 0;
  if (b->re != a->re && !growBondBlock(b->re, b, a, code)) {
    dropBondEntry(a, b);
    return 0;
  }
  return 1;
}

}  // namespace bondedit

int mkDtBond(S_AT* a, S_AT* b, int type, void* counter, unsigned long long flags) {
  if (!a || !b || a == b || !a->re || !b->re) return 0;
  if ((flags & BF_SAME_MOLECULE) && a->re->ml != b->re->ml) return 1;
  bool del = (flags & BF_DELETE) && !(flags & BF_MAKE);
  const S_OB* oa = bondedit::objectOf(a);
  const S_OB* ob = bondedit::objectOf(b);
  if (oa != ob) {
    if (!oa || !ob) return 0;
    return wrer("[1924] cannot %s bond between atoms from different objects (%s %s)", del ? "delete" : "make",
                atst(a), atst(b));
  }
  // Deleting passes on internal-coordinate objects: removing a molecule
  // takes its bonds to other molecules off with the default type.
  if (!del && (type & 15) && oa && oa->type == 0 && !(flags & BF_MOLECULE))
    return wrer("[1925] mkDtBond() is not active for the VEK object, try the 'strip a_' , fix bonds, and convert again");
  int ok = del ? bondedit::deleteBond(a, b, flags) : bondedit::makeBond(a, b, type, flags);
  if (!ok) return 0;
  if (ok == 2) return 1;  // skipped quietly
  if (flags & BF_CYSTEINE) bondedit::renameCysteines(a, b, !del);
  if (counter) ++*static_cast<int*>(counter);
  return 1;
}

namespace bondedit {

// Appends p to the atom's extra bonds; false after the allocation message.
bool addExtra(S_AT* at, S_AT* p) {
  int n = 0;
  while (at->vk->c2 && at->vk->c2[n]) n++;
  S_AT** grown = static_cast<S_AT**>(std::realloc(at->vk->c2, sizeof(S_AT*) * (n + 2)));
  if (!grown) return wrer("%s S_AT *", NOMORE_MESSAGE[0]), false;
  grown[n] = p;
  grown[n + 1] = nullptr;
  at->vk->c2 = grown;
  return true;
}

bool inExtra(const S_AT* at, const S_AT* p) {
  for (int k = 0; at->vk->c2 && at->vk->c2[k]; k++)
    if (at->vk->c2[k] == p) return true;
  return false;
}

// Takes p off the atom's extra bonds, later entries and type bytes
// moving down; false when absent.
bool dropExtra(S_AT* at, const S_AT* p) {
  int k = 0;
  while (at->vk->c2 && at->vk->c2[k] && at->vk->c2[k] != p) k++;
  if (!at->vk->c2 || !at->vk->c2[k]) return false;
  for (int j = k; at->vk->c2[j]; j++) at->vk->c2[j] = at->vk->c2[j + 1];
  if (k < 4) {
    uint32_t w = at->vk->c2ty;
    uint32_t low = k ? w & ((1u << (8 * k)) - 1u) : 0u;
    uint32_t high = k < 3 ? w >> (8 * (k + 1)) : 0u;
    at->vk->c2ty = low | (high << (8 * k));
  }
  return true;
}

// Deleting an extra bond removes it from both lists; the atom codes stay.
int dropExtraPair(S_AT* a, S_AT* b, int* counter, unsigned long long flags) {
  bool one = dropExtra(a, b), two = dropExtra(b, a);
  if (!one && !two) {
    if (flags & (BF_MUTE | BF_SAME_MOLECULE)) return 1;
    return wrer("[1926] cannot delete nonexisting bond %s--%s", atst(a), atst(b));
  }
  if (counter) ++*counter;
  return 1;
}

}  // namespace bondedit

bool dropExtraBond(S_AT* a, const S_AT* p) { return a && a->vk && bondedit::dropExtra(a, p); }

int mkDtExBond(S_AT* a, S_AT* b, int* counter, unsigned long long flags) {
  if (!a || !b || !a->vk || !b->vk) return 0;
  auto ns = [](const S_AT* x) { return x->name[0] == 'n' || x->name[0] == 's'; };
  if (b->name[0] == 'c' && ns(a)) std::swap(a, b);
  if (!(a->name[0] == 'c' && ns(b)))
    return wrer("[1936] can only %s peptide bonds in VEK-objects (between COO and NH2_or_SH groups)",
                flags & BF_MAKE ? "make" : "delete");
  if (!a->next || a->next->name[0] != 'o' || !a->next->next || a->next->next->name[0] != 'o')
    return wrer("[1937] cannot restore COO group");
  if ((flags & BF_DELETE) && !(flags & BF_MAKE)) return bondedit::dropExtraPair(a, b, counter, flags);
  if (bondedit::inExtra(a, b)) {
    if (settingOn("l_warn")) wrwarn(" Warning> [201] bond exists already\n");
    return 1;
  }
  if (!bondedit::addExtra(a, b)) return 0;
  int k = 0;
  while (b->vk->c2 && b->vk->c2[k]) k++;
  if (!bondedit::addExtra(b, a)) return 0;
  if (k < 4) b->vk->c2ty = (b->vk->c2ty & ~(0xFFu << (8 * k))) | (1u << (8 * k));
  a->code = &sh->atomCodes[121];
  if (b->name[0] == 'n') b->code = &sh->atomCodes[211];
  if (counter) ++*counter;
  return 1;
}
