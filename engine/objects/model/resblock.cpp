// Residues made in one block: the layout of the record, its tables, atoms
// and bond slots in one allocation, and the tests the freeing and growing
// of residue blocks make against it.
#include "engine/objects/model/resblock.h"

#include <cstdlib>  // for free
#include <cstring>

#include "engine/util/vkalloc.h"

namespace {

// Works for any nonzero step, not just powers of two: 13 to a step of 8 gives 20 / 8 * 8 = 16,
// while 16 stays 16.
size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// Offsets of the parts in the block.
size_t tablesAt() { return roundUp(sizeof(S_RE), alignof(void*)); }
size_t kindsAt() { return tablesAt() + kResidueTableRoom * sizeof(void*); }
// The kind bytes have no alignment of their own, so the atoms behind them must be rounded up
// again.
size_t atomsAt() { return roundUp(kindsAt() + kResidueTableRoom, alignof(S_AT)); }
size_t slotsAt(int nAtoms) {
  return roundUp(atomsAt() + static_cast<size_t>(nAtoms) * sizeof(S_AT), alignof(S_AT*));
}

}  // namespace

S_RE* newResidueBlock(int nAtoms, int bondSlots) {
  size_t bytes = slotsAt(nAtoms) + static_cast<size_t>(bondSlots) * sizeof(S_AT*);
  // One allocation holds everything, so the parts inside must never be passed to free on their
  // own.
  S_RE* re = static_cast<S_RE*>(vkNNew0(1, static_cast<long long>(bytes), "S_RE", __FILE__, __LINE__));
  if (re) re->blockBytes = bytes;
  return re;
}

// Both counts must be those given to newResidueBlock, because the offset of the slots is worked
// out again from nAtoms.
void takeResidueParts(S_RE* re, int nAtoms, int bondSlots, S_AT** atoms, S_AT*** slots) {
  char* base = reinterpret_cast<char*>(re);
  re->mm = reinterpret_cast<void**>(base + tablesAt());
  re->tamm = base + kindsAt();
  S_AT* a = nAtoms > 0 ? reinterpret_cast<S_AT*>(base + atomsAt()) : nullptr;
  S_AT** s = bondSlots > 0 ? reinterpret_cast<S_AT**>(base + slotsAt(nAtoms)) : nullptr;
  int k = 0;
  if (a) {
    re->mm[k] = a;
    re->tamm[k++] = 'a';
  }
  // Entries are packed: without atoms the slots take entry 0, otherwise entry 1.
  if (s) {
    re->mm[k] = s;
    re->tamm[k++] = 'b';
  }
  if (atoms) *atoms = a;
  if (slots) *slots = s;
}

bool inResidueRecord(const S_RE* re, const void* p) {
  // A zero blockBytes means the record has no parts inside it, so no pointer matches.
  if (!re || !re->blockBytes || !p) return false;
  const char* base = reinterpret_cast<const char*>(re);
  const char* q = static_cast<const char*>(p);
  return q >= base && q < base + re->blockBytes;
}

void freeResidueBlock(S_RE* re, int k) {
  if (re->tamm[k] != '_' && !inResidueRecord(re, re->mm[k])) free(re->mm[k]);
}

bool ownResidueTables(S_RE* re) {
  if (!inResidueRecord(re, re->mm) && !inResidueRecord(re, re->tamm)) return true;
  void** mm = NNEW0(void*, kResidueTableRoom);
  char* tamm = NNEW0(char, kResidueTableRoom);
  // Both copies must exist before either pointer changes; on failure the record keeps its old
  // tables.
  if (!mm || !tamm) {
    free(mm);
    free(tamm);
    return false;
  }
  std::memcpy(mm, re->mm, kResidueTableRoom * sizeof(void*));
  std::memcpy(tamm, re->tamm, kResidueTableRoom);
  re->mm = mm;
  re->tamm = tamm;
  return true;
}
