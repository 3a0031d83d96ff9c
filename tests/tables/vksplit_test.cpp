// Tests of split on table columns: values after the first become appended
// copies of their row, string columns of numbers become numeric, a new
// name renames the table, refusals, and a split that runs out of memory
// leaving the table whole.
#include <gtest/gtest.h>

#include <string>

#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/util/vkalloc.h"
#include "tables/vktable.h"
#include "tests/tables/tablescript.h"

namespace vksplit_test {

using tablescript::Columns;

class SplitTest : public tablescript::TableScriptTest {};

TEST_F(SplitTest, CellsBecomeRows) {
  struct {
    const char* csv;
    const char* options;
    Columns columns;
  } cases[] = {
      {"c,n\n\"a,b,c\",1\nd,2\n", "", {{"c", "s=a|d|b|c"}, {"n", "i=1|2|1|1"}}},
      {"c\n\"1,2\"\n3\n", "", {{"c", "i=1|3|2"}}},
      // Copies of every split row at the end, in row order, with their parts.
      {"c,n\n\"a,b\",1\n\",d,e\",2\nf,3\n", "",
       {{"c", "s=a||f|b|d|e"}, {"n", "i=1|2|3|1|2|2"}}},
      {"c\n\"x,,y,\"\n", "", {{"c", "s=x||y|"}}},
      {"c,n\n\"a::b:c\",1\n,2\n", "separator=\"::\"", {{"c", "s=a||b:c"}, {"n", "i=1|2|1"}}},
      {"c\nab\n", "separator=\"\"", {{"c", "s=a|b"}}},
      {"c,r\n\"1.5;2\",0.5\n", "separator=\";\"", {{"c", "r=1.5|2"}, {"r", "r=0.5|0.5"}}},
  };
  for (const auto& c : cases) {
    table("s", c.csv);
    run((std::string("split s.c ") + c.options + "\n").c_str());
    EXPECT_EQ(columns("s"), c.columns) << c.csv;
  }
}

TEST_F(SplitTest, ANewNameRenamesTheTable) {
  table("s", "c\n\"a,b\"\n");
  table("old", "z\n1\n");
  run("split s.c name=\"old\"\n");
  EXPECT_FALSE(exists("s"));
  EXPECT_EQ(columns("old"), (Columns{{"c", "s=a|b"}}));
  // A refused name writes the table back unsplit under its own name.
  table("s", "c\n\"a,b\"\n");
  run("s_busy = \"x\"\nsplit s.c name=\"s_busy\"\n");
  EXPECT_NE(reported.find("[3812] table name 's_busy' is busy"), std::string::npos) << reported;
  EXPECT_EQ(columns("s"), (Columns{{"c", "s=a,b"}}));
}

TEST_F(SplitTest, OnlyStringColumnsSplit) {
  table("s", "i,r,c\n1,0.5,x\n");
  for (const char* col : {"s.i", "s.r"}) {
    run((std::string("split ") + col + "\n").c_str());
    EXPECT_NE(reported.find("[3858] sarray type of the column expected"), std::string::npos) << col;
    EXPECT_EQ(columns("s"), (Columns{{"i", "i=1"}, {"r", "r=0.5"}, {"c", "s=x"}}));
  }
  // A column without cells would not survive the rebuilt table.
  int index = -1;
  ASSERT_EQ(fnimna("s", &index), WD_TABLE);
  VekTable t(&sh->vatb[index]);
  S_VAIIAY* virt = t.addIarrayColumn(KivString("v"), -1);
  ASSERT_NE(virt, nullptr);
  free(virt->pt);
  virt->pt = nullptr;
  virt->size = -1;
  run("split s.c\n");
  EXPECT_NE(reported.find("[3857]"), std::string::npos) << reported;
  EXPECT_EQ(t.record()->nCol, 4);
}

TEST_F(SplitTest, RunningOutOfMemoryLeavesTheTableWhole) {
  // Every allocation in turn fails: the split succeeds, or the table comes
  // back unsplit, never with lost or half-split cells. Only when the shell
  // table itself cannot be made again is it gone, with the failure said.
  int succeeded = 0;
  for (int k = 1; k < 400 && !succeeded; k++) {
    table("s", "c,n\n\"a,b,c\",1\nd,2\n");
    int index = -1;
    ASSERT_EQ(fnimna("s", &index), WD_TABLE);
    testing::internal::CaptureStderr();
    vkAllocFailAfter(k);
    int r = VKTable::splitColumn(&sh->vatb[index], 0, ",", "");
    vkAllocFailAfter(0);
    std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
    sh->noMemory = 0;
    Columns got = columns("s");
    if (r == 1) {
      EXPECT_EQ(got, (Columns{{"c", "s=a|d|b|c"}, {"n", "i=1|2|1|1"}})) << k;
      succeeded = k;
    } else if (!exists("s")) {
      EXPECT_NE(said.find("NO MORE MEMORY"), std::string::npos) << k << said;
    } else {
      EXPECT_EQ(got, (Columns{{"c", "s=a,b,c|d"}, {"n", "i=1|2"}})) << k;
    }
  }
  EXPECT_GT(succeeded, 1);
}

}  // namespace vksplit_test
