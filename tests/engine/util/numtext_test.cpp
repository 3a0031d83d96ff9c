// Tests of the engine's number text (point always shown, no trailing
// zeros, cut and overflow messages), the spec codes with their arithmetic
// tables, the spec-byte operations on real arrays, matrix row resizing and
// the variable lookup by word type.
#include "engine/util/numtext.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/values/extreal.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testshell.h"

namespace numtext_test {

// Adds nothing to its base; the suite runs on ShellTest because several tests read sh, use scratch
// memory or look up variable records.
class NumText : public testshell::ShellTest {};

// Runs f and returns what the error channel printed.
template <class F>
std::string errorsOf(F f) {
  // googletest allows one stderr capture at a time, so calls of errorsOf must not be nested.
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

bool mentions(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// One conversion and its expected result. n limits the characters copied and does not count the
// closing null: 3.14159 with n 4 gives the four characters "3.14". A format that prints no point
// needs more room, since one is appended: 1000 with %g passes at n 6 and is reported at n 5.
struct RealCase {
  const char* format;
  double value;
  int n;
  const char* text;
  const char* message;  // a part of the expected error, or null
};

TEST_F(NumText, EngineRealForm) {
  const RealCase cases[] = {
      {"%f", 3, 20, "3.", nullptr},
      {"%f", 2.5, 20, "2.5", nullptr},
      {"%f", 0.1, 20, "0.1", nullptr},
      {"%f", -0.25, 20, "-0.25", nullptr},
      {"%f", 0, 20, "0.", nullptr},
      {"%f", 3.14159, 4, "3.14", nullptr},   // cut after the point: silent
      {"%f", 2.5, 2, "2.", nullptr},
      {"%g", 1e-7, 20, "1e-07", nullptr},     // an exponent stands as it is
      {"%g", 1000, 6, "1000.", nullptr},
      {"%g", 1000, 5, "1000", "[3203] DTOA: double 1000.000000 doesn't fit into a string of length 5"},
      {"%f", 123456, 6, "123456", "[3203]"},  // no room for the point
      {"%.2f", 1.5, 20, "1.5", nullptr},
      {"%.0f", 7, 20, "7.", nullptr},
      {"%8.3f", 1.25, 20, "   1.25", nullptr},
      {"%e", 1500, 20, "1.500000e+03", nullptr},
  };
  // The buffer is larger than any n here, because the closing null may land behind the n
  // characters. A case without a message demands an empty error channel, which is how the silent
  // cuts are proved silent.
  for (const RealCase& c : cases) {
    char buffer[64];
    std::string errors = errorsOf([&] { dtoa_fmt(buffer, c.n, c.format, c.value); });
    EXPECT_STREQ(buffer, c.text) << c.format << " " << c.value << " n=" << c.n;
    if (c.message)
      EXPECT_TRUE(mentions(errors, c.message)) << errors;
    else
      EXPECT_EQ(errors, "") << c.format << " " << c.value;
  }
}

// The six decimals of %f are trimmed but the point stays, so 100 goes from "100.000000" to "100.".
// Passing 31 for a buffer of 32 leaves a byte for the null.
TEST_F(NumText, DtoaUsesPlainF) {
  char buffer[32];
  EXPECT_STREQ(dtoa(buffer, 31, 100), "100.");
  EXPECT_STREQ(dtoa(buffer, 31, -1.125), "-1.125");
}

TEST_F(NumText, FormatsThatDoNotTakeOneRealFallBackToF) {
  // A format from a setting may hold anything; it never reads arguments
  // that were not passed.
  const char* formats[] = {"%s", "%d", "%f %f", "%n", "%*f", "%Lf", "abc", "%", nullptr};
  // Each of these formats must give the same text as %f with its zeros trimmed, "2.5", and the
  // null format is among them.
  for (const char* f : formats) {
    char buffer[32];
    dtoa_fmt(buffer, 31, f, 2.5);
    EXPECT_STREQ(buffer, "2.5") << (f ? f : "null");
  }
  char buffer[32];
  // Literal text and %% around a single real conversion are accepted: %5.1f pads 2.5 to "  2.5",
  // and the doubled sign becomes one.
  EXPECT_STREQ(dtoa_fmt(buffer, 31, "x=%5.1f%%", 2.5), "x=  2.5%");
}

// Unlike dtoa_fmt, dntoa drops a point left without decimals: 2 with three decimals goes from
// "2.000" to "2". That is not reported, since the point had fitted; the error appears when the
// copy ends before the point.
TEST_F(NumText, DntoaTrimsZerosAndPoint) {
  struct Case {
    double value;
    int n, decimals;
    const char* text;
    bool reported;
  } cases[] = {
      {2.5, 20, 3, "2.5", false},  {2, 20, 3, "2", false},
      {2.125, 20, 3, "2.125", false}, {-0.5, 20, 1, "-0.5", false},
      {2.5, 20, 0, "2", true},     // decimals 0: no point was copied
      {123456.5, 3, 2, "123", true},  // cut before the point
      {1.25, 20, -4, "1", true},   // negative decimals count as 0
  };
  for (const Case& c : cases) {
    char buffer[64];
    std::string errors = errorsOf([&] { dntoa(buffer, c.n, c.decimals, c.value); });
    EXPECT_STREQ(buffer, c.text) << c.value << " " << c.decimals;
    EXPECT_EQ(mentions(errors, "[3204] DNTOA: double"), c.reported) << errors;
  }
}

// Here n does count the closing null: the six digits of 123456 pass at 7 and are reported at 6.
// The report does not shorten the text, so the buffer must hold the whole number whatever n says.
TEST_F(NumText, IntegerTexts) {
  char buffer[32];
  std::string errors = errorsOf([&] { iitoa(123456, buffer, 7); });
  EXPECT_STREQ(buffer, "123456");
  EXPECT_EQ(errors, "");
  errors = errorsOf([&] { iitoa(123456, buffer, 6); });
  EXPECT_STREQ(buffer, "123456");
  EXPECT_TRUE(mentions(errors,
                       "[3205] ITOA: integer 123456 doesn't fit into a string of length 6"))
      << errors;
  // The literal needs a long of 64 bits. Its 11 characters are written in full although n is 8.
  errors = errorsOf([&] { liitoa(-9000000000L, buffer, 8); });
  EXPECT_STREQ(buffer, "-9000000000");
  EXPECT_TRUE(mentions(errors, "[3205] ITOA: long integer -9000000000 doesn't fit"));
}

TEST_F(NumText, SpecTexts) {
  struct Case {
    int spec;
    int n;
    double value;
    const char* text;
  } cases[] = {
      {DBSPEC_PLAIN, 20, 3, "3."},     {DBSPEC_ND, 20, 7, "ND"},
      {DBSPEC_ND, 1, 7, "unchanged"},  {DBSPEC_BELOW, 20, 1.5, "<1.5"},
      {DBSPEC_ABOVE, 20, 2, ">2."},    {DBSPEC_MINF, 20, 0, "-INF"},
      {DBSPEC_PINF, 20, 0, "+INF"},    {DBSPEC_PINF, 3, 0, "unchanged"},
      {9, 20, 1, "unchanged"},         {-1, 20, 1, "unchanged"},
  };
  // The buffer is filled afresh for each case, so "unchanged" shows that nothing was written: for
  // unknown codes, and for a fixed text that does not fit, such as "+INF" with n 3.
  for (const Case& c : cases) {
    char buffer[32] = "unchanged";
    dspectoa_c(c.spec, buffer, c.n, "%f", c.value);
    EXPECT_STREQ(buffer, c.text) << c.spec;
  }
  char buffer[32];
  EXPECT_STREQ(dspectoa_c(DBSPEC_PLAIN, buffer, 20, "%g", 1e-7), "1e-07");
  // Bounds print their number with %f whatever the format.
  EXPECT_STREQ(dspectoa_c(DBSPEC_BELOW, buffer, 20, "%g", 0.25), "<0.25");
}

// The class joins the spec code with the sign of the value. For a bound the sign matters because
// it tells whether the range has one sign: "below 0" is class 4, but "below 0.5" is class 5, as it
// may be negative or positive. Codes outside the table fall into class 3, the one of not
// determined.
TEST_F(NumText, ExtendedClasses) {
  struct Case {
    int spec;
    double value;
    int cls;
  } cases[] = {
      {0, 0, 0}, {0, -2, 1}, {0, 2, 2},  {1, 5, 3},  {2, 0, 4},  {2, 0.5, 5},
      {3, -1, 6}, {3, 0, 7}, {4, 0, 8},  {5, 0, 9},  {9, 1, 3},  {-3, 1, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(extSpec(c.spec, c.value), c.cls) << c.spec << " " << c.value;
  // Only the sign counts, so -1, 0 and 1 stand for all values. Class 5, for example, needs a
  // positive sign, because the same spec with 0 would give class 4.
  for (int cls = 0; cls < 10; ++cls) {
    // Each class maps back to a spec whose class with a value of its sign
    // is the class itself.
    double value = xdspec_sign[cls] < 0 ? -1 : xdspec_sign[cls] > 0 ? 1 : 0;
    EXPECT_EQ(extSpec(xdspec_spec[cls], value), cls) << cls;
  }
}

// The plain tables are indexed by 6 * left + right, so the order of operands matters for
// subtraction: a plain value minus "below y" is "above". Below plus above may be anything, hence
// not determined. The xdspec tables work on extended classes instead, and binExtOpSpecReal returns
// such a class, which xdspec_spec and xdspec_sign turn back into a code and a sign.
TEST_F(NumText, SpecArithmetic) {
  // Addition and subtraction of spec codes.
  EXPECT_EQ(dbspec_binop_add[6 * DBSPEC_BELOW + DBSPEC_ABOVE], DBSPEC_ND);
  EXPECT_EQ(dbspec_binop_add[6 * DBSPEC_BELOW + DBSPEC_PLAIN], DBSPEC_BELOW);
  EXPECT_EQ(dbspec_binop_add[6 * DBSPEC_PINF + DBSPEC_ABOVE], DBSPEC_PINF);
  EXPECT_EQ(dbspec_binop_subtract[6 * DBSPEC_PLAIN + DBSPEC_BELOW], DBSPEC_ABOVE);
  EXPECT_EQ(dbspec_binop_subtract[6 * DBSPEC_BELOW + DBSPEC_ABOVE], DBSPEC_BELOW);
  EXPECT_EQ(dbspec_binop_subtract[6 * DBSPEC_PLAIN + DBSPEC_MINF], DBSPEC_PINF);
  EXPECT_EQ(dbspec_invert[DBSPEC_BELOW], DBSPEC_ABOVE);
  EXPECT_EQ(dbspec_invert[DBSPEC_MINF], DBSPEC_PINF);
  // "<-1" times -2 is a value above 2.
  int cls = binExtOpSpecReal(DBSPEC_BELOW, DBSPEC_PLAIN, xdspec_binop_mul, -1, -2);
  EXPECT_EQ(xdspec_spec[cls], DBSPEC_ABOVE);
  EXPECT_EQ(xdspec_sign[cls], 1);
  // 0 times +INF is 0; 1 / +INF is 0; 1 / 0 is not determined.
  EXPECT_EQ(binExtOpSpecReal(0, DBSPEC_PINF, xdspec_binop_mul, 0, 1), 0);
  // The 0 expected here is class 0, an exact zero, and the 3 below is the class of not determined,
  // not a spec code.
  EXPECT_EQ(binExtOpSpecReal(0, DBSPEC_PINF, xdspec_binop_div, 1, 1), 0);
  EXPECT_EQ(binExtOpSpecReal(0, 0, xdspec_binop_div, 1, 0), 3);
  // -INF / -3 is +INF.
  cls = binExtOpSpecReal(DBSPEC_MINF, 0, xdspec_binop_div, -1, -3);
  EXPECT_EQ(xdspec_spec[cls], DBSPEC_PINF);
}

// A heap real array of the given spec bytes (none when empty).
S_VADBAY array(int size, const std::vector<unsigned char>& spec) {
  // Only size and spec are filled; the data pointer stays null, so these arrays suit functions
  // that touch the spec bytes alone. The bytes are on the heap to match the false scratch flag the
  // tests pass, and the test must release them.
  S_VADBAY a;
  std::memset(&a, 0, sizeof a);
  a.size = size;
  if (!spec.empty()) {
    a.spec = static_cast<unsigned char*>(malloc(spec.size()));
    std::memcpy(a.spec, spec.data(), spec.size());
  }
  return a;
}

std::vector<unsigned char> bytes(const unsigned char* p, int n) {
  // A null pointer gives an empty vector, so an array without spec bytes fails the comparison
  // instead of being read.
  return p ? std::vector<unsigned char>(p, p + n) : std::vector<unsigned char>();
}

TEST_F(NumText, SpecBytesLifecycle) {
  S_VADBAY a = array(3, {});
  EXPECT_EQ(dspecOf(&a, 2), 0);
  EXPECT_EQ(reallocArraySpec(&a, 5, 3, false), nullptr);  // no spec bytes: left alone
  // The first demand makes size zeroed bytes, and zero means plain; a second demand returns the
  // same block, so codes already set are not lost.
  unsigned char* s = demandArraySpec(&a, false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(bytes(s, 3), (std::vector<unsigned char>{0, 0, 0}));
  EXPECT_EQ(demandArraySpec(&a, false), s);
  s[1] = DBSPEC_BELOW;
  EXPECT_EQ(dspecOf(&a, 1), DBSPEC_BELOW);
  // The arguments are the new count, then the old one. Growing from 3 to 6 keeps {0, 2, 0} and
  // zeroes the rest. The block may move, so s is taken anew.
  s = reallocArraySpec(&a, 6, 3, false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(bytes(s, 6), (std::vector<unsigned char>{0, 2, 0, 0, 0, 0}));
  // A new count of 0 releases the bytes and clears the pointer, which puts the array back to
  // having no spec bytes.
  EXPECT_EQ(reallocArraySpec(&a, 0, 6, false), nullptr);
  EXPECT_EQ(a.spec, nullptr);
  EXPECT_EQ(allocArraySpec(0, false), nullptr);
  EXPECT_EQ(allocArraySpec(-5, false), nullptr);
}

TEST_F(NumText, InsertIntoSpecBytes) {
  S_VADBAY a = array(5, {1, 2, 3, 4, 5});
  // Inserts 3 zero bytes at position 2 of 5, moving 3, 4, 5 up. The old count is an argument, and
  // the later calls pass 8 for it while a.size is never changed here.
  unsigned char* s = insertIntoArraySpec(&a, 2, 3, 5, false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(bytes(s, 8), (std::vector<unsigned char>{1, 2, 0, 0, 0, 3, 4, 5}));
  // Positions and counts outside the bytes are refused, the bytes kept.
  EXPECT_EQ(insertIntoArraySpec(&a, 9, 1, 8, false), nullptr);
  EXPECT_EQ(insertIntoArraySpec(&a, -1, 1, 8, false), nullptr);
  EXPECT_EQ(insertIntoArraySpec(&a, 0, -2, 8, false), nullptr);
  EXPECT_EQ(bytes(a.spec, 8), (std::vector<unsigned char>{1, 2, 0, 0, 0, 3, 4, 5}));
  // A position equal to the count is still valid and appends; 9 of 8 was refused above.
  s = insertIntoArraySpec(&a, 8, 1, 8, false);  // at the end
  EXPECT_EQ(bytes(s, 9), (std::vector<unsigned char>{1, 2, 0, 0, 0, 3, 4, 5, 0}));
  freeArraySpec(&a, false);
  EXPECT_EQ(insertIntoArraySpec(&a, 0, 1, 0, false), nullptr);  // no spec bytes
}

TEST_F(NumText, CopyAndInvertSpecBytes) {
  S_VADBAY a = array(4, {});
  const unsigned char source[4] = {0, 2, 4, 1};
  unsigned char* s = copyArraySpec(&a, source, false);
  EXPECT_EQ(bytes(s, 4), (std::vector<unsigned char>{0, 2, 4, 1}));
  // Negation swaps below with above and the two infinities, so 2 becomes 3 and 4 becomes 5, while
  // plain 0 and not determined 1 stay.
  invertSpec(&a);
  EXPECT_EQ(bytes(a.spec, 4), (std::vector<unsigned char>{0, 3, 5, 1}));
  a.spec[0] = 77;  // a byte no writer makes counts as not determined
  invertSpec(&a);
  EXPECT_EQ(bytes(a.spec, 4), (std::vector<unsigned char>{1, 2, 4, 1}));
  // Copying from null means that the source has no spec bytes, so the target loses its own.
  EXPECT_EQ(copyArraySpec(&a, nullptr, false), nullptr);
  EXPECT_EQ(a.spec, nullptr);
}

TEST_F(NumText, OperationsOverSpecArrays) {
  S_VADBAY r = array(3, {});
  // The 200 is no known code and must come out as not determined in each operation below.
  const unsigned char below[3] = {DBSPEC_BELOW, DBSPEC_PLAIN, 200};
  // No operand has spec bytes: the result keeps none.
  EXPECT_EQ(binOpSpec(&r, false, nullptr, nullptr, dbspec_binop_add), 1);
  EXPECT_EQ(r.spec, nullptr);
  // A missing operand counts as plain throughout: below + plain gives 2, plain + plain 0, and the
  // 200 gives 1.
  EXPECT_EQ(binOpSpec(&r, false, below, nullptr, dbspec_binop_add), 1);
  EXPECT_EQ(bytes(r.spec, 3), (std::vector<unsigned char>{2, 0, 1}));
  const double a[3] = {-1, 2, 0};
  const double b[3] = {-2, -3, 1};
  const int bi[3] = {-2, -3, 1};
  freeArraySpec(&r, false);
  // These results are extended classes, not spec codes. "<-1" times -2 lies above a positive
  // bound, class 7; 2 times -3 is a plain negative, class 1; the unknown byte gives class 3.
  EXPECT_EQ(binExtOpSpec(&r, false, a, below, b, nullptr, xdspec_binop_mul), 1);
  EXPECT_EQ(bytes(r.spec, 3), (std::vector<unsigned char>{7, 1, 3}));
  freeArraySpec(&r, false);
  EXPECT_EQ(binExtOpSpecI(&r, false, a, below, bi, nullptr, xdspec_binop_mul), 1);
  EXPECT_EQ(bytes(r.spec, 3), (std::vector<unsigned char>{7, 1, 3}));
  freeArraySpec(&r, false);
}

TEST_F(NumText, ScratchSpecBytes) {
  S_VADBAY a = array(4, {});
  unsigned char* s = demandArraySpec(&a, true);
  ASSERT_NE(s, nullptr);
  // isbfcm tells whether the bytes came from the scratch; the reallocated block must stay there
  // too.
  EXPECT_EQ(isbfcm(s), 1);
  s[3] = 5;
  unsigned char* t = reallocArraySpec(&a, 6, 4, true);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(isbfcm(t), 1);
  EXPECT_EQ(bytes(t, 6), (std::vector<unsigned char>{0, 0, 0, 5, 0, 0}));
  freeArraySpec(&a, true);  // scratch bytes go with the scratch
  EXPECT_EQ(a.spec, nullptr);
}

TEST_F(NumText, FailedSpecAllocationIsReported) {
  std::string errors = errorsOf([] {
    // Arms a failure for the next allocation. The 0 after the capture disarms it, which must
    // happen before anything else allocates.
    vkAllocFailAfter(1);
    EXPECT_EQ(allocArraySpec(4, false), nullptr);
  });
  vkAllocFailAfter(0);
  EXPECT_EQ(sh->noMemory, 1);
  EXPECT_TRUE(mentions(errors, "while NNEW0(char,4)")) << errors;
  // The array is built before the failure is armed, so that it is the reallocation that fails.
  S_VADBAY a = array(2, {1, 2});
  errors = errorsOf([&] {
    vkAllocFailAfter(1);
    EXPECT_EQ(reallocArraySpec(&a, 9, 2, false), nullptr);
  });
  vkAllocFailAfter(0);
  EXPECT_TRUE(mentions(errors, "while NREALLOC(pay->spec,char,9)")) << errors;
  EXPECT_EQ(bytes(a.spec, 2), (std::vector<unsigned char>{1, 2}));  // kept
  freeArraySpec(&a, false);
}

TEST_F(NumText, ResizeMatrixRows) {
  S_VAMT m;
  std::memset(&m, 0, sizeof m);
  m.cols = 3;
  // cols must be set first, since it gives the row length. Filling through m.mt[0] up to index 5
  // works because the rows lie in one block.
  ASSERT_EQ(resizeMatrixRows(&m, 2), 1);
  for (int i = 0; i < 6; ++i) m.mt[0][i] = static_cast<float>(i + 1);
  ASSERT_EQ(resizeMatrixRows(&m, 4), 1);
  EXPECT_EQ(m.rows, 4);
  // Growing from 2 to 4 rows keeps the six values and zeroes the six new ones.
  std::vector<float> all(m.mt[0], m.mt[0] + 12);
  EXPECT_EQ(all, (std::vector<float>{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0}));
  for (int r = 0; r < 4; ++r) EXPECT_EQ(m.mt[r], m.mt[0] + 3 * r);  // one block
  ASSERT_EQ(resizeMatrixRows(&m, 1), 1);
  EXPECT_EQ(std::vector<float>(m.mt[0], m.mt[0] + 3), (std::vector<float>{1, 2, 3}));
  ASSERT_EQ(resizeMatrixRows(&m, 0), 1);
  EXPECT_EQ(m.mt, nullptr);
  EXPECT_EQ(m.rows, 0);
  EXPECT_EQ(resizeMatrixRows(nullptr, 2), 0);
  EXPECT_EQ(resizeMatrixRows(&m, -1), 0);
}

TEST_F(NumText, ResizeMatrixRowsFailureKeepsMatrix) {
  S_VAMT m;
  std::memset(&m, 0, sizeof m);
  m.cols = 2;
  ASSERT_EQ(resizeMatrixRows(&m, 1), 1);
  m.mt[0][1] = 9;
  // The failing request is for 3 * 2 = 6 floats. Rows, pointers and values must be as before, so a
  // caller can go on with the old matrix.
  std::string errors = errorsOf([&] {
    vkAllocFailAfter(1);
    EXPECT_EQ(resizeMatrixRows(&m, 3), 0);
  });
  vkAllocFailAfter(0);
  EXPECT_TRUE(mentions(errors, "NNEW(float,6)")) << errors;
  EXPECT_EQ(sh->noMemory, 1);
  EXPECT_EQ(m.rows, 1);
  EXPECT_EQ(m.mt[0][1], 9);
  resizeMatrixRows(&m, 0);
}

TEST_F(NumText, RecordsByWordType) {
  // Constant and variable word types share one record table, so both lead to the same address.
  EXPECT_EQ(ty2vaay(WD_INTCONST, 3), ty2vaay(WD_INTEGER, 3));
  EXPECT_EQ(ty2vaay(WD_INTEGER, 3), static_cast<S_VAANY*>(&sh->vaii[3]));
  EXPECT_EQ(ty2vaay(WD_RARRAY, 0), static_cast<S_VAANY*>(&sh->vadbay[0]));
  EXPECT_EQ(ty2vaay(WD_PARRAYCONST, 1), static_cast<S_VAANY*>(&sh->vaptay[1]));
  // 17 is the last selection record; the next index, a negative one and types without records all
  // give null.
  EXPECT_EQ(ty2vaay(WD_ASELECTION, 17), static_cast<S_VAANY*>(&sh->vaslat[17]));
  EXPECT_EQ(ty2vaay(WD_ASELECTION, 18), nullptr);
  EXPECT_EQ(ty2vaay(WD_INTEGER, -1), nullptr);
  EXPECT_EQ(ty2vaay(WD_UNKNOWN, 0), nullptr);
  EXPECT_EQ(ty2vaay(WD_COMMAND, 0), nullptr);
  EXPECT_EQ(geali(0), &sh->vaal[0]);
  EXPECT_EQ(gemap(1), &sh->vamp[1]);
  // The count itself is one past the last alignment, so it is refused.
  EXPECT_EQ(geali(sh->MnAlignments), nullptr);
  EXPECT_STREQ(ty2vaay(WD_LOGICAL, 0)->name, sh->valo[0].name);
}

}  // namespace numtext_test
