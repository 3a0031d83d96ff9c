// The table record: a table with columns, an array header, column extras,
// row extras, element bytes and row marks written and read back; two
// columns without headers; row extras beyond the rows dropped; hostile
// nested tables (members of other kinds or owners, a system variable,
// counts past the end, columns of different lengths) that leave no
// variable behind.
#include <gtest/gtest.h>

#include <string>

#include "engine/projectfile/rectable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/vektable.h"
#include "tests/engine/projectfile/recfixture.h"

namespace rectable_test {

using vkbbuilder::Body;
using vkbbuilder::Project;

class RecTableTest : public recfixture::RecordTest {
protected:
  // Table T: T.a {1,2,3}, T.r {0.5,1.5,2.5} with element bytes and a
  // width, and the header array T.h {"x"}.
  S_VATB* table(bool header = true) {
    run("T.a = {1,2,3}\nT.r = {0.5,1.5,2.5}\nT.h = {\"x\"}\n");
    VekTable v;
    v.makeInShell("T", 0, false);
    S_VATB* t = v.record();
    S_VAIIAY* a = value<S_VAIIAY>("T.a", WD_IARRAY);
    S_VADBAY* r = value<S_VADBAY>("T.r", WD_RARRAY);
    S_VASTAY* h = value<S_VASTAY>("T.h", WD_SARRAY);
    r->spec = NNEW0(unsigned char, 3);
    r->spec[2] = 4;
    ArrayExtra* x = new ArrayExtra();
    x->width = 17;
    r->extra = x;
    int n = header ? 3 : 2;
    t->tb = NNEW0(void*, n);
    t->tbty = NNEW0(int, n);
    t->tb[0] = a, t->tbty[0] = WD_IARRAYCONST;
    t->tb[1] = r, t->tbty[1] = WD_RARRAYCONST;
    if (header) t->tb[2] = h, t->tbty[2] = WD_SARRAYCONST;
    t->nCol = 2;
    t->nHeader = header ? 1 : 0;
    t->nRow = 3;
    t->ms = NNEW0(int, 3);
    for (int i = 0; i < 3; i++) t->ms[i] = 1 + 2 * i;
    t->taborder = 5;
    t->chemicalViewOptions = 0x1234;
    S_ROW_EX* rx = NNEW0(S_ROW_EX, 3);
    rx[1].mask = 2, rx[1].height = 30, rx[1].label = 4;
    t->rowex = rx;
    return t;
  }
  // The frame and body of an integer array member.
  static Body member(int kind, const char* name, int n = 3) {
    Body b;
    b.i4(kind).text(name).i4(0).i4(n);
    for (int k = 0; k < n; k++) b.i4(k);
    return b;
  }
  bool gone() {
    return !value<S_VATB>("T", WD_TABLE) && !value<S_VAIIAY>("T.a", WD_IARRAY) && !value<S_VAIIAY>("T.b", WD_IARRAY);
  }
};

TEST_F(RecTableTest, RoundTrip) {
  S_VATB* t = table();
  write({{WD_TABLE, t}});
  std::string b;
  S_VKDIRENTRY e = entry(0, &b);
  EXPECT_EQ(e.flags & 0x60, 0x60);
  EXPECT_EQ(t->flags & 0x2000000, 0x2000000u);
  EXPECT_EQ(b.substr(4, 8), Body().i4(2).i4(1).b);
  EXPECT_EQ(b.substr(12, 8), Body().i4(13).i4(4).b);  // the first column's frame: kind 13, "T.a"
  run("delete T\n");
  ASSERT_TRUE(gone());
  EXPECT_EQ(readAll(), 1);
  t = value<S_VATB>("T", WD_TABLE);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->nCol, 2);
  ASSERT_EQ(t->nHeader, 1);
  EXPECT_EQ(t->nRow, 3);
  EXPECT_EQ(t->flags & 0x2000000, 0u);
  S_VAIIAY* a = value<S_VAIIAY>("T.a", WD_IARRAY);
  S_VADBAY* r = value<S_VADBAY>("T.r", WD_RARRAY);
  S_VASTAY* h = value<S_VASTAY>("T.h", WD_SARRAY);
  EXPECT_EQ(t->tb[0], a);
  EXPECT_EQ(t->tb[1], r);
  EXPECT_EQ(t->tb[2], h);
  EXPECT_EQ(t->tbty[0], WD_IARRAYCONST);
  EXPECT_EQ(t->tbty[2], WD_SARRAYCONST);
  EXPECT_EQ(a->pt[2], 3);
  EXPECT_EQ(r->pt[1], 1.5);
  ASSERT_NE(r->spec, nullptr);
  EXPECT_EQ(r->spec[2], 4);
  ASSERT_NE(r->extra, nullptr);
  EXPECT_EQ(static_cast<ArrayExtra*>(r->extra)->width, 17);
  EXPECT_EQ(a->extra, nullptr);
  EXPECT_EQ(t->ms[2], 5);
  EXPECT_EQ(t->taborder, 5);
  EXPECT_EQ(t->chemicalViewOptions, 0x1234u);
  ASSERT_NE(t->rowex, nullptr);
  const S_ROW_EX* rx = static_cast<const S_ROW_EX*>(t->rowex);
  EXPECT_EQ(rx[1].mask, 2u);
  EXPECT_EQ(rx[1].height, 30);
  EXPECT_EQ(rx[1].label, 4);
}

TEST_F(RecTableTest, TwoColumnsWithoutHeaders) {
  write({{WD_TABLE, table(false)}});
  std::string b;
  entry(0, &b);
  EXPECT_EQ(b.substr(4, 8), Body().i4(2).i4(0).b);
  run("delete T\n");
  EXPECT_EQ(readAll(), 1);
  S_VATB* t = value<S_VATB>("T", WD_TABLE);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->nCol, 2);
  EXPECT_EQ(t->nHeader, 0);
}

TEST_F(RecTableTest, RowExtrasBeyondTheRowsAreDropped) {
  Body b;
  b.i4(0x2000000).i4(1).i4(0).raw(member(13, "T.a", 2).b);
  b.i4(0).i2(0).i4(0);  // extras, settings
  b.i4(4);              // four row extras for two rows
  for (int k = 0; k < 4; k++) b.i4(k + 1).i2(k).u1(k).u1(0);
  b.i4(7).i4(8);  // row marks
  Project p;
  p.add("T", WD_TABLE, b, 0x60);
  put(p);
  EXPECT_EQ(readAll(), 1);
  S_VATB* t = value<S_VATB>("T", WD_TABLE);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->nRow, 2);
  const S_ROW_EX* rx = static_cast<const S_ROW_EX*>(t->rowex);
  EXPECT_EQ(rx[1].mask, 2u);
  EXPECT_EQ(t->ms[0], 7);
  EXPECT_EQ(t->ms[1], 8);
}

TEST_F(RecTableTest, HostileNestedTablesLeaveNothing) {
  // No row extras, then the marks of three rows.
  auto tail = []() { return Body().i4(0).i4(1).i4(1).i4(1); };
  const struct {
    const char* what;
    Body body;
  } cases[] = {
      {"an integer member", Body().i4(0).i4(1).i4(0).i4(7).text("T.a").i4(5).raw(tail().b)},
      {"another owner's member", Body().i4(0).i4(1).i4(0).raw(member(13, "U.a").b).raw(tail().b)},
      {"a table nested", Body().i4(0).i4(1).i4(0).i4(33).text("T.t").i4(0).i4(0).i4(0).raw(tail().b)},
      {"a string column", Body().i4(0).i4(1).i4(0).i4(11).text("T.s").i4(0).text("x").raw(tail().b)},
      {"an object-array item cut", Body().i4(0).i4(1).i4(0).i4(41).text("T.p").i4(0).i4(1).i4(11).i4(50).raw(tail().b)},
      {"the second member refused",
       Body().i4(0).i4(2).i4(0).raw(member(13, "T.a").b).raw(member(13, "x.b").b).raw(tail().b)},
      {"columns past the end", Body().i4(0).i4(0x7fffffff).i4(0).raw(member(13, "T.a").b)},
      {"element count past the end", Body().i4(0).i4(1).i4(0).i4(13).text("T.a").i4(0).i4(0x7fffffff)},
      {"columns of different lengths",
       Body().i4(0).i4(2).i4(0).raw(member(13, "T.a", 3).b).raw(member(13, "T.b", 2).b).raw(tail().b)},
      {"column extras past the end",
       Body().i4(0x2000000).i4(1).i4(0).raw(member(13, "T.a").b).i4(0x7fffffff)},
      {"row extras past the end", Body().i4(0).i4(1).i4(0).raw(member(13, "T.a").b).i4(0x1000000)},
      {"row marks cut", Body().i4(0).i4(1).i4(0).raw(member(13, "T.a").b).i4(0).i4(1).i4(1)},
  };
  for (const auto& c : cases) {
    Project p;
    p.add("T", WD_TABLE, c.body, 0x40);
    put(p);
    EXPECT_EQ(readAll(), 0) << c.what;
    EXPECT_TRUE(gone()) << c.what;
  }
  // The frame reader refuses a protected member: what the record made
  // before it is deleted again.
  run("T.b = {4}\n");
  S_VAIIAY* kept = value<S_VAIIAY>("T.b", WD_IARRAY);
  kept->flags |= VA_PROTECTED;
  Project q;
  q.add("T", WD_TABLE, Body().i4(0).i4(2).i4(0).raw(member(13, "T.a").b).raw(member(13, "T.b").b).raw(tail().b), 0x40);
  put(q);
  EXPECT_EQ(readAll(), 0);
  EXPECT_EQ(value<S_VATB>("T", WD_TABLE), nullptr);
  EXPECT_EQ(value<S_VAIIAY>("T.a", WD_IARRAY), nullptr);
  ASSERT_EQ(value<S_VAIIAY>("T.b", WD_IARRAY), kept);
  EXPECT_EQ(kept->size, 1);
  EXPECT_EQ(kept->pt[0], 4);
  kept->flags &= ~VA_PROTECTED;
  // A member named after a system variable never changes it.
  Project p;
  p.add("s_vekhome", WD_TABLE, Body().i4(0).i4(1).i4(0).raw(member(17, "s_vekhome.x").b).raw(tail().b), 0x40);
  put(p);
  EXPECT_EQ(readAll(), 0);
  EXPECT_EQ(value<S_VATB>("s_vekhome", WD_TABLE), nullptr);
}

TEST_F(RecTableTest, AnExistingTableIsReplaced) {
  S_VATB* t = table();
  write({{WD_TABLE, t}});
  run("T.z = {9}\n");
  t->tb[0] = value<S_VAIIAY>("T.z", WD_IARRAY);  // the old table's own column
  EXPECT_EQ(readAll(), 1);
  t = value<S_VATB>("T", WD_TABLE);
  EXPECT_EQ(t->nCol, 2);
  EXPECT_EQ(value<S_VAIIAY>("T.z", WD_IARRAY), nullptr);  // deleted with the old table
  EXPECT_EQ(value<S_VAIIAY>("T.a", WD_IARRAY)->size, 3);
}

}  // namespace rectable_test
