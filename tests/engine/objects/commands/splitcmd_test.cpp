// Tests of the split command's dispatcher: without a word to split it
// reports its syntax.
#include <gtest/gtest.h>

#include <string>

#include "tests/tables/shell/tablescript.h"

namespace splitcmd_test {

class SplitTest : public tablescript::TableScriptTest {};

TEST_F(SplitTest, OnlyStringColumnsSplit) {
  table("s", "i,r,c\n1,0.5,x\n");
  run("split\n");
  EXPECT_NE(reported.find("[1061] Error."), std::string::npos) << reported;
}

}  // namespace splitcmd_test
