// Parray and Chemical: one handler makes parrays of typed items from its
// arguments. Built here are the chemicals of selected atoms and the forms
// that need no chemistry, sequences or object copies: n default items of a
// kind, one real vector per matrix row, one bit set or integer vector per
// text. The other forms keep their
// place in the order of trials and answer "not supported", so a call never
// falls through to a later form or to the wrong-arguments report.
#include <cstring>
#include <sstream>

#include "base/values/kivbitset.h"
#include "base/values/numvector.h"
#include "base/values/numvectortext.h"
#include "chem/model/chemdata.h"
#include "chem/shell/chemfromatoms.h"  // chemical_from_as, chemical_from_as_multy
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"  // sh
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"  // vkRenew
#include "tables/shell/pitem.h"

namespace fparray {

const char* const kSyntax =
    "Syntax:\n"
    "  Chemical( <s|S> [smiles|mol|reaction] ) => <X>\n"
    "  Chemical( <ms> [exact (3D) [label]] [hydrogen] [object] [unique] [pharmacophore] )\n"
    "  Parray( <M> ) => <P_vec> # eg add column t Parray(Matrix(10)); set property plot t.A\n"
    "  Parray( <seq> ) => <P_seq_1>\n"
    "  Parray(sequence <rs>) => <seq-with-loops[1]>\n"
    "  Parray(sequence [<S_seqs>]) => <P_seqs> # use Sequence( <S_seqs> ) instead\n"
    "  Parray(object [<os> [stack]] ) => <P> # see also: load object <T.Pob>\n"
    "  Parray(object|sequence|sarray|iarray|rarray|grob <i_nRows>) => <P_empty_n> # use P[i]=<vek_shell_ob> to "
    "fill it\n"
    "  Parray(logical <S_data[n]>) => <bitvecArr[n]> # takes bin (lower bits first) and hex (upper bits first) "
    "formats, example: Parray(logical {\"0101L\",\"BC3\"})\n"
    "  Parray(iarray <S_data[n]>) => <ivecArr[n]>\n";

int wrongArguments() { return wrer("[4026] wrong arguments. %s", kSyntax); }

// The parray as the call's result; the word carries its item kind.
int place(S_CMWD* w, S_VAPTAY* p) {
  w->type = WD_PARRAYCONST;
  w->code = p->itemKind;
  w->value = p;
  return 1;
}

int itemCount(long long slot) {
  const S_VAPTAY* p = fnSlotPointer<const S_VAPTAY*>(slot);
  return p && p->pt && p->size > 0 ? p->size : 0;
}

// Extra conditions of the forms not built here, on their out-arguments.
bool anyArguments(const long long*) { return true; }
bool bothSingle(const long long* s) { return itemCount(s[0]) == 1 && itemCount(s[1]) == 1; }
bool firstFilled(const long long* s) { return itemCount(s[0]) > 0; }
bool secondFilled(const long long* s) { return itemCount(s[1]) > 0; }

struct S_LATERFORM {
  S_FNLINE line;
  bool (*holds)(const long long* slots);
};

// The chemistry, sequence and object forms that come before the built
// ones, in the order they are tried.
const S_LATERFORM kChemistryForms[] = {
    {{"X()", -1, nullptr}, anyArguments},
    {{"X(i)", -1, nullptr}, anyArguments},
    {{"X(s)", -1, nullptr}, anyArguments},
    {{"X(sc)", 1, "mol reaction smiles"}, anyArguments},
    {{"X(a{split}{frame})", -1, nullptr}, anyArguments},
    {{"X(XX{link}{frame})", -1, nullptr}, bothSingle},
    {{"X(Ri)", -1, nullptr}, anyArguments},
    {{"X(S)", -1, nullptr}, anyArguments},
    {{"X(Sc)", 1, "mol smiles"}, anyArguments},
};

// The forms after the chemicals of selected atoms.
const S_LATERFORM kLaterChemistryForms[] = {
    {{"X(X)", -1, nullptr}, anyArguments},
    {{"X(Xi{group})", -1, nullptr}, firstFilled},
    {{"X(XI{enumerate})", -1, nullptr}, firstFilled},
    {{"X(Xi{enumerate})", -1, nullptr}, firstFilled},
    {{"X({enumerate}X..)", -1, nullptr}, secondFilled},
    {{"E({sequence}a)", -1, nullptr}, anyArguments},
    {{"E(a{sequence})", -1, nullptr}, anyArguments},
    {{"O({object}a)", -1, nullptr}, anyArguments},
    {{"O(a{object})", -1, nullptr}, anyArguments},
    {{"O({object}ac)", 2, "preview stack"}, anyArguments},
    {{"E({sequence}S)", -1, nullptr}, anyArguments},
};

// 1 when the call is one of the forms; *answer is then what the call gives:
// "not supported", or the wrong-arguments report when the form's condition
// fails (no later form takes such arguments).
int laterForm(const S_LATERFORM* forms, int n, int* answer) {
  long long s[12];
  for (int i = 0; i < n; i++) {
    const S_LATERFORM& f = forms[i];
    if (!tryLineInto({f.line.prototype, -1, nullptr}, s)) continue;
    bool keyword = f.line.keywordSlot < 0 || isKeywordOf(fnSlotPointer<const S_CMWD*>(s[f.line.keywordSlot]),
                                                         f.line.keywords);
    *answer = keyword && f.holds(s) ? notSupported() : wrongArguments();
    return 1;
  }
  return 0;
}

// Chemicals of the selected atoms: the option words set the conversion's
// flags; one chemical per selected molecule, or with object or link one of
// all selected atoms.
int selectedChemicals(S_CMWD* w, const S_VASLAT* selection, const S_CMWD* options) {
  struct Option {
    const char* keyword;
    unsigned long long flag;
    bool flat, single, pharmacophore;
  } const table[] = {
      {"query", CF_QUERY, true, false, false},       {"hydrogen", CF_HYDROGEN, false, false, false},
      {"charge", CF_NOCHARGE, false, false, false},  {"graphic", CF_GRAPHIC, false, false, false},
      {"link", CF_LINK, true, true, false},          {"label", CF_LABEL, false, false, false},
      {"nosort", CF_NOSORT, false, false, false},    {"exact", 0, true, false, false},
      {"pharmacophore", CF_HYDROGEN, true, false, true}, {"unique", CF_UNIQUE, false, false, false},
      {"object", 0, false, true, false},
  };
  unsigned long long flags = 0;
  bool make2D = true, single = false, pharmacophore = false;
  for (const S_CMWD* o = options; o; o = o->next) {
    if (o->type != WD_COMMAND) continue;
    const Option* found = nullptr;
    for (const Option& t : table)
      if (isKeywordOf(o, t.keyword)) found = &t;
    if (!found) {
      if (settingOn("l_warn")) wrwarn(" Warning> skipping unknown option '%s'\n", sh->commandWords[o->code]);
      continue;
    }
    flags |= found->flag;
    make2D = make2D && !found->flat;
    single = single || found->single;
    pharmacophore = pharmacophore || found->pharmacophore;
  }
  const int slot = fnSlotOf(selection);
  S_VAPTAY* p = mkbfptay(0, PT_MOL);
  if (!p) return wrongArguments();
  if (single) {
    Chemical c = chemical_from_as(1u << slot, nullptr, nullptr, nullptr, make2D, pharmacophore, flags);
    ChemicalData* d = c.data();
    void** one = static_cast<void**>(vkRenew(p->pt, sizeof(void*), 1, "pt", "void*", __FILE__, __LINE__));
    if (!one) return 0;
    p->pt = one;
    d->refCount++;
    p->pt[p->size++] = d;
  } else if (chemical_from_as_multy(p, slot, make2D, pharmacophore, flags) < 0) {
    return 0;
  }
  return place(w, p);
}

// Item kind of the keyword of the default-items form, or -1.
int defaultKind(const S_CMWD* keyword) {
  switch (keyword->code) {
    case cm_grob: return PT_GROB;
    case cm_iarray: return PT_IVECTOR;
    case cm_object: return PT_OBJECT;
    case cm_rarray: return PT_RVECTOR;
    case cm_sarray: return PT_SVECTOR;
    case cm_sequence: return PT_SEQUENCE;
    default: return -1;
  }
}

// n default items of the keyword's kind.
int defaultItems(S_CMWD* w, const S_CMWD* keyword, int n) {
  if (n < 0) return wrer("negative array size.");
  int kind = defaultKind(keyword);
  if (kind < 0) return wrer("wrong arguments. %s", kSyntax);
  // Items of a kind whose owning subsystem is not installed cannot be made.
  if (pitem_is_owned_kind(kind) && !pitem_owner(kind)) return notSupported();
  S_VAPTAY* p = mkbfptay(n, kind);
  if (!p) return wrongArguments();
  for (int i = 0; i < n; i++) p->pt[i] = pitem_make_default(kind);
  return place(w, p);
}

// One real vector per row; the matrix's single-precision values widened.
int matrixRows(S_CMWD* w, const S_VAMT* m) {
  int rows = m->mt && m->rows > 0 ? m->rows : 0;
  int cols = m->cols > 0 ? m->cols : 0;
  S_VAPTAY* p = mkbfptay(rows, PT_RVECTOR);
  if (!p) return 0;
  for (int r = 0; r < rows; r++) {
    NumVector<double>* v = new NumVector<double>(cols);
    for (int c = 0; c < cols; c++) v->r(c) = m->mt[r][c];
    p->pt[r] = v;
  }
  return place(w, p);
}

int textCount(const S_VASTAY* a) { return a && a->pt && a->size > 0 ? a->size : 0; }
const char* textAt(const S_VASTAY* a, int i) { return a->pt[i] ? a->pt[i] : ""; }

// One bit set per text: binary digits, lowest bit first, when the text
// ends with "L"; otherwise one hexadecimal number.
int bitSets(S_CMWD* w, const S_VASTAY* texts) {
  int n = textCount(texts);
  S_VAPTAY* p = mkbfptay(n, PT_BITVECTOR);
  if (!p) return wrer("[4095] unable to allocate bitsets\n");
  for (int i = 0; i < n; i++) {
    const char* s = textAt(texts, i);
    size_t len = std::strlen(s);
    KivBitSet* b = new KivBitSet();
    if (len && s[len - 1] == 'L') b->mask(s);
    else b->hex(s);
    p->pt[i] = b;
  }
  return place(w, p);
}

// One integer vector per text, in the text form items are written in. A
// text that is no such vector fails the call rather than giving a vector
// that differs from what it says.
int intVectors(S_CMWD* w, const S_VASTAY* texts) {
  int n = textCount(texts);
  S_VAPTAY* p = mkbfptay(n, PT_IVECTOR);
  if (!p) return wrer("[4095] unable to allocate ivectors\n");
  for (int i = 0; i < n; i++) {
    std::istringstream in(textAt(texts, i));
    NumVector<int> v;
    if (!read(in, v)) return wrer("illegal integer vector # %d: '%s'\n", i + 1, textAt(texts, i));
    p->pt[i] = new NumVector<int>(v);
  }
  return place(w, p);
}

}  // namespace fparray

int f_pARRAY(S_CMWD* w) {
  using namespace fparray;
  int answer = 0;
  if (laterForm(kChemistryForms, sizeof kChemistryForms / sizeof kChemistryForms[0], &answer)) return answer;
  long long s[12];
  if (tryLineInto({"X(a..)", -1, nullptr}, s))
    return selectedChemicals(w, fnSlotPointer<const S_VASLAT*>(s[0]), fnSlotPointer<const S_CMWD*>(s[1]));
  if (laterForm(kLaterChemistryForms, sizeof kLaterChemistryForms / sizeof kLaterChemistryForms[0], &answer))
    return answer;
  if (tryLineInto({"P(ci)", -1, nullptr}, s))
    return defaultItems(w, fnSlotPointer<const S_CMWD*>(s[0]), static_cast<int>(s[1]));
  // All shell sequences or all molecular objects: not kept as items yet.
  if (tryLineInto({"P(c)", -1, nullptr}, s)) return notSupported();
  if (tryLineInto({"B(M)", -1, nullptr}, s)) return matrixRows(w, fnSlotPointer<const S_VAMT*>(s[0]));
  if (tryLineInto({"E(C)", -1, nullptr}, s)) return notSupported();  // sequence items
  if (tryLineInto({"L({logical}S)", -1, nullptr}, s)) return bitSets(w, fnSlotPointer<const S_VASTAY*>(s[1]));
  if (tryLineInto({"N({iarray}S)", -1, nullptr}, s)) return intVectors(w, fnSlotPointer<const S_VASTAY*>(s[1]));
  if (tryLineInto({"G(g)", -1, nullptr}, s)) return notSupported();  // graphics-object copies
  return wrongArguments();
}
