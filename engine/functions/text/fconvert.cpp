// Toreal, Tointeger and Real: numbers and number arrays from numbers,
// texts, logicals, preferences, variants and vector arrays; recoding of
// values through lookup arrays and binning by sorted bounds; reals cut to
// a number of decimals. Each handler tries its prototypes in a fixed order:
// the order is behaviour (an integer with decimals fits no integer row).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/values/extreal.h"
#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "chem/shell/receptor.h"  // get4DLayerFromString
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/shell/interp/environ.h"     // setLocaleFromPreference
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"  // demandArraySpec
#include "tables/shell/pitem.h"
#include "tables/shell/tablevariant.h"  // createVectorParray

namespace fconvert {

// Turns numbers, texts, variants and vector arrays into real or integer results for three
// handlers, f_tOREAL, f_tOINTEGER and f_rEAL. Each handler calls gefuar with one prototype after
// another, and the first that fits decides the conversion, so a new row must be placed with care
// for the rows below it. Scalars leave through realOut or intOut and arrays through arrayOut,
// which fill the command word w. The helpers in between fill a result array element by element and
// return null on failure, which the handlers turn into 0 or an error message. Qualifiers of real
// elements are kept through setSpec.
const char* const kTorealSyntax =
    "Syntax:\n Toreal( <irs> ) => <r>\n Toreal( <IRS> ) => <R>\n Toreal( <S> <S_from[n]> <R_to[n|n+1]> ) => <R>\n "
    "Toreal( <ivecArr>|<rvecArr>|<bitvecArr> ) => <rvecArr>\n Toreal( <sivecArr>|<srvecArr> ) => <srvecArr>\n";

const char* const kTointegerSyntax =
    "Syntax:\n Tointeger( <irslp> ) => <i>\n Tointeger( <IRS> ) => <I>\n Tointeger( <I> <I_from[n]> <I_to[n|n+1]> ) "
    "=> <I>\n Tointeger( <S> <S_from[n]> <I_to[n|n+1]> ) => <I>\n Tointeger( <R> <R_bounds> <I_to[n+1]> ) => <I>\n "
    "Tointeger( os_ s_4Dconf grid ) => i_4DLayer\n";

typedef NumVector<double> RVector;
typedef NumVector<int> IVector;
typedef SparseVector<int, double> SRVector;
typedef SparseVector<int, int> SIVector;

// The preference's numeric locale for the whole call, "C" again after it
// however the call ends.
struct LocaleForCall {
  LocaleForCall() { setLocaleFromPreference(); }
  ~LocaleForCall() { restoreLocale(); }
};

// The qualifier is narrowed to the byte that the word keeps in notDetermined, and code is zeroed.
// The word's type is left as it is.
int realOut(S_CMWD* w, double v, E_DBSPEC q) {
  w->real = v;
  w->code = 0;
  w->notDetermined = static_cast<unsigned char>(q);
  return 1;
}

// Fills the integer and the real field alike, so a reader of either sees the same number; a 32-bit
// value is exact in a double.
int intOut(S_CMWD* w, long long v) {
  w->code = static_cast<long>(v);
  w->real = static_cast<double>(v);
  return 1;
}

// A null record means that a helper failed: 0 is returned and w->value stays untouched, so a
// helper's result can be passed straight in.
int arrayOut(S_CMWD* w, void* record) {
  if (!record) return 0;
  w->value = record;
  return 1;
}

// Ties to even, then 32 bits, as the arrays hold them.
int roundedInt(double v) {
  // With the default rounding mode 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. The next test is
  // written negated so that NaN, for which comparisons are false, ends as INT32_MIN and does not
  // reach the cast.
  const double r = std::rint(v);
  if (!(r >= -2147483648.0)) return INT32_MIN;
  if (r > 2147483647.0) return INT32_MAX;
  return static_cast<int>(r);
}

// The C library's leading decimal integer of a text, 0 for none.
long textInt(const char* s) { return s ? std::strtol(s, nullptr, 10) : 0; }

// A qualifier byte for element i, the vector made on the first one that
// is not plain.
bool setSpec(S_VADBAY* a, int i, E_DBSPEC q) {
  // Arrays of ordinary numbers stay without a qualifier vector. Once there is one, plain has to be
  // written too. False means that the vector could not be made, and the callers then give up the
  // whole array.
  if (q == DBSPEC_PLAIN && !a->spec) return true;
  if (!a->spec && !demandArraySpec(a, true)) return false;
  a->spec[i] = static_cast<unsigned char>(q);
  return true;
}

// Reals of texts read as extended reals; a text without a number is ND.
S_VADBAY* realsOfTexts(const S_VASTAY* s) {
  S_VADBAY* r = mkbfdbay(s->size);
  if (!r) return nullptr;
  for (int i = 0; i < s->size; i++) {
    // Reset for each element, so that the mark of one text cannot carry over to the next.
    E_DBSPEC q = DBSPEC_PLAIN;
    r->pt[i] = atodspec(s->pt[i], &q, false);
    if (!setSpec(r, i, q)) return nullptr;
  }
  return r;
}

S_VADBAY* realsOfInts(const S_VAIIAY* a) {
  S_VADBAY* r = mkbfdbay(a->size);
  if (!r) return nullptr;
  for (int i = 0; i < a->size; i++) r->pt[i] = a->pt[i];
  return r;
}

const KivVariant* variantAt(const S_VAPTAY* p, int i) {
  return p->pt ? static_cast<const KivVariant*>(p->pt[i]) : nullptr;
}

// An array without a pointer table counts as empty whatever its size field says, which keeps the
// loops over variants off a null table.
int itemCount(const S_VAPTAY* p) { return p->pt ? p->size : 0; }

// Each variant as a Real; one that does not convert is ND.
S_VADBAY* realsOfVariants(const S_VAPTAY* p) {
  const int n = itemCount(p);
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return nullptr;
  for (int i = 0; i < n; i++) {
    const KivVariant* v = variantAt(p, i);
    bool ok = false;
    // A null item leaves ok false and is therefore stored like a failed conversion, as 0 with the
    // ND mark.
    KivVariant c = v ? v->convertTo(KV_Real, &ok) : KivVariant();
    E_DBSPEC q = ok ? static_cast<E_DBSPEC>(c.qualifier()) : DBSPEC_ND;
    r->pt[i] = ok ? c.toReal() : 0.;
    if (!setSpec(r, i, q)) return nullptr;
  }
  return r;
}

// The position of the text among the from-texts, -1 when absent.
int textPosition(const S_VASTAY* from, const char* s) {
  // A linear search, so the first of duplicate from-texts wins. A null text on either side
  // compares as an empty one.
  for (int k = 0; k < from->size; k++)
    if (std::strcmp(from->pt[k] ? from->pt[k] : "", s ? s : "") == 0) return k;
  return -1;
}

int intPosition(const S_VAIIAY* from, int v) {
  for (int k = 0; k < from->size; k++)
    if (from->pt[k] == v) return k;
  return -1;
}

// The to-array must give a value per from-value, and may add a default.
bool recodeSizeFits(int from, int to) {
  // Three from-values accept three to-values, or four, of which the last is the default.
  if (to == from || to == from + 1) return true;
  wrer(" [4006] replacement value array has incorrect size");
  return false;
}

S_VADBAY* recodeTextsToReals(const S_VASTAY* s, const S_VASTAY* from, const S_VADBAY* to) {
  if (!recodeSizeFits(from->size, to->size)) return nullptr;
  const bool withDefault = to->size == from->size + 1;
  S_VADBAY* r = mkbfdbay(s->size);
  if (!r) return nullptr;
  for (int i = 0; i < s->size; i++) {
    int k = textPosition(from, s->pt[i]);
    // The default sits just past the paired values. With from-texts a, b and to-values 10, 20, 99,
    // text b gives 20 and text c gives 99; without the 99, text c gives a plain 0.
    if (k < 0 && withDefault) k = from->size;
    r->pt[i] = k < 0 ? 0. : to->pt[k];
    // The qualifier travels with the chosen to-value, so a value marked ND there stays ND in the
    // result.
    E_DBSPEC q = k >= 0 && to->spec ? static_cast<E_DBSPEC>(to->spec[k]) : DBSPEC_PLAIN;
    if (!setSpec(r, i, q)) return nullptr;
  }
  return r;
}

// Shared by the integer and the text recoding. The arrays are passed untyped and position casts
// them back, so intAt must be paired with integer arrays and textAt with text arrays, and n must
// be the size of values.
S_VAIIAY* recodeToInts(int n, const S_VAIIAY* to, int fromSize, int (*position)(const void*, int, const void*),
                       const void* values, const void* from) {
  if (!recodeSizeFits(fromSize, to->size)) return nullptr;
  const bool withDefault = to->size == fromSize + 1;
  S_VAIIAY* r = mkbfiiay(n);
  if (!r) return nullptr;
  for (int i = 0; i < n; i++) {
    int k = position(values, i, from);
    if (k < 0 && withDefault) k = fromSize;
    r->pt[i] = k < 0 ? 0 : to->pt[k];
  }
  return r;
}

int intAt(const void* values, int i, const void* from) {
  return intPosition(static_cast<const S_VAIIAY*>(from), static_cast<const S_VAIIAY*>(values)->pt[i]);
}

int textAt(const void* values, int i, const void* from) {
  return textPosition(static_cast<const S_VASTAY*>(from), static_cast<const S_VASTAY*>(values)->pt[i]);
}

// Class k of a value: the number of bounds not above it.
S_VAIIAY* binned(const S_VADBAY* v, const S_VADBAY* bounds, const S_VAIIAY* classes) {
  // The binary search below needs ascending bounds. Equal neighbours pass, a falling pair is
  // refused.
  for (int k = 1; k < bounds->size; k++)
    if (bounds->pt[k - 1] > bounds->pt[k]) {
      wrer("[4018] sorted array required");
      return nullptr;
    }
  // The bounds cut the number line into one more class than there are bounds.
  if (classes->size != bounds->size + 1) {
    wrer("[4006] replacement value array has incorrect size");
    return nullptr;
  }
  S_VAIIAY* r = mkbfiiay(v->size);
  if (!r) return nullptr;
  for (int i = 0; i < v->size; i++) {
    // With bounds 0 and 10, the value -5 gives k = 0, the value 0 gives 1 because a value equal to
    // a bound belongs above it, and 10 gives 2. NaN compares below no bound and so lands in the
    // last class.
    const long k = std::upper_bound(bounds->pt, bounds->pt + bounds->size, v->pt[i]) - bounds->pt;
    r->pt[i] = classes->pt[k];
  }
  return r;
}

// A new array of real vectors from integer vectors or bit sets.
template <typename Convert>
S_VAPTAY* realVectors(const S_VAPTAY* p, int kind, Convert convert) {
  // Each convert function returns a newly allocated vector, whose pointer goes into the new array.
  // Null items are skipped and keep what createVectorParray left there.
  S_VAPTAY* r = createVectorParray(p, kind, true);
  if (!r) return nullptr;
  for (int i = 0; i < itemCount(p); i++)
    if (p->pt[i]) r->pt[i] = convert(p->pt[i]);
  return r;
}

void* realsOfIntVector(const void* item) {
  const IVector& v = *static_cast<const IVector*>(item);
  RVector* r = new RVector(v.size());
  for (int k = 0; k < v.size(); k++) r->r(k) = v[k];
  return r;
}

void* realsOfBits(const void* item) {
  const KivBitSet& b = *static_cast<const KivBitSet*>(item);
  RVector* r = new RVector(b.size());
  for (int k = 0; k < b.size(); k++) r->r(k) = b[k] ? 1. : 0.;
  return r;
}

void* realsOfSparse(const void* item) { return new SRVector(convertSparseVectorType(*static_cast<const SIVector*>(item))); }

// x cut towards zero to p decimals, p held to 0..6; the cut passes
// through 32 bits, so larger products keep their whole part only.
double cutDecimals(double x, int p) {
  // For p = 2, 1.239 becomes 123.9, is cut to 123 and gives 1.23; -1.239 gives -1.23. For p = 6,
  // 30000.5 would need 30000500000, which is beyond 32 bits, so 30000 is returned.
  p = std::max(0, std::min(6, p));
  const double scale = std::pow(10., p);
  const double t = std::trunc(x * scale);
  if (t < -2147483648.0 || t > 2147483647.0) return std::trunc(x);
  return static_cast<double>(static_cast<int>(t)) / scale;
}

}  // namespace fconvert

int f_tOREAL(S_CMWD* w) {
  using namespace fconvert;
  // Must be a named object: a temporary would restore the locale at once, before the texts below
  // are read.
  LocaleForCall locale;
  int i = 0;
  double d = 0.;
  const char* s = nullptr;
  S_VAIIAY* ia = nullptr;
  S_VADBAY* da = nullptr;
  S_VASTAY* sa = nullptr;
  S_VASTAY* from = nullptr;
  S_VAPTAY* p = nullptr;
  if (gefuar(0, "d(i)", &i)) return realOut(w, i, DBSPEC_PLAIN);
  if (gefuar(0, "d(d)", &d)) return realOut(w, d, DBSPEC_PLAIN);
  if (gefuar(0, "d(s)", &s)) {
    E_DBSPEC q = DBSPEC_PLAIN;
    double v = atodspec(s, &q, false);
    // A text without a number is no error here: it becomes 0 with the ND mark, whereas f_rEAL
    // reports an error when its reading fails.
    return realOut(w, q == DBSPEC_ND ? 0. : v, q);
  }
  void* r = nullptr;
  bool tried = true;
  // Rows whose argument is already real hand back the argument's own record; the others build a
  // new one. If a row fits but its helper fails, r stays null and the call ends below in 0 or the
  // syntax message.
  if (gefuar(0, "D(I)", &ia)) r = realsOfInts(ia);
  else if (gefuar(0, "D(q)", &p)) r = realsOfVariants(p);
  else if (gefuar(0, "D(S)", &sa)) r = realsOfTexts(sa);
  else if (gefuar(0, "D(SSD)", &sa, &from, &da)) r = recodeTextsToReals(sa, from, da);
  else if (gefuar(0, "D(D)", &da)) r = da;
  else if (gefuar(0, "B(B)", &p)) r = p;
  else if (gefuar(0, "B(N)", &p)) r = realVectors(p, PT_RVECTOR, realsOfIntVector);
  else if (gefuar(0, "B(L)", &p)) r = realVectors(p, PT_RVECTOR, realsOfBits);
  else if (gefuar(0, "b(b)", &p)) r = p;
  else if (gefuar(0, "b(n)", &p)) r = realVectors(p, PT_SPARSE_RVECTOR, realsOfSparse);
  else tried = false;
  if (r) return arrayOut(w, r);
  // A recoding whose sizes do not fit has said so.
  if (tried && from) return 0;
  return wrer("[4041] wrong arguments. %s", kTorealSyntax);
}

int f_tOINTEGER(S_CMWD* w) {
  using namespace fconvert;
  int i = 0;
  double d = 0.;
  const char* s = nullptr;
  S_VAPREF* pref = nullptr;
  S_VAIIAY* ia = nullptr;
  S_VAIIAY* ifrom = nullptr;
  S_VAIIAY* ito = nullptr;
  S_VADBAY* da = nullptr;
  S_VADBAY* bounds = nullptr;
  S_VASTAY* sa = nullptr;
  S_VASTAY* sfrom = nullptr;
  S_VAPTAY* p = nullptr;
  S_VASLAT* sel = nullptr;
  S_CMWD* k = nullptr;
  // Reals are rounded but texts are cut: the number 2.7 gives 3, while the text 2.7 gives 2,
  // because strtol stops at the point.
  if (gefuar(0, "i(d)", &d)) return intOut(w, roundedInt(d));
  if (gefuar(0, "i(s)", &s)) return intOut(w, textInt(s));
  if (gefuar(0, "i(l)", &i)) return intOut(w, i ? 1 : 0);
  // The current choice is raised by one, and a missing preference gives 0.
  if (gefuar(0, "i(p)", &pref)) return intOut(w, pref ? pref->current + 1 : 0);
  S_VAIIAY* r = nullptr;
  // Set when a recoding or binning row fits but yields nothing. Their size and order checks print
  // a message of their own, so the syntax text must not follow.
  bool reported = false;
  if (gefuar(0, "I(D)", &da)) {
    r = mkbfiiay(da->size);
    // The test of r in the loop condition skips the filling when no array could be made; the call
    // then ends in the message at the bottom.
    for (int j = 0; r && j < da->size; j++) r->pt[j] = roundedInt(da->pt[j]);
  } else if (gefuar(0, "I(S)", &sa)) {
    r = mkbfiiay(sa->size);
    for (int j = 0; r && j < sa->size; j++) r->pt[j] = static_cast<int>(textInt(sa->pt[j]));
  } else if (gefuar(0, "I(q)", &p)) {
    const int n = itemCount(p);
    r = mkbfiiay(n);
    for (int j = 0; r && j < n; j++) {
      const KivVariant* v = variantAt(p, j);
      r->pt[j] = v ? static_cast<int>(v->toInt()) : 0;
    }
  } else if (gefuar(0, "I(I)", &ia)) {
    r = ia;
  } else if (gefuar(0, "I(III)", &ia, &ifrom, &ito)) {
    r = recodeToInts(ia->size, ito, ifrom->size, intAt, ia, ifrom);
    reported = !r;
  } else if (gefuar(0, "I(SSI)", &sa, &sfrom, &ito)) {
    r = recodeToInts(sa->size, ito, sfrom->size, textAt, sa, sfrom);
    reported = !r;
  } else if (gefuar(0, "I(DDI)", &da, &bounds, &ito)) {
    r = binned(da, bounds, ito);
    reported = !r;
  } else if (gefuar(0, "I(I{learn}i)", &ia, &k, &i)) {
    // The old template is matched just to name the form that replaces it; nothing is converted.
    return wrer("[DEPRECATED] this function template is deprecated. Use Tointeger( <I> <I_from[n]> <I_to[n|n+1]> )\n");
  } else if (gefuar(0, "I(S{learn}s)", &sa, &k, &s)) {
    return wrer("[DEPRECATED] this function template is deprecated. Use Tointeger( <S> <S_from[n]> <I_to[n|n+1]> )\n");
  } else if (gefuar(0, "i(as{grid})", &sel, &s, &k)) {
    const int layer = get4DLayerFromString(fnSlotOf(sel), s);
    return intOut(w, layer + 1);
  }
  if (r) return arrayOut(w, r);
  if (reported) return 0;
  return wrer("[3963] wrong arguments. %s", kTointegerSyntax);
}

int f_rEAL(S_CMWD* w) {
  using namespace fconvert;
  int i = 0;
  double d = 0.;
  double e = 0.;
  const char* s = nullptr;
  S_VAIIAY* ia = nullptr;
  S_VADBAY* da = nullptr;
  S_VASTAY* sa = nullptr;
  if (gefuar(0, "d(i)", &i)) return realOut(w, i, DBSPEC_PLAIN);
  if (gefuar(0, "d(d)", &d)) return realOut(w, d, DBSPEC_PLAIN);
  if (gefuar(0, "d(s)", &s)) {
    // This row is stricter than the one of Toreal: blanks around the text are dropped, and a text
    // that fails to convert ends the call with an error.
    const KivString t = KivString(s ? s : "").trimmed();
    E_DBSPEC q = DBSPEC_PLAIN;
    bool ok = false;
    double v = atodspec(-1, t.c_str(), &q, &ok, false);
    if (!ok) return wrer("cannot convert '%s' to number\n", t.c_str());
    return realOut(w, v, q);
  }
  // Takes the first element without its qualifier; an empty array gives 0.
  if (gefuar(0, "d(D)", &da)) return realOut(w, da->size > 0 ? da->pt[0] : 0., DBSPEC_PLAIN);
  if (gefuar(0, "D(I)", &ia)) return arrayOut(w, realsOfInts(ia));
  if (gefuar(0, "D(S)", &sa)) return arrayOut(w, realsOfTexts(sa));
  if (gefuar(0, "d(di)", &d, &i)) return realOut(w, cutDecimals(d, i), DBSPEC_PLAIN);
  // Chooses between two numbers by the logical: true gives the first, false the second.
  if (gefuar(0, "d(ldd)", &i, &d, &e)) return realOut(w, i ? d : e, DBSPEC_PLAIN);
  if (gefuar(0, "D(Di)", &da, &i)) {
    S_VADBAY* r = mkbfdbay1(da->size, 0, da);
    if (!r) return 0;
    for (int j = 0; j < da->size; j++) r->pt[j] = cutDecimals(da->pt[j], i);
    return arrayOut(w, r);
  }
  // No row of its own message: the caller reports the failed call.
  return 0;
}
