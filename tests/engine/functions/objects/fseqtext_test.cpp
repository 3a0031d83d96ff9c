// Temperature through the command loop: texts and sequences with the
// default and with given DNA and salt concentrations, the error value of
// texts that are no DNA and of concentrations that are not positive, and
// the message of arguments that fit no form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/shell/interp/nametable.h"  // settingReal
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace fseqtext_test {

using testscript::Script;

class TemperatureTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    S_VASE* s = &sh->vase[variable("oligo", WD_SEQUENCE)];
    s->se = msncpy("ACGTTGCAAGCTTAGGCATC", -1);
    s->length = 20;
  }
  // The value of the expression, NaN after a report.
  double value(const std::string& expression) {
    run(("r_t = " + expression + "\n").c_str());
    EXPECT_EQ(reported, "") << expression;
    return reported.empty() ? settingReal("r_t", NAN) : NAN;
  }
};

TEST_F(TemperatureTest, TextsAndSequences) {
  const struct {
    const char* expression;
    double tm;
  } cases[] = {
      {"Temperature(\"ACGTTGCAAGCTTAGGCATC\")", 52.18},
      {"Temperature(\"ACGTTGCAAGCTTAGGCATC\" 0.25 50.)", 52.18},
      {"Temperature(\"ACGTTGCAAGCTTAGGCATC\" 1. 50.)", 54.30},
      {"Temperature(\"ACGTTGCAAGCTTAGGCATC\" 1 50)", 54.30},  // integers are taken as reals
      {"Temperature(oligo)", 52.18},
      {"Temperature(oligo 1. 50.)", 54.30},
      {"Temperature(\"acgt\")", -999999.9999},
      {"Temperature(\"ACGU\")", -999999.9999},
      {"Temperature(\"\")", -999999.9999},
      {"Temperature(\"ACGT\" 0. 50.)", -999999.9999},
      {"Temperature(\"ACGT\" 0.25 0.)", -999999.9999},
  };
  for (const auto& c : cases) EXPECT_NEAR(value(c.expression), c.tm, 0.005) << c.expression;
  // Salt raises the temperature by 16.6 per tenfold concentration.
  EXPECT_NEAR(value("Temperature(oligo 0.25 500.)") - value("Temperature(oligo)"), 16.6, 1e-9);
}

TEST_F(TemperatureTest, WrongArguments) {
  const std::string wrong =
      "[1754] wrong arguments in function Temperature. oligonucleotide melting Celcius temperature. Syntax:\n"
      "  Temperature(<s_seq>|<seq_> [<r_DNA_C_nM>(0.25) <r_Salt_C_mM>(50.)] )=>r_meltingT\n";
  const Script scripts[] = {
      {"print Temperature(1)\n", "", wrong.c_str()},
      {"print Temperature(\"ACGT\" 1.)\n", "", wrong.c_str()},
      {"print Temperature(oligo 1. 2. 3.)\n", "", wrong.c_str()},
      {"print Temperature()\n", "", wrong.c_str()},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fseqtext_test
