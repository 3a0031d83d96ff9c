// Tests of split on table columns: values after the first become appended
// copies of their row, string columns of numbers become numeric, a new
// name renames the table, refusals, and a split that runs out of memory
// leaving the table whole.
#include <gtest/gtest.h>

#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/vktable.h"
#include "tests/tables/shell/tablescript.h"

namespace vksplit_test {

using tablescript::Columns;

class SplitTest : public tablescript::TableScriptTest {
protected:
  // What a failed split must keep: the columns with the qualifiers of their
  // reals, their order, every row's selection word, the header.
  std::string state(const char* name) {
    int index = -1;
    if (fnimna(name, &index) != WD_TABLE) return "no table";
    std::string s = order(name);
    for (const auto& c : columns(name)) s += " " + c.first + ":" + c.second;
    const S_VATB* r = &sh->vatb[index];
    s += " ms=";
    for (int row = 0; row < r->nRow; row++) s += std::to_string(r->ms[row]) + ",";
    s += " note=" + std::string(VekTable(&sh->vatb[index]).getSHeader(KivString("note"), KivString("-")).c_str());
    return s;
  }
  // A table whose rebuilding would change it: a bound among its reals, a
  // row left out of the selection, a header.
  void rich(const char* name) {
    table(name, "q,c,n\n<4.5,\"a,b\",1\n2.5,d,2\n");
    int index = -1;
    ASSERT_EQ(fnimna(name, &index), WD_TABLE);
    sh->vatb[index].ms[1] = 0;
    ASSERT_NE(VekTable(&sh->vatb[index]).addSHeader(KivString("note"), KivString("kept"), -1, 0), nullptr);
  }
};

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
}

TEST_F(SplitTest, ARefusedNameLeavesTheTableAsItWas) {
  run("s_busy = \"x\"\n");
  struct {
    std::string name;
    const char* message;
  } cases[] = {
      {"s_busy", "[3812] table name 's_busy' is busy"},
      {"two words", "[3860] invalid table name 'two words'"},
      {std::string(200, 'x'), "[3813] table name"},
  };
  for (const auto& c : cases) {
    rich("s");
    std::string before = state("s");
    ASSERT_EQ(before, "q,c,n c:s=a,b|d n:i=1|2 q:r=<4.5|2.5 ms=1,0, note=kept");
    reported.clear();
    run(("split s.c name=\"" + c.name + "\"\n").c_str());
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.name << ": " << reported;
    EXPECT_EQ(state("s"), before) << c.name;
  }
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
  // Every allocation in turn fails: the split succeeds, or the table stays
  // as it was, never lost, rebuilt or half split; a new name's table goes
  // only with a split that succeeds.
  for (const char* name : {"", "t"}) {
    int succeeded = 0;
    for (int k = 1; k < 400 && !succeeded; k++) {
      rich("s");
      table("t", "z\n1\n");
      std::string before = state("s");
      int tables = sh->nTables;
      int index = -1;
      ASSERT_EQ(fnimna("s", &index), WD_TABLE);
      testing::internal::CaptureStderr();
      vkAllocFailAfter(k);
      int r = VKTable::splitColumn(&sh->vatb[index], 1, ",", name);
      vkAllocFailAfter(0);
      std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
      sh->noMemory = 0;
      if (r == 1) {
        const char* written = *name ? name : "s";
        EXPECT_EQ(columns(written), (Columns{{"c", "s=a|d|b"}, {"n", "i=1|2|1"}, {"q", "r=4.5|2.5|4.5"}}))
            << name << " " << k;
        EXPECT_EQ(exists("s"), !*name) << name << " " << k;
        EXPECT_EQ(sh->nTables, tables - (*name ? 1 : 0)) << name << " " << k;
        succeeded = k;
      } else {
        EXPECT_NE(said.find("NO MORE MEMORY"), std::string::npos) << name << " " << k << said;
        EXPECT_EQ(state("s"), before) << name << " " << k;
        EXPECT_EQ(columns("t"), (Columns{{"z", "i=1"}})) << name << " " << k;
        EXPECT_EQ(sh->nTables, tables) << name << " " << k;
      }
    }
    EXPECT_GT(succeeded, 1) << name;
  }
}

}  // namespace vksplit_test
