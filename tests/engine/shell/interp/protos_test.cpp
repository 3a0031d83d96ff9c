// Tests of the built-in functions' argument checker on hand-built calls: a
// function word, "(", argument words and ")", followed by one more word
// that must end up right after the function word on success.
#include "engine/shell/interp/protos.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace protos_test {

using testshell::drain;

class GefuarTest : public testshell::ShellOutputTest {
protected:
  // Builds "fn ( args ) after" as a linked list and makes fn the current
  // function word.
  void call(std::vector<S_CMWD> args) {
    words.clear();
    words.push_back(word(WD_FUNCTION, 0));
    words.push_back(word(WD_ARITH, 6));
    for (const S_CMWD& a : args) words.push_back(a);
    words.push_back(word(WD_ARITH, 7));
    words.push_back(word(WD_INTCONST, 99));  // what follows the call
    for (size_t i = 0; i < words.size(); ++i) {
      words[i].prev = i ? &words[i - 1] : nullptr;
      words[i].next = i + 1 < words.size() ? &words[i + 1] : nullptr;
    }
    sh->functionWord = &words[0];
  }
  static S_CMWD word(int type, long code, double real = 0, void* value = nullptr) {
    S_CMWD w{};
    w.type = type;
    w.code = code;
    w.real = real;
    w.value = value;
    return w;
  }
  static S_CMWD integer(long v) { return word(WD_INTCONST, v, static_cast<double>(v)); }
  static S_CMWD real(double v) { return word(WD_REALCONST, static_cast<long>(v), v); }
  static S_CMWD parray(int kind, S_VAPTAY* record) { return word(WD_PARRAYCONST, kind, 0, record); }
  S_CMWD* fn() { return &words[0]; }
  S_CMWD* after() { return &words.back(); }
  // What was reported since the last call (errors go to standard error).
  std::string errors() {
    std::string text = testing::internal::GetCapturedStderr() + drain(err);
    testing::internal::CaptureStderr();
    return text;
  }
  void SetUp() override {
    testshell::ShellOutputTest::SetUp();
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    testshell::ShellOutputTest::TearDown();
  }

  std::vector<S_CMWD> words;
  S_VAIIAY iarray{};
  S_VADBAY rarray{};
  S_VASTAY sarray{};
  S_VAPTAY parrays[3]{};
};

TEST_F(GefuarTest, IntegerDeliveredAsReal) {
  call({integer(4)});
  double d = 0;
  ASSERT_EQ(gefuar(1, "d(d)", &d), 1);
  EXPECT_DOUBLE_EQ(d, 4.0);
  EXPECT_EQ(fn()->type, WD_REALCONST);
  EXPECT_STREQ(static_cast<const char*>(fn()->value), "r_function");
  EXPECT_EQ(fn()->next, after());
  EXPECT_EQ(after()->prev, fn());
  EXPECT_EQ(errors(), "");
}

TEST_F(GefuarTest, ResultLetters) {
  struct Case {
    const char* prototype;
    int type;
    long code;
    const char* value;
  } cases[] = {
      {"i", WD_INTCONST, 0, "i_function"}, {"l", WD_LOGCONST, 0, "l_function"},
      {"s", WD_STRCONST, 0, nullptr},      {"X", WD_PARRAYCONST, 1, nullptr},
      {"q", WD_PARRAYCONST, 25, nullptr},  {"V", WD_PARRAYCONST, 15, nullptr},
      {"T", WD_TABLECONST, 0, nullptr},
  };
  for (const Case& c : cases) {
    call({});
    fn()->code = 0;
    ASSERT_EQ(gefuar(1, c.prototype), 1) << c.prototype;
    EXPECT_EQ(fn()->type, c.type) << c.prototype;
    EXPECT_EQ(fn()->code, c.code) << c.prototype;
    if (c.value) {
      EXPECT_STREQ(static_cast<const char*>(fn()->value), c.value);
    }
    EXPECT_EQ(fn()->next, &words[1]) << "one letter looks at no argument";
  }
  // P keeps the kind; a failed match still sets the result type.
  call({integer(1)});
  fn()->code = 17;
  double d;
  EXPECT_EQ(gefuar(0, "P(d)", &d), 1);
  EXPECT_EQ(fn()->code, 17);
  call({real(1)});
  int i;
  EXPECT_EQ(gefuar(0, "s(i)", &i), 0);
  EXPECT_EQ(fn()->type, WD_STRCONST);
}

TEST_F(GefuarTest, RefusedResultLettersAlwaysReport) {
  for (const char* p : {"f", "x(d)", "y", "Q", "Z(i)", "o"}) {
    call({});
    EXPECT_EQ(gefuar(0, p), 0) << p;
    EXPECT_NE(errors().find("[3216] vek-impossible: unrecognized type in vek-function prototype format"),
              std::string::npos) << p;
  }
}

TEST_F(GefuarTest, RangeCheckWithInfinity) {
  call({integer(0)});
  int v = -1;
  EXPECT_EQ(gefuar(1, "D(i!)", &v, 1, INT_MAX), 0);
  EXPECT_EQ(v, 0) << "out-arguments written before a mismatch stay written";
  EXPECT_NE(errors().find("[3224] Argument #1 OUT OF RANGE [1,infinity]"), std::string::npos);
  EXPECT_EQ(fn()->next, &words[1]) << "the word list stays unchanged";

  call({integer(3), real(2.5)});
  int a = 0;
  double b = 0;
  EXPECT_EQ(gefuar(1, "d(i!d!)", &a, 1, 5, &b, 0.0, 2.0), 0);
  EXPECT_NE(errors().find("[3227] Argument N2 OUT OF RANGE [0.000000,2.000000]"), std::string::npos);
  call({integer(3), real(2.5)});
  EXPECT_EQ(gefuar(1, "d(i!d!)", &a, 1, 5, &b, 0.0, DBL_MAX), 1);
  EXPECT_EQ(a, 3);
  EXPECT_DOUBLE_EQ(b, 2.5);
}

TEST_F(GefuarTest, GroupStoresMatchedType) {
  call({word(WD_RARRAYCONST, 0, 0, &rarray)});
  void* array = nullptr;
  int type = 0;
  ASSERT_EQ(gefuar(1, "I([IDS])", &array, &type), 1);
  EXPECT_EQ(array, &rarray);
  EXPECT_EQ(type, WD_RARRAYCONST);

  call({integer(2)});
  EXPECT_EQ(gefuar(1, "I([IDS])", &array, &type), 0);
  EXPECT_NE(errors().find("[3222] wrong function argument"), std::string::npos);
}

TEST_F(GefuarTest, KeywordArgument) {
  S_CMWD* keyword = nullptr;
  void* array = nullptr;
  call({word(WD_SARRAYCONST, 0, 0, &sarray), word(WD_COMMAND, cm_reverse)});
  ASSERT_EQ(gefuar(1, "S(S{reverse})", &array, &keyword), 1);
  EXPECT_EQ(keyword->code, cm_reverse);

  call({word(WD_SARRAYCONST, 0, 0, &sarray), word(WD_COMMAND, cm_unique)});
  EXPECT_EQ(gefuar(1, "S(S{reverse})", &array, &keyword), 0);
  EXPECT_EQ(errors(), "") << "a wrong keyword fails silently even when reporting";

  call({word(WD_COMMAND, cm_unique)});
  EXPECT_EQ(gefuar(0, "S({nosuchword})", &keyword), 0);
  EXPECT_NE(errors().find("[4048] unsupported command word"), std::string::npos);
}

TEST_F(GefuarTest, RemainingArgumentsAsChain) {
  call({integer(1), integer(2), integer(3), real(4)});
  int a = 0, b = 0;
  S_CMWD* rest = nullptr;
  ASSERT_EQ(gefuar(1, "i(ii..)", &a, &b, &rest), 1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  ASSERT_EQ(rest, &words[4]);
  ASSERT_EQ(rest->next, &words[5]);
  EXPECT_EQ(rest->next->next, nullptr) << "the chain ends before \")\"";
  EXPECT_EQ(fn()->next, after());

  call({integer(1)});
  rest = &words[0];
  ASSERT_EQ(gefuar(1, "i(i..)", &a, &rest), 1);
  EXPECT_EQ(rest, nullptr);
}

TEST_F(GefuarTest, ArgumentCountMessages) {
  struct Case {
    std::vector<S_CMWD> args;
    const char* prototype;
    const char* message;
  } cases[] = {
      {{real(1), real(2)}, "d(d)", "[3221] too many arguments "},
      {{real(1)}, "d(dd)", "[3218] too few arguments "},
      {{real(1)}, "d(s)", "[3228] Illegal argument #1 . It is expected to be a STRING"},
      {{real(1), real(2)}, "d(dI)", "[3232] Illegal argument #2. It is expected to be an INTEGER ARRAY"},
      {{real(1)}, "d(l)", "[3231] Illegal argument #1 . It is expected to be a LOGICAL"},
      {{real(1)}, "d(X)", "[3234] Illegal argument #1. It is expected to be a POINTER ARRAY"},
      {{real(1)}, "d(y)", nullptr},
  };
  for (Case& c : cases) {
    call(c.args);
    double x, y;
    void* p;
    int t;
    if (std::strcmp(c.prototype, "d(y)") == 0) {
      EXPECT_EQ(gefuar(1, c.prototype, &p, &t), 1);
      EXPECT_EQ(t, WD_REALCONST);
      continue;
    }
    EXPECT_EQ(gefuar(1, c.prototype, &x, &y), 0) << c.prototype;
    EXPECT_NE(errors().find(c.message), std::string::npos) << c.prototype;
    EXPECT_EQ(fn()->next, &words[1]);
    EXPECT_EQ(gefuar(0, c.prototype, &x, &y), 0);
    EXPECT_EQ(errors(), "") << "silent without reporting";
  }
}

TEST_F(GefuarTest, MissingWordsAndParentheses) {
  call({real(1)});
  words[2].next = nullptr;  // the list ends inside the call
  double d;
  EXPECT_EQ(gefuar(1, "d(dd)", &d, &d), 0);
  std::string e = errors();
  EXPECT_NE(e.find("[3217] more than 2 arguments in function "), std::string::npos) << e;

  call({});
  words[1] = integer(1);  // no "("
  words[1].next = &words[2];
  EXPECT_EQ(gefuar(1, "d(d)", &d), 0);
  EXPECT_NE(errors().find("[3219] no arguments "), std::string::npos);

  call({real(1)});
  EXPECT_EQ(gefuar(1, "d(?d)", &d), 0);
  EXPECT_NE(errors().find("[3245] vek-absurd: unrecognized function argument type in  "),
            std::string::npos);
  call({real(1)});
  EXPECT_EQ(gefuar(1, "d(d", &d), 0) << "a prototype ending early fails";
}

TEST_F(GefuarTest, ParrayKinds) {
  parrays[0].itemKind = 1;
  parrays[1].itemKind = 17;
  call({parray(1, &parrays[0]), parray(17, &parrays[1])});
  void *a = nullptr, *b = nullptr;
  EXPECT_EQ(gefuar(0, "X(XX)", &a, &b), 0) << "kind 17 has no letter";
  EXPECT_EQ(a, &parrays[0]);
  call({parray(17, &parrays[1])});
  EXPECT_EQ(gefuar(0, "T(P)", &a), 1);
  EXPECT_EQ(a, &parrays[1]);
  call({parray(22, &parrays[2])});
  EXPECT_EQ(gefuar(0, "V(V)", &a), 1) << "svector is a vector kind";
  call({parray(12, &parrays[2])});
  EXPECT_EQ(gefuar(0, "V(V)", &a), 0);
  call({parray(12, &parrays[2])});
  EXPECT_EQ(gefuar(0, "O(O)", &a), 1);
}

TEST_F(GefuarTest, ValueLettersDeliverTheirFields) {
  S_VAST text{};
  char hello[] = "hello";
  text.vu = hello;
  S_CMWD nd = real(0);
  nd.notDetermined = 1;
  call({word(WD_STRCONST, 0, 0, &text), nd, word(WD_LOGCONST, 1), integer(7),
        word(WD_IARRAYCONST, 0, 0, &iarray)});
  const char* s = nullptr;
  double x = 5;
  unsigned char mark = 0;
  int l = 0;
  long o = 0;
  void* ia = nullptr;
  ASSERT_EQ(gefuar(1, "d(sxloI)", &s, &x, &mark, &l, &o, &ia), 1);
  EXPECT_STREQ(s, "hello");
  EXPECT_EQ(x, 0);
  EXPECT_EQ(mark, 1);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(o, 7);
  EXPECT_EQ(ia, &iarray);
}

}  // namespace protos_test
