// Tests of the function Collection through the command loop: JSON, XML and
// URL query texts, table rows, name and value pairs, and the request form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/engine/testscript.h"

namespace fcollection_test {

using testscript::Script;

class CollectionFunctionTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
};

TEST_F(CollectionFunctionTest, Texts) {
  const Script scripts[] = {
      // The first non-blank '<' makes the text XML.
      {"c = Collection(' <a x=\"1\">t</a>')\nprint c[\"a\"][\"x\"] Type(c[\"a\"][\"x\"]) c[\"a\"][\"$\"]\n",
       "1 integer t \n", nullptr},
      {"c = Collection('<r><i>1</i><i>2</i></r>' xml)\nprint c[\"r\"][\"i\"]\n", "1 2 \n", nullptr},
      {"c = Collection('{\"x\":1.5,\"s\":\"a\"}')\nprint c[\"x\"] c[\"s\"] Nof(c)\n", "1.5 a 2 \n", nullptr},
      {"c = Collection('{\"x\":1}' json)\nprint c[\"x\"]\n", "1 \n", nullptr},
      {"c = Collection(\"[1,2]\")\n", "", "Error while parsing JSON message: '"},
      {"c = Collection(\"{1:2}\" json)\n", "", "Error while parsing JSON message: '"},
      // Query text: keys keep their escapes, values are decoded.
      {"c = Collection(\"a=1&b=x%20y&c\" web)\nprint c[\"a\"] Type(c[\"a\"]) c[\"b\"] Nof(c) Name(c)\n",
       "1 integer x y 3 a b c \n", nullptr},
      {"c = Collection(\"a%41=1;b=2\" html)\nprint Name(c)\n", "a%41 b \n", nullptr},
      {"c = Collection(\"a%41;b=1\" web)\nprint Name(c)\n", "aA b \n", nullptr},
      {"c = Collection(\"a|b=2&c=3\" \"[|]\" web)\nprint Name(c) c[\"b\"]\n", "a b 2&c=3 \n", nullptr},
      {"c = Collection(\"a=1&a=2\" web)\nprint c[\"a\"]\n", "2 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(CollectionFunctionTest, RowsPairsAndRequests) {
  const Script scripts[] = {
      {"t = Table(\"a=1&b=2\")\nc = Collection(t[2])\nprint Name(c) c[\"value\"]\n", "name value 2 \n", nullptr},
      {"t = Table(\"a=1&b=2\")\nc = Collection(t[1:2])\n", "", "single table row is expected\n"},
      {"t = Table(\"a=1\")\nc = Collection(t)\nprint c[\"name\"]\n", "a \n", nullptr},
      {"c = Collection(\"n\" 1 \"m\")\nprint Name(c) Nof(c)\n", "n 1 \n", nullptr},
      {"c = Collection(\"n\" 1 \"m\" {1,2})\nprint c[\"m\"]\n", "1 2 \n", nullptr},
      {"c = Collection(\"n\" 1 2)\n", "", " Syntax:\n  Hash( ) => <k_empty_collection>"},
      {"c = Collection()\nprint Nof(c)\nd = Collection(c)\nprint Nof(d)\n", "0 \n0 \n", nullptr},
      {"c = Collection(1)\n", "", "[3941] wrong arguments. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
  unsetenv("REQUEST_METHOD");
  run("print Nof(Collection(web))\n");
  EXPECT_EQ(printed, "0 \n");
  setenv("REQUEST_METHOD", "GET", 1);
  setenv("QUERY_STRING", "a=1&b&c=x%20y", 1);
  run("c = Collection(web)\nprint Name(c) c[\"c\"]\n");
  EXPECT_EQ(printed, "a c x y \n") << reported;
  // Page input reads neither the environment nor standard input.
  run("print Nof(Collection(web))\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(printed, "0 \n") << reported;
  unsetenv("REQUEST_METHOD");
  unsetenv("QUERY_STRING");
}

// l_info is off while a text is parsed and comes back on every path.
TEST_F(CollectionFunctionTest, InformationSettingComesBack) {
  setLogical("l_info", 1);
  run("c = Collection(\"[1]\")\nprint l_info\nc = Collection(\"<a>1</a>\")\nprint l_info\n");
  EXPECT_EQ(printed, "yes \nyes \n");
}

}  // namespace fcollection_test
