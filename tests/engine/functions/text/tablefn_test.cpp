// Tests of the table forms of String, Split, Sum and Transpose through the
// command loop: the HTML and TeX texts of a read table, tables split from
// string arrays and joined back, transposed tables, and the messages of
// bad formats, bad expressions and tables that cannot be transposed.
#include <gtest/gtest.h>

#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace tablefn_test {

using testscript::Script;
using testscript::ScriptTest;

class TableFunctionTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    ASSERT_NE(csvTable("ir", "i,r\n1,0.5\n2,4.25\n"), nullptr);
    ASSERT_NE(csvTable("nv", "n,v\nab,1\ncd,2\n"), nullptr);
    ASSERT_NE(csvTable("mk", "a,b\nx<y,50%\n"), nullptr);
  }
  // The array record of the shell variable name, null unless of that type.
  const S_VAANY* array(const char* name, int type) {
    int t = 0;
    const void* v = fnimnaValue(name, &t);
    return t == type ? static_cast<const S_VAANY*>(v) : nullptr;
  }
};

TEST_F(TableFunctionTest, StringOfTables) {
  const Script scripts[] = {
      {"print String(ir \"html\" header)\n",
       "<table>\n<tr>\n<td>i</td><td>r</td>\n</tr>\n<tr>\n<td>1</td><td>0.5</td>\n</tr>\n<tr>\n"
       "<td>2</td><td>4.25</td>\n</tr>\n\n</table>\n \n",
       nullptr},
      {"print String(ir \"html\")\n",
       "<table>\n<tr>\n<td>1</td><td>0.5</td>\n</tr>\n<tr>\n<td>2</td><td>4.25</td>\n</tr>\n\n</table>\n \n", nullptr},
      {"print String(ir \"tex\" header)\n",
       "    \\begin{tabular}{cc} \\hline\n      i & r \\\\ \\hline\n      1 & 0.5 \\\\ \n"
       "      2 & 4.25 \\\\ \\hline\n    \\end{tabular}\n \n",
       nullptr},
      // The format is known by its first letters.
      {"print String(mk \"texfile\")\n",
       "    \\begin{tabular}{cc} \\hline\n      x<y & 50\\% \\\\ \\hline\n    \\end{tabular}\n \n", nullptr},
      {"print String(mk \"html\")\n", "<table>\n<tr>\n<td>x&lt;y</td><td>50%</td>\n</tr>\n\n</table>\n \n", nullptr},
      {"print String(ir \"xml\")\n", "", "unsupported print format 'xml'"},
      {"print String(ir \"\" header)\n", "", "unsupported print format ''"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TableFunctionTest, SplitAndSum) {
  const Script scripts[] = {
      {"tt = Split({\"a=1;b=2\" \"b=3;c\"} \";\" \"=\")\nprint tt.a tt.b tt.c\n", "1  2 3   \n", nullptr},
      {"te = Split({\"a=1;b=2\" \"b=3;c\"} \";\" \"=\" exact)\nprint Sum(te \";\" \"=\")\n", "a=1;b=2 b=3 \n",
       nullptr},
      {"print Sum(tt {\"c\" \"tt.b\"} \"&\" \":\")\n", "b:2 b:3 \n", nullptr},
      {"print Sum(ir \";\" \"=\")\n", "i=1;r=0.5 i=2;r=4.25 \n", nullptr},
      {"tx = Split({\"k = 1 ,m=2\"} \" *, *\" \" *= *\" regexp)\nprint tx.k tx.m\n", "1 2 \n", nullptr},
      {"bb = Split({\"x,y\" \"y\"} \",\" binary)\nprint bb.x bb.y\n", "1 0 1 1 \n", nullptr},
      {"bad = Split({\"a=1\"} \")\" \"=\" regexp)\n", "", "Error in regular expression ')'"},
      {"print Split(\"a b\" \" \")\n", "a b \n", nullptr},
      // Forms without a table are Sum's own.
      {"print Sum({1 2})\n", "3 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  const S_VAANY* x = array("bb.x", WD_IARRAY);
  ASSERT_NE(x, nullptr);
  EXPECT_TRUE(x->flags & 0x100000);
  ASSERT_NE(array("tt.c", WD_SARRAY), nullptr);
  EXPECT_EQ(fnimna("bad", nullptr), WD_UNKNOWN);
}

TEST_F(TableFunctionTest, Transpose) {
  const Script scripts[] = {
      {"tr = Transpose(ir)\nprint tr.A tr.B Type(tr.A)\n", "1. 0.5 2. 4.25 rarray \n", nullptr},
      {"tn = Transpose(nv 1)\nprint tn.ab tn.cd Type(tn.ab)\n", "1 2 iarray \n", nullptr},
      // With a text column the result is text; 0 names no column.
      {"ts = Transpose(nv 0)\nprint ts.A ts.B Type(ts.B)\n", "ab 1 cd 2 sarray \n", nullptr},
      {"print Transpose(Split({\"q=1\"} \";\" \"=\") 1)\n", "",
       "[1754] wrong arguments in function Transpose. matrix operation. Syntax:\n  Transpose(<M_nxm>)=> <M_mxn>\n"},
      {"print Transpose(\"a\")\n", "", "[1754] wrong arguments in function Transpose. matrix operation."},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace tablefn_test
