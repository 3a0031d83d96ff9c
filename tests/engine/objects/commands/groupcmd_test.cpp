// Tests of the group command's dispatcher: its messages make and delete
// nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/tables/shell/tablescript.h"

namespace groupcmd_test {

using tablescript::Columns;

// Runs malformed group commands against two small tables and checks that each gives its usage
// message and leaves both tables as they were.
class GroupTest : public tablescript::TableScriptTest {};

TEST_F(GroupTest, ParserFailuresMakeAndDeleteNothing) {
  table("p", "k,v,s\n1,2,x\n");
  struct {
    const char* words;
    const char* message;
  } cases[] = {
      {"", "[915]  use:"},
      {"p", "[918]  use:"},
  };
  for (const auto& c : cases) {
    // Made afresh each round, since the command names O as its target and a wrongly accepted one
    // could replace it.
    table("O", "keep\n7\n");
    run((std::string("group ") + c.words + " name=\"O\"\n").c_str());
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.words << ": " << reported;
    EXPECT_EQ(columns("O"), (Columns{{"keep", "i=7"}})) << c.words;
    EXPECT_EQ(columns("p").size(), 3u);
  }
}

}  // namespace groupcmd_test
