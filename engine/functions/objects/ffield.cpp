// Field: the n-th delimited field of a text or of every text of a string
// array, the numbered field values of objects, molecules, residues and
// atoms, a named property of every selected node, the atom field values
// grouped by node, and one element of every vector of a parray.
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"

namespace ffield {

const char kSyntax[] =
    "Syntax:\n"
    " Field( <s_> [<s_preceding>] <i_pos> [<s_fieldDelimiter>] ) => <s_>\n"
    " Field( <S_> [<s_preceding>] <i_pos> [<s_fieldDelimiter>] ) => <S_>\n"
    " Field( <as_> [s_fieldName] ) => <R_>\n"
    " Field( <ivecArray_> <i_pos> <i_null=0> ) => <I_>\n"
    " Field( <rvecArray_> <i_pos> <r_null=0> ) => <R_>\n";

// Also used when an allocation fails, so this message does not always mean that the arguments were
// wrong.
int wrongArguments() { return wrer("[4025] wrong arguments. %s", kSyntax); }

// The delimiter set: which characters end a field and which of them are
// written twice (runs of them count as one).
struct Delimiters {
  // Both tables are indexed by the character as unsigned char. With a plain char, bytes from 128
  // up could be negative and index before the array.
  bool is[256] = {};
  bool twice[256] = {};
  explicit Delimiters(const char* set) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(set ? set : "");
    for (size_t i = 0; s[i]; ++i) {
      is[s[i]] = true;
      // Only neighbours count as doubled. In ",," the comma merges runs; in " , " the space occurs
      // twice but not side by side, so it stays a single delimiter. Looking one ahead stays inside
      // the string, because the terminator is never equal to a non-zero s[i].
      if (s[i + 1] == s[i]) twice[s[i]] = true;
    }
  }
  bool delimiter(char c) const { return is[static_cast<unsigned char>(c)]; }
  bool merging(char c) const { return twice[static_cast<unsigned char>(c)]; }
};

// Field pos (from 1) of text as an offset and length; length 0 for none.
void fieldOf(const char* text, const char* preceding, int pos, const Delimiters& d, size_t* at, size_t* n) {
  *at = 0;
  *n = 0;
  // The outputs are already 0, so every early return means an empty field at offset 0, which
  // callers can copy without a special case.
  if (!text || pos < 1) return;
  const size_t end = std::strlen(text);
  size_t p = 0;
  if (preceding) {
    const char* found = *preceding ? std::strstr(text, preceding) : text;
    // The search starts right behind the first occurrence of the preceding text. If it does not
    // occur, p is set to the end and the result is empty, not field pos of the whole text.
    p = found ? static_cast<size_t>(found - text) + std::strlen(preceding) : end;
  }
  while (p < end && d.delimiter(text[p]) && d.merging(text[p])) p++;
  // Each round skips one field and its delimiter. For field 2 of "a,,b" with the set ",", p stops
  // at 1, moves to 2 and finds another comma there, so the field is empty. With the set ",," the
  // comma merges, p moves on to 3 and the field is "b".
  for (int f = 1; f < pos; ++f) {
    while (p < end && !d.delimiter(text[p])) p++;
    // The text ran out before field pos was reached, which leaves the empty result.
    if (p >= end) return;
    const char c = text[p++];
    if (d.merging(c)) {
      while (p < end && d.delimiter(text[p])) {
        const char skipped = text[p++];
        // A run that began with a merging delimiter may take in one single delimiter, which then
        // ends it. With spaces merging and the comma single, field 2 of "a ,b" is "b", but field 2
        // of "a ,,b" is empty, because the second comma is not swallowed.
        if (!d.merging(skipped)) break;
      }
      if (p >= end) return;
    }
  }
  size_t q = p;
  while (q < end && !d.delimiter(text[q])) q++;
  *at = p;
  *n = q - p;
}

// Used when the call names no delimiters. The shell variable counts only if it is a string with
// text storage; otherwise space and tab apply, both written twice so that runs of blanks separate
// just once.
const char* defaultSet() {
  int type = 0;
  const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("s_fieldDelimiter", &type));
  return type == WD_STRING && s && s->vu ? s->vu : "  \t\t";
}

int textField(S_CMWD* w, const char* text, const char* preceding, int pos, const char* set) {
  // The field is found as an offset and length and only then copied into the result, so the input
  // text is not modified. A null text leaves both at 0 and yields an empty string.
  size_t at = 0, n = 0;
  fieldOf(text, preceding, pos, Delimiters(set ? set : defaultSet()), &at, &n);
  return fnStringResult(w, text ? text + at : "", n);
}

int arrayField(S_CMWD* w, const S_VASTAY* texts, const char* preceding, int pos, const char* set) {
  const int count = texts && texts->pt ? texts->size : 0;
  // The delimiter tables are built once for the whole array, since they do not depend on the
  // single texts.
  const Delimiters d(set ? set : defaultSet());
  S_VASTAY* r = mkbfstay(count);
  if (!r) return wrongArguments();
  for (int i = 0; i < count; ++i) {
    size_t at = 0, n = 0;
    // Null entries are treated as empty texts. Each input entry thus produces one output entry,
    // empty if it has no such field, and the indexes stay aligned.
    const char* text = texts->pt[i] ? texts->pt[i] : "";
    fieldOf(text, preceding, pos, d, &at, &n);
    // Each result entry needs a block of its own, with one byte more than the field for the
    // terminator written below.
    char* copy = static_cast<char*>(banew(n + 1));
    if (!copy) return wrongArguments();
    std::memcpy(copy, text + at, n);
    copy[n] = '\0';
    r->pt[i] = copy;
  }
  w->value = r;
  return 1;
}

// The selected nodes at the slot's level, in tree order.
struct Node {
  void* p;
  int level;
};

void walk(int slot, const std::function<void(Node)>& visit) {
  // slotOf returns -1 for a null selection, so such a selection visits nothing and the callers see
  // an empty list.
  if (slot < 0 || slot > 31) return;
  const uint32_t bit = slotBit(slot);
  const int level = sh->slotLevel[slot];
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    // A parent without the slot's bit is skipped with all that it contains. The walk therefore
    // relies on marks being set on every ancestor: a marked atom in an unmarked residue would not
    // be visited.
    if (!(ob->selMask & bit)) continue;
    if (level == LEVEL_OBJECT) {
      visit({ob, level});
      continue;
    }
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      if (level == LEVEL_MOLECULE) {
        visit({ml, level});
        continue;
      }
      // The next pointer can lead on into the residues of another molecule, so the owner test ends
      // the loop, not just a null. The atom loop below does the same with at->re.
      for (S_RE* re = ml->firstRes; re && re->ml == ml; re = re->next) {
        if (!(re->selMask & bit)) continue;
        if (level == LEVEL_RESIDUE) {
          visit({re, level});
          continue;
        }
        if (level != LEVEL_ATOM) continue;
        for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next)
          if (at->selMask & bit) visit({at, level});
      }
    }
  }
}

int slotOf(const void* selection) { return selection ? static_cast<const S_VASLAT*>(selection)->slot : -1; }

// The atoms of a node in chain order.
void nodeAtoms(Node n, const std::function<void(S_AT*)>& f) {
  // Visits all atoms of the node, without looking at their selection marks: once a residue is
  // selected as a residue, each of its atoms takes part. For an object the chain is followed to
  // its end, so no owner test is made there.
  switch (n.level) {
    case LEVEL_OBJECT:
      for (S_AT* a = obFirstAtom(static_cast<S_OB*>(n.p)); a; a = a->next) f(a);
      return;
    case LEVEL_MOLECULE:
      for (S_RE* re = static_cast<S_ML*>(n.p)->firstRes; re && re->ml == n.p; re = re->next)
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) f(a);
      return;
    case LEVEL_RESIDUE: {
      S_RE* re = static_cast<S_RE*>(n.p);
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) f(a);
      return;
    }
    default: f(static_cast<S_AT*>(n.p));
  }
}

// "B(a{atom})": one vector of atom field values per node; at atom level the
// virtual atoms' items come after the others and stay empty.
int atomVectors(S_CMWD* w, const void* selection) {
  std::vector<NumVector<double>*> items;
  int empties = 0;
  walk(slotOf(selection), [&](Node n) {
    if (n.level == LEVEL_ATOM) {
      S_AT* a = static_cast<S_AT*>(n.p);
      // Virtual atoms are only counted. For a selection of real, virtual, real, items holds 2
      // vectors and empties is 1, so the result has 3 entries with the blank one last; positions
      // then no longer match the selection order.
      if (isVirtual(a)) empties++;
      else items.push_back(new NumVector<double>(1, a->uVal));
      return;
    }
    NumVector<double> v;
    nodeAtoms(n, [&](S_AT* a) {
      if (!isVirtual(a)) v.append(a->uVal);
    });
    // A node without any real atom still gets an entry, a null one, so that entry i belongs to
    // node i. The vector v is local to this visit, hence the copy on the heap.
    items.push_back(v.size() ? new NumVector<double>(v) : nullptr);
  });
  S_VAPTAY* r = mkbfptay(static_cast<int>(items.size()) + empties, PT_RVECTOR);
  if (!r) {
    // Until the result array exists the vectors belong to this function and must be freed here.
    // Once their pointers are stored in r->pt below, they go with the result and must not be
    // deleted.
    for (NumVector<double>* v : items) delete v;
    return wrongArguments();
  }
  for (size_t i = 0; i < items.size(); ++i) r->pt[i] = items[i];
  w->value = r;
  return 1;
}

const KivVariantMap* propertiesOf(Node n) {
  const AtomExtra* e = nullptr;
  switch (n.level) {
    case LEVEL_OBJECT: e = static_cast<S_OB*>(n.p)->extra; break;
    case LEVEL_MOLECULE: e = static_cast<S_ML*>(n.p)->extra; break;
    case LEVEL_RESIDUE: e = static_cast<S_RE*>(n.p)->extra; break;
    default: e = static_cast<S_AT*>(n.p)->extra; break;
  }
  // Null means that the node has no extra data at all; the caller treats this like a property that
  // is not set. The map still belongs to the node and is only borrowed.
  return e ? &e->fields : nullptr;
}

// "S(as)": the property of every node, as integers, reals or texts.
int propertyValues(S_CMWD* w, const void* selection, const char* name) {
  const KivString key(name ? name : "");
  KivVariantVector values;
  walk(slotOf(selection), [&](Node n) {
    const KivVariantMap* m = propertiesOf(n);
    KivVariantMap::ConstIterator it = m ? m->find(key) : KivVariantMap::ConstIterator(nullptr);
    // A node without the property adds a null value instead of being left out, which keeps one
    // value per node. The test of m comes first, so the placeholder iterator is never compared.
    values.append(m && it != m->end() ? it.value() : KivVariant());
  });
  enum { INT, REAL, NUL, TEXT } state = INT;
  for (int i = 0; i < values.size(); ++i) {
    const int t = values[i].type();
    if (t == KV_Int) continue;
    if (t == KV_Real) state = state == INT || state == NUL ? REAL : state;
    else if (t == KV_Null) state = state == REAL ? REAL : NUL;
    else state = TEXT;
  }
  const int n = values.size();
  // With no nodes the state is still INT, so the test of n is what sends an empty selection to the
  // text branch, where it becomes an empty string array.
  if (n && state == INT) {
    S_VAIIAY* r = mkbfiiay(n);
    if (!r) return wrongArguments();
    for (int i = 0; i < n; ++i) r->pt[i] = static_cast<int>(values[i].toInt());
    // The result type depends on the data found, so it is set here together with the value; the
    // other functions in this namespace store only the value.
    w->type = WD_IARRAYCONST;
    w->value = r;
    return 1;
  }
  if (n && state == REAL) {
    S_VADBAY* r = mkbfdbay(n);
    if (!r) return wrongArguments();
    for (int i = 0; i < n; ++i) {
      const int t = values[i].type();
      if (t == KV_Int || t == KV_Real) {
        r->pt[i] = values[i].toReal();
        continue;
      }
      // A missing value becomes 0 plus the mark DB_ND in the parallel spec array, which tells it
      // from a real 0. The spec array is requested only when such a gap turns up. Values 1,
      // missing, 2.5 give 1, 0 marked ND, 2.5.
      r->pt[i] = 0;
      if (unsigned char* spec = demandArraySpec(r, true)) spec[i] = DB_ND;
    }
    w->type = WD_RARRAYCONST;
    w->value = r;
    return 1;
  }
  S_VASTAY* r = mkbfstay(n);
  if (!r) return wrongArguments();
  for (int i = 0; i < n; ++i) {
    const KivString text = values[i].toString();
    // The text is a temporary of this loop round, so the array must hold its own copy.
    if (!(r->pt[i] = bstrdup(text.c_str()))) return wrongArguments();
  }
  w->type = WD_SARRAYCONST;
  w->value = r;
  return 1;
}

// "D(a)", "D(ai!)": numbered field k of every node.
int numberedFields(S_CMWD* w, const void* selection, int k) {
  const int slot = slotOf(selection);
  const int level = slot >= 0 && slot < 32 ? sh->slotLevel[slot] : 0;
  // The limits are checked before the walk because the visitor indexes props[k - 1] without a
  // test. The lower bound comes from f_fIELD, which passes either 1 or a number taken with a
  // minimum of 1. Atoms have no limit here: any k gives uVal.
  if (level == LEVEL_OBJECT && k > 16) return wrer("[3418] field number %d exceeds its limit [%d]", k, 16);
  if (level == LEVEL_MOLECULE && k > 16) return wrer("[3417] field number %d exceeds its limit [%d]", k, 16);
  if (level == LEVEL_RESIDUE && k > 3) return wrer("[3416] field number %d exceeds its limit [%d]", k, 3);
  std::vector<double> values;
  walk(slot, [&](Node n) {
    switch (n.level) {
      case LEVEL_OBJECT: {
        const S_OB* ob = static_cast<S_OB*>(n.p);
        // The sixteenth field of an object is its integer property.
        values.push_back(k <= 15 ? ob->props[k - 1] : ob->intProp);
        return;
      }
      case LEVEL_MOLECULE: values.push_back(static_cast<S_ML*>(n.p)->props[k - 1]); return;
      case LEVEL_RESIDUE: {
        const S_RE* re = static_cast<S_RE*>(n.p);
        values.push_back(k == 1 ? re->uVal : k == 2 ? re->vVal : re->wVal);
        return;
      }
      default: values.push_back(static_cast<S_AT*>(n.p)->uVal);
    }
  });
  S_VADBAY* r = mkbfdbay(static_cast<int>(values.size()));
  if (!r) return wrongArguments();
  for (size_t i = 0; i < values.size(); ++i) r->pt[i] = values[i];
  w->value = r;
  return 1;
}

template <class T, class A>
int vectorElements(S_CMWD* w, const S_VAPTAY* p, int pos, T byDefault, A* (*make)(int)) {
  // A null array or one without storage counts as empty and gives an empty result, not an error.
  const int n = p && p->pt ? p->size : 0;
  A* r = make(n);
  if (!r) return wrongArguments();
  for (int i = 0; i < n; ++i) {
    // The items are untyped, so T must match what the vectors really hold. The calls in f_fIELD
    // pair int with the "N" lines and double with the "B" lines.
    const NumVector<T>* v = static_cast<const NumVector<T>*>(p->pt[i]);
    // Positions count from 1. A null vector, a position below 1 or one beyond the vector's end
    // gives the default. Position 2 of the vectors (1, 2, 3) and (4) with default 0 yields 2, 0.
    r->pt[i] = v && pos >= 1 && pos <= v->size() ? (*v)[pos - 1] : byDefault;
  }
  w->value = r;
  return 1;
}

}  // namespace ffield

int f_fIELD(S_CMWD* w) {
  using namespace ffield;
  const char* text = nullptr;
  const char* preceding = nullptr;
  const char* set = nullptr;
  S_VASTAY* texts = nullptr;
  int pos = 0;
  // The forms are tried in turn and the first match fills the variables and returns. Later
  // attempts reuse the same variables, so each call passes on only those that its own line names,
  // and null for what was left out.
  if (gefuar(0, "s(si)", &text, &pos)) return textField(w, text, nullptr, pos, nullptr);
  if (gefuar(0, "s(sis)", &text, &pos, &set)) return textField(w, text, nullptr, pos, set);
  if (gefuar(0, "s(ssi)", &text, &preceding, &pos)) return textField(w, text, preceding, pos, nullptr);
  if (gefuar(0, "s(ssis)", &text, &preceding, &pos, &set)) return textField(w, text, preceding, pos, set);
  if (gefuar(0, "S(Si)", &texts, &pos)) return arrayField(w, texts, nullptr, pos, nullptr);
  if (gefuar(0, "S(Sis)", &texts, &pos, &set)) return arrayField(w, texts, nullptr, pos, set);
  if (gefuar(0, "S(Ssi)", &texts, &preceding, &pos)) return arrayField(w, texts, preceding, pos, nullptr);
  if (gefuar(0, "S(Ssis)", &texts, &preceding, &pos, &set)) return arrayField(w, texts, preceding, pos, set);
  void* selection = nullptr;
  S_CMWD* k = nullptr;
  if (gefuar(0, "B(a{atom})", &selection, &k)) return atomVectors(w, selection);
  const char* name = nullptr;
  if (gefuar(0, "S(as)", &selection, &name)) return propertyValues(w, selection, name);
  // A selection without a number means field 1.
  if (gefuar(0, "D(a)", &selection)) return numberedFields(w, selection, 1);
  // The bounds passed with this line keep the number at 1 or more, which numberedFields needs for
  // its k - 1. The upper limits depend on the selection level and are therefore checked there.
  if (gefuar(0, "D(ai!)", &selection, &pos, 1, INT_MAX)) return numberedFields(w, selection, pos);
  S_VAPTAY* vectors = nullptr;
  int byDefault = 0;
  if (gefuar(0, "I(Ni)", &vectors, &pos)) return vectorElements<int, S_VAIIAY>(w, vectors, pos, 0, mkbfiiay);
  if (gefuar(0, "I(Nii)", &vectors, &pos, &byDefault))
    return vectorElements<int, S_VAIIAY>(w, vectors, pos, byDefault, mkbfiiay);
  double realDefault = 0;
  if (gefuar(0, "D(Bi)", &vectors, &pos)) return vectorElements<double, S_VADBAY>(w, vectors, pos, 0.0, mkbfdbay);
  if (gefuar(0, "D(Bid)", &vectors, &pos, &realDefault))
    return vectorElements<double, S_VADBAY>(w, vectors, pos, realDefault, mkbfdbay);
  return wrongArguments();
}
