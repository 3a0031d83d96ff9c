// Find: the rows of a table that hold every word of a query or match a
// regular expression, sequences by name, the database records that hold
// each chemical, the labels of the patterns that chemicals contain, the
// element of an array nearest to a value, the nearest bit vector, and the
// labelled-point pattern test.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/io/kivregex.h"
#include "base/values/gvector.h"
#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "chem/shell/chemcompare.h"
#include "chem/shell/chemfilters.h"
#include "chem/shell/chemtables.h"
#include "chem/smiles/objsearch.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"  // takeRowMask
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "engine/util/wildcard.h"
#include "sql/dravex/vksql_commands.h"  // findDravex
#include "tables/shell/pitem.h"

namespace ffind {

// Tries a list of argument patterns in order and runs the handler of the first one that fits. The
// handler reads its arguments from an array of long long slots, which hold pointers, integers or
// the raw bits of a double. On success it writes the answer into the S_CMWD word and returns 1;
// otherwise it returns 0 or what wrer gave. Row searches build no new table: they mark the
// matching rows with one bit of the table's own row masks and return that table with the mask
// number. Nearest-element searches answer with positions counted from 1, where 0 means none.
const char* const kSyntax =
    "Syntax:\n Find( <T> s_pattern> ) => <T_matchingRows>\n Find( sequence <s_seq_name_pattern> ) => "
    "<s_first_match_seq_name> # simple patterns, with ? and *\n Find( <s_seq_pattern> sequence ) => "
    "<S_list_of_sequence_names> \n Find( <chem_n> <chem_subarray_m> <S_labels_m> ) => <S_labels_n>\n Find( "
    "<chem_n> problem ) => <S_n_chemStructAlerts>\n Find( <chem_n> <s_filterFile> problem ) => "
    "<S_n_chemStrucAlerts>\n Find( <chem> <T_annotationTable_mol_Name> ) => <S_annotNames>\n Find( <R|I_> <r|i_> "
    ") => <i_closestElementPos>\n Find( <bitvecArr[n]_source> <bitvecArr[m]_query> [<r_distcutoff>] ) => "
    "<I[m]_closestElementPos>\n Find( s R s I I R_from R_to ) => l_ #matchQSAR\n";

// The limit counts repeated words too: 40 words are accepted and 41 are refused before any
// expression is compiled.
const int kMostWords = 40;
// An absolute tolerance, so it absorbs rounding in small values only: 0.1 + 0.2 still matches 0.3.
// From 16 upwards neighbouring doubles lie at least 3.6e-15 apart, so there the test amounts to
// exact equality.
const double kRealTolerance = 2.220446049250313e-15;

// Also the answer when a result array cannot be made in several handlers, so this message does not
// always mean that the arguments were wrong.
int wrongArguments() { return wrer("[1480] wrong arguments in function %s. %s", "Find", kSyntax); }

template <typename T>
T slotAs(long long v) {
  return fnSlotPointer<T>(v);
}

// The range check guards the index into RegMessages; a code outside it still reports an error,
// with an empty text.
int regexError(int error) {
  return wrer("error in regular expression: '%s'", error > 0 && error < RegexErrorCount ? RegMessages[error] : "");
}

// Clears the lowest bit of the type code, so two codes that differ only in that bit count as one
// kind. A table without type codes gives -1, which callers treat as a column they cannot search.
int kindOf(const S_VATB* t, int column) { return t->tbty ? (t->tbty[column] & ~1) : -1; }

// ---- words in table rows

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Cuts the query at every character that is not a letter, digit or underscore: "kinase, p38_a"
// gives "kinase" and "p38_a". Signs and decimal points are separators as well. A null or empty
// query gives no words.
std::vector<std::string> queryWords(const char* query) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = query ? query : ""; *p; p++) {
    if (isWordChar(*p)) {
      word.push_back(*p);
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  // The loop stores a word when it meets a separator, so a word that runs to the end of the query
  // has to be added here.
  if (!word.empty()) words.push_back(word);
  return words;
}

// One word of the query with what it reads as: its regular expression,
// and the integer and real it spells, if any.
struct S_WORD {
  // Compiled once by wordsInRows and then matched against many cells, which is why cellHolds takes
  // the word by non-const reference.
  KivRegex whole;
  bool isInteger = false;
  long long integer = 0;
  bool isReal = false;
  double real = 0;
};

// A word counts as a number only if the whole of it parses. "12" is both integer and real, so it
// can match in either kind of column; "1e3" is real only, with value 1000; "12abc" is neither.
void readNumbers(const std::string& text, S_WORD* w) {
  char* end = nullptr;
  // strtoll reports overflow only through errno and never resets it, so a stale value would make a
  // good integer look out of range.
  errno = 0;
  long long i = std::strtoll(text.c_str(), &end, 10);
  if (!text.empty() && *end == 0 && errno == 0) {
    w->isInteger = true;
    w->integer = i;
  }
  end = nullptr;
  double d = std::strtod(text.c_str(), &end);
  if (!text.empty() && *end == 0) {
    w->isReal = true;
    w->real = d;
  }
}

// Tests one cell according to its column's kind. Text cells are matched by the expression even
// when the word is a number, so "12" also finds a cell reading "12 mg". An absent column, a null
// text or an unsupported kind is simply no match.
bool cellHolds(const S_VATB* t, int column, int row, S_WORD& w) {
  const void* a = t->tb ? t->tb[column] : nullptr;
  if (!a) return false;
  int s, l, ws, wl, e;
  switch (kindOf(t, column)) {
    case WD_SARRAYCONST: {
      const S_VASTAY* c = static_cast<const S_VASTAY*>(a);
      // A column array may be shorter than the table's row count; rows past its end count as not
      // matching instead of being read.
      if (row >= c->size || !c->pt[row]) return false;
      return w.whole.match(c->pt[row], s, l, ws, wl, e);
    }
    case WD_IARRAYCONST: {
      const S_VAIIAY* c = static_cast<const S_VAIIAY*>(a);
      return w.isInteger && row < c->size && c->pt[row] == w.integer;
    }
    case WD_RARRAYCONST: {
      const S_VADBAY* c = static_cast<const S_VADBAY*>(a);
      return w.isReal && row < c->size && std::fabs(c->pt[row] - w.real) <= kRealTolerance;
    }
    default: return false;
  }
}

// The table as the word's value, standing for the rows of bit c.
int subsetResult(S_CMWD* w, S_VATB* t, int c) {
  w->type = WD_TABLECONST;
  w->value = t;
  w->code = c;
  w->real = 0;
  return 1;
}

// A row matches when each word is found in at least one of its columns; different words may be
// found in different columns. A query without words leaves "all" true, so it selects every row.
int wordsInRows(S_CMWD* w, long long* slot) {  // "T(Ts)"
  S_VATB* t = slotAs<S_VATB*>(slot[0]);
  const char* query = slotAs<const char*>(slot[1]) ? slotAs<const char*>(slot[1]) : "";
  const std::vector<std::string> texts = queryWords(query);
  if (static_cast<int>(texts.size()) > kMostWords)
    return wrer("[1479] specified search query contains more than %d words. %s", kMostWords, query);
  // Each word's expression is compiled once for the whole table.
  std::vector<S_WORD> words(texts.size());
  for (size_t k = 0; k < texts.size(); k++) {
    // The word boundaries keep "kin" from matching inside "kinase". Words hold only letters,
    // digits and underscores, so nothing in them needs escaping for the expression.
    words[k].whole = KivRegex(KivString(("\\b" + texts[k] + "\\b").c_str()));
    if (int e = words[k].whole.compile(KivRegex::IgnoreCase)) return regexError(e);
    readNumbers(texts[k], &words[k]);
  }
  // Taken only after every expression has compiled, so a bad query returns without using up a row
  // mask.
  const int c = takeRowMask();
  // Row masks are 32 bits wide here: mask number 35, for example, uses bit 3, while the full
  // number is what goes back in the word's code.
  const int bit = 1 << (c % 32);
  for (int r = 0; t->ms && r < t->nRow; r++) {
    bool all = true;
    for (size_t k = 0; all && k < words.size(); k++) {
      bool found = false;
      for (int col = 0; !found && col < t->nCol; col++) found = cellHolds(t, col, r, words[k]);
      all = found;
    }
    // Rows that fail must have the bit cleared, not just left alone, because an earlier use of the
    // same bit may have set it.
    if (all) t->ms[r] |= bit;
    else t->ms[r] &= ~bit;
  }
  return subsetResult(w, t, c);
}

// Here the query is one expression, not split into words, and it must match within a single cell.
// Numeric columns are passed over, so a pattern of digits finds text cells only.
int expressionInRows(S_CMWD* w, long long* slot) {  // "T(Ts{regexp})"
  S_VATB* t = slotAs<S_VATB*>(slot[0]);
  KivRegex rx(KivString(slotAs<const char*>(slot[1]) ? slotAs<const char*>(slot[1]) : ""));
  if (int e = rx.compile(KivRegex::IgnoreCase)) return regexError(e);
  const int c = takeRowMask();
  const int bit = 1 << (c % 32);
  int s, l, ws, wl, e;
  for (int r = 0; t->ms && r < t->nRow; r++) {
    bool found = false;
    for (int col = 0; !found && col < t->nCol; col++) {
      if (kindOf(t, col) != WD_SARRAYCONST || !t->tb[col]) continue;
      const S_VASTAY* a = static_cast<const S_VASTAY*>(t->tb[col]);
      found = r < a->size && a->pt[r] && rx.match(a->pt[r], s, l, ws, wl, e);
    }
    if (found) t->ms[r] |= bit;
    else t->ms[r] &= ~bit;
  }
  return subsetResult(w, t, c);
}

// ---- sequences

int firstSequence(S_CMWD* w, long long* slot) {  // "s(cs)" with "sequence"
  const char* text = slotAs<const char*>(slot[1]) ? slotAs<const char*>(slot[1]) : "";
  const bool plain = settingOn("l_caseSensitivity");
  // Compiled only in the branch that ignores case; with the setting on the expression is never
  // matched, so the text need not be a valid expression.
  KivRegex rx{KivString(text)};
  if (!plain)
    if (int e = rx.compile(KivRegex::IgnoreCase)) return regexError(e);
  int s, l, ws, wl, e;
  for (int i = 0; sh->vase && i < sh->nSequences; i++) {
    const S_VASE& q = sh->vase[i];
    if (!q.name[0]) continue;
    const bool hit = plain ? (std::strstr(q.name, text) || (q.de && std::strstr(q.de, text)))
                           : (rx.match(q.name, s, l, ws, wl, e) || (q.de && rx.match(q.de, s, l, ws, wl, e)));
    if (hit) return fnStringResult(w, q.name);
  }
  return fnStringResult(w, "");
}

// Matches wildcards against names only, not descriptions. The hits are gathered first so that the
// result array can be made at its exact size.
int sequencesByPattern(S_CMWD* w, long long* slot) {  // "S(s{sequence})"
  const char* pattern = slotAs<const char*>(slot[0]) ? slotAs<const char*>(slot[0]) : "";
  std::vector<const char*> names;
  for (int i = 0; sh->vase && i < sh->nSequences; i++)
    if (sh->vase[i].name[0] && pn_new_match(pattern, sh->vase[i].name)) names.push_back(sh->vase[i].name);
  S_VASTAY* r = mkbfstay(static_cast<int>(names.size()));
  if (!r) return wrongArguments();
  for (size_t k = 0; k < names.size(); k++) {
    r->pt[k] = bstrdup(names[k]);
    if (!r->pt[k]) return 0;
  }
  w->value = r;
  return 1;
}

// ---- chemicals

// Per chemical, the records of the named table of the current database
// with its unique key; the routine reports its own failures.
int recordsWithKey(S_CMWD* w, long long* slot, unsigned flags) {
  // The leading {dravex} word takes slot 0, so the chemicals are in slot 1 and the table name in
  // slot 2.
  const char* table = slotAs<const char*>(slot[2]);
  S_VAIIAY* found = findDravex(slotAs<const S_VAPTAY*>(slot[1]), KivString(table ? table : ""), flags);
  if (!found) return 0;
  w->value = found;
  return 1;
}

int databaseRecords(S_CMWD* w, long long* slot) {  // "I({dravex}Xs)"
  return recordsWithKey(w, slot, 0);
}

int databaseRecordsStereo(S_CMWD* w, long long* slot) {  // "I({dravex}Xs{stereo})"
  return recordsWithKey(w, slot, kFindDravexStereo);
}

// Reads through p, so p must not be null; chemicalCount beside it does accept null and gives 0.
ChemicalData* const* chemicalsOf(const S_VAPTAY* p) { return reinterpret_cast<ChemicalData* const*>(p->pt); }
int chemicalCount(const S_VAPTAY* p) { return p && p->pt ? p->size : 0; }

// The text pointers go straight into the result array, so the caller must not release them
// afterwards. A null entry becomes an empty text, which leaves no null from the search in the
// result.
int textsResult(S_CMWD* w, char** texts, int n) {
  if (!texts) return 0;
  S_VASTAY* r = mkbfstay(n);
  if (!r) return wrongArguments();
  for (int i = 0; i < n; i++) r->pt[i] = texts[i] ? texts[i] : bstrdup("");
  w->value = r;
  return 1;
}

int labelsOfPatterns(S_CMWD* w, const S_VAPTAY* chemicals, const S_VAPTAY* patterns, const S_VASTAY* labels,
                     unsigned options) {
  const int np = chemicalCount(patterns);
  const int nl = labels ? labels->size : 0;
  // Labels are paired with patterns by index, so the counts must agree: 3 patterns with 2 labels
  // are refused. Absent labels count as 0 and pass only when there are no patterns.
  if (np != nl) return wrer("Pattern vs Labels size mismatch [%d vs %d]\n", np, nl);
  const int n = chemicalCount(chemicals);
  return textsResult(w,
                     chemical_match_multi_names(chemicalsOf(chemicals), n, chemicalsOf(patterns), np,
                                                labels ? labels->pt : nullptr, true, options),
                     n);
}

int patternLabels(S_CMWD* w, long long* slot) {  // "S(XXS)"
  return labelsOfPatterns(w, slotAs<const S_VAPTAY*>(slot[0]), slotAs<const S_VAPTAY*>(slot[1]),
                          slotAs<const S_VASTAY*>(slot[2]), 0);
}

// The simple match takes the patterns' degrees as drawn.
int patternLabelsSimple(S_CMWD* w, long long* slot) {  // "S(XXS{simple})"
  return labelsOfPatterns(w, slotAs<const S_VAPTAY*>(slot[0]), slotAs<const S_VAPTAY*>(slot[1]),
                          slotAs<const S_VASTAY*>(slot[2]), MULTI_AS_DRAWN);
}

// The patterns and their names come from rdChemFilter instead of the arguments, then go through
// the same size check as patterns given by the user.
int systemAlerts(S_CMWD* w, long long* slot) {  // "S(X{problem})"
  S_VAPTAY* patterns = nullptr;
  S_VASTAY* names = nullptr;
  if (!rdChemFilter(&patterns, &names) || !patterns) return wrongArguments();
  return labelsOfPatterns(w, slotAs<const S_VAPTAY*>(slot[0]), patterns, names, 0);
}

int fileAlerts(S_CMWD* w, long long* slot) {  // "S(Xsc)" with "problem"
  const S_VAPTAY* chemicals = slotAs<const S_VAPTAY*>(slot[0]);
  const char* path = slotAs<const char*>(slot[1]) ? slotAs<const char*>(slot[1]) : "";
  // Page input sees files outside the viewer's own as missing.
  if (!pageMayReadQuietly(path) || access(path, R_OK) != 0) return wrer("cannot open file '%s'\n", path);
  const int n = chemicalCount(chemicals);
  return textsResult(w,
                     chemical_match_multi_names_file(const_cast<ChemicalData**>(chemicalsOf(chemicals)), n, path,
                                                     true, ","),
                     n);
}

int annotationNames(S_CMWD* w, long long* slot) {  // "S(XT)"
  const S_VAPTAY* chemicals = slotAs<const S_VAPTAY*>(slot[0]);
  const int n = chemicalCount(chemicals);
  return textsResult(w, chemical_match_multi_names_tab(chemicalsOf(chemicals), n, slotAs<const S_VATB*>(slot[1]), true),
                     n);
}

// Shared by both index forms, which differ in how they turn their second argument into patterns.
// The result has one vector per chemical, in the order of the chemicals.
int indexVectors(S_CMWD* w, const S_VAPTAY* chemicals, const GVector<Chemical>& patterns, const char* failure) {
  const int n = chemicalCount(chemicals);
  GVector<NumVector<int>> found = chemicalMatchIndex(nullptr, chemicalsOf(chemicals), n, patterns);
  S_VAPTAY* p = mkbfptay(n, PT_IVECTOR);
  if (!p) return wrer("%s", failure);
  // Each entry is a separate heap object, as the PT_IVECTOR array holds pointers. If the search
  // returned fewer vectors than chemicals, the rest get empty ones, so no entry is left unset.
  for (int i = 0; i < n; i++) p->pt[i] = new NumVector<int>(i < found.size() ? found[i] : NumVector<int>());
  w->value = p;
  return 1;
}

int textPatternIndices(S_CMWD* w, long long* slot) {  // "N(XS{index})"
  return indexVectors(w, slotAs<const S_VAPTAY*>(slot[0]), sarray2chemarray(slotAs<const S_VASTAY*>(slot[1])),
                      "unable to allocate\n");
}

int chemicalPatternIndices(S_CMWD* w, long long* slot) {  // "N(XX{index})"
  return indexVectors(w, slotAs<const S_VAPTAY*>(slot[0]),
                      parray2chemarray(slotAs<const S_VAPTAY*>(slot[1]), false, -1), "unable to allocate");
}

// ---- nearest elements

int positionResult(S_CMWD* w, int position) {
  w->code = position;
  w->real = position;
  return 1;
}

int nearestReal(S_CMWD* w, long long* slot) {  // "i(Dd)"
  const S_VADBAY* a = slotAs<const S_VADBAY*>(slot[0]);
  double v = 0;
  // The slot carries the bits of the double, so they are copied; a cast would convert the integer
  // value instead.
  std::memcpy(&v, &slot[1], sizeof v);
  double best = std::numeric_limits<double>::infinity();
  int at = 0;
  for (int i = 0; i < a->size; i++) {
    const double d = std::fabs(a->pt[i] - v);
    // The strict comparison keeps the first of equally near elements: for 1.0 and 3.0 with value
    // 2.0 the answer is position 1. An empty array, or a NaN value, leaves the position at 0.
    if (d < best) {
      best = d;
      at = i + 1;
    }
  }
  return positionResult(w, at);
}

int nearestInteger(S_CMWD* w, long long* slot) {  // "i(Ii)"
  const S_VAIIAY* a = slotAs<const S_VAIIAY*>(slot[0]);
  // Widened to long long so that the subtraction below cannot overflow: from -2147483648 to
  // 2147483647 the distance is 4294967295, which no int can hold.
  const long long v = static_cast<int>(slot[1]);
  double best = std::numeric_limits<double>::infinity();
  int at = 0;
  for (int i = 0; i < a->size; i++) {
    const double d = static_cast<double>(std::llabs(a->pt[i] - v));
    if (d < best) {
      best = d;
      at = i + 1;
    }
  }
  return positionResult(w, at);
}

// Compares each query with every source and returns one position per query. Null pointers and null
// bit sets are treated as having weight 0, so they still take part in the comparison.
int nearestBitSets(S_CMWD* w, const S_VAPTAY* sources, const S_VAPTAY* queries, double cutoff) {
  const int ns = sources->pt ? sources->size : 0, nq = queries->pt ? queries->size : 0;
  S_VAIIAY* r = mkbfiiay(nq);
  if (!r) return wrer("unable to allocate");
  static const KivBitSet empty;
  auto bits = [](const S_VAPTAY* p, int i) -> const KivBitSet& {
    const KivBitSet* b = static_cast<const KivBitSet*>(p->pt[i]);
    return b ? *b : empty;
  };
  std::vector<int> weights(static_cast<size_t>(ns));
  // Source weights do not depend on the query, so they are computed once here and not again for
  // each pair.
  for (int s = 0; s < ns; s++) weights[static_cast<size_t>(s)] = bits(sources, s).isNull() ? 0 : bits(sources, s).weight();
  for (int q = 0; q < nq; q++) {
    const KivBitSet& query = bits(queries, q);
    const int wq = query.isNull() ? 0 : query.weight();
    // Starting from the cutoff makes it an exclusive bound: a source at exactly that distance is
    // not accepted, and a query with nothing nearer gets 0.
    double best = cutoff;
    int at = 0;
    for (int s = 0; s < ns; s++) {
      const KivBitSet& source = bits(sources, s);
      const int c = query.isNull() || source.isNull() ? 0 : KivBitSet::ip(query, source);
      const int ws = weights[static_cast<size_t>(s)];
      // With weights 10 and 12 and a product c of 8, d is (22 - 16) / (22 - 8 + 5) = 6 / 19, about
      // 0.32. The added 5 also keeps the divisor above zero: two empty sets give 0 / 5, a distance
      // of 0.
      const double d = static_cast<double>(wq + ws - 2 * c) / static_cast<double>(wq + ws - c + 5);
      if (d < best) {
        best = d;
        at = s + 1;
      }
    }
    r->pt[q] = at;
  }
  w->value = r;
  return 1;
}

// With an infinite cutoff any finite distance is accepted, so a query gets 0 only when there are
// no sources.
int nearestBits(S_CMWD* w, long long* slot) {  // "I(LL)"
  return nearestBitSets(w, slotAs<const S_VAPTAY*>(slot[0]), slotAs<const S_VAPTAY*>(slot[1]),
                        std::numeric_limits<double>::infinity());
}

int nearestBitsWithin(S_CMWD* w, long long* slot) {  // "I(LLd)"
  double cutoff = 0;
  std::memcpy(&cutoff, &slot[2], sizeof cutoff);
  return nearestBitSets(w, slotAs<const S_VAPTAY*>(slot[0]), slotAs<const S_VAPTAY*>(slot[1]), cutoff);
}

// ---- the labelled-point pattern test

int labelledPoints(S_CMWD* w, long long* slot) {  // "l(sDsIIDD)"
  const char* text = slotAs<const char*>(slot[0]) ? slotAs<const char*>(slot[0]) : "";
  const S_VADBAY* xyz = slotAs<const S_VADBAY*>(slot[1]);
  const char* pattern = slotAs<const char*>(slot[2]) ? slotAs<const char*>(slot[2]) : "";
  const S_VAIIAY* first = slotAs<const S_VAIIAY*>(slot[3]);
  const S_VAIIAY* second = slotAs<const S_VAIIAY*>(slot[4]);
  const S_VADBAY* low = slotAs<const S_VADBAY*>(slot[5]);
  const S_VADBAY* high = slotAs<const S_VADBAY*>(slot[6]);
  // The first index array sets the number of constraints; the other three may be longer, and their
  // surplus is not used. A text of 4 letters needs at least 12 coordinates.
  const int constraints = first->size;
  // The pattern test reads three coordinates per letter and one range per
  // constraint: arrays that do not cover them are refused.
  if (xyz->size < 3 * static_cast<int>(std::strlen(text)) || second->size < constraints || low->size < constraints ||
      high->size < constraints)
    return wrer("Find: the coordinates or distance ranges do not cover the texts");
  const int found = matchQSAR(text, xyz->pt, pattern, first->pt, second->pt, low->pt, high->pt, constraints);
  w->code = found ? 1 : 0;
  w->real = w->code;
  return 1;
}

// Joins an argument pattern to its handler. The handler addresses slots by fixed numbers, so
// changing the order of arguments in a pattern means changing the handler with it.
struct S_FINDLINE {
  S_FNLINE line;
  int (*form)(S_CMWD* w, long long* slot);
};

// The letters before the bracket give the result type and those inside it the arguments. Where a
// plain word such as "sequence" is required, the number is the position of that c argument; -1
// goes with lines that name no such word. Order matters if a call could fit two lines.
const S_FINDLINE kLines[] = {
    {{"T(Ts)", -1, nullptr}, wordsInRows},
    {{"T(Ts{regexp})", -1, nullptr}, expressionInRows},
    {{"s(cs)", 0, "sequence"}, firstSequence},
    {{"S(s{sequence})", -1, nullptr}, sequencesByPattern},
    {{"I({dravex}Xs)", -1, nullptr}, databaseRecords},
    {{"I({dravex}Xs{stereo})", -1, nullptr}, databaseRecordsStereo},
    {{"S(XXS)", -1, nullptr}, patternLabels},
    {{"S(XXS{simple})", -1, nullptr}, patternLabelsSimple},
    {{"S(X{problem})", -1, nullptr}, systemAlerts},
    {{"S(Xsc)", 2, "problem"}, fileAlerts},
    {{"S(XT)", -1, nullptr}, annotationNames},
    {{"N(XS{index})", -1, nullptr}, textPatternIndices},
    {{"N(XX{index})", -1, nullptr}, chemicalPatternIndices},
    {{"i(Dd)", -1, nullptr}, nearestReal},
    {{"i(Ii)", -1, nullptr}, nearestInteger},
    {{"I(LL)", -1, nullptr}, nearestBits},
    {{"I(LLd)", -1, nullptr}, nearestBitsWithin},
    {{"l(sDsIIDD)", -1, nullptr}, labelledPoints},
};

}  // namespace ffind

int f_fIND(S_CMWD* w) {
  using namespace ffind;
  // The longest pattern above, the labelled-point test, reads slots 0 to 6; a new line must stay
  // within these 12.
  long long slot[12];
  for (const S_FINDLINE& l : kLines)
    if (tryLineInto(l.line, slot)) return l.form(w, slot);
  return wrongArguments();
}
