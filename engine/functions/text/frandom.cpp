// Random: uniform integers and reals, arrays and matrices of them,
// Gaussian samples, shuffled copies, Bernoulli bit sets, random vectors,
// random strings over an alphabet and picks from a word list. The scalar,
// array, matrix, shuffle and Gaussian forms draw from the engine's source
// (seeded from randomSeed, so scripts can repeat their draws); the vector,
// bit-set and string forms from the base library's. Counts are checked
// before a maker runs, and a reversed range is refused rather than taken
// modulo a negative number.
#include <cmath>
#include <cstdint>

#include "base/io/kivregex.h"
#include "base/values/kivbitset.h"
#include "base/values/kivctools.h"  // iirnnu_
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/mathhelp.h"  // gasdev2
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/random.h"
#include "engine/util/vkalloc.h"  // bstrdup
#include "tables/shell/pitem.h"

namespace frandom {

// Answers one script call with random data: f_rANDOM tries argument templates in turn, and the
// first that fits passes its values to one worker. Scalars go straight into the word's fields; the
// other workers get a temporary record from a maker, fill it and hang it on w->value only once it
// is complete. Bad arguments end in a message and a failed call, in many cases through wrong(),
// which prints the syntax.
const char* const kRandomSyntax =
    " Syntax:\n"
    " Random()      => r [0,1]\n"
    " Random( <i_n> ) => i [1,n]\n"
    " Random( <i_fr> <i_to> )  => i [f,t]\n"
    " Random( <i_fr> <i_to> <i_n> )   => <I[n]> [i,j]\n"
    " Random( <r_fr> <r_to> )  => r [f,t]\n"
    " Random( (n,f,t)|(f,t,n) ) => <R[n]> [f,t]\n"
    " Random( (n,m,f,t)|(f,t,n,m) ) => Mnm [f,t]\n"
    " Random( <i_n> av rms \"gauss\") => Rn\n"
    " Random( <I[n]_lens> <r_prob> ) => <bitvecArr[n]> #Bernoulli series\n"
    " Random( <I[n]_lens> <r_fr> <r_to> ) => <rvecArr[n]>\n"
    " Random( <I[n]_lens> <i_fr> <i_to> ) => <ivecArr[n]>\n"
    " Random( <I[n]_lens> <s_alphabet> ) => <S_randomStrings[n]>\n"
    " Random( <i_n> <S_words> ) => <S_words[n]>\n";

int wrong() { return wrer("wrong arguments. %s\n", kRandomSyntax); }

// A null record is reported with the general syntax message, so callers can pass a maker's result
// on directly.
int out(S_CMWD* w, void* record) {
  if (!record) return wrong();
  w->value = record;
  return 1;
}

// The integer is stored in both number fields, so reading the word as a real gives the same value.
int intOut(S_CMWD* w, long v) {
  w->code = v;
  w->real = static_cast<double>(v);
  return 1;
}

// code is set to 0 and the undetermined mark is cleared, so nothing from an earlier use of the
// word clings to the new real.
int realOut(S_CMWD* w, double v) {
  w->real = v;
  w->code = 0;
  w->notDetermined = 0;
  return 1;
}

// A uniform integer in [fr, to]; the span must fit the generator's int.
bool inRange(long fr, long to) { return to >= fr && static_cast<long long>(to) - fr + 1 <= INT32_MAX; }

// The generator's upper bound is exclusive, hence the + 1: drawInt(1, 6) asks for 1 up to but not
// including 7.
int drawInt(long fr, long to) { return iirnnu(static_cast<int>(fr), static_cast<int>(to + 1)); }

int intArray(S_CMWD* w, int fr, int to, int n) {
  // Tested before the maker runs, so a bad count or range allocates nothing. Equal bounds pass and
  // fill the array with one value.
  if (n < 1 || !inRange(fr, to)) return wrong();
  S_VAIIAY* r = mkbfiiay(n);
  if (!r) return wrong();
  for (int i = 0; i < n; i++) r->pt[i] = drawInt(fr, to);
  return out(w, r);
}

// Shuffled from the end: element k changes place with a j drawn in 0..k.
int shuffled(S_CMWD* w, const S_VAIIAY* a) {
  if (a->size < 1) return wrong();
  S_VAIIAY* r = mkbfiiay(a->size);
  if (!r) return wrong();
  for (int i = 0; i < a->size; i++) r->pt[i] = a->pt[i];
  for (int k = a->size - 1; k >= 1; k--) {
    // The bound k + 1 lets an element stay where it is, which is needed for all orders to be
    // equally likely. Three elements give 3 choices, then 2, matching their 6 possible orders.
    const int j = iirnnu(0, k + 1);
    if (j < k) {
      const int t = r->pt[j];
      r->pt[j] = r->pt[k];
      r->pt[k] = t;
    }
  }
  return out(w, r);
}

int realArray(S_CMWD* w, double fr, double to, int n) {
  if (n < 1) return wrong();
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return wrong();
  for (int i = 0; i < n; i++) r->pt[i] = dbrnnu(fr, to);
  return out(w, r);
}

// An odd count takes its first deviate alone, the rest in pairs.
int gaussian(S_CMWD* w, double ave, double rms, int n, const char* s) {
  // Only the first letter is compared, in either case, so "g" serves as well as "gauss".
  if (!s || (s[0] != 'g' && s[0] != 'G')) return wrer("[1737] Use: Random(n ave rms \"gauss\")");
  if (n < 1) return wrong();
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return wrong();
  int i = 0;
  // Taking one deviate here leaves an even number of places, so r->pt[i + 1] below stays inside
  // the array. For n = 5 the loop fills places 1 and 2, then 3 and 4.
  if (n % 2) r->pt[i++] = ave + rms * gasdev();
  for (; i < n; i += 2) {
    double z[2];
    gasdev2(z);
    r->pt[i] = ave + rms * z[0];
    r->pt[i + 1] = ave + rms * z[1];
  }
  return out(w, r);
}

int matrix(S_CMWD* w, double fr, double to, int n, int m) {
  // The product is formed in 64 bits so that it cannot wrap before the test. Dividing by 4, the
  // size of a float, keeps the cells' total bytes within a 32-bit int.
  if (n < 1 || m < 1 || static_cast<long long>(n) * m > INT32_MAX / 4) return wrong();
  S_VAMT* r = mkbfmt(n, m);
  if (!r) return wrong();
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) r->mt[i][j] = static_cast<float>(dbrnnu(fr, to));
  return out(w, r);
}

// Returns 1 when no length is negative, and 0 after a message naming the first bad one, with its
// position counted from 1. Zero lengths pass.
int negativeLength(const S_VAIIAY* lengths) {
  for (int i = 0; i < lengths->size; i++)
    if (lengths->pt[i] < 0) return wrer("[4022] negative length %d at position %d\n", lengths->pt[i], i + 1);
  return 1;
}

int bitSets(S_CMWD* w, const S_VAIIAY* lengths, double p) {
  S_VAPTAY* r = mkbfptay(lengths->size, PT_BITVECTOR);
  if (!r) return wrer("[4020] unable to allocate bitsets\n");
  // Written as a negated range test so that a NaN is refused too; p < 0 || p > 1 would let it
  // through.
  if (!(p >= 0 && p <= 1)) return wrer("[4021] probability should be in [0,1] range\n");
  if (!negativeLength(lengths)) return 0;
  for (int i = 0; i < lengths->size; i++) {
    KivBitSet* b = new KivBitSet;
    b->bernoulli(lengths->pt[i], p);
    r->pt[i] = b;
  }
  w->value = r;
  return 1;
}

// kind must name the vector type that T stands for, PT_IVECTOR with int and PT_RVECTOR with
// double, because the array holds its items untyped and readers cast them by that kind.
template <class T>
int vectors(S_CMWD* w, const S_VAIIAY* lengths, T fr, T to, int kind) {
  S_VAPTAY* r = mkbfptay(lengths->size, kind);
  if (!r) return wrer("unable to allocate\n");
  if (to < fr) return wrer("to > fr range\n");
  if (!negativeLength(lengths)) return 0;
  for (int i = 0; i < lengths->size; i++)
    r->pt[i] = new NumVector<T>(NumVector<T>::randomInRange(lengths->pt[i], fr, to));
  w->value = r;
  return 1;
}

int strings(S_CMWD* w, const S_VAIIAY* lengths, const char* spec) {
  S_VASTAY* r = mkbfstay(lengths->size);
  if (!r) return wrong();
  RegexError e = RegexNoError;
  // The alphabet is read as a character set definition, once for all strings, so a faulty one is
  // reported before any string is drawn.
  const KivString set = KivRegex::parseLatin1CharSet(KivString(spec ? spec : ""), &e);
  if (e != RegexNoError) {
    const int code = static_cast<int>(e);
    // The code is used as an index into RegMessages only after this range check; otherwise the
    // text is empty.
    return wrer("error in char set definition: '%s'", code > 0 && code < RegexErrorCount ? RegMessages[code] : "");
  }
  if (!negativeLength(lengths)) return 0;
  for (int i = 0; i < lengths->size; i++) {
    // The drawn string is a temporary that dies with this statement, so the array needs its own
    // copy.
    r->pt[i] = bstrdup(KivString::randomString(lengths->pt[i], set).c_str());
    if (!r->pt[i]) return wrong();
  }
  w->value = r;
  return 1;
}

// Draws with replacement: words can repeat, and n may exceed the length of the list.
int picks(S_CMWD* w, int n, const S_VASTAY* words) {
  if (n < 0) return wrer("negative array size %d. %s\n", n, kRandomSyntax);
  // Without a word there is no index to draw, so an empty list is refused even when n is 0.
  if (words->size < 1) return wrer("empty word list. %s\n", kRandomSyntax);
  S_VASTAY* r = mkbfstay(n);
  if (!r) return wrong();
  for (int i = 0; i < n; i++) {
    const char* t = words->pt[iirnnu_(0, words->size)];
    r->pt[i] = bstrdup(t ? t : "");
    if (!r->pt[i]) return wrong();
  }
  w->value = r;
  return 1;
}

}  // namespace frandom

// The order of the templates matters: the first match wins, so two integers are offered to the
// integer form before the real one.
int f_rANDOM(S_CMWD* w) {
  namespace fr = frandom;
  int i = 0, j = 0, n = 0, m = 0;
  double a = 0, b = 0;
  const char* s = nullptr;
  S_VAIIAY* ia = nullptr;
  S_VASTAY* sa = nullptr;
  S_VASE* seq = nullptr;
  if (gefuar(0, "d()")) return fr::realOut(w, dbrnnu(0., 1.));
  if (gefuar(0, "i(i)", &n)) return n >= 1 ? fr::intOut(w, fr::drawInt(1, n)) : fr::wrong();
  if (gefuar(0, "i(ii)", &i, &j)) return fr::inRange(i, j) ? fr::intOut(w, fr::drawInt(i, j)) : fr::wrong();
  if (gefuar(0, "I(iii)", &i, &j, &n)) return fr::intArray(w, i, j, n);
  if (gefuar(0, "I(I)", &ia)) return fr::shuffled(w, ia);
  if (gefuar(0, "d(dd)", &a, &b)) return fr::realOut(w, dbrnnu(a, b));
  if (gefuar(0, "D(ddi)", &a, &b, &n)) return fr::realArray(w, a, b, n);
  // The count may stand before or after the range; both templates fill the same variables, so one
  // worker serves both. The Gaussian and matrix forms below do likewise.
  if (gefuar(0, "D(idd)", &n, &a, &b)) return fr::realArray(w, a, b, n);
  if (gefuar(0, "D(ddis)", &a, &b, &n, &s)) return fr::gaussian(w, a, b, n, s);
  if (gefuar(0, "D(idds)", &n, &a, &b, &s)) return fr::gaussian(w, a, b, n, s);
  // Matched only so that a sequence gets this message in place of the general syntax.
  if (gefuar(0, "C(C)", &seq))
    return wrer("[DEPRECATED] this function template is deprecated. Use Shuffle( <seq> )\n");
  if (gefuar(0, "M(ddii)", &a, &b, &n, &m)) return fr::matrix(w, a, b, n, m);
  if (gefuar(0, "M(iidd)", &n, &m, &a, &b)) return fr::matrix(w, a, b, n, m);
  if (gefuar(0, "L(Id)", &ia, &a)) return fr::bitSets(w, ia, a);
  // The integer bounds are tried ahead of the real ones, and the template argument and the kind
  // are chosen together here.
  if (gefuar(0, "N(Iii)", &ia, &i, &j)) return fr::vectors<int>(w, ia, i, j, PT_IVECTOR);
  if (gefuar(0, "B(Idd)", &ia, &a, &b)) return fr::vectors<double>(w, ia, a, b, PT_RVECTOR);
  if (gefuar(0, "S(Is)", &ia, &s)) return fr::strings(w, ia, s);
  if (gefuar(0, "S(iS)", &n, &sa)) return fr::picks(w, n, sa);
  return fr::wrong();
}
