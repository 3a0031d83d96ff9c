// Tests of engine allocation: the out-of-memory message of every macro with
// its type, module and line, noMemory and lastAlloc, the heap helpers and
// their messages, the swap block, and the scratch duplicators.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace vkalloc_test {

using ::testing::HasSubstr;

// Drives the engine's allocators through success and forced failure, then compares the returned
// pointer, the text on standard error and two fields of the shell, noMemory and lastAlloc. Each
// test gets its own shell with a 4096-byte scratch area, made in SetUp and deleted in TearDown. A
// failure is staged with vkAllocFailAfter(n): the n-th allocation from there fails and the
// countdown is then spent, so it has to be armed again for the next failure. Heap results are
// freed by the tests; scratch results are not.
struct S_PROBE {
  double x[4];
};

class AllocTest : public ::testing::Test {
protected:
  // The order matters: sh can be written to once createShell has made it, and BufferSpace has to
  // hold the size before itScratch sets up the scratch area.
  void SetUp() override {
    ASSERT_EQ(createShell(), 1);
    sh->BufferSpace = 4096;
    ASSERT_EQ(itScratch(), 1);
  }
  void TearDown() override {
    // Disarmed first, because a countdown that a test armed but did not use up would otherwise
    // fail an allocation in a later test.
    vkAllocFailAfter(0);
    deleteShell();
  }

  // "module:line" as the macros name their allocation site.
  static std::string site(int line) { return std::string(__FILE__) + ":" + std::to_string(line); }
  // Covers the wording of the macros. The helpers msnew, msncpy and memswap print a number in
  // brackets first and go on with "in", so their tests spell the text out.
  static std::string nomore(const std::string& what) {
    return "*** NO MORE MEMORY, COMMAND FAILED *** while " + what;
  }
};

TEST_F(AllocTest, MacrosSucceedAndRecordTheirBlock) {
  // Starts from 1, so that the 0 below proves that a successful allocation clears the flag and
  // does not merely leave it alone.
  sh->noMemory = 1;
  S_PROBE* p = NEW(S_PROBE);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(sh->lastAlloc, p);
  EXPECT_EQ(sh->noMemory, 0);
  S_PROBE* z = NEW0(S_PROBE);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->x[3], 0.0);
  int* zs = NNEW0(int, 100);
  ASSERT_NE(zs, nullptr);
  for (int i = 0; i < 100; i++) ASSERT_EQ(zs[i], 0);
  float* f = NNEW(float, 10);
  ASSERT_NE(f, nullptr);
  f[9] = 2.5f;
  sh->noMemory = 1;
  // NREALLOC stores the new address in f itself. That is why f, never assigned here, equals
  // lastAlloc on the next line and still holds 2.5 at index 9 after growing from 10 to 1000
  // elements.
  ASSERT_NE(NREALLOC(f, float, 1000), nullptr);
  EXPECT_EQ(sh->lastAlloc, f);
  EXPECT_EQ(sh->noMemory, 0);
  EXPECT_EQ(f[9], 2.5f);
  char* none = NNEW(char, 0);  // an empty array is a block too
  EXPECT_NE(none, nullptr);
  free(p);
  free(z);
  free(zs);
  free(f);
  free(none);
}

TEST_F(AllocTest, EachMacroNamesTypeCountModuleAndLine) {
  // The text is the call as the message prints it: no blank after the comma, though the blank
  // inside the type "char *" stays.
  struct Probe {
    void* (*run)(int* line);
    std::string text;
  };
  // Each probe allocates on one line and hands that line back.
  Probe probes[] = {
      {[](int* l) -> void* { *l = __LINE__; return NEW(S_PROBE); }, "NEW(S_PROBE)"},
      {[](int* l) -> void* { *l = __LINE__; return NNEW(float, 26516); }, "NNEW(float,26516)"},
      {[](int* l) -> void* { *l = __LINE__; return NEW0(S_PROBE); }, "NEW0(S_PROBE)"},
      {[](int* l) -> void* { *l = __LINE__; return NNEW0(char *, 7); }, "NNEW0(char *,7)"},
  };
  for (const Probe& probe : probes) {
    // Any non-null address would do; it lets the null below show that a failure clears lastAlloc.
    sh->lastAlloc = &sh;
    vkAllocFailAfter(1);
    int line = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(probe.run(&line), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    // Compares the whole output, so a second message or a missing newline would fail too.
    EXPECT_EQ(err, " Error> " + nomore(probe.text + " in " + site(line)) + "\n");
    EXPECT_EQ(sh->noMemory, 1) << probe.text;
    EXPECT_EQ(sh->lastAlloc, nullptr) << probe.text;
  }
}

TEST_F(AllocTest, FailedReallocationKeepsTheOldBlock) {
  int* values = NNEW(int, 4);
  ASSERT_NE(values, nullptr);
  values[3] = 42;
  // Kept apart because NREALLOC assigns to its argument when it succeeds; on failure the argument
  // must still be this address, or the old block would be lost.
  int* before = values;
  vkAllocFailAfter(1);
  testing::internal::CaptureStderr();
  // Both statements share a line so that __LINE__ equals the line the macro reports. The message
  // shows the count as a value, 1048576, and not as the source text 1 << 20.
  int line = __LINE__; int* r = NREALLOC(values, int, 1 << 20);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(values, before);
  EXPECT_EQ(values[3], 42);
  EXPECT_EQ(err, " Error> " + nomore("NREALLOC(values,int,1048576) in " + site(line)) + "\n");
  EXPECT_EQ(sh->noMemory, 1);
  free(values);
}

// With a block to grow, one armed failure yields two messages for the same line, first NREALLOC
// and then NNEW, and the pointer keeps its old block. With a null pointer there is nothing to
// grow, so NNEW alone is reported.
TEST_F(AllocTest, GrowOrCreateReportsBothLinesWhenGrowthFails) {
  double* d = nullptr;
  ASSERT_NE(NRENEW(d, double, 8), nullptr);  // creates
  d[7] = 7;
  double* before = d;
  vkAllocFailAfter(1);
  testing::internal::CaptureStderr();
  int line = __LINE__; double* r = NRENEW(d, double, 64);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(d, before);
  EXPECT_EQ(err, " Error> " + nomore("NREALLOC(d,double,64) in " + site(line)) + "\n" +
                     " Error> " + nomore("NNEW(double,64) in " + site(line)) + "\n");
  EXPECT_EQ(sh->noMemory, 1);
  double* missing = nullptr;
  vkAllocFailAfter(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(NRENEW(missing, double, 64), nullptr);
  err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("NNEW(double,64)"));
  EXPECT_THAT(err, testing::Not(HasSubstr("NREALLOC")));
  free(d);
}

TEST_F(AllocTest, ImpossibleCountsFailWithoutAskingTheHeap) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(NNEW(double, -1), nullptr);
  // With 8-byte doubles the struct has 32 bytes, so 2^60 of them need 2^65 bytes, which would wrap
  // to 0 in 64 bits. No countdown is armed: the refusal comes from the count itself.
  EXPECT_EQ(NNEW0(S_PROBE, 1LL << 60), nullptr);  // bytes overflow 64 bits
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("NNEW(double,-1)"));
  EXPECT_THAT(err, HasSubstr("NNEW0(S_PROBE,"));
  EXPECT_EQ(sh->noMemory, 1);
}

TEST_F(AllocTest, CountdownFailsExactlyTheNthAllocation) {
  // Of the four allocations below, a and b pass, c is the third and fails, and d passes because
  // the countdown has been spent.
  vkAllocFailAfter(3);
  void* a = NEW(S_PROBE);
  void* b = NEW(S_PROBE);
  testing::internal::CaptureStderr();
  void* c = NEW(S_PROBE);
  testing::internal::GetCapturedStderr();
  void* d = NEW(S_PROBE);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_NE(d, nullptr);
  EXPECT_EQ(sh->noMemory, 0);  // written by the allocation that ran last
  free(a);
  free(b);
  free(d);
}

TEST_F(AllocTest, StringBuffersOnTheHeap) {
  char* empty = msnew(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  // A length of 5 leaves room for the terminator as well, so index 5 belongs to the block;
  // likewise a length of 0 gives a usable empty string.
  char* five = msnew(5);
  EXPECT_EQ(five[5], 0);
  // A negative length copies the whole text, while in msnew a negative length is a failure.
  char* all = msncpy("alphabet", -1);
  char* part = msncpy("alphabet", 5);
  char* more = msncpy("ab", 10);  // never reads past the text
  EXPECT_STREQ(all, "alphabet");
  EXPECT_STREQ(part, "alpha");
  EXPECT_STREQ(more, "ab");
  EXPECT_EQ(sh->noMemory, 0);
  for (char* p : {empty, five, all, part, more}) free(p);

  vkAllocFailAfter(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(msnew(10), nullptr);
  EXPECT_EQ(sh->noMemory, 1);
  // Armed again, since msnew(10) used up the first countdown. The msnew(-1) after it fails with no
  // countdown left.
  vkAllocFailAfter(1);
  EXPECT_EQ(msncpy("text", 3), nullptr);
  EXPECT_EQ(msnew(-1), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("[3207] *** NO MORE MEMORY, COMMAND FAILED *** in msnew"));
  EXPECT_THAT(err, HasSubstr("[3208] *** NO MORE MEMORY, COMMAND FAILED *** in msncpy (len=3)"));
  EXPECT_EQ(sh->noMemory, 1);
}

TEST_F(AllocTest, HeapMatricesAreContiguous) {
  float** m = reinterpret_cast<float**>(new0_mt(3, 5, sizeof(float)));
  ASSERT_NE(m, nullptr);
  for (int i = 0; i < 3; i++) {
    // The rows lie in one block, so row i starts 5 * i elements after row 0: m[2] is m[0] + 10.
    EXPECT_EQ(m[i], m[0] + 5 * i);
    for (int j = 0; j < 5; j++) EXPECT_EQ(m[i][j], 0.0f);
  }
  // Two blocks make up a matrix, the elements and the table of row pointers. The elements go first
  // because their address is read from the table.
  free(m[0]);
  free(m);
  int** n = reinterpret_cast<int**>(new_mt(2, 2, sizeof(int)));
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n[1], n[0] + 2);
  EXPECT_EQ(sh->noMemory, 0);
  free(n[0]);
  free(n);
}

TEST_F(AllocTest, MatrixFailuresAreReportedWithTheirSize) {
  struct Case {
    void** (*make)(int, int, int);
    // failAt is the countdown: 0 leaves it off, so the arguments alone cause the refusal; 1 fails
    // the first allocation and 2 the second, which shows that both are checked. The reported size
    // is rows * columns * size: 1024 * 1024 * 8 bytes print as 8 Mb.
    int rows, columns, size, failAt;
    const char* text;
  } cases[] = {
      {new_mt, 0, 3, 4, 0, "[3209] could not allocate 0 Mb for new matrix<0*3>"},
      {new_mt, 3, 0, 4, 0, "[3209] could not allocate 0 Mb for new matrix<3*0>"},
      {new0_mt, 0, 3, 4, 0, "[3210] could not allocate 0 Mb for new0 matrix<0*3>"},
      {new_mt, 1024, 1024, 8, 1, "[3209] could not allocate 8 Mb for new matrix<1024*1024>"},
      {new0_mt, 1024, 1024, 8, 2, "[3210] could not allocate 8 Mb for new0 matrix<1024*1024>"},
      {new_mt, 2147483647, 2147483647, 2147483647, 0, "for new matrix<2147483647*2147483647>"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the 1 below comes from this call and not from the case
    // before.
    sh->noMemory = 0;
    vkAllocFailAfter(c.failAt);
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.make(c.rows, c.columns, c.size), nullptr) << c.text;
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(c.text));
    EXPECT_EQ(sh->noMemory, 1) << c.text;
    vkAllocFailAfter(0);
  }
}

// The swap block is process-wide: this is the only test that touches it,
// so its first call here is the process's first.
TEST_F(AllocTest, SwapBlockIsMadeGrownAndKept) {
  // Fifteen letters and a terminator: swaps of up to 15 bytes leave both arrays valid strings for
  // the comparisons.
  char a[16] = "abcdefghijklmno", b[16] = "ABCDEFGHIJKLMNO";
  vkAllocFailAfter(1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(memswap(a, b, 3), nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("[3211] *** NO MORE MEMORY, COMMAND FAILED *** in memswap1"));
  EXPECT_EQ(sh->noMemory, 1);
  EXPECT_EQ(std::string(a, 3), "abc");

  EXPECT_EQ(memswap(a, b, 3), b);
  EXPECT_EQ(std::string(a), "ABCdefghijklmno");
  EXPECT_EQ(std::string(b), "abcDEFGHIJKLMNO");
  EXPECT_EQ(sh->noMemory, 0);

  vkAllocFailAfter(1);  // growth fails: nothing swapped, old block kept
  testing::internal::CaptureStderr();
  // Ten bytes do not fit the block made for three, so this call has to grow it and meets the
  // countdown.
  EXPECT_EQ(memswap(a, b, 10), nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("[3212] *** NO MORE MEMORY, COMMAND FAILED *** in memswap2"));
  EXPECT_EQ(std::string(a), "ABCdefghijklmno");
  vkAllocFailAfter(1);  // 3 bytes fit the kept block: no allocation at all
  EXPECT_EQ(memswap(a, b, 3), b);
  EXPECT_EQ(std::string(a), "abcdefghijklmno");
  // The swap before this allocated nothing, so the countdown is still armed and would fail the
  // growth to 15 bytes.
  vkAllocFailAfter(0);
  EXPECT_EQ(memswap(a, b, 15), b);  // grows
  EXPECT_EQ(std::string(a), "ABCDEFGHIJKLMNO");
  // A length of zero is no failure: the second buffer is returned as usual.
  EXPECT_EQ(memswap(a, b, 0), b);
}

// A null argument counts as an empty text in all three functions, and the result is never null
// here: three nulls give "".
TEST_F(AllocTest, ScratchDuplicators) {
  char* one = bstrdup("word");
  EXPECT_STREQ(one, "word");
  EXPECT_EQ(isbfcm(one), 1);
  EXPECT_STREQ(bstrdup(nullptr), "");
  EXPECT_STREQ(bstrdup2("left", nullptr), "left");
  EXPECT_STREQ(bstrdup2(nullptr, "right"), "right");
  EXPECT_STREQ(bstrdup2("a", "b"), "ab");
  EXPECT_STREQ(bstrdup3(nullptr, nullptr, nullptr), "");
  EXPECT_STREQ(bstrdup3("x", nullptr, "z"), "xz");
  char* three = bstrdup3("1", "22", "333");
  EXPECT_STREQ(three, "122333");
  EXPECT_EQ(isbfcm(three), 1);
}

TEST_F(AllocTest, SpecialCharactersAreEscaped) {
  struct Case {
    const char* text;
    const char* plain;
    const char* quoted;
  } cases[] = {
      {"", "", "\"\""},
      {"a\tb\"c\\d", "a\\tb\\\"c\\\\d", "\"a\\tb\\\"c\\\\d\""},
      {"\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r", "\"\\a\\b\\t\\n\\v\\f\\r\""},
      {"\x01\x0e\x1b\xe9", "\x01\x0e\x1b\xe9", "\"\x01\x0e\x1b\xe9\""},
  };
  for (const Case& c : cases) {
    // Both results are taken before either is compared, so the second call must not overwrite the
    // text of the first.
    const char* plain = shSpecCh(c.text);
    const char* quoted = shSpecCh2(c.text);
    EXPECT_STREQ(plain, c.plain);
    EXPECT_STREQ(quoted, c.quoted);
    EXPECT_EQ(isbfcm(plain), 1);
    EXPECT_EQ(isbfcm(quoted), 1);
  }
  // The worst case: every byte escaped.
  std::string worst(300, '"'), escaped;
  // Each quote becomes a backslash and a quote, so 300 bytes grow to 600, and to 602 with the
  // enclosing quotes.
  for (int i = 0; i < 300; i++) escaped += "\\\"";
  EXPECT_EQ(std::string(shSpecCh(worst.c_str())), escaped);
  EXPECT_EQ(std::string(shSpecCh2(worst.c_str())), "\"" + escaped + "\"");
}

TEST_F(AllocTest, EscapingFallsBackToTheTextWhenTheScratchCannotGrow) {
  bunew(sh->BufferSpace - 1);  // the main area is full
  const char* text = "tab\there";
  // With the main area full the next scratch request has to go to the heap, where the countdown
  // catches it.
  vkAllocFailAfter(1);
  testing::internal::CaptureStderr();
  // This compares addresses, not characters: the caller gets its own unescaped text back.
  EXPECT_EQ(shSpecCh(text), text);
  vkAllocFailAfter(1);
  EXPECT_EQ(shSpecCh2(text), text);
  vkAllocFailAfter(1);
  // The duplicator has no such fallback and returns null, so its callers must check.
  EXPECT_EQ(bstrdup(text), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("NEW(char) in ../vkts:"));
  EXPECT_EQ(sh->noMemory, 1);
}

}  // namespace vkalloc_test
