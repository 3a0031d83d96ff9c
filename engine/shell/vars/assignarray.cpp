// Assignment to integer, real and string arrays: whole arrays, elements
// by index, by index array and by range, appends with "//=", the growth of
// the table an array is a column of, and the modified mark.
#include "engine/shell/vars/assignarray.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace assignarray {

enum { FORM_PLAIN = 1, FORM_INDEX = 4, FORM_RANGE = 6 };
const unsigned int kTableMember = 0x800000, kChemNames = 0x400000, kRealFlags = 0x43000;

// The form of a target: plain, one index or index array, or a range; the
// index word (after "[") in *index.
struct S_FORM {
  int words;            // words before the operator
  const S_CMWD* index;  // first index word, or null
};

template <class A>
int sizeOf(const A* a) {
  return a->pt && a->size > 0 ? a->size : 0;
}

// The table the array is a column of, or null.
S_VATB* tableOf(const S_VAANY* a) {
  int column = -1;
  int t = vkfntbel(a->name, &column);
  if (t < 0 || t >= sh->nTables || column < 0) return nullptr;
  S_VATB* table = &sh->vatb[t];
  return column < table->nCol ? table : nullptr;
}

// Common end: the modified mark, and a column longer than its table makes
// the table that long with the new rows selected.
int finish(S_CMWD* first, S_VAANY* a, int size) {
  first->value = a;
  if (sh->macroLevel == 0 || (a->flags & kTableMember)) a->flags |= VA_MODIFIED;
  S_VATB* t = tableOf(a);
  if (!t || size <= t->nRow) return 1;
  if (!vkRenew(t->ms, sizeof(int), size, "sh->vatb[itb].ms", "Sl_mask", "vkassign", __LINE__)) return 0;
  t->ms = static_cast<int*>(sh->lastAlloc);
  for (int i = t->nRow; i < size; i++) t->ms[i] = 1;
  t->nRow = size;
  return 1;
}

int outOfRange(long k, int size) { return wrer("[709] index %ld out of range [%d,%d]", k, 1, size); }

bool inRange(long k, int size) { return k >= 1 && k <= size; }

// The positions a[ka] names, each checked in turn by the caller.
const S_VAIIAY* indexArray(const S_FORM& f) {
  return f.words == FORM_INDEX && f.index->type == WD_IARRAYCONST ? static_cast<const S_VAIIAY*>(f.index->value)
                                                                   : nullptr;
}
bool isSingle(const S_FORM& f) { return f.words == FORM_INDEX && f.index->type == WD_INTCONST; }
long fromOf(const S_FORM& f) { return f.index->code; }
long toOf(const S_FORM& f) { return f.index->next->next->code; }
bool rangeFits(const S_FORM& f, int size) {
  long x = fromOf(f), y = toOf(f);
  return x >= 1 && x <= y && y <= size;
}
// How many elements a range x:y takes of a value of n elements.
int rangeCount(const S_FORM& f, int n) {
  long room = toOf(f) - fromOf(f) + 1;
  return n < room ? n : static_cast<int>(room);
}

// Resizes a block of elements to n (room for at least one); 0 after the
// allocation message, the array's size then 0.
template <class T>
int resize(T** pt, int* size, int n, const char* pointer, const char* type) {
  if (!vkRenew(*pt, sizeof(T), n > 0 ? n : 1, pointer, type, "vkassign", __LINE__)) {
    *size = 0;
    return 0;
  }
  *pt = static_cast<T*>(sh->lastAlloc);
  *size = n;
  return 1;
}

// Grows an array by n elements for an append; the size is raised only
// when the block could be had.
template <class T>
int grow(T** pt, int size, long long n, const char* pointer, const char* type) {
  long long k = static_cast<long long>(size) + n;
  if (k > 0x7fffffff) return wrer("[4046] array too long: %lld elements", k);
  if (!vkRenew(*pt, sizeof(T), k > 0 ? k : 1, pointer, type, "vkassign", __LINE__)) return 0;
  *pt = static_cast<T*>(sh->lastAlloc);
  return 1;
}

// ---- integer arrays

int setIntegers(S_VAIIAY* t, const S_FORM& f, const S_VAIIAY* v) {
  int n = sizeOf(v), size = sizeOf(t);
  if (f.words == FORM_PLAIN) {
    if (v == t) return 1;
    if (t->pt && n != size && tableOf(t))
      return wrer("[4109] size mismatch when assigning to a table column: %d instead of %d", n, size);
    if ((!t->pt || n != size) && !resize(&t->pt, &t->size, n, "sh->vaiiay[nu].pt", "int")) return 0;
    if (n) memmove(t->pt, v->pt, static_cast<size_t>(n) * sizeof(int));
    return 1;
  }
  if (!t->pt) return wrer("[711] wrong iarray initialization");
  if (const S_VAIIAY* ka = indexArray(f)) {
    std::vector<int> values(v->pt, v->pt + n);
    for (int k = 0, m = sizeOf(ka); k < m && k < n; k++) {
      if (!inRange(ka->pt[k], size)) return outOfRange(ka->pt[k], size);
      t->pt[ka->pt[k] - 1] = values[static_cast<size_t>(k)];
    }
    return 1;
  }
  if (f.words == FORM_RANGE) {
    if (!rangeFits(f, size))
      return wrer("[707] at least one of indices %ld:%ld of iarray %s out of range [%d:%d]", fromOf(f), toOf(f),
                  t->name, 1, size);
    int k = rangeCount(f, n);
    if (k > 0) memmove(t->pt + fromOf(f) - 1, v->pt, static_cast<size_t>(k) * sizeof(int));
    return 1;
  }
  return wrer("[708] wrong iarray assignment");
}

int setIntegerElements(S_VAIIAY* t, const S_FORM& f, long long value) {
  int size = sizeOf(t);
  int x = static_cast<int>(static_cast<unsigned int>(value));
  if (isSingle(f)) {
    if (!inRange(fromOf(f), size)) return outOfRange(fromOf(f), size);
    t->pt[fromOf(f) - 1] = x;
    return 1;
  }
  const S_VAIIAY* ka = indexArray(f);
  if (!ka) return wrer("[710] wrong iarray assignment or name conflict");
  for (int k = 0, m = sizeOf(ka); k < m; k++) {
    if (!inRange(ka->pt[k], size)) return outOfRange(ka->pt[k], size);
    t->pt[ka->pt[k] - 1] = x;
  }
  return 1;
}

int appendIntegers(S_VAIIAY* t, const S_CMWD* value) {
  int size = sizeOf(t);
  if (value->type == WD_INTCONST) {
    if (!grow(&t->pt, size, 1, "sh->vaiiay[nu].pt", "int")) return 0;
    t->pt[size] = static_cast<int>(static_cast<unsigned int>(value->code));
    t->size = size + 1;
    return 1;
  }
  if (value->type != WD_IARRAYCONST) return 1;
  const S_VAIIAY* v = static_cast<const S_VAIIAY*>(value->value);
  int n = sizeOf(v);
  if (!n) return 1;
  // The value may be the target itself: its elements are kept first.
  std::vector<int> values(v->pt, v->pt + n);
  unsigned int flags = v->flags;
  if (!grow(&t->pt, size, n, "sh->vaiiay[nu].pt", "int")) return 0;
  memcpy(t->pt + size, values.data(), static_cast<size_t>(n) * sizeof(int));
  t->size = size + n;
  t->flags = (t->flags & 0x7812000) | (flags & ~0xFu);
  return 1;
}

int assignIntegers(S_VAIIAY* t, const S_FORM& f, int op, const S_CMWD* value) {
  if (op == OP_APPEND && f.words == FORM_PLAIN) return appendIntegers(t, value);
  if (op != OP_SET) return wrer("[4103] unsupported iarray operation");
  if (value->type == WD_IARRAYCONST && value->value)
    return setIntegers(t, f, static_cast<const S_VAIIAY*>(value->value));
  if (value->type == WD_INTCONST && f.words == FORM_INDEX && t->pt) return setIntegerElements(t, f, value->code);
  return wrer("[710] wrong iarray assignment or name conflict");
}

// ---- real arrays

// The target's qualifier bytes, made (all plain) when missing.
unsigned char* specsOf(S_VADBAY* t) {
  if (t->spec) return t->spec;
  size_t n = static_cast<size_t>(t->size > 0 ? t->size : 1);
  return t->spec = static_cast<unsigned char*>(vkNNew0(1, static_cast<long long>(n), "unsigned char", "vkassign",
                                                       __LINE__));
}

void dropSpecs(S_VADBAY* t) {
  free(t->spec);
  t->spec = nullptr;
}

// Element i takes x with qualifier q; bytes are made only for a mark.
int setReal(S_VADBAY* t, int i, double x, int q) {
  t->pt[i] = x;
  if (!t->spec && q == 0) return 1;
  if (!specsOf(t)) return 0;
  t->spec[i] = static_cast<unsigned char>(q);
  return 1;
}

void takeFlags(S_VADBAY* t, unsigned int flags) { t->flags = (t->flags & ~kRealFlags) | (flags & kRealFlags); }

int wholeReals(S_VADBAY* t, const S_VADBAY* v) {
  int n = sizeOf(v), size = sizeOf(t);
  if (v == t) return 1;
  if (t->pt && n != size && tableOf(t))
    return wrer("[4110] size mismatch when assigning to a table column: %d instead of %d", n, size);
  if ((!t->pt || n != size)) {
    dropSpecs(t);
    if (!resize(&t->pt, &t->size, n, "sh->vadbay[nu].pt", "double")) return 0;
  }
  if (n) memmove(t->pt, v->pt, static_cast<size_t>(n) * sizeof(double));
  if (v->spec && n) {
    if (!specsOf(t)) return 0;
    memmove(t->spec, v->spec, static_cast<size_t>(n));
  } else {
    dropSpecs(t);
  }
  takeFlags(t, v->flags);
  return 1;
}

int setReals(S_VADBAY* t, const S_FORM& f, const S_VADBAY* v) {
  int n = sizeOf(v), size = sizeOf(t);
  if (f.words == FORM_PLAIN) return wholeReals(t, v);
  if (!t->pt) return wrer("[718] wrong array initialization");
  std::vector<double> values(v->pt, v->pt + n);
  std::vector<unsigned char> specs(static_cast<size_t>(n), 0);
  if (v->spec && n) specs.assign(v->spec, v->spec + n);
  if (isSingle(f) && n == 1) {
    if (!inRange(fromOf(f), size)) return outOfRange(fromOf(f), size);
    return setReal(t, static_cast<int>(fromOf(f) - 1), values[0], specs[0]);
  }
  if (const S_VAIIAY* ka = indexArray(f)) {
    for (int k = 0, m = sizeOf(ka); k < m && k < n; k++) {
      if (!inRange(ka->pt[k], size)) return outOfRange(ka->pt[k], size);
      if (!setReal(t, ka->pt[k] - 1, values[static_cast<size_t>(k)], specs[static_cast<size_t>(k)])) return 0;
    }
    return 1;
  }
  if (f.words == FORM_RANGE) {
    if (!rangeFits(f, size))
      return wrer("[712] at least one of indices %ld:%ld of rarray %s out of range [%d:%d]", fromOf(f), toOf(f),
                  t->name, 1, size);
    int from = static_cast<int>(fromOf(f) - 1);
    for (int k = 0, m = rangeCount(f, n); k < m; k++)
      if (!setReal(t, from + k, values[static_cast<size_t>(k)], specs[static_cast<size_t>(k)])) return 0;
    return 1;
  }
  return wrer("[713] wrong rarray assignment");
}

int setRealsFromIntegers(S_VADBAY* t, const S_FORM& f, const S_VAIIAY* v) {
  int n = sizeOf(v), size = sizeOf(t);
  std::vector<int> values(v->pt, v->pt + n);
  if (f.words == FORM_PLAIN) {
    dropSpecs(t);
    if ((!t->pt || n != size) && !resize(&t->pt, &t->size, n, "sh->vadbay[nu].pt", "double")) return 0;
    for (int i = 0; i < n; i++) t->pt[i] = values[static_cast<size_t>(i)];
    return 1;
  }
  if (f.words == FORM_RANGE && t->pt) {
    if (!rangeFits(f, size))
      return wrer("[714] at least one of indices %ld:%ld of rarray %s out of range [%d:%d]", fromOf(f), toOf(f),
                  t->name, 1, size);
    int from = static_cast<int>(fromOf(f) - 1);
    for (int k = 0, m = rangeCount(f, n); k < m; k++) setReal(t, from + k, values[static_cast<size_t>(k)], 0);
    return 1;
  }
  return wrer("[715] wrong rarray assignment");
}

int setRealElements(S_VADBAY* t, const S_FORM& f, const S_CMWD* value) {
  int size = sizeOf(t);
  double x = value->type == WD_REALCONST ? value->real : static_cast<double>(value->code);
  int q = value->type == WD_REALCONST ? value->notDetermined : 0;
  if (isSingle(f)) {
    if (!inRange(fromOf(f), size)) return outOfRange(fromOf(f), size);
    return setReal(t, static_cast<int>(fromOf(f) - 1), x, q);
  }
  const S_VAIIAY* ka = indexArray(f);
  if (!ka) return wrer("[717] wrong rarray assignment or name conflict in %s", sh->rawLine ? sh->rawLine : "");
  for (int k = 0, m = sizeOf(ka); k < m; k++) {
    if (!inRange(ka->pt[k], size)) return outOfRange(ka->pt[k], size);
    if (!setReal(t, ka->pt[k] - 1, x, q)) return 0;
  }
  return 1;
}

int appendReals(S_VADBAY* t, const S_CMWD* value) {
  int size = sizeOf(t);
  std::vector<double> values;
  std::vector<unsigned char> specs;
  if (value->type == WD_REALCONST) {
    values.push_back(value->real);
    specs.push_back(value->notDetermined);
  } else if (value->type == WD_RARRAYCONST && value->value) {
    const S_VADBAY* v = static_cast<const S_VADBAY*>(value->value);
    int n = sizeOf(v);
    values.assign(v->pt, v->pt + n);
    specs.assign(static_cast<size_t>(n), 0);
    if (v->spec && n) specs.assign(v->spec, v->spec + n);
  }
  int n = static_cast<int>(values.size());
  if (!n) return 1;
  bool hadSpecs = t->spec != nullptr, marked = hadSpecs;
  for (unsigned char q : specs) marked = marked || q != 0;
  if (!grow(&t->pt, size, n, "sh->vadbay[nu].pt", "double")) return 0;
  if (marked) {
    if (!grow(&t->spec, size, n, "sh->vadbay[nu].spec", "unsigned char")) return 0;
    // Bytes of a target that had none are plain.
    if (!hadSpecs && size > 0) memset(t->spec, 0, static_cast<size_t>(size));
  }
  for (int i = 0; i < n; i++) {
    t->pt[size + i] = values[static_cast<size_t>(i)];
    if (marked) t->spec[size + i] = specs[static_cast<size_t>(i)];
  }
  t->size = size + n;
  return 1;
}

int assignReals(S_VADBAY* t, const S_FORM& f, int op, const S_CMWD* value) {
  if (op == OP_APPEND && f.words == FORM_PLAIN) return appendReals(t, value);
  if (op != OP_SET) return wrer("[4104] unsupported rarray operation");
  if (value->type == WD_RARRAYCONST && value->value)
    return setReals(t, f, static_cast<const S_VADBAY*>(value->value));
  if (value->type == WD_IARRAYCONST && value->value)
    return setRealsFromIntegers(t, f, static_cast<const S_VAIIAY*>(value->value));
  if ((value->type == WD_INTCONST || value->type == WD_REALCONST) && f.words == FORM_INDEX && t->pt)
    return setRealElements(t, f, value);
  return wrer("[717] wrong rarray assignment or name conflict in %s", sh->rawLine ? sh->rawLine : "");
}

// ---- string arrays

// Text i of the target becomes an own copy of text; the old text goes.
int replaceText(S_VASTAY* t, int i, const char* text) {
  char* copy = msncpy(text ? text : "", -1);
  if (!copy) return 0;
  free(t->pt[i]);
  t->pt[i] = copy;
  return 1;
}

std::vector<std::string> textsOf(const S_VASTAY* v) {
  std::vector<std::string> texts;
  for (int i = 0, n = sizeOf(v); i < n; i++) texts.emplace_back(v->pt[i] ? v->pt[i] : "");
  return texts;
}

void freeTexts(char** pt, int n) {
  for (int i = 0; i < n; i++) free(pt[i]);
  free(pt);
}

int wholeTexts(S_VASTAY* t, const S_VASTAY* v) {
  int n = sizeOf(v), size = sizeOf(t);
  if (v == t) return 1;
  if (t->pt && n != size && tableOf(t))
    return wrer("[4107] size mismatch when assigning to a table column: %d instead of %d", n, size);
  std::vector<std::string> texts = textsOf(v);
  if (t->pt && n == size) {
    for (int i = 0; i < n; i++)
      if (!replaceText(t, i, texts[static_cast<size_t>(i)].c_str())) return 0;
    return 1;
  }
  char** pt = static_cast<char**>(vkNNew0(sizeof(char*), n > 0 ? n : 1, "char*", "vkassign", __LINE__));
  if (!pt) return 0;
  for (int i = 0; i < n; i++)
    if (!(pt[i] = msncpy(texts[static_cast<size_t>(i)].c_str(), -1))) return freeTexts(pt, i), 0;
  freeTexts(t->pt, sizeOf(t));
  t->pt = pt;
  t->size = n;
  return 1;
}

int setTexts(S_VASTAY* t, const S_FORM& f, const S_VASTAY* v) {
  int n = sizeOf(v), size = sizeOf(t);
  if (f.words == FORM_PLAIN) {
    if (!wholeTexts(t, v)) return 0;
    if (t->flags & kChemNames) setChemNameFromSarray(t, -1);
    return 1;
  }
  if (!t->pt) return wrer("[723] wrong array initialization");
  std::vector<std::string> texts = textsOf(v);
  if (isSingle(f) && n == 1) {
    if (!inRange(fromOf(f), size)) return outOfRange(fromOf(f), size);
    return replaceText(t, static_cast<int>(fromOf(f) - 1), texts[0].c_str());
  }
  if (const S_VAIIAY* ka = indexArray(f)) {
    for (int k = 0, m = sizeOf(ka); k < m && k < n; k++) {
      if (!inRange(ka->pt[k], size)) return outOfRange(ka->pt[k], size);
      if (!replaceText(t, ka->pt[k] - 1, texts[static_cast<size_t>(k)].c_str())) return 0;
    }
    return 1;
  }
  if (f.words == FORM_RANGE) {
    if (!rangeFits(f, size))
      return wrer("[719] at least one of indices %ld:%ld of sarray %s out of range [%d:%d]", fromOf(f), toOf(f),
                  t->name, 1, size);
    int from = static_cast<int>(fromOf(f) - 1);
    for (int k = 0, m = rangeCount(f, n); k < m; k++)
      if (!replaceText(t, from + k, texts[static_cast<size_t>(k)].c_str())) return 0;
    return 1;
  }
  return wrer("[720] wrong sarray assignment");
}

int setTextElements(S_VASTAY* t, const S_FORM& f, const char* text) {
  int size = sizeOf(t);
  std::string copy = text;
  if (isSingle(f)) {
    if (!inRange(fromOf(f), size)) return outOfRange(fromOf(f), size);
    if (!replaceText(t, static_cast<int>(fromOf(f) - 1), copy.c_str())) return 0;
    if (t->flags & kChemNames) setChemNameFromSarray(t, static_cast<int>(fromOf(f) - 1));
    return 1;
  }
  const S_VAIIAY* ka = indexArray(f);
  if (!ka) return wrer("[722] wrong sarray assignment or name conflict");
  for (int k = 0, m = sizeOf(ka); k < m; k++) {
    if (!inRange(ka->pt[k], size)) return outOfRange(ka->pt[k], size);
    if (!replaceText(t, ka->pt[k] - 1, copy.c_str())) return 0;
  }
  return 1;
}

int appendTexts(S_VASTAY* t, const S_CMWD* value) {
  std::vector<std::string> texts;
  if (value->type == WD_STRCONST) {
    const S_VAST* s = static_cast<const S_VAST*>(value->value);
    texts.emplace_back(s && s->vu ? s->vu : "");
  } else if (value->type == WD_SARRAYCONST && value->value) {
    // Copied first, so that an array appended to itself doubles.
    texts = textsOf(static_cast<const S_VASTAY*>(value->value));
  } else {
    return wrer("[4106] unsupported sarray concatenation.");
  }
  int size = sizeOf(t), n = static_cast<int>(texts.size());
  if (!n) return 1;
  if (!grow(&t->pt, size, n, "sh->vastay[nu].pt", "char*")) return 0;
  for (int i = 0; i < n; i++) {
    if (!(t->pt[size + i] = msncpy(texts[static_cast<size_t>(i)].c_str(), -1))) {
      t->size = size + i;
      return 0;
    }
  }
  t->size = size + n;
  return 1;
}

int assignTexts(S_VASTAY* t, const S_FORM& f, int op, const S_CMWD* value) {
  if (op == OP_APPEND && f.words == FORM_PLAIN) return appendTexts(t, value);
  if (op != OP_SET) return wrer("[4105] unsupported sarray operation");
  if (value->type == WD_SARRAYCONST && value->value)
    return setTexts(t, f, static_cast<const S_VASTAY*>(value->value));
  if (value->type == WD_STRCONST && f.words == FORM_INDEX && t->pt) {
    const S_VAST* s = static_cast<const S_VAST*>(value->value);
    return setTextElements(t, f, s && s->vu ? s->vu : "");
  }
  return wrer("[722] wrong sarray assignment or name conflict");
}

}  // namespace assignarray

int assignArray(S_CMWD* first, int words, int op, const S_CMWD* value) {
  using namespace assignarray;
  S_FORM f{words, words >= FORM_INDEX ? first->next->next : nullptr};
  S_VAANY* a = static_cast<S_VAANY*>(first->value);
  if (!a || !f.words || (f.words != FORM_PLAIN && !f.index)) return wrer("[692] wrong index expression assign command");
  switch (first->type) {
    case WD_IARRAY: {
      S_VAIIAY* t = static_cast<S_VAIIAY*>(first->value);
      return assignIntegers(t, f, op, value) && finish(first, a, sizeOf(t));
    }
    case WD_RARRAY: {
      S_VADBAY* t = static_cast<S_VADBAY*>(first->value);
      return assignReals(t, f, op, value) && finish(first, a, sizeOf(t));
    }
    case WD_SARRAY: {
      S_VASTAY* t = static_cast<S_VASTAY*>(first->value);
      return assignTexts(t, f, op, value) && finish(first, a, sizeOf(t));
    }
    default: return wrer("[692] wrong index expression assign command");
  }
}
