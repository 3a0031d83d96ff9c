// The String function: its prototypes in their fixed order (the order is
// behaviour: an argument list that fits several forms gets the first), the
// help text, and the forms on plain values (numbers, logicals, keywords,
// preferences, substrings, repetition, defaults, conditions, digests and
// encodings) and on arrays and matrices (element texts, character maps,
// symmetry operators). Structured values and selections are in
// fstringobj.cpp and fstringsel.cpp.
#include "engine/functions/text/fstring.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/values/extreal.h"
#include "base/values/kivstring.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingText
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/scratch.h"  // bsnew
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"  // bstrdup, shSpecCh2
#include "tables/shell/tablevariant.h"  // isSingleConversionFormat

namespace fstring {

// f_sTRING walks a fixed chain of prototypes, and the first match produces the string. Plain
// values are turned into text by small helpers that return std::string, and the text overloads
// store that in the word w. Array forms either build a string array through elementTexts or draw
// the values as characters of an alphabet. The stringOf... functions are tried at set places in
// the same chain and answer with a negative number when the arguments are not theirs. Arguments
// that fit nothing end in stringWrongArguments.
const char* const kSyntax =
    "Syntax: \n"
    " String() => <s>\n"
    " String( <as> [name|number] | [simple [atom|residue|molecule|object]] ) => <s_selection> # see also: Name(<> "
    "full), l_showResCodeInSelection\n"
    " String( <as> all|dot|sln|smiles ) => <s>\n"
    " String( <i>|<l>|<r> [<n_decimals>] |<pref> ) => <s_>\n"
    " String( <l_condition> <s_yes> <s_no> ) # like this C expression  l ? s1 : s2  \n"
    " String( <alignment>|<macro>|<model>|<sequence> ) => <s>\n"
    " String( <s> <i_from> <i_len> ) | (<fr> <to> <s>) => <s_substr>\n"
    " String( <s> key ) => <s_CRC32>\n"
    " String( <s> [i_base=16|32] hash ) => <s_MD5>\n"
    " String( <s> <n_repeats> ) => <s_repeated>\n"
    " String( <slide> gui ) => <s_layoutString>\n"
    " String( <table> \"tex\"|\"html\" [header] ) => <s_printTable>\n"
    " String( <vek_word> | <unknown> ) => <s_>\n"
    " String( <X_chemArray> | <table> mol ) => <s_sdfFileText>\n"
    " String( <array> | format ) => <s_columnFormat>\n";

const char* const kTransformSyntax = " Syntax:\n String( <R_12N> transform ) => <s_symbolic_transformations>";

// Translations of the symmetry operators in twelfths.
const char* const kTwelfths[12] = {"",    "1/12", "1/6", "1/4", "1/3",  "5/12",
                                   "1/2", "7/12", "2/3", "3/4", "5/6", "11/12"};

// The length is passed along with the data here, while the two overloads below pass a C string and
// turn a null into an empty text.
int text(S_CMWD* w, const std::string& t) { return fnStringResult(w, t.data(), t.size()); }
int text(S_CMWD* w, const KivString& t) { return fnStringResult(w, t.isNull() ? "" : t.c_str()); }
int text(S_CMWD* w, const char* t) { return fnStringResult(w, t ? t : ""); }

// Makes a null C string an empty std::string, which cannot be built from a null pointer.
std::string str(const char* s) { return s ? s : ""; }

// A printf format a real may take: one real conversion, with widths and
// precisions that stay small (a user's format never reaches printf
// otherwise).
bool realFormatFits(const char* f) {
  // No format, or an empty one, is accepted; it holds nothing to check.
  if (!f || !*f) return true;
  if (!isSingleConversionFormat(f, "eEfFgGaA")) return false;
  for (const char* p = f; *p; p++) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      p++;
      continue;
    }
    // Collects each run of digits between the percent sign and the conversion letter. Any other
    // character resets n, so width and precision are tested apart: %10.3f passes with 10 and 3,
    // %300f is refused. Testing inside the loop also keeps n from overflowing on a long run of
    // digits.
    long n = 0;
    // The test of *p has to come first, because strchr also finds the terminating zero and would
    // take the end of the string for a conversion letter.
    for (p++; *p && !std::strchr("eEfFgGaA", *p); p++)
      if (*p >= '0' && *p <= '9') {
        n = n * 10 + (*p - '0');
        if (n > 255) return false;
      } else {
        n = 0;
      }
    if (!*p) break;
  }
  return true;
}

// Form 10: "%g" trimmed for plain reals, the bounds by "%f".
std::string realText(double v, unsigned char q) {
  char b[65];
  b[0] = 0;
  dspectoa_c(q, b, 64, "%g", v);
  return b;
}

// Form 11: cut n characters after the first point, nothing rounded.
std::string cutAfterPoint(std::string t, int n) {
  // A negative n leaves the text whole. With n = 2, 3.14159 has its point at index 1 and is cut to
  // 4 characters, 3.14. A text with fewer digits is not padded, and one without a point is
  // unchanged.
  if (n < 0) return t;
  const size_t p = t.find('.');
  if (p != std::string::npos && p + 1 + static_cast<size_t>(n) < t.size()) t.resize(p + 1 + static_cast<size_t>(n));
  return t;
}

// n must not be negative, since it is converted to unsigned; the prototype in f_sTRING sets 0 as
// the lower limit. For ab and n = 3, len is 2, total is 6, and the copies go to offsets 0, 2 and 4
// of a 7-byte buffer. n = 0 gives an empty string.
int repeated(S_CMWD* w, const char* s, int n) {
  const size_t len = std::strlen(s ? s : "");
  const unsigned long long total = static_cast<unsigned long long>(len) * static_cast<unsigned long long>(n);
  S_VAST* r = mkbfst(-1);
  if (!r) return 0;
  r->vu = bsnew(static_cast<size_t>(total) + 1);
  if (!r->vu) return 0;
  for (int k = 0; k < n; k++) std::memcpy(r->vu + static_cast<size_t>(k) * len, s, len);
  r->vu[total] = 0;
  w->value = r;
  return 1;
}

// Form 13: 1-based start (below 1 as 1), a negative length to the end.
std::string byStartLength(const char* s, int from, int length) {
  const std::string t = str(s);
  size_t start = from < 1 ? 0 : static_cast<size_t>(from - 1);
  // substr throws when the start lies beyond the end, so a start that is too large is moved to the
  // end and gives an empty text. For abcdef, 2 and 3 the start is 1 and the result bcd.
  if (start > t.size()) start = t.size();
  if (length < 0) return t.substr(start);
  return t.substr(start, static_cast<size_t>(length));
}

// Form 18: positions below 1 count from the end; from after to reverses.
std::string byPositions(int from, int to, const char* s) {
  const std::string t = str(s);
  const int n = static_cast<int>(t.size());
  // For abcdef, n is 6: positions -1 and 0 become 5 and 6 and give ef, so 0 is the last character.
  // Positions 4 and 2 give dcb.
  if (from < 1) from += n;
  if (to < 1) to += n;
  // A position still outside the string after that shift gives an empty result; it is not moved to
  // the nearest end. An empty string always ends here.
  if (from < 1 || from > n || to < 1 || to > n) return std::string();
  if (from <= to) return t.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
  std::string r;
  for (int k = from; k >= to; k--) r += t[static_cast<size_t>(k - 1)];
  return r;
}

// Any base other than 32 gives lower-case hex, so the base has to be checked beforehand, as hashed
// does.
std::string digestText(const char* s, int base) {
  const KivString d = KivString(s ? s : "").MD5();
  return base == 32 ? str(d.toBase32().c_str()) : str(d.toHex().asLower().c_str());
}

int hashed(S_CMWD* w, const char* s, int base) {
  if (base != 16 && base != 32) return wrer("only 16 (hex) or 32 bases are acceped\n");
  return text(w, digestText(s, base));
}

// Form 14: URL form (html) or the quoted text with escapes (all).
int encoded(S_CMWD* w, const char* s, const S_CMWD* k) {
  if (isKeyword(k, cm_html)) return text(w, KivString(s ? s : "").encodeURL());
  if (isKeyword(k, cm_all)) return text(w, shSpecCh2(s ? s : ""));
  return stringWrongArguments();
}

// ---- arrays (character maps and symmetry operators)

const char* alphabetOr(const char* given) { return given ? given : settingText("s_translateString"); }

// One character per value, by its place between the minimum and the maximum.
template <typename T>
int characterMap(S_CMWD* w, const T* v, int n, const char* alphabet, const char* emptyMessage) {
  const std::string a = str(alphabet);
  // An empty alphabet is refused even when there are no values, because the clamp further down
  // needs at least one character to point at.
  if (a.empty()) return wrer("%s", emptyMessage);
  if (n <= 0) return text(w, "");
  double lo = v[0], hi = v[0];
  for (int i = 1; i < n; i++) {
    lo = std::fmin(lo, static_cast<double>(v[i]));
    hi = std::fmax(hi, static_cast<double>(v[i]));
  }
  // Taking 0.001 off the size keeps the maximum on the last character. With abcd and values from 0
  // to 10 the scale is 0.3999: 0 gives a, 5 gives 1.9995 and so b, 10 gives 3.999 and so d. When
  // all values are equal each one gives the first character.
  const double scale = hi == lo ? 1. : (static_cast<double>(a.size()) - 0.001) / (hi - lo);
  std::string r;
  for (int i = 0; i < n; i++) {
    long k = static_cast<long>(std::floor((static_cast<double>(v[i]) - lo) * scale));
    if (k < 0) k = 0;
    if (k >= static_cast<long>(a.size())) k = static_cast<long>(a.size()) - 1;
    r += a[static_cast<size_t>(k)];
  }
  return text(w, r);
}

// The matrix in rows of characters, the scale held in single precision.
int matrixMap(S_CMWD* w, const S_VAMT* m, const char* alphabet) {
  const std::string a = str(alphabet);
  if (a.empty()) return wrer("[1644] empty s_translateString");
  if (!m->mt || m->rows <= 0 || m->cols <= 0) return text(w, "");
  float lo = m->mt[0][0], hi = m->mt[0][0];
  for (int r = 0; r < m->rows; r++)
    for (int c = 0; c < m->cols; c++) {
      lo = std::fmin(lo, m->mt[r][c]);
      hi = std::fmax(hi, m->mt[r][c]);
    }
  const float scale = hi == lo ? 1.f : static_cast<float>((static_cast<double>(a.size()) - 0.001) / (hi - lo));
  std::string t;
  for (int r = 0; r < m->rows; r++) {
    // The line break goes before each row but the first, so the text does not end with one.
    if (r) t += '\n';
    for (int c = 0; c < m->cols; c++) {
      long k = static_cast<long>(std::floor((m->mt[r][c] - lo) * scale));
      // The clamp keeps the index inside the alphabet should rounding in single precision carry it
      // past an end.
      if (k < 0) k = 0;
      if (k >= static_cast<long>(a.size())) k = static_cast<long>(a.size()) - 1;
      t += a[static_cast<size_t>(k)];
    }
  }
  return text(w, t);
}

// One component x', y' or z' of an operator row; false for a coefficient
// other than 0 and +-1 or a translation that is no twelfth below a cell.
bool component(const double* row, std::string* out) {
  const char letters[3] = {'x', 'y', 'z'};
  std::string c;
  for (int k = 0; k < 3; k++) {
    // A row holds the coefficients of x, y and z and then the translation. The row 1 -1 0 0 gives
    // x-y, and -1 0 0 0.5 gives -x+1/2. The plus sign is written only between terms, the minus
    // sign always.
    if (std::fabs(row[k] - 1.) < 0.0001) {
      if (!c.empty()) c += '+';
      c += letters[k];
    } else if (std::fabs(row[k] + 1.) < 0.0001) {
      c += '-';
      c += letters[k];
    } else if (std::fabs(row[k]) >= 0.0001) {
      return false;
    }
  }
  const double t = row[3];
  if (std::fabs(t) >= 0.0001) {
    const double twelve = std::fabs(12. * t);
    const double k = std::floor(twelve);
    // k is the index into kTwelfths: a translation of 0.5 gives 6 and so 1/2. A shift of a full
    // cell or more gives at least 12 and is refused, which also keeps the index inside the table.
    if (twelve - k >= 0.0001 || k > 11 || k < 1) return false;
    c += t > 0.0001 ? '+' : '-';
    c += kTwelfths[static_cast<int>(k)];
  }
  *out = c;
  return true;
}

int operators(S_CMWD* w, const S_VADBAY* d) {
  // Each operator is 12 numbers, three rows of four. An empty array passes and gives an empty
  // text.
  if (d->size % 12 != 0) return wrer("%s", kTransformSyntax);
  std::string t;
  for (int op = 0; op < d->size / 12; op++) {
    if (op) t += '\n';
    for (int r = 0; r < 3; r++) {
      std::string c;
      // One row that cannot be written makes the whole call fail; no partial list is returned. The
      // rows 1 0 0 0, 0 1 0 0 and 0 0 1 0 give x,y,z.
      if (!component(d->pt + op * 12 + r * 4, &c)) return wrer("%s", kTransformSyntax);
      if (r) t += ',';
      t += c;
    }
  }
  return text(w, t);
}

// Each text is duplicated into the new array, so the caller can delete its own texts afterwards. w
// is set only once all elements are in place.
int elementTexts(S_CMWD* w, int n, const std::string* texts) {
  S_VASTAY* r = mkbfstay(n);
  if (!r) return 0;
  for (int i = 0; i < n; i++) {
    r->pt[i] = bstrdup(texts[i].c_str());
    if (!r->pt[i]) return 0;
  }
  w->value = r;
  return 1;
}

// "S(SIi)": from each start (1-based, missing starts count as 1), at most
// m characters (a negative m: to each element's end).
int substrings(S_CMWD* w, const S_VASTAY* s, const S_VAIIAY* starts, int m) {
  std::string* texts = new std::string[static_cast<size_t>(s->size > 0 ? s->size : 1)];
  for (int k = 0; k < s->size; k++) {
    const std::string e = str(s->pt[k]);
    // The element abcdef with start 3 and m = 2 gives cd. Starts beyond the number of strings are
    // not used. As in byStartLength, the start is kept within the string because substr would
    // throw.
    long start = k < starts->size ? static_cast<long>(starts->pt[k]) - 1 : 0;
    if (start < 0) start = 0;
    if (start > static_cast<long>(e.size())) start = static_cast<long>(e.size());
    texts[k] = m < 0 ? e.substr(static_cast<size_t>(start)) : e.substr(static_cast<size_t>(start), static_cast<size_t>(m));
  }
  const int r = elementTexts(w, s->size, texts);
  delete[] texts;
  return r;
}

int intTexts(S_CMWD* w, const S_VAIIAY* a) {
  std::string* texts = new std::string[static_cast<size_t>(a->size > 0 ? a->size : 1)];
  for (int k = 0; k < a->size; k++) {
    char b[65];
    // The characters are copied into texts[k] at once, since b lasts for only one turn of the
    // loop.
    texts[k] = iitoa(a->pt[k], b, 64);
  }
  const int r = elementTexts(w, a->size, texts);
  delete[] texts;
  return r;
}

int realTexts(S_CMWD* w, const S_VADBAY* a) {
  std::string* texts = new std::string[static_cast<size_t>(a->size > 0 ? a->size : 1)];
  for (int k = 0; k < a->size; k++) {
    char b[65];
    texts[k] = dtoa(b, 63, a->pt[k]);
  }
  const int r = elementTexts(w, a->size, texts);
  delete[] texts;
  return r;
}

}  // namespace fstring

// Stands outside the namespace, like the f_ function itself; encoded calls it from inside.
int stringWrongArguments() { return wrer("[1653] wrong arguments. %s", fstring::kSyntax); }

// Several tests depend on their place. A form that matches but finds the wrong keyword often
// returns an error directly, so a form with the same argument types has to be tried before it to
// be reached.
int f_sTRING(S_CMWD* w) {
  using namespace fstring;
  const char* s = nullptr;
  const char* s2 = nullptr;
  const char* u = nullptr;
  long o = 0;
  int i = 0, j = 0, l = 0;
  double x = 0.;
  unsigned char q = 0;
  S_CMWD* k = nullptr;
  S_CMWD* k2 = nullptr;
  S_VAPREF* p = nullptr;
  S_VAIIAY* ia = nullptr;
  S_VADBAY* da = nullptr;
  S_VASTAY* sa = nullptr;
  S_VAMT* m = nullptr;
  int r;
  if (gefuar(0, "s()")) return text(w, "");
  if (gefuar(0, "s(u)", &u)) return text(w, u);
  if (gefuar(0, "s(s{key})", &s, &k)) {
    // Eight hex digits and the terminating zero take 9 bytes, so 16 are enough. The checksum is
    // padded with zeros on the left.
    char b[16];
    std::snprintf(b, sizeof b, "%08X", KivString(s ? s : "").CRC32());
    return text(w, b);
  }
  // Without a base the digest is given in hex.
  if (gefuar(0, "s(s{hash})", &s, &k)) return hashed(w, s, 16);
  if (gefuar(0, "s(si{hash})", &s, &i, &k)) return hashed(w, s, i);
  // A result of 0 or more means that the helper took the arguments and its answer is final, even
  // when that answer is 0 for a failure. Only a negative one lets the chain go on. The same holds
  // for the other stringOf... calls below.
  if ((r = stringOfSequence(w)) >= 0) return r;
  if ((r = stringOfTableMolecules(w)) >= 0) return r;
  if ((r = stringOfTableFormat(w)) >= 0) return r;
  if ((r = stringOfDate(w)) >= 0) return r;
  if ((r = stringOfModel(w)) >= 0) return r;
  if (gefuar(0, "s(o)", &o)) return text(w, std::to_string(o));
  if (gefuar(0, "s(l)", &l)) return text(w, l ? "yes" : "no");
  // A preference whose current index lies outside its items gives an empty text instead of reading
  // past the list.
  if (gefuar(0, "s(p)", &p)) return text(w, p && p->current >= 0 && p->current < p->nItems ? p->items[p->current] : "");
  if (gefuar(0, "s(c)", &k)) return text(w, commands_[k->code]);
  if (gefuar(0, "s(cc)", &k, &k2)) return text(w, str(commands_[k->code]) + commands_[k2->code]);
  // The x form fills two variables, the number and its qualifier q, so each such call passes both
  // addresses. The format is checked before it is used.
  if (gefuar(0, "s(xs)", &x, &q, &s)) {
    if (!realFormatFits(s)) return stringWrongArguments();
    return text(w, dspectoa(x, static_cast<E_DBSPEC>(q), s ? s : ""));
  }
  if (gefuar(0, "s(x)", &x, &q)) return text(w, realText(x, q));
  // The decimals are cut from the finished text, so 2.789 with 1 gives 2.7, not 2.8.
  if (gefuar(0, "s(xi)", &x, &q, &i)) return text(w, cutAfterPoint(realText(x, q), i));
  // The repeat count is limited to 0 up to BufferSpace. That limit is first capped at INT32_MAX,
  // because it is passed as an int and a larger value would not survive the cast.
  if (gefuar(0, "s(si!)", &s, &i, 0, static_cast<int>(sh->BufferSpace > INT32_MAX ? INT32_MAX : sh->BufferSpace)))
    return repeated(w, s ? s : "", i);
  if (gefuar(0, "s(sii)", &s, &i, &j)) return text(w, byStartLength(s, i, j));
  if (gefuar(0, "S(SIi)", &sa, &ia, &i)) return substrings(w, sa, ia, i);
  if (gefuar(0, "S(I)", &ia)) return intTexts(w, ia);
  if ((r = stringOfItems(w)) >= 0) return r;
  if (gefuar(0, "S(D)", &da)) return realTexts(w, da);
  // The key and hash forms were tried further up, so what arrives here is a string with some other
  // keyword.
  if (gefuar(0, "s(sc)", &s, &k)) return encoded(w, s, k);
  if (gefuar(0, "s(s)", &s)) return text(w, s);
  // The second string is the default: it is used when the first is null or empty.
  if (gefuar(0, "s(ss)", &s, &s2)) return text(w, s && *s ? s : s2);
  if (gefuar(0, "s(lss)", &l, &s, &s2)) return text(w, l ? s : s2);
  if (gefuar(0, "s(iis)", &i, &j, &s)) return text(w, byPositions(i, j, s));
  // An integer array with a keyword can only mean plot, so any other keyword ends the call.
  if (gefuar(0, "s(Ic)", &ia, &k)) {
    if (!isKeyword(k, cm_plot)) return stringWrongArguments();
    return characterMap(w, ia->pt, ia->size, alphabetOr(nullptr), "[1643] empty s_translateString");
  }
  if (gefuar(0, "s(Is)", &ia, &s)) return characterMap(w, ia->pt, ia->size, s, "[1643] empty s_translateString");
  // A string array alone gives its first element, or an empty text if it has none.
  if (gefuar(0, "s(S)", &sa)) return text(w, sa->size > 0 ? sa->pt[0] : "");
  if (gefuar(0, "s(M)", &m)) return matrixMap(w, m, alphabetOr(nullptr));
  // Must come before the matrix form with a keyword, which rejects every keyword but plot and
  // would end the call first.
  if ((r = stringOfMatrixTree(w)) >= 0) return r;
  if (gefuar(0, "s(Mc)", &m, &k)) {
    if (!isKeyword(k, cm_plot)) return stringWrongArguments();
    return matrixMap(w, m, alphabetOr(nullptr));
  }
  if (gefuar(0, "s(Ms)", &m, &s)) return matrixMap(w, m, s);
  if ((r = stringOfAlignment(w)) >= 0) return r;
  if ((r = stringOfLoopEntry(w)) >= 0) return r;
  if ((r = stringOfFirstMolfile(w)) >= 0) return r;
  if ((r = stringOfGuideTree(w)) >= 0) return r;
  // Two keywords share this form: plot draws the values as characters, transform reads them as
  // symmetry operators.
  if (gefuar(0, "s(Dc)", &da, &k)) {
    if (isKeyword(k, cm_plot))
      return characterMap(w, da->pt, da->size, alphabetOr(nullptr), "[1642] empty s_translateString");
    if (isKeyword(k, cm_transform)) return operators(w, da);
    return stringWrongArguments();
  }
  if (gefuar(0, "s(Ds)", &da, &s)) return characterMap(w, da->pt, da->size, s, "[1642] empty s_translateString");
  if ((r = stringOfSelection(w)) >= 0) return r;
  if ((r = stringOfProjection(w)) >= 0) return r;
  if ((r = stringOfSelectionPdb(w)) >= 0) return r;
  if ((r = stringOfSelectionFormula(w)) >= 0) return r;
  if ((r = stringOfMacro(w)) >= 0) return r;
  if ((r = stringOfSlide(w)) >= 0) return r;
  return stringWrongArguments();
}
