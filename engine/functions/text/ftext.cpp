// Tostring and Money: texts of numbers, logicals, strings, sequences and
// their arrays, and amounts with separators and a currency; and
// multiRegexpDelete. A user's format never reaches printf unchecked:
// itoa and ftoa use a format only when its conversions fit the value.
#include "engine/functions/text/ftext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/values/extreal.h"
#include "base/io/kivregex.h"
#include "base/values/kivstring.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/sequence.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "engine/functions/objects/fnresult.h"

namespace ftext {

const char* const kTostringSyntax =
    "Syntax:\n Tostring( <i|r> [s_format=''] ) => <s>\n Tostring( <I|R> [s_format=''] ) => <S>\n Tostring( "
    "<i|I> binary ) => <s|S_binaryFormat>\n Tostring( <r|R> <i_precison> ) => <s|S>\n Tostring( <seq|l|s> ) => "
    "<s>\n Tostring( <seqArray> ) => <S>\n Tostring( <S> ) => <S>\n Tostring( <I> <I_unique_values> "
    "<S_translations> ) => <S>\n Tostring( <R> <R_bounds> <S_translations> ) => <S>\n";

const char* const kMoneySyntax = "Syntax:\n Money( <i|r_> [<s_format>] ) => <s_>\n";

// The work buffer's limit of a Money text.
const size_t kMoneyMax = 1023;

// Lets a KivString be returned directly, with a null one becoming the empty text. The
// three-argument calls go to the function from fnresult.h, not back to this overload.
int fnStringResult(S_CMWD* w, const KivString& t) {
  return t.isNull() ? fnStringResult(w, "", 0) : fnStringResult(w, t.c_str(), static_cast<size_t>(t.length()));
}

// A scratch copy of the text ("" for null).
char* copyOf(const KivString& t) { return bstrdup(t.isNull() ? "" : t.c_str()); }

// The format of a real from a precision: "%.pf", or the default text for a
// negative one.
std::string precisionFormat(int p) { return p >= 0 ? "%." + std::to_string(p) + "f" : std::string(); }

// An array without a spec table has only plain elements, so callers need not test for the table
// themselves.
E_DBSPEC qualifierOf(const S_VADBAY* a, int i) {
  return a->spec ? static_cast<E_DBSPEC>(a->spec[i]) : DBSPEC_PLAIN;
}

// The text of a real array element under a format: the real conversion
// adapted to the element's qualifier.
KivString elementText(const S_VADBAY* a, int i, const std::string& format) {
  // Plain values go to ftoa with the format as given. For a qualified one the format is adapted
  // first, and when no adapted format comes back the element gets its default text, with the
  // qualifier but without the user's format.
  E_DBSPEC q = qualifierOf(a, i);
  if (q == DBSPEC_PLAIN) return ftoa(a->pt[i], format.c_str());
  bool textOnly = false;
  KivString f = dspecProcessFormat(q, format.c_str(), &textOnly, false);
  if (f.isNull()) return dspectoa(a->pt[i], q, "");
  return ftoa(a->pt[i], f.c_str());
}

// Gives the text of element i of the array behind from. Both pointers are untyped, so each
// function casts them to what it expects, and callers of textArray must pair function, array and
// how correctly.
typedef KivString (*ElementText)(const void* from, int i, const void* how);

// Shared loop of the array forms of Tostring. The result is attached to w only after all n texts
// exist, so a failed allocation returns 0 without leaving a partly filled array in w->value.
int textArray(S_CMWD* w, int n, ElementText at, const void* from, const void* how) {
  S_VASTAY* r = mkbfstay(n);
  if (!r) return 0;
  for (int i = 0; i < n; i++) {
    r->pt[i] = copyOf(at(from, i, how));
    if (!r->pt[i]) return 0;
  }
  w->value = r;
  return 1;
}

// Here how is the format string itself, and null means "%d".
KivString intText(const void* from, int i, const void* how) {
  const char* format = static_cast<const char*>(how);
  return itoa(static_cast<const S_VAIIAY*>(from)->pt[i], format ? format : "%d");
}

KivString bitsText(const void* from, int i, const void*) {
  return KivString::binary<int>(static_cast<const S_VAIIAY*>(from)->pt[i]);
}

KivString realDefaultText(const void* from, int i, const void*) {
  const S_VADBAY* a = static_cast<const S_VADBAY*>(from);
  return dspectoa(a->pt[i], qualifierOf(a, i), "");
}

// Here how points to a std::string owned by the caller. That is enough because textArray uses it
// only while it runs.
KivString realFormatText(const void* from, int i, const void* how) {
  return elementText(static_cast<const S_VADBAY*>(from), i, *static_cast<const std::string*>(how));
}

// Items of a sequence array are sequence values: their letters come from
// the alphabet's names of the residue codes.
KivString sequenceText(const void* from, int i, const void*) {
  const Sequence* q = static_cast<const Sequence*>(static_cast<const S_VAPTAY*>(from)->pt[i]);
  // A null item, a sequence without an alphabet or a null sequence gives an empty text, so the
  // result keeps one entry per item.
  if (!q || !q->alphabet || q->isNull()) return KivString("");
  return q->alphabet->toString(q->codes);
}

// 13. Each value translated by its position among the unique values.
int translateByValue(S_CMWD* w, const S_VAIIAY* v, const S_VAIIAY* u, const S_VASTAY* t) {
  // The translations may have one entry more than the unique values; that last entry then serves
  // all values not found. With unique values {1, 2} and texts {"a", "b", "other"}, 2 gives "b" and
  // 7 gives "other"; without the third text, 7 gives "".
  if (t->size != u->size && t->size != u->size + 1)
    return wrer(" [4006] replacement value array has incorrect size");
  const char* fallback = t->size == u->size + 1 ? t->pt[u->size] : "";
  S_VASTAY* r = mkbfstay(v->size);
  if (!r) return 0;
  for (int i = 0; i < v->size; i++) {
    const char* s = fallback;
    // The search stops at the first hit, so for a repeated unique value the earlier translation
    // counts.
    for (int k = 0; k < u->size; k++)
      if (u->pt[k] == v->pt[i]) {
        s = t->pt[k];
        break;
      }
    r->pt[i] = bstrdup(s ? s : "");
    if (!r->pt[i]) return 0;
  }
  w->value = r;
  return 1;
}

// 14. Each value translated by the interval of the bounds it falls in.
int translateByInterval(S_CMWD* w, const S_VADBAY* v, const S_VADBAY* b, const S_VASTAY* t) {
  // upper_bound needs ascending bounds, so they are checked first. Equal neighbours pass.
  for (int k = 1; k < b->size; k++)
    if (b->pt[k] < b->pt[k - 1]) return wrer("[4018] sorted array required");
  // n bounds cut the real line into n + 1 intervals, and each needs its text; this also keeps the
  // index k below within t.
  if (t->size != b->size + 1) return wrer("[4006] replacement value array has incorrect size");
  S_VASTAY* r = mkbfstay(v->size);
  if (!r) return 0;
  for (int i = 0; i < v->size; i++) {
    // The number of bounds not above the value.
    long k = std::upper_bound(b->pt, b->pt + b->size, v->pt[i]) - b->pt;
    // A value equal to a bound belongs to the interval above it. With bounds {0, 10}, -1 takes
    // text 0, 0 takes text 1 and 10 takes text 2.
    const char* s = t->pt[k];
    r->pt[i] = bstrdup(s ? s : "");
    if (!r->pt[i]) return 0;
  }
  w->value = r;
  return 1;
}

// The parts of a parsed money format. The defaults hold for a null format and for one without a
// marker.
struct S_MONEYFORMAT {
  std::string prefix, suffix;
  char thousands = ',';
  char decimal = '.';
  bool cents = true;
};

// The first marker found decides; without one the format is all prefix.
S_MONEYFORMAT moneyFormat(const char* format) {
  S_MONEYFORMAT f;
  // A null format, meaning none was given, yields the dollar sign. An empty format is different:
  // it finds no marker and leaves the prefix empty.
  if (!format) {
    f.prefix = "$";
    return f;
  }
  // The dot in a marker asks for cents; a capital M swaps the separators, so 1234.5 is written
  // 1.234,50 under "%.M" and 1,234.50 under "%.m".
  static const struct {
    const char* marker;
    char thousands, decimal;
    bool cents;
  } kMarkers[] = {{"%.m", ',', '.', true}, {"%m", ',', '.', false}, {"%.M", '.', ',', true}, {"%M", '.', ',', false}};
  // The order of this table decides, not the position in the format: if a text holds both "%m" and
  // "%.m", the latter is used even when it comes second.
  for (const auto& m : kMarkers) {
    const char* at = std::strstr(format, m.marker);
    if (!at) continue;
    // The text around the marker is kept literally and is never used as a printf format, so other
    // percent signs in it are harmless to the output.
    f.prefix.assign(format, static_cast<size_t>(at - format));
    f.suffix = at + std::strlen(m.marker);
    f.thousands = m.thousands;
    f.decimal = m.decimal;
    f.cents = m.cents;
    return f;
  }
  // The defaults stay in force here, cents included: the format "Total " with the amount 5 gives
  // "Total 5.00".
  f.prefix = format;
  return f;
}

// The amount's text; the whole part is held in 64 bits.
int money(S_CMWD* w, bool negative, unsigned long long whole, int cents, const char* format) {
  S_MONEYFORMAT f = moneyFormat(format);
  // Rounding in moneyOfReal can yield 100 cents, which must carry into the whole part: 1.999
  // becomes 2.00. Without cents there is no carry and the fraction is dropped, so 1.999 under "%m"
  // shows 1.
  if (f.cents && cents >= 100) {
    whole++;
    cents = 0;
  }
  std::string digits = std::to_string(whole);
  std::string out = f.prefix;
  // The sign follows the prefix, directly before the digits, as in $-5.00.
  if (negative) out += '-';
  for (size_t i = 0; i < digits.size(); i++) {
    // A separator goes in wherever the number of digits still to come is a multiple of three,
    // except at the very start: 1234567 has seven digits, so it falls before positions 1 and 4 and
    // gives 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += f.thousands;
    out += digits[i];
  }
  if (f.cents) {
    out += f.decimal;
    // Both digits are written one by one, so 5 cents appear as 05. This needs cents below 100,
    // which the carry above ensures.
    out += static_cast<char>('0' + cents / 10);
    out += static_cast<char>('0' + cents % 10);
  }
  out += f.suffix;
  // A text over the limit, which a long prefix or suffix can cause, is refused rather than cut.
  if (out.size() > kMoneyMax) return wrer("[1526] wrong arguments. %s", kMoneySyntax);
  return fnStringResult(w, out.c_str(), out.size());
}

int moneyOfInteger(S_CMWD* w, int a, const char* format) {
  // Widened before the sign is changed, because -2147483648 has no positive counterpart in int.
  long long v = a;
  return money(w, v < 0, static_cast<unsigned long long>(v < 0 ? -v : v), 0, format);
}

// Above 2^53 a double holds no cents; such amounts and those without a
// value are refused.
int moneyOfReal(S_CMWD* w, double x, const char* format) {
  double ax = std::fabs(x);
  // The negated comparison also catches NaN, which fails every comparison, and infinity. The limit
  // further guarantees that the whole part fits the 64-bit conversion below.
  if (!(ax <= 9007199254740992.0)) return wrer("[1526] wrong arguments. %s", kMoneySyntax);
  double whole = std::floor(ax);
  // Adding 0.5 before truncation rounds half a cent up: 0.125 gives 12.5 + 0.5 = 13 cents. The
  // result lies in 0..100, and money deals with the 100.
  int cents = static_cast<int>(std::trunc((ax - whole) * 100 + 0.5));
  return money(w, x < 0, static_cast<unsigned long long>(whole), cents, format);
}

}  // namespace ftext

int multiRegexpDelete(char* text, int* length, const char* const* patterns, int n, int options) {
  // A missing text or length is no error: there is nothing to delete, and the result is still 1.
  if (!text || !length) return 1;
  for (;;) {
    // Set when a removal had text behind it, since closing such a gap can create a new match. Each
    // pass that sets it also shortened the text by at least one character, so the repetition ends.
    bool moved = false;
    for (int k = 0; k < n; k++) {
      if (!patterns[k]) continue;
      KivRegex re(KivString(patterns[k]), 0);
      int start = 0, len = 0, ws = 0, wl = 0, error = 0;
      // ws and wl give the span to cut. Empty matches are passed over: they delete nothing but
      // could still set moved, and the loop would never end.
      if (!re.match(text, start, len, ws, wl, error, *length, 0) || wl <= 0) continue;
      int tail = *length - (ws + wl);
      if (tail > 0) moved = true;
      // The extra byte carries the terminating NUL along, and memmove is required because the
      // ranges can overlap. Cutting 2 characters at position 1 of "abcdef" moves "def" and its
      // NUL, giving "adef".
      std::memmove(text + ws, text + ws + wl, static_cast<size_t>(tail) + 1);
      *length -= wl;
    }
    // A removal at the very end of the text does not call for another pass.
    if (!(options & MRD_REPEAT) || !moved) return 1;
  }
}

// Tries the argument patterns in turn; the first that fits unpacks its arguments into s and
// returns from its branch. The error at the end is reached only when none fits.
int f_tOSTRING(S_CMWD* w) {
  using namespace ftext;
  // Arguments arrive as raw 64-bit slots: integers are narrowed from them, pointers go through
  // fnSlotPointer, and the bits of a double are copied out with memcpy, since a cast would convert
  // the integer value instead.
  long long s[12];
  if (tryLineInto({"s(i)", -1, nullptr}, s)) return fnStringResult(w, itoa(static_cast<int>(s[0]), "%d"));
  if (tryLineInto({"s(is)", -1, nullptr}, s)) {
    const char* f = fnSlotPointer<const char*>(s[1]);
    return fnStringResult(w, itoa(static_cast<int>(s[0]), f ? f : "%d"));
  }
  if (tryLineInto({"s(ic)", 1, "binary"}, s)) return fnStringResult(w, KivString::binary<int>(static_cast<int>(s[0])));
  if (tryLineInto({"S(Ic)", 1, "binary"}, s)) {
    const S_VAIIAY* a = fnSlotPointer<const S_VAIIAY*>(s[0]);
    // This branch reports a failed array as wrong arguments, while the other array forms pass on
    // the 0 from textArray.
    if (!textArray(w, a->size, bitsText, a, nullptr)) return wrer("[3962] wrong arguments. %s", kTostringSyntax);
    return 1;
  }
  if (tryLineInto({"s(l)", -1, nullptr}, s)) return fnStringResult(w, static_cast<int>(s[0]) ? "yes" : "no", static_cast<int>(s[0]) ? 3 : 2);
  // 'x' fills a double and its qualifier byte: two places.
  if (tryLineInto({"s(x)", -1, nullptr}, s)) {
    double v;
    std::memcpy(&v, &s[0], sizeof v);
    return fnStringResult(w, dspectoa(v, static_cast<E_DBSPEC>(static_cast<unsigned char>(s[1])), ""));
  }
  if (tryLineInto({"s(xi)", -1, nullptr}, s)) {
    double v;
    std::memcpy(&v, &s[0], sizeof v);
    // The precision is in s[2] because the real and its qualifier take the first two slots. A
    // precision of 2 makes "%.2f"; a negative one leaves the format empty, which selects the
    // default text.
    std::string f = precisionFormat(static_cast<int>(s[2]));
    return fnStringResult(w, dspectoa(v, static_cast<E_DBSPEC>(static_cast<unsigned char>(s[1])), f.c_str()));
  }
  if (tryLineInto({"s(xs)", -1, nullptr}, s)) {
    double v;
    std::memcpy(&v, &s[0], sizeof v);
    const char* f = fnSlotPointer<const char*>(s[2]);
    return fnStringResult(w, dspectoa(v, static_cast<E_DBSPEC>(static_cast<unsigned char>(s[1])), f ? f : ""));
  }
  if (tryLineInto({"s(s)", -1, nullptr}, s)) {
    const char* t = fnSlotPointer<const char*>(s[0]);
    return fnStringResult(w, t ? t : "", t ? std::strlen(t) : 0);
  }
  if (tryLineInto({"S(I)", -1, nullptr}, s)) {
    const S_VAIIAY* a = fnSlotPointer<const S_VAIIAY*>(s[0]);
    return textArray(w, a->size, intText, a, "%d");
  }
  if (tryLineInto({"S(Is)", -1, nullptr}, s)) {
    const S_VAIIAY* a = fnSlotPointer<const S_VAIIAY*>(s[0]);
    // A null format may be passed on here, because intText replaces it with "%d".
    return textArray(w, a->size, intText, a, fnSlotPointer<const char*>(s[1]));
  }
  if (tryLineInto({"S(D)", -1, nullptr}, s)) {
    const S_VADBAY* a = fnSlotPointer<const S_VADBAY*>(s[0]);
    return textArray(w, a->size, realDefaultText, a, nullptr);
  }
  if (tryLineInto({"S(Di)", -1, nullptr}, s)) {
    const S_VADBAY* a = fnSlotPointer<const S_VADBAY*>(s[0]);
    // f has to stay a local of this branch: textArray gets only its address and reads it for each
    // element.
    std::string f = precisionFormat(static_cast<int>(s[1]));
    return textArray(w, a->size, realFormatText, a, &f);
  }
  if (tryLineInto({"S(Ds)", -1, nullptr}, s)) {
    const S_VADBAY* a = fnSlotPointer<const S_VADBAY*>(s[0]);
    const char* given = fnSlotPointer<const char*>(s[1]);
    std::string f = given ? given : "";
    return textArray(w, a->size, realFormatText, a, &f);
  }
  if (tryLineInto({"s(C)", -1, nullptr}, s)) {
    const S_VASE* q = fnSlotPointer<const S_VASE*>(s[0]);
    const char* t = q && q->se ? q->se : "";
    return fnStringResult(w, t, std::strlen(t));
  }
  if (tryLineInto({"S(E)", -1, nullptr}, s)) {
    const S_VAPTAY* a = fnSlotPointer<const S_VAPTAY*>(s[0]);
    return textArray(w, a->size, sequenceText, a, nullptr);
  }
  if (tryLineInto({"S(S)", -1, nullptr}, s)) {
    // A string array is already the wanted result, so the argument's own pointer is returned
    // without a copy.
    w->value = fnSlotPointer<void*>(s[0]);
    return 1;
  }
  if (tryLineInto({"S(IIS)", -1, nullptr}, s))
    return translateByValue(w, fnSlotPointer<const S_VAIIAY*>(s[0]), fnSlotPointer<const S_VAIIAY*>(s[1]),
                            fnSlotPointer<const S_VASTAY*>(s[2]));
  if (tryLineInto({"S(DDS)", -1, nullptr}, s))
    return translateByInterval(w, fnSlotPointer<const S_VADBAY*>(s[0]), fnSlotPointer<const S_VADBAY*>(s[1]),
                               fnSlotPointer<const S_VASTAY*>(s[2]));
  return wrer("[3962] wrong arguments. %s", kTostringSyntax);
}

int f_mONEY(S_CMWD* w) {
  using namespace ftext;
  long long s[12];
  // The null format selects the dollar prefix with cents, so Money(5) gives $5.00.
  if (tryLineInto({"s(i)", -1, nullptr}, s)) return moneyOfInteger(w, static_cast<int>(s[0]), nullptr);
  // A format that was passed but is null is turned into "", so it does not fall back to the dollar
  // sign meant for calls without a format.
  if (tryLineInto({"s(is)", -1, nullptr}, s))
    return moneyOfInteger(w, static_cast<int>(s[0]), fnSlotPointer<const char*>(s[1]) ? fnSlotPointer<const char*>(s[1]) : "");
  if (tryLineInto({"s(d)", -1, nullptr}, s)) {
    double v;
    std::memcpy(&v, &s[0], sizeof v);
    return moneyOfReal(w, v, nullptr);
  }
  // A 'd' argument takes a single slot, so the format is in s[1], unlike the 'x' forms of
  // Tostring, where it follows the qualifier in s[2].
  if (tryLineInto({"s(ds)", -1, nullptr}, s)) {
    double v;
    std::memcpy(&v, &s[0], sizeof v);
    return moneyOfReal(w, v, fnSlotPointer<const char*>(s[1]) ? fnSlotPointer<const char*>(s[1]) : "");
  }
  return wrer("[1526] wrong arguments. %s", kMoneySyntax);
}
