// Tests of the distance-restraint file reader and the upkeep of the
// restraints' type references, on a small object built in code.
#include "engine/forcefield/energy/restraints.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testshell.h"

namespace restraints_test {

using seltree::Mol;
using seltree::Res;

// Loads restraint files into a five-atom object and checks which atom holds each restraint, what a
// failed read leaves behind, and that type pointers survive a growing table. The types must be
// read before any restraint, since a restraint stores a pointer into their table. The fixture's
// read() leaves the messages in reported, and restraintsOf() counts what an atom holds.
class CnTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    // As if the libraries were loaded; the restraint types are read.
    sh->natcd = sh->nvwty = sh->ntoty = sh->nbbty = sh->nbsty = sh->nretys = 1;
    testshell::errorsOf([] { rd_cnty(nullptr, 0); });
    // Empties the captured output, so that the first read() reports only its own messages.
    testshell::drain(err);
    // Atoms count from 0 through both residues: ala n, ca, c are 0 to 2, and gly n, ca are 3 and
    // 4.
    ob = seltree::addObject("x", 0, {Mol{"a", {Res{"ala", 1, {"n", "ca", "c"}}, Res{"gly", 2, {"n", "ca"}, 0, 'G'}}}});
  }
  int read(const std::string& text, int only = 0) {
    std::string path = home + "/r.cn";
    testshell::writeFile(path, text);
    int r = 0;
    // The name goes in without its extension, so these reads also rely on the reader finding r.cn.
    reported = testshell::errorsOf([&] { r = rd_cn((home + "/r").c_str(), only); });
    reported += testshell::drain(err);
    return r;
  }
  int restraintsOf(int k) {
    int n = 0;
    // The list ends at an entry with a null partner; an atom with no list counts as 0.
    for (S_CNLI* c = seltree::atomAt(ob, k)->vk->cn; c && c->partner; c++) n++;
    return n;
  }
  S_OB* ob = nullptr;
  std::string reported;
};

const char kTwo[] =
    "#\n#\n#\n"
    "cn a       1A ala     n  a       2  gly    ca 2   3.50   0.00\n";

TEST_F(CnTest, ReadsRestraintsIntoTheFirstAtom) {
  ASSERT_EQ(read("#\ncn a 1 ala n  a 2 gly ca 2 3.50 0.00\ncn a 2 * n  a 1 ala c 17 1 0\n"), 1);
  EXPECT_NE(reported.find(" Info>    2 distance restraints loaded from "), std::string::npos) << reported;
  const S_CNLI* c = seltree::atomAt(ob, 0)->vk->cn;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c[0].type, &sh->cnty[2]);
  EXPECT_EQ(c[0].partner, seltree::atomAt(ob, 4));
  EXPECT_EQ(c[0].active, 1);
  EXPECT_EQ(c[1].partner, nullptr);
  // A residue name "*" is not checked.
  EXPECT_EQ(restraintsOf(3), 1);
  // Another read appends; with only the object's restraints go first.
  ASSERT_EQ(read("cn a 1 ala c a 2 gly n 3 1 0\n"), 1);
  EXPECT_EQ(restraintsOf(2), 1);
  // With only set, the earlier restraints of atoms 0, 2 and 3 go first, so atom 0 ends with 1
  // rather than 2.
  ASSERT_EQ(read("cn a 1 ala n a 2 gly n 3 1 0\n", 1), 1);
  EXPECT_EQ(restraintsOf(0), 1);
  EXPECT_EQ(restraintsOf(2), 0);
  EXPECT_EQ(restraintsOf(3), 0);
}

TEST_F(CnTest, ErrorsKeepWhatWasAdded) {
  struct Case {
    const char* line;
    const char* reported;
  };
  const Case cases[] = {
      {"cn a 1 ala n a 2 gly ca 25 1 0\n", "[2386] wrong/nonexistent restraint type 25 (ncnty=21)"},
      {"cn a 1 ala n a 2 gly ca 0 1 0\n", "[2386] wrong/nonexistent restraint type 0 (ncnty=21)"},
      {"cn a 1xy ala n a 2 gly ca 2 1 0\n", "[2380] unrecognized residue 1xy"},
      {"cn a 1 ala n a 2q gly ca 2 1 0\n", "[2383] nonexistent or ambiguous atom 2"},
      {"cn a 1 ala zz a 2 gly ca 2 1 0\n", "[2382] nonexistent or ambiguous atom 1"},
      {"cn a 1 gly n a 2 gly ca 2 1 0\n", "[2384] nonexistent residue 1 gly"},
      {"cn a 1 ala n a 2 gly ca\n", "[3604] while reading dist.restraint from line 2, file  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(std::string("cn a 1 ala c a 2 gly n 2 1 0\n") + c.line), 0) << c.line;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.line << " reported: " << reported;
    EXPECT_NE(reported.find("[3604] while reading dist.restraint from line 2"), std::string::npos) << reported;
  }
  // The good first line of every case stayed.
  EXPECT_EQ(restraintsOf(2), static_cast<int>(sizeof cases / sizeof cases[0]));
}

TEST_F(CnTest, CurrentObjectChecks) {
  // The added object becomes the current one, and its type 3 is refused.
  seltree::addObject("m", 3, {Mol{"a", {Res{"ala", 1, {"n"}}}}});
  EXPECT_EQ(read(kTwo), 0);
  EXPECT_NE(reported.find("[3603] Current object is not VEK-object"), std::string::npos) << reported;
  sh->cuob = nullptr;
  EXPECT_EQ(read(kTwo), 0);
  EXPECT_NE(reported.find("object not found. Command skipped"), std::string::npos) << reported;
}

TEST_F(CnTest, GrowingTheTypesRepointsNumberedReferences) {
  ASSERT_EQ(read("cn a 1 ala n a 2 gly ca 13 1 0\n"), 1);
  S_CNLI special{};
  // This type lies in sscnty, not in the table that grows, so its pointer must come through
  // unchanged.
  special.type = &sh->sscnty[8];  // ssCN
  special.partner = seltree::atomAt(ob, 1);
  ASSERT_EQ(addRestraint(seltree::atomAt(ob, 0), special), 1);
  // Large enough that the table moves.
  ASSERT_EQ(realloc_cnli(100000), 1);
  // The 21 types read plus 100000 new ones; the last, index 100020, is still undefined.
  EXPECT_EQ(sh->ncnty, 100021);
  const S_CNLI* c = seltree::atomAt(ob, 0)->vk->cn;
  // The reference follows its number, 13, into the moved table; an unadjusted pointer would still
  // aim at the old storage.
  EXPECT_EQ(c[0].type, &sh->cnty[13]);
  EXPECT_DOUBLE_EQ(c[0].type->up, 2.0);
  EXPECT_EQ(c[1].type, &sh->sscnty[8]);
  EXPECT_FALSE(sh->cnty[100020].defined);
  // Reading the types again with only drops every restraint.
  testshell::errorsOf([] { rd_cnty(nullptr, FF_ONLY); });
  EXPECT_EQ(restraintsOf(0), 0);
}

}  // namespace restraints_test
