// Tests of the set stack command on a stack of 1ubi conformations: the
// reference conformation, align, energies and visit counters over ranges,
// the playing switches, and the stack stored in an object.
#include "engine/objects/commands/setstackprop.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/objects/model/confstack.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // cm_all, used by the energy fixture
#include "tests/engine/forcefield/energy/energyfixture.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/testscript.h"

namespace setstackprop_test {

using testscript::Script;

class SetStackTest : public buildfixture::BuildScriptTest {
protected:
  // 1ubi with n conformations in the current stack.
  void stackOf(int n) {
    readUbiquitin();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    run("delete stack\n");
    for (int i = 0; i < n; i++) run("store conf\n");
    ASSERT_NE(sh->ak, nullptr);
    ASSERT_EQ(sh->ak->count, n) << reported;
  }
  static S_CF* conf(int k) {
    return reinterpret_cast<S_CF*>(static_cast<unsigned char*>(sh->ak->data) +
                                   static_cast<size_t>(k) * sh->ak->blocks * CF_BLOCK);
  }
  static std::vector<int> naft() {
    std::vector<int> v;
    for (int k = 0; k < sh->ak->count; k++) v.push_back(conf(k)->counter1);
    return v;
  }
  static std::vector<int> nvis() {
    std::vector<int> v;
    for (int k = 0; k < sh->ak->count; k++) v.push_back(conf(k)->counter2);
    return v;
  }
  static std::vector<double> energies() {
    std::vector<double> v;
    for (int k = 0; k < sh->ak->count; k++) v.push_back(conf(k)->energy);
    return v;
  }
};

TEST_F(SetStackTest, AlignNumbersTheConformations) {
  ASSERT_NO_FATAL_FAILURE(stackOf(5));
  run("set stack align\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(nvis(), (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(naft(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(SetStackTest, ValuesOverRanges) {
  struct Case {
    const char* command;
    std::vector<double> energy;
    std::vector<int> naft, nvis;
  };
  // The first integer is the end of the range, the second its start.
  const Case kCases[] = {
      {"set stack energy {1.,2.,3.}", {1, 2, 3}, {0, 0, 0}, {0, 0, 0}},
      {"set stack energy 3 2 {7.,8.}", {1, 7, 8}, {0, 0, 0}, {0, 0, 0}},
      {"set stack number {4,5,6}", {1, 7, 8}, {4, 5, 6}, {0, 0, 0}},
      {"set stack all 2 {9,10}", {1, 7, 8}, {4, 5, 6}, {9, 10, 0}},
      {"set stack align 3 3", {1, 7, 8}, {4, 5, 3}, {9, 10, 1}},
  };
  ASSERT_NO_FATAL_FAILURE(stackOf(3));
  for (int k = 0; k < 3; k++) conf(k)->counter1 = conf(k)->counter2 = 0;
  for (const Case& c : kCases) {
    run((std::string(c.command) + "\n").c_str());
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(energies(), c.energy) << c.command;
    EXPECT_EQ(naft(), c.naft) << c.command;
    EXPECT_EQ(nvis(), c.nvis) << c.command;
  }
}

TEST_F(SetStackTest, WrongArraysChangeNothing) {
  ASSERT_NO_FATAL_FAILURE(stackOf(3));
  run("set stack energy {1.,2.,3.}\nset stack number {4,5,6}\n");
  const Script scripts[] = {
      {"set stack energy {5.,6.}\n", "", "[2564] Syntax: set stack energy 1 3 R_3values (wrong dimension R[2])"},
      {"set stack energy 3 2 {5.,6.,7.}\n", "", "[2564] Syntax: set stack energy 2 3 R_2values (wrong dimension R[3])"},
      {"set stack number {1,2}\n", "", "[2564] Syntax: set stack number|all 1 3 I_3nVisits (wrong dimension I[2])"},
      {"set stack energy\n", "", "[2562] Syntax:\n\tset stack loop|fast [off]"},
      {"set stack all {1.,2.,3.}\n", "", "[2562] Syntax:"},
      {"set stack\n", "", "[2562] Syntax:"},
      {"set stack align 5 4\n", "", " conformation 4 is beyond the stack of 3 conformations. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(energies(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(naft(), (std::vector<int>{4, 5, 6}));
}

TEST_F(SetStackTest, PlayingSwitches) {
  ASSERT_NO_FATAL_FAILURE(stackOf(2));
  const long long before = sh->ak->flags;
  run("set stack fast\n");
  EXPECT_EQ(sh->ak->flags, before | AK_FAST);
  run("set stack loop\n");
  EXPECT_EQ(sh->ak->flags, before | AK_FAST | AK_LOOP);
  run("set stack fast off\n");
  EXPECT_EQ(sh->ak->flags, before | AK_LOOP);
  run("set stack loop off\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->ak->flags, before);
}

TEST_F(SetStackTest, ReferenceConformation) {
  ASSERT_NO_FATAL_FAILURE(stackOf(5));
  setLogical("l_info", 1);
  run("set stack base 5\n");
  EXPECT_EQ(printed, " Info> reference conformation is set to 5\n");
  EXPECT_EQ(sh->ak->reserved, 5);
  const Script scripts[] = {
      {"set stack base 0\n", " Info> reference conformation is set to 0\n", nullptr},
      {"set stack base 6\n", "", "reference conformation number is 6 out of range [0-5]"},
      {"set stack base -1\n", "", "reference conformation number is -1 out of range [0-5]"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(sh->ak->reserved, 0);
}

TEST_F(SetStackTest, EmptyStackWarnsAndSucceeds) {
  readUbiquitin();
  run("delete stack\n");
  setLogical("l_warn", 1);
  run("set stack energy {1.,2.}\n");
  EXPECT_NE(reported.find(" Warning> [2563] sorry, the stack is empty. Syntax:"), std::string::npos) << reported;
  EXPECT_EQ(reported.find("redundant"), std::string::npos) << reported;
  // An object without a stored stack: a warning, and nothing else.
  run("set stack align a_1ubi.\n");
  EXPECT_NE(reported.find(" object-stored stack not found. Syntax:"), std::string::npos) << reported;
}

// With an object the stored stack is loaded, changed and stored back.
TEST_F(SetStackTest, StoredStackIsWrittenBack) {
  ASSERT_NO_FATAL_FAILURE(stackOf(3));
  run("store stack a_1ubi.\ndelete stack\n");
  ASSERT_EQ(reported, "");
  run("set stack energy a_1ubi. 3 2 {7.,8.}\n");
  EXPECT_EQ(reported, "");
  run("delete stack\nload stack a_1ubi.\n");
  ASSERT_EQ(sh->ak->count, 3);
  EXPECT_EQ(energies()[1], 7);
  EXPECT_EQ(energies()[2], 8);
}

class StackReferenceTest : public energyfixture::EnergyScriptTest {
protected:
  void TearDown() override {
    if (sh && sh->ak) {
      std::free(sh->ak->data);
      *sh->ak = S_AK{};
    }
    EnergyScriptTest::TearDown();
  }
  // The conformations after a quick search over phi of Ace-Ala-NMe that
  // starts from three stored ones with the given reference.
  int countAfterSearch(int reference) {
    run("delete stack\nstore conf\nstore conf\nstore conf\n");
    EXPECT_EQ(sh->ak->count, 3) << reported;
    sh->ak->reserved = reference;
    run("ssearch v_aan.//phi mute\n");
    return sh->ak->count;
  }
};

// A reference past the end of the stack (one that shrank after set stack
// base, or read from a file) keeps the stack as it is: the search does not
// count conformations that were never stored.
TEST_F(StackReferenceTest, SearchKeepsAReferencePastTheEnd) {
  run("build string \"se 0 acet ala cmet\" name=\"aan\"\n");
  ASSERT_NE(sh->cuob, nullptr) << reported;
  run("nSsearchStep = 3\nssearchStep = 30.\nmncalls = 5\nvicinity = 0.\n");
  const int kept = countAfterSearch(3);
  EXPECT_GT(kept, 3);
  EXPECT_EQ(countAfterSearch(7), kept);
}

}  // namespace setstackprop_test
