// Tests of Name: the forms on files, texts and new names through the
// command loop, the refusals, the temporary file names of a fixture folder
// and the page gate's answers under the start-up mark.
#include <gtest/gtest.h>

#include <string>

#include "engine/shell/cmfile.h"
#include "engine/shell/pagegate.h"
#include "engine/shell/vkshell.h"
#include "tests/engine/testscript.h"

namespace fname_test {

using testscript::Script;
using testscript::ScriptTest;

class NameTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  // A folder with f00 and f01 taken.
  std::string fixture() {
    std::string d = home + "/D";
    EXPECT_EQ(system(("mkdir -p '" + d + "' && touch '" + d + "/f00' '" + d + "/f01'").c_str()), 0);
    return d;
  }
};

TEST_F(NameTest, FilesTextsAndNewNames) {
  const Script scripts[] = {
      {"print Name('a/b/fn.vek') Name('model.pdb.gz') Name('fn')\n", "fn model fn \n", nullptr},
      {"print \"[\" + Name('dir/') + \"]\" \"[\" + Name() + \"]\"\n", "[] [] \n", nullptr},
      {"print Name('a/b/fn.vek') + \"x\"\n", "fnx \n", nullptr},
      {"print Name('1abc' unique) Name('123' sequence) Name('1abc' sequence)\n", "v1abc v123 1abc \n", nullptr},
      {"print Name(\"  a-b  c!\" simple) Name(\"ab\" simple) Name(\"--\" simple)\n", "a_b_c_ ab  \n", nullptr},
      // The array form keeps inner characters and blanks out the unprintable.
      {"print Name({\"  a-b\", \"c\\td\"} simple)\n", "a-b c d \n", nullptr},
      {"print Name('x' object unique) Name('x' object)\n", "x x \n", nullptr},
      {"i_zz = 5\nprint Name(variable i_zz)\n", "i_zz \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(NameTest, Refusals) {
  const Script scripts[] = {
      // A keyword outside the line's condition goes on to the next lines.
      {"print Name('x' object atom)\n", "", "[1530] wrong arguments. Syntax:\n Name( <class> [selection] )"},
      {"print Name('x' atom)\n", "", "[1530] wrong arguments. Syntax:"},
      {"print Name(1)\n", "", "[1530] wrong arguments. Syntax:"},
      {"print Name(\"some.vkb\" user)\n", "", "Cannot open 'some.vkb' for reading (or incorrect VKB file)"},
      // Forms of handlers not built yet.
      {"print Name(sequence)\n", "", "[2796] not supported in this configuration"},
      {"print Name({1,2})\n", "", "[1530] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
  // The Syntax text carries one literal backslash-n.
  run("print Name(1)\n");
  EXPECT_NE(reported.find("<S_default_connection_parameters>\\n Name( sql database )"), std::string::npos)
      << reported;
}

TEST_F(NameTest, TemporaryNames) {
  std::string d = fixture();
  run(("print Name(system \"" + d + "/fXX\")\n").c_str());
  EXPECT_EQ(printed, d + "/f02 \n");
  EXPECT_EQ(reported, "");
  run(("print Name(system \"" + d + "/gXX\") Name(system \"" + d + "/f00x\")\n").c_str());
  EXPECT_EQ(printed, d + "/g00 " + d + "/f00x \n");
  // The pattern itself is taken, or too many X's.
  run(("print Name(system \"" + d + "/f00\")\n").c_str());
  EXPECT_NE(reported.find("[3829] Name(system s_root): cannot find temporary name for '" + d + "/f00'"),
            std::string::npos)
      << reported;
  run(("print Name(system \"" + d + "/fXXXXXXXXXX\")\n").c_str());
  EXPECT_NE(reported.find("[3829] Name(system s_root): cannot find temporary name for '" + d + "/fXXXXXXXXXX'"),
            std::string::npos)
      << reported;
}

// Under the start-up mark, names outside the private directory are
// answered as missing files, without opening or probing them.
TEST_F(NameTest, PageInputSeesOnlyItsPrivateDirectory) {
  std::string d = fixture();
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string priv = pagePrivateDir();
  ASSERT_EQ(system(("touch '" + priv + "t00'").c_str()), 0);
  run(("print Name(system \"" + d + "/fXX\")\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_EQ(printed, d + "/f00 \n");
  run(("print Name(system \"" + priv + "tXX\")\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_EQ(printed, priv + "t01 \n");
  run(("print Name(\"" + d + "/f00\" user)\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("Cannot open '" + d + "/f00' for reading (or incorrect VKB file)"), std::string::npos)
      << reported;
  EXPECT_EQ(reported.find("[2796]"), std::string::npos) << reported;
  EXPECT_EQ(reported.find("[3251]"), std::string::npos) << reported;
}

}  // namespace fname_test
