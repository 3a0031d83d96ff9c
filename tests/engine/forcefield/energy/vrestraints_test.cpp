// Tests of the variable-restraint file reader on a small object whose
// atoms carry named variables.
#include "engine/forcefield/energy/vrestraints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testshell.h"

namespace vrestraints_test {

using seltree::Mol;
using seltree::Res;

// Gives each test an object of one alanine, with variable names set on two of its atoms so that
// "va" lines have something to resolve to.
class RsTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // object would be built on a shell that failed to start.
    if (HasFatalFailure()) return;
    ob = seltree::addObject("x", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca", "c"}}}}});
    std::strcpy(seltree::atomAt(ob, 1)->vk->tName, "phi");
    std::strcpy(seltree::atomAt(ob, 2)->vk->tName, "psi");
    // The same atom carries the torsion psi and the bond bc, so one residue serves both angle and
    // length restraints.
    std::strcpy(seltree::atomAt(ob, 2)->vk->bName, "bc");
  }
  int read(const std::string& text, int only = 0) {
    // The file is written as v.rs but passed as v: the reader supplies the extension.
    testshell::writeFile(home + "/v.rs", text);
    int r = 0;
    reported = testshell::errorsOf([&] { r = rd_rs((home + "/v").c_str(), only); });
    reported += testshell::drain(err);
    return r;
  }
  int restraints() {
    // The list ends at the entry whose "on" is null; an object without a list counts as 0.
    int n = 0;
    while (ob->rs && ob->rs[n].on) n++;
    return n;
  }
  S_OB* ob = nullptr;
  std::string reported;
};

const char kOne[] =
    "# alpha region\n"
    "rs  aa -1.0 0.5 0.3\n"
    "va  a 1 phi -60 20\n"
    "va  a 1 psi -45 20\n"
    "rsr bond 1.0 0.1 0\n"
    "va  a 1  bc 1.52 0.02\n";

TEST_F(RsTest, RestraintsAndTheirVariables) {
  ASSERT_EQ(read(kOne), 1);
  EXPECT_NE(reported.find(" Info>    2 multidimensional variable restraints read from "), std::string::npos)
      << reported;
  ASSERT_EQ(restraints(), 2);
  const S_RS& aa = ob->rs[0];
  EXPECT_STREQ(aa.name, "aa");
  EXPECT_DOUBLE_EQ(aa.w2, 0.25);
  EXPECT_DOUBLE_EQ(aa.q, (3 * 0.25 - 1) / 2);
  // With w2 = 0.25, q is -0.125 and r is -2 / 0.421875, about -4.74.
  EXPECT_DOUBLE_EQ(aa.r, 2 * -1.0 / std::pow(0.75, 3));
  EXPECT_EQ(aa.on[0].atom, seltree::atomAt(ob, 1));
  // Angles are given in degrees and kept in radians: -45 becomes about -0.785.
  EXPECT_NEAR(aa.on[1].centre, -45 * M_PI / 180, 1e-12);
  EXPECT_EQ(aa.on[2].atom, nullptr);
  // A bond length stays in Angstrom.
  EXPECT_EQ(ob->rs[1].kind, 2);
  EXPECT_EQ(ob->rs[1].on[0].kind, 2);
  EXPECT_DOUBLE_EQ(ob->rs[1].on[0].centre, 1.52);
  EXPECT_NEAR(ob->rs[1].on[0].inv2, 1 / (0.02 * 0.02), 1e-6);
  // Appending, and replacing with only.
  ASSERT_EQ(read("rse x 1 0.1 0\nva a 1 phi 0 10\n"), 1);
  EXPECT_EQ(restraints(), 3);
  // The message counts the restraints of this read, 1, not the 3 the object now holds.
  EXPECT_NE(reported.find("    1 multidimensional variable restraint read from"), std::string::npos);
  // A restraint without "va" lines still counts as an entry.
  ASSERT_EQ(read("rse x 1 0.1 0\n", 1), 1);
  EXPECT_EQ(restraints(), 1);
}

TEST_F(RsTest, ErrorsFreeAllTheObjectsRestraints) {
  struct Case {
    const char* text;
    const char* reported;
  };
  // A width of 1.0 would make 1 - w2, the divisor in r, zero, and a tolerance of 0 would do the
  // same in inv2; both are refused with 3601.
  const Case cases[] = {
      {"rs aa -1 0.5 -0.3\n", "[2375]  bad probability in vrestraint :\nrs aa -1 0.5 -0.3"},
      {"rs aa -1 0.5 0.3\nva a 1 omg 0 10\n", "[2376] nonexistent or ambiguous variable omg in line 2 of file"},
      {"rs aa -1 0.5 0.3\nva a 1 phi 0\n", "[3601] while reading restraint from line 2, file"},
      {"va a 1 phi 0 10\n", "[3601] while reading restraint from line 1"},
      {"rs aa -1 1.0 0.3\n", "[3601]"},
      {"rs aa -1 0.5 0.3\nva a 1 phi 0 0\n", "[3601]"},
      // The keyword alone at the end of the file: nothing read past it.
      {"rs", "[3601] while reading restraint from line 1"},
  };
  for (const Case& c : cases) {
    // Loads two good restraints first, so the null list below shows that a failed read also drops
    // those of earlier reads.
    ASSERT_EQ(read(kOne), 1);
    EXPECT_EQ(read(c.text), 0) << c.text;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << " reported: " << reported;
    EXPECT_EQ(ob->rs, nullptr);
  }
  // No object of the engine's own kind: 0 without a message.
  seltree::addObject("m", 3, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
  // The text is the valid one, so the 0 comes from the object and not from a parse error.
  EXPECT_EQ(read(kOne), 0);
  EXPECT_EQ(reported, "");
}

}  // namespace vrestraints_test
