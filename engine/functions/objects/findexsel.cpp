// Index on selections, alignments, sequences and slides: the running
// residue number of each selected atom, the alignment columns of selected
// residues, the numbers of selected variables, the selected sequences of
// an alignment, the positions a sequence site covers and the number of a
// slide by name.
#include <vector>

#include "base/values/kivstring.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/asite.h"
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/vksequence.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/interp_pending.h"  // slideItemName
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

int indexWrongArguments();

namespace findexsel {

const unsigned kSequenceSelected = 0x10;

int positionsResult(S_CMWD* w, const std::vector<int>& v) {
  S_VAIIAY* r = fnIntArray(v);
  if (!r) return indexWrongArguments();
  w->value = r;
  return 1;
}

void emptyWarning(const char* text) {
  if (settingOn("l_warn")) wrwarn("%s", text);
}

// Atoms: 1 for the first selected atom's residue, one more at each change
// of residue along the selected atoms.
int residueNumbers(S_CMWD* w, int slot) {
  std::vector<int> out;
  const S_RE* previous = nullptr;
  int n = 0;
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot)) {
    if (a->re != previous) n++;
    previous = a->re;
    out.push_back(n);
  }
  if (out.empty()) emptyWarning(" Warning> [1612] empty selection\n");
  return positionsResult(w, out);
}

int sequenceRow(const S_VAAL* al, const S_VASE* q) {
  for (int i = 0; al->se && i < al->nseq; i++)
    if (al->se[i] == q) return i;
  return -1;
}

// The columns of one molecule's selected residues along its alignment.
int moleculeColumns(const S_ML* ml, unsigned bit, std::vector<int>* out) {
  const S_VAAL* al = ml->ali;
  const int row = sequenceRow(al, ml->seq);
  if (row < 0) return wrer("[1613] vek-absurd: sequence not in the alignment");
  const S_RE* re = ml->firstRes;
  int r = 0;
  for (int c = 1; c <= al->length; c++) {
    const int at = al->al && al->al[row] ? al->al[row][c - 1] : -1;
    if (at < 0) continue;
    if (at != r) return wrer("[1614] bad alignment %s", al->name);
    if (!re) return wrer("[1615] bad linked alignment %s", al->name);
    if (re->selMask & bit) out->push_back(c);
    re = re->next;
    r++;
  }
  if (re && re->ml == ml) return wrer("[1616] bad alignment %s", al->name);
  return 1;
}

int alignmentColumns(S_CMWD* w, int slot) {
  const unsigned bit = slotBit(slot);
  int linked = 0, unlinked = 0;
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    for (S_ML* ml = o->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      if (!ml->seq || !ml->ali) {
        unlinked++;
        continue;
      }
      for (S_RE* re = ml->firstRes; re; re = re->next)
        if (re->selMask & bit) linked++;
    }
  }
  if (settingOn("l_warn") && (unlinked > 0 || linked == 0)) {
    if (linked > 0)
      wrwarn(" Warning> [1612] a fraction of selected residues in %d molecules had no linked alignments\n", unlinked);
    else
      wrwarn(" Warning> [1612] empty selection or no alignment linked to selected residues\n");
  }
  std::vector<int> out;
  out.reserve(static_cast<size_t>(linked));
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    for (S_ML* ml = o->firstMol; ml; ml = ml->next)
      if ((ml->selMask & bit) && ml->seq && ml->ali && !moleculeColumns(ml, bit, &out)) return 0;
  }
  return positionsResult(w, out);
}

}  // namespace findexsel

int indexSelection(S_CMWD* w, long long* s) {  // "I(a)"
  const int slot = fnSlotOf(fnSlotPointer<const S_VASLAT*>(s[0]));
  const int level = slot > 0 && slot < 32 ? sh->slotLevel[slot] : 0;
  if (level == 4) return findexsel::residueNumbers(w, slot);
  if (level == 3) return findexsel::alignmentColumns(w, slot);
  return wrer("[1611] wrong selection level. Use: Index(rs_)");
}

int indexSelectedSequences(S_CMWD* w, long long* s) {  // "I(Ac)" with "selection"
  const S_VAAL* al = fnSlotPointer<const S_VAAL*>(s[0]);
  std::vector<int> out;
  for (int i = 0; al->se && i < al->nseq; i++)
    if (al->se[i] && (al->se[i]->flags & findexsel::kSequenceSelected)) out.push_back(i + 1);
  return findexsel::positionsResult(w, out);
}

// The first slide named exactly so, from 1; 0 for none or an empty name.
int indexSlide(S_CMWD* w, long long* s) {  // "i(Ws)"
  const S_VAPTAY* p = fnSlotPointer<const S_VAPTAY*>(s[0]);
  const KivString name(fnSlotPointer<const char*>(s[1]) ? fnSlotPointer<const char*>(s[1]) : "");
  int n = 0;
  for (int i = 0; !name.isEmpty() && p->pt && i < p->size && !n; i++)
    if (p->pt[i] && slideItemName(p->pt[i]).equals(name)) n = i + 1;
  w->code = n;
  w->real = n;
  return 1;
}

// The positions, from 1, that site i of the sequence covers between its
// first and last point.
int indexSitePositions(S_CMWD* w, const S_VASE* q, int i) {
  Sequence sequence;
  if (!q || !VekSequence::fromVASE(&sequence, q, VekSequence::ForStorage) || i < 1 || i > sequence.sites.size() ||
      !sequence.sites[i - 1] || sequence.sites[i - 1]->nData() == 0)
    return wrer("[3997] site %d not found in sequence %s", i, q ? q->name : "");
  const ASite& site = *sequence.sites[i - 1];
  std::vector<int> out;
  for (int p = site.firstPoint(); p <= site.lastPoint(); p++)
    if (site.contains(p)) out.push_back(p + 1);
  return findexsel::positionsResult(w, out);
}

int indexSiteOf(S_CMWD* w, long long* s) {  // "I(cCi)" with "site"
  return indexSitePositions(w, fnSlotPointer<const S_VASE*>(s[1]), static_cast<int>(s[2]));
}

int indexSiteAfter(S_CMWD* w, long long* s) {  // "I(Cci)" with "site"
  return indexSitePositions(w, fnSlotPointer<const S_VASE*>(s[0]), static_cast<int>(s[2]));
}

// The numbers of the selected variables of each full internal-coordinate
// object: 3k + 1 the torsion, 3k + 2 the bond angle, 3k + 3 the bond
// length of its k-th atom (from 0), counted again in every object.
int indexSelectedVariables(S_CMWD* w, long long* s) {  // "I(v)"
  const int slot = fnSlotOf(fnSlotPointer<const S_VASLVA*>(s[0]));
  const uint32_t bit = slotBit(slot);
  std::vector<int> out;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0) continue;
    int k = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, k++) {
      const S_VK* v = a->vk;
      if (!v) continue;
      if (v->tMask & bit) out.push_back(3 * k + 1);
      if (v->aMask & bit) out.push_back(3 * k + 2);
      if (v->bMask & bit) out.push_back(3 * k + 3);
    }
  }
  if (out.empty()) findexsel::emptyWarning(" Warning> [1612] empty selection\n");
  return findexsel::positionsResult(w, out);
}
