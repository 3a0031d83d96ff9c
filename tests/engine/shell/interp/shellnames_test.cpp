// Tests of shell names: legal names from any text, names free for new
// variables and objects, the output name of a command, shortened texts,
// selection texts of slots and whether named things are displayed.
#include "engine/shell/interp/shellnames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/testshell.h"

namespace shellnames_test {

class ShellNamesTest : public testshell::ShellOutputTest {
protected:
  template <class F>
  std::string errors(F f) {
    std::string e = testshell::errorsOf(f);
    return e + testshell::drain(err);
  }
  void* variable(const char* name, int type) {
    int index = -1;
    EXPECT_EQ(mkshva(name, type, &index), 1) << name;
    return getVarByType(index, type, nullptr);
  }
  // Lexes line into a private word pool; its words become the current
  // command.
  void lex(const char* line) {
    pool.assign(VK_WORD_POOL, S_CMWD{});
    if (!shellPool) shellPool = sh->wordPool;
    sh->wordPool = pool.data();
    free(sh->rawLine);
    sh->rawLine = msncpy(line, -1);
    sh->historyCurrent = nullptr;
    sh->evaluating = 1;
    ASSERT_EQ(azcmll(), 1) << line;
    sh->command = sh->wordPool;
  }
  // Objects put into the shell's chain in order; taken out again at the end.
  void chain(std::vector<S_OB*> obs) {
    for (size_t i = 0; i + 1 < obs.size(); i++) obs[i]->next = obs[i + 1];
    sh->firstObject = obs.empty() ? nullptr : obs[0];
    chained = obs;
  }
  void TearDown() override {
    if (sh) {
      if (shellPool) sh->wordPool = shellPool;
      sh->command = nullptr;
      sh->firstObject = nullptr;
      for (S_OB* o : chained) {
        o->next = nullptr;
        objbuild::freeObject(o);
      }
    }
    ShellOutputTest::TearDown();
  }
  std::vector<S_CMWD> pool;
  S_CMWD* shellPool = nullptr;
  std::vector<S_OB*> chained;
};

TEST_F(ShellNamesTest, LegalNamesFromAnyText) {
  const std::string longPrefix(130, 't');
  struct {
    const char* text;
    const char* prefix;
    int maximum;
    const char* name;
  } cases[] = {
      {"  1-(2+3)%", nullptr, -1, "1_2_p_3_prc"},
      {"***", nullptr, -1, "x"},
      {nullptr, nullptr, -1, "x"},
      {"a.b/c:d", nullptr, -1, "a_b_c_d"},
      {"abcdefgh", nullptr, 5, "abcd"},           // maximum - 1 characters
      {"abcdefgh", "tab", 8, "abc"},              // room kept for "tab."
      {"name", longPrefix.c_str(), -1, "x"},  // no room at all
  };
  for (const auto& c : cases)
    EXPECT_STREQ(VekEnv::getGoodVekName_(c.text, c.prefix, c.maximum).c_str(), c.name)
        << (c.text ? c.text : "(null)");
  S_VATB table{};
  std::strcpy(table.name, "T");
  EXPECT_STREQ(VekEnv::getGoodVekName("x y", &table, -1).c_str(), "x_y");
}

TEST_F(ShellNamesTest, UniqueNamesAreNumberedAfterTheirPrefix) {
  variable("x", WD_STRING);
  variable("x_3", WD_STRING);
  variable("y_7", WD_STRING);
  variable("z_123", WD_STRING);
  variable("a", WD_STRING);
  variable("a_5", WD_REAL);  // does not count: aa_ is the prefix of "a"
  int index = 9;
  EXPECT_STREQ(getUniqueVekName("free", WD_IARRAY, &index).c_str(), "free");
  EXPECT_EQ(index, -1);
  EXPECT_STREQ(getUniqueVekName("x", WD_IARRAY, &index).c_str(), "x_4");
  EXPECT_STREQ(getUniqueVekName("y_7", WD_IARRAY, nullptr).c_str(), "y_8");
  EXPECT_STREQ(getUniqueVekName("z_123", WD_IARRAY, nullptr).c_str(), "z_123_1");
  EXPECT_STREQ(getUniqueVekName("a", WD_IARRAY, nullptr).c_str(), "aa_1");
  // A name of the wanted kind is kept, with its index.
  EXPECT_STREQ(getUniqueVekName("x", WD_STRCONST, &index).c_str(), "x");
  EXPECT_EQ(index, sh->nStrings - 5);
  // 42 takes every known name as busy.
  EXPECT_STREQ(getUniqueVekName("x", WD_UNKNOWN, nullptr).c_str(), "x_4");
  EXPECT_STREQ(preprocessNamePrefix("v").c_str(), "vv_");
  EXPECT_STREQ(preprocessNamePrefix("p_").c_str(), "p_");
  // A long name keeps within 126 characters with its number.
  std::string longName(126, 'q');
  variable(longName.c_str(), WD_STRING);
  KivString numbered = getUniqueVekName(longName.c_str(), WD_IARRAY, nullptr);
  EXPECT_EQ(numbered.length(), 126);
  EXPECT_EQ(numbered[125], '1');  // the prefix's "_" gave way to the number
}

TEST_F(ShellNamesTest, ObjectNamesAndSelectionTexts) {
  EXPECT_STREQ(getUniqueObjectName("crn").c_str(), "crn");
  S_OB* a = objbuild::makeObject("crn", {{{{"n", true}, {"ca", false}}}, {{{"o", true}}}}, 1);
  S_OB* b = objbuild::makeObject("crn_2", {{{{"c", true}}}}, 1);
  S_OB* c = objbuild::makeObject("lig", {{{{"c1", true}}}}, 1);
  chain({a, b, c});
  EXPECT_EQ(findObjectByName("crn_2"), b);
  EXPECT_EQ(findObjectByName("crn_"), nullptr);
  EXPECT_STREQ(getUniqueObjectName("crn").c_str(), "crn_3");
  EXPECT_STREQ(getUniqueObjectName("new").c_str(), "new");

  // Object, molecule, residue and atom marks of slot 0 (bit 1).
  a->selMask = b->selMask = 1;
  a->firstMol->selMask = a->firstMol->next->selMask = b->firstMol->selMask = 1;
  a->firstMol->firstRes->selMask = 1;
  std::strcpy(b->firstMol->firstRes->name, "1ab");
  b->firstMol->firstRes->selMask = 1;
  EXPECT_STREQ(slst(nullptr, 1, 1).c_str(), "a_crn,crn_2.");
  EXPECT_STREQ(slst(nullptr, 1, 2).c_str(), "a_crn,crn_2.m0,m1,m0");
  EXPECT_STREQ(slst(nullptr, 1, 3).c_str(), "a_crn,crn_2.m0,m1,m0/ala,\\1ab");
  EXPECT_STREQ(slst(nullptr, 1, 4).c_str(), "a_crn,crn_2.m0,m1,m0/ala,\\1ab/n,c");
  // From a given object the walk ends after it at level 2 and above.
  EXPECT_STREQ(slst(a, 1, 2).c_str(), "a_crn.m0,m1");
  EXPECT_STREQ(slst(b, 1, 1).c_str(), "a_crn_2.");
  EXPECT_TRUE(slst(nullptr, 1, 5).isNull());
}

// A run of new objects named from one list of the chain's names gets, at
// each step, what the walk of the chain gives: asked names of several
// prefixes, a numbered one, a new one and a prefix that is a name itself.
TEST_F(ShellNamesTest, ARunOfNewObjectsIsNamedAsOneAtATime) {
  std::vector<S_OB*> obs = {objbuild::makeObject("crn", {{{{"c", true}}}}, 1),
                            objbuild::makeObject("crn_2", {{{{"c", true}}}}, 1),
                            objbuild::makeObject("lig", {{{{"c", true}}}}, 1)};
  chain(obs);
  struct {
    const char* asked;
    const char* made;
  } steps[] = {{"crn", "crn_3"}, {"crn", "crn_4"}, {"lig", "lig_1"}, {"crn_4", "crn_5"}, {"new", "new"},
               {"new", "new_1"}, {"crn", "crn_6"}, {"lig_", "lig_"},  {"lig", "lig_2"},   {"crn_", "crn_"},
               {"crn_", "crn_7"}};
  S_OBNAMES names;
  for (const auto& step : steps) {
    KivString walked = getUniqueObjectName(step.asked);
    KivString listed = uniqueObjectNameIn(names, step.asked);
    EXPECT_STREQ(walked.c_str(), step.made) << step.asked;
    EXPECT_STREQ(listed.c_str(), step.made) << step.asked;
    obs.push_back(objbuild::makeObject(listed.c_str(), {{{{"c", true}}}}, 1));
    chain(obs);
    takeObjectName(names, obs.back()->name);
  }
}

TEST_F(ShellNamesTest, WhatIsDisplayed) {
  static_cast<S_VAII*>(variable("i_on", WD_INTEGER))->value = 3;
  variable("i_off", WD_INTEGER);
  static_cast<S_VAST*>(variable("s_text", WD_STRING))->vu = msncpy("t", -1);
  S_OB* shown = objbuild::makeObject("shown", {{{{"n", true}}}}, 1);
  S_OB* hidden = objbuild::makeObject("hidden", {{{{"n", true}}}}, 1);
  shown->firstMol->firstRes->firstAtom->dsw[0] = 1;
  chain({shown, hidden});
  struct {
    const char* name;
    int result, type;
  } cases[] = {
      {"i_on", 1, WD_INTEGER},    {"i_off", 0, WD_INTEGER},   {"s_text", 1, WD_STRING},
      {"shown", 1, WD_ASELCONST}, {"hidden", 0, WD_ASELCONST}, {"nothing", 2, WD_UNKNOWN},
      {"a_shown.", 1, WD_ASELCONST},  {"a_hidden.", 0, WD_ASELCONST},
      {"a_nothing.", 2, WD_ASELCONST},  // selects no object
  };
  for (const auto& c : cases) {
    int type = -1, level = -1;
    EXPECT_EQ(objectIsDisplayed(c.name, &type, &level), c.result) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
  int level = 0;
  objectIsDisplayed("a_shown.m0", nullptr, &level);
  EXPECT_EQ(level, 2);
}

TEST_F(ShellNamesTest, OutputNames) {
  variable("busy", WD_STRING);
  variable("tabs", WD_TABLE);
  lex("print name=\"fine\"");
  EXPECT_STREQ(getOutputName("default", WD_TABLE).c_str(), "fine");
  lex("print name=\"tabs\"");
  EXPECT_STREQ(getOutputName("default", WD_TABLE).c_str(), "tabs");
  struct {
    const char* line;
    const char* message;
  } refused[] = {
      {"print name=\"no good\"", "[3989] name 'no good' is not valid"},
      {"print name=\"busy\"", "[3989] name 'busy' is busy"},
  };
  for (const auto& c : refused) {
    lex(c.line);
    KivString name;
    std::string e = errors([&] { name = getOutputName("default", WD_TABLE); });
    EXPECT_TRUE(name.isNull()) << c.line;
    EXPECT_NE(e.find(c.message), std::string::npos) << e;
  }
  lex("print");
  EXPECT_STREQ(getOutputName("default", WD_TABLE).c_str(), "default");
  EXPECT_STREQ(getOutputName("busy", WD_TABLE).c_str(), "busy_1");
}

TEST_F(ShellNamesTest, ShortenedTexts) {
  EXPECT_STREQ(VekEnv::smartTrunc("abcdefghij", 4).c_str(), "ab...ij");
  EXPECT_STREQ(VekEnv::smartTrunc("abcd", 4).c_str(), "abcd");
  EXPECT_STREQ(VekEnv::smartTrunc("abcdefghij", 5).c_str(), "ab...ij");
}

}  // namespace shellnames_test
