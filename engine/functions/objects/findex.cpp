// Index: where a text lies in a text, where values lie in arrays, which
// rows of a table are marked, the comparison of two arrays, the current
// object and the symmetry mappings of a molecule; the forms on chemicals
// are in findexchem.cpp, those on maps in findexmap.cpp, those on
// selections, variables, alignments, sites and slides in findexsel.cpp,
// those on cluster trees in ftreeforms.cpp. The forms are tried in the
// function's fixed order; forms over families that are not built here
// (the table cursor) answer "not supported" at their place in that order.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/io/kivregex.h"  // RegMessages
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "chem/shell/objsymmetry.h"  // chemical_self_rmsd_init
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // fnFirstMol, slotBit
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn, setSettingInteger
#include "engine/shell/interp/tempvals.h"   // mkbfptay, mkbfiiay
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_exact, cm_regexp, cm_simple
#include "engine/shell/vars/vkvars.h"
#include "engine/util/textsearch.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"  // PT_IVECTOR, PT_COLLECTION
#include "tables/shell/vektable.h"  // S_ROW_EX

// Chemicals (findexchem.cpp).
int indexGroupRings(S_CMWD* w, long long* slot);
// The index... handlers share the shape that S_INDEXLINE::form asks for: arguments are read from
// slot in the order of the line's letters, and the answer is written into w.
int indexInvalidSmiles(S_CMWD* w, long long* slot);
int indexPattern(S_CMWD* w, long long* slot);
int indexPatternKeyword(S_CMWD* w, long long* slot);
int indexWithinDistance(S_CMWD* w, long long* slot);
int indexSelectedAtoms(S_CMWD* w, long long* slot);
int indexExactSelf(S_CMWD* w, long long* slot);
int indexComparison(S_CMWD* w, long long* slot);
// Cluster trees (ftreeforms.cpp).
int indexTreeSelection(S_CMWD* w, long long* slot);
int indexTreeCentersAt(S_CMWD* w, long long* slot);
int indexTreeCentersBelow(S_CMWD* w, long long* slot);
// Maps (findexmap.cpp).
int indexMapGrid(S_CMWD* w, long long* slot);
int indexMapCell(S_CMWD* w, long long* slot);
int indexMapAround(S_CMWD* w, long long* slot);
// Selections, alignments and slides (findexsel.cpp).
int indexSelection(S_CMWD* w, long long* slot);
int indexSelectedSequences(S_CMWD* w, long long* slot);
int indexSlide(S_CMWD* w, long long* slot);
int indexSiteOf(S_CMWD* w, long long* slot);
int indexSiteAfter(S_CMWD* w, long long* slot);
int indexSelectedVariables(S_CMWD* w, long long* slot);

namespace findex_cpp {

const char* const kSyntax =
    "Syntax:\n"
    " Index( <s|S_source[n]> <s|S_pattern[n]> exact|simple|regexp ) => i|I_pos[n] # length is in i_out|I_out \n"
    " Index( <s_source> <s_pattern> exact|simple|regexp <i_startPos> ) => i, length => i_out\n"
    "   See also: Match\n"
    " Index( <map> [cell] ) => I_mapLimits | I_xrCellLimits (see Map(<m> <I_xrCellLimits>)\n"
    " Index( <ali> <seq> ) => i_posSeqInAli\n"
    " Index( <s|seq> <s|seq_sub> [last] ) => i_posSubInStr\n"
    " Index( <s|seq> <s|seq> <i_skip> ) => i\n"
    " Index( <I|S> <i|s> ) => i_1st_pos\n"
    " Index( <I|S> <i|s> all ) => I_matchedIndexes\n"
    " Index( <S> <s> regexp all ) => I_matchedPos\n"
    " Index( <Sn> <s> {regexp|exact} ) => In_indexInEachElement\n"
    " Index( <I|S> unique ) => I_uniqueValueIndexes\n"
    " Index( <I_indexes> <i_mnElements> inverse ) => I_complementaryIndexes\n"
    " Index( <S> smiles problem ) => I_illegal_smiles\n"
    " Index( <Chem> <s> [select] ) => I\n"
    " Index( <Chem> <Chem> [sstructure] ) => I\n"
    " Index( <Chem> <Chem> <r> ) => I\n"
    " Index( <table> ) => I\n"
    " Index( <rs_> ) => I\n"
    " Index( site <seq> <i_no> ) => I_fromToList\n"
    " Index( <ali>|<table>|<tree> selection ) => I_selectedEntries\n"
    " Index( <T_table> <i_label> label ) => I_labeledEntries\n"
    " Index( <T_table> sql problem ) => <I_rejectedRowIndexes>\n"
    " Index( <tree> center [<r_threshold>] ) => I_centers\n"
    " Index( <chemical> i_rgroupNumber [group] ) => I_ringNumber\n"
    " Index( <slideArray> <s_name> ) => i_slideByName #0 if not found\n"
    " Index( object ) => i_currObj\n";

// The complement form refuses bounds above this before anything is sized.
const long long kMostInverse = 1LL << 28;

// The syntax text goes in through %s, so nothing in it is read as a format. Handlers return this
// value directly, which makes the report and the failure one step.
int wrongArguments() { return wrer("[3906] wrong arguments. %s", kSyntax); }

// Writes the number to both code and real, so the word can be read as an integer or as a real. The
// position forms pass 0 for "not found", which is still a success here and returns 1.
int integerResult(S_CMWD* w, long long v) {
  w->code = static_cast<long>(v);
  w->real = static_cast<double>(v);
  return 1;
}

// Shared ending of the forms that list positions. An empty v is passed on like any other; only a
// null from fnIntArray is an error. The word's type is not touched here, whereas compareForm and
// symmetryMappings set it themselves.
int arrayResult(S_CMWD* w, const std::vector<int>& v) {
  S_VAIIAY* r = fnIntArray(v);
  if (!r) return wrongArguments();
  w->value = r;
  return 1;
}

// A slot is a bare number that may stand for a pointer, and nothing here checks its kind. T must
// therefore agree with the letter at that place in the line of kLines, or the memory is read as
// the wrong type.
template <typename T>
T slotAs(long long v) {
  return fnSlotPointer<T>(v);
}

// Gives the keyword's code only for the three search modes and -1 for a null or any other word, so
// callers can tell a mode from a word such as last.
int modeOf(const S_CMWD* keyword) {
  if (!keyword) return -1;
  if (keyword->code == cm_exact || keyword->code == cm_simple || keyword->code == cm_regexp)
    return static_cast<int>(keyword->code);
  return -1;
}

// A text argument: a string or a sequence's residues, with its length.
struct Text {
  // Points into the caller's text and owns nothing. The default is an empty text, not null, so the
  // pointer can go to memcmp even when there were no residues.
  const char* p = "";
  long long n = 0;
  // Kept even for an empty sequence, because keywordSearch refuses the mode keywords by the kind
  // of argument, not by its content.
  bool sequence = false;
};

Text stringText(const char* s) {
  Text t;
  t.p = s ? s : "";
  t.n = static_cast<long long>(std::strlen(t.p));
  return t;
}

// The length comes from the sequence's own field, not from a terminator. A null sequence, null
// residues or a length of zero or less all give an empty text that is still marked as a sequence.
Text sequenceText(const S_VASE* s) {
  Text t;
  t.sequence = true;
  if (s && s->se && s->length > 0) {
    t.p = s->se;
    t.n = s->length;
  }
  return t;
}

// First occurrence of sought in text at or after from (0-based), case as
// l_caseSensitivity says; -1 when none. An empty sought text is found at
// from.
long long plainFind(const Text& text, const Text& sought, long long from) {
  // Read once per search, so the whole scan uses one rule for case.
  const bool exact = settingOn("l_caseSensitivity");
  // The bound keeps text.p[i + k] inside the text. When the sought text is the longer one the loop
  // never starts and the answer is -1.
  for (long long i = from; i + sought.n <= text.n; i++) {
    long long k = 0;
    if (exact) {
      while (k < sought.n && text.p[i + k] == sought.p[k]) k++;
    } else {
      // The casts matter: tolower is defined only for unsigned char values and EOF, and a plain
      // char above 127 may be negative.
      while (k < sought.n && std::tolower(static_cast<unsigned char>(text.p[i + k])) ==
                                 std::tolower(static_cast<unsigned char>(sought.p[k])))
        k++;
    }
    if (k == sought.n) return i;
  }
  return -1;
}

// The last occurrence, byte for byte; 0 when none, and 0 for an empty
// sought text, which has no place of its own.
long long lastFind(const Text& text, const Text& sought) {
  // Without the test for an empty text, comparing zero bytes would succeed at the very end: "abc"
  // would answer 4, a place past its last character.
  if (sought.n == 0 || sought.n > text.n) return 0;
  // Walks backwards, so the first hit is the last occurrence. For "abcabc" and "abc" it starts at
  // 6 - 3 = 3, matches at once and returns 4. The case setting is not consulted.
  for (long long i = text.n - sought.n; i >= 0; i--)
    if (std::memcmp(text.p + i, sought.p, static_cast<size_t>(sought.n)) == 0) return i + 1;
  return 0;
}

// The search with a mode from a 0-based start: the position stored,
// i_out the regexp length.
int modeSearch(S_CMWD* w, const char* text, const char* sought, int mode, int start) {
  int length = 0;
  // Unlike plainFind, whose callers add 1, the position from substrIndex is handed on as it is. A
  // negative value is an error, and i_out is then not set here.
  int at = substrIndex(text, sought, mode, &length, start);
  if (at < 0) return wrongArguments();
  // Set for the other modes too, so that a length left by an earlier regexp search is not taken
  // for this one's.
  setSettingInteger("i_out", mode == cm_regexp ? length : 0);
  return integerResult(w, at);
}

// ---- the forms on texts

int formKeywordFirst(S_CMWD* w, long long* s) {  // "i(css)"
  // The keyword comes first in this form, so the text and the sought text sit in slots 1 and 2.
  return modeSearch(w, slotAs<const char*>(s[1]), slotAs<const char*>(s[2]),
                    modeOf(slotAs<S_CMWD*>(s[0])), 0);
}

int formFromStart(S_CMWD* w, long long* s) {  // "i(ssci)"
  // The caller counts from 1 and modeSearch from 0: a start of 3 is passed on as 2.
  const int start = static_cast<int>(s[3]);
  return modeSearch(w, slotAs<const char*>(s[0]), slotAs<const char*>(s[1]), modeOf(slotAs<S_CMWD*>(s[2])),
                    start - 1);
}

int plainSearch(S_CMWD* w, const Text& text, const Text& sought) {
  return integerResult(w, plainFind(text, sought, 0) + 1);
}

// o is the number of characters to skip; a negative one counts from the end. With ten characters,
// -3 starts the search at 7 and -20 is held at 0. The answer still counts from the start of the
// whole text: "abcabc", "abc" and 1 give 4.
int offsetSearch(S_CMWD* w, const Text& text, const Text& sought, long long o) {
  // Tested before the negative case is converted, so a skip that reaches the end answers 0 even
  // for an empty sought text.
  if (o >= text.n) return integerResult(w, 0);
  if (o < 0) o += text.n;
  if (o < 0) o = 0;
  return integerResult(w, plainFind(text, sought, o) + 1);
}

int keywordSearch(S_CMWD* w, const Text& text, const Text& sought, const S_CMWD* keyword) {
  const int mode = modeOf(keyword);
  // modeSearch takes bare pointers with no length, so it is used only when both arguments are
  // plain strings. With a sequence on either side, last is the one keyword accepted.
  if (mode >= 0 && !text.sequence && !sought.sequence) return modeSearch(w, text.p, sought.p, mode, 0);
  if (!keyword || keyword->code != cm_last) return wrer("[1719] Index(... last) is only supported");
  return integerResult(w, lastFind(text, sought));
}

// ---- the forms on arrays

int firstInteger(S_CMWD* w, long long* s) {  // "i(Ii)"
  // The array is used without a null test, here and in the forms below; they rely on the matched
  // line having supplied one.
  const S_VAIIAY* a = slotAs<const S_VAIIAY*>(s[0]);
  const int v = static_cast<int>(s[1]);
  // Stops at the first hit: 7 in (5, 7, 7) gives 2, while allIntegers lists 2 and 3.
  for (int i = 0; i < a->size; i++)
    if (a->pt[i] == v) return integerResult(w, i + 1);
  return integerResult(w, 0);
}

// A null element equals an empty string. The comparison heeds case whatever l_caseSensitivity
// says, unlike plainFind.
bool sameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

int firstString(S_CMWD* w, long long* s) {  // "i(Ss)"
  const S_VASTAY* a = slotAs<const S_VASTAY*>(s[0]);
  const char* v = slotAs<const char*>(s[1]);
  for (int i = 0; i < a->size; i++)
    if (sameText(a->pt[i], v)) return integerResult(w, i + 1);
  return integerResult(w, 0);
}

int allIntegers(S_CMWD* w, long long* s) {  // "I(Ii{all})"
  const S_VAIIAY* a = slotAs<const S_VAIIAY*>(s[0]);
  const int v = static_cast<int>(s[1]);
  std::vector<int> out;
  for (int i = 0; i < a->size; i++)
    if (a->pt[i] == v) out.push_back(i + 1);
  return arrayResult(w, out);
}

int allStrings(S_CMWD* w, long long* s) {  // "I(Ss{all})"
  const S_VASTAY* a = slotAs<const S_VASTAY*>(s[0]);
  const char* v = slotAs<const char*>(s[1]);
  std::vector<int> out;
  for (int i = 0; i < a->size; i++)
    if (sameText(a->pt[i], v)) out.push_back(i + 1);
  return arrayResult(w, out);
}

// Null elements become empty strings and are not dropped, so an element's index in the copy is
// still its index in the array.
KivStringVector stringVector(const S_VASTAY* a) {
  KivStringVector v;
  for (int i = 0; i < a->size; i++) v.append(KivString(a->pt[i] ? a->pt[i] : ""));
  return v;
}

int allMatches(S_CMWD* w, long long* s) {  // "I(Ss{regexp}{all})"
  int error = 0;
  NumVector<int> found = stringVector(slotAs<const S_VASTAY*>(s[0]))
                             .findRegexAll(KivString(slotAs<const char*>(s[1]) ? slotAs<const char*>(s[1]) : ""),
                                           &error);
  // The specific message is reported first and the general syntax error after it. The range test
  // keeps an unknown error number from reading outside RegMessages; it then prints an empty
  // message.
  if (error) {
    wrer("error in regular expression: '%s'", error > 0 && error < RegexErrorCount ? RegMessages[error] : "");
    return wrongArguments();
  }
  std::vector<int> out;
  // The vector search counts from 0 and the function's answers from 1.
  for (int i = 0; i < found.size(); i++) out.push_back(found[i] + 1);
  return arrayResult(w, out);
}

int uniqueIntegers(S_CMWD* w, long long* s) {  // "I(I{unique})"
  const S_VAIIAY* a = slotAs<const S_VAIIAY*>(s[0]);
  // insert reports true only the first time a value is met, so the list holds first occurrences in
  // array order: (4, 4, 9, 4) gives 1 and 3.
  std::unordered_set<int> seen;
  std::vector<int> out;
  for (int i = 0; i < a->size; i++)
    if (seen.insert(a->pt[i]).second) out.push_back(i + 1);
  return arrayResult(w, out);
}

int uniqueStrings(S_CMWD* w, long long* s) {  // "I(S{unique})"
  const S_VASTAY* a = slotAs<const S_VASTAY*>(s[0]);
  // Holds copies of the strings. A null must be replaced before the insert because std::string
  // cannot be built from one; null and empty thus count as the same value.
  std::unordered_set<std::string> seen;
  std::vector<int> out;
  for (int i = 0; i < a->size; i++)
    if (seen.insert(a->pt[i] ? a->pt[i] : "").second) out.push_back(i + 1);
  return arrayResult(w, out);
}

// Lists the numbers from 1 to n that the array lacks. For (2, 4, 4, 9) and 5 the marks fall on 2
// and 4, and the answer is 1, 3, 5: duplicates do no harm and values outside the range are passed
// over.
int complement(S_CMWD* w, long long* s) {  // "I(Ii{inverse})"
  const S_VAIIAY* a = slotAs<const S_VAIIAY*>(s[0]);
  const long long n = static_cast<int>(s[1]);
  // Must come before the vector is sized, since n is the caller's number and sets how much memory
  // is asked for.
  if (n > kMostInverse) return wrongArguments();
  // A negative n is taken as 0; converted to size_t as it stands, it would become an enormous
  // size.
  std::vector<bool> present(static_cast<size_t>(n > 0 ? n : 0), false);
  for (int i = 0; i < a->size; i++)
    if (a->pt[i] >= 1 && a->pt[i] <= n) present[static_cast<size_t>(a->pt[i] - 1)] = true;
  std::vector<int> out;
  for (long long k = 0; k < n; k++)
    if (!present[static_cast<size_t>(k)]) out.push_back(static_cast<int>(k + 1));
  return arrayResult(w, out);
}

int lastPositions(S_CMWD* w, long long* s) {  // "I(SS{index})"
  const S_VASTAY* a = slotAs<const S_VASTAY*>(s[0]);
  const S_VASTAY* b = slotAs<const S_VASTAY*>(s[1]);
  std::unordered_map<std::string, int> last;
  // A later duplicate overwrites the earlier one, which is what makes the answer the last
  // position. With b = (x, y, x), an a of (x, q) gives 3 and 0.
  for (int i = 0; i < b->size; i++) last[b->pt[i] ? b->pt[i] : ""] = i + 1;
  std::vector<int> out;
  for (int i = 0; i < a->size; i++) {
    auto it = last.find(a->pt[i] ? a->pt[i] : "");
    out.push_back(it == last.end() ? 0 : it->second);
  }
  return arrayResult(w, out);
}

// One element per element of the array given first; I_out receives the
// regexp lengths.
int elementSearch(S_CMWD* w, const char* text, const char* sought, const S_VASTAY* texts,
                  const S_VASTAY* patterns, int mode) {
  // Callers pass either text or texts, and either sought or patterns, with null for the other.
  // When both arrays are given, the result is as long as texts.
  const S_VASTAY* first = texts ? texts : patterns;
  S_VAIIAY* r = mkbfiiay(first->size);
  if (!r) return wrongArguments();
  S_VAIIAY* lengths = nullptr;
  if (mode == cm_regexp) {
    int type = 0;
    // I_out is a shell variable, so its type is checked before use. If it is not an integer array
    // the search still runs, only without recording the lengths.
    lengths = static_cast<S_VAIIAY*>(fnimnaValue("I_out", &type));
    if (type != WD_IARRAY || !lengths) {
      lengths = nullptr;
    } else {
      // At least one element is requested even for an empty array, so a null return means that the
      // allocation failed.
      int* grown = static_cast<int*>(
          vkRenew(lengths->pt, sizeof(int), first->size > 0 ? first->size : 1, "I_out->pt", "int", __FILE__, __LINE__));
      if (!grown) return 0;
      // The new pointer is stored at once because the old block may have moved. The size follows
      // it, and the elements are cleared so that no old length remains.
      lengths->pt = grown;
      lengths->size = first->size;
      for (int i = 0; i < lengths->size; i++) lengths->pt[i] = 0;
    }
  }
  if (!substrIndexArray(text, sought, texts, patterns, mode, r, lengths)) return wrongArguments();
  w->value = r;
  return 1;
}

// Passes the keyword's raw code, not modeOf's, because this line accepts any keyword. Whether the
// mode is valid is left to substrIndexArray, whose refusal becomes the syntax error.
// oneForPatterns does the same.
int textsForOne(S_CMWD* w, long long* s) {  // "I(Ssc)", any keyword
  return elementSearch(w, nullptr, slotAs<const char*>(s[1]), slotAs<const S_VASTAY*>(s[0]), nullptr,
                       static_cast<int>(slotAs<S_CMWD*>(s[2])->code));
}

int oneForPatterns(S_CMWD* w, long long* s) {  // "I(sSc)", any keyword
  return elementSearch(w, slotAs<const char*>(s[0]), nullptr, nullptr, slotAs<const S_VASTAY*>(s[1]),
                       static_cast<int>(slotAs<S_CMWD*>(s[2])->code));
}

// The line for this form admits only the words in kModes, so modeOf has a mode to return here.
int textsForPatterns(S_CMWD* w, long long* s) {  // "I(SSc)"
  return elementSearch(w, nullptr, nullptr, slotAs<const S_VASTAY*>(s[0]), slotAs<const S_VASTAY*>(s[1]),
                       modeOf(slotAs<S_CMWD*>(s[2])));
}

// ---- comparison of two arrays

KivVariantVector variants(const void* value, int type) {
  KivVariantVector v;
  switch (type) {
    case WD_SARRAYCONST: {
      const S_VASTAY* a = static_cast<const S_VASTAY*>(value);
      for (int i = 0; i < a->size; i++) v.append(KivVariant(a->pt[i] ? a->pt[i] : ""));
      break;
    }
    case WD_RARRAYCONST: {
      const S_VADBAY* a = static_cast<const S_VADBAY*>(value);
      for (int i = 0; i < a->size; i++) v.append(KivVariant(a->pt[i]));
      break;
    }
    // Takes whatever is neither a string nor a real array as integers, so a further letter in the
    // compare line would need its own case here.
    default: {
      const S_VAIIAY* a = static_cast<const S_VAIIAY*>(value);
      for (int i = 0; i < a->size; i++) v.append(KivVariant(a->pt[i]));
      break;
    }
  }
  return v;
}

// The indices of v in ascending order of their values; equal values keep
// their order, so a run of equals lists its indices ascending.
std::vector<int> sortedOrder(const KivVariantVector& v) {
  std::vector<int> order(static_cast<size_t>(v.size()));
  for (int i = 0; i < v.size(); i++) order[static_cast<size_t>(i)] = i;
  // Sorts indices and leaves the values in place, so the original positions survive for the
  // result.
  std::stable_sort(order.begin(), order.end(), [&v](int a, int b) { return v[a].compareTo(v[b]) < 0; });
  return order;
}

}  // namespace findex_cpp

// Merges two sorted index lists. Positions here count from 0. For a = (3, 1, 3) and b = (3, 5) the
// orders are 1, 0, 2 and 0, 1: value 1 is only in a, the 3s meet, and 5 is left over, giving A =
// (1), B = (1), AB = (0, 2) and BA = (0).
KivVariantMap compareVectors(const KivVariantVector& a, const KivVariantVector& b) {
  using findex_cpp::sortedOrder;
  const std::vector<int> ia = sortedOrder(a), ib = sortedOrder(b);
  NumVector<int> onlyA, onlyB, inB, inA;
  size_t i = 0, k = 0;
  while (i < ia.size() && k < ib.size()) {
    const KivVariant& x = a[ia[i]];
    const KivVariant& y = b[ib[k]];
    const int c = x.compareTo(y);
    // Both lists ascend, so a value below the current one of the other list cannot turn up there
    // later and can be settled at once.
    if (c < 0) {
      onlyA.append(ia[i++]);
    } else if (c > 0) {
      onlyB.append(ib[k++]);
    } else {
      // Takes one index from each side, then the rest of both runs of equals. If a run were left
      // half read, its remaining duplicates would be compared with the next larger value and filed
      // as unmatched.
      inB.append(ia[i++]);
      inA.append(ib[k++]);
      while (i < ia.size() && a[ia[i]].compareTo(x) == 0) inB.append(ia[i++]);
      while (k < ib.size() && b[ib[k]].compareTo(y) == 0) inA.append(ib[k++]);
    }
  }
  while (i < ia.size()) onlyA.append(ia[i++]);
  while (k < ib.size()) onlyB.append(ib[k++]);
  // AB holds indices into a and BA indices into b; with duplicates the two can differ in length.
  KivVariantMap m;
  m[KivString("A")] = KivVariant(onlyA);
  m[KivString("B")] = KivVariant(onlyB);
  m[KivString("AB")] = KivVariant(inB);
  m[KivString("BA")] = KivVariant(inA);
  return m;
}

namespace findex_cpp {

int compareForm(S_CMWD* w, long long* s) {  // "k([SDI][SDI]{compare})"
  // The group letters hand out the value and then its word type.
  const KivVariantVector a = variants(slotAs<const void*>(s[0]), static_cast<int>(s[1]));
  // Each bracketed group fills two slots, so the second array starts at slot 2, not 1.
  const KivVariantVector b = variants(slotAs<const void*>(s[2]), static_cast<int>(s[3]));
  // The result is a pointer array with a single item, the map. The kind is given both to the array
  // and to w->code, and the two must agree.
  S_VAPTAY* p = mkbfptay(1, PT_COLLECTION);
  if (!p) return wrongArguments();
  p->pt[0] = new KivVariantMap(compareVectors(a, b));
  w->type = WD_PARRAYCONST;
  w->code = PT_COLLECTION;
  w->value = p;
  return 1;
}

// ---- objects, alignments and tables

int currentObject(S_CMWD* w, long long*) {  // "i(c)" with "object"
  // The answer is the object's place in the shell's list, counted from 1. It is 0 when the list is
  // empty or its current object is not in it.
  int n = 0;
  for (const S_OB* o = sh->firstObject; o; o = o->next) {
    n++;
    if (o == sh->cuob) return integerResult(w, n);
  }
  return integerResult(w, 0);
}

int sequenceInAlignment(S_CMWD* w, long long* s) {  // "i(AC)"
  const S_VAAL* al = slotAs<const S_VAAL*>(s[0]);
  const Text sought = sequenceText(slotAs<const S_VASE*>(s[1]));
  for (int i = 0; al && i < al->nseq; i++) {
    const Text t = sequenceText(al->se ? al->se[i] : nullptr);
    // Sequences are matched by their residues, not by identity, so the first row with equal
    // content wins. The lengths are compared first, which also keeps memcmp within both texts.
    if (t.n == sought.n && std::memcmp(t.p, sought.p, static_cast<size_t>(t.n)) == 0) return integerResult(w, i + 1);
  }
  return integerResult(w, 0);
}

// The argument words of the call, kept before the checker unlinks them:
// a table word's integer value names its row subset.
S_CMWD* firstArgument = nullptr;

// keep is a plain function pointer, so the lambdas given to it cannot capture; that is why bit
// travels as an argument. A table without row masks yields no rows.
std::vector<int> rowsWith(const S_VATB* t, bool (*keep)(unsigned int mask, unsigned int bit), unsigned int bit) {
  std::vector<int> out;
  for (int i = 0; t->ms && i < t->nRow; i++)
    if (keep(static_cast<unsigned int>(t->ms[i]), bit)) out.push_back(i + 1);
  return out;
}

int tableRows(S_CMWD* w, long long* s) {  // "I(T)"
  const S_VATB* t = slotAs<const S_VATB*>(s[0]);
  const long code = firstArgument ? firstArgument->code : 0;
  // The remainder keeps the shift within the mask's 32 bits. A code of 3 gives the mask 8: a row
  // with mask 12 is listed, one with 4 is not. With no argument word, bit 0 is tested.
  const unsigned int bit = 1u << (static_cast<unsigned long>(code) % 32);
  return arrayResult(w, rowsWith(t, [](unsigned int m, unsigned int b) { return (m & b) != 0; }, bit));
}

// Bits 27 to 29 of a row's mask read 4: the row is selected.
int selectedRows(S_CMWD* w, long long* s) {  // "I(T{selection})"
  return arrayResult(w, rowsWith(slotAs<const S_VATB*>(s[0]),
                                 [](unsigned int m, unsigned int) { return ((m >> 27) & 7u) == 4u; }, 0));
}

// Rows whose extras carry the label byte; none without extras.
int labelledRows(S_CMWD* w, long long* s) {  // "I(Ti{label})"
  const S_VATB* t = slotAs<const S_VATB*>(s[0]);
  const int label = static_cast<int>(s[1]);
  // The extras run parallel to the rows, one entry for each, so the same index serves both.
  const S_ROW_EX* extras = static_cast<const S_ROW_EX*>(t->rowex);
  std::vector<int> out;
  for (int i = 0; extras && i < t->nRow; i++)
    if (extras[i].label == label) out.push_back(i + 1);
  return arrayResult(w, out);
}

// Rows the database refused: bit 2 of their extras' flags.
int rejectedRows(S_CMWD* w, long long* s) {  // "I(T{sql}{problem})"
  const S_VATB* t = slotAs<const S_VATB*>(s[0]);
  const S_ROW_EX* extras = static_cast<const S_ROW_EX*>(t->rowex);
  std::vector<int> out;
  for (int i = 0; extras && i < t->nRow; i++)
    if (extras[i].mask & (1u << 2)) out.push_back(i + 1);
  return arrayResult(w, out);
}

int selectedOrAllRows(S_CMWD* w, long long* s) {  // "I(T{selection}{all})"
  const S_VATB* t = slotAs<const S_VATB*>(s[0]);
  // Only bit 29 is tested, so a row whose bits 27 to 29 read 5 is listed here, though selectedRows
  // leaves it out.
  std::vector<int> out = rowsWith(t, [](unsigned int m, unsigned int) { return (m & (1u << 29)) != 0; }, 0);
  // With nothing selected, or with no row masks at all, the form answers with every row.
  if (out.empty())
    for (int i = 0; i < t->nRow; i++) out.push_back(i + 1);
  return arrayResult(w, out);
}

}  // namespace findex_cpp

namespace findex_cpp {

Text argText(long long v, bool sequence) {
  return sequence ? sequenceText(slotAs<const S_VASE*>(v)) : stringText(slotAs<const char*>(v));
}

// The flags restate the letters of the line, C for true and s for false: "i(Cs)" needs
// plainForm<true, false>. A mismatch would read a sequence structure as characters or the reverse.
// The two templates below follow the same rule.
template <bool TextIsSequence, bool SoughtIsSequence>
int plainForm(S_CMWD* w, long long* s) {
  return plainSearch(w, argText(s[0], TextIsSequence), argText(s[1], SoughtIsSequence));
}

template <bool TextIsSequence, bool SoughtIsSequence>
int offsetForm(S_CMWD* w, long long* s) {
  return offsetSearch(w, argText(s[0], TextIsSequence), argText(s[1], SoughtIsSequence), static_cast<int>(s[2]));
}

template <bool TextIsSequence, bool SoughtIsSequence>
int keywordForm(S_CMWD* w, long long* s) {
  return keywordSearch(w, argText(s[0], TextIsSequence), argText(s[1], SoughtIsSequence),
                       slotAs<const S_CMWD*>(s[2]));
}

// Each atom of the molecule by its place in the molecule's atom chain.
std::unordered_map<const S_AT*, int> atomNumbers(const S_ML* ml) {
  std::unordered_map<const S_AT*, int> out;
  // The count runs on from residue to residue. The inner loop must stop when an atom's residue
  // changes, since the atom chain can lead on into the next one and its atoms would be numbered
  // twice.
  int n = 0;
  for (const S_RE* r = ml->firstRes; r; r = r->next)
    for (const S_AT* a = r->firstAtom; a && a->re == r; a = a->next) out[a] = n++;
  return out;
}

// "N(a{enumerate})", "N(a{enumerate}{hydrogen})": per symmetry mapping of
// the first molecule with a selected atom one vector holding, for each
// atom of the chemical made from its selected atoms, the molecule's atom
// number (from 1) that the mapping puts there.
int symmetryMappings(S_CMWD* w, const S_VASLAT* selection, bool hydrogen) {
  const int slot = fnSlotOf(selection);
  S_ML* ml = fnFirstMol(slot);
  if (!ml) return wrer("Empty selection\n");
  SelfRmsdData* r = chemical_self_rmsd_init(slotBit(slot), ml, hydrogen ? SYM_NOSORT : SYM_NOSORT | SYM_HYDROGENS);
  const int m = r->chemical.isNull() ? 0 : r->chemical->nAtoms();
  // With no chemical, or one without atoms, the mapping count is taken as 0 and the result is an
  // empty array, not an error.
  const int k = m > 0 ? r->mappingCount : 0;
  S_VAPTAY* p = mkbfptay(k, PT_IVECTOR);
  // From here on r has to be released on every way out, this failure included.
  if (!p) {
    chemical_self_rmsd_free(r);
    return wrer("[4095] unable to allocate ivectors\n");
  }
  const std::unordered_map<const S_AT*, int> number = atomNumbers(ml);
  for (int j = 0; j < k; j++) {
    NumVector<int>* v = new NumVector<int>();
    for (int a = 0; a < m; a++) {
      // The mappings lie in one flat array, m entries to each: entry 3 of mapping 2 with m = 5 is
      // at 2 * 5 + 3 = 13. The product is formed in size_t so that many mappings do not overflow
      // an int.
      const int c = r->mappings[size_t(j) * m + a];
      // Two lookups lead back to the molecule: the mapping entry selects an index in atomIndex,
      // and that selects the atom pointer. A negative or too large value at either step ends in 0
      // in the result.
      const int at = c >= 0 && c < int(r->atomIndex.size()) ? r->atomIndex[c] : -1;
      const auto it = at >= 0 && at < int(r->atoms.size()) ? number.find(r->atoms[at]) : number.end();
      v->append(it == number.end() ? 0 : it->second + 1);
    }
    p->pt[j] = v;
  }
  // Not earlier, because the loop reads the mappings, atomIndex and atoms out of r.
  chemical_self_rmsd_free(r);
  w->type = WD_PARRAYCONST;
  w->code = p->itemKind;
  w->value = p;
  return 1;
}

int mappingsHeavy(S_CMWD* w, long long* s) { return symmetryMappings(w, slotAs<const S_VASLAT*>(s[0]), false); }
int mappingsAll(S_CMWD* w, long long* s) { return symmetryMappings(w, slotAs<const S_VASLAT*>(s[0]), true); }

// Pairs an argument pattern with its handler. The line's number is the slot of the keyword to
// check, or -1 for none, and its text lists the words allowed there. Words in braces take no slot,
// so "I(Ti{label})" has its number in slot 1.
struct S_INDEXLINE {
  S_FNLINE line;
  int (*form)(S_CMWD* w, long long* slot);  // null: a family not built here
};

// The same three words that modeOf recognises; one added only here would pass the line's condition
// and then reach the search as -1.
const char* const kModes = "exact regexp simple";

// The testing order. Lines whose keyword is outside their condition let
// the testing go on; forms that fail on a wrong keyword take any keyword.
const S_INDEXLINE kLines[] = {
    {{"i(c)", 0, "object"}, currentObject},
    {{"i(css)", 0, kModes}, formKeywordFirst},
    {{"I(m)", -1, nullptr}, indexMapGrid},
    {{"I(mc)", -1, nullptr}, indexMapCell},
    {{"I(ma)", -1, nullptr}, indexMapAround},
    {{"I(Xi{group})", -1, nullptr}, indexGroupRings},
    {{"i(ssci)", 2, kModes}, formFromStart},
    {{"I(S{smiles}{problem})", -1, nullptr}, indexInvalidSmiles},
    {{"I(I{unique})", -1, nullptr}, uniqueIntegers},
    {{"I(S{unique})", -1, nullptr}, uniqueStrings},
    {{"I(Ii{inverse})", -1, nullptr}, complement},
    {{"i(Ii)", -1, nullptr}, firstInteger},
    {{"i(Ss)", -1, nullptr}, firstString},
    {{"I(Ii{all})", -1, nullptr}, allIntegers},
    {{"I(Ss{all})", -1, nullptr}, allStrings},
    {{"I(Ss{regexp}{all})", -1, nullptr}, allMatches},
    {{"k([SDI][SDI]{compare})", -1, nullptr}, compareForm},
    {{"I(SS{index})", -1, nullptr}, lastPositions},
    {{"I(Ssc)", -1, nullptr}, textsForOne},
    {{"I(sSc)", -1, nullptr}, oneForPatterns},
    {{"I(SSc)", 2, kModes}, textsForPatterns},
    {{"I(Ac)", 1, "selection"}, indexSelectedSequences},
    {{"i(AC)", -1, nullptr}, sequenceInAlignment},
    {{"i(Cs)", -1, nullptr}, plainForm<true, false>},
    {{"i(ss)", -1, nullptr}, plainForm<false, false>},
    {{"i(CC)", -1, nullptr}, plainForm<true, true>},
    {{"i(sC)", -1, nullptr}, plainForm<false, true>},
    {{"i(Csi)", -1, nullptr}, offsetForm<true, false>},
    {{"i(ssi)", -1, nullptr}, offsetForm<false, false>},
    {{"i(CCi)", -1, nullptr}, offsetForm<true, true>},
    {{"i(sCi)", -1, nullptr}, offsetForm<false, true>},
    {{"i(Csc)", -1, nullptr}, keywordForm<true, false>},
    {{"i(ssc)", -1, nullptr}, keywordForm<false, false>},
    {{"i(CCc)", -1, nullptr}, keywordForm<true, true>},
    {{"i(sCc)", -1, nullptr}, keywordForm<false, true>},
    {{"I(Xs)", -1, nullptr}, indexPattern},
    {{"I(Xsc)", 2, "group select"}, indexPatternKeyword},
    {{"I(XXd)", -1, nullptr}, indexWithinDistance},
    {{"N(X{selection})", -1, nullptr}, indexSelectedAtoms},
    {{"I(X{exact}..)", -1, nullptr}, indexExactSelf},
    {{"I(XX..)", -1, nullptr}, indexComparison},
    {{"I(T)", -1, nullptr}, tableRows},
    {{"I(T{selection})", -1, nullptr}, selectedRows},
    // No table view moves a cursor in the plug-in: the rows are the
    // selected ones.
    {{"I(T{selection}{cursor})", -1, nullptr}, selectedRows},
    {{"I(Ti{label})", -1, nullptr}, labelledRows},
    {{"I(T{selection}{all})", -1, nullptr}, selectedOrAllRows},
    {{"I(T{sql}{problem})", -1, nullptr}, rejectedRows},
    {{"I(Y{selection})", -1, nullptr}, indexTreeSelection},
    {{"I(Y{center})", -1, nullptr}, indexTreeCentersAt},
    {{"I(Y{center}d)", -1, nullptr}, indexTreeCentersBelow},
    {{"N(a{enumerate})", -1, nullptr}, mappingsHeavy},
    {{"N(a{enumerate}{hydrogen})", -1, nullptr}, mappingsAll},
    {{"I(a)", -1, nullptr}, indexSelection},
    {{"I(cCi)", 0, "site"}, indexSiteOf},
    {{"I(Cci)", 1, "site"}, indexSiteAfter},
    {{"i(Ws)", -1, nullptr}, indexSlide},
    {{"I(v)", -1, nullptr}, indexSelectedVariables},
};

}  // namespace findex_cpp

// Lets handlers outside the namespace end with the same syntax message.
int indexWrongArguments() { return findex_cpp::wrongArguments(); }

// Tries the lines from the top, and the first that fits decides: if its form then fails, the call
// fails and no later line is tried. Where two patterns can fit the same arguments, their order in
// kLines is therefore part of the behaviour.
int f_iNDEX(S_CMWD* w) {
  using namespace findex_cpp;
  // Set again on each call, to null when the chain is too short, so tableRows cannot see a word
  // from an earlier call. It has to come before the loop.
  firstArgument = w->next && w->next->next ? w->next->next : nullptr;
  // Must have room for the longest line's slots, counting two for a bracketed group; the compare
  // line takes four.
  long long slot[12];
  for (const S_INDEXLINE& l : kLines)
    if (tryLineInto(l.line, slot)) return l.form ? l.form(w, slot) : wrer("[3903] vek-absurd in f_iNDEX");
  return wrongArguments();
}
