// Label: the label texts of selected residues, atoms and objects, of the
// variables of a variable selection and of a graphics object, the label
// numbers of the selected rows of a table, and the chirality words of
// chemicals and of their atoms.
#include <cstring>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/objects/build/objnames.h"  // tost, apst, blst
#include "engine/objects/grob/stla.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"  // S_ROW_EX

// The residue and atom labels by the label styles belong to the display;
// where it is not linked in, these forms are not supported.
const char* reLabel(const S_RE_* residue) __attribute__((weak));
// A weak function without a definition has a null address, so selectionLabels must test the name
// before calling it. Object labels need neither function.
const char* atLabel(const S_AT_* atom) __attribute__((weak));

namespace flabel {

const char* const kSyntax =
    "Syntax:\n Label( <rs_>|<os_>|<vs_> ) => <S_>\n Label( <g_> ) => <s_>\n Label( <T_> ) => <I_>\n Label( <chem> "
    "chiral ) => <S_>\n # see also String( <as> [simple] ..), Sarray, Name\n";

// These two are tested on the flags of a whole chemical, the next two on the flags of a single
// atom; the two sets must not be mixed.
const unsigned kChiral = 0x2, kRacemic = 0x10;
const unsigned kAtomS = 0x40000, kAtomR = 0x80000;

int wrong() { return wrer("[1498] wrong arguments. %s", kSyntax); }

// Blanks inside the text stay. For two blanks, CA and one blank, a = 2 and b = 3, so the two
// characters from index 2 are kept. Null and all-blank texts give an empty string.
std::string trimmed(const char* text) {
  std::string s = text ? text : "";
  const size_t a = s.find_first_not_of(" \t\n");
  if (a == std::string::npos) return std::string();
  const size_t b = s.find_last_not_of(" \t\n");
  return s.substr(a, b - a + 1);
}

// Copies the texts into scratch memory, so the result does not depend on the caller's vector. Sets
// the word's type as well as its value, and does so only after every copy has succeeded.
int strings(S_CMWD* w, const std::vector<std::string>& texts) {
  S_VASTAY* r = mkbfstay(static_cast<int>(texts.size()));
  if (!r) return 0;
  for (size_t i = 0; i < texts.size(); i++) {
    r->pt[i] = scratchCopy(texts[i].c_str(), texts[i].size());
    if (!r->pt[i]) return wrong();
  }
  w->type = WD_SARRAYCONST;
  w->value = r;
  return 1;
}

// Walks from objects down to the level of the selection and skips a whole branch when its selMask
// lacks the bit. A selected atom is thus found only if its residue, molecule and object carry the
// bit too.
int selectionLabels(S_CMWD* w, int slot) {
  const int level = sh->slotLevel[slot & 31];
  if (level != LEVEL_RESIDUE && level != LEVEL_ATOM && level != LEVEL_OBJECT) return wrong();
  // The label texts are the display's: an engine without it has none.
  if (level == LEVEL_RESIDUE && !reLabel) return notSupported();
  if (level == LEVEL_ATOM && !atLabel) return notSupported();
  const uint32_t bit = slotBit(slot);
  std::vector<std::string> texts;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    if (level == LEVEL_OBJECT) {
      // The length is bounded by the array size because the name may fill origName with no
      // terminating zero.
      texts.emplace_back(ob->origName, strnlen(ob->origName, sizeof ob->origName));
      continue;
    }
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & bit)) continue;
        if (level == LEVEL_RESIDUE) {
          texts.push_back(trimmed(reLabel(re)));
          continue;
        }
        // The atom chain can run on into the next residue, so the loop also stops where a->re
        // changes.
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
          if (a->selMask & bit) texts.push_back(trimmed(atLabel(a)));
      }
    }
  }
  return strings(w, texts);
}

// For each atom the order is torsion, bond angle, bond length, the same order in which
// indexSelectedVariables numbers them. One atom can add up to three labels; atoms without a vk and
// objects of nonzero type add none.
int variableLabels(S_CMWD* w, int vslot) {
  S_OB* first = fsobvasl(vslot);
  if (!first) return wrer("[1497] Label(v) : no variables selected");
  const uint32_t bit = slotBit(vslot);
  std::vector<std::string> texts;
  for (S_OB* ob = first; ob; ob = ob->next) {
    if (ob->type != 0) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!a->vk) continue;
      if (a->vk->tMask & bit) texts.push_back(tost(a, 0));
      if (a->vk->aMask & bit) texts.push_back(apst(a, 0));
      if (a->vk->bMask & bit) texts.push_back(blst(a, 0));
    }
  }
  return strings(w, texts);
}

// The selection number picks one bit of the row masks: 35 % 32 = 3 gives the mask 8. Number 0
// means no selection and takes all rows.
int rowLabels(S_CMWD* w, const S_VATB* t, long selection) {
  const unsigned bit = 1u << (static_cast<unsigned long>(selection) % 32);
  std::vector<int> labels;
  const S_ROW_EX* extras = static_cast<const S_ROW_EX*>(t->rowex);
  for (int r = 0; r < t->nRow; r++) {
    // With a nonzero selection but no mask array no row qualifies, and the result is empty.
    if (selection != 0 && !(t->ms && (static_cast<unsigned>(t->ms[r]) & bit))) continue;
    // A table without row extras still gives one number per row, namely 0.
    labels.push_back(extras ? extras[r].label : 0);
  }
  S_VAIIAY* a = mkbfiiay(static_cast<int>(labels.size()));
  if (!a) return 0;
  for (size_t i = 0; i < labels.size(); i++) a->pt[i] = labels[i];
  w->value = a;
  return 1;
}

// A null chemical and one with neither flag both give an empty text, so texts and chemicals stay
// aligned. If both flags are set, chiral wins.
int chiralWords(S_CMWD* w, const S_VAPTAY* p) {
  std::vector<std::string> texts;
  for (int k = 0; p && p->pt && k < p->size; k++) {
    const ChemicalData* c = static_cast<const ChemicalData*>(p->pt[k]);
    texts.push_back(!c ? "" : (c->flags & kChiral) ? "chiral" : (c->flags & kRacemic) ? "racemic" : "");
  }
  return strings(w, texts);
}

int atomChirality(S_CMWD* w, const S_VAPTAY* p) {
  static const char* const kLabels[4] = {"", "S", "R", "RS"};
  const int n = p && p->pt ? p->size : 0;
  S_VAPTAY* r = mkbfptay(n, 22);
  if (!r) return 0;
  for (int k = 0; k < n; k++) {
    const ChemicalData* c = static_cast<const ChemicalData*>(p->pt[k]);
    KivStringVector labels;
    for (int i = 0; c && i < c->nAtoms(); i++) {
      const unsigned f = c->atom(i).flags;
      // The S bit adds 1 and the R bit adds 2, so the index stays in 0..3: neither gives the empty
      // text, R alone index 2, both together index 3, RS.
      labels.append(KivString(kLabels[((f & kAtomS) ? 1 : 0) + ((f & kAtomR) ? 2 : 0)]));
    }
    // A heap copy is stored because the local vector ends with this pass of the loop. A null
    // chemical leaves an empty vector in its place.
    r->pt[k] = new KivStringVector(labels);
  }
  w->value = r;
  return 1;
}

}  // namespace flabel

// Tries the argument forms in turn; the first that gefuar accepts fills its pointers and decides
// the helper. If none fits, the syntax text is reported.
int f_lABEL(S_CMWD* w) {
  using namespace flabel;
  S_VASLAT* a = nullptr;
  S_VAGROB* g = nullptr;
  S_VASLVA* v = nullptr;
  S_VATB* t = nullptr;
  S_VAPTAY* p = nullptr;
  S_CMWD *k = nullptr, *k2 = nullptr;
  // A table argument carries its row selection in its word.
  const S_CMWD* open = w ? w->next : nullptr;
  // Falls back to 0 when the words are not there, which rowLabels takes as all rows.
  const long selection = open && open->next ? open->next->code : 0;
  // With no objects loaded, vknoob is called and the comma expression yields false, so the forms
  // for graphics objects, tables and chemicals are still tried.
  if (sh->firstObject ? gefuar(0, "S(a)", &a) : (vknoob(), false)) return selectionLabels(w, fnSlotOf(a));
  // A graphics object without a text gives an empty string, not an error.
  if (gefuar(0, "s(g)", &g)) return fnStringResult(w, g->stla && g->stla->text ? g->stla->text : "");
  if (gefuar(0, "S(v)", &v)) return variableLabels(w, fnSlotOf(v));
  if (gefuar(0, "I(T)", &t)) return rowLabels(w, t, selection);
  if (gefuar(0, "S(X{chiral})", &p, &k)) return chiralWords(w, p);
  if (gefuar(0, "t(X{chiral}{atom})", &p, &k, &k2)) return atomChirality(w, p);
  return wrong();
}
