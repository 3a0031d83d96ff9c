// Tests of the function Field through the command loop: fields of texts
// and string arrays under the delimiter rules, the numbered fields of the
// model with their limits, and elements of vector arrays.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace ffield_test {

using testscript::Script;

class FieldFunctionTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
};

TEST_F(FieldFunctionTest, TextFields) {
  struct Case {
    const char* call;
    const char* field;
  } cases[] = {
      // Default delimiters: blanks and tabs, runs of them one.
      {"Field(\"  alpha   beta gamma\" 2)", "beta"},
      {"Field(\"  alpha   beta gamma\" 1)", "alpha"},
      {"Field(\"  alpha   beta gamma\" 4)", ""},
      {"Field(\"a\\tb\" 2)", "b"},
      {"Field(\"a b\" 0)", ""},
      // A delimiter written once ends a field by itself.
      {"Field(\"a,,b\" 2 \",\")", ""},
      {"Field(\"a,,b\" 3 \",\")", "b"},
      {"Field(\",a\" 1 \",\")", ""},
      {"Field(\",a\" 2 \",\")", "a"},
      // Written twice, runs merge.
      {"Field(\"a,,b\" 2 \",,\")", "b"},
      {"Field(\",,a\" 1 \",,\")", "a"},
      // A single delimiter skipped after a merging one stops the skip.
      {"Field(\"a  ;b\" 2 \"  ;\")", "b"},
      {"Field(\"a ;;b\" 2 \"  ;\")", ""},
      {"Field(\"a  \" 2 \"  \")", ""},
      // After a preceding text; none found gives nothing.
      {"Field(\"x=1;key=v;y\" \"key=\" 1 \";\")", "v"},
      {"Field(\"x=1;key=v;y\" \"key=\" 2 \";\")", "y"},
      {"Field(\"x=1;key=v;y\" \"nokey=\" 1 \";\")", ""},
  };
  for (const Case& c : cases) {
    run((std::string("s = ") + c.call + "\nprint \"[\" + s + \"]\"\n").c_str());
    EXPECT_EQ(printed, std::string("[") + c.field + "] \n") << c.call;
    EXPECT_EQ(reported, "") << c.call;
  }
}

TEST_F(FieldFunctionTest, ArraysAndTheModel) {
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      {"print Field({\"a b\",\"c\",\"e f g\"} 2)\n", "b  f \n", nullptr},
      {"print Field({\"k=1;z\",\"q\"} \"k=\" 1 \";\")\n", "1  \n", nullptr},
      {"print Nof(Field(a_1ubi.a/1:3))\n", "3 \n", nullptr},
      {"print Field(Res(a_1ubi.a/1) 3)\n", "0. \n", nullptr},
      {"x = Field(Res(a_1ubi.a/1) 4)\n", "", "[3416] field number 4 exceeds its limit [3]"},
      {"x = Field(Mol(a_1ubi.a) 17)\n", "", "[3417] field number 17 exceeds its limit [16]"},
      {"x = Field(Obj(a_1ubi) 17)\n", "", "[3418] field number 17 exceeds its limit [16]"},
      // Atoms have one field, whatever the number.
      {"print Nof(Field(a_1ubi.a/1/ca 9))\n", "1 \n", nullptr},
      // A field number below 1 fits no form.
      {"x = Field(a_1ubi.a/1/ca 0)\n", "", "[4025] wrong arguments. Syntax:\n Field( <s_>"},
      {"x = Field(1)\n", "", "[4025] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace ffield_test
