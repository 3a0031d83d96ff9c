// Correspondence of two atom selections: the residues of paired molecules
// matched by number and insertion code, along the columns of a linked,
// given or newly computed alignment (sync_alre), the others taken out of
// both selection slots.
#include "engine/sequence/align/align2sel.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/objects/build/molseq.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/aligncodes.h"
#include "engine/sequence/align/alignrec.h"    // alignmentRow
#include "engine/sequence/align/seqalign.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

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

int countAtoms(const S_OB* ob, uint32_t bit) {
  int n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) n += (a->selMask & bit) != 0;
  return n;
}

bool inSlot(const S_RE* re, uint32_t bit) { return (re->selMask & bit) != 0; }

// Takes the residue and its atoms out of the slot.
void drop(S_RE* re, uint32_t bit) {
  re->selMask &= ~bit;
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->selMask &= ~bit;
}

void dropFrom(S_RE* re, uint32_t bit) {
  for (; re; re = re->next) drop(re, bit);
}

char letterOf(const S_RE* re) {
  const unsigned char c = re->rety ? static_cast<unsigned char>(re->rety->code) : 0;
  return std::isalpha(c) ? static_cast<char>(std::toupper(c)) : 'X';
}

// Sequence indices of the molecule's residues; the residues that take no
// sequence position leave the slot. The number of positions.
int numberResidues(S_ML* ml, uint32_t bit) {
  int n = 0;
  for (S_RE* re = ml->firstRes; re; re = re->next) {
    if (isSequenceResidue(re)) {
      re->tmpIndex = n++;
    } else {
      re->tmpIndex = -1;
      drop(re, bit);
    }
  }
  return n;
}

std::vector<S_ML*> selectedMolecules(const S_OB* ob, uint32_t bit) {
  std::vector<S_ML*> list;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    if (ml->selMask & bit) list.push_back(ml);
  return list;
}

// sync_alre along the rows of the two molecules' linked sequences in
// alignment a; 0 after "[1595]".
int syncThrough(const S_VAAL* a, S_ML* m1, S_ML* m2, int slotA, int slotB) {
  const int r1 = alignmentRow(a, m1->seq), r2 = alignmentRow(a, m2->seq);
  if (r1 < 0 || r2 < 0) {
    const S_ML* missing = r1 < 0 ? m1 : m2;
    return wrer("[1595] alignment %s doesn't contain sequence %s", a->name,
                missing->seq ? missing->seq->name : missing->name);
  }
  return sync_alre(m1, m2, a->al[r1], a->al[r2], 0, 0, slotA, slotB, a->length);
}

// Key of the walk by residue number: number x 256 + insertion code.
int numberKey(const S_RE* re) { return re->number * 256 + static_cast<unsigned char>(re->ins); }

// Residues of m1 (slotA) and m2 (slotB) paired by number and insertion
// code; the unpaired ones leave their slot.
void pairByNumber(S_ML* m1, S_ML* m2, uint32_t bitA, uint32_t bitB) {
  S_RE* r2 = m2->firstRes;
  for (S_RE* r1 = m1->firstRes; r1; r1 = r1->next) {
    if (!inSlot(r1, bitA)) continue;
    const int key = numberKey(r1);
    for (; r2 && numberKey(r2) < key; r2 = r2->next) drop(r2, bitB);
    // Another insertion code of the same number: that number's residues
    // go until the equal key or the next number.
    if (r2 && r2->number == r1->number && r2->ins != r1->ins && std::isalpha(static_cast<unsigned char>(r2->ins)))
      for (; r2 && r2->number == r1->number && numberKey(r2) != key; r2 = r2->next) drop(r2, bitB);
    if (r2 && numberKey(r2) == key) {
      if (!inSlot(r2, bitB)) drop(r1, bitA);
      r2 = r2->next;
    } else {
      drop(r1, bitA);
    }
  }
  dropFrom(r2, bitB);
}

// A sequence to align for molecule ml of the slot: a residue or atom slot
// gives the letters from its first selected residue to its last one
// (offset: the first's index); an object or molecule slot gives the
// linked sequence, made when absent (offset 0, *linked the record).
// False when no letter is found.
bool sequenceOf(S_ML* ml, int slot, std::string* text, int* offset, S_VASE** linked) {
  const uint32_t bit = slotBit(slot);
  text->clear();
  *offset = 0;
  *linked = nullptr;
  const int level = sh->slotLevel[slot];
  if (level == LEVEL_OBJECT || level == LEVEL_MOLECULE) {
    if (!ml->seq && !mkmlse(ml, 0, nullptr)) return false;
    if (!ml->seq || !ml->seq->se || ml->seq->length < 1) return false;
    *linked = ml->seq;
    text->assign(ml->seq->se, static_cast<size_t>(ml->seq->length));
    return true;
  }
  S_RE *first = nullptr, *last = nullptr;
  for (S_RE* re = ml->firstRes; re; re = re->next)
    if (re->tmpIndex >= 0 && inSlot(re, bit)) {
      if (!first) first = re;
      last = re;
    }
  if (!first) return false;
  for (S_RE* re = first;; re = re->next) {
    if (re->tmpIndex >= 0) *text += letterOf(re);
    if (re == last) break;
  }
  *offset = first->tmpIndex;
  return true;
}

// A new alignment of the two molecules' sequences, then sync_alre along
// it; its result block stays reserved in the scratch area.
int alignNew(S_ML* m1, S_ML* m2, int slotA, int slotB) {
  std::string t1, t2;
  int off1 = 0, off2 = 0;
  S_VASE *s1 = nullptr, *s2 = nullptr;
  if (!sequenceOf(m1, slotA, &t1, &off1, &s1)) return wrer("[1596] no sequence can be made based on the 1st selection");
  if (!sequenceOf(m2, slotB, &t2, &off2, &s2)) return wrer("[1597] no sequence can be made based on the 2nd selection");
  if (sh->ncmmt < 1 || !sh->cmmt[0]) return wrer("[1598] compMatrix is not loaded. command skipped");
  int** block = nullptr;
  int width = 0;
  float score = 0;
  if (!alignTexts(t1.c_str(), static_cast<int>(t1.size()), s1, t2.c_str(), static_cast<int>(t2.size()), s2, &block,
                  &width, &score))
    return 0;
  return sync_alre(m1, m2, block[0], block[1], off1, off2, slotA, slotB, width);
}

// Step auto: molecules linked to one alignment follow its columns, the
// others pair by number with the next molecule of the second object.
int autoMode(S_OB* obA, S_OB* obB, int slotA, int slotB) {
  const uint32_t bitA = slotBit(slotA), bitB = slotBit(slotB);
  const std::vector<S_ML*> second = selectedMolecules(obB, bitB);
  size_t next = 0;
  for (S_ML* m1 : selectedMolecules(obA, bitA)) {
    if (!m1->ali) {
      if (next < second.size()) pairByNumber(m1, second[next++], bitA, bitB);
      continue;
    }
    S_ML* m2 = nullptr;
    for (S_ML* c : second)
      if (c->ali == m1->ali) {
        m2 = c;
        break;
      }
    if (!m2) continue;
    numberResidues(m1, bitA);
    numberResidues(m2, bitB);
    if (!syncThrough(m1->ali, m1, m2, slotA, slotB)) return 0;
  }
  return 1;
}

// Sequence mode: molecule pairs in order, each along an alignment.
int alignMode(const std::vector<S_ML*>& first, const std::vector<S_ML*>& second, S_VAAL** alignments, int slotA,
              int slotB) {
  const uint32_t bitA = slotBit(slotA), bitB = slotBit(slotB);
  int given = 0;
  for (size_t k = 0; k < first.size(); k++) {
    if (k >= second.size()) {
      if (settingOn("l_warn")) wrwarn(" Warning>[1593] number of molecules in   align   mode are not equal. Skipping\n");
      return 1;
    }
    S_ML *m1 = first[k], *m2 = second[k];
    const int n1 = numberResidues(m1, bitA), n2 = numberResidues(m2, bitB);
    if (!n1 && !n2) continue;
    S_VAAL* external = alignments ? alignments[given] : nullptr;
    if (external) {
      given++;
      if (!m1->seq || !m2->seq) return wrer("[1594] external alignment needs sequences, linked to molecules");
      if (!syncThrough(external, m1, m2, slotA, slotB)) return 0;
    } else if (m1->seq && m2->seq && m1->ali && m1->ali == m2->ali) {
      if (!syncThrough(m1->ali, m1, m2, slotA, slotB)) return 0;
    } else if (!alignNew(m1, m2, slotA, slotB)) {
      return 0;
    }
  }
  if (!fnNextAtom(nullptr, slotA) || !fnNextAtom(nullptr, slotB))
    return wrer("[1599] specified selections cannot be aligned");
  return 1;
}

// Number mode: molecule pairs in order, residues by number.
int numberMode(const std::vector<S_ML*>& first, const std::vector<S_ML*>& second, int slotA, int slotB) {
  const uint32_t bitA = slotBit(slotA), bitB = slotBit(slotB);
  for (size_t k = 0; k < first.size() && k < second.size(); k++) pairByNumber(first[k], second[k], bitA, bitB);
  if (!fnNextAtom(nullptr, slotA) || !fnNextAtom(nullptr, slotB))
    return wrer("[1591] in default mode: no residues with equal IDs found. Residue equivalence can not be "
                "established, try the 'align' option");
  if (first.size() != second.size() && settingOn("l_warn"))
    wrwarn(" Warning> [167] number of selected molecules was not equal (%d and %d)\n", static_cast<int>(first.size()),
           static_cast<int>(second.size()));
  return 1;
}

// " Info> name " and the letters of the residues left in the slot, at
// most 60 and a '.' for more.
void showKept(const S_ML* ml, uint32_t bit) {
  std::string line;
  int n = 0;
  for (const S_RE* re = ml->firstRes; re && n <= 60; re = re->next)
    if (inSlot(re, bit)) line += n++ < 60 ? letterOf(re) : '.';
  wrou(" Info> %-6s %s\n", ml->name, line.c_str());
}

}  // namespace align2sel

bool similarResidueCodes(char a, char b) {
  if (a == b) return true;
  for (const char* g : {"DN", "BN", "BD", "EQ", "EZ", "QZ", "FY"})
    if (a && b && std::strchr(g, a) && std::strchr(g, b)) return true;
  return false;
}

int sync_alre(S_ML* m1, S_ML* m2, const int* map1, const int* map2, int offset1, int offset2, int slotA, int slotB,
              int width) {
  using namespace align2sel;
  const uint32_t bitA = slotBit(slotA), bitB = slotBit(slotB);
  S_RE* r1 = m1->firstRes;
  S_RE* r2 = m2->firstRes;
  for (int c = 0; c < width && r1 && r2; c++) {
    if (map1[c] < 0 || map2[c] < 0) continue;
    const long long p1 = static_cast<long long>(map1[c]) + offset1, p2 = static_cast<long long>(map2[c]) + offset2;
    for (; r1 && r1->tmpIndex < p1; r1 = r1->next) drop(r1, bitA);
    if (!r1 || r1->tmpIndex != p1) continue;
    for (; r2 && r2->tmpIndex < p2; r2 = r2->next) drop(r2, bitB);
    if (!r2 || r2->tmpIndex != p2) continue;
    if (!inSlot(r1, bitA)) drop(r2, bitB);
    if (!inSlot(r2, bitB)) drop(r1, bitA);
    r1 = r1->next;
    r2 = r2->next;
  }
  dropFrom(r1, bitA);
  dropFrom(r2, bitB);
  if (settingOn("l_info")) {
    showKept(m1, bitA);
    showKept(m2, bitB);
  }
  return 1;
}

int vkAlign2selections(int slotA, int slotB, void** out1, void** out2, S_VAAL** alignments,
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
    const int nA = countAtoms(obA, bitA), nB = countAtoms(obB, bitB);
    if (!nA || !nB) return wrer("[1587] empty selection(s)");
    if (nA != nB) return wrer("[1588] number of atoms (%d and %d) in   exact   mode must be equal", nA, nB);
    return 1;
  }
  if (flags & A2S_AUTO) return autoMode(obA, obB, slotA, slotB);
  const std::vector<S_ML*> first = selectedMolecules(obA, bitA), second = selectedMolecules(obB, bitB);
  if (first.empty() || second.empty()) return wrer("[1589] empty selection(s)");
  if (!(flags & A2S_NUMBER)) return alignMode(first, second, alignments, slotA, slotB);
  return numberMode(first, second, slotA, slotB);
}

int alignTexts(const char* t1, int n1, const S_VASE* s1, const char* t2, int n2, const S_VASE* s2, int*** block,
               int* width, float* score) {
  if (n1 < 1 || n2 < 1 || sh->ncmmt < 1 || !sh->cmmt[0]) return 0;
  std::vector<char> c1(static_cast<size_t>(n1) + 1, 0), c2(static_cast<size_t>(n2) + 1, 0);
  const std::string a(t1, static_cast<size_t>(n1)), b(t2, static_cast<size_t>(n2));
  futrse(a.c_str(), c1.data());
  futrse(b.c_str(), c2.data());
  std::vector<float> g1(static_cast<size_t>(n1) + 1), g2(static_cast<size_t>(n2) + 1),
      weights(static_cast<size_t>(n1) + 1, 1.0f);
  pdgpoe(nullptr, g1.data(), n1 + 1, s1);
  pdgpoe(nullptr, g2.data(), n2 + 1, s2);
  float* rows[CM_LETTERS];
  for (int k = 0; k < CM_LETTERS; k++) rows[k] = sh->cmmt[0]->m[k];
  if (!NW_alsese(c1.data(), c2.data(), n1, n2, rows, g1.data(), gapExtensionPenalty(), g2.data(), block, width,
                 weights.data()))
    return 0;
  // Keep the block: the caller may take scratch space before it is done.
  char* end = reinterpret_cast<char*>(*block) + 16 + 8 * static_cast<long long>(*width);
  if (end > sh->scratchTop) sh->scratchTop = end;
  *score = weights[0];
  return 1;
}
