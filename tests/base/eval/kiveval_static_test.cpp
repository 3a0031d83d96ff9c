// An evaluator made and used from the static initialiser of another file
// than the evaluator's and the registry's: the operator texts, the lexer's
// table and the registry of built-ins must be ready before any dynamic
// initialiser has run, so Pi is known here.
#include <gtest/gtest.h>

#include <string>

#include "base/eval/kiveval.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"

namespace kiveval_static_test {

struct EarlyResult {
  bool parsed;
  std::string text;
  std::string error;
};

EarlyResult evaluateEarly(const char* expression) {
  KivEval e;
  EarlyResult r;
  r.parsed = e.setExpression(expression);
  KivVariant v = e.eval();
  r.text = std::string(v.toString().c_str());
  r.error = std::string(e.errorText.c_str());
  return r;
}

// Run while the test program starts, before main.
const EarlyResult earlyPi = evaluateEarly("Pi");
const EarlyResult earlyCall = evaluateEarly("String(255, '%x') + ' ' + (Pi * 2 ~~ '6.28')");

TEST(KivEvalStatic, ConstantsAndFunctionsKnownFromAStaticInitialiser) {
  EXPECT_TRUE(earlyPi.parsed) << earlyPi.error;
  EXPECT_EQ(earlyPi.text, "3.14159");
  EXPECT_TRUE(earlyCall.parsed) << earlyCall.error;
  EXPECT_EQ(earlyCall.text, "ff 1");
  EXPECT_EQ(earlyCall.error, "");
}

}  // namespace kiveval_static_test
