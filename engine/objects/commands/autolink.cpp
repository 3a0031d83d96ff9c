// Automatic linking after structures or sequences are read: every chain
// molecule whose residue letters equal a sequence of the shell is linked to
// the first such sequence, which takes the residues' secondary structure
// when it has none, and to the last alignment that holds it.
#include <cstdio>

#include "engine/objects/commands/autolink.h"
#include "engine/objects/commands/seqsstruct.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/molhelp.h"

namespace {

// A chain candidate: its second residue, or its only one, is an amino acid
// or a nucleotide (a terminal cap in front does not count).
bool chainCandidate(const S_ML* ml) {
  const S_RE* first = ml->firstRes;
  const S_RE* probe = first && first->next ? first->next : first;
  int cls = probe && probe->rety ? probe->rety->classIndex : RETY_UNKNOWN_CLASS;
  return cls == 0 || cls == 2;
}

bool holds(const S_VAAL* al, const S_VASE* se) {
  for (int k = 0; al->se && k < al->nseq; k++)
    if (al->se[k] == se) return true;
  return false;
}

// Links the molecule; false when the secondary structure could not be
// copied for lack of memory (the link stays).
bool linkMolecule(S_OB* ob, S_ML* ml, int mode) {
  if (!ml->seq) {
    for (int i = 0; sh->vase && i < sh->nSequences && !ml->seq; i++) {
      S_VASE* se = &sh->vase[i];
      if (!se->name[0] || !seqFit(se, ml)) continue;
      ml->seq = se;
      if (!(mode & AUTOLINK_NO_SSTRUCTURE) && !copyMolSstructure(se, ml)) return false;
      if (!(mode & AUTOLINK_QUIET)) wrou(" Info> sequence %s autoLinked to a_%s.%s\n", se->name, ob->name, ml->name);
    }
    if (!ml->seq) return true;
  }
  if (ml->ali) return true;
  bool quiet = mode & AUTOLINK_QUIET;
  // Every alignment that holds the sequence is taken in turn: the last wins.
  for (int a = 0; sh->vaal && a < sh->nAlignments; a++) {
    S_VAAL* al = &sh->vaal[a];
    if (!al->name[0] || al->nseq < 1 || !holds(al, ml->seq)) continue;
    ml->ali = al;
    if (!quiet) wrou(" Info> alignment %s autoLinked to a_%s.%s\n", al->name, ob->name, ml->name);
  }
  return true;
}

}  // namespace

int autoLink(void* objects, int mode) {
  if (!sh || !sh->firstObject || sh->nSequences > 10000) return 1;
  S_OB* only = static_cast<S_OB*>(objects);
  for (S_OB* ob = only ? only : sh->firstObject; ob; ob = only ? nullptr : ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (chainCandidate(ml) && !linkMolecule(ob, ml, mode)) return 0;
  return 1;
}

int autoLinkSstructure(void* object) {
  S_OB* ob = static_cast<S_OB*>(object);
  for (S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next)
    if (ml->seq && chainCandidate(ml) && !copyMolSstructure(ml->seq, ml)) return 0;
  return 1;
}
