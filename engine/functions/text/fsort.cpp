// Sort and Shuffle: sorted and randomly permuted copies of integer, real,
// string and chemical arrays, of the characters of a string and of the
// letters of a sequence. The argument is never changed. Sorting puts NaNs
// last: a NaN that compared equal to every value would break the order the
// sort relies on.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chem/shell/chemhandles.h"  // chemical_compare
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"  // fnStringResult
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/random.h"   // iirnnu
#include "engine/util/vkalloc.h"  // bstrdup
#include "tables/shell/parray.h"  // copyParrayItem
#include "tables/shell/pitem.h"

namespace fsort {

// Builds reordered copies of arrays, strings and sequences. f_sORT and f_sHUFFLE try one gefuar
// pattern after another, and the first match selects the helper for that type. A helper copies the
// values, or pointers or indices to them, reorders that copy and hands the finished record to
// out(), which stores it in w->value. The shuffles share permute(), while each sort helper
// supplies its own comparison.
const char* const kSortSyntax = "Syntax:\n Sort( <I|R|S>  [reverse] ) => <I|R|S_sorted>\n";
const char* const kShuffleSyntax = "Syntax:\n Shuffle(R|I|S) -> R|I|S_shuffled\n Shuffle(s|seq) -> s|seq_shuffled\n";

int out(S_CMWD* w, void* record) {
  if (!record) return 0;
  w->value = record;
  return 1;
}

int ints(S_CMWD* w, const S_VAIIAY* a, bool down) {
  S_VAIIAY* r = mkbfiiay(a->size);
  if (!r) return 0;
  std::copy(a->pt, a->pt + a->size, r->pt);
  // The comparison must be strict: std::sort requires that equal elements never compare as before
  // one another, so >= would break it.
  if (down) std::sort(r->pt, r->pt + r->size, [](int x, int y) { return x > y; });
  else std::sort(r->pt, r->pt + r->size);
  return out(w, r);
}

int reals(S_CMWD* w, const S_VADBAY* a, bool down) {
  S_VADBAY* r = mkbfdbay(a->size);
  if (!r) return 0;
  std::copy(a->pt, a->pt + a->size, r->pt);
  // NaNs go after every number either way; the numbers are then sorted
  // with a plain comparison.
  double* numbers = std::partition(r->pt, r->pt + r->size, [](double x) { return !std::isnan(x); });
  // Only the range before `numbers` is sorted, so 3, NaN, 1 becomes 3, 1, NaN in reverse and 1, 3,
  // NaN otherwise.
  if (down) std::sort(r->pt, numbers, [](double x, double y) { return x > y; });
  else std::sort(r->pt, numbers);
  return out(w, r);
}

// Null entries read as empty text, which keeps strcmp and bstrdup from receiving a null pointer.
const char* textAt(const S_VASTAY* s, int i) { return s->pt[i] ? s->pt[i] : ""; }

int texts(S_CMWD* w, const S_VASTAY* s, bool down) {
  std::vector<const char*> v(static_cast<size_t>(s->size));
  for (int i = 0; i < s->size; i++) v[static_cast<size_t>(i)] = textAt(s, i);
  // Only pointers into the argument's own texts are moved here; the result gets its own duplicates
  // afterwards, so the two arrays share no strings.
  std::sort(v.begin(), v.end(), [down](const char* x, const char* y) {
    const int c = std::strcmp(x, y);
    return down ? c > 0 : c < 0;
  });
  S_VASTAY* r = mkbfstay(s->size);
  if (!r) return 0;
  for (int i = 0; i < s->size; i++) {
    r->pt[i] = bstrdup(v[static_cast<size_t>(i)]);
    if (!r->pt[i]) return 0;
  }
  return out(w, r);
}

// Atom counts, then unique SMILES; copies of the chemicals in that order.
int chemicals(S_CMWD* w, const S_VAPTAY* p, bool down) {
  // An array without storage counts as empty, whatever its size field says.
  const int n = p->pt ? p->size : 0;
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) order[static_cast<size_t>(i)] = i;
  // Indices are sorted instead of items because copyParrayItem takes the array and a position.
  // std::sort is not stable, so chemicals that compare equal may come out in either order.
  std::sort(order.begin(), order.end(), [p, down](int a, int b) {
    const int c = chemical_compare(static_cast<ChemicalData*>(p->pt[a]), static_cast<ChemicalData*>(p->pt[b]));
    return down ? c > 0 : c < 0;
  });
  S_VAPTAY* r = mkbfptay(n, p->itemKind);
  if (!r) return 0;
  for (int i = 0; i < n; i++) r->pt[i] = copyParrayItem(p, order[static_cast<size_t>(i)]);
  return out(w, r);
}

// From the end: element i changes place with a j drawn in 0..i.
template <class T>
void permute(T* x, int n) {
  // Once step i is done, slot i is final, since later steps touch only lower ones. Three elements
  // have 3 * 2 = 6 possible draw sequences, one for each ordering. Slot 0 needs no step of its
  // own, as nothing is left to exchange it with.
  for (int i = n - 1; i >= 1; i--) {
    const int j = iirnnu(0, i + 1);
    // The test skips exchanging an element with itself and also keeps x[j] below i.
    if (j < i) std::swap(x[i], x[j]);
  }
}

int emptyArray() { return wrer("wrong arguments. %s\n", kShuffleSyntax); }

int shuffleInts(S_CMWD* w, const S_VAIIAY* a) {
  // Arrays with no elements are refused, whereas permuted() and shuffleSequence() accept empty
  // input and give an empty result.
  if (a->size < 1) return emptyArray();
  S_VAIIAY* r = mkbfiiay(a->size);
  if (!r) return emptyArray();
  std::copy(a->pt, a->pt + a->size, r->pt);
  permute(r->pt, r->size);
  return out(w, r);
}

int shuffleReals(S_CMWD* w, const S_VADBAY* a) {
  if (a->size < 1) return emptyArray();
  S_VADBAY* r = mkbfdbay(a->size);
  if (!r) return emptyArray();
  std::copy(a->pt, a->pt + a->size, r->pt);
  permute(r->pt, r->size);
  return out(w, r);
}

int shuffleTexts(S_CMWD* w, const S_VASTAY* s) {
  if (s->size < 1) return emptyArray();
  std::vector<const char*> v(static_cast<size_t>(s->size));
  for (int i = 0; i < s->size; i++) v[static_cast<size_t>(i)] = textAt(s, i);
  permute(v.data(), s->size);
  S_VASTAY* r = mkbfstay(s->size);
  if (!r) return emptyArray();
  for (int i = 0; i < s->size; i++) {
    r->pt[i] = bstrdup(v[static_cast<size_t>(i)]);
    if (!r->pt[i]) return 0;
  }
  return out(w, r);
}

std::string permuted(const char* s) {
  std::string t(s ? s : "");
  if (t.size() > 1) permute(&t[0], static_cast<int>(t.size()));
  return t;
}

int shuffledCopies(S_CMWD* w, const char* s, int n) {
  // Both 0 and -1 give an empty array; anything lower returns 0 without a message.
  if (n < -1) return 0;
  S_VASTAY* r = mkbfstay(n < 0 ? 0 : n);
  if (!r) return 0;
  for (int i = 0; i < n; i++) {
    // Every copy is permuted afresh from the original text, not from the previous copy.
    r->pt[i] = bstrdup(permuted(s).c_str());
    if (!r->pt[i]) return 0;
  }
  return out(w, r);
}

int shuffleSequence(S_CMWD* w, const S_VASE* s) {
  const int n = s->se ? s->length : 0;
  S_VASE* r = mkbfse(n);
  if (!r) return 0;
  if (n > 0) std::memcpy(r->se, s->se, static_cast<size_t>(n));
  // The terminator goes to index n, so mkbfse(n) has to provide n + 1 bytes. permute() is given n
  // and therefore leaves the terminator in place.
  r->se[n] = 0;
  r->length = n;
  permute(r->se, n);
  return out(w, r);
}

}  // namespace fsort

int f_sORT(S_CMWD* w) {
  namespace fs = fsort;
  S_VAIIAY* ia = nullptr;
  S_VADBAY* d = nullptr;
  S_VASTAY* s = nullptr;
  S_VAPTAY* p = nullptr;
  S_CMWD* k = nullptr;
  if (gefuar(0, "I(I)", &ia)) return fs::ints(w, ia, false);
  // k only receives the matched keyword and is not read afterwards; the direction comes from which
  // pattern matched.
  if (gefuar(0, "I(I{reverse})", &ia, &k)) return fs::ints(w, ia, true);
  if (gefuar(0, "D(D)", &d)) return fs::reals(w, d, false);
  if (gefuar(0, "D(D{reverse})", &d, &k)) return fs::reals(w, d, true);
  if (gefuar(0, "S(S)", &s)) return fs::texts(w, s, false);
  if (gefuar(0, "S(S{reverse})", &s, &k)) return fs::texts(w, s, true);
  if (gefuar(0, "X(X)", &p)) return fs::chemicals(w, p, false);
  if (gefuar(0, "X(X{reverse})", &p, &k)) return fs::chemicals(w, p, true);
  return wrer("[3941] wrong arguments. %s", fs::kSortSyntax);
}

int f_sHUFFLE(S_CMWD* w) {
  namespace fs = fsort;
  S_VAIIAY* ia = nullptr;
  S_VADBAY* d = nullptr;
  S_VASTAY* s = nullptr;
  S_VASE* seq = nullptr;
  const char* t = nullptr;
  int n = 0;
  if (gefuar(0, "I(I)", &ia)) return fs::shuffleInts(w, ia);
  if (gefuar(0, "D(D)", &d)) return fs::shuffleReals(w, d);
  if (gefuar(0, "S(S)", &s)) return fs::shuffleTexts(w, s);
  // The temporary string lives until the end of this full expression, so its c_str() stays valid
  // throughout the call but must not be kept beyond it.
  if (gefuar(0, "s(s)", &t)) return fnStringResult(w, fs::permuted(t).c_str());
  if (gefuar(0, "S(si)", &t, &n)) return fs::shuffledCopies(w, t, n);
  if (gefuar(0, "C(C)", &seq)) return fs::shuffleSequence(w, seq);
  return wrer("wrong function arguments. %s\n", fs::kShuffleSyntax);
}
