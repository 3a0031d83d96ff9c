// Tests of sort atom through the command loop: a table of residues sorted
// by the atoms' values and by named tags (atoms without the tag, equal
// keys kept in order), the chain links around the sorted run, several
// residues, an internal-coordinate object and the syntax without a
// residue selection; and the quicksort of the sort elements.
#include "chem/shell/atomsort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace atomsort_test {

// Two chains of four bonded atoms (c1..c4, n1..n4): two molecules of one
// residue each.
const char* const kTwoResidues =
    "HETATM    1  C1  LIG A   1       0.000   0.000   0.000  1.00  0.00           C\n"
    "HETATM    2  C2  LIG A   1       1.500   0.000   0.000  1.00  0.00           C\n"
    "HETATM    3  C3  LIG A   1       3.000   0.000   0.000  1.00  0.00           C\n"
    "HETATM    4  C4  LIG A   1       4.500   0.000   0.000  1.00  0.00           C\n"
    "HETATM    5  N1  LIG A   2       0.000   5.000   0.000  1.00  0.00           N\n"
    "HETATM    6  N2  LIG A   2       1.500   5.000   0.000  1.00  0.00           N\n"
    "HETATM    7  N3  LIG A   2       3.000   5.000   0.000  1.00  0.00           N\n"
    "HETATM    8  N4  LIG A   2       4.500   5.000   0.000  1.00  0.00           N\n"
    "CONECT    1    2\n"
    "CONECT    2    1    3\n"
    "CONECT    3    2    4\n"
    "CONECT    4    3\n"
    "CONECT    5    6\n"
    "CONECT    6    5    7\n"
    "CONECT    7    6    8\n"
    "CONECT    8    7\n"
    "END\n";

class AtomSortTest : public buildfixture::BuildScriptTest {
protected:
  void readResidues() {
    testshell::writeFile(home + "/two.pdb", kTwoResidues);
    run(("read pdb \"" + home + "/two.pdb\" mute\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << reported;
  }
  // The atom names of the object in chain order, checked against the
  // backward links.
  static std::string chain(const S_OB* ob) {
    std::string s;
    const S_AT* before = nullptr;
    for (const S_AT* a = obFirstAtom(ob); a; before = a, a = a->next) {
      EXPECT_EQ(a->prev, before) << a->name;
      s += (s.empty() ? "" : " ") + std::string(a->name);
    }
    return s;
  }
};

TEST_F(AtomSortTest, ResidueAtomsFollowTheirKeys) {
  struct Case {
    const char* setup;  // commands before the sort
    const char* sort;
    const char* order;
  } cases[] = {
      // the atoms' values
      {"set field a_two.*/1/c1,c2,c3,c4 {4. 2. 3. 1.}\n", "sort atom a_two.*/1\n", "c4 c2 c3 c1 n1 n2 n3 n4"},
      // the second residue: its run is linked to the first one's
      {"set field a_two.*/2/n1,n2,n3,n4 {2. 1. 2. 0.}\n", "sort atom a_two.*/2\n", "c1 c2 c3 c4 n4 n2 n1 n3"},
      // equal keys keep their order
      {"", "sort atom a_two.*/1\n", "c1 c2 c3 c4 n1 n2 n3 n4"},
      // a named tag that only some atoms have: the null keys first
      {"set field name=\"w\" a_two.*/1/c1,c3 {-1 5}\n", "sort atom a_two.*/1 field=\"w\"\n", "c2 c4 c1 c3 n1 n2 n3 n4"},
      // a tag no atom has
      {"", "sort atom a_two.*/2 field=\"none\"\n", "c1 c2 c3 c4 n1 n2 n3 n4"},
      // text tags sort by their text
      {"set field name=\"t\" a_two.*/2/n1,n2,n3,n4 {\"d\" \"b\" \"c\" \"a\"}\n", "sort atom a_two.*/2 field=\"t\"\n",
       "c1 c2 c3 c4 n4 n2 n3 n1"},
  };
  for (const Case& c : cases) {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    readResidues();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    if (*c.setup) run(c.setup);
    EXPECT_EQ(reported, "") << c.setup;
    setLogical("l_info", 1);
    run(c.sort);
    EXPECT_EQ(reported, "") << c.sort;
    EXPECT_EQ(printed, " Info> 4 atoms were sorted\n") << c.sort;
    EXPECT_EQ(chain(sh->firstObject), c.order) << c.setup << c.sort;
  }
}

TEST_F(AtomSortTest, MessagesAndRefusals) {
  readUbiquitin();
  if (HasFatalFailure()) return;
  readResidues();
  if (HasFatalFailure()) return;
  run("build smiles \"CCO\" name=\"ic\"\n");
  setLogical("l_info", 1);
  setLogical("l_warn", 1);
  struct Case {
    const char* command;
    const char* printed;
    const char* reported;  // null: nothing
  } cases[] = {
      {"sort atom a_1ubi.a/1\n", " Info> 8 atoms were sorted\n", nullptr},
      {"sort atom a_1ubi.a/*\n", " Info> 8 atoms were sorted\n",
       " Warning> multiple residue selection is provided. Only atoms in the first residue will be sorted\n"},
      {"sort atom a_1ubi.a/1/*\n", "", "\nsort atom rs1_ [field=<s_name>] \n"},  // atom level
      {"sort atom a_1ubi.a\n", "", "\nsort atom rs1_ [field=<s_name>] \n"},      // molecule level
      {"sort atom\n", "", "\nsort atom rs1_ [field=<s_name>] \n"},
      {"sort atom a_1ubi.a/9999\n", "", nullptr},  // no residue: nothing to do
      {"sort atom a_ic.*/*\n", "", "Cannot sort atoms in VEK object\n"},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(printed, c.printed) << c.command;
    if (c.reported)
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << reported;
    else
      EXPECT_EQ(reported, "") << c.command;
  }
  // 1ubi's atoms are in order already: the values are all 0.
  S_OB* ubi = sh->firstObject;
  EXPECT_EQ(std::string(obFirstAtom(ubi)->name), "n");
}

TEST_F(AtomSortTest, QuicksortIsStableByIndex) {
  // keys 2 1 2 null 1 0 with indices 0..5
  std::vector<AtomSortStruct> e(6);
  const KivVariant keys[6] = {KivVariant(2.0), KivVariant(1.0), KivVariant(2.0), KivVariant(), KivVariant(1.0),
                              KivVariant(0.0)};
  for (int i = 0; i < 6; i++) e[i].key = keys[i], e[i].index = i;
  kivSort(e.data(), 0, 5);
  std::vector<int> order;
  for (const AtomSortStruct& x : e) order.push_back(x.index);
  EXPECT_EQ(order, (std::vector<int>{3, 5, 1, 4, 0, 2}));
  // a sub-range only
  for (int i = 0; i < 6; i++) e[i].key = keys[i], e[i].index = i;
  kivSort(e.data(), 2, 4);
  order.clear();
  for (const AtomSortStruct& x : e) order.push_back(x.index);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 4, 2, 5}));
}

}  // namespace atomsort_test
