// Multicentre distance restraints on a built peptide through the command
// loop: deleting an atom of either group (or the partner) drops the
// restraint before the energy reads it, and show drestraint lists the
// distance the energy uses (the r^-6 average over the pairs of the two
// groups, as mean and as sum) with the groups' atom names; the tree
// break's repair restraints, whose type lies in neither type table, are
// listed with the type number -1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/forcefield/energy/energyfixture.h"

namespace restraintgroups_test {

class RestraintGroupsTest : public energyfixture::EnergyScriptTest {
protected:
  void SetUp() override {
    EnergyScriptTest::SetUp();
    if (HasFatalFailure()) return;
  }
  // The one-letter peptide, or the sequence text, as the current object.
  void build(const std::string& text, const std::string& name) {
    run(("build string \"" + text + "\" name=\"" + name + "\"\n").c_str());
    ASSERT_NE(sh->cuob, nullptr) << reported;
    ASSERT_EQ(name, sh->cuob->name);
  }
  static S_AT* atom(int residue, const char* name) {
    for (S_RE* re = sh->cuob->firstMol->firstRes; re; re = re->next)
      if (re->number == residue)
        for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
          if (std::string(a->name) == name) return a;
    return nullptr;
  }
  // The number after the label of a printed line, e.g. " cn " of the energy.
  double numberAfter(const std::string& label) {
    const size_t at = printed.find(label);
    EXPECT_NE(at, std::string::npos) << label << " in:\n" << printed << reported;
    return at == std::string::npos ? NAN : std::strtod(printed.c_str() + at + label.size(), nullptr);
  }
  double cnEnergy() {
    run("set term \"cn\" only\nshow energy\n");
    return numberAfter(" cn ");
  }
  // The r^-6 average of the groups' pair distances, mean or sum.
  static double average(const std::vector<S_AT*>& one, const std::vector<S_AT*>& two, bool mean) {
    double s = 0;
    for (S_AT* a : one)
      for (S_AT* b : two) s += std::pow(buildfixture::distance(a, b), -6.0);
    if (mean) s /= static_cast<double>(one.size() * two.size());
    return std::pow(s, -1.0 / 6.0);
  }
};

// Two molecules a and b of one object, each acet ala ser gly cmet: in an
// internal-coordinate object only whole molecules are deleted, so the
// restraints below reach into b. Deleting b takes an atom of the first
// group, the partner, or an atom of the second group behind the partner:
// each drops the restraint, and the energy reads no freed atom
// (AddressSanitizer caught the dangling pointer of the last case).
TEST_F(RestraintGroupsTest, DeletingAGroupAtomDropsTheRestraint) {
  const struct {
    const char* groups;
    const char* what;
  } cases[] = {
      {"a_p.a/1/ca,cb a_p.a,b/3/ca", "second group"},
      {"a_p.a/1/ca,cb a_p.b/3/ca,c", "partner"},
      {"a_p.a,b/1/ca a_p.a/3/ca,c", "first group"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh object each time (the names p1, p2, ...), as the groups name
    // it: the object the energy was evaluated on last is not deleted.
    const std::string name = "p" + std::to_string(&c - cases + 1);
    build("ml a\\nse 0 acet ala ser gly cmet\\nml b\\nse 0 acet ala ser gly cmet\\n", name);
    ASSERT_NE(sh->cuob->firstMol->next, nullptr) << reported;
    std::string groups = c.groups;
    for (size_t at; (at = groups.find("a_p.")) != std::string::npos;) groups.replace(at, 4, "a_" + name + ".");
    run(("set drestraint all 1 " + groups + "\n").c_str());
    ASSERT_EQ(reported, "");
    S_AT* owner = obFirstAtom(sh->cuob);
    while (owner && !owner->vk->cn) owner = owner->next;
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(owner->vk->cn->more, nullptr);
    EXPECT_GT(cnEnergy(), 0.0);
    run(("delete a_" + name + ".b/*/*\n").c_str());
    ASSERT_EQ(sh->cuob->firstMol->next, nullptr) << reported;
    // The energy builds the object's variable tree again: the old one
    // named the deleted atoms.
    EXPECT_EQ(owner->vk->cn, nullptr);
    EXPECT_EQ(cnEnergy(), 0.0);
  }
}

// Type 1 is a zero-length global restraint: its energy is cnWeight/2 times
// the squared averaged distance, so the shown distance is checked against
// the energy as well as against the distances of the pairs.
TEST_F(RestraintGroupsTest, ShownDistanceIsTheEnergysDistance) {
  build("AVSG", "p");
  run("set drestraint all 1 a_p.a/1/ca,cb a_p.a/3/ca,cb,og\n");
  ASSERT_EQ(reported, "");
  const std::vector<S_AT*> one = {atom(1, "ca"), atom(1, "cb")};
  const std::vector<S_AT*> two = {atom(3, "ca"), atom(3, "cb"), atom(3, "og")};
  for (S_AT* a : one) ASSERT_NE(a, nullptr);
  for (S_AT* b : two) ASSERT_NE(b, nullptr);
  const struct {
    const char* mode;
    bool mean;
  } modes[] = {{"R6", true}, {"nR6", false}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    run((std::string("cnMethodAverage = \"") + m.mode + "\"\nshow drestraint\n").c_str());
    EXPECT_NE(printed.find("ca,cb  "), std::string::npos) << printed;
    EXPECT_NE(printed.find("ca,cb,og  1"), std::string::npos) << printed;
    const double d = numberAfter("ca,cb,og  1");
    const double expected = average(one, two, m.mean);
    EXPECT_NEAR(d, expected, 0.006);
    EXPECT_NEAR(cnEnergy(), 0.5 * expected * expected, 1e-3);
  }
}

// The separator's two restraints hold vtc on c and vtca on ca with the
// built-in repair type: both listed, at distance 0, with no position in a
// type table.
TEST_F(RestraintGroupsTest, RepairRestraintsOfATreeBreakAreListed) {
  build("AVSG", "p");
  run("set separator a_p.a/2\nshow drestraint\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed,
            "cn a       2  val   vtc  a       2  val     c -1      0.00   0.00\n"
            "cn a       2  val  vtca  a       2  val    ca -1      0.00   0.00\n")
      << printed;
}

}  // namespace restraintgroups_test
