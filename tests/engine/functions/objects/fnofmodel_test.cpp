// Tests of the counts Nof reads from the model: tethers, distance and
// variable restraints of the current object after they are set and
// deleted, none on a Cartesian-only object, and the atom-code library and
// the fold segment bank.
#include <gtest/gtest.h>

#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/functions/objects/valuefixture.h"
#include "tests/engine/testshell.h"

namespace fnofmodel_test {

class NofModelTest : public valuefixture::ValueTest {
protected:
  void SetUp() override {
    ValueTest::SetUp();
    if (HasFatalFailure()) return;
    readUbiquitin();
    if (HasFatalFailure()) return;
    run("convert a_1ubi. mute\n");
    ASSERT_TRUE(sh->cuob && sh->cuob->type == 0) << reported;
    reported.clear();
  }
  // The three counts after the script, as "tethers drestraints vrestraints".
  std::string counts(const char* script) {
    run(script);
    EXPECT_EQ(reported, "") << script;
    return std::to_string(whole("Nof(tether)")) + " " + std::to_string(whole("Nof(drestraint)")) + " " +
           std::to_string(whole("Nof(vrestraints)"));
  }
};

// Each step keeps what the steps before it made.
TEST_F(NofModelTest, RestraintsAndTethersAsTheyAreSetAndDeleted) {
  const struct {
    const char* script;
    const char* counts;
  } steps[] = {
      {"", "0 0 0"},
      {"set tether a_1ubi_1./1:3/ca a_1ubi./1:3/ca\n", "3 0 0"},
      {"set drestraint a_1ubi_1./1/ca a_1ubi_1./5/ca\n"
       "set drestraint a_1ubi_1./2/ca a_1ubi_1./7/ca\n"
       "set drestraint a_1ubi_1./3/ca a_1ubi_1./9/ca\n",
       "3 3 0"},
      {"delete drestraint a_1ubi_1./1,5/ca\n", "3 2 0"},
      {"delete tether a_1ubi_1./2/ca\n", "2 2 0"},
      {"delete drestraint\n", "2 0 0"},
      {"delete tether\n", "0 0 0"},
  };
  for (const auto& s : steps) EXPECT_EQ(counts(s.script), s.counts) << s.script;
}

// Variable restraints: one per library entry that fits the residues; the
// count is what show vrestraint lists.
TEST_F(NofModelTest, VariableRestraintsMatchTheirListing) {
  run("set vrestraint a_1ubi_1./2:4\n");
  const long long n = whole("Nof(vrestraint)");
  EXPECT_GT(n, 0);
  run("show vrestraint\n");
  long long listed = 0;
  for (size_t at = printed.find("\nrs "); at != std::string::npos; at = printed.find("\nrs ", at + 1)) listed++;
  EXPECT_EQ(listed, n) << printed;
  run("delete vrestraint\n");
  EXPECT_EQ(whole("Nof(vrestraint)"), 0);
}

// A Cartesian-only object holds none, whatever its atoms were given.
TEST_F(NofModelTest, CartesianObjectHoldsNone) {
  run("set tether a_1ubi_1./1:3/ca a_1ubi./1:3/ca\nset object a_1ubi.\n");
  ASSERT_EQ(sh->cuob, sh->firstObject) << reported;
  EXPECT_EQ(whole("Nof(tether)"), 0);
  EXPECT_EQ(whole("Nof(drestraint)"), 0);
  EXPECT_EQ(whole("Nof(vrestraint)"), 0);
}

// The library counts once its codes are read; segments are the
// representations of the bank read segment loads.
TEST_F(NofModelTest, LibraryAndSegmentBank) {
  ASSERT_NE(sh->natcd, 0) << "reading the structure loads the atom codes";
  EXPECT_EQ(whole("Nof(library)"), 1);
  EXPECT_EQ(whole("Nof(segment)"), 0);
  // Two chains: the name and description fill 56 columns, the elements
  // follow, then lengths, flags and vectors.
  const std::string first = std::string("p1 first chain").append(42, ' ') +
                            "_EH 1 1 2 5 7 0 1 1 1 0 0 0 1 0 0 0 1 0 0 0 1\n";
  const std::string second = std::string("p2 second chain").append(41, ' ') + "_E 1 1 3 4 0 1 1 0 0 0 1 0 0 0 1 0\n";
  const std::string bank = home + "/two.seg";
  testshell::writeFile(bank, first + second);
  run(("read segment \"" + bank + "\" mute\n").c_str());
  EXPECT_EQ(whole("Nof(segment)"), 2) << reported;
}

}  // namespace fnofmodel_test
