// Iarray: integer arrays from sizes, arithmetic steps, reals, texts,
// variants, integer vectors, hashed and hexadecimal texts, mixed-radix
// digits, packed bits, reversed arrays and the selected rows of a table.
// The prototypes are tried in one fixed order; a few forms pass the call
// on when their keyword or count does not fit.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/model/cipranks.h"  // CIP_AROMATIC_HALF, CIP_COUNT_H
#include "chem/shell/chemfromatoms.h"  // chemical_from_as_li
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/objects/build/objnames.h"  // renu
#include "engine/objects/model/confstack.h"  // S_AK, S_CF
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkshell.h"  // sh
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_*
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"

namespace fiarray {

const char* const kIarraySyntax =
    "Syntax:\n Iarray( [<i_n=0> [<i_default=0>]] )\n Iarray( <R|S|I> ) => I\n Iarray( <I> reverse ) => "
    "<I_reverseOrder>\n Iarray( <I> key ) => <I_compress01intoInts>\n Iarray( stack ) => <I_nofVisits> \n Iarray( "
    "<as> ) => <I_atomCodes> \n Iarray( <as> [<s_mol/res1,mol/res2..>] atom ) => <I_numbers_in_1st_sel_obj> # eq "
    "for superimpose in non-seq. order\n Iarray( <as> topology ) => <I_atomSymmetryNumbers> \n Iarray( <rs|ms|os> "
    ") => <I_nAtomsInEachRes|Mol|Obj>\n";

const int kMaxCount = 214748364;

int wrong() { return wrer("[1495] wrong arguments. %s", kIarraySyntax); }

int out(S_CMWD* w, void* record) {
  if (!record) return wrong();
  w->value = record;
  return 1;
}

S_VAIIAY* filled(int n, int v) {
  S_VAIIAY* r = mkbfiiay(n);
  if (!r) return nullptr;
  for (int i = 0; i < n; i++) r->pt[i] = v;
  return r;
}

// from, from + step, ... while the value has not passed `to`; counted in
// 64 bits, and a zero step is refused instead of divided by.
int steps(S_CMWD* w, long from, long to, long step) {
  if (settingOn("l_warn")) wrwarn(" Warning> [DEPRECATED] this function template is deprecated. Use Count().\n");
  if (step == 0) return wrong();
  const long long count = (static_cast<long long>(to) - from) / step + 1;
  if (count > kMaxCount) return wrong();
  if (count < 1) return out(w, mkbfiiay(0));
  S_VAIIAY* r = mkbfiiay(static_cast<int>(count));
  if (!r) return wrong();
  int n = 0;
  for (long long x = from; n < count && (to - x) * step >= 0; x += step) r->pt[n++] = static_cast<int>(x);
  r->size = n;
  return out(w, r);
}

int roundedInt(double v) {
  const double r = std::rint(v);
  if (!(r >= -2147483648.0)) return INT32_MIN;
  if (r > 2147483647.0) return INT32_MAX;
  return static_cast<int>(r);
}

S_VAIIAY* ofReals(const S_VADBAY* a) {
  S_VAIIAY* r = mkbfiiay(a->size);
  if (!r) return nullptr;
  for (int i = 0; i < a->size; i++) r->pt[i] = roundedInt(a->pt[i]);
  return r;
}

int ofTexts(S_CMWD* w, const S_VASTAY* s) {
  S_VAIIAY* r = mkbfiiay(s->size);
  if (!r) return wrong();
  for (int i = 0; i < s->size; i++) {
    const char* t = s->pt[i] ? s->pt[i] : "";
    char* end = nullptr;
    const long v = std::strtol(t, &end, 10);
    if (end == t)
      return wrer("[1493] Iarray(S): element #%d (\"%s\") of the sarray may not be converted to an integer", i + 1, t);
    r->pt[i] = static_cast<int>(v);
  }
  return out(w, r);
}

S_VAIIAY* ofVariants(const S_VAPTAY* p) {
  const int n = p->pt ? p->size : 0;
  S_VAIIAY* r = mkbfiiay(n);
  if (!r) return nullptr;
  for (int i = 0; i < n; i++) {
    const KivVariant* v = static_cast<const KivVariant*>(p->pt[i]);
    r->pt[i] = v ? static_cast<int>(v->toInt()) : 0;
  }
  return r;
}

S_VAIIAY* ofVector(const S_VAPTAY* p) {
  const NumVector<int>* v = static_cast<const NumVector<int>*>(p->pt[0]);
  const int n = v ? v->size() : 0;
  S_VAIIAY* r = mkbfiiay(n);
  if (!r) return nullptr;
  for (int i = 0; i < n; i++) r->pt[i] = (*v)[i];
  return r;
}

S_VAIIAY* hashed(const S_VASTAY* s, int base) {
  S_VAIIAY* r = mkbfiiay(s->size);
  if (!r) return nullptr;
  for (int i = 0; i < s->size; i++) {
    uint32_t h = 0;
    for (const char* c = s->pt[i] ? s->pt[i] : ""; *c; c++)
      h = h * static_cast<uint32_t>(base) + static_cast<uint32_t>(static_cast<int>(static_cast<signed char>(*c)));
    r->pt[i] = static_cast<int>(h);
  }
  return r;
}

int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 55;
  return 0;
}

// Eight characters to a word, from the top nibble down. Every string gets
// the words of the longest one, so that none writes past its share.
S_VAIIAY* hexKeys(const S_VASTAY* s) {
  size_t longest = 0;
  for (int i = 0; i < s->size; i++) longest = std::max(longest, s->pt[i] ? std::strlen(s->pt[i]) : size_t(0));
  const long long words = static_cast<long long>(std::ceil(longest * 0.125));
  if (words * s->size > kMaxCount) return nullptr;
  S_VAIIAY* r = mkbfiiay(static_cast<int>(words * s->size));
  if (!r) return nullptr;
  for (int i = 0; i < s->size; i++) {
    const char* t = s->pt[i] ? s->pt[i] : "";
    for (size_t k = 0; t[k]; k++) {
      uint32_t& word = reinterpret_cast<uint32_t&>(r->pt[i * words + static_cast<long long>(k / 8)]);
      word |= static_cast<uint32_t>(nibble(t[k])) << (28 - 4 * (k % 8));
    }
  }
  return r;
}

// Digits of x for each radix in turn; a zero radix is refused.
int digits(S_CMWD* w, int x, const S_VAIIAY* radices) {
  for (int k = 0; k < radices->size; k++)
    if (radices->pt[k] == 0) return wrong();
  S_VAIIAY* r = mkbfiiay(radices->size);
  if (!r) return wrong();
  long long v = x;
  for (int k = 0; k < radices->size; k++) {
    r->pt[k] = static_cast<int>(v % radices->pt[k]);
    v /= radices->pt[k];
  }
  if (v != 0 && settingOn("l_warn")) wrwarn(" Warning> integer is to big for decomposition\n");
  return out(w, r);
}

S_VAIIAY* packedBits(const S_VAIIAY* a) {
  const int words = a->size > 0 ? (a->size - 1) / 32 + 1 : 1;
  S_VAIIAY* r = mkbfiiay(words);
  if (!r) return nullptr;
  for (int i = 0; i < a->size; i++)
    if (a->pt[i]) r->pt[i / 32] = static_cast<int>(static_cast<uint32_t>(r->pt[i / 32]) | (1u << (i % 32)));
  return r;
}

S_VAIIAY* reversed(const S_VAIIAY* a) {
  S_VAIIAY* r = mkbfiiay(a->size);
  if (!r) return nullptr;
  for (int i = 0; i < a->size; i++) r->pt[i] = a->pt[a->size - 1 - i];
  return r;
}

// 1-based numbers of the rows in the table argument's row selection.
S_VAIIAY* selectedRows(const S_VATB* t, long selection) {
  const unsigned bit = 1u << (static_cast<unsigned long>(selection) % 32);
  int n = 0;
  for (int r = 0; t->ms && r < t->nRow; r++)
    if (static_cast<unsigned>(t->ms[r]) & bit) n++;
  S_VAIIAY* a = mkbfiiay(n);
  if (!a) return nullptr;
  n = 0;
  for (int r = 0; t->ms && r < t->nRow; r++)
    if (static_cast<unsigned>(t->ms[r]) & bit) a->pt[n++] = r + 1;
  return a;
}

// The call word of the first argument, whose integer carries a table's
// row selection.
const S_CMWD* firstArgument(const S_CMWD* w) {
  const S_CMWD* open = w ? w->next : nullptr;
  return open ? open->next : nullptr;
}

// ---- atom selections

int atomsOut(S_CMWD* w, const std::vector<int>& v) {
  S_VAIIAY* r = fnIntArray(v);
  if (!r) return wrong();
  return out(w, r);
}

// Positions, from 1 in chain order, of the marked atoms of the first
// object that has any.
int firstObjectAtoms(S_CMWD* w, int slot) {
  const uint32_t bit = slotBit(slot);
  std::vector<int> v;
  for (S_OB* ob = sh->firstObject; ob && v.empty(); ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    int k = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      ++k;
      if (a->selMask & bit) v.push_back(k);
    }
  }
  return atomsOut(w, v);
}

// A residue number text without a leading "^" and the character after it.
const char* bareNumber(const char* text) {
  if (text && text[0] == '^') return text[1] ? text + 2 : text + 1;
  return text ? text : "";
}

// The positions (from 1) of the marked atoms of the object holding the
// first marked atom whose molecule and residue number a token
// "molecule/residue" of the list names, token after token.
int namedResidueAtoms(S_CMWD* w, int slot, const char* list) {
  const uint32_t bit = slotBit(slot);
  S_OB* object = nullptr;
  for (S_OB* ob = sh->firstObject; ob && !object; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a && !object; a = a->next)
      if (a->selMask & bit) object = ob;
  std::vector<int> v;
  const std::string text = list ? list : "";
  size_t at = 0;
  while (object && at < text.size()) {
    const size_t end = text.find_first_of(" ,", at);
    const std::string token = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    const size_t slash = token.find('/');
    if (slash == std::string::npos) continue;
    const std::string molecule = token.substr(0, slash);
    const std::string residue = bareNumber(token.c_str() + slash + 1);
    int k = 0;
    for (S_AT* a = obFirstAtom(object); a; a = a->next) {
      ++k;
      if (!(a->selMask & bit) || !a->re || !a->re->ml) continue;
      if (molecule == a->re->ml->name && residue == bareNumber(renu(a->re))) v.push_back(k);
    }
  }
  return atomsOut(w, v);
}

// One value per marked atom in object and chain order: the topological
// symmetry number of its atom in the chemical of the marked atoms
// (equivalent atoms share it), 0 for an atom the chemical leaves out.
int topologyNumbers(S_CMWD* w, int slot) {
  const uint32_t bit = slotBit(slot);
  std::vector<int> map;
  S_ATLI atoms;
  Chemical c = chemical_from_as_li(bit, nullptr, nullptr, &map, false, HM_KEEP, &atoms, 0, nullptr, nullptr);
  std::unordered_map<const S_AT*, int> number;
  if (!c.isNull() && c->nAtoms() > 0) {
    c->assignCIP(CIP_AROMATIC_HALF | CIP_COUNT_H, nullptr, 0);
    for (int i = 0; i < c->nAtoms() && i < static_cast<int>(map.size()); i++) {
      const int j = map[i];
      if (j >= 0 && j < static_cast<int>(atoms.size())) number[atoms[j]] = static_cast<int>(c->atom(i).cipRank & 0xffffu);
    }
  }
  std::vector<int> v;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & bit)) continue;
      const auto it = number.find(a);
      v.push_back(it == number.end() ? 0 : it->second);
    }
  }
  return atomsOut(w, v);
}

// One visit count per conformation of the shell's stack, in stack order.
int stackVisits(S_CMWD* w) {
  const S_AK* ak = sh->ak;
  if (!ak || ak->count <= 0 || !ak->data) return wrer("[1494] empty stack: %s", kIarraySyntax);
  S_VAIIAY* r = mkbfiiay(ak->count);
  if (!r) return wrong();
  const long long stride = static_cast<long long>(ak->blocks) * CF_BLOCK;
  for (int k = 0; k < ak->count; k++) {
    const S_CF* conf = reinterpret_cast<const S_CF*>(static_cast<const unsigned char*>(ak->data) + k * stride);
    r->pt[k] = static_cast<uint16_t>(conf->counter1);
  }
  return out(w, r);
}

// By the selection's level: real atoms per object, molecule or residue
// (or residue numbers), or per atom its position or residue number.
int perNode(S_CMWD* w, int slot, bool number) {
  const uint32_t bit = slotBit(slot);
  const int level = sh->slotLevel[slot];
  std::vector<int> v;
  if (level == LEVEL_ATOM) {
    const S_OB* only = nullptr;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      if (!(ob->selMask & bit)) continue;
      int k = 0;
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
        ++k;
        if (!(a->selMask & bit)) continue;
        if (!number && only && only != ob) return wrer("[3653] Iarray(a): more than one object selected");
        only = ob;
        v.push_back(number ? (a->re ? a->re->number : 0) : k);
      }
    }
    return atomsOut(w, v);
  }
  return atomsOut(w, realAtomsPerNode(bit, level, number));
}

}  // namespace fiarray

int f_iARRAY(S_CMWD* w) {
  namespace fi = fiarray;
  int n = 0, v = 0, from = 0, to = 0, step = 0;
  S_CMWD* k = nullptr;
  S_VADBAY* d = nullptr;
  S_VASTAY* s = nullptr;
  S_VAPTAY* p = nullptr;
  S_VAIIAY* ia = nullptr;
  S_VATB* t = nullptr;
  S_VASLAT* sel = nullptr;
  // The argument word carries a table's row selection; taken before the
  // prototypes are tried.
  const S_CMWD* first = fi::firstArgument(w);
  const long selection = first ? first->code : 0;
  if (gefuar(0, "I()")) return fi::out(w, mkbfiiay(0));
  if (gefuar(0, "I(il{logical})", &n, &v, &k)) {
    if (n < 0 || n > fi::kMaxCount) return fi::wrong();
    return fi::out(w, fi::filled(n, v ? 1 : 0));
  }
  if (gefuar(0, "I(i!)", &n, 0, fi::kMaxCount)) return fi::out(w, fi::filled(n, 0));
  if (gefuar(0, "I(i!i)", &n, 0, fi::kMaxCount, &v)) return fi::out(w, fi::filled(n, v));
  if (gefuar(0, "I(iii)", &from, &to, &step)) return fi::steps(w, from, to, step);
  if (gefuar(0, "I(D)", &d)) return fi::out(w, fi::ofReals(d));
  if (gefuar(0, "I(S)", &s)) return fi::ofTexts(w, s);
  if (gefuar(0, "I(q)", &p)) return fi::out(w, fi::ofVariants(p));
  if (gefuar(0, "I(N)", &p) && p->pt && p->size == 1) return fi::out(w, fi::ofVector(p));
  if (gefuar(0, "I(Si)", &s, &v)) return fi::out(w, fi::hashed(s, v));
  if (gefuar(0, "I(Sc)", &s, &k) && k->code == cm_key) return fi::out(w, fi::hexKeys(s));
  if (gefuar(0, "I(I)", &ia)) return fi::out(w, ia);
  if (gefuar(0, "I(iI)", &v, &ia)) return fi::digits(w, v, ia);
  if (gefuar(0, "I(Ic)", &ia, &k) && (k->code == cm_key || k->code == cm_reverse))
    return fi::out(w, k->code == cm_key ? fi::packedBits(ia) : fi::reversed(ia));
  if (gefuar(0, "I(T)", &t)) return fi::out(w, fi::selectedRows(t, selection));
  if (gefuar(0, "I(c)", &k) && k->code == cm_stack) return fi::stackVisits(w);
  if (gefuar(0, "I(a{atom})", &sel, &k)) return fi::firstObjectAtoms(w, fnSlotOf(sel));
  const char* names = nullptr;
  if (gefuar(0, "I(as{atom})", &sel, &names, &k)) return fi::namedResidueAtoms(w, fnSlotOf(sel), names);
  if (gefuar(0, "I(a{topology})", &sel, &k)) return fi::topologyNumbers(w, fnSlotOf(sel));
  if (gefuar(0, "I(a)", &sel)) return fi::perNode(w, fnSlotOf(sel), false);
  if (gefuar(0, "I(a{number})", &sel, &k)) return fi::perNode(w, fnSlotOf(sel), true);
  return fi::wrong();
}
