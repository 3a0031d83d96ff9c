// Tests of Find: words of a query in table rows (against an independent
// reading of the rule on a generated table), expressions over rows,
// sequences by text and wildcard, nearest elements and bit vectors, the
// chemical forms and the refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace ffind_test {

using testscript::Script;
using testscript::ScriptTest;

const char kCdk2[] = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";

class FindTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  // The positions that expr gives, an integer array.
  std::vector<int> positions(const std::string& expr) {
    run(("I_got = " + expr + "\n").c_str());
    EXPECT_EQ(reported, "") << expr;
    int type = 0;
    const S_VAIIAY* v = static_cast<const S_VAIIAY*>(fnimnaValue("I_got", &type));
    return type == WD_IARRAY && v ? std::vector<int>(v->pt, v->pt + v->size) : std::vector<int>();
  }
};

TEST_F(FindTest, WordsInRows) {
  ASSERT_NE(csvTable("t", "a,b,c\nw1 x,12,2.0\nfoo,123,1.5\nkinase W2,7,3\nKINASE w1,12,4\n"), nullptr);
  const Script scripts[] = {
      {"print Index(Find(t \"w1\"))\n", "1 4 \n", nullptr},
      // 12 is a whole integer cell or a whole word, never part of 123.
      {"print Index(Find(t \"12\"))\n", "1 4 \n", nullptr},
      // Every word must be found, in any column; case does not matter.
      {"print Index(Find(t \"kinase, w1\"))\n", "4 \n", nullptr},
      // A real cell 2.0 holds the word 2; 1.5 is the words 1 and 5.
      {"print Index(Find(t \"2\"))\nprint Nof(Find(t \"1.5\"))\n", "1 \n0 \n", nullptr},
      // No words: every row.
      {"print Index(Find(t \"...\"))\n", "1 2 3 4 \n", nullptr},
      {"print Index(Find(t \"KIN.*W\" regexp))\n", "3 4 \n", nullptr},
      {"print Find(t \"(\" regexp)\n", "", "error in regular expression"},
  };
  CHECK_SCRIPTS(scripts);
  std::string many;
  for (int i = 0; i <= 40; i++) many += " w" + std::to_string(i);
  run(("print Find(t \"" + many + "\")\n").c_str());
  EXPECT_NE(reported.find("[1479] specified search query contains more than 40 words."), std::string::npos)
      << reported;
}

// What the rule says, read independently: a row holds a word when a text
// cell has it as a whole word (any case), an integer cell equals it or a
// real cell equals it.
bool rowHolds(const std::vector<std::string>& texts, long long integer, double real, const std::string& word) {
  const std::regex whole("\\b" + word + "\\b", std::regex::icase);
  for (const std::string& t : texts)
    if (std::regex_search(t, whole)) return true;
  char* end = nullptr;
  long long i = std::strtoll(word.c_str(), &end, 10);
  if (*end == 0 && i == integer) return true;
  double d = std::strtod(word.c_str(), &end);
  return *end == 0 && std::fabs(d - real) <= 2.220446049250313e-15;
}

TEST_F(FindTest, GeneratedTableFollowsTheRule) {
  const char* vocabulary[] = {"alpha", "Beta", "gamma", "kinase", "KINASE2", "w1", "w2", "x_y", "12", "7"};
  std::mt19937 random(134);
  std::ostringstream csv;
  csv << "s1,s2,n,r\n";
  struct Row {
    std::vector<std::string> texts;
    long long integer;
    double real;
  };
  std::vector<Row> rows;
  for (int r = 0; r < 2000; r++) {
    Row row;
    for (int c = 0; c < 2; c++) {
      std::string cell;
      const int n = static_cast<int>(random() % 4);
      for (int k = 0; k < n; k++) cell += std::string(k ? " " : "") + vocabulary[random() % 10];
      row.texts.push_back(cell);
    }
    row.integer = static_cast<long long>(random() % 15);
    row.real = static_cast<double>(random() % 4);
    csv << row.texts[0] << "," << row.texts[1] << "," << row.integer << "," << row.real << ".0\n";
    rows.push_back(row);
  }
  ASSERT_NE(csvTable("g", csv.str()), nullptr);
  for (const char* query : {"w1 w2", "kinase 12", "Beta-7", "x_y", "2 alpha", "KINASE2"}) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = query;; p++) {
      if (*p && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')) {
        word += *p;
      } else {
        if (!word.empty()) words.push_back(word);
        word.clear();
        if (!*p) break;
      }
    }
    std::vector<int> want;
    for (size_t r = 0; r < rows.size(); r++) {
      bool all = true;
      for (const std::string& w : words) all = all && rowHolds(rows[r].texts, rows[r].integer, rows[r].real, w);
      if (all) want.push_back(static_cast<int>(r + 1));
    }
    EXPECT_EQ(positions(std::string("Index(Find(g \"") + query + "\"))"), want) << query;
  }
}

TEST_F(FindTest, Sequences) {
  testshell::writeFile(home + "/seq.fa",
                       ">HBA_HUMAN hemoglobin alpha\nVLSPADKTNV\n>HBB_HUMAN hemoglobin beta\nVHLTPEEKSA\n"
                       ">MYG_HUMAN myoglobin\nGLSDGEWQLV\n");
  run("read sequence \"seq.fa\"\n");
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      {"print Find(sequence \"HBB_\") Find(sequence \"beta\") Find(sequence \"zzz\")\n",
       "HBB_HUMAN HBB_HUMAN  \n", nullptr},
      {"print Find(\"HB*\" sequence)\nprint Nof(Find(\"Q*\" sequence))\n", "HBA_HUMAN HBB_HUMAN \n0 \n", nullptr},
      // Case-insensitive expressions when case does not count.
      {"l_caseSensitivity = no\nprint Find(sequence \"hbb.h\")\n", "HBB_HUMAN \n", nullptr},
      {"l_caseSensitivity = yes\nprint Find(sequence \"hbb\") Find(sequence \"HBB\")\n", " HBB_HUMAN \n", nullptr},
      {"l_caseSensitivity = no\nprint Find(sequence \"(\")\n", "", "error in regular expression"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(FindTest, NearestElements) {
  const Script scripts[] = {
      // The first of two equal distances wins.
      {"print Find({1. 3.} 2.) Find({5 1 9} 8) Find({5 1 9} 3) Find({5 1 9} 0)\n", "1 3 1 2 \n", nullptr},
      {"print Find({1 2} 2 3)\n", "", "[1480] wrong arguments in function Find. Syntax:\n Find( <T> s_pattern> )"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(FindTest, Chemicals) {
  ASSERT_EQ(access(kCdk2, R_OK), 0) << kCdk2 << " is missing: install rdkit-data";
  run((std::string("read table mol \"") + kCdk2 + "\" name=\"c\" mute\nX = c.mol\n").c_str());
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      {"print Nof(Find(X {\"c1ccccc1\",\"[#7]\"} index))\n", "47 \n", nullptr},
      {"print Find(X X {\"a\"})\n", "", "Pattern vs Labels size mismatch [47 vs 1]"},
      {"print Find(X \"nofile.sdf\" problem)\n", "", "cannot open file 'nofile.sdf'"},
      // The database forms need a session.
      {"print Find(dravex X \"t\")\n", "", "[1628] database client not connected."},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace ffind_test
