// Model building's correspondence of a model and a template: which
// template atom stands for a model atom (atmatch), and the residue pairs
// of two molecules along an alignment of their linked sequences
// (vkAlign2mol).
#include <cstring>
#include <initializer_list>  // for the range loops over brace lists

#include "engine/objects/build/buildmodel.h"
#include "engine/objects/build/objnames.h"  // mlst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/align2sel.h"  // sync_alre
#include "engine/sequence/align/alignrec.h"   // alignmentRow
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"

namespace modelalign {

bool is(const char* a, const char* b) { return !std::strncmp(a, b, 4); }

// Names compared as an atom name of the correspondence rules: at most
// four characters.
bool sameName(const S_AT* a, const S_AT* b) { return is(a->name, b->name); }

bool ownMaster(const S_AT* a) { return a->vk && a->vk->phaseBase == a; }

bool hasTree(const S_AT* a) { return a->vk && a->re && a->re->ml && a->re->ml->ob && a->re->ml->ob->type == 0; }

// Atoms compared by name whatever their residues.
bool fixedName(const char* n) {
  for (const char* s : {"ca", "cb", "hn", "ha", "o", "c", "n"})
    if (is(n, s)) return true;
  return false;
}

// Name length up to four characters.
size_t nameLength(const char* n) { return strnlen(n, 4); }

// Residues outside the sequence leave the slot; the others get their
// sequence index in tmpIndex.
void numberResidues(S_ML* ml, uint32_t bit) {
  int n = 0;
  for (S_RE* re = ml->firstRes; re; re = re->next) {
    if (isSequenceResidue(re)) {
      re->tmpIndex = n++;
      continue;
    }
    re->tmpIndex = -1;
    re->selMask &= ~bit;
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) a->selMask &= ~bit;
  }
}

S_AT* firstMarked(const S_ML* ml, uint32_t bit) {
  for (S_RE* re = ml->firstRes; re; re = re->next)
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
      if (a->selMask & bit) return a;
  return nullptr;
}

}  // namespace modelalign

bool atmatch(const S_AT* model, const S_AT* templ) {
  using namespace modelalign;
  if (!model || !templ || !model->re || !templ->re) return false;
  const char* mr = model->re->name;
  const char* tr = templ->re->name;
  const char* mn = model->name;
  const char* tn = templ->name;
  if (is(mr, tr) || fixedName(mn)) return sameName(model, templ);
  // Different residues: the position letters (second letters) decide.
  const char pos = mn[1];
  if (!pos || pos != tn[1]) return false;
  if (pos == 'g' && ((is(mr, "ile") && is(tr, "val")) || (is(mr, "val") && is(tr, "thr")) ||
                     (is(mr, "val") && is(tr, "ile"))))
    return is(mn, "cg1") && is(tn, "cg2");
  if (hasTree(templ)) {
    if (pos == 'g' && is(mr, "thr") && is(tr, "val")) return is(mn, "og1") && is(tn, "cg2");
    // Atoms that start their own torsion stand for each other: the side
    // chain's torsions carry over one by one.
    return ownMaster(model) && ownMaster(templ);
  }
  if (mn[0] != tn[0]) return false;
  if (pos == 'e' && is(mr, "glu") && is(tr, "gln")) return is(mn, "oe2") && is(tn, "oe1");
  if (pos == 'g' && ((is(mr, "ile") && is(tr, "thr")) || (is(mr, "thr") && (is(tr, "ile") || is(tr, "val")))))
    return false;
  if (sameName(model, templ)) return true;
  const size_t ml = nameLength(mn), tl = nameLength(tn);
  return (ml == 2 && tl > 2 && tn[2] == '1') || (ml > 2 && mn[2] == '1' && tl == 2);
}

int vkAlign2mol(S_ML* a, S_ML* b, S_VAAL* alignment, int slotA, int slotB, S_AT** firstA, S_AT** firstB) {
  using namespace modelalign;
  if (firstA) *firstA = nullptr;
  if (firstB) *firstB = nullptr;
  if (!a || !b || !alignment) return wrer("[798] external alignment needs sequences, linked to molecules");
  if (!a->seq || !b->seq) return wrer("[798] external alignment needs sequences, linked to molecules");
  const int ra = alignmentRow(alignment, a->seq), rb = alignmentRow(alignment, b->seq);
  if (ra < 0 || rb < 0)
    return wrer("[799] alignment %s doesn't contain sequence %s", alignment->name, (ra < 0 ? a : b)->seq->name);
  const uint32_t bitA = slotBit(slotA), bitB = slotBit(slotB);
  numberResidues(a, bitA);
  numberResidues(b, bitB);
  // The walk's listing of the residues kept is not part of model building.
  const bool info = settingOn("l_info");
  setSettingLogical("l_info", 0);
  sync_alre(a, b, alignment->al[ra], alignment->al[rb], 0, 0, slotA, slotB, alignment->length);
  setSettingLogical("l_info", info);
  S_AT* fa = firstMarked(a, bitA);
  S_AT* fb = firstMarked(b, bitB);
  if (!fa || !fb) return wrer("[800] specified selections cannot be aligned (molecules %s and %s)", mlst(a), mlst(b));
  if (firstA) *firstA = fa;
  if (firstB) *firstB = fb;
  return 1;
}
