// The chemical text functions: Smiles of selected atoms, chemicals and
// reactions under option keywords, Formula of chemicals, and Ring (atoms
// in one ring, variables in rings, the rings of one chemical).
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/atomrings.h"
#include "chem/shell/chemfromatoms.h"  // smiles_from_as
#include "chem/shell/chemhandles.h"    // chemical_get_formula
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"  // isKeywordOf
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"
#include "engine/functions/science/chemtext.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"  // takeVarSlot
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"

// Answers calls of Smiles, Formula and Ring by matching the argument list against gefuar patterns
// in a fixed order and passing the first match to a helper. Option words are folded into one bit
// mask before a helper runs, so a bad word stops the call before a result is made. Helpers build
// their whole result in a scratch array and set the word's type and value last, which leaves the
// word untouched on failure. Ring also depends on the shell's current object and on a spare
// variable selection slot.
int chemical_nof_atom_str(ChemicalData* chemical, const char* text) {
  return chemical && text ? chemical->atomCount(text) : 0;
}

namespace fchemtext {

const char kSmilesSyntax[] =
    "Syntax:\n  Smiles( <as> )\n  Smiles( <X_chem> [unique] [topology] [cistrans] [cartesian] [simple] )\n  "
    "Smiles( <R_reaction> [unique] )\n";
const char kFormulaSyntax[] = "Syntax:\n Formula( <chem> ) => <s_formula>\n ";
const char kRingSyntax[] =
    "Syntax:\n Ring( <as> ) => <l_areInOneRing>\n Ring( <vs> ) => <vs_inOneRing>\n Ring( <chem_1> [simple] ) => "
    "<chemArrayRings> # SSSR with opt. simple\n";

// Bits 0x400, 0x100 and 0x4; the keywords add to these, clear one of them or replace the whole
// mask.
const unsigned kDefaultSmiles = 0x504;

// Passes on the result of wrer, so a handler can report and leave in one statement.
int illegalSmiles() { return wrer(" Illegal syntax: %s", kSmilesSyntax); }
int ringWrong() { return wrer("[1668] wrong arguments. %s", kRingSyntax); }

// A null array, a null item table or a negative size all count as 0, so loops bounded by this
// never touch pt.
int itemCount(const S_VAPTAY* p) { return p && p->pt && p->size > 0 ? p->size : 0; }

// The option word after the keywords, left to right; false at a word that
// is no option.
bool smilesOptions(const S_CMWD* words, unsigned* options) {
  // With no option words the loop is skipped and the result is 0x504.
  unsigned o = kDefaultSmiles;
  for (const S_CMWD* k = words; k; k = k->next) {
    // Order matters, because "key" and "unique" assign the mask while the others change single
    // bits. "topology unique" ends as 6 and loses 0x8, whereas "unique topology" gives 6 | 0x8 =
    // 0xE. Likewise "simple" alone turns 0x504 into 0x500, and "unique simple" leaves 2.
    if (isKeywordOf(k, "modify")) o |= 0x1000;
    else if (isKeywordOf(k, "cistrans full")) o |= 0x100;
    else if (isKeywordOf(k, "key")) o = 0x100006;
    else if (isKeywordOf(k, "topology")) o |= 0x8;
    else if (isKeywordOf(k, "cartesian")) o |= 0x20000;
    else if (isKeywordOf(k, "simple")) o &= ~0x4u;
    else if (isKeywordOf(k, "unique")) o = 6;
    else return false;
  }
  *options = o;
  return true;
}

// The texts as a new scratch string array on the word.
int textsResult(S_CMWD* w, const std::vector<KivString>& texts) {
  S_VASTAY* r = mkbfstay(static_cast<int>(texts.size()));
  if (!r) return 0;
  // Each entry gets its own copy, because the KivString texts belong to the caller's vector and
  // end with it. A null text is stored as an empty string.
  for (size_t i = 0; i < texts.size(); i++)
    if (!(r->pt[i] = bstrdup(texts[i].isNull() ? "" : texts[i].c_str()))) return 0;
  w->type = WD_SARRAYCONST;
  w->value = r;
  return 1;
}

// The atoms are named by the mask bit of their selection slot; sel serves just to find the slot
// number. A null text from smiles_from_as makes the call fail without setting a result.
int selectedSmiles(S_CMWD* w, const S_VASLAT* sel, unsigned options) {
  char* text = smiles_from_as(1u << fnSlotOf(sel), nullptr, true, options, 0);
  return text ? fnStringResult(w, text) : 0;
}

int chemicalSmiles(S_CMWD* w, const S_VAPTAY* p, unsigned options) {
  std::vector<KivString> texts(static_cast<size_t>(itemCount(p)));
  // A null chemical keeps its default text, so the result has the length and positions of the
  // input array.
  for (size_t i = 0; i < texts.size(); i++) {
    const ChemicalData* c = static_cast<const ChemicalData*>(p->pt[i]);
    if (c) texts[i] = c->smiles(options, -1);
  }
  return textsResult(w, texts);
}

int reactionSmiles(S_CMWD* w, const S_VAPTAY* p, unsigned options) {
  std::vector<KivString> texts(static_cast<size_t>(itemCount(p)));
  for (size_t i = 0; i < texts.size(); i++) {
    const Reaction* r = static_cast<const Reaction*>(p->pt[i]);
    if (r) texts[i] = r->smiles(options);
  }
  return textsResult(w, texts);
}

// A chemical parray sharing the rings.
int ringsResult(S_CMWD* w, const GVector<Chemical>& rings) {
  // The array is typed PT_MOL even when it holds no rings, so an empty answer is still a chemical
  // array.
  S_VAPTAY* p = mkbfptay(rings.size(), PT_MOL);
  if (!p) return 0;
  for (int i = 0; i < rings.size(); i++) {
    ChemicalData* d = rings[i].data();
    // The array needs a reference of its own, since the handles in rings give theirs up when that
    // vector is destroyed. Without it the entries would point to freed chemicals.
    if (d) d->refCount++;
    p->pt[i] = d;
  }
  w->type = WD_PARRAYCONST;
  w->code = PT_MOL;
  w->value = p;
  return 1;
}

int chemicalRings(S_CMWD* w, const S_VAPTAY* p, bool simple) {
  // Any count but one is refused with two messages: an array of 3 first reports that it can not
  // process 3 chemicals, then the syntax follows.
  const int n = itemCount(p);
  if (n != 1) {
    wrer(" can not process %d chemicals. Select ONE.", n);
    return ringWrong();
  }
  ChemicalData* c = static_cast<ChemicalData*>(p->pt[0]);
  // A null entry is no error here; it answers with an empty ring array.
  if (!c) return ringsResult(w, GVector<Chemical>());
  return ringsResult(w, simple ? c->getSSSR() : c->getRingSystemChemical());
}

// The selected variables of the current object whose atom, its tree
// parent and that atom's parent lie in one ring.
int variablesInRings(S_CMWD* w, const S_VASLVA* sel) {
  const uint32_t from = slotBit(fnSlotOf(sel));
  const int d = takeVarSlot();
  if (d < 0) return 0;
  // The slot is cleared before marking, so that bits of an earlier use do not join the result.
  zcslva(d);
  const uint32_t to = slotBit(d);
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    S_VK* v = a->vk;
    // A variable passes if one of its three masks carries the input bit; the costlier ring test is
    // left for those that do.
    if (!v || !((v->tMask | v->aMask | v->bMask) & from)) continue;
    S_AT* b = v->parent;
    // Atoms at the top of the tree have no parent or no grandparent and so cannot supply the three
    // atoms the test needs; they are skipped below.
    S_AT* c = b && b->vk ? b->vk->parent : nullptr;
    if (!b || !c || !atomsAreInTheSameRing(a, b, c)) continue;
    // The new bit goes just into the masks that had the input bit, so a variable selected through
    // tMask alone stays selected through tMask alone.
    for (uint32_t* m : {&v->tMask, &v->aMask, &v->bMask})
      if (*m & from) *m |= to;
  }
  if (!fnVarSelectionResult(w, d)) return ringWrong();
  return 1;
}

}  // namespace fchemtext

int f_sMILES(S_CMWD* w) {
  using namespace fchemtext;
  S_VASLAT* sel = nullptr;
  void* p = nullptr;
  S_CMWD* words = nullptr;
  unsigned options = 0;
  // Words after the first argument arrive as a list in words. Once a pattern has matched, a bad
  // option ends the call and the other patterns are not tried.
  if (gefuar(0, "s(a..)", &sel, &words))
    return smilesOptions(words, &options) ? selectedSmiles(w, sel, options) : illegalSmiles();
  if (gefuar(0, "S(X..)", &p, &words))
    return smilesOptions(words, &options) ? chemicalSmiles(w, static_cast<S_VAPTAY*>(p), options) : illegalSmiles();
  if (gefuar(0, "S(R..)", &p, &words))
    return smilesOptions(words, &options) ? reactionSmiles(w, static_cast<S_VAPTAY*>(p), options) : illegalSmiles();
  return illegalSmiles();
}

int f_fORMULA(S_CMWD* w) {
  using namespace fchemtext;
  void* p = nullptr;
  if (gefuar(0, "S(X)", &p)) {
    const S_VAPTAY* chemicals = static_cast<const S_VAPTAY*>(p);
    S_VASTAY* r = mkbfstay(itemCount(chemicals));
    if (r) {
      for (int i = 0; i < itemCount(chemicals); i++)
        r->pt[i] = chemical_get_formula(static_cast<ChemicalData*>(chemicals->pt[i]), true);
      w->type = WD_SARRAYCONST;
      w->value = r;
      return 1;
    }
  }
  return wrer("[1530] wrong arguments in function %s. %s", "Formula", kFormulaSyntax);
}

int f_rING(S_CMWD* w) {
  using namespace fchemtext;
  S_VASLAT* atoms = nullptr;
  S_VASLVA* vars = nullptr;
  void* p = nullptr;
  S_CMWD* key = nullptr;
  if (gefuar(0, "l(a)", &atoms)) {
    // The answer is stored both as integer and as real, so both fields agree.
    w->code = atomsAreInTheSameRing(fnSlotOf(atoms)) ? 1 : 0;
    w->real = static_cast<double>(w->code);
    return 1;
  }
  // The search walks the atoms of the current object, so this form is tried just when there is one
  // and its type is 0. Otherwise the call goes on to the chemical patterns.
  if (sh->cuob && sh->cuob->type == 0 && gefuar(0, "v(v)", &vars)) return variablesInRings(w, vars);
  if (gefuar(0, "X(X)", &p)) return chemicalRings(w, static_cast<S_VAPTAY*>(p), false);
  if (gefuar(0, "X(X{simple})", &p, &key)) return chemicalRings(w, static_cast<S_VAPTAY*>(p), true);
  return ringWrong();
}
