// Tests of the find command through the command loop: the dispatch on the
// first word (syntax text, searches not in this configuration, alignments
// and the alignment keyword's count check) and the inline scoring of a
// sequence against a profile read from a profile file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace find_test {

const char kSyntax[] = "[1221] Syntax:  find { pdb | pattern | segment | alignment | ali_name } ...";
const char kNotSupported[] = "[2796] not supported in this configuration";
const char kUnlinked[] = "[1268] this command needs an alignment with 2 sequences linked to molecules";

class FindTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_warn", 0);
    setLogical("l_info", 0);
  }
  // The sequences of the FASTA text read quietly.
  void sequences(const std::string& fasta) {
    testshell::writeFile(home + "/s.fa", fasta);
    run("read sequence \"s.fa\"\n");
    ASSERT_EQ(reported, "");
  }
  S_VASE* sequence(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_SEQUENCE && index >= 0 ? &sh->vase[index] : nullptr;
  }
  double rOut() { return settingReal("r_out", -1e300); }
};

TEST_F(FindTest, FirstWordsOutsideTheTableGiveTheSyntax) {
  const testscript::Script scripts[] = {
      {"find\n", "", kSyntax},
      {"find 5\n", "", kSyntax},
      {"find 2.5 pdb\n", "", kSyntax},
      {"find \"pdb\"\n", "", kSyntax},
      {"find atom\n", "", kSyntax},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(integer("i_out"), 0);
}

TEST_F(FindTest, SearchesAnswerForThemselves) {
  // The database search: without a connection its session says so.
  run("find dravex\n");
  EXPECT_NE(reported.find("unable to find connection"), std::string::npos) << reported;
  EXPECT_EQ(reported.find(kNotSupported), std::string::npos) << reported;
  EXPECT_EQ(reported.find("[1221]"), std::string::npos);
  // The chemical searches answer with their own syntax texts.
  const char* words[] = {"chemical", "chemical ring", "pharmacophore"};
  for (const char* w : words) {
    run((std::string("find ") + w + "\n").c_str());
    EXPECT_NE(reported.find("Syntax:\n  find " + std::string(w)), std::string::npos) << w << ": " << reported;
    EXPECT_EQ(reported.find(kNotSupported), std::string::npos) << w;
  }
  // The residue-pattern search answers for itself.
  run("find selection\n");
  EXPECT_NE(reported.find(" need 2 selections. "), std::string::npos) << reported;
  EXPECT_EQ(reported.find(kNotSupported), std::string::npos) << reported;
}

TEST_F(FindTest, TableKeywordReachesTheTableSearch) {
  run("find table\n");
  EXPECT_NE(reported.find("no source table specified."), std::string::npos) << reported;
  EXPECT_EQ(reported.find(kNotSupported), std::string::npos) << reported;
}

TEST_F(FindTest, ZdbKeywordReachesTheZdbSearch) {
  run("find zdb\n");
  EXPECT_NE(reported.find("file not specified. \n find zdb <s_file>"), std::string::npos) << reported;
  EXPECT_EQ(reported.find(kNotSupported), std::string::npos) << reported;
}

TEST_F(FindTest, DatabaseKeywordReachesTheDatabaseSearch) {
  run("find database\n");
  EXPECT_NE(reported.find("[1338] Use: find database"), std::string::npos) << reported;
  EXPECT_EQ(reported.find(kNotSupported), std::string::npos) << reported;
}

TEST_F(FindTest, PatternAndPrositeKeywordsReachTheirSearches) {
  const testscript::Script scripts[] = {
      {"find pattern\n", "", "[1235] use: find pattern s_pattern"},
      {"find prosite\n", "", "[1260] specify sequence to scan against prosite patterns"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(FindTest, AlignmentKeywordNeedsExactlyOneAlignment) {
  run("find alignment\n");
  EXPECT_NE(reported.find("[1217] Use: find ali_name"), std::string::npos) << reported;
  run("read comp_matrix\n");
  sequences(">p1\nMKVLAAGIVG\n>p2\nMKVLSAGIVG\n>p3\nMRVLAAGLVG\n");
  run("align p1 p2 name=\"one\"\n");
  ASSERT_NE(settingRecord("one", WD_ALIGNMENT), nullptr) << reported;
  // One alignment: the superposition, which needs molecules linked to
  // its sequences.
  run("find alignment\n");
  EXPECT_NE(reported.find(kUnlinked), std::string::npos) << reported;
  EXPECT_EQ(reported.find("[1217]"), std::string::npos) << reported;
  run("find one\n");
  EXPECT_NE(reported.find(kUnlinked), std::string::npos) << reported;
  run("align p1 p3 name=\"two\"\n");
  ASSERT_NE(settingRecord("two", WD_ALIGNMENT), nullptr) << reported;
  run("find alignment\n");
  EXPECT_NE(reported.find("[1217] Use: find ali_name"), std::string::npos) << reported;
  // An alignment variable first is taken as it is, whatever the count.
  run("find two\n");
  EXPECT_NE(reported.find(kUnlinked), std::string::npos) << reported;
}

// ---- profile scoring

// A profile of three positions read from a profile file: position 1
// favours M, 2 K, 3 R; A scores 1 everywhere and the X column -2.
class ProfileScoreTest : public FindTest {
protected:
  void SetUp() override {
    FindTest::SetUp();
    if (HasFatalFailure()) return;
    testshell::writeFile(home + "/pf.prf",
                         "Length: 3\n"
                         "Cons A K M R X ..\n"
                         " M 1 0 5 0 -2\n"
                         " K 1 4 0 0 -2\n"
                         " R 1 0 0 3 -2\n"
                         "*\n");
    run("read profile \"pf.prf\"\n");
    int index = -1;
    ASSERT_EQ(fnimna("pf", &index), WD_PROFILE) << reported;
  }
};

TEST_F(ProfileScoreTest, BestWindowPlusPositionAndLysineTerms) {
  struct Case {
    const char* seq;
    const char* params;  // the real array, or empty for the defaults
    double score;
    const char* info;
  };
  // s_n: sequences; the defaults are L_WEIGHT 10, L 15 20 27 42, KR 10.
  const Case cases[] = {
      // M K R at 0: 5 + 4 + 3, no position term (h = 0), first K at 1.
      {"s1", "", 22, " Info> Best score 22.000000, fragment 0:3\n"},
      // The first lysine is the fifth letter: k = 4; window 0 scores M, A, A.
      {"s2", "", 5 + 1 + 1 + 10.0 / 4, " Info> Best score 9.500000, fragment 0:3\n"},
      // An arginine before the lysine: k = 3.
      {"s3", "", 5 + 1 + 1 + 10.0 / 3, nullptr},
      // No lysine or arginine: k is the length (30). Window 0 (M A A)
      // scores 7, every other 3; the position term is 1 for h = 20 to 27,
      // and the first of those windows is kept.
      {"s4", "", 3 + 10 + 10.0 / 30, " Info> Best score 13.333333, fragment 20:23\n"},
      // The parameters given: L_WEIGHT 2 with the plateau at 1..2, KR 6.
      {"s1", " {2.,0.,1.,2.,3.,6.}", 12 + 2 * 0 + 6, nullptr},
      // The plateau at h = 1 and 2 outweighs window 0.
      {"s4", " {100.,0.,1.,2.,3.,0.}", 3 + 100, " Info> Best score 103.000000, fragment 1:4\n"},
  };
  sequences(">s1\nMKRAAAA\n>s2\nMAAAKAA\n>s3\nMAARAKA\n>s4\nMAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n");
  setLogical("l_info", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.seq) + c.params);
    run((std::string("find pf ") + c.seq + c.params + "\n").c_str());
    EXPECT_NEAR(rOut(), c.score, 1e-9);
    if (c.info) {
      EXPECT_EQ(reported + printed, c.info);
    }
  }
}

TEST_F(ProfileScoreTest, TiesKeepTheEarlierWindow) {
  // Windows 0 (M K R) and 3 (M K R) score alike; the plateau covers both.
  sequences(">t\nMKRMKRAAAA\n");
  setLogical("l_info", 1);
  run("find pf t {1.,-5.,-4.,10.,11.,0.}\n");
  EXPECT_EQ(reported + printed, " Info> Best score 13.000000, fragment 0:3\n");
  EXPECT_DOUBLE_EQ(rOut(), 13);
}

TEST_F(ProfileScoreTest, SequenceShorterThanTheProfile) {
  sequences(">short\nMK\n");
  setLogical("l_info", 1);
  run("find pf short\n");
  EXPECT_EQ(reported + printed, " Info> Best score -999989.000000, fragment -1:2\n");
  EXPECT_DOUBLE_EQ(rOut(), -999999 + 10);
}

TEST_F(ProfileScoreTest, CharactersOutsideTheAlphabetTakeTheXColumn) {
  sequences(">odd\nMKRAAA\n");
  S_VASE* s = sequence("odd");
  ASSERT_NE(s, nullptr);
  // Stops, gaps and lower case letters, as a sequence text may hold them.
  const char kept[] = "*-k";
  for (char c : std::string(kept)) {
    s->se[1] = c;
    run("find pf odd\n");
    EXPECT_EQ(reported, "");
    // M, X, R at 0 (5 - 2 + 3); the first K or R is then the R at 2.
    EXPECT_DOUBLE_EQ(rOut(), 6 + 10.0 / 2) << c;
  }
}

TEST_F(ProfileScoreTest, ArgumentErrorsStoreNothing) {
  sequences(">ok\nMKRAAA\n>noM\nAKRMAA\n");
  setSettingReal("r_out", 42);
  const testscript::Script scripts[] = {
      {"find pf\n", "", "[1218] No sequence specified"},
      {"find pf noM\n", "", "[1219] Sequence should start with M"},
      {"find pf ok {1.,2.,3.,4.,5.}\n", "",
       "[1220] Real array should contain 6 parameters:\n L_WEIGHT L1 L2 L3 L4 KR_WEIGHT"},
      {"find pf ok {1.,2.,3.,4.,5.,6.,7.}\n", "", "[1220]"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_DOUBLE_EQ(rOut(), 42);
}

}  // namespace find_test
