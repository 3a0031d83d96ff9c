// The test verb: assertions and comparisons for regression scripts, each
// failure ending with the location of the failing line, and "test show",
// which prints a variable as the test command that checks it later.
#include "engine/shell/interp/testcmd.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include "base/eval/kiveval.h"
#include "base/io/kivdir.h"
#include "base/values/extreal.h"
#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "chem/model/chemdata.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tables/shell/tablevariant.h"
#include "tables/shell/vektable.h"
#include "tables/shell/vktable.h"  // checkTableColumnCells

namespace {

const char kSyntax[] =
    "Syntax:\n test <l_val>|<i_val>\n test exact <I_v1> <I_v2>\n test exact <S_v1> <S_v2>\n"
    " test real <r_v1> <r_v2>\n test real <R_v1> <R_v2>\n test real <M_v1> <M_v2>\n"
    " test exact <T_v1> <T_v2>\n test binary <s_file1> <s_file2>\n"
    " test show <T|I|R|S|s> # prints in a format useful for tests\n";

// Both bounds are absolute and compared strictly, so a difference equal to the bound fails. Matrix
// cells are 4-byte reals with about seven significant digits, which the wider second bound allows
// for.
const double kRealTolerance = 1e-6;
const double kMatrixTolerance = 1e-5;
// The benchmark's matrix grows with the square of the count: a page may not
// ask for more than the default's 200 MB.
const int kMaxBenchmarkSets = 5000;

// "file: line" of the command being tested.
std::string location() {
  // A null or empty file name reads as "<stdin>", and a null work line adds nothing after the
  // colon.
  const char* file = sh->inputSource.fileName;
  std::string where = (file && *file) ? file : "<stdin>";
  return where + ": " + (sh->workLine ? sh->workLine : "");
}

int missing() { return wrer("arguments missing. %s", kSyntax); }

// Reads the name through the S_VAANY head, so the pointer must be to a variable record that starts
// with those fields.
const char* nameOf(const void* record) { return static_cast<const S_VAANY*>(record)->name; }

// Text after the table's prefix: "T.col" gives "col".
const char* entryName(const void* record) {
  // Cutting at the first point lets tables of different names compare equal: "A.x" and "B.x" both
  // give "x". A name without a point is returned whole.
  const char* name = nameOf(record);
  const char* dot = std::strchr(name, '.');
  return dot ? dot + 1 : name;
}

// Reports the differing positions of two arrays of equal size.
template <class Equal>
int comparePositions(int size, const std::string& where, Equal equal) {
  // Runs through the whole array and reports each difference, then the count; the table and real
  // comparisons stop at their first one. Two empty arrays are equal.
  int mismatches = 0;
  for (int i = 0; i < size; ++i) {
    if (equal(i)) continue;
    wrer("difference at position [%d] in %s", i + 1, where.c_str());
    ++mismatches;
  }
  if (!mismatches) return 1;
  wrer("Number of mismatches = %d", mismatches);
  return 0;
}

// Callers must return on true before comparing elements, because they index both arrays up to the
// size of the first.
bool sizesDiffer(int a, int b, const std::string& where) {
  if (a == b) return false;
  wrer("size mismatch (%d vs %d) in %s", a, b, where.c_str());
  return true;
}

int exactIarrays(const S_VAIIAY* a, const S_VAIIAY* b, const std::string& where) {
  if (sizesDiffer(a->size, b->size, where)) return 0;
  return comparePositions(a->size, where, [&](int i) { return a->pt[i] == b->pt[i]; });
}

// A null text counts as an empty one, here and in sameEntry.
int exactSarrays(const S_VASTAY* a, const S_VASTAY* b, const std::string& where) {
  if (sizesDiffer(a->size, b->size, where)) return 0;
  return comparePositions(a->size, where, [&](int i) {
    const char* x = a->pt[i] ? a->pt[i] : "";
    const char* y = b->pt[i] ? b->pt[i] : "";
    return std::strcmp(x, y) == 0;
  });
}

// The kinds must agree before the items are compared, since pitem_equal is given one kind for
// both. A parray without an item array is compared as if its items were null.
int exactParrays(const S_VAPTAY* a, const S_VAPTAY* b, const std::string& where) {
  if (sizesDiffer(a->size, b->size, where)) return 0;
  if (a->itemKind != b->itemKind) return wrer("type mismatch in %s", where.c_str());
  return comparePositions(a->size, where, [&](int i) {
    return pitem_equal(a->itemKind, a->pt ? a->pt[i] : nullptr, b->pt ? b->pt[i] : nullptr) != 0;
  });
}

// Contents of two table entries of the same word type; false when they
// differ. *unsupported for kinds compared by later subsystems.
bool sameEntry(int type, const void* x, const void* y, bool* unsupported) {
  // Constant and variable codes share a case because their records have the same layout. The
  // caller must have checked that both entries have this type, since both pointers are cast by it.
  switch (type) {
    case WD_IARRAYCONST: case WD_IARRAY: {
      const S_VAIIAY* a = static_cast<const S_VAIIAY*>(x);
      const S_VAIIAY* b = static_cast<const S_VAIIAY*>(y);
      if (a->size != b->size) return false;
      for (int i = 0; i < a->size; ++i)
        if (a->pt[i] != b->pt[i]) return false;
      return true;
    }
    case WD_RARRAYCONST: case WD_RARRAY: {
      const S_VADBAY* a = static_cast<const S_VADBAY*>(x);
      const S_VADBAY* b = static_cast<const S_VADBAY*>(y);
      if (a->size != b->size) return false;
      for (int i = 0; i < a->size; ++i) {
        // An array without marks counts as having mark 0 throughout, so it equals one whose marks
        // are all 0.
        int qa = a->spec ? a->spec[i] : 0, qb = b->spec ? b->spec[i] : 0;
        // Marks must agree, and the numbers must then be identical, with no tolerance. Under DB_ND
        // the stored number means nothing and is not compared.
        if (qa != qb || (qa != DB_ND && a->pt[i] != b->pt[i])) return false;
      }
      return true;
    }
    case WD_SARRAYCONST: case WD_SARRAY: {
      const S_VASTAY* a = static_cast<const S_VASTAY*>(x);
      const S_VASTAY* b = static_cast<const S_VASTAY*>(y);
      if (a->size != b->size) return false;
      for (int i = 0; i < a->size; ++i)
        if (std::strcmp(a->pt[i] ? a->pt[i] : "", b->pt[i] ? b->pt[i] : "")) return false;
      return true;
    }
    case WD_STRCONST: case WD_STRING: {
      const S_VAST* a = static_cast<const S_VAST*>(x);
      const S_VAST* b = static_cast<const S_VAST*>(y);
      return std::strcmp(a->vu ? a->vu : "", b->vu ? b->vu : "") == 0;
    }
    case WD_PARRAYCONST: case WD_PARRAY: {
      const S_VAPTAY* a = static_cast<const S_VAPTAY*>(x);
      const S_VAPTAY* b = static_cast<const S_VAPTAY*>(y);
      if (a->size != b->size || a->itemKind != b->itemKind) return false;
      for (int i = 0; i < a->size; ++i)
        if (!pitem_equal(a->itemKind, a->pt ? a->pt[i] : nullptr, b->pt ? b->pt[i] : nullptr))
          return false;
      return true;
    }
    default: {
      // Scalars, logicals and matrices compare as the variants they give.
      int constant = type & ~1;
      // The constant code is the type with its lowest bit cleared, so 7 becomes 6 and 6 stays 6.
      if (itemVariantType(constant, 0) == KV_Null) {
        *unsupported = true;
        return false;
      }
      KivVariant a = item2variant(constant, static_cast<const S_VAANY*>(x));
      KivVariant b = item2variant(constant, static_cast<const S_VAANY*>(y));
      // The types are compared as well, so values of different variant types never count as equal.
      return a.type() == b.type() && a.compareTo(b) == 0;
    }
  }
}

// The counts are checked before any entry is touched, because the loop indexes both tables by the
// counts of the first. The first difference ends the comparison.
int exactTables(const S_VATB* a, const S_VATB* b, const std::string& where) {
  const char* w = where.c_str();
  if (a->nCol != b->nCol)
    return wrer("column number mismatch (%d vs %d) in %s", a->nCol, b->nCol, w);
  if (a->nHeader != b->nHeader)
    return wrer("header number mismatch (%d vs %d) in %s", a->nHeader, b->nHeader, w);
  if (a->nRow != b->nRow) return wrer("row numbermismatch (%d vs %d) in %s", a->nRow, b->nRow, w);
  // Headers follow the columns in tb: with 3 columns and 2 headers, 0 to 2 are columns and 3 to 4
  // headers. Entries are paired by position, so the same columns in another order do not match.
  for (int i = 0; i < a->nCol + a->nHeader; ++i) {
    const char* na = entryName(a->tb[i]);
    const char* nb = entryName(b->tb[i]);
    if (std::strcmp(na, nb)) return wrer("name mismatch (%s vs %s) in %s", na, nb, w);
    // Must precede sameEntry, which reads both records by the type of the first.
    if (a->tbty[i] != b->tbty[i]) return wrer("column/header type mismatch for %s in %s", na, w);
    bool unsupported = false;
    bool same = sameEntry(a->tbty[i], a->tb[i], b->tb[i], &unsupported);
    // Every kind a table holds compares as a variant.
    if (unsupported) return wrer("[2791] vek-absurd in exactTables");
    if (!same) return wrer("column/header content mismatch for %s in %s", na, w);
  }
  return 1;
}

// The first argument word of one of the kinds exact compares.
S_CMWD* firstOfKinds(const int* kinds, int n) {
  // The order of the words decides, not the order of kinds. The search starts after the command
  // word itself and only looks; the words are then fetched with gecmar or gecmnu.
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next)
    for (int k = 0; k < n; ++k)
      if (w->type == kinds[k]) return w;
  return nullptr;
}

int testExact(const std::string& where) {
  static const int kinds[] = {WD_IARRAYCONST, WD_SARRAYCONST, WD_PARRAYCONST, WD_TABLECONST};
  S_CMWD* first = firstOfKinds(kinds, 4);
  if (!first) return 1;  // nothing to compare
  int type = first->type;
  // Two calls fetch the first and second argument of the type. The search above has already seen
  // one such word, so only the second can be missing.
  S_CMWD* a = gecmar(type);
  S_CMWD* b = gecmar(type);
  if (!b) return missing();
  switch (type) {
    case WD_IARRAYCONST:
      return exactIarrays(static_cast<S_VAIIAY*>(a->value), static_cast<S_VAIIAY*>(b->value), where);
    case WD_SARRAYCONST:
      return exactSarrays(static_cast<S_VASTAY*>(a->value), static_cast<S_VASTAY*>(b->value), where);
    case WD_PARRAYCONST:
      return exactParrays(static_cast<S_VAPTAY*>(a->value), static_cast<S_VAPTAY*>(b->value), where);
    // Only WD_TABLECONST can arrive here, as kinds holds no other type; a kind added there needs
    // its own case.
    default:
      return exactTables(static_cast<S_VATB*>(a->value), static_cast<S_VATB*>(b->value), where);
  }
}

KivString realText(double value, int qualifier) {
  return dspectoa(value, static_cast<E_DBSPEC>(qualifier), nullptr);
}

// Used for "test real" on arrays: marks must match exactly, numbers within kRealTolerance. Unlike
// comparePositions it stops at the first difference.
int realArrays(const S_VADBAY* a, const S_VADBAY* b, const std::string& where) {
  if (sizesDiffer(a->size, b->size, where)) return 0;
  const bool qualified = a->spec || b->spec;
  for (int i = 0; i < a->size; ++i) {
    int qa = a->spec ? a->spec[i] : 0, qb = b->spec ? b->spec[i] : 0;
    if (qualified && qa != qb)
      return wrer("spec mismatch at pos %d: %s vs %s in %s", i + 1, realText(a->pt[i], qa).c_str(),
                  realText(b->pt[i], qb).c_str(), where.c_str());
    // Undetermined and infinite values are settled by their equal marks; subtracting the numbers
    // stored under them would mean nothing. Values with other marks still have their numbers
    // compared.
    if (qualified && (qa == DB_ND || qa == DB_MINF || qa == DB_PINF)) continue;
    double diff = a->pt[i] - b->pt[i];
    // Written as a negated "less than" so that a NaN difference, for which every comparison is
    // false, fails the test. 1 against 1.0000005 passes, 1 against 1.000002 does not.
    if (!(std::fabs(diff) < kRealTolerance))
      return wrer("diff[%d] = %lg in %s", i + 1, diff, where.c_str());
  }
  return 1;
}

int realMatrices(const S_VAMT* a, const S_VAMT* b, const std::string& where) {
  if (a->rows != b->rows || a->cols != b->cols)
    return wrer("size mismatch (%d,%d vs %d,%d) in %s", a->rows, a->cols, b->rows, b->cols,
                where.c_str());
  for (int i = 0; i < a->rows; ++i)
    for (int j = 0; j < a->cols; ++j) {
      // The cast makes the subtraction run in double, so it adds no 4-byte rounding of its own.
      double diff = static_cast<double>(a->mt[i][j]) - b->mt[i][j];
      if (!(std::fabs(diff) < kMatrixTolerance))
        return wrer("diff[%d,%d] = %lg in %s", i + 1, j + 1, diff, where.c_str());
    }
  return 1;
}

int testReal(const std::string& where) {
  static const int kinds[] = {WD_REALCONST, WD_INTCONST, WD_RARRAYCONST, WD_MATRIXCONST};
  S_CMWD* first = firstOfKinds(kinds, 4);
  if (!first) return missing();
  // Integers and reals may be mixed, because both are taken with gecmnu and read from the real
  // field: 2 against 2.0000001 passes.
  if (first->type == WD_REALCONST || first->type == WD_INTCONST) {
    S_CMWD* a = gecmnu();
    S_CMWD* b = gecmnu();
    if (!b) return missing();
    double diff = a->real - b->real;
    // A NaN difference is not below the tolerance and so falls through to the message.
    if (std::fabs(diff) < kRealTolerance) return 1;
    return wrer("diff = %lg in %s", diff, where.c_str());
  }
  int type = first->type;
  S_CMWD* a = gecmar(type);
  S_CMWD* b = gecmar(type);
  if (!b) return missing();
  if (type == WD_RARRAYCONST)
    return realArrays(static_cast<S_VADBAY*>(a->value), static_cast<S_VADBAY*>(b->value), where);
  return realMatrices(static_cast<S_VAMT*>(a->value), static_cast<S_VAMT*>(b->value), where);
}

int testFilter() {
  const char* text = gecmst(nullptr);
  // The built-ins' message sink is shared: a message of an earlier call
  // would otherwise be reported again here.
  KivEval::resetErrorCount(nullptr);
  KivEval evaluator;
  // A missing text is handled as an empty expression. Errors in the expression are read from the
  // evaluator, while those of the evaluation come back through the error argument of eval.
  if (!evaluator.setExpression(text ? text : ""))
    return wrer("filter expression error: %s", evaluator.errorText.c_str());
  KivVariant result;
  KivString error;
  if (!evaluator.eval(result, &error)) return wrer("filter error: %s", error.c_str());
  // The value is printed, not judged: an expression that evaluates to false still makes the
  // command succeed.
  wrou("%s\n", result.toString().c_str());
  return 1;
}

// Warnings count as off unless l_warn exists, is a logical and is true. The type is checked before
// the value is read, since the cast is valid only for a logical.
bool warningsOn() {
  int type = WD_UNKNOWN;
  const S_VALO* on = static_cast<const S_VALO*>(fnimnaValue("l_warn", &type));
  return on && type == WD_LOGICAL && on->value;
}

// Prints one test command per column, each of which can be run on its own.
int showTable(const S_VATB* table) {
  for (int i = 0; i < table->nCol; ++i) {
    int type = table->tbty[i];
    const S_VAAY* column = static_cast<const S_VAAY*>(table->tb[i]);
    // A virtual column has no cells to check until it is built.
    if (!column || column->size < 0) return checkTableColumnCells(table, i);
    // Columns before a virtual one have already been printed when the check above ends the
    // listing.
    wrou("%s\n", testCommand(type, table->tb[i]).c_str());
  }
  if (table->nHeader && warningsOn())
    wrwarn(" Warning> table '%s' contains %d headers which are ignored.\n", table->name,
           table->nHeader);
  return 1;
}

int testShow() {
  // The argument -1 asks for a word of whatever type; the switch below sorts out which kinds can
  // be shown.
  S_CMWD* w = gecmar(-1);
  if (w && !w->value && w->type != WD_COMMAND) return 0;  // no value record: silent
  // A missing word becomes -1, which matches no case and ends in the syntax message.
  switch (w ? w->type : -1) {
    case WD_IARRAYCONST:
    case WD_RARRAYCONST:
    case WD_SARRAYCONST:
    case WD_PARRAYCONST:
      wrou("%s\n", testCommand(w->type, w->value).c_str());
      return 1;
    case WD_TABLECONST:
      return showTable(static_cast<S_VATB*>(w->value));
    case WD_STRCONST: {
      const S_VAST* s = static_cast<const S_VAST*>(w->value);
      // The printed line has no option word, so when it is run later it is the comparison's
      // logical result that testValue checks.
      wrou("test %s == %s\n", s->name, KivString::dress(s->vu ? s->vu : "", true).c_str());
      return 1;
    }
    default:
      return wrer("wrong syntax. %s", kSyntax);
  }
}

int testBinary() {
  const char* first = gecmst(nullptr);
  // The second name is fetched only after a first one was found.
  const char* second = first ? gecmst(nullptr) : nullptr;
  if (!first || !second) return wrer(" two filenames expected. %s", kSyntax);
  bool unreadable = false;
  if (KivDir::filesEqual(KivString(first), KivString(second), &unreadable)) return 1;
  // filesEqual also returns false when a file cannot be read, so this must be ruled out before the
  // files are said to differ.
  if (unreadable) return wrer(" unable to read one or both files %s and %s", first, second);
  return wrer(" files %s and %s differ", first, second);
}

int testValue(const std::string& where) {
  // A logical is asked for first, and an integer only when there is none.
  S_CMWD* w = gecmar(WD_LOGCONST);
  if (!w) w = gecmar(WD_INTCONST);
  if (!w) return missing();
  // Zero stands for false in both kinds; any other integer, such as 5 or -1, passes.
  if (w->code == 0) return wrer("in %s", where.c_str());
  return 1;
}

}  // namespace

// Writes the command that checks the array against its present contents. The element type chooses
// the form: chemicals through Smiles, reals through Toreal, integer vectors through Parray, and
// the rest as a plain list, such as "test exact a {1, 2}".
KivString testCommand(int type, const void* array) {
  // Setting the lowest bit and subtracting 1 clears it: 7 gives 6, and 6 goes through 7 back to 6.
  const int constant = (type | 1) - 1;  // the constant code of the kind
  const S_VAAY* a = static_cast<const S_VAAY*>(array);
  // Only a parray record has an item kind, so the cast must wait for the type check.
  const int itemKind = constant == WD_PARRAYCONST ? static_cast<const S_VAPTAY*>(array)->itemKind : 0;
  const int element = VekTable::columnElementVariantType(constant, itemKind);
  // A virtual array has no data, so it is written as an empty list instead of being read.
  const int size = a->pt ? a->size : 0;
  std::string text = std::string("test ") + (element == KV_Real ? "real" : "exact") + " ";
  if (element == KV_Chemical) {
    // Chemicals compare by their unique SMILES.
    text += std::string("Smiles( ") + nameOf(array) + " unique ) {";
    for (int i = 0; i < size; ++i) {
      const ChemicalData* d = static_cast<const ChemicalData*>(static_cast<const S_VAPTAY*>(array)->pt[i]);
      // A null chemical is written as an empty text, not skipped, so that later items keep their
      // positions.
      if (i) text += ", ";
      text += KivString::dress((d ? d->smiles(6, -1) : KivString()).c_str(), true).c_str();
    }
    text += "}";
    return KivString(text.c_str(), static_cast<int>(text.size()));
  }
  // Reals and integer vectors are written under the functions that make
  // them from the quoted texts.
  const char* opening = element == KV_Real ? "Toreal({" : element == KV_IVector ? "Parray(iarray {" : "{";
  const bool call = element == KV_Real || element == KV_IVector;
  text += std::string(nameOf(array)) + " " + opening;
  for (int i = 0; i < size; ++i) {
    if (i) text += ", ";
    // Six decimals fit the tolerance of "test real": rounding moves a value by at most about
    // 0.0000005, half of kRealTolerance. 0.1234567 is written as 0.123457 and still passes.
    KivString e = VekTable::elementAsString(constant, array, i, element == KV_Real ? "%.6f" : "");
    // Integers go in bare; every other element is dressed as a quoted text, reals included, since
    // Toreal converts them back.
    if (constant == WD_IARRAYCONST) text += e.c_str();
    else text += KivString::dress(e.c_str(), true).c_str();
  }
  // Must close what the opening text opened: the two function forms need the extra parenthesis.
  text += call ? "})" : "}";
  return KivString(text.c_str(), static_cast<int>(text.size()));
}

void bitsetPerformanceTest(int count, int bits) {
  if (count < 0) count = 0;
  // The count comes from the command line, so it is clamped at both ends before it sizes the
  // vectors.
  if (count > kMaxBenchmarkSets) count = kMaxBenchmarkSets;
  std::clock_t start = std::clock();
  std::vector<KivBitSet> sets(static_cast<size_t>(count));
  for (KivBitSet& set : sets) set.bernoulli(bits, 0.5);
  wrou("Generating keys: %lgs\n", static_cast<double>(std::clock() - start) / 1000000.0);
  std::vector<double> matrix(static_cast<size_t>(count) * static_cast<size_t>(count));
  // Every ordered pair is computed, the diagonal included: 5000 sets make 25 million distances in
  // each pass.
  for (int pass = 0; pass < 2; ++pass) {
    start = std::clock();
    for (int i = 0; i < count; ++i)
      for (int j = 0; j < count; ++j)
        matrix[static_cast<size_t>(i) * count + j] = TanimotoDistance(sets[i], sets[j], 0);
    wrou(pass ? "Filling distance matrix (parallel): %lgs\n" : "Filling distance matrix: %lgs\n",
         static_cast<double>(std::clock() - start) / 1000000.0);
  }
}

// The option words are tried in this order and the first one present decides the test. Each branch
// then fetches its own arguments, and its result becomes that of the command.
int vkTest() {
  // Built before the branches and handed to the comparisons, which put it into their mismatch
  // messages.
  const std::string where = location();
  if (gecmop(cm_filter)) return testFilter();
  if (gecmop(cm_show)) return testShow();
  if (gecmop(cm_fast)) {
    // Without a number the benchmark runs with 5000 sets, which is also the most it accepts, each
    // of 4096 bits.
    bitsetPerformanceTest(gecmii(5000), 4096);
    return 1;
  }
  if (gecmop(cm_exact)) return testExact(where);
  if (gecmop(cm_real) || gecmop(cm_distance)) return testReal(where);
  if (gecmop(cm_binary)) return testBinary();
  if (gecmop(cm_quit)) {
    // A page script must not be able to end the engine abnormally, so
    // every integer (2 included) is read and ignored.
    gecmii(1);
    return 1;
  }
  // With no option word the argument itself is the assertion, as in "test a == b".
  return testValue(where);
}
