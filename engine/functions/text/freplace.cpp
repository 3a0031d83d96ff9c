// Replace and Match: substitution in texts and string arrays by regular
// expression (whole match or one group), plain text, wildcard patterns and
// whole-element equality, and in chemicals by substructure; the first, all
// or per-element matches of an expression, and the nested match between an
// opening and a closing expression. Expressions are the engine's own
// (KivRegex), with its error texts and its \1-\9 and \# replacements.
#include <cstring>
#include <vector>

#include "base/io/kivregex.h"
#include "base/values/kivstring.h"
#include "chem/shell/chemcompare.h"  // chemical_replace
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"   // bstrdup
#include "engine/util/wildcard.h"  // vkReplace, vkMuReplace
#include "tables/shell/parray.h"   // copyParrayItem
#include "tables/shell/pitem.h"

// Runs the shell functions Replace and Match. Each entry point tries its argument signatures in
// turn with gefuar and hands over to the helper for the first one that fits. The expression
// helpers check their arguments, compile the pattern once and use that one compiled object for
// every element or repeated search. Text results go out through fnStringResult; array results are
// built in a new array that reaches w->value only once it is complete, so a failure halfway
// returns 0 and leaves w->value as it was. No state is kept between calls.
class ChemicalData;

namespace freplace {

// Appended to error 1568 when no Replace signature fits the arguments.
const char* const kReplaceSyntax =
    "Syntax:\n Replace( <s|S> <s_regexp> <s_byRegexp> regexp [<i_field>=0] ) => <s_|S_>\n Replace( <s|S> "
    "<s_whatAsIs> <s_byAsIs> simple ) => <s_|S_>\n Replace( <S> <s_completeString> <s_by> exact ) => <S_>\n Replace( "
    "<chem> <s_sm_find> <s_sm_replace> ) => <chem>\n";

const char* const kMatchSyntax =
    "Syntax:\n Match( [all] <s|S_where> <s_regexp>  [<i_field>=0 [<i_startPos>=1]] ) => <s|S_matched>\n Match( "
    "<s|S_where> <s_regexp>  [<i_field>=0 [<i_startPos>=1]] [only] ) => <s|S_matched>\n Match( <s_where> "
    "<s_openRegexp> <s_closeRegex> i_startPos ) => <s_nestedMatch>\n";

// Null becomes the empty text, so the matching and replacing code below handles null array slots
// like empty ones.
KivString textOf(const char* s) { return KivString(s ? s : ""); }

bool isEmpty(const char* s) { return !s || !*s; }

// Hands back what wrer returns, so a helper can report and leave in one statement. A code outside
// 1 to RegexErrorCount - 1 is reported with an empty explanation instead of indexing RegMessages
// out of bounds.
int regexFailure(int code) {
  return wrer("error in regular expression: '%s'", code > 0 && code < RegexErrorCount ? RegMessages[code] : "");
}

int emptyPattern() { return wrer("[1564] Replace: empty pattern string"); }

// A scratch string array of n empty slots, filled by the caller.
S_VASTAY* newTexts(int n) { return mkbfstay(n); }

// Common end of the array helpers: a null array means failure, otherwise the finished array
// becomes the value of the word.
int textsOut(S_CMWD* w, S_VASTAY* r) {
  if (!r) return 0;
  w->value = r;
  return 1;
}

// Stores a bstrdup copy, so t may be a temporary. A null KivString is written as "", which means a
// slot filled here is null only when the copy failed, and that is what false reports.
bool putText(S_VASTAY* r, int i, const KivString& t) {
  r->pt[i] = bstrdup(t.isNull() ? "" : t.c_str());
  return r->pt[i] != nullptr;
}

// A compiled expression, or the reported error code.
struct Compiled {
  // Must stay declared before error: members are initialized in declaration order, and the
  // initializer of error calls compile on this object.
  KivRegex regex;
  int error;
  // Callers have to test error before they use regex; 0 means it compiled. A null pattern is
  // compiled as the empty expression.
  explicit Compiled(const char* pattern) : regex(textOf(pattern)), error(regex.compile(0)) {}
};

// ---- Replace

// Every match (or group field's part) replaced; false after the report.
bool regexReplace(const KivRegex& r, const char* text, const char* by, int field, KivString* out) {
  // Stays 0 unless replace sets it. Field 0 stands for the whole match, and a null replacement
  // deletes what was matched.
  int error = 0;
  *out = r.replace(textOf(text), by ? by : "", error, true, field);
  if (error) {
    regexFailure(error);
    return false;
  }
  return true;
}

// The checks every expression form makes before it compiles.
bool regexReady(const char* pattern, int field) {
  // Reports the problem itself, so callers just return 0. The pattern is looked at first: with
  // both an empty pattern and a negative field only the empty pattern is reported.
  if (isEmpty(pattern)) {
    emptyPattern();
    return false;
  }
  if (field < 0) {
    wrer("[3982] field number is negative");
    return false;
  }
  return true;
}

int replaceRegexText(S_CMWD* w, const char* text, const char* pattern, const char* by, int field) {
  if (!regexReady(pattern, field)) return 0;
  Compiled c(pattern);
  if (c.error) return regexFailure(c.error);
  KivString out;
  if (!regexReplace(c.regex, text, by, field, &out)) return 0;
  return fnStringResult(w, out.c_str(), static_cast<size_t>(out.length()));
}

int replaceRegexArray(S_CMWD* w, const S_VASTAY* a, const char* pattern, const char* by, int field) {
  if (!regexReady(pattern, field)) return 0;
  // Compiled once ahead of the loop and shared by all elements. A bad expression is therefore
  // reported once, and before any array is allocated.
  Compiled c(pattern);
  if (c.error) return regexFailure(c.error);
  S_VASTAY* r = newTexts(a->size);
  if (!r) return 0;
  for (int i = 0; i < a->size; i++) {
    KivString out;
    // One failing element ends the whole call; the partly filled array is not published in
    // w->value.
    if (!regexReplace(c.regex, a->pt[i], by, field, &out) || !putText(r, i, out)) return 0;
  }
  return textsOut(w, r);
}

// The search text has to be non-empty, which both callers check first. Null text gives "" and a
// null replacement removes each occurrence.
KivString plainReplaced(const char* text, const char* what, const char* by) {
  KivString t = textOf(text);
  t.replace(what, by ? by : "", true);
  return t;
}

int replacePlainText(S_CMWD* w, const char* text, const char* what, const char* by) {
  if (isEmpty(what)) return emptyPattern();
  KivString t = plainReplaced(text, what, by);
  return fnStringResult(w, t.c_str(), static_cast<size_t>(t.length()));
}

int replacePlainArray(S_CMWD* w, const S_VASTAY* a, const char* what, const char* by) {
  if (isEmpty(what)) return emptyPattern();
  S_VASTAY* r = newTexts(a->size);
  if (!r) return 0;
  for (int i = 0; i < a->size; i++)
    if (!putText(r, i, plainReplaced(a->pt[i], what, by))) return 0;
  return textsOut(w, r);
}

// Replaces an element only if all of it equals what, case included: with what "ab", the element
// "ab" changes while "abc" and "AB" are copied unchanged. Since an empty what is refused, empty
// elements cannot be selected for replacement.
int replaceWhole(S_CMWD* w, const S_VASTAY* a, const char* what, const char* by) {
  if (isEmpty(what)) return emptyPattern();
  S_VASTAY* r = newTexts(a->size);
  if (!r) return 0;
  for (int i = 0; i < a->size; i++) {
    // A null slot counts as "", and strcmp needs a real string.
    const char* s = a->pt[i] ? a->pt[i] : "";
    if (!putText(r, i, textOf(std::strcmp(s, what) == 0 ? by : s))) return 0;
  }
  return textsOut(w, r);
}

// The wildcard replacement writes into its pattern (a trailing $ is cut
// for the call): a private copy.
char* wildcardReplaced(const char* text, const char* pattern, const char* by) {
  // The + 1 takes the terminating zero into the copy, since vkReplace gets only a pointer and no
  // length. Copying on each call gives every array element the full pattern again, whatever the
  // previous call wrote into its own copy.
  std::vector<char> p(pattern, pattern + std::strlen(pattern) + 1);
  return vkReplace(text ? text : "", p.data(), by ? by : "");
}

int replaceWildcardText(S_CMWD* w, const char* text, const char* pattern, const char* by) {
  if (isEmpty(pattern)) return emptyPattern();
  char* r = wildcardReplaced(text, pattern, by);
  if (!r) return 0;
  return fnStringResult(w, r, std::strlen(r));
}

int replaceWildcardArray(S_CMWD* w, const S_VASTAY* a, const char* pattern, const char* by) {
  if (isEmpty(pattern)) return wrer("[1565] Replace: empty pattern string");
  S_VASTAY* r = newTexts(a->size);
  if (!r) return 0;
  for (int i = 0; i < a->size; i++) {
    char* t = wildcardReplaced(a->pt[i], pattern, by);
    if (!t) return 0;
    // The text from vkReplace goes into the slot directly, without the bstrdup copy that putText
    // would make.
    r->pt[i] = t;
  }
  return textsOut(w, r);
}

// Writable copies of the patterns, as vkMuReplace takes them.
struct PatternCopies {
  std::vector<std::vector<char>> texts;
  // Points into the buffers of texts, so the object has to outlive every call that uses these
  // pointers. Pass it by reference, as multiReplaced does: a copied object would still hold
  // pointers into the buffers of the first.
  std::vector<char*> pointers;
  explicit PatternCopies(const S_VASTAY* a) {
    for (int k = 0; k < a->size; k++) {
      // A null pattern slot becomes an empty pattern rather than being dropped, so the k-th
      // pattern still lines up with the k-th replacement.
      const char* s = a->pt[k] ? a->pt[k] : "";
      texts.emplace_back(s, s + std::strlen(s) + 1);
    }
    for (auto& t : texts) pointers.push_back(t.data());
  }
};

// A stride of 1 pairs the k-th pattern with by[k]; a stride of 0 uses by[0] for all of them. Only
// the number of patterns is passed on, so with stride 1 the caller must make sure that by has at
// least that many entries.
char* multiReplaced(const char* text, PatternCopies& p, const char* const* by, int stride) {
  return vkMuReplace(text ? text : "", static_cast<int>(p.pointers.size()), p.pointers.data(), stride,
                     const_cast<const char**>(by));
}

int replaceListText(S_CMWD* w, const char* text, const S_VASTAY* from, const char* const* by, int stride) {
  PatternCopies p(from);
  char* r = multiReplaced(text, p, by, stride);
  if (!r) return 0;
  return fnStringResult(w, r, std::strlen(r));
}

int replaceListArray(S_CMWD* w, const S_VASTAY* a, const S_VASTAY* from, const char* const* by, int stride) {
  PatternCopies p(from);
  S_VASTAY* r = newTexts(a->size);
  if (!r) return 0;
  for (int i = 0; i < a->size; i++) {
    char* t = multiReplaced(a->pt[i], p, by, stride);
    if (!t) return 0;
    r->pt[i] = t;
  }
  return textsOut(w, r);
}

// The caller guarantees that both arrays have the same size, as k indexes both. Text equal to no
// element is returned unchanged.
int replaceByEqualElement(S_CMWD* w, const char* text, const S_VASTAY* from, const S_VASTAY* to) {
  const char* s = text ? text : "";
  for (int k = 0; k < from->size; k++)
    if (std::strcmp(from->pt[k] ? from->pt[k] : "", s) == 0) {
      // The first equal element wins and the search ends there. With from {"a", "b"} and to {"b",
      // "c"}, "a" gives "b"; without the break the new "b" would match the second element and come
      // out as "c".
      s = to->pt[k] ? to->pt[k] : "";
      break;
    }
  return fnStringResult(w, s, std::strlen(s));
}

// A deep copy of the chemical array with the pattern replaced in every
// chemical.
int replaceInChemicals(S_CMWD* w, const S_VAPTAY* p, const char* find, const char* by, bool exact) {
  // An array without item storage counts as empty, whatever its size says.
  const int n = p->pt ? p->size : 0;
  S_VAPTAY* r = mkbfptay(n, PT_MOL);
  if (!r) return 0;
  // Items are copied before the replacement because chemical_replace is given the slots of the new
  // array; the argument array keeps its own items. Empty slots stay null.
  for (int i = 0; i < n; i++) r->pt[i] = p->pt[i] ? copyParrayItem(p, i) : nullptr;
  chemical_replace(reinterpret_cast<ChemicalData* const*>(r->pt), n, find, by, nullptr, 0,
                   exact ? REPLACE_QUIET | REPLACE_EXACT : REPLACE_QUIET);
  w->value = r;
  return 1;
}

// ---- Match

// The field's part of the first match at or after from (0-based); false
// with no match, *error set on a failure of the matcher.
bool firstMatch(const KivString& t, const KivRegex& r, int from, int field, int* at, int* length, int* error) {
  *at = t.index(r, length, from, field, error);
  // No match and a matcher failure both give false, so callers must look at *error to tell them
  // apart.
  return *at >= 0 && *length >= 0 && !*error;
}

// Start positions count from 1 as the user writes them, so 0 is refused along with negative
// values. The helpers subtract 1 for the 0-based search.
bool matchArgumentsFit(int field, int start) {
  if (start < 1) {
    wrer("[3981] start position is negative");
    return false;
  }
  if (field < 0) {
    wrer("[3982] field number is negative");
    return false;
  }
  return true;
}

int matchText(S_CMWD* w, const char* text, const char* pattern, int field, int start) {
  if (!matchArgumentsFit(field, start)) return 0;
  Compiled c(pattern);
  if (c.error) return regexFailure(c.error);
  const KivString t = textOf(text);
  int at = -1, length = -1, error = 0;
  if (!firstMatch(t, c.regex, start - 1, field, &at, &length, &error)) {
    // A failed search is an error, while a search that finds nothing succeeds with an empty text.
    if (error) return regexFailure(error);
    return fnStringResult(w, "", 0);
  }
  return fnStringResult(w, t.c_str() + at, static_cast<size_t>(length));
}

// Collects matches from left to right without overlap. For "a1b22" and [0-9]+ from position 1: the
// match at 1 has length 1, so the search resumes at 2; the match at 3 has length 2, so it resumes
// at 5 and finds nothing. The result is "1", "22". No match at all gives an empty array.
int matchAll(S_CMWD* w, const char* text, const char* pattern, int field, int start) {
  if (!matchArgumentsFit(field, start)) return 0;
  Compiled c(pattern);
  if (c.error) return regexFailure(c.error);
  const KivString t = textOf(text);
  std::vector<KivString> found;
  int from = start - 1, at = -1, length = -1, error = 0;
  while (firstMatch(t, c.regex, from, field, &at, &length, &error)) {
    found.push_back(t.mid(at, length));
    // An empty match is the last: the search would find it again.
    if (length == 0) break;
    // With a field above 0, at and length describe the group's part, so the next search begins
    // right behind that part and not behind the whole match.
    from = at + length;
  }
  // The loop also ends on a matcher failure; the matches collected up to then are dropped.
  if (error) return regexFailure(error);
  S_VASTAY* r = newTexts(static_cast<int>(found.size()));
  if (!r) return 0;
  for (size_t k = 0; k < found.size(); k++)
    if (!putText(r, static_cast<int>(k), found[k])) return 0;
  return textsOut(w, r);
}

// Per element: its first match from its own start (the k-th of starts
// when there is one), with only the elements that match.
int matchElements(S_CMWD* w, const S_VASTAY* a, const char* pattern, int field, const S_VAIIAY* starts,
                  bool only) {
  // Checks the field only, with 1 standing in for the start; the real starts are checked next,
  // including those beyond the last element.
  if (!matchArgumentsFit(field, 1)) return 0;
  for (int k = 0; starts && k < starts->size; k++)
    if (starts->pt[k] < 1) return wrer("[3981] start position is negative");
  Compiled c(pattern);
  if (c.error) return regexFailure(c.error);
  std::vector<KivString> out;
  for (int i = 0; i < a->size; i++) {
    const KivString t = textOf(a->pt[i]);
    // Elements past the end of starts are searched from position 1.
    const int start = starts && i < starts->size ? starts->pt[i] : 1;
    int at = -1, length = -1, error = 0;
    const bool hit = firstMatch(t, c.regex, start - 1, field, &at, &length, &error);
    if (error) return regexFailure(error);
    // With only, an element whose match is empty is left out as well, so result positions no
    // longer correspond to those of the input. Without it there is one result per element, ""
    // where nothing matched.
    if (only && (!hit || length == 0)) continue;
    out.push_back(hit ? t.mid(at, length) : KivString(""));
  }
  S_VASTAY* r = newTexts(static_cast<int>(out.size()));
  if (!r) return 0;
  for (size_t k = 0; k < out.size(); k++)
    if (!putText(r, static_cast<int>(k), out[k])) return 0;
  return textsOut(w, r);
}

// Two expressions are in play here, so the message quotes the one that failed. If both are bad,
// only the opening one is reported, because the caller's || stops at the first failure.
bool compileNamed(const char* pattern, Compiled& c) {
  if (!c.error) return true;
  wrer("error in '%s': %s\n", pattern ? pattern : "", c.error < RegexErrorCount ? RegMessages[c.error] : "");
  return false;
}

// From the first opening match to the closing match that brings the depth
// back to 0, both delimiters included; to the end when none does.
int matchNested(S_CMWD* w, const char* text, const char* open, const char* close, int start) {
  Compiled o(open), c(close);
  if (!compileNamed(open, o) || !compileNamed(close, c)) return 0;
  const KivString t = textOf(text);
  // An out-of-range start gives an empty text here, not the error that the other Match forms
  // report for a start below 1.
  if (start < 1 || start > t.length()) return fnStringResult(w, "", 0);
  int length = -1, error = 0;
  const int first = t.index(o.regex, &length, start - 1, 0, &error);
  if (first < 0 || length < 0) return fnStringResult(w, "", 0);
  // The opening match just found counts as depth 1, and the walk goes on right behind it. For
  // "a(b(c)d)e" with parentheses as delimiters, first is 1; the "(" at 3 raises the depth to 2,
  // the ")" at 5 lowers it to 1 and the ")" at 7 to 0, so end is 8 and the result is "(b(c)d)".
  int depth = 1, at = first + length, end = t.length();
  while (depth > 0) {
    int cl = -1, ol = -1;
    // Both delimiters are searched from the same place in every round, and the nearer one decides
    // whether the depth falls or rises.
    const int cAt = t.index(c.regex, &cl, at, 0, &error);
    const int oAt = t.index(o.regex, &ol, at, 0, &error);
    // Without a further closing match the result runs to the end of the text. The same happens
    // when both expressions match at one place, as they do when the two delimiters are identical.
    if (cAt < 0 || (oAt >= 0 && oAt == cAt)) {
      end = t.length();
      break;
    }
    if (oAt < 0 || cAt < oAt) {
      // An empty closing match still moves on, or the walk would stall.
      at = cAt + (cl > 0 ? cl : 1);
      --depth;
      // Stepping over an empty closing match at the very end puts at one past the text length, so
      // end is capped before it is used to compute the result's length.
      end = at < t.length() ? at : t.length();
    } else {
      at = oAt + (ol > 0 ? ol : 1);
      ++depth;
    }
    // Text used up with levels still open: for "(()" the only ")" brings the depth from 2 to 1 and
    // at to 3, so the whole text is returned.
    if (at >= t.length() && depth > 0) {
      end = t.length();
      break;
    }
  }
  return fnStringResult(w, t.c_str() + first, static_cast<size_t>(end - first));
}

}  // namespace freplace

int f_rEPLACE(S_CMWD* w) {
  using namespace freplace;
  // Picked up at entry, while w->value still holds the called name; only error 1568 at the bottom
  // uses it.
  const KivString called = textOf(static_cast<const char*>(w->value));
  const char* s = nullptr;
  const char* a = nullptr;
  const char* b = nullptr;
  S_VASTAY* sa = nullptr;
  S_VASTAY* from = nullptr;
  S_VASTAY* to = nullptr;
  S_VAPTAY* x = nullptr;
  S_CMWD* k = nullptr;
  int field = 0;
  if (gefuar(0, "s(sss{simple})", &s, &a, &b, &k)) return replacePlainText(w, s, a, b);
  if (gefuar(0, "s(sss{regexp})", &s, &a, &b, &k)) return replaceRegexText(w, s, a, b, 0);
  if (gefuar(0, "S(Sss{simple})", &sa, &a, &b, &k)) return replacePlainArray(w, sa, a, b);
  if (gefuar(0, "S(Sss{regexp})", &sa, &a, &b, &k)) return replaceRegexArray(w, sa, a, b, 0);
  if (gefuar(0, "S(Sss{exact})", &sa, &a, &b, &k)) return replaceWhole(w, sa, a, b);
  if (gefuar(0, "s(sss{regexp}i)", &s, &a, &b, &k, &field)) return replaceRegexText(w, s, a, b, field);
  if (gefuar(0, "S(Sss{regexp}i)", &sa, &a, &b, &k, &field)) return replaceRegexArray(w, sa, a, b, field);
  if (gefuar(0, "s(sss)", &s, &a, &b)) return replaceWildcardText(w, s, a, b);
  if (gefuar(0, "S(Sss)", &sa, &a, &b)) return replaceWildcardArray(w, sa, a, b);
  if (gefuar(0, "s(sSS)", &s, &from, &to)) {
    // Sizes must agree because the replacements are passed on as a bare pointer array without a
    // count; a shorter S_to would be read past its end.
    if (from->size != to->size)
      return wrer("[1566] Replace(s_ S_from S_to): Nof(S_from)!=Nof(S_to) [%d!=%d]", from->size, to->size);
    return replaceListText(w, s, from, to->pt, 1);
  }
  if (gefuar(0, "s(sSS{exact})", &s, &from, &to, &k)) {
    if (from->size != to->size)
      return wrer("[1566] Replace(s_ S_from S_to): Nof(S_from)!=Nof(S_to) [%d!=%d]", from->size, to->size);
    return replaceByEqualElement(w, s, from, to);
  }
  // &b is the address of a single pointer, not an array, so the stride has to be 0: each pattern
  // then uses the same replacement.
  if (gefuar(0, "s(sSs)", &s, &from, &b)) return replaceListText(w, s, from, &b, 0);
  if (gefuar(0, "S(SSS)", &sa, &from, &to)) {
    if (from->size != to->size)
      return wrer("[1567] Replace(S_ S_from S_to): Nof(S_from)!=Nof(S_to) [%d!=%d]", from->size, to->size);
    return replaceListArray(w, sa, from, to->pt, 1);
  }
  if (gefuar(0, "S(SSs)", &sa, &from, &b)) return replaceListArray(w, sa, from, &b, 0);
  if (gefuar(0, "X(Xss{exact})", &x, &a, &b, &k)) return replaceInChemicals(w, x, a, b, true);
  if (gefuar(0, "X(Xss)", &x, &a, &b)) return replaceInChemicals(w, x, a, b, false);
  return wrer("[1568] wrong arguments in function %s. %s", called.c_str(), kReplaceSyntax);
}

int f_mATCH(S_CMWD* w) {
  using namespace freplace;
  const char* s = nullptr;
  const char* p = nullptr;
  const char* q = nullptr;
  S_VASTAY* sa = nullptr;
  S_VAIIAY* starts = nullptr;
  S_CMWD* k = nullptr;
  // These are the defaults for the shorter signatures: whole match, searched from the first
  // character.
  int field = 0, start = 1;
  if (gefuar(0, "s(ss)", &s, &p) || gefuar(0, "s(ssi)", &s, &p, &field) ||
      gefuar(0, "s(ssii)", &s, &p, &field, &start))
    return matchText(w, s, p, field, start);
  // The leading all keyword selects this form, which returns an array from a single text; k merely
  // receives the keyword and is not read.
  if (gefuar(0, "S({all}ss)", &k, &s, &p) || gefuar(0, "S({all}ssi)", &k, &s, &p, &field) ||
      gefuar(0, "S({all}ssii)", &k, &s, &p, &field, &start))
    return matchAll(w, s, p, field, start);
  if (gefuar(0, "S(Ss)", &sa, &p) || gefuar(0, "S(Ssi)", &sa, &p, &field))
    return matchElements(w, sa, p, field, nullptr, false);
  if (gefuar(0, "S(Ss{only})", &sa, &p, &k) || gefuar(0, "S(Ssi{only})", &sa, &p, &field, &k))
    return matchElements(w, sa, p, field, nullptr, true);
  if (gefuar(0, "S(SsiI)", &sa, &p, &field, &starts)) return matchElements(w, sa, p, field, starts, false);
  if (gefuar(0, "S(SsiI{only})", &sa, &p, &field, &starts, &k)) return matchElements(w, sa, p, field, starts, true);
  // Three texts and a number select the nested form; here the number is the start position, while
  // in the forms with one expression the first number is the field.
  if (gefuar(0, "s(sssi)", &s, &p, &q, &start)) return matchNested(w, s, p, q, start);
  return wrer("[3979] wrong arguments. %s", kMatchSyntax);
}
