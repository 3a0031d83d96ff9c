// Tests of the gapped text of alignment rows: residues, secondary
// structure, feature mask, terminal colours and the consensus line over
// column windows, the group form, the capacity every form keeps to, the
// conserved-column count, and finding a sequence among the members.
#include "engine/sequence/align/alitext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace alitext_test {

namespace ev = exprvalues;

class AliTextTest : public testscript::ScriptTest {
protected:
  S_VASE* a = nullptr;
  S_VASE* b = nullptr;
  S_VASE* c = nullptr;
  S_VAAL* ali = nullptr;
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    // Columns: M M M | K R K | V V I | L - - | A A A
    a = ev::sequence("a", "MKVLA");
    b = ev::sequence("b", "MRVA");
    c = ev::sequence("c", "MKIA");
    S_SEEX* x = ownSeex(a);
    x->ss = msncpy("HHEEC", -1);
    x->ftmask = msncpy("*.*..", -1);
    x = ownSeex(b);
    x->ss = msncpy("HH", -1);  // shorter than the residues: blanks after it
    ali = ev::alignment("ali", {a, b, c}, {{0, 1, 2, 3, 4}, {0, 1, 2, -1, 3}, {0, 1, 2, -1, 3}});
  }
  void TearDown() override {
    ev::freeSequenceTexts();
    ScriptTest::TearDown();
  }
  std::string row(int mode, int index, int first, int count, int useCounts, const S_VAAL* al = nullptr) {
    char buffer[256];
    std::memset(buffer, 'Z', sizeof buffer);
    char* r = trseal(mode, al ? al : ali, buffer, index, first, count, useCounts, sizeof buffer);
    EXPECT_EQ(r, buffer);
    return buffer;
  }
};

TEST_F(AliTextTest, RowsOverColumnWindows) {
  struct {
    const char* what;
    int mode, index, first, count, useCounts;
    const char* want;
  } cases[] = {
      {"residues", 0, 0, 0, 5, 0, "MKVLA"},
      {"residues with a gap", 0, 1, 0, 5, 0, "MRV-A"},
      {"window", 0, 1, 2, 2, 0, "V-"},
      {"count past the width", 0, 2, 2, 99, 0, "I-A"},
      {"first past the width", 0, 0, 7, 3, 0, ""},
      {"columns before the first are none", 0, 0, -2, 3, 0, "M"},
      {"member past the last", 0, 3, 0, 5, 0, ""},
      {"secondary structure", 1, 0, 0, 5, 0, "HHEEC"},
      {"structure text shorter than the residues", 1, 1, 0, 5, 0, "HH   "},
      {"structure of a member without one", 1, 2, 0, 5, 0, "     "},
      {"feature mask", 2, 0, 1, 4, 0, ".*.."},
      {"consensus by counts: groups, gap, letters", 0, -1, 0, 5, 1, "M+# A"},
      {"consensus by the table", 0, -1, 0, 5, 0, "M+#.A"},
      {"consensus by the table, alternative symbols", 0, -100, 0, 5, 0, "Mph.A"},
      {"consensus window", 0, -1, 1, 2, 1, "+#"},
  };
  for (const auto& t : cases) EXPECT_EQ(row(t.mode, t.index, t.first, t.count, t.useCounts), t.want) << t.what;
}

TEST_F(AliTextTest, ConsensusCountsConservedColumnsOnce) {
  row(0, -1, 0, 5, 1);
  EXPECT_EQ(ali->nID, 2);
  // Rendering again does not count twice; blocks after the first add.
  row(0, -1, 0, 5, 0);
  EXPECT_EQ(ali->nID, 2);
  row(0, -1, 0, 2, 1);
  row(0, -1, 2, 3, 1);
  EXPECT_EQ(ali->nID, 2);
  // Member rows leave it alone.
  row(0, 0, 0, 5, 0);
  EXPECT_EQ(ali->nID, 2);
}

TEST_F(AliTextTest, ConsensusFollowsTheStrengthSetByCommand) {
  // 2 of 3 K|R count 99 %, which the strength 1.0 (100 % needed) refuses.
  run("consensusStrength = 1.0\n");
  EXPECT_EQ(row(0, -1, 0, 5, 0), "M...A");
  run("consensusStrength = 0.5\n");
  EXPECT_EQ(row(0, -1, 0, 5, 0), "M+#.A");
}

TEST_F(AliTextTest, GroupGivesResiduesFromTheFirstColumn) {
  S_VAAL* g = ev::alignment("g", {a, b}, {{0}, {0}});
  free_mt(g->al);
  g->al = nullptr;
  struct {
    int index, first;
    const char* want;
  } cases[] = {
      {1, 1, "RVA"}, {0, 0, "MKVLA"}, {7, 3, "LA"}, {-1, 0, "MKVLA"}, {1, 9, ""},
  };
  for (const auto& t : cases) EXPECT_EQ(row(0, t.index, t.first, 1, 0, g), t.want) << t.index << " " << t.first;
}

// Every form stops at the capacity: nothing written past it, the text
// ends with a NUL, and it is the longest rendering of whole columns that
// fits, so colour escapes are never cut and an open colour is closed.
TEST_F(AliTextTest, EveryFormKeepsToTheCapacity) {
  S_VAAL* g = ev::alignment("g", {a}, {{0}});
  free_mt(g->al);
  g->al = nullptr;
  struct {
    const char* what;
    const S_VAAL* al;
    int mode, index;
    const char* full;
  } cases[] = {
      {"group", g, 0, 0, "MKVLA"},
      {"residues", ali, 0, 1, "MRV-A"},
      {"consensus", ali, 0, -1, "M+# A"},
      {"colours", ali, 8, 1, "\033[30;43mM\033[m\033[44mR\033[30;43mV\033[m.\033[40mA\033[m"},
  };
  for (const auto& t : cases) {
    char buffer[128];
    trseal(t.mode, t.al, buffer, t.index, 0, 5, 1, sizeof buffer);
    EXPECT_STREQ(buffer, t.full) << t.what;
    // The renderings of the first k columns (a group has no columns: its
    // prefixes are those of its residues).
    std::vector<std::string> prefixes;
    for (int k = 0; k <= 5; k++) {
      if (t.al == g) {
        prefixes.push_back(std::string(t.full, static_cast<size_t>(k)));
        continue;
      }
      trseal(t.mode, t.al, buffer, t.index, 0, k, 1, sizeof buffer);
      prefixes.push_back(buffer);
    }
    for (int capacity = 1; capacity <= static_cast<int>(std::strlen(t.full)) + 1; capacity++) {
      std::memset(buffer, 'Z', sizeof buffer);
      trseal(t.mode, t.al, buffer, t.index, 0, 5, 1, capacity);
      std::string want;
      for (const std::string& p : prefixes)
        if (static_cast<int>(p.size()) < capacity) want = p;
      EXPECT_EQ(std::string(buffer, strnlen(buffer, sizeof buffer)), want) << t.what << " capacity " << capacity;
      EXPECT_EQ(buffer[capacity], 'Z') << t.what << " capacity " << capacity;
    }
  }
  char one = 'Z';
  EXPECT_EQ(trseal(0, ali, &one, 0, 0, 5, 0, 0), &one);
  EXPECT_EQ(one, 'Z');
}

// Nucleotide members take the nucleotide colours; lower-case letters the
// colour of their upper-case form.
TEST_F(AliTextTest, ColoursOfTheResidueKind) {
  S_VASE* n = ev::sequence("n", "ACGTUN");
  ownSeex(n)->reso = 2;
  S_VASE* p = ev::sequence("p", "acgt");
  S_VAAL* two = ev::alignment("two", {n, p}, {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, -1, -1}});
  EXPECT_EQ(row(8, 0, 0, 6, 0, two), "\033[30;42mA\033[m\033[41mC\033[44mG\033[40mTU\033[30;43mN\033[m");
  EXPECT_EQ(row(8, 1, 0, 6, 0, two), "\033[40ma\033[30;45mc\033[m\033[40mg\033[30;46mt\033[m..");
}

TEST_F(AliTextTest, SeqInAliByPointerNameOrAnyAlignment) {
  S_VASE* d = ev::sequence("d", "WW");
  S_VAAL* other = ev::alignment("other", {d, c}, {{0, 1}, {0, 1}});
  struct {
    const char* what;
    const char* name;
    const S_VASE* sequence;
    const S_VAAL* alignment;
    int want;
  } cases[] = {
      {"pointer", nullptr, c, ali, 2},
      {"pointer wins over the name", "a", c, other, 1},
      {"name", "b", nullptr, ali, 1},
      {"name not a member", "d", nullptr, ali, -1},
      {"nothing asked", nullptr, nullptr, ali, -1},
      {"any alignment: the first holding it", nullptr, c, nullptr, 0},
      {"any alignment: only the second", nullptr, d, nullptr, 1},
      {"any alignment by name", "d", nullptr, nullptr, 1},
      {"in none", "zz", nullptr, nullptr, -1},
  };
  for (const auto& t : cases) EXPECT_EQ(seqInAli(t.name, t.sequence, t.alignment), t.want) << t.what;
}

}  // namespace alitext_test
