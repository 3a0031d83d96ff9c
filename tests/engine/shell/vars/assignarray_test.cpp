// Tests of assignments to integer, real and string arrays through the
// command loop: whole arrays, elements by index, index array and range,
// appends, their refusals, qualifier bytes, and the table a column
// belongs to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testscript.h"

namespace assignarray_test {

using testscript::Script;
using testscript::ScriptTest;

// Runs whole scripts through the command loop and then looks at the printed text, the reported
// text or the records themselves.
class AssignArrayTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal failure in the base setup only ends that function, so it is checked here before the
    // shell is used.
    if (HasFatalFailure()) return;
    // Turned off before any script runs, because tests here compare the output with exact text,
    // including an empty report.
    setLogical("l_info", 0);
  }
  // Looks up a variable's record and returns nullptr when the kind differs. The record is the
  // shell's own, so a pointer fetched once shows the effect of later scripts.
  template <class A>
  A* named(const char* name, int type) {
    int t = WD_UNKNOWN;
    void* r = fnimnaValue(name, &t);
    EXPECT_EQ(t, type) << name;
    return t == type ? static_cast<A*>(r) : nullptr;
  }
  // Table T of three rows with the integer column T.a = {1,2,3}.
  S_VATB* table() {
    // t is only a handle on this stack frame; the record it makes belongs to the shell and can be
    // returned.
    VekTable t;
    t.makeInShell("T", 0, false);
    S_VATB* r = t.record();
    int index = -1;
    EXPECT_EQ(mkshva("T.a", WD_IARRAY, &index), 1);
    S_VAIIAY* a = &sh->vaiiay[index];
    a->pt = NNEW0(int, 3);
    for (int i = 0; i < 3; i++) a->pt[i] = i + 1;
    a->size = 3;
    r->tb = NNEW0(void*, 1);
    r->tbty = NNEW0(int, 1);
    // The table points at the variable's record itself, not at a copy, so a script that assigns
    // T.a changes the table's column. The kind sits at the same position in tbty.
    r->tb[0] = a;
    r->tbty[0] = WD_IARRAYCONST;
    r->nCol = 1;
    // The row count has to equal the column's size, as whole assignments to the column are
    // measured against it. ms holds one mark per row, and 1 means selected.
    r->nRow = 3;
    r->ms = NNEW0(int, 3);
    for (int i = 0; i < 3; i++) r->ms[i] = 1;
    return r;
  }
};

TEST_F(AssignArrayTest, IntegerArrays) {
  // Values are used up in order and spare ones are ignored: g[2:3] = {5,6,7} stores 5 and 6. An
  // index array sets its own order, so g[{3,1}] puts 5 in g[3] and 6 in g[1], giving 6 2 5. A
  // single value goes to all listed positions. Ranges are checked as a whole before anything is
  // written.
  const Script scripts[] = {
      {"a = {1,2,3}\na[2] = 9\nprint a\na //= 4\nprint a\n", "1 9 3 \n1 9 3 4 \n", nullptr},
      {"a = {1,2,3}\na = {7,8}\nprint a\n", "7 8 \n", nullptr},
      {"g = {1,2,3}\ng[2:3] = {5,6,7}\nprint g\n", "1 5 6 \n", nullptr},
      {"g = {1,2,3}\ng[{3,1}] = {5,6,7}\nprint g\ng[{1,2}] = 0\nprint g\n", "6 2 5 \n0 0 5 \n", nullptr},
      // The elements before a bad index stay assigned.
      {"a = {1,2,3}\na[{1,5}] = {9,9}\nprint a\n", "9 2 3 \n", "[709] index 5 out of range [1,3]"},
      {"a = {1,2,3}\na[4] = 1\n", "", "[709] index 4 out of range [1,3]"},
      {"a = {1,2,3}\na[0:2] = {1,1}\n", "", "[707] at least one of indices 0:2 of iarray a out of range [1:3]"},
      {"a = {1,2,3}\na[3:2] = {1,1}\n", "", "[707] at least one of indices 3:2 of iarray a out of range [1:3]"},
      {"a = {1,2,3}\na *= 2\n", "", "[4103] unsupported iarray operation"},
      {"a = {1,2,3}\na[1] //= 2\n", "", "[4103] unsupported iarray operation"},
      {"a = {1,2,3}\na = 5\n", "", "[710] wrong iarray assignment or name conflict"},
      {"a = {1,2,3}\na = \"x\"\n", "", "[710] wrong iarray assignment or name conflict"},
      {"n[1:2] = {1,2}\n", "", "[711] wrong iarray initialization"},
      // Appending an array to itself appends its previous elements.
      {"a = {1,2}\na //= a\nprint a\n", "1 2 1 2 \n", nullptr},
      {"a = {1,2}\na //= \"x\"\nprint a\n", "1 2 \n", nullptr},
      {"c //= 5\nc //= 6\nprint c\n", "5 6 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(AssignArrayTest, RealArrays) {
  // Integers are accepted and stored as reals. With fewer values than indices the rest stay as
  // they are: r[{1,3}] = {0.5} changes only r[1]. The same mistake has its own number for each
  // kind of source, 712 for a real array and 714 for an integer one.
  const Script scripts[] = {
      {"r = {1.5,2.5}\nr[1] = 4\nprint r\n", "4. 2.5 \n", nullptr},
      {"r = {1.5,2.5}\nr = {1,2,3}\nprint r\n", "1. 2. 3. \n", nullptr},
      {"r = {1.5,2.5,3.5}\nr[2:3] = {7,8,9}\nprint r\nr[{1,3}] = {0.5}\nprint r\n", "1.5 7. 8. \n0.5 7. 8. \n",
       nullptr},
      {"r = {1.5,2.5}\nr[{1,2}] = 1.\nr //= 3.\nr //= {4.,5.}\nprint r\n", "1. 1. 3. 4. 5. \n", nullptr},
      {"r = {1.5}\nr[2] = 1.\n", "", "[709] index 2 out of range [1,1]"},
      {"r = {1.5,2.5}\nr[1] = {1.,2.}\n", "", "[713] wrong rarray assignment"},
      {"r = {1.5,2.5}\nr[2:3] = {1.,2.}\n", "", "[712] at least one of indices 2:3 of rarray r out of range [1:2]"},
      {"r = {1.5,2.5}\nr[2:3] = {1,2}\n", "", "[714] at least one of indices 2:3 of rarray r out of range [1:2]"},
      {"r = {1.5,2.5}\nr[1] = {1,2}\n", "", "[715] wrong rarray assignment"},
      {"r = {1.5,2.5}\nr = \"x\"\n", "", "[717] wrong rarray assignment or name conflict in r = \"x\""},
      {"r = {1.5,2.5}\nr += {1.,1.}\n", "", "[4104] unsupported rarray operation"},
      {"r = {1.5,2.5}\nr //= r\nprint r\n", "1.5 2.5 1.5 2.5 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(AssignArrayTest, QualifierBytes) {
  run("r = {1.5,2.5,3.5}\n");
  S_VADBAY* r = named<S_VADBAY>("r", WD_RARRAY);
  ASSERT_NE(r, nullptr);
  // Qualifier bytes exist only when needed; an array of plain values has none.
  EXPECT_EQ(r->spec, nullptr);
  // A marked value makes the bytes; a plain one clears its position.
  sh->vadb[variable("m", WD_REAL)].qualifier = DB_BELOW;
  run("r[2] = m\n");
  ASSERT_NE(r->spec, nullptr);
  EXPECT_EQ(r->spec[0], DB_PLAIN);
  EXPECT_EQ(r->spec[1], DB_BELOW);
  // The append takes the size from 3 to 5, and the bytes must grow with the values: the old mark
  // stays at position 2 and the new positions are plain.
  run("r //= {1.,2.}\n");
  ASSERT_EQ(r->size, 5);
  EXPECT_EQ(r->spec[1], DB_BELOW);
  EXPECT_EQ(r->spec[4], DB_PLAIN);
  run("r[2:2] = {4.}\n");
  EXPECT_EQ(r->spec[1], DB_PLAIN);
  // A mark is set again first, so that the whole assignment has bytes to drop. The record stays
  // the same one, which is why r can still be used.
  run("r[1] = m\nr = {1,2,3}\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(r->size, 3);
  EXPECT_EQ(r->spec, nullptr);
}

TEST_F(AssignArrayTest, StringArrays) {
  // In the second script the array has shrunk to two elements, so 2:3 is refused and both stay.
  // The minus sign removes matching elements: a, b, c without b leaves a c, with s being source
  // and target at once.
  const Script scripts[] = {
      {"s = {\"a\",\"b\",\"c\"}\ns[2] = \"x\"\ns[{1,3}] = {\"y\",\"z\"}\nprint s\n", "y x z \n", nullptr},
      {"s = {\"a\",\"b\",\"c\"}\ns = {\"p\",\"q\"}\ns[2:3] = {\"r\"}\nprint s\n", "p q \n",
       "[719] at least one of indices 2:3 of sarray s out of range [1:2]"},
      {"s = {\"a\",\"b\",\"c\"}\ns[1:2] = {\"r\",\"t\",\"u\"}\nprint s\n", "r t c \n", nullptr},
      {"s = {\"a\",\"b\"}\ns //= s\nprint s\n", "a b a b \n", nullptr},
      {"s = {\"a\",\"b\"}\ns //= \"c\"\ns = s - {\"b\"}\nprint s\n", "a c \n", nullptr},
      {"s = {\"a\",\"b\",\"c\"}\ns[5] = \"x\"\n", "", "[709] index 5 out of range [1,3]"},
      {"s = {\"a\"}\ns //= 1\n", "", "[4106] unsupported sarray concatenation."},
      {"s = {\"a\"}\ns = 1\n", "", "[722] wrong sarray assignment or name conflict"},
      {"s = {\"a\"}\ns += \"b\"\n", "", "[4105] unsupported sarray operation"},
      {"s = {\"a\",\"b\"}\ns[1] = {\"p\",\"q\"}\n", "", "[720] wrong sarray assignment"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(AssignArrayTest, TableColumns) {
  S_VATB* t = table();
  // A whole assignment must have one element per table row. Two values for three rows are refused
  // and the column keeps 1 2 3.
  run("T.a = {7,8}\nprint T.a\n");
  EXPECT_NE(reported.find("[4109] size mismatch when assigning to a table column: 2 instead of 3"),
            std::string::npos) << reported;
  EXPECT_EQ(printed, "1 2 3 \n");
  // Three values fit and replace the column; an append is allowed to change the length, so the
  // table has to follow with a fourth row.
  run("T.a = {7,8,9}\nT.a //= 4\nprint T.a\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "7 8 9 4 \n");
  // The table grows with its column; the new row is selected.
  EXPECT_EQ(t->nRow, 4);
  EXPECT_EQ(t->ms[3], 1);
  S_VAIIAY* a = named<S_VAIIAY>("T.a", WD_IARRAY);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->flags & VA_MODIFIED);
}

}  // namespace assignarray_test
