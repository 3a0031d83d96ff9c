// Tests of the SITES table: made anew and appended to by find prosite
// scans, user tables of the name that are replaced, grown or refused
// ([1264], [1265]), the summary line, a column name taken by another kind
// of variable, and allocation failures that leave the old table (a column
// changed by hand too) or none, never a part of one.
#include "engine/sequence/analysis/sitestable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/sequence/analysis/prosite/sitesrows.h"
#include "tests/engine/testscript.h"

namespace sitestable_test {

using sitesrows::sitesRows;
using sitesrows::sitesTable;

// Two tryptophans three apart (pP 3.67) and an alanine (pP 1.1).
const char kFile[] =
    "ID   ALPHA; PATTERN.\nAC   PS90001;\nDE   Two W.\nPA   W-x(2)-W.\n"
    "ID   BETA; PATTERN.\nAC   PS90002;\nDE   One A.\nPA   A.\n";

const char* const kTwoW[] = {"site|PS90001|Two W.|2|5|3.6", "site|PS90001|Two W.|5|8|3.6"};

class SitesTableTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_warn", 0);
    setLogical("l_info", 1);
    testshell::writeFile(home + "/s.fa", ">w\nMWCCWCCWC\n>a\nMCAC\n");
    run("read sequence \"s.fa\" mute\n");
    testshell::writeFile(home + "/p.dat", kFile);
  }
  // A user table SITES of rows rows from a CSV text with this header; the
  // FROM cells as written by from.
  void userTable(const std::string& header, int rows, const char* from) {
    const size_t columns = static_cast<size_t>(std::count(header.begin(), header.end(), ',')) + 1;
    // A table read under a name in use goes elsewhere: the old one first.
    int index = -1;
    if (fnimna("SITES", &index) == WD_TABLE) {
      ASSERT_EQ(dtTable(index, 1), 1);
    }
    std::string csv = header + "\n";
    for (int i = 0; i < rows; i++) {
      const std::string cells[] = {"user", "PS" + std::to_string(i), "old", from, "9", "1.5", "x"};
      for (size_t k = 0; k < columns; k++) csv += cells[k] + (k + 1 < columns ? "," : "\n");
    }
    ASSERT_NE(csvTable("SITES", csv), nullptr) << reported;
  }
  static bool variable(const char* name) {
    int index = -1;
    const int type = fnimna(name, &index);
    return type != WD_UNKNOWN && type != WD_INTCONST && type != WD_REALCONST;
  }
  // A scan whose k-th allocation fails (k > 0), its messages in reported.
  void failingScan(const char* command, int k) {
    ASSERT_EQ(oecmbf(msncpy(command, -1), 0), 1);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    vkAllocFailAfter(k);
    vkEnterLoop(0);
    vkAllocFailAfter(0);
    testing::internal::GetCapturedStdout();
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    testshell::drain(out);
    while (sh->inputDepth > 0) czcmfi();
  }
  // What a direct call reported.
  int direct(int n, int k) {
    static const char* ac[] = {"PS1", "PS2"};
    static const char* de[] = {"one", "two"};
    static const int from[] = {1, 4}, to[] = {3, 6};
    static const double score[] = {1.25, 2.5};
    testing::internal::CaptureStderr();
    vkAllocFailAfter(k);
    const int r = mkSitesTable(n, ac, de, from, to, score, "site", 1);
    vkAllocFailAfter(0);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    return r;
  }
  std::string scan(const char* sequence, const char* options = "") {
    run((std::string("find prosite ") + sequence + " \"p.dat\" " + options + "\n").c_str());
    return printed;
  }
};

TEST_F(SitesTableTest, ScansMakeAndAppend) {
  const std::string kMatches = " Info> 2 matches found (i_out). To see results: show SITES\n";
  const std::string kMatch = " Info> 1 match found (i_out). To see results: show SITES\n";
  // append without a table makes one.
  EXPECT_EQ(scan("w", "append"), kMatches);
  EXPECT_EQ(sitesRows(), (std::vector<std::string>{kTwoW[0], kTwoW[1]}));
  EXPECT_EQ(scan("a", "append"), kMatch);
  EXPECT_EQ(integer("i_out"), 1);
  EXPECT_EQ(sitesRows(), (std::vector<std::string>{kTwoW[0], kTwoW[1], "site|PS90002|One A.|3|3|1.1"}));
  EXPECT_EQ(scan("w", "append"), kMatches);
  EXPECT_EQ(integer("i_out"), 2);
  EXPECT_EQ(sitesRows().size(), 5u);
  // Without append the table is the new rows only.
  EXPECT_EQ(scan("a"), kMatch);
  EXPECT_EQ(sitesRows(), std::vector<std::string>{"site|PS90002|One A.|3|3|1.1"});
}

TEST_F(SitesTableTest, UserTablesOfTheName) {
  const char kSix[] = "TYPE,AC,DE,FROM,TO,SCORE";
  // Forty old rows replaced, or kept with the new ones after them.
  userTable(kSix, 40, "3");
  ASSERT_EQ(sitesRows().size(), 40u);
  scan("w", "append");
  std::vector<std::string> rows = sitesRows();
  ASSERT_EQ(rows.size(), 42u);
  EXPECT_EQ(rows[0], "user|PS0|old|3|9|1.5");
  EXPECT_EQ(rows[39], "user|PS39|old|3|9|1.5");
  EXPECT_EQ(rows[40], kTwoW[0]);
  userTable(kSix, 40, "3");
  scan("w");
  EXPECT_EQ(sitesRows(), (std::vector<std::string>{kTwoW[0], kTwoW[1]}));
  // A seventh column goes with the table it belonged to.
  userTable("TYPE,AC,DE,FROM,TO,SCORE,NOTE", 2, "3");
  ASSERT_TRUE(variable("SITES.NOTE"));
  scan("w");
  EXPECT_FALSE(variable("SITES.NOTE"));
  EXPECT_EQ(sitesRows().size(), 2u);
  struct Case {
    const char* header;
    const char* from;
    const char* error;
  } cases[] = {
      {"TYPE,AC,DE,FROM,TO", "3", "[1264]  Bad SITES table, remove it"},
      {"TYPE,AC,DE,FROM,TO,SCORE,NOTE", "3", "[1264]  Bad SITES table, remove it"},
      {kSix, "3.5", "[1265]  Bad SITES table, remove it"},
      {"TYPE,AC,DE,FIRST,TO,SCORE", "3", "[1265]  Bad SITES table, remove it"},
  };
  for (const Case& c : cases) {
    userTable(c.header, 3, c.from);
    const S_VATB* before = sitesTable();
    const int columns = before->nCol, rowCount = before->nRow;
    scan("w", "append");
    EXPECT_EQ(reported, std::string(" Error> ") + c.error + "\n Error> cannot make the site table\n" +
                            " Error> [3448] while scanning prosite file  p.dat\n")
        << c.header;
    const S_VATB* after = sitesTable();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->nCol, columns) << c.header;
    EXPECT_EQ(after->nRow, rowCount) << c.header;
  }
}

// Columns whose length was changed behind the table's back: a longer one
// is cut to the rows before the new ones follow, a shorter one refused.
TEST_F(SitesTableTest, ColumnsChangedByHand) {
  scan("w");
  S_VASTAY* ac = static_cast<S_VASTAY*>(sitesTable()->tb[1]);
  ASSERT_NE(NREALLOC(ac->pt, char*, 9), nullptr);
  for (int i = 2; i < 9; i++) ac->pt[i] = msncpy("extra", -1);
  ac->size = 9;
  scan("a", "append");
  EXPECT_EQ(sitesRows(), (std::vector<std::string>{kTwoW[0], kTwoW[1], "site|PS90002|One A.|3|3|1.1"}));
  S_VAIIAY* to = static_cast<S_VAIIAY*>(sitesTable()->tb[4]);
  to->size = 2;
  scan("a", "append");
  EXPECT_NE(reported.find("[1265]  Bad SITES table, remove it"), std::string::npos) << reported;
  EXPECT_EQ(sitesTable()->nRow, 3);
}

// An append that runs out of memory leaves a column changed by hand as it
// was, with its elements beyond the rows; once the append succeeds they
// give way to the new row.
TEST_F(SitesTableTest, AllocationFailuresKeepAColumnChangedByHand) {
  bool outlasted = false, sawOwn = false;
  for (int k = 1; k < 2000 && !outlasted; k++) {
    scan("w");
    S_VASTAY* ac = static_cast<S_VASTAY*>(sitesTable()->tb[1]);
    ASSERT_NE(NREALLOC(ac->pt, char*, 9), nullptr);
    for (int i = 2; i < 9; i++) ac->pt[i] = msncpy("extra", -1);
    ac->size = 9;
    failingScan("find prosite a \"p.dat\" append\n", k);
    outlasted = reported.find("NO MORE MEMORY") == std::string::npos;
    sawOwn = sawOwn || reported.find("*pp_") != std::string::npos;
    const S_VATB* t = sitesTable();
    ASSERT_NE(t, nullptr) << k;
    // A failure after the table was made leaves it appended to.
    if (outlasted || t->nRow == 3) {
      EXPECT_EQ(sitesRows(), (std::vector<std::string>{kTwoW[0], kTwoW[1], "site|PS90002|One A.|3|3|1.1"})) << k;
      continue;
    }
    ASSERT_EQ(t->nRow, 2) << k;
    ac = static_cast<S_VASTAY*>(t->tb[1]);
    const std::vector<int> sizes = {
        static_cast<const S_VASTAY*>(t->tb[0])->size, ac->size, static_cast<const S_VASTAY*>(t->tb[2])->size,
        static_cast<const S_VAIIAY*>(t->tb[3])->size, static_cast<const S_VAIIAY*>(t->tb[4])->size,
        static_cast<const S_VADBAY*>(t->tb[5])->size};
    ASSERT_EQ(sizes, (std::vector<int>{2, 9, 2, 2, 2, 2})) << k << reported;
    for (int i = 0; i < 9; i++) EXPECT_STREQ(ac->pt[i], i < 2 ? "PS90001" : "extra") << k << " " << i;
  }
  EXPECT_TRUE(outlasted);
  EXPECT_TRUE(sawOwn);
}

TEST_F(SitesTableTest, ColumnNameOfAnotherKind) {
  run("SITES.AC = 5\n");
  ASSERT_EQ(reported, "");
  scan("w");
  EXPECT_NE(reported.find("cannot make the site table"), std::string::npos) << reported;
  EXPECT_EQ(sitesTable(), nullptr);
  EXPECT_FALSE(variable("SITES.TYPE"));
  EXPECT_EQ(integer("SITES.AC"), 5);
}

// Each allocation of the call fails in turn: the call then leaves the old
// table, or (once the old one is gone) no table and no column, and never
// a table whose columns disagree.
TEST_F(SitesTableTest, AllocationFailuresLeaveNoPart) {
  ASSERT_EQ(direct(1, 0), 1);
  const std::vector<std::string> old = sitesRows();
  const std::vector<std::string> made = {"site|PS1|one|1|3|1.2", "site|PS2|two|4|6|2.5"};
  bool succeeded = false;
  for (int k = 1; k < 200 && !succeeded; k++) {
    if (direct(2, k)) {
      succeeded = true;
      EXPECT_EQ(sitesRows(), made) << k;
      break;
    }
    EXPECT_NE(reported.find("*** NO MORE MEMORY, COMMAND FAILED ***"), std::string::npos) << k << reported;
    const std::vector<std::string> now = sitesRows();
    if (now == std::vector<std::string>{"none"}) {
      EXPECT_FALSE(variable("SITES.TYPE")) << k;
      EXPECT_FALSE(variable("SITES.SCORE")) << k;
      ASSERT_EQ(direct(1, 0), 1);
    } else {
      EXPECT_EQ(now, old) << k;
    }
  }
  EXPECT_TRUE(succeeded);
  // The allocation messages name the blocks.
  EXPECT_EQ(direct(2, 1), 0);
  EXPECT_NE(reported.find("NREALLOC(Sl_mask,int,2)"), std::string::npos) << reported;
}

// The same through scans with append, the rows of the old table kept;
// until the countdown outlasts the scan.
TEST_F(SitesTableTest, AllocationFailuresWhileAppending) {
  scan("w");
  ASSERT_EQ(sitesRows().size(), 2u);
  bool outlasted = false, sawOwn = false;
  for (int k = 1; k < 2000 && !outlasted; k++) {
    failingScan("find prosite a \"p.dat\" append\n", k);
    outlasted = reported.find("NO MORE MEMORY") == std::string::npos;
    sawOwn = sawOwn || reported.find("*pp_") != std::string::npos;
    const std::vector<std::string> rows = sitesRows();
    ASSERT_TRUE(rows.size() == 2u || rows.size() == 3u) << k << reported;
    EXPECT_EQ(rows[0], kTwoW[0]) << k;
    if (rows.size() == 3u) {
      EXPECT_EQ(rows[2], "site|PS90002|One A.|3|3|1.1") << k;
      scan("w");
    }
  }
  EXPECT_TRUE(outlasted);
  EXPECT_TRUE(sawOwn);
}

}  // namespace sitestable_test
