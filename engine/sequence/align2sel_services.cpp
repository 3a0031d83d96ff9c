// Pairing of two atom selections residue by residue in order, the least
// form: no sequence alignment is computed, residues pair when their codes
// are alike, the others leave both selections.
#include "engine/sequence/align2sel_services.h"

#include <cstring>
#include <vector>

#include "engine/objects/objtree.h"
#include "engine/objects/restype.h"
#include "engine/objects/selslots.h"
#include "engine/shell/interp_pending.h"  // notSupported
#include "engine/shell/messages.h"
#include "engine/shell/vkshell.h"

namespace align2sel {

// The only object with atoms marked in the slot; null for none, and
// *several set when atoms of more than one object are marked.
S_OB* singleObject(int slot, bool* several) {
  *several = false;
  S_OB* found = nullptr;
  const uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & bit)) continue;
      if (found) *several = true;
      else found = ob;
      break;
    }
  }
  return found;
}

int countAtoms(S_OB* ob, uint32_t bit) {
  int n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) n += (a->selMask & bit) != 0;
  return n;
}

// The residues of ob that hold a marked atom, in tree order.
std::vector<S_RE*> markedResidues(S_OB* ob, uint32_t bit) {
  std::vector<S_RE*> list;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next)
    if ((a->selMask & bit) && (list.empty() || list.back() != a->re)) list.push_back(a->re);
  return list;
}

void unmarkResidue(S_RE* re, uint32_t bit) {
  re->selMask &= ~bit;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->selMask &= ~bit;
}

char codeOf(const S_RE* re) { return re->rety ? re->rety->code : 'X'; }

}  // namespace align2sel

bool similarResidueCodes(char a, char b) {
  if (a == b) return true;
  for (const char* g : {"DN", "BN", "BD", "EQ", "EZ", "QZ", "FY"})
    if (a && b && a != b && std::strchr(g, a) && std::strchr(g, b)) return true;
  return false;
}

int vkAlign2selections(int slotA, int slotB, void** out1, void** out2, S_VAAL**, int nAlign,
                       unsigned long long flags) {
  using namespace align2sel;
  if (out1) *out1 = nullptr;
  if (out2) *out2 = nullptr;
  bool several = false;
  S_OB* obA = singleObject(slotA, &several);
  if (!obA) return wrer("[1583] empty 1st selection");
  if (several) return wrer("[1584] only one object is supposed to be in the 1st selection");
  S_OB* obB = singleObject(slotB, &several);
  if (!obB) return wrer("[1585] empty 2nd selection");
  if (several) return wrer("[1586] only one object is supposed to be in the 2nd selection");
  if (flags & A2S_NAME) return 1;
  const uint32_t bitA = slotBit(slotA), bitB = slotBit(slotB);
  if ((flags & A2S_EXACT) && !(flags & A2S_ALIGN)) {
    // Unequal counts are the caller's to report: it pairs what it can.
    if (!countAtoms(obA, bitA) || !countAtoms(obB, bitB)) return wrer("[1587] empty selection(s)");
    return 1;
  }
  if (nAlign > 0) return notSupported();
  std::vector<S_RE*> ra = markedResidues(obA, bitA), rb = markedResidues(obB, bitB);
  int paired = 0;
  for (size_t k = 0; k < ra.size() || k < rb.size(); k++) {
    const bool both = k < ra.size() && k < rb.size();
    if (both && similarResidueCodes(codeOf(ra[k]), codeOf(rb[k]))) {
      paired++;
      continue;
    }
    if (k < ra.size()) unmarkResidue(ra[k], bitA);
    if (k < rb.size()) unmarkResidue(rb[k], bitB);
  }
  return paired > 0;
}
