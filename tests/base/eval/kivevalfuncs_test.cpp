// Tests of the evaluator's built-in registry and functions: the folders and
// the 36 entries with their call codes, the shared instance (also from a
// static initialiser), evalFunc's mismatch and not-determined paths, the
// numeric and text functions with their bad input, the safe formats of
// String, and the chemical descriptors and NofSites through installed
// tables and without them.
#include "base/eval/kivevalfuncs.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "base/eval/kivevalhooks.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"

namespace kivevalfuncs_test {

// Read during static initialisation of this file, before main: the shared
// registry must already hold its constants then.
const double piAtStartup = kivEvalBuiltins().funcByName("Pi")
                               ? kivEvalBuiltins().funcByName("Pi")->constValue.toReal()
                               : 0.0;

// The value read before main must equal the constant, not the 0.0 that stands for a failed lookup.
// The address comparison shows that repeated calls return one shared registry.
TEST(KivEvalBuiltins, FilledOnFirstUseAlsoFromStaticInitialisers) {
  EXPECT_EQ(3.141592653589793, piAtStartup);
  EXPECT_EQ(&kivEvalBuiltins(), &kivEvalBuiltins());
  EXPECT_EQ(36, kivEvalBuiltins().functions.size());
  EXPECT_TRUE(kivEvalBuiltins().kind.isNull());
}

// A fresh registry per test, so that messages of one test do not reach another.
class Builtins : public ::testing::Test {
protected:
  // The registry starts empty, so without initBuiltin no name would resolve. The assertion stops
  // the test here rather than letting it report many lookup failures.
  void SetUp() override { ASSERT_TRUE(r.initBuiltin()); }

  // evalFunc takes an index while the tests use names. The entry found by name is located again by
  // its address in the registration list, so the index is the one the evaluator would use.
  int indexOf(const char* name) {
    FuncDesc* f = r.funcByName(name);
    for (int i = 0; i < r.functions.size(); ++i)
      if (r.functions[i] == f) return i;
    // An unknown name is recorded as a failure and gives -1, for which evalFunc returns Null, so
    // the test goes on without reading outside the list.
    ADD_FAILURE() << name;
    return -1;
  }
  // Goes through evalFunc and not straight to the function, so the argument count check and the
  // not-determined shortcut are exercised as well.
  KivVariant call(const char* name, const KivVariantVector& args) {
    return r.evalFunc(indexOf(name), args);
  }
  KivEvalFuncSearch r;
};

// Makes an argument list: one element per argument. To pass a vector as a single argument, wrap it
// first, as in vals({reals({3, 1, 2})}).
KivVariantVector vals(std::initializer_list<KivVariant> items) {
  KivVariantVector v(0);
  for (const KivVariant& x : items) v.append(x);
  return v;
}

// The whole list becomes one RVector value. An empty list gives a vector of size 0, which several
// functions treat differently from numbers.
KivVariant reals(std::initializer_list<double> items) {
  NumVector<double> v(0);
  for (double x : items) v.append(x);
  return KivVariant(v);
}

KivVariant strings(std::initializer_list<const char*> items) {
  KivStringVector v(0);
  for (const char* x : items) v.append(x);
  return KivVariant(v);
}

// A value counts as not determined through its qualifier 1. It still holds 2.5, so a function that
// ignored the qualifier would compute a visible result.
KivVariant notDetermined() {
  KivVariant v(2.5);
  v.setQualifier(1);
  return v;
}

TEST_F(Builtins, Folders) {
  const char* expected[][2] = {
      {"All", "root"},          {"Constants", "constants"}, {"Transformations", "trans"},
      {"Math", "math"},         {"String", "string"},       {"Chemical", "chem"},
      {"Sequence", "seq"},      {"Molecular", "molob"},
  };
  ASSERT_EQ(8, r.folders.size());
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(KivString(expected[i][0]), r.folders[i]->name);
    EXPECT_EQ(KivString(expected[i][1]), r.folders[i]->shortName);
    EXPECT_TRUE(r.folders[i]->description.isEmpty());
    // The first folder is the root without a parent, and the other seven hang directly below it.
    EXPECT_EQ(i == 0 ? nullptr : r.folders[0], r.folders[i]->parent);
  }
  // Neither the root nor the last folder holds functions; the entries are spread over the six in
  // between.
  EXPECT_EQ(0, r.folders[0]->functions.size());
  EXPECT_EQ(0, r.folders[7]->functions.size());
  EXPECT_EQ(8, r.folderLength(0));
}

// One row of the registry as a test expects it. The signature is compared in printed form, so
// argument kinds, names, defaults and result type are covered by one string.
struct EntryCase {
  int index;
  const char* name;
  const char* folder;
  const char* signature;  // as printed
};

// The position in the list is part of the contract: a call is encoded as 0x100000 plus this index.
// Inserting an entry in the middle shifts the codes of those after it and breaks this table.
TEST_F(Builtins, EntriesInRegistrationOrder) {
  const EntryCase cases[] = {
      {0, "yes", "Constants", "()->l"},
      {1, "no", "Constants", "()->l"},
      {2, "null", "Constants", "()->"},
      {3, "Pi", "Constants", "()->r"},
      {4, "Normalize", "Transformations", "(r* s)->r*"},
      {5, "Real", "Transformations", "(irs)->r"},
      {6, "String", "Transformations", "(ir s:format='')->s"},
      {7, "Min", "Math", "(r*)->r"},
      {8, "Max", "Math", "(r*)->r"},
      {9, "Mean", "Math", "(r*)->r"},
      {10, "Rmsd", "Math", "(r*)->r"},
      {11, "Sum", "Math", "(r*)->r"},
      {12, "Ceil", "Math", "(ir)->i"},
      {13, "Floor", "Math", "(ir)->i"},
      {14, "Sign", "Math", "(ir)->i"},
      {15, "Log", "Math", "(ir ir)->r"},
      {16, "Sqrt", "Math", "(ir)->r"},
      {17, "Power", "Math", "(ir ir)->r"},
      {18, "Split", "String", "(s)->s*"},
      {19, "Nof", "String", "(*)->i"},
      {20, "MolWeight", "Chemical", "(x)->r"},
      {21, "MolFormula", "Chemical", "(x)->s"},
      {22, "IupacName", "Chemical", "(x)->s"},
      {23, "Nof_Molecules", "Chemical", "(x)->i"},
      {24, "Nof_Atoms", "Chemical", "(x s:atom='*')->i"},
      {25, "Nof_Fragments", "Chemical", "(x s:fragment='*')->i"},
      {26, "Nof_Chirals", "Chemical", "(x w:type=any)->i"},
      {27, "Nof_RotB", "Chemical", "(x)->i"},
      {28, "Nof_HBA", "Chemical", "(x)->i"},
      {29, "Nof_HBD", "Chemical", "(x)->i"},
      {30, "Nof_Rings", "Chemical", "(x)->i"},
      {31, "Max_Ring_Size", "Chemical", "(x)->i"},
      {32, "Min_Ring_Size", "Chemical", "(x)->i"},
      {33, "Max_Fused_Rings", "Chemical", "(x)->i"},
      {34, "Smiles", "Chemical", "(xy w:mode=unique)->s"},
      {35, "NofSites", "Sequence", "(e s)->i"},
  };
  ASSERT_EQ(36, r.functions.size());
  for (const EntryCase& c : cases) {
    FuncDesc* f = r.functions[c.index];
    // Looking up the name must give the very same entry as the index, which also rules out an
    // earlier entry of the same name.
    EXPECT_EQ(f, r.funcByName(c.name)) << c.name;
    EXPECT_EQ(0x100000 + c.index, 0x100000 + indexOf(c.name)) << c.name;  // the call code
    EXPECT_EQ(KivString(c.folder), r.listFoldersContaining(f)) << c.name;
    EXPECT_EQ(KivString(c.signature), f->signature.toString()) << c.name;
    EXPECT_TRUE(f->hasSignature) << c.name;
    // The first four entries are constants. They hold a value and no function pointer, and the
    // entries from 4 on are the reverse.
    EXPECT_EQ(c.index >= 4, f->isEvalFunc()) << c.name;
    EXPECT_EQ(c.index >= 4, f->evalFn != nullptr) << c.name;
    EXPECT_EQ(0, f->alternatives.size()) << c.name;
    EXPECT_TRUE(f->syntax.isEmpty() && f->extraText.isEmpty()) << c.name;
  }
}

TEST_F(Builtins, ConstantsHoldTheirValues) {
  EXPECT_EQ(KV_Logical, r.functions[0]->constValue.type());
  EXPECT_TRUE(r.functions[0]->constValue.toBool());
  EXPECT_FALSE(r.functions[1]->constValue.toBool());
  EXPECT_TRUE(r.functions[2]->constValue.isNull());
  // The stored constant keeps full double precision; its text is cut to six digits, as the next
  // check shows.
  EXPECT_EQ(3.141592653589793, r.functions[3]->constValue.toReal());
  EXPECT_EQ(KivString("3.14159"), r.functions[3]->constValue.toString());
  // A constant is no function: evalFunc gives Null without a message.
  EXPECT_TRUE(r.evalFunc(3, KivVariantVector(0)).isNull());
  // Both ends of the index range are tried, -1 and 36, the latter being one past the last entry.
  // They give Null quietly, like a constant.
  EXPECT_TRUE(r.evalFunc(-1, KivVariantVector(0)).isNull());
  EXPECT_TRUE(r.evalFunc(36, KivVariantVector(0)).isNull());
  EXPECT_EQ(0, r.io.messages.size());
}

// Suggestions and keyword tables are indexed by argument, starting at 0. The molecule comes first
// and has no suggestions, so the interesting entries are at 1.
TEST_F(Builtins, SuggestedValuesAndKeywordTables) {
  FuncDesc* atoms = r.funcByName("Nof_Atoms");
  ASSERT_EQ(2, atoms->suggestedValues.size());
  EXPECT_TRUE(atoms->suggestedValues[0].isNull());
  EXPECT_EQ(KivString("[!H],[#6],[!#6],*,H"), atoms->suggestedValues[1].join(","));
  EXPECT_EQ(KivString("*"), r.funcByName("Nof_Fragments")->suggestedValues[1].join(","));
  int code = 0;
  FuncDesc* chirals = r.funcByName("Nof_Chirals");
  ASSERT_EQ(2, chirals->localWords.size());
  EXPECT_TRUE(chirals->localWords[1].valueByName("any", &code));
  // Here -1 is the code of a real keyword, so callers must judge the lookup by its return value
  // and not by a negative code.
  EXPECT_EQ(-1, code);
  EXPECT_TRUE(chirals->localWords[1].valueByName("racemic", &code));
  EXPECT_EQ(3, code);
  FuncDesc* smiles = r.funcByName("Smiles");
  EXPECT_TRUE(smiles->localWords[1].valueByName("uniquetopology", &code));
  EXPECT_EQ(4, code);
  EXPECT_TRUE(smiles->localWords[1].valueByName("asis", &code));
  EXPECT_EQ(1, code);
  // A keyword preference is written as a quoted string, so the text can be put into an expression
  // as it stands.
  EXPECT_EQ(KivString("'unique'"), smiles->preferenceAsSyntax(r, 1, "unique"));
}

TEST_F(Builtins, MismatchIsReportedOnce) {
  // Limiting to one message starts with this call. Without it each failure is stored, as the Log
  // and Split tests show.
  r.io.resetErrorCounts();
  EXPECT_TRUE(call("Nof_Atoms", KivVariantVector(0)).isNull());
  EXPECT_TRUE(call("Log", vals({KivVariant(8)})).isNull());
  EXPECT_TRUE(call("Log", vals({KivVariant(8)})).isNull());
  // The three failing calls concern two functions, yet one message remains. The limit goes by the
  // kind of error and not by the function, so the Log mismatch leaves no trace.
  ASSERT_EQ(1, r.io.messages.size());
  EXPECT_EQ(KivString("[Nof_Atoms]: kiveval argument mismatch: 2 arguments required "
                      "[this error message will be only reported once]"),
            r.io.messages[0]);
  // A default makes an argument optional.
  EXPECT_EQ(0, call("Nof_Atoms", vals({KivVariant("C")})).toInt());
  // The format has a default in the signature, so String with one argument passes the count check
  // and gives the plain text.
  EXPECT_EQ(KivString("7"), call("String", vals({KivVariant(7)})).toString());
}

// evalFunc answers for the function: the result has the declared type Real, carries the qualifier
// on and holds 0, not the 2.5 of the argument.
TEST_F(Builtins, NotDeterminedFirstArgumentSkipsTheFunction) {
  KivVariant v = call("Log", vals({notDetermined(), KivVariant(1)}));
  EXPECT_EQ(KV_Real, v.type());
  EXPECT_EQ(1, v.qualifier());
  EXPECT_EQ(0.0, v.rawReal());
  EXPECT_EQ(0, r.io.messages.size());  // Log's base 1 was never looked at
  // Only the first argument counts.
  EXPECT_EQ(0, call("Power", vals({KivVariant(2), notDetermined()})).qualifier());
}

TEST_F(Builtins, LogChecksItsArguments) {
  // The arguments are the value and then the base: the logarithm of 8 to base 2 is 3.
  EXPECT_DOUBLE_EQ(3.0, call("Log", vals({KivVariant(8), KivVariant(2)})).toReal());
  EXPECT_DOUBLE_EQ(2.0, call("Log", vals({KivVariant(100.0), KivVariant(10)})).toReal());
  // Base 1 would divide by a logarithm of 0, and zero or negative arguments have no logarithm, so
  // such calls give Null and a message.
  EXPECT_TRUE(call("Log", vals({KivVariant(8), KivVariant(1)})).isNull());
  EXPECT_TRUE(call("Log", vals({KivVariant(-1), KivVariant(2)})).isNull());
  EXPECT_TRUE(call("Log", vals({KivVariant(8), KivVariant(0)})).isNull());
  // NaN compares false with everything, so a test written as "less than or equal to 0" would let
  // it through. It must be refused like the negative value.
  EXPECT_TRUE(call("Log", vals({KivVariant(std::nan("")), KivVariant(2)})).isNull());
  // No reset has happened in this test, so the four failures leave four messages, including the
  // repeated complaint about argument 1.
  ASSERT_EQ(4, r.io.messages.size());
  const char* suffix = " [this error message will be only reported once]";
  EXPECT_EQ(KivString("[Log]: argument 2 should be not equal 1") + suffix, r.io.messages[0]);
  EXPECT_EQ(KivString("[Log]: argument 1 should be positive") + suffix, r.io.messages[1]);
  EXPECT_EQ(KivString("[Log]: argument 2 should be positive") + suffix, r.io.messages[2]);
  // After a reset the same class is stored only once.
  r.io.resetErrorCounts();
  call("Log", vals({KivVariant(8), KivVariant(1)}));
  call("Log", vals({KivVariant(-8), KivVariant(2)}));
  // The count falls from 4 to 1: the reset also empties the stored list. The two new failures have
  // different texts but share a class, so just the first is kept.
  EXPECT_EQ(1, r.io.messages.size());
}

// One call of a function by name and the value expected, by type and text.
struct ValueCase {
  // The type is compared apart from the text because results such as Int 5 and Real 5 print alike.
  const char* name;
  KivVariantVector args;
  KivVariantType type;
  const char* text;
};

// Max and Min return one of their arguments with its type, reading numeric strings as numbers:
// Max(1, "5") is Int 5. On a tie the first argument stays, so Max(2, "2") is Int 2. Empty vectors
// differ by function: Max gives 0, while Mean, Rmsd and Sum give the empty vector back.
TEST_F(Builtins, NumericFunctions) {
  const double nan = std::nan("");
  // Rmsd divides by the count less one. For 2, 4, 4, 4, 5, 5, 7, 9 the mean is 5 and the squared
  // deviations add up to 32, so the result is the root of 32/7, about 2.13809. A single value
  // gives 0 instead of a division by 0.
  const ValueCase cases[] = {
      {"Real", vals({KivVariant("2.5")}), KV_Real, "2.5"},
      {"Real", vals({KivVariant(3)}), KV_Real, "3"},
      {"Max", vals({KivVariant(1), KivVariant("5")}), KV_Int, "5"},
      {"Max", vals({KivVariant("b"), KivVariant("a")}), KV_String, "b"},
      {"Min", vals({KivVariant(2), KivVariant(2.5), KivVariant(1)}), KV_Int, "1"},
      {"Max", vals({KivVariant(2), KivVariant("2")}), KV_Int, "2"},
      {"Min", vals({reals({3, 1, 2})}), KV_Real, "1"},
      {"Max", vals({reals({3, 1, 2})}), KV_Real, "3"},
      {"Max", vals({reals({})}), KV_Real, "0"},
      {"Max", vals({KivVariant("abc")}), KV_String, "abc"},
      {"Max", vals({KivVariant(7)}), KV_Int, "7"},
      {"Mean", vals({reals({1, 2, 3})}), KV_Real, "2"},
      {"Mean", vals({KivVariant(1), KivVariant(2), KivVariant("6")}), KV_Real, "3"},
      {"Mean", vals({reals({})}), KV_RVector, "{}"},
      {"Mean", vals({KivVariant(5)}), KV_Int, "5"},  // no numbers: the argument itself
      {"Rmsd", vals({reals({5})}), KV_Real, "0"},
      {"Rmsd", vals({reals({2, 4, 4, 4, 5, 5, 7, 9})}), KV_Real, "2.13809"},
      {"Rmsd", vals({reals({})}), KV_RVector, "{}"},
      {"Sum", vals({reals({1, 2.5})}), KV_Real, "3.5"},
      {"Sum", vals({reals({})}), KV_RVector, "{}"},
      {"Sum", vals({strings({"a", "b", "c"}), KivVariant("-")}), KV_String, "a-b-c"},
      {"Sum", vals({KivVariant(1), KivVariant(2)}), KV_Real, "3"},
      {"Ceil", vals({KivVariant(2.1)}), KV_Int, "3"},
      {"Ceil", vals({KivVariant(-2.1)}), KV_Int, "-2"},
      {"Floor", vals({KivVariant(2.9)}), KV_Int, "2"},
      {"Floor", vals({KivVariant(-2.1)}), KV_Int, "-3"},
      {"Floor", vals({KivVariant(5)}), KV_Int, "5"},
      // Beyond 32 bits and NaN clamp instead of converting undefinedly.
      {"Ceil", vals({KivVariant(nan)}), KV_Int, "0"},
      {"Floor", vals({KivVariant(1e12)}), KV_Int, "2147483647"},
      {"Ceil", vals({KivVariant(-1e12)}), KV_Int, "-2147483648"},
      {"Floor", vals({KivVariant(HUGE_VAL)}), KV_Int, "2147483647"},
      {"Sign", vals({KivVariant(3)}), KV_Int, "1"},
      {"Sign", vals({KivVariant(-0.5)}), KV_Int, "-1"},
      {"Sign", vals({KivVariant(0)}), KV_Int, "0"},
      {"Sign", vals({KivVariant(nan)}), KV_Int, "0"},
      {"Sqrt", vals({KivVariant(16)}), KV_Real, "4"},
      {"Power", vals({KivVariant(2), KivVariant(10)}), KV_Real, "1024"},
      {"Nof", vals({reals({1, 2, 3})}), KV_Int, "3"},
  };
  for (const ValueCase& c : cases) {
    KivVariant v = call(c.name, c.args);
    EXPECT_EQ(c.type, v.type()) << c.name << " " << c.args.toEvalString().c_str();
    EXPECT_EQ(KivString(c.text), v.toString()) << c.name << " " << c.args.toEvalString().c_str();
  }
  // Unlike Log, Sqrt does not check its argument: a negative one gives NaN, and the next check
  // shows that no message is stored.
  EXPECT_TRUE(std::isnan(call("Sqrt", vals({KivVariant(-1)})).toReal()));
  EXPECT_EQ(0, r.io.messages.size());
}

// The elements of an RVector result.
std::vector<double> elements(const KivVariant& v) {
  std::vector<double> out;
  // Takes the vector into a local value first, so the loop reads from storage that lasts until the
  // return.
  NumVector<double> x = v.toRVector();
  for (int i = 0; i < x.size(); ++i) out.push_back(x[i]);
  return out;
}

TEST_F(Builtins, Normalize) {
  struct Case {
    // The list refers to an array whose lifetime is tied to the cases below. A Case copied out of
    // this test would be left pointing at a dead array.
    std::initializer_list<double> in;
    const char* kind;
    std::vector<double> out;
  };
  // The kind selects a divisor and nothing is shifted. For 3 and -4, linf divides by the largest
  // magnitude 4, giving 0.75 and -1. For 1 and 3, l1 divides by 4 and rmsd by the root of 2. An
  // unknown kind leaves the values as they are.
  const Case cases[] = {
      {{3, 4}, "l2", {0.6, 0.8}},
      {{3, 4}, "Euclidean", {0.6, 0.8}},
      {{3, 4}, "range", {3, 4}},  // the range is 1; values are not shifted
      {{3, 4}, "other", {3, 4}},
      {{1, 3}, "l1", {0.25, 0.75}},
      {{3, -4}, "linf", {0.75, -1}},
      {{1, 3}, "rmsd", {1 / std::sqrt(2.0), 3 / std::sqrt(2.0)}},
      {{0, 0}, "l2", {0, 0}},     // a divisor near 0 is not used
      {{2, 2}, "range", {2, 2}},
  };
  for (const Case& c : cases) {
    KivVariant v = call("Normalize", vals({reals(c.in), KivVariant(c.kind)}));
    ASSERT_EQ(KV_RVector, v.type()) << c.kind;
    std::vector<double> got = elements(v);
    // The sizes have to agree before the loop, which indexes both vectors by the size of the
    // result.
    ASSERT_EQ(c.out.size(), got.size()) << c.kind;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(c.out[i], got[i]) << c.kind;
  }
  KivVariant empty = call("Normalize", vals({reals({}), KivVariant("l2")}));
  EXPECT_EQ(KV_RVector, empty.type());
  // An empty vector has no norm to divide by; it comes back as an empty RVector and not as Null.
  EXPECT_EQ(0, empty.vectorSize());
}

TEST_F(Builtins, Split) {
  KivVariant parts = call("Split", vals({KivVariant("a,,b"), KivVariant(",")}));
  ASSERT_EQ(KV_SVector, parts.type());
  // Empty parts are kept: "a,,b" gives a, an empty string and b. Dropping them would shift the
  // positions of later fields.
  ASSERT_EQ(3, parts.vectorSize());
  EXPECT_EQ(KivString(""), parts.sVectorRef()[1]);
  EXPECT_EQ(KivString("b"), parts.sVectorRef()[2]);
  // The separator is a regular expression, so a run of digits counts as one separator and x1y22z
  // falls into x, y and z.
  EXPECT_EQ(3, call("Split", vals({KivVariant("x1y22z"), KivVariant("[0-9]+")})).vectorSize());
  // An opening parenthesis alone does not compile as a pattern. The call reports argument 2 and
  // gives Null.
  EXPECT_TRUE(call("Split", vals({KivVariant("a"), KivVariant("(")})).isNull());
  // The signature lists one argument, yet the function needs two, so it checks the count itself.
  // It is called directly here to reach that check with one argument; the next call reaches it
  // with three.
  EXPECT_TRUE(ef_Split(vals({KivVariant("a")}), r.io).isNull());
  EXPECT_TRUE(call("Split", vals({KivVariant("a"), KivVariant(","), KivVariant(1)})).isNull());
  ASSERT_EQ(3, r.io.messages.size());
  EXPECT_EQ(r.io.messages[1], r.io.messages[2]);
  EXPECT_EQ(KivString("[Split]: argument 2 should be regular expression "
                      "[this error message will be only reported once]"),
            r.io.messages[0]);
  EXPECT_EQ(KivString("[Split]: 2 arguments expected "
                      "[this error message will be only reported once]"),
            r.io.messages[1]);
}

struct FormatCase {
  // The format is a KivString and not a plain C string, so a row can hold a null string or a text
  // with a NUL inside, which a char pointer would cut short.
  KivVariant value;
  KivString format;
  const char* text;
};

// A format is used if it has exactly one conversion that fits the value, d, i, u, o, x or X for an
// Int and e, f, g or G kinds for a Real, with %% allowed beside it. Integers are limited to 32
// bits first, so 5000000000 prints as 2147483647. Under %u, -7 becomes 4294967296 - 7 =
// 4294967289.
TEST_F(Builtins, StringFormatsOneConversionOfTheValuesKind) {
  const FormatCase cases[] = {
      {KivVariant(255), "%x", "ff"},
      {KivVariant(255), "%#X", "0XFF"},
      {KivVariant(8), "%o", "10"},
      {KivVariant(255), "%5d", "  255"},
      {KivVariant(255), "[%-5i]", "[255  ]"},
      {KivVariant(7), "%05.3d", "  007"},
      {KivVariant(-7), "%+u", "4294967289"},
      {KivVariant(7), "%d%%", "7%"},
      {KivVariant(int64_t(5000000000)), "%d", "2147483647"},
      {KivVariant(int64_t(-5000000000)), "%d", "-2147483648"},
      {KivVariant(3.14159), "%.2f", "3.14"},
      {KivVariant(3.5), "%8.3e", "3.500e+00"},
      {KivVariant(0.5), "%G%%", "0.5%"},
      {KivVariant(2.0), "x=%g", "x=2"},
      // Everything else gives the plain text.
      {KivVariant(3.5), KivString(), "3.5"},
      {KivVariant(3.5), "", "3.5"},
      {KivVariant(7), "plain", "7"},
      {KivVariant(7), "%", "7"},
      {KivVariant(7), "%s", "7"},
      {KivVariant(7), "%n", "7"},
      {KivVariant(7), "%*d", "7"},
      {KivVariant(7), "%1$d", "7"},
      {KivVariant(7), "%d %d", "7"},
      {KivVariant(7), "%ld", "7"},
      {KivVariant(7), "%hhd", "7"},
      {KivVariant(7), "%c", "7"},
      {KivVariant(7), "%f", "7"},
      {KivVariant(7), "%1000d", "7"},
      {KivVariant(7), "%.1000d", "7"},
      {KivVariant(7), KivString("%d\0%n", 5), "7"},
      {KivVariant(3.5), "%d", "3.5"},
      {KivVariant(3.5), "%a", "3.5"},
      {KivVariant(3.5), "%f%s", "3.5"},
      {KivVariant(3.5), "%'f", "3.5"},
  };
  for (const FormatCase& c : cases) {
    KivVariant v = call("String", vals({c.value, KivVariant(c.format)}));
    EXPECT_EQ(KV_String, v.type()) << c.format.c_str();
    EXPECT_EQ(KivString(c.text), v.toString()) << c.format.c_str();
  }
  // A width of 999 is still accepted, while 1000 in the table above falls back to the plain text.
  // This limit bounds the length of the output.
  EXPECT_EQ(999, call("String", vals({KivVariant(7), KivVariant("%999d")})).toString().length());
  // A refused format is no error: it falls back to plain text without a message, in contrast to a
  // value of the wrong kind.
  EXPECT_EQ(0, r.io.messages.size());
}

TEST_F(Builtins, StringOfOtherKindsIsAnError) {
  // Logical and string values are refused even though they could be printed. The type check comes
  // before the format is used, so the fitting or missing format makes no difference.
  EXPECT_TRUE(call("String", vals({KivVariant(true)})).isNull());
  EXPECT_TRUE(call("String", vals({KivVariant("5"), KivVariant("%d")})).isNull());
  ASSERT_EQ(2, r.io.messages.size());
  EXPECT_EQ(KivString("[String]: argument 1 has wrong type type "
                      "[this error message will be only reported once]"),
            r.io.messages[0]);
}

TEST_F(Builtins, StringDec) {
  // Called directly because it has no entry in the registry. The second argument is the number of
  // decimals, so 2 turns 3.14159 into 3.14.
  EXPECT_EQ(KivString("3.14"), ef_String_dec(vals({KivVariant(3.14159), KivVariant(2)}), r.io).toString());
  EXPECT_EQ(KivString("3"), ef_String_dec(vals({KivVariant(3.14159), KivVariant(0)}), r.io).toString());
  // Decimals the format check refuses give the plain text.
  EXPECT_EQ(KivString("3.5"), ef_String_dec(vals({KivVariant(3.5), KivVariant(-1)}), r.io).toString());
  // With 5000 decimals the format breaks the same limit as "%.1000d" does for String, so the value
  // is printed plainly.
  EXPECT_EQ(KivString("3.5"), ef_String_dec(vals({KivVariant(3.5), KivVariant(5000)}), r.io).toString());
}

// ---- chemistry and sequences through installed tables ----

struct FakeAtom {
  // The tests fill atoms by position, so this order must match the braces used below. The two
  // hydrogen counts are separate because the table's hydrogen function picks one of them by its
  // flag.
  int element, neighbours, hydrogens, allHydrogens, hybridisation, charge, stereo;
};

// A bond is represented by its rotatable flag alone and a ring by its size alone; the sizes of
// these vectors serve as the bond and ring counts.
struct FakeMol {
  std::vector<FakeAtom> atoms;
  std::vector<bool> rotatable;
  std::vector<int> rings;
};

// The molecules a test offers; an Int value v opens molecule v.
std::vector<FakeMol> molecules;
// Counted by fakeOpen and fakeClose. The fixture compares them after each test to show that opened
// molecules are released on each path taken.
int opened = 0, closed = 0;
// Records what the functions passed to the table, so a test can check the argument as well as the
// answer.
unsigned lastMask = 0;
KivString lastPattern;

const FakeMol& mol(const void* p) { return *static_cast<const FakeMol*>(p); }
const FakeAtom& atom(const void* p, int i) { return mol(p).atoms[static_cast<size_t>(i)]; }

void* fakeOpen(const KivVariant& v) {
  // Values that are no molecule index are refused with a null pointer and not counted as opened.
  // The lower bound matters, since -1 cast to size_t would index far outside the vector.
  if (v.type() != KV_Int || v.rawInt() < 0 || v.rawInt() >= int64_t(molecules.size()))
    return nullptr;
  ++opened;
  // The handle is a small heap object pointing at the molecule, so a missing close is a real leak.
  // It points into the vector, so no molecule may be added while a handle is open: growth could
  // move the elements.
  return new const FakeMol*(&molecules[static_cast<size_t>(v.rawInt())]);
}
void fakeClose(void* p) {
  ++closed;
  // The cast must name the type that was allocated, a pointer to a FakeMol, not the molecule,
  // which belongs to the vector.
  delete static_cast<const FakeMol**>(p);
}
// The table functions receive the handle, not the molecule. Skipping this step would read the
// handle's bytes as a FakeMol.
const void* unwrap(const void* p) { return *static_cast<const FakeMol* const*>(p); }

// The functions are matched to the table by position, so the order here has to follow its
// declaration. The lambdas capture nothing, which lets them convert to plain function pointers;
// state is shared through the globals above.
const KivEvalChemHooks fakeChem = {
    fakeOpen,
    fakeClose,
    [](const void*) { return 180.5; },
    [](const void*) { return KivString("C6H6"); },
    [](const void*) { return KivString("benzene"); },
    [](const void*) { return 2; },
    [](const void* p) { return int(mol(unwrap(p)).atoms.size()); },
    [](const void*, const KivString& pattern) {
      // Keeps the pattern and returns a fixed 4, which differs from the atom count of the
      // molecules tested, so the result shows which path was taken.
      lastPattern = pattern;
      return 4;
    },
    [](const void*, const KivVariant& fragment) { return int(fragment.toInt()) * 10; },
    [](const void* p, int i) { return atom(unwrap(p), i).element; },
    [](const void* p, int i) { return atom(unwrap(p), i).neighbours; },
    [](const void* p, int i, bool all) {
      // The flag chooses between the two counts of an atom, so mixing them up changes the results
      // for atoms where they differ.
      return all ? atom(unwrap(p), i).allHydrogens : atom(unwrap(p), i).hydrogens;
    },
    [](const void* p, int i) { return atom(unwrap(p), i).hybridisation; },
    [](const void* p, int i) { return atom(unwrap(p), i).charge; },
    [](const void* p, int i) { return atom(unwrap(p), i).stereo; },
    [](const void* p) { return int(mol(unwrap(p)).rotatable.size()); },
    [](const void* p, int b) { return bool(mol(unwrap(p)).rotatable[static_cast<size_t>(b)]); },
    [](const void* p) { return int(mol(unwrap(p)).rings.size()); },
    [](const void* p, int i) { return mol(unwrap(p)).rings[static_cast<size_t>(i)]; },
    [](const void*) { return 3; },
    [](const void*, unsigned mask) {
      lastMask = mask;
      return KivString("c1ccccc1");
    },
    [](const KivVariant& v, unsigned mask, KivString* out) {
      // Returning false hands the value back, and it is then opened as a molecule. The mask is
      // recorded after this check, so a refused value does not touch it.
      if (v.type() != KV_String || !(v.stringRef() == "reaction")) return false;
      lastMask = mask;
      *out = "C>>O";
      return true;
    },
};

const KivEvalSequenceHooks fakeSequence = {
    [](const KivVariant& seq, const KivString& selection) {
      // The sum shows that both arguments arrive: 10 and "ab" give 10 + 2 = 12.
      return int(seq.toInt()) + selection.length();
    },
};

class WithTables : public Builtins {
protected:
  void SetUp() override {
    // The override hides the base version, so it must be called explicitly to fill the registry.
    Builtins::SetUp();
    // The molecules and counters are globals and survive from test to test. Clearing them makes
    // the first molecule added index 0 again.
    molecules.clear();
    opened = closed = 0;
    installKivEvalChemHooks(&fakeChem);
    installKivEvalSequenceHooks(&fakeSequence);
  }
  void TearDown() override {
    // The tables are installed for the whole program, so they have to be removed here. A later
    // test that expects no table checks for that first.
    installKivEvalChemHooks(nullptr);
    installKivEvalSequenceHooks(nullptr);
    // Also holds when opening failed, since a null handle counts neither as opened nor as closed.
    EXPECT_EQ(opened, closed);
  }
  // A molecule made of the atoms; its value.
  KivVariant add(const FakeMol& m) {
    molecules.push_back(m);
    // The value is the index of the molecule just stored, which fakeOpen turns back into a handle.
    return KivVariant(int(molecules.size()) - 1);
  }
};

// What counts is t, neighbours plus hydrogens. An sp2 oxygen with t=1 accepts 2 and with t=2
// accepts 1; an sp3 one with t=4 accepts none. Nitrogen loses its place earlier: sp2 gives 2, 1, 0
// for t of 1, 2, 3. Carbon and fluorine give 0 whatever the rest.
TEST_F(WithTables, AcceptorCountsByElementHybridisationAndNeighbours) {
  struct Case {
    int element, hybridisation, neighbours, hydrogens, expected;
  };
  const Case cases[] = {
      {8, 2, 1, 0, 2}, {8, 2, 2, 0, 1}, {8, 2, 2, 1, 1}, {8, 3, 1, 1, 1}, {8, 3, 3, 1, 0},
      {8, 0, 1, 0, 1}, {7, 1, 1, 0, 1}, {7, 1, 2, 0, 0}, {7, 2, 1, 0, 2}, {7, 2, 2, 0, 1},
      {7, 2, 3, 0, 0}, {7, 3, 2, 1, 1}, {7, 3, 3, 1, 0}, {7, 0, 1, 0, 0}, {16, 2, 1, 0, 2},
      {16, 3, 2, 0, 1}, {16, 2, 2, 2, 0}, {6, 2, 1, 0, 0}, {9, 3, 1, 0, 0},
  };
  for (const Case& c : cases) {
    FakeMol m;
    // The order differs from the rows above: neighbours and hydrogens come before the
    // hybridisation in FakeAtom. Charge and stereo stay 0 so that they cannot influence the count.
    m.atoms.push_back({c.element, c.neighbours, c.hydrogens, 0, c.hybridisation, 0, 0});
    EXPECT_EQ(c.expected, call("Nof_HBA", vals({add(m)})).toInt())
        << c.element << " sp" << c.hybridisation << " t=" << c.neighbours + c.hydrogens;
  }
  // Counts add up over the atoms: the sp2 oxygen with one neighbour gives 2 and the sp3 nitrogen
  // with three gives 1.
  FakeMol both;
  both.atoms.push_back({8, 1, 0, 0, 2, 0, 0});
  both.atoms.push_back({7, 3, 0, 0, 3, 0, 0});
  EXPECT_EQ(3, call("Nof_HBA", vals({add(both)})).toInt());
}

TEST_F(WithTables, DonorsChiralsBondsAndRings) {
  FakeMol m;
  m.atoms = {
      {7, 1, 2, 2, 3, 0, 0},   // NH2: 2 donors
      {8, 1, 1, 1, 3, -1, 1},  // negative: none
      {6, 1, 3, 3, 3, 0, 2},   // carbon: none
      {7, 1, 3, 3, 3, 1, 3},   // NH3+: 3
      {8, 2, 0, 0, 2, 0, 1},   // no hydrogens
      {1, 1, 0, 1, 0, 0, 0},   // hydrogen: none
  };
  m.rotatable = {true, false, true};
  m.rings = {6, 5, 6, 3};
  KivVariant x = add(m);
  // Donors are counted by hydrogens, not by atoms: 2 from the first nitrogen and 3 from the
  // charged one. The negative oxygen adds nothing although it has a hydrogen.
  EXPECT_EQ(5, call("Nof_HBD", vals({x})).toInt());
  // Four atoms have a stereo code other than 0. Leaving the argument out and passing -1 both count
  // them regardless of the code; another code counts its own atoms, so 1 gives 2.
  EXPECT_EQ(4, call("Nof_Chirals", vals({x})).toInt());
  EXPECT_EQ(4, call("Nof_Chirals", vals({x, KivVariant(-1)})).toInt());
  EXPECT_EQ(2, call("Nof_Chirals", vals({x, KivVariant(1)})).toInt());
  EXPECT_EQ(1, call("Nof_Chirals", vals({x, KivVariant(2)})).toInt());
  EXPECT_EQ(1, call("Nof_Chirals", vals({x, KivVariant(3)})).toInt());
  // A code beyond 32 bits is limited, not cut to its low bits (which read 1).
  EXPECT_EQ(0, call("Nof_Chirals", vals({x, KivVariant((int64_t(1) << 32) | 1)})).toInt());
  EXPECT_EQ(2, call("Nof_RotB", vals({x})).toInt());
  EXPECT_EQ(4, call("Nof_Rings", vals({x})).toInt());
  // One size asks for an exact match, here the two rings of 6.
  EXPECT_EQ(2, call("Nof_Rings", vals({x, KivVariant(6)})).toInt());
  // With two sizes they are the lower and the upper bound, and 0 leaves a side open: from 5 up
  // there are 6, 5 and 6.
  EXPECT_EQ(3, call("Nof_Rings", vals({x, KivVariant(5), KivVariant(0)})).toInt());
  // Up to 5 there are the rings of 5 and 3. The bound itself is included.
  EXPECT_EQ(2, call("Nof_Rings", vals({x, KivVariant(0), KivVariant(5)})).toInt());
  EXPECT_EQ(6, call("Max_Ring_Size", vals({x})).toInt());
  EXPECT_EQ(3, call("Min_Ring_Size", vals({x})).toInt());
  FakeMol ringless;
  KivVariant y = add(ringless);
  // Without rings there is no largest or smallest size, so both functions give 0 and not a
  // leftover starting value of the search.
  EXPECT_EQ(0, call("Max_Ring_Size", vals({y})).toInt());
  EXPECT_EQ(0, call("Min_Ring_Size", vals({y})).toInt());
}

TEST_F(WithTables, WholeMoleculeDescriptors) {
  FakeMol m;
  m.atoms.resize(7, FakeAtom{6, 2, 1, 1, 2, 0, 0});
  KivVariant x = add(m);
  EXPECT_EQ(180.5, call("MolWeight", vals({x})).toReal());
  EXPECT_EQ(KivString("C6H6"), call("MolFormula", vals({x})).toString());
  EXPECT_EQ(KivString("benzene"), call("IupacName", vals({x})).toString());
  EXPECT_EQ(2, call("Nof_Molecules", vals({x})).toInt());
  // Without a pattern the atoms are counted directly, giving 7; with one the answer comes from the
  // pattern function, giving 4.
  EXPECT_EQ(7, call("Nof_Atoms", vals({x})).toInt());
  EXPECT_EQ(4, call("Nof_Atoms", vals({x, KivVariant("[#6]")})).toInt());
  EXPECT_EQ(KivString("[#6]"), lastPattern);
  // A third argument turns the pattern off again and the plain atom count comes back.
  EXPECT_EQ(7, call("Nof_Atoms", vals({x, KivVariant("C"), KivVariant(1)})).toInt());
  EXPECT_EQ(0, call("Nof_Fragments", vals({x})).toInt());  // the default is never used
  // The table multiplies the fragment by 10, so 20 shows that the argument was passed on.
  EXPECT_EQ(20, call("Nof_Fragments", vals({x, KivVariant(2)})).toInt());
  EXPECT_EQ(3, call("Max_Fused_Rings", vals({x})).toInt());
}

TEST_F(WithTables, SmilesMasks) {
  KivVariant x = add(FakeMol());
  struct Case {
    KivVariantVector args;
    unsigned mask;
  };
  // Modes 2, 3 and 4 have masks of their own, 4 joining the other two: 6 | 8 = 14. A missing mode,
  // 1, an unknown code such as 99 and a call with three arguments fall back to 1284.
  const Case cases[] = {
      {vals({x}), 1284},
      {vals({x, KivVariant(2)}), 6},
      {vals({x, KivVariant(1)}), 1284},
      {vals({x, KivVariant(3)}), 8},
      {vals({x, KivVariant(4)}), 14},
      {vals({x, KivVariant(99)}), 1284},
      {vals({x, KivVariant(2), KivVariant(0)}), 1284},
  };
  for (const Case& c : cases) {
    // Clearing the recorded mask keeps a value left by the previous row from passing for the
    // current one.
    lastMask = 0;
    EXPECT_EQ(KivString("c1ccccc1"), call("Smiles", c.args).toString());
    EXPECT_EQ(c.mask, lastMask) << c.args.toEvalString().c_str();
  }
  // This value is no molecule but is taken by the reaction function, which receives the mask of
  // the mode just as the molecule path does.
  EXPECT_EQ(KivString("C>>O"), call("Smiles", vals({KivVariant("reaction"), KivVariant(3)})).toString());
  EXPECT_EQ(8u, lastMask);
}

TEST_F(WithTables, ValuesWithoutChemicalAndNofSites) {
  // An Int below 0 makes fakeOpen return null, so the functions run with tables installed but
  // without a molecule.
  KivVariant none(-1);
  EXPECT_EQ(0.0, call("MolWeight", vals({none})).toReal());
  // MolFormula answers with an empty string that compares equal to "", while IupacName and Smiles
  // give a null one. Code that tells the two apart depends on this difference.
  EXPECT_EQ(KivString(""), call("MolFormula", vals({none})).toString());
  EXPECT_TRUE(call("IupacName", vals({none})).stringRef().isNull());
  EXPECT_EQ(0, call("Nof_Atoms", vals({none, KivVariant("C")})).toInt());
  EXPECT_TRUE(call("Smiles", vals({none})).stringRef().isNull());
  // No handle was handed out, so the functions above had nothing to close.
  EXPECT_EQ(0, opened);
  EXPECT_EQ(12, call("NofSites", vals({KivVariant(10), KivVariant("ab")})).toInt());
}

struct NoChemCase {
  const char* name;
  KivVariantType type;
  const char* text;
};

TEST_F(Builtins, WithoutTablesTheNoChemicalValues) {
  // The values below mean something only without a table, so a table left behind by another test
  // has to stop this one here.
  ASSERT_EQ(nullptr, kivEvalChemHooks());
  const NoChemCase cases[] = {
      {"MolWeight", KV_Real, "0"},       {"MolFormula", KV_String, ""},
      {"IupacName", KV_String, ""},      {"Nof_Molecules", KV_Int, "0"},
      {"Nof_Atoms", KV_Int, "0"},        {"Nof_Fragments", KV_Int, "0"},
      {"Nof_Chirals", KV_Int, "0"},      {"Nof_RotB", KV_Int, "0"},
      {"Nof_HBA", KV_Int, "0"},          {"Nof_HBD", KV_Int, "0"},
      {"Nof_Rings", KV_Int, "0"},        {"Max_Ring_Size", KV_Int, "0"},
      {"Min_Ring_Size", KV_Int, "0"},    {"Max_Fused_Rings", KV_Int, "0"},
      {"Smiles", KV_String, ""},         {"NofSites", KV_Int, "0"},
  };
  for (const NoChemCase& c : cases) {
    // One argument list serves the whole table: NofSites needs the second argument, and the
    // functions that declare one argument accept the extra one.
    KivVariant v = call(c.name, vals({KivVariant("CCO"), KivVariant("x")}));
    EXPECT_EQ(c.type, v.type()) << c.name;
    // Compares the characters alone, so null and empty strings look the same here. The last two
    // checks separate them.
    EXPECT_STREQ(c.text, v.toString().c_str()) << c.name;
  }
  EXPECT_TRUE(call("IupacName", vals({KivVariant("CCO")})).stringRef().isNull());
  EXPECT_FALSE(call("MolFormula", vals({KivVariant("CCO")})).stringRef().isNull());
}

}  // namespace kivevalfuncs_test
