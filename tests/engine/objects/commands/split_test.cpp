// Tests of the split command: graphics objects into their connected
// pieces (ranked, trimmed, joined, replacing the source), sequences at
// runs of N, tables into variables, objects' residues into molecules, and
// the syntax error of a command that names nothing to split.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/objects/commands/splitcmd.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/nametable.h"  // mvimshob
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace split_test {

using grobfixture::fill;
using grobfixture::floats;
using grobfixture::ints;

// Fixture for the split tests, on top of a build fixture that runs command text and leaves the
// output in printed and reported. It adds what the cases need besides graphics objects: a sequence
// given directly as text, a lookup of a sequence by name, a test that a name is taken, and
// cleaners that let a table of cases reuse the same names.
class SplitCommandTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so the failure has to
    // be looked up here before the shell is used.
    if (HasFatalFailure()) return;
    // Most checks below compare the " Info>" lines word for word, so information messages are
    // switched on for the whole fixture.
    setLogical("l_info", 1);
  }
  // Gives the named sequence variable a new text. The old text is freed first and length is set
  // along with se, because the two have to agree: "ACNNGT" gets length 6.
  void sequence(const char* name, const char* text) {
    S_VASE* s = &sh->vase[variable(name, WD_SEQUENCE)];
    free(s->se);
    s->se = msncpy(text, -1);
    s->length = static_cast<int>(std::string(text).size());
  }
  // A name that is unknown or belongs to another type gives "(none)", which keeps a missing
  // sequence apart from an existing one without text, which gives "".
  static std::string text(const char* name) {
    int index = -1;
    if (fnimna(name, &index) != WD_SEQUENCE || index < 0) return "(none)";
    return sh->vase[index].se ? sh->vase[index].se : "";
  }
  // Holds for a name of any type, so a false result shows that the name is wholly unused.
  static bool exists(const char* name) { return fnimna(name, nullptr) != WD_UNKNOWN; }
  // Deletes from the last object downwards and stops at the system objects. The loop has no
  // counter of its own: it ends because nGrobs falls with each deletion.
  static void clearGrobs() {
    while (sh->nGrobs > sh->nSysGrobs) dtGrob(sh->nGrobs - 1, nullptr);
  }
  // Walks down from the end so that a deletion cannot shift an entry still to be visited. Entries
  // with an empty name are passed over, and the system sequences at the start are left alone.
  static void clearSequences() {
    for (int i = sh->nSequences - 1; i >= sh->nSysSequences; i--)
      if (sh->vase[i].name[0]) dtSequence(i);
  }
};

// Points along x: point i at (i, 0, 0), so a piece's points tell which
// source points it took.
std::vector<float> row(int n) {
  std::vector<float> p;
  for (int i = 0; i < n; i++) p.insert(p.end(), {static_cast<float>(i), 0, 0});
  return p;
}
std::vector<float> xsOf(const S_VAGROB* g) {
  std::vector<float> x;
  // Points are stored as x, y, z triples, so point i has its x at 3 * i.
  for (int i = 0; i < g->npoints; i++) x.push_back(g->points[3 * i]);
  return x;
}

TEST_F(SplitCommandTest, TwoSeparateTrianglesBecomeTwoObjects) {
  S_VAGROB* g = grobVariable("g");
  // The normals passed last are the same numbers as the points. A normal of (3, 0, 0) in a piece
  // therefore belongs to source point 3, which is how the check on g2 sees that normals travel
  // with their points.
  fill(g, row(6), {0, 1, 2, 3, 4, 5}, {}, {}, row(6));
  g->flags = GROB_CONNECTED;
  g->krsolid = 9;
  run("split g\n");
  EXPECT_EQ(printed, " Info> 2 grobs  g1 ... g2  created\n");
  EXPECT_EQ(integer("i_out"), 2);
  S_VAGROB* a = grobNamed("g1");
  S_VAGROB* b = grobNamed("g2");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(xsOf(a), (std::vector<float>{0, 1, 2}));
  EXPECT_EQ(xsOf(b), (std::vector<float>{3, 4, 5}));
  // Source points 3, 4, 5 are points 0, 1, 2 of the second piece, so its triangle is renumbered
  // from {3, 4, 5} to {0, 1, 2}.
  EXPECT_EQ(ints(b->tr, 3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(floats(b->norm, 9), (std::vector<float>{3, 0, 0, 4, 0, 0, 5, 0, 0}));
  EXPECT_EQ(b->kr, nullptr);
  // Object-wide settings are carried over to a piece, here the flags and krsolid that were set on
  // the source before the split.
  EXPECT_EQ(b->flags, static_cast<unsigned>(GROB_CONNECTED));
  EXPECT_EQ(b->krsolid, 9);
  // The source stays as it was.
  ASSERT_NE(grobNamed("g"), nullptr);
  EXPECT_EQ(grobNamed("g")->npoints, 6);
  EXPECT_EQ(grobNamed("g")->ntr, 2);
}

TEST_F(SplitCommandTest, PiecesAreRankedTrimmedJoinedOrReplaceTheSource) {
  // Pieces interleaved over the points: A = {0, 2, 4, 6} (two triangles),
  // B = {1, 3, 5} (one triangle), C = {7, 8} (a line).
  const std::vector<int> tr = {0, 2, 4, 5, 3, 1, 2, 6, 4};
  // The line is given backwards, from 8 to 7, so that the check at the end can tell whether a
  // piece keeps the direction of its lines.
  const std::vector<int> ll = {8, 7};
  struct Case {
    const char* command;
    const char* printed;
    long long out;
    // For a joined result there is one entry, holding the points of the pieces one after another.
    std::vector<std::vector<float>> pieces;  // x of the points of root1, root2 ...
    const char* root;
  };
  // The pieces have 4, 3 and 2 points. An integer argument limits how many pieces are made: 2
  // leaves out C. A real argument is the least number of points: 4.5 acts as 4, since A with
  // exactly four points stays, while B and C are skipped with 5 of 9 points, 55.6%. With 3. the
  // pieces A and B stay, and join puts their 7 of 9 points, 77.8%, into one object. In that case
  // i_out is 3, not the number of objects made.
  const Case kCases[] = {
      {"split g\n", " Info> 3 grobs  g1 ... g3  created\n", 3, {{0, 2, 4, 6}, {1, 3, 5}, {7, 8}}, "g"},
      {"split g 2\n", " Info> 2 grobs  g1 ... g2  created\n", 2, {{0, 2, 4, 6}, {1, 3, 5}}, "g"},
      {"split g 4.5\n",
       " Info> 1 grobs  g1 ... g1  created (skipped 2 grobs with <4 points, which is 55.6% of points)\n", 1,
       {{0, 2, 4, 6}}, "g"},
      {"split g \"piece\"\n", " Info> 3 grobs  piece1 ... piece3  created\n", 3, {{0, 2, 4, 6}, {1, 3, 5}, {7, 8}},
       "piece"},
      {"split g 3. join \"j\"\n", " Info> trimmed grob 'j' created (77.8% points retained)\n", 3,
       {{0, 2, 4, 6, 1, 3, 5}}, "j"},
  };
  for (const Case& c : kCases) {
    S_VAGROB* g = grobVariable("g");
    freeGrob(g);
    fill(g, row(9), tr, ll);
    run(c.command);
    EXPECT_EQ(printed, c.printed) << c.command;
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(integer("i_out"), c.out) << c.command;
    const std::string root = c.root;
    // A joined object takes the root name itself, such as j, while separate pieces get the root
    // with a number from 1 up.
    const bool joined = std::string(c.command).find("join") != std::string::npos;
    for (size_t k = 0; k < c.pieces.size(); k++) {
      const std::string name = joined ? root : root + std::to_string(k + 1);
      S_VAGROB* p = grobNamed(name.c_str());
      ASSERT_NE(p, nullptr) << c.command << " " << name;
      EXPECT_EQ(xsOf(p), c.pieces[k]) << c.command << " " << name;
    }
    // The name after the last expected piece must be free, which catches a piece too many: g3
    // after "split g 2", g4 after a plain split.
    EXPECT_FALSE(exists((root + std::to_string(c.pieces.size() + 1)).c_str())) << c.command;
    // Removes the source and the pieces, so that a g1 left by one case cannot satisfy the checks
    // of the next.
    clearGrobs();
  }
  // Triangles and lines follow their points' local indexes.
  fill(grobVariable("g"), row(9), tr, ll);
  run("split g\n");
  // In A the source points 0, 2, 4, 6 become 0, 1, 2, 3, so {0, 2, 4} turns into {0, 1, 2} and {2,
  // 6, 4} into {1, 3, 2}. In B the points 1, 3, 5 become 0, 1, 2, so {5, 3, 1} turns into {2, 1,
  // 0}. The corner order, and with it the facing of a triangle, is kept.
  EXPECT_EQ(ints(grobNamed("g1")->tr, 6), (std::vector<int>{0, 1, 2, 1, 3, 2}));
  EXPECT_EQ(ints(grobNamed("g2")->tr, 3), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(grobNamed("g3")->ntr, 0);
  EXPECT_EQ(ints(grobNamed("g3")->ll, 2), (std::vector<int>{1, 0}));
}

TEST_F(SplitCommandTest, TheLargestPieceReplacesTheSourceWithDelete) {
  // The first two triangles share points 1 and 2 and form a piece of four points; the third is a
  // piece of three. The limit of 1 leaves the larger one, and delete gives it the source's name
  // instead of g1.
  fill(grobVariable("g"), row(7), {0, 1, 2, 1, 2, 3, 4, 5, 6});
  run("split g 1 delete\n");
  EXPECT_EQ(printed, " Info> trimmed grob  'g' (4 vrtx) replaced the original (7 vrtx)\n");
  EXPECT_EQ(integer("i_out"), 1);
  ASSERT_NE(grobNamed("g"), nullptr);
  EXPECT_EQ(xsOf(grobNamed("g")), (std::vector<float>{0, 1, 2, 3}));
  EXPECT_FALSE(exists("g1"));
}

TEST_F(SplitCommandTest, JoinedPiecesReplaceTheSourceWithDelete) {
  fill(grobVariable("g"), row(9), {0, 2, 4, 5, 3, 1, 2, 6, 4}, {8, 7});
  run("split g 3. join delete\n");
  EXPECT_EQ(printed, " Info> trimmed grob  'g' (7 vrtx) replaced the original (9 vrtx)\n");
  EXPECT_EQ(integer("i_out"), 3);
  ASSERT_NE(grobNamed("g"), nullptr);
  EXPECT_EQ(xsOf(grobNamed("g")), (std::vector<float>{0, 2, 4, 6, 1, 3, 5}));
  // The pieces lie one behind the other: A fills points 0 to 3 and B fills 4 to 6, so B's local
  // triangle {2, 1, 0} is shifted by 4 to {6, 5, 4}. Triangles are grouped by piece too: both of A
  // come before the one of B, although B's stands between them in the source.
  EXPECT_EQ(ints(grobNamed("g")->tr, 9), (std::vector<int>{0, 1, 2, 1, 3, 2, 6, 5, 4}));
  EXPECT_FALSE(exists("g1"));
}

TEST_F(SplitCommandTest, TheStoreLimitCapsTheNewObjects) {
  // Five triangles without a common point would give five pieces, more than the two free places
  // left below.
  fill(grobVariable("g"), row(15), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
  for (const char* other : {"o1", "o2", "o3"}) grobVariable(other);
  // The count is taken after g and the three other objects were made, so the lowered limit leaves
  // room for exactly two new ones.
  const int saved = sh->MnGrobs, existing = sh->nGrobs;
  sh->MnGrobs = existing + 2;
  setLogical("l_warn", 1);
  run("split g\n");
  // The limit is put back before the checks, so nothing that follows works under the lowered
  // value.
  sh->MnGrobs = saved;
  EXPECT_EQ(reported, " Warning> too many grobs exist already [" + std::to_string(existing) +
                          "]. Delete them or quit and increase the MnGrob limit in vek.cfg [" +
                          std::to_string(existing + 2) + "]\n");
  EXPECT_EQ(printed, " Info> 2 grobs  g1 ... g2  created\n");
  EXPECT_EQ(integer("i_out"), 2);
  EXPECT_FALSE(exists("g3"));
}

TEST_F(SplitCommandTest, JoinTakesTheNextNameWhenTheRootIsTaken) {
  // Pieces of 12, 10 and 3 points: a fan of triangles each.
  std::vector<int> tr;
  auto fan = [&](int first, int n) {
    // Triangles share the point first, which makes the fan one connected piece. A fan of n points
    // has n - 2 triangles: 10, 8 and 1 for the three made here.
    for (int i = first + 1; i + 1 < first + n; i++) tr.insert(tr.end(), {first, i, i + 1});
  };
  fan(0, 12), fan(12, 10), fan(22, 3);
  fill(grobVariable("g"), row(25), tr);
  fill(grobVariable("kept"), row(3), {0, 1, 2});
  // The limit of 10 keeps the fans of 12 and of exactly 10 points, 22 of 25 or 88.0%. The name
  // kept belongs to another object, so the result is called kept1.
  run("split g 10. join \"kept\" delete\n");
  EXPECT_EQ(printed, " Info> trimmed grob 'kept1' created (88.0% points retained)\n");
  setLogical("l_warn", 1);
  run("split g 10. join \"kept\" delete\n");
  // Both streams are searched as one text, so the check holds whichever of them carries the
  // warning.
  EXPECT_NE((printed + reported).find(" Warning> option delete failed, grob kept1 created\n"), std::string::npos) << printed;
  ASSERT_NE(grobNamed("kept1"), nullptr);
  EXPECT_EQ(grobNamed("kept1")->npoints, 22);
  EXPECT_EQ(grobNamed("kept1")->ntr, 10 + 8);
  // The object that held the wanted name is untouched, and the source survives as well, since the
  // delete option was not carried out.
  EXPECT_EQ(grobNamed("kept")->npoints, 3);
  EXPECT_NE(grobNamed("g"), nullptr);
}

TEST_F(SplitCommandTest, ConnectedEmptyAndMalformedObjects) {
  struct Case {
    const char* what;
    std::vector<float> points;
    std::vector<int> tr, ll;
    const char* printed;
    long long out;
  };
  // Two triangles with common points, or with a line from 2 to 3 between them, are one piece and
  // are left alone. In the last case each triangle and the line has an index outside 0 to 2. Such
  // an item is dropped whole: {0, 1, 7} does not even link 0 with 1, so the three points end up as
  // three pieces.
  const Case kCases[] = {
      {"connected", row(4), {0, 1, 2, 2, 3, 1}, {}, " Info> grob is all connected, leaving intact\n", 0},
      {"connected through a line", row(6), {0, 1, 2, 3, 4, 5}, {2, 3}, " Info> grob is all connected, leaving intact\n",
       0},
      {"out-of-range indexes take no part", row(3), {0, 1, 7, -4, 1, 2}, {0, 99},
       " Info> 3 grobs  g1 ... g3  created\n", 3},
  };
  for (const Case& c : kCases) {
    S_VAGROB* g = grobVariable("g");
    freeGrob(g);
    fill(g, c.points, c.tr, c.ll);
    // A value the command would not produce is stored first, so an i_out of 0 shows that the
    // command wrote it and did not just leave the variable alone.
    setInteger("i_out", -7);
    run("split g\n");
    EXPECT_EQ(printed, c.printed) << c.what;
    EXPECT_EQ(integer("i_out"), c.out) << c.what;
    if (c.out == 0) {
      EXPECT_FALSE(exists("g1")) << c.what;
    }
    clearGrobs();
  }
  // No triangles and no lines: nothing to split.
  setLogical("l_warn", 1);
  // Three loose points without triangles or lines are refused with a warning. This differs from
  // the case above, where lists are present but hold no usable item.
  fill(grobVariable("g"), row(3), {});
  run("split g\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(reported, " Warning> [1067] can not split grob 'g'. It has 0 triangles and 0 lines\n");
  EXPECT_FALSE(exists("g1"));
}

TEST_F(SplitCommandTest, AKeywordAloneSplitsTheOnlyObject) {
  fill(grobVariable("g"), row(6), {0, 1, 2, 3, 4, 5});
  // The type word stands for an object only while there is a single candidate. After this run g,
  // g1 and g2 exist, so the same command becomes ambiguous and ends in the syntax message.
  run("split grob\n");
  EXPECT_EQ(printed, " Info> 2 grobs  g1 ... g2  created\n");
  run("split grob\n");  // three objects now
  EXPECT_NE(reported.find("[1061] Error. Syntax:\n split g_"), std::string::npos) << reported;
}

TEST_F(SplitCommandTest, APieceNamedAsTheSourceTakesItsRecord) {
  // The root name makes the first piece's name the source's own: the
  // source's geometry is read to the end all the same.
  fill(grobVariable("g1"), row(6), {0, 1, 2, 3, 4, 5});
  run("split g1 \"g\"\n");
  EXPECT_EQ(printed, " Info> 2 grobs  g1 ... g2  created\n");
  EXPECT_EQ(xsOf(grobNamed("g1")), (std::vector<float>{0, 1, 2}));
  // Points 3 to 5 come from the source, whose name the first piece has taken by then. They would
  // be lost if that piece replaced the source's geometry before the second one was copied.
  EXPECT_EQ(xsOf(grobNamed("g2")), (std::vector<float>{3, 4, 5}));
}

TEST_F(SplitCommandTest, SequencesSplitAtLongRunsOfN) {
  struct Case {
    const char* text;
    const char* command;
    std::vector<const char*> parts;
    const char* printed;
  };
  // The number is the shortest run of N that cuts: the run of four cuts at 3 and at 4 but not at
  // 5, where the whole text comes back as one part. Without a number a single N cuts, as in ACNGT.
  // Runs at either end leave no empty parts, and a shorter run stays inside its part, as NN does
  // in ANNC. A text of N alone gives no part at all.
  const Case kCases[] = {
      {"ACNNNNGT", "split myseq 3\n", {"AC", "GT"}, " Info> 2 (i_out) shorter sequences created\n"},
      {"ACNNNNGT", "split myseq 5\n", {"ACNNNNGT"}, " Info> 1 (i_out) shorter sequence created\n"},
      {"ACNNNNGT", "split myseq 4\n", {"AC", "GT"}, " Info> 2 (i_out) shorter sequences created\n"},
      {"NNACNGTNN", "split myseq\n", {"AC", "GT"}, " Info> 2 (i_out) shorter sequences created\n"},
      {"ANNCNNNNNNG", "split myseq 3\n", {"ANNC", "G"}, " Info> 2 (i_out) shorter sequences created\n"},
      {"NNNN", "split myseq\n", {}, " Info> 0 (i_out) shorter sequence created\n"},
  };
  for (const Case& c : kCases) {
    sequence("myseq", c.text);
    run(c.command);
    EXPECT_EQ(printed, c.printed) << c.text << " " << c.command;
    EXPECT_EQ(integer("i_out"), static_cast<long long>(c.parts.size())) << c.text;
    for (size_t k = 0; k < c.parts.size(); k++)
      EXPECT_EQ(text(("myseq_" + std::to_string(k + 1)).c_str()), c.parts[k]) << c.text << " " << c.command;
    // The number after the last part must be unused. For the text of N alone this means that even
    // myseq_1 does not exist.
    EXPECT_EQ(text(("myseq_" + std::to_string(c.parts.size() + 1)).c_str()), "(none)") << c.text << " " << c.command;
    // Removes myseq together with its parts, so parts of an earlier case cannot be taken for those
    // of the next.
    clearSequences();
  }
  // A null sequence is accepted and counts as giving no parts.
  EXPECT_EQ(splitSequenceByN(nullptr, 1), 0);
  sequence("myseq", "ACNNGT");
  // A negative run length is refused before a part is made.
  run("split myseq -1\n");
  EXPECT_NE(reported.find("should not be negative"), std::string::npos) << reported;
  EXPECT_FALSE(exists("myseq_1"));
}

TEST_F(SplitCommandTest, ATableBecomesItsColumns) {
  ASSERT_NE(csvTable("t", "A,B\n1,x\n2,y\n"), nullptr);
  run("split t\n");
  EXPECT_EQ(printed, " Info> table t has been split into  A B (see s_out)\n");
  EXPECT_EQ(reported, "");
  // The table is used up by the split: its columns live on as variables of their own, under the
  // column names and with their own array types.
  EXPECT_FALSE(exists("t"));
  EXPECT_EQ(fnimna("A", nullptr), WD_IARRAY);
  EXPECT_EQ(fnimna("B", nullptr), WD_SARRAY);
  const S_VAST* out = static_cast<const S_VAST*>(settingRecord("s_out", WD_STRING));
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out->vu, "A B");

  // s_out may hold the shell's shared empty text (a command that found
  // nothing leaves it so); the new text must not free that.
  std::free(out->vu);
  const_cast<S_VAST*>(out)->vu = const_cast<char*>(sh->emptyText);
  ASSERT_NE(csvTable("u", "C\n1\n"), nullptr);
  run("split u\n");
  // The record was fetched before the second split and is read again through the same pointer, so
  // this relies on s_out staying where it is and getting only a new text.
  EXPECT_STREQ(out->vu, "C");
}

TEST_F(SplitCommandTest, ATableWithABadOrTakenNameStaysWhole) {
  struct Case {
    const char* csv;
    const char* renamed;  // the second column's new name, or null
    const char* error;
  };
  // In both cases the fault lies in the second column and the first one is fine. Moving columns
  // out one by one until a name fails would leave x behind as a variable, so these cases show that
  // the names are checked before the table is touched.
  const Case kCases[] = {
      {"x,a\n1,2\n", nullptr, "[1059] cannot split table: word 'a' already exists"},
      {"x,y\n1,2\n", "t.2y", "[1058] cannot split table: 2y is not a legal name"},
  };
  // Takes the name a, which the second column of the first case would need.
  variable("a", WD_INTEGER);
  for (const Case& c : kCases) {
    S_VATB* t = csvTable("t", c.csv);
    ASSERT_NE(t, nullptr) << c.csv;
    // The name is copied out before the command runs, so the later check does not depend on the
    // column record.
    const std::string first = static_cast<S_VAANY*>(t->tb[0])->name;
    // The reader makes legal names: the bad one is given afterwards.
    if (c.renamed) {
      // A column's full name has the table's name in front, as in t.2y; the message of the split
      // speaks of the bare 2y, the name the variable would get.
      ASSERT_EQ(mvimshob(static_cast<S_VAANY*>(t->tb[1])->name, c.renamed), 1);
    }
    run("split t\n");
    EXPECT_NE(reported.find(c.error), std::string::npos) << reported;
    EXPECT_TRUE(exists("t"));
    EXPECT_TRUE(exists(first.c_str())) << first;
    EXPECT_FALSE(exists("x"));
    // The table survived the refused split and has to go before the next case builds another t.
    // Its index is its distance from the start of the table array.
    dtTable(static_cast<int>(t - sh->vatb), 1);
  }
}

// Molecules of an object.
int molecules(const S_OB* ob) {
  int n = 0;
  // A null object counts as one without molecules.
  for (const S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next) n++;
  return n;
}

TEST_F(SplitCommandTest, TheResidueOfAnObjectSplitsIntoMolecules) {
  // Two carbon monoxide molecules in one residue.
  S_OB* ob = seltree::addObject("two", 1, {seltree::Mol{"m", {seltree::Res{"unk", 1, {"c1", "o1", "c2", "o2"}}}}});
  ASSERT_NE(ob, nullptr);
  // Bonds are made within each pair and none between the pairs, so the one residue holds two
  // groups that are not connected.
  seltree::bond(seltree::atomAt(ob, 0), seltree::atomAt(ob, 1));
  seltree::bond(seltree::atomAt(ob, 2), seltree::atomAt(ob, 3));
  ASSERT_EQ(molecules(ob), 1);
  run("split molecule a_two.\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(molecules(ob), 2);
  // The keyword needs a selection behind it; without one the command answers with its syntax.
  run("split molecule\n");
  EXPECT_NE(reported.find("[1061] Error. Syntax:"), std::string::npos) << reported;
}

// Test data installed by the emboss-test package. The test that reads it fails at once with a hint
// when the file is not readable.
const char kHemoglobin[] = "/usr/share/EMBOSS/test/data/structure/2hhb.ent";

// The molecules of an object as "name:residues" items, in list order.
std::string moleculeList(const S_OB* ob) {
  std::string t;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    int n = 0;
    for (const S_RE* re = ml->firstRes; re; re = re->next) n++;
    t += std::string(t.empty() ? "" : " ") + ml->name + ":" + std::to_string(n);
  }
  return t;
}

// The atom chain runs once through every atom, molecule by molecule and
// residue by residue in list order, each atom owned by the residue and
// molecule whose lists hold it. The number of atoms, or -1 when not.
int soundChain(const S_OB* ob) {
  // The expected atom, at, moves along the chain while the lists are walked, so one pass compares
  // both orders.
  S_AT* at = obFirstAtom(ob);
  int n = 0;
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (const S_RE* re = ml->firstRes; re; re = re->next) {
      if (re->ml != ml) return -1;
      // A residue without atoms takes no place in the chain and is skipped.
      if (!re->firstAtom) continue;
      // The residue has to begin exactly where the one before it ended; a gap, an overlap or a
      // changed order shows up here.
      if (re->firstAtom != at) return -1;
      for (; at && at->re == re; at = at->next, n++)
        if (at->next && at->next->prev != at) return -1;
    }
  // Atoms left over after the last residue belong to no list that was walked, so the chain is not
  // sound.
  return at ? -1 : n;
}

// split molecule on proteins read from PDB files: the readers' molecules
// are their connected groups already, so the split changes an object only
// after a bond was cut or made; the chain split at a cut peptide bond, a
// heme bonded to its histidine and an inhibitor bonded across the other
// chain join their chains.
TEST_F(SplitCommandTest, ResiduesRegroupByTheirBonds) {
  const std::string hpv = testsource::sourceDir() + "/examples/1hpv.pdb";
  ASSERT_EQ(access(kHemoglobin, R_OK), 0) << kHemoglobin << " is missing: install emboss-test";
  struct Case {
    const char* form;
    const char* file;
    const char* script;
    int molecules;
    const char* first;  // the leading molecules afterwards
  };
  // Cutting between residues 50 and 51 turns the 99 residues of chain a into 50 and 49 and raises
  // the count from 83 to 84. Bonding the inhibitor to chain a makes it 100 residues, removes m478
  // from the list and lowers the count to 82. In the same way a:142 includes the heme residue that
  // was bonded to it.
  const Case cases[] = {
      {"as read", "1hpv", "split molecule a_1hpv.\n", 83, "a:99 b:99 m478:1 w:1"},
      {"a cut peptide bond", "1hpv", "delete bond a_1hpv.a/50/c a_1hpv.a/51/n\nsplit molecule a_1hpv.\n", 84,
       "a:50 a1:49 b:99 m478:1"},
      {"the re-split of delete bond", "1hpv", "delete bond a_1hpv.a/50/c a_1hpv.a/51/n split\n", 84,
       "a:50 a1:49 b:99 m478:1"},
      {"an inhibitor bonded across chain b", "1hpv",
       "make bond a_1hpv.m478/*/n1 a_1hpv.a/25/od1\nsplit molecule a_1hpv.\n", 82, "a:100 b:99 w:1"},
      {"a heme bonded to its histidine", "2hhb",
       "make bond a_2hhb.a/87/ne2 a_2hhb.ahem/1/Fe\nsplit molecule a_2hhb.\n", 234, "a:142 ahem2:1 b:146"},
  };
  for (const Case& c : cases) {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    const std::string file = std::string(c.file) == "1hpv" ? hpv : kHemoglobin;
    run(("read pdb \"" + file + "\" mute\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << reported;
    S_OB* ob = sh->firstObject;
    // Counted before the script so that the same check afterwards shows that regrouping neither
    // lost an atom nor put one in twice.
    const int atoms = soundChain(ob);
    ASSERT_GT(atoms, 0);
    run(c.script);
    EXPECT_EQ(reported, "") << c.form;
    EXPECT_EQ(molecules(ob), c.molecules) << c.form;
    // A search backwards from position 0 can match at the start alone, so this tests whether the
    // list begins with the expected molecules.
    EXPECT_EQ(moleculeList(ob).rfind(c.first, 0), 0u) << c.form << ": " << moleculeList(ob).substr(0, 80);
    EXPECT_EQ(soundChain(ob), atoms) << c.form;
    // Every residue of a molecule is reached from the next one's bonds:
    // splitting again changes nothing.
    const std::string after = moleculeList(ob);
    run(("split molecule a_" + std::string(ob->name) + ".\n").c_str());
    EXPECT_EQ(moleculeList(ob), after) << c.form;
  }
}

TEST_F(SplitCommandTest, ACutChainSplitsAtTheCut) {
  run(("read pdb \"" + testsource::sourceDir() + "/examples/1hpv.pdb\" mute\n").c_str());
  S_OB* ob = sh->firstObject;
  ASSERT_NE(ob, nullptr);
  // The option split at the end of delete bond regroups the molecules at once, without a split
  // command of its own.
  run("delete bond a_1hpv.a/50/c a_1hpv.a/51/n split\n");
  const S_ML* a = ob->firstMol;
  ASSERT_NE(a->next, nullptr);
  const S_RE* last = a->firstRes;
  while (last->next) last = last->next;
  EXPECT_EQ(last->number, 50);
  EXPECT_EQ(a->next->firstRes->number, 51);
  // The new molecule gets a name of its own, a1, but keeps the chain of the molecule it was cut
  // from.
  EXPECT_EQ(a->next->chain, a->chain);
  EXPECT_EQ(a->next->firstRes->ml, a->next);
}

// Conformations are kept in atom-chain order: a split that moves atoms
// (the inhibitor behind chain a) drops the object's stored stack, one that
// only cuts a chain keeps it.
TEST_F(SplitCommandTest, AStoredStackGoesOnlyWithANewAtomOrder) {
  const std::string read = "read pdb \"" + testsource::sourceDir() + "/examples/1hpv.pdb\" mute\n";
  struct Case {
    const char* bond;
    // After the cut, residues 51 to 99 still follow residue 50, so the atom order is the same. The
    // new bond brings the inhibitor in front of chain b, and stored coordinates would no longer
    // meet their atoms.
    bool kept;
  } cases[] = {
      {"delete bond a_1hpv.a/50/c a_1hpv.a/51/n\n", true},
      {"make bond a_1hpv.m478/*/n1 a_1hpv.a/25/od1\n", false},
  };
  for (const Case& c : cases) {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    // The order matters: a conformation is stored, the stack is put into the object, and the bond
    // is changed last, so the stack is already there when the split runs.
    run((read + "store conf\nstore stack a_1hpv.\n" + c.bond).c_str());
    ASSERT_NE(sh->firstObject, nullptr);
    // The stack must have outlived the bond change; otherwise its loss could not be put down to
    // the split.
    ASSERT_NE(sh->firstObject->storedStack, nullptr) << reported;
    run("split molecule a_1hpv.\n");
    EXPECT_EQ(reported, "") << c.bond;
    EXPECT_EQ(sh->firstObject->storedStack != nullptr, c.kept) << c.bond;
  }
}

TEST_F(SplitCommandTest, NothingToSplitIsTheSyntaxError) {
  run("split\n");
  EXPECT_NE(reported.find("[1061] Error. Syntax:\n split g_ [i_mnGrobs]"), std::string::npos) << reported;
  // A number is an option of the split, not something to split, so alone it gives the same error.
  run("split 5\n");
  EXPECT_NE(reported.find("[1061] Error."), std::string::npos) << reported;
}

}  // namespace split_test
