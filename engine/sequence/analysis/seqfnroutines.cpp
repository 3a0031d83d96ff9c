// The gap cost of pairwise scores, the object count, the molecule linked to
// a sequence, the residue at a sequence index and the empty handler of
// Askg.
#include "engine/sequence/analysis/seqfnroutines.h"

#include <algorithm>
#include <cstring>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // isSequenceResidue
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"  // isOperator
#include "engine/shell/vars/vkvars.h"

namespace seqfnroutines {

// The methods that charge a gap by its longer side, with break points.
bool doubleGap() {
  const char* m = settingWord("alignMethod", "ZEGA");
  return !std::strcmp(m, "H-align") || !std::strcmp(m, "Needleman-Wunsch/double-gap");
}

// Entries g[i] past the end count as 0.
double entry(const S_VADBAY* g, int i) { return i < g->size ? g->pt[i] : 0; }

}  // namespace seqfnroutines

double gapCost(int a, int b) {
  using seqfnroutines::entry;
  int type = 0;
  const S_VADBAY* g = static_cast<const S_VADBAY*>(fnimnaValue("gapFunction", &type));
  if (!g || type != WD_RARRAY || !g->pt || g->size < 1) return 0;
  const int n = g->size;
  if (!seqfnroutines::doubleGap()) return entry(g, 0) + (a + b - 3) * entry(g, 1);
  const int e = std::max(a, b) - 2;
  if (n == 1) return g->pt[0];
  if (n == 3) return g->pt[0] + g->pt[1] * std::min<double>(e, g->pt[2] - 1);
  double cost = g->pt[0] + g->pt[1] * e;
  // Even entries from g2 on are break points, odd ones the slopes beyond.
  for (int i = 2; i < n && e + 1 > g->pt[i]; i += 2) cost += (e + 1 - g->pt[i]) * (entry(g, i + 1) - g->pt[i - 1]);
  return cost;
}

int nobj() {
  int n = 0;
  for (const S_OB* ob = sh->firstObject; ob; ob = ob->next) n++;
  return n;
}

S_ML* fnseml(const S_VASE* sequence) {
  if (!sequence) return nullptr;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->seq == sequence) return ml;
  return nullptr;
}

S_ML* lastLinkedMolecule(const S_VASE* sequence, const S_ML* other) {
  S_ML* found = nullptr;
  for (S_OB* ob = sh->firstObject; sequence && ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->seq == sequence && ml != other) found = ml;
  return found;
}

S_RE* rebynum(const S_ML* ml, int k) {
  if (!ml || k < 0) return nullptr;
  int count = 0;
  for (S_RE* re = ml->firstRes; re; re = re->next)
    if (isSequenceResidue(re) && count++ == k) return re;
  return nullptr;
}

int f_aSKG(S_CMWD* w) {
  // The call changes nothing. Its arguments (values by now) and parentheses
  // go and it stands for the success flag: a function word left in place
  // would be called again under the code the dispatcher reset to 0.
  S_CMWD* open = w->next;
  if (isOperator(open, AR_PAREN_OPEN)) {
    S_CMWD* close = open;
    while (close && !isOperator(close, AR_PAREN_CLOSE)) close = close->next;
    if (close) {
      w->next = close->next;
      if (close->next) close->next->prev = w;
    }
  }
  w->type = WD_INTCONST;
  w->code = 1;
  w->real = 1;
  return 1;
}
