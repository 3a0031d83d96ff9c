// The graphics-object record: the current form written and read back
// whole, the empty block refused, the flat forms of older writers (with
// and without the optional arrays, ended after the legacy label field,
// black colour with a colour array, after marker version 1), and damaged
// flat bodies that leave no variable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/stla.h"
#include "engine/projectfile/recgrob.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/projectfile/recfixture.h"

namespace recgrob_test {

using vkbbuilder::Body;
using vkbbuilder::Project;

// Two helpers feed the tests. grob() yields a live variable to be written, and flatHead() builds
// the bytes of an older layout by hand, so the reader is tested against fixed input and not
// against the output of the current writer.
class RecGrobTest : public recfixture::RecordTest {
protected:
  S_VAGROB* grob(const char* name) {
    // variable() returns an index into the shell's own table, so the pointer handed back refers to
    // a slot there and the tests fill in its contents in place.
    int i = variable(name, WD_GROB);
    return &sh->vagrob[i];
  }
  // The flat form of a triangle over three points, up to field 9.
  static Body flatHead(bool normals, bool colours, int red = 4) {
    // Three points need a coordinate count of 9. Coordinate k has the value k, so points[8] is 8.0
    // after reading if the array was taken whole and in order. Normals and colours follow as a
    // count and that many floats; when one is left out, its count of 0 still stands in the body.
    Body b;
    b.i4(3).i4(9);
    for (int k = 0; k < 9; k++) b.f4(static_cast<float>(k));
    b.i4(normals ? 9 : 0);
    for (int k = 0; normals && k < 9; k++) b.f4(1);
    b.i4(colours ? 9 : 0);
    // The first point is white (1, 1, 1) and the other two are black, which lets the black-colour
    // test tell which colour the reader starts from.
    for (int k = 0; colours && k < 9; k++) b.f4(k < 3 ? 1.0f : 0.0f);
    // One line with two indices, points 0 and 2, then one triangle with three, points 0, 1 and 2.
    // Without normals and colours the index 2 of the line fills bytes 64 to 67, and
    // RefusedBodiesLeaveNoVariable patches byte 67, so a field added before this one moves that
    // offset.
    b.i4(1).i4(2).i4(0).i4(2);
    b.i4(1).i4(3).i4(0).i4(1).i4(2);
    b.i4(0x2000);
    for (int k = 0; k < 8; k++) b.i2(k == 0 ? 0xffff : k);
    // These four bytes must stay last: the black-colour test finds the 5 and the 6 by counting
    // back from the end of the body.
    b.u1(red).u1(5).u1(6).u1(77);
    return b;
  }
};

TEST_F(RecGrobTest, CurrentFormRoundTrip) {
  S_VAGROB* g = grob("fixture");
  grobfixture::fillEverything(g);
  g->krlabel = 42;
  // The snapshot is taken before writing and serves twice: as the expected block inside the record
  // and as the state the variable must have after reading.
  std::string before = grobfixture::bytesOf(g);
  write({{WD_GROB, g}});
  std::string b;
  S_VKDIRENTRY e = entry(0, &b);
  EXPECT_EQ(e.flags & 0x20, 0x20);
  // The marker -2378, the form number 2 and the byte count of the block come before the block
  // itself. The label colour follows it as one byte, 0x2a being 42, and flag 0x20 in the directory
  // entry goes with that byte.
  Body head;
  head.i4(-2378).i4(2).i4(static_cast<long long>(before.size()));
  EXPECT_EQ(b, head.b + before + std::string(1, '\x2a'));
  // The contents are released first, so what the checks below find can only come from the record.
  freeGrob(g);
  EXPECT_EQ(readAll(), 1);
  g = value<S_VAGROB>("fixture", WD_GROB);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(grobfixture::bytesOf(g), before);
  EXPECT_EQ(g->krlabel, 42);  // the trailing byte
}

// Lines with colour codes (the scene capture with heavy) come back as
// triples with their codes; a flat record never carries codes.
TEST_F(RecGrobTest, LineColourCodesSurviveTheRecord) {
  S_VAGROB* g = grob("gheavy");
  // Three points joined by three lines, given as index pairs. Once codeLines() has added 4, 7 and
  // 0, the pairs become triples: 0 1 becomes 0 1 4. The line count stays 3 while ll grows from 6
  // to 9 integers, and a code of 0 is kept like the others.
  grobfixture::fill(g, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {0, 1, 1, 2, 2, 0});
  grobfixture::codeLines(g, {4, 7, 0});
  write({{WD_GROB, g}});
  freeGrob(g);
  EXPECT_EQ(readAll(), 1);
  g = value<S_VAGROB>("gheavy", WD_GROB);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->lineCodes, 1);
  ASSERT_EQ(g->nll, 3);
  EXPECT_EQ(grobfixture::ints(g->ll, 9), (std::vector<int>{0, 1, 4, 1, 2, 7, 2, 0, 0}));
}

TEST_F(RecGrobTest, FlatForms) {
  S_STLA label{};
  label.text = const_cast<char*>("flat label");
  label.size = 12;
  int n = 0;
  // The label block is produced by the engine's own converter, which also sets n. The bytes are
  // copied with that length, since they may hold zeros, and the buffer is then freed here.
  char* lb = stla_as_bin(&label, 8, &n);
  std::string labelBytes(lb, static_cast<size_t>(n));
  std::free(lb);
  // Each row lists the expected result beside the body. In the first, flag 0x20 announces a last
  // byte, so krlabel is 8; the other rows have no such flag and get 6. A body that stops after the
  // legacy label field leaves the comment null and drawopt 0. The last row has the marker with
  // version 1 and then the same flat layout.
  const struct {
    const char* what;
    Body body;
    int flags;
    int version;
    bool normals, colours, label;
    const char* text;
    unsigned drawopt;
    int krlabel;
  } cases[] = {
      {"whole", Body().raw(flatHead(true, true).b).i4(0).i4(1).i4(1).i4(n).raw(labelBytes).text("words").i4(9).u1(8),
       0x20, 16, true, true, true, "words", 9, 8},
      {"no optional arrays", Body().raw(flatHead(false, false).b).i4(0).i4(1).i4(0).text("t").i4(3), 0, 16, false,
       false, false, "t", 3, 6},
      {"ends after the label field", Body().raw(flatHead(true, false).b).i4(0), 0, 16, true, false, false, nullptr, 0,
       6},
      {"after marker version 1", Body().i4(-2378).i4(1).raw(flatHead(false, true).b).i4(0), 0, 16, false,
       true, false, nullptr, 0, 6},
  };
  for (const auto& c : cases) {
    Project p;
    p.version = c.version;
    p.add("gflat", WD_GROB, c.body, c.flags);
    put(p);
    // Warnings are switched on so that a refused record explains itself in the failure text of the
    // next line.
    setLogical("l_warn", 1);
    ASSERT_EQ(readAll(), 1) << c.what << testshell::drain(out);
    S_VAGROB* g = value<S_VAGROB>("gflat", WD_GROB);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->npoints, 3) << c.what;
    EXPECT_EQ(g->points[8], 8.0f) << c.what;
    EXPECT_EQ(g->norm != nullptr, c.normals) << c.what;
    EXPECT_EQ(g->kr != nullptr, c.colours) << c.what;
    EXPECT_EQ(g->nll, 1);
    EXPECT_EQ(g->ll[1], 2);
    EXPECT_EQ(g->ntr, 1);
    EXPECT_EQ(g->tr[2], 2);
    EXPECT_EQ(g->flags, 0x2000u) << c.what;
    EXPECT_EQ(g->display[0], 0xffffu);  // zero-extended
    EXPECT_EQ(g->display[7], 7u);
    EXPECT_EQ(g->krsolid, 4);
    EXPECT_EQ(g->transp, 77);
    EXPECT_EQ(g->stla != nullptr, c.label) << c.what;
    if (g->stla) {
      EXPECT_STREQ(g->stla->text, "flat label");
    }
    if (c.text) {
      EXPECT_STREQ(g->comment, c.text) << c.what;
    } else {
      EXPECT_EQ(g->comment, nullptr) << c.what;
    }
    EXPECT_EQ(g->drawopt, c.drawopt) << c.what;
    EXPECT_EQ(g->krlabel, c.krlabel) << c.what;
    // The name is used again by the next row, so the variable is deleted to keep that row from
    // seeing an old value.
    run("delete gflat\n");
  }
}

TEST_F(RecGrobTest, BlackWithColoursTakesTheNearestPaletteColour) {
  for (int version : {16, 12}) {
    Project p;
    p.version = version;
    // Here red is 0 while 5 and 6 remain, so krsolid has to stay 0 as written.
    p.add("black", WD_GROB, Body().raw(flatHead(false, true, 0).b).i4(0));
    put(p);
    // The head has 0 for red but 5 and 6 for the others: only all three 0
    // counts as black.
    ASSERT_EQ(readAll(), 1);
    S_VAGROB* g = value<S_VAGROB>("black", WD_GROB);
    EXPECT_EQ(g->krsolid, 0);
    Body b = flatHead(false, true, 0);
    std::string bytes = b.b;
    // The body ends in red, 5, 6, 77. Zeroing the third and second bytes from the end makes the
    // three colours 0 and leaves 77 alone.
    bytes[bytes.size() - 3] = 0;
    bytes[bytes.size() - 2] = 0;
    Project q;
    q.version = version;
    q.add("black", WD_GROB, Body().raw(bytes).i4(0));
    put(q);
    ASSERT_EQ(readAll(), 1);
    g = value<S_VAGROB>("black", WD_GROB);
    // White is the colour of the first point. A mean over the three points would be a third of
    // that, so this also fixes that the first point decides.
    int red = kivcolor2kr(KivColor(1.0, 1.0, 1.0));
    EXPECT_EQ(g->krsolid, red);
    EXPECT_EQ(g->krwire, red);
    EXPECT_EQ(g->krdot, red);
    // Files of format 12 or less: a fifth colour byte sets the flag 0x800000.
    EXPECT_EQ((g->flags & 0x800000) != 0, version == 12);
    run("delete black\n");
  }
}

TEST_F(RecGrobTest, RefusedBodiesLeaveNoVariable) {
  std::string head = flatHead(false, false).b;
  std::string badIndex = head;
  // Numbers are stored high byte first, so byte 67 is the low byte of the index at 64 to 67. The
  // valid indices for three points are 0 to 2, which makes 3 the smallest one out of range.
  badIndex[67] = 3;  // the line's second point index: 3 of 3 points
  // The rows with the marker -2378 have messages of their own, while damaged flat bodies share
  // one. A first number of -5 is not the marker and counts as a flat body with a negative point
  // count. In the row "count not 3P", two points would need 6 coordinates but 3 are announced.
  const struct {
    const char* what;
    Body body;
    const char* shown;
  } cases[] = {
      {"empty block", Body().i4(-2378).i4(2).i4(0), " Warning> empty grob 'bad'\n"},
      {"bad block", Body().i4(-2378).i4(2).i4(4).i4(77), " Warning> error reading grob 'bad'\n"},
      {"newer form", Body().i4(-2378).i4(3), " Warning> unable to read grob 'bad'. Try using newer vkb.\n"},
      {"point index", Body().raw(badIndex).i4(0), " Warning> record 'bad' is damaged: skipped\n"},
      {"count not 3P", Body().i4(2).i4(3).f4(0).f4(0).f4(0), " Warning> record 'bad' is damaged: skipped\n"},
      {"label text past the end", Body().raw(head).i4(100).raw("ab"), " Warning> record 'bad' is damaged: skipped\n"},
      {"label block version", Body().raw(head).i4(0).i4(2).i4(0), " Warning> record 'bad' is damaged: skipped\n"},
      {"label length high bit", Body().raw(head).i4(0).i4(1).i4(1).i4(-4), " Warning> record 'bad' is damaged: skipped\n"},
      {"negative points", Body().i4(-5), " Warning> record 'bad' is damaged: skipped\n"},
  };
  setLogical("l_warn", 1);
  for (const auto& c : cases) {
    Project p;
    p.add("bad", WD_GROB, c.body);
    put(p);
    // Earlier output is thrown away because the text is compared whole, not searched.
    testshell::drain(out);
    EXPECT_EQ(readAll(), 0) << c.what;
    EXPECT_EQ(testshell::drain(out), c.shown) << c.what;
    EXPECT_EQ(value<S_VAGROB>("bad", WD_GROB), nullptr) << c.what;
  }
}

}  // namespace recgrob_test
