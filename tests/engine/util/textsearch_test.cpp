// Tests of the Index function's search modes over texts and arrays, the
// vector norms by name, and the version texts.
#include "engine/util/textsearch.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/projectfile/util_services.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/interrupt.h"  // for fillInVEKversion
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/versions.h"
#include "tests/engine/util/netserver.h"

namespace textsearch_test {

class TextSearchTest : public netserver::NetTest {};

TEST_F(TextSearchTest, SearchModes) {
  struct Case {
    const char* text;
    const char* pattern;
    int mode, start, result, length;
  } cases[] = {
      {"abcd", "Cd", cm_simple, 0, 3, -9},
      {"abcd", "Cd", cm_exact, 0, 0, -9},
      {"abcd", "cd", cm_exact, 0, 3, -9},
      {"abcabc", "abc", cm_exact, 1, 4, -9},
      {"abcd", "a", cm_exact, 4, -1, -9},
      {"abcd", "a", cm_exact, -1, -1, -9},
      {"", "a", cm_exact, 0, 0, -9},
      {"abcd", "a", cm_on, 0, -1, -9},
      {"xx123yy", "[0-9]+", cm_regexp, 0, 3, 3},
      {"xxyy", "[0-9]+", cm_regexp, 0, 0, -9},
  };
  for (const Case& c : cases) {
    int length = -9;
    EXPECT_EQ(substrIndex(c.text, c.pattern, c.mode, &length, c.start), c.result) << c.text << " " << c.pattern;
    if (c.length != -9) {
      EXPECT_EQ(length, c.length) << c.pattern;
    }
  }
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(substrIndex("abc", "a(", cm_regexp, nullptr, 0), -1);
  EXPECT_NE(errors().find("error in regular expression: '"), std::string::npos);
}

TEST_F(TextSearchTest, ArraysElementByElement) {
  char a[] = "abc", b[] = "xbx", c[] = "none";
  char* texts3[] = {a, b, c};
  char p1[] = "b", p2[] = "x";
  char* pats2[] = {p1, p2};
  S_VASTAY texts = {}, patterns = {};
  texts.pt = texts3;
  texts.size = 3;
  patterns.pt = pats2;
  patterns.size = 2;
  int r[3] = {7, 7, 7};
  S_VAIIAY result = {};
  result.pt = r;
  result.size = 3;
  EXPECT_EQ(substrIndexArray(nullptr, nullptr, &texts, &patterns, cm_exact, &result, nullptr), 0);
  EXPECT_NE(errors().find("input and search pattern array size mismatch: 3 vs 2"), std::string::npos);
  EXPECT_EQ(substrIndexArray(nullptr, "b", &texts, nullptr, cm_exact, &result, nullptr), 1);
  EXPECT_EQ(r[0], 2);
  EXPECT_EQ(r[1], 2);
  EXPECT_EQ(r[2], 0);
}

TEST_F(TextSearchTest, NormsByName) {
  double x[] = {3, 4};
  struct Case {
    const char* name;
    double norm;
  } cases[] = {{"l2", 5}, {"EUCLIDEAN", 5}, {"l1", 7}, {"manhattan", 7}, {"linf", 4},
               {"range", 1}, {"rmsd", 0.70710678118654757}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(vecNorm(2, x, c.name), c.norm) << c.name;
  EXPECT_EQ(vecNorm(1, x, "rmsd"), 0);
  EXPECT_EQ(vecNorm(0, x, "l2"), 0);
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(vecNorm(2, x, "foo"), 0);
  EXPECT_NE(errors().find("wrong norm type"), std::string::npos);
  EXPECT_EQ(vartan(), 0);
  EXPECT_NE(errors().find("[570] not a valid query"), std::string::npos);
  EXPECT_EQ(mkMolIndexDefault(), 0);  // no file name: nothing to index
  EXPECT_EQ(errors(), "");
}

TEST_F(TextSearchTest, VersionTexts) {
  fillInVEKversion();  // the host does this once per process
  EXPECT_STREQ(versionSysid().c_str(), "0");
  std::string major = versionVekMajor().c_str();
  EXPECT_NE(major.find('.'), std::string::npos);
  std::string v = versionVek().c_str();
  EXPECT_NE(v.find("/vkb UNIX  "), std::string::npos) << v;
  std::string full = versionVekFull().c_str();
  EXPECT_EQ(full.rfind(" Vkb version ", 0), 0u) << full;
  EXPECT_NE(full.find("path=\"/"), std::string::npos) << full;
  // Page input is not told where the program lies.
  sh->autoStartup = 1;
  std::string page = versionVekFull().c_str();
  sh->autoStartup = 0;
  EXPECT_EQ(page.rfind(" Vkb version ", 0), 0u) << page;
  EXPECT_NE(page.find("path=\"\" "), std::string::npos) << page;
}

}  // namespace textsearch_test
