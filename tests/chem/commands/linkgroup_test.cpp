// Tests of link group through the command loop: substituents stored per R
// number of the scaffold (given attachment points), cleared with delete,
// exported with table, an R number the scaffold lacks, the stored filter
// (one property whatever the letter case), and the wrong arguments.
#include "chem/commands/linkgroup.h"

#include <gtest/gtest.h>

#include <string>

#include "base/values/kivvariant.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"
#include "tests/engine/io/read/chemtablefixture.h"

namespace linkgroup_test {

// Runs link group as script text against two small tables read anew for each test, then inspects
// what the command left on the scaffold molecule itself. S holds one scaffold with R1 and R2, X
// three one-atom molecules, so a full link shows as a count of 3.
class LinkGroupTest : public chemtablefixture::ChemTableReaderTest {
protected:
  void SetUp() override {
    ChemTableReaderTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it is checked here
    // before the shell is used.
    if (HasFatalFailure()) return;
    file("S.smi", "[R1]c1ccc([R2])cc1\n");
    file("X.smi", "C\nN\nO\n");
    run("read smiles \"S.smi\" name=\"S\"\nread smiles \"X.smi\" name=\"X\"\n");
  }
  ChemicalData* scaffold() {
    const S_VATB* t = table("S");
    const S_VAPTAY* p = t ? VekTable(const_cast<S_VATB*>(t)).findParrayColumnByName("mol", 1) : nullptr;
    return p && p->size > 0 ? static_cast<ChemicalData*>(p->pt[0]) : nullptr;
  }
  // The number of stored substituents per R number, "." between.
  std::string stored() {
    ChemicalData* s = scaffold();
    if (!s) return "none";
    std::string r;
    // Index i stands for R number i + 1: three substituents on R2 alone give "0.3".
    for (int i = 0; i < s->rgroups.size(); i++) r += (i ? "." : "") + std::to_string(s->rgroups[i].size());
    return r;
  }
  std::string filterOf() {
    ChemicalData* s = scaffold();
    std::string r;
    // Joins every property, not just the filter, so a duplicate would show up in the comparison.
    for (int i = 0; s && i < s->props.size(); i++) r += std::string(s->props[i].first.c_str()) + "=" +
                                                       s->props[i].second.toString().c_str() + ";";
    return r;
  }
};

TEST_F(LinkGroupTest, SubstituentsStoredPerRNumber) {
  run("link group S.mol 2 X.mol\n");
  EXPECT_EQ(stored(), "0.3") << reported;
  // One line fills R1 and clears R2; the emptied entry stays in the list, hence "3.0".
  run("link group S.mol 1 X.mol 2 delete\n");
  EXPECT_EQ(stored(), "3.0") << reported;
}

TEST_F(LinkGroupTest, AMissingRNumberIsSkippedWithItsArray) {
  run("link group S.mol 3 X.mol 1 X.mol\n");
  EXPECT_NE(reported.find("  Warning> skipping non-existing 'R3'\n"), std::string::npos) << reported;
  // Only R1 was filled, and the list reaches no further than that, so there is no dot.
  EXPECT_EQ(stored(), "3");
}

TEST_F(LinkGroupTest, TableExportsTheStoredSubstituents) {
  run("link group S.mol 2 X.mol\nlink group S.mol 2 table\n");
  EXPECT_EQ(shape("S_R2"), "3: mol:P") << reported;
}

TEST_F(LinkGroupTest, FilterIsOnePropertyOfTheScaffold) {
  run("link group S.mol filter=\"MW < 300\"\n");
  EXPECT_EQ(filterOf(), "_ENUMERATE_FILTER_=MW < 300;") << reported;
  // Changes the stored key's case in place; a case-sensitive lookup would then add a second
  // property instead of replacing this value.
  scaffold()->props.r(0).first = KivString("_enumerate_filter_");
  run("link group S.mol filter=\"MW < 200\"\n");
  EXPECT_EQ(filterOf(), "_enumerate_filter_=MW < 200;") << reported;
}

TEST_F(LinkGroupTest, WrongArgumentsGiveTheSyntax) {
  // The last two give a number and a bare table name where a molecule array belongs.
  const char* const scripts[] = {"link group\n", "link group S.mol 1\n", "link group S.mol 1 7\n", "link group S.mol 1 X\n"};
  for (const char* s : scripts) {
    run(s);
    EXPECT_NE(reported.find("link group scaffold i_rnum"), std::string::npos) << s << reported;
  }
}

}  // namespace linkgroup_test
