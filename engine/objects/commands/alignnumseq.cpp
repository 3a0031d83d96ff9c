// Renumbering by a master sequence: each selected chain takes, through the
// alignment linked to it, the positions of the master opposite its linked
// sequence; residues the master lacks keep the number before them with an
// insertion letter.
#include <cstdint>
#include <vector>

#include "engine/objects/build/objnames.h"
#include "engine/objects/commands/alignnum.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace alignnumseq {

bool sequenceResidue(const S_RE* re) {
  int c = re && re->rety ? re->rety->classIndex : RETY_UNKNOWN_CLASS;
  return c == 0 || c == 2;
}

// A chain: its second residue, or its only one, is a sequence residue.
bool chain(const S_ML* ml) {
  const S_RE* probe = ml->firstRes && ml->firstRes->next ? ml->firstRes->next : ml->firstRes;
  return sequenceResidue(probe);
}

int indexIn(const S_VAAL* al, const S_VASE* se) {
  for (int k = 0; al->se && k < al->nseq; k++)
    if (al->se[k] == se) return k;
  return -1;
}

// The residue index of sequence row in column c (from 0); a missing map
// reads as a gap.
int cell(const S_VAAL* al, int row, int c) { return al->al && al->al[row] ? al->al[row][c] : -1; }

// The link checks of one molecule: false (after the warning when l_warn is
// on) when the molecule's object is to be left alone.
bool linked(const S_ML* ml, const S_VASE* master, int* u, int* v) {
  bool warn = settingOn("l_warn");
  const char* name = mlst(ml);
  if (!ml->ali) {
    if (warn) wrwarn(" Warning> [1045] no alignment linked to %s\n", name);
    return false;
  }
  if (!ml->seq) {
    if (warn)
      wrwarn(" Warning> [1046] no sequence linked to %s. Use: make sequence %s and align it to the sequence of "
             "interest\n", name, name);
    return false;
  }
  *u = indexIn(ml->ali, ml->seq);
  if (*u < 0) {
    if (warn)
      wrwarn(" Warning> [1047]  sequence %s not found in the linked alignment. Link the correct alignment to "
             "molecule %s\n", ml->seq->name, name);
    return false;
  }
  *v = indexIn(ml->ali, master);
  if (*v < 0) {
    if (warn)
      wrwarn(" Warning> [1048]  sequence %s not found in the linked alignment. Link the correct alignment to "
             "molecule %s\n", master->name, name);
    return false;
  }
  return true;
}

// Insertion letters of unmarked residues in a run: A to Z, a to z, again.
char runLetter(int k) {
  k %= 52;
  return static_cast<char>(k < 26 ? 'A' + k : 'a' + k - 26);
}

// Renumbers one linked chain; returns the count of renumbered residues.
int renumber(S_ML* ml, const S_VASE* master, int u, int v, int start) {
  const S_VAAL* A = ml->ali;
  std::vector<S_RE*> residues;
  for (S_RE* re = ml->firstRes; re; re = re->next) residues.push_back(re);
  std::vector<char> marked(residues.size(), 0);
  bool bug = settingOn("l_bug");
  int count = 0;
  size_t r = 0;  // the residue cursor
  int i = 0, w = -1;
  for (int c = 1; c <= A->length; c++) {
    int d = cell(A, u, c - 1);
    if (d == -1) continue;
    int e = cell(A, v, c - 1);
    // Caps and hetero groups in the chain take running numbers.
    while (r < residues.size() && !sequenceResidue(residues[r])) {
      residues[r]->number = static_cast<int16_t>(++w);
      marked[r++] = 1;
    }
    if (d != i) {
      wrer("[1049] bad linked alignment %s [%d,%d]", A->name, u + 1, c);
      continue;
    }
    if (r >= residues.size()) {
      wrer("[1050] bad linked alignment %s at end of %s/*", A->name, mlst(ml));
      continue;
    }
    if (e != -1) {
      S_RE* re = residues[r];
      if (bug) wrou("old=%d new=%d\n", re->number, e);
      re->number = static_cast<int16_t>(start + e + 1);
      re->ins = ' ';
      marked[r] = 1;
      w = re->number;
      count++;
    }
    r++;
    i++;
  }
  // Residues opposite gaps of the master, and those the walk did not
  // reach, follow the last marked residue.
  int n = 0, run = 0;
  for (size_t k = 0; k < residues.size(); k++) {
    if (marked[k]) {
      n = residues[k]->number;
      run = 0;
      continue;
    }
    residues[k]->number = static_cast<int16_t>(n);
    residues[k]->ins = runLetter(run++);
    count++;
  }
  if (settingOn("l_info"))
    wrou(" Info> residues of %s renumbered by sequence '%s' from alignment '%s'\n", mlst(ml), master->name, A->name);
  return count;
}

}  // namespace alignnumseq

int vkAlignNumberSeq(int slot, const S_VASE* master, int start, int* renumbered) {
  if (slot < 0 || sh->slotLevel[slot & 31] != LEVEL_MOLECULE)
    return wrer("[1044] can not renumber. Select molecules linked to alignment");
  uint32_t bit = 1u << (slot & 31);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit) || !alignnumseq::chain(ml)) continue;
      int u = -1, v = -1;
      if (!alignnumseq::linked(ml, master, &u, &v)) break;
      *renumbered += alignnumseq::renumber(ml, master, u, v, start);
    }
  }
  return 1;
}
