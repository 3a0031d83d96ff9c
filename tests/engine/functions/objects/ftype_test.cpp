// Tests of Type through the command loop: the kinds of words, the guessed
// file kind (hidden for outside files under the start-up mark), the kinds,
// chirality and bonds of what a selection marks on a fixture tree, the
// flavours of string variables and the refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/pagegate.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace ftype_test {

using testscript::Script;
using testscript::ScriptTest;

class TypeTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
};

TEST_F(TypeTest, Kinds) {
  std::string pdb = home + "/a.txt";
  std::ofstream(pdb) << "HEADER\nATOM      1\n";
  std::string test = "print Type('" + pdb + "' test) Type('" + home + "/none' test)\n";
  const Script scripts[] = {
      {"print Type() Type(3.5) Type({1, 2}) Type(nosuchname) Type(2) Type(\"s\")\n",
       "none real iarray unknown integer string \n", nullptr},
      {"print Type({1.}) Type({\"a\"}) Type(yes) Type(print) Type(nosuchname 3)\n",
       "rarray sarray logical command unknown \n", nullptr},
      {test.c_str(), "pdb unknown \n", nullptr},
      {"s = \"x\"\nprint Type(s 1) '[' + Type(s 2) + ']' '[' + Type(s 7) + ']'\n", "string [] [] \n", nullptr},
      {"print Type(\"t\" sql column)\n", "", "unable to find connection ''"},
      {"print Type(1 2 3)\n", "", "[1697] wrong arguments. Syntax:\n Type( [<anything>] ) => <s_type>\n"},
  };
  CHECK_SCRIPTS(scripts);
}

// The dimension and flavour of the first chemical of an array, also of a
// table's chemical column; the alphabet of a sequence; the SQL types of a
// database table's columns (rdkit-data's compound database).
TEST_F(TypeTest, ChemicalsSequencesAndDatabaseColumns) {
  const char* sdf = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";
  const char* scaffold = "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810_scaffold.mol";
  const char* compounds = "/usr/share/RDKit/Projects/DbCLI/testData/bzr/Compounds.sqlt";
  for (const char* f : {sdf, scaffold, compounds})
    ASSERT_EQ(access(f, R_OK), 0) << f << " is missing: scripts/setup installs it with rdkit-data";
  enterHome();
  {
    std::ifstream in(compounds, std::ios::binary);
    std::ofstream out(home + "/bzr_Compounds.sqlt", std::ios::binary);
    out << in.rdbuf();
  }
  const std::string tables = std::string("read table \"") + sdf + "\" name=\"T\"\nread table \"" + scaffold +
                             "\" name=\"S\"\nprint Type(T.mol 1) Type(T.mol 2) Type(T.mol 3) Type(S.mol 2) " +
                             "Type(S.mol 3)\n";
  const Script scripts[] = {
      {"x = Chemical({\"CCO\" \"c1ccccc1\"})\nprint Type(x 1) Type(x 2) Type(x 3)\n", "mol 2D chemical \n",
       nullptr},
      {tables.c_str(), "mol 3D chemical 2D scaffold \n", nullptr},
      {"x = Chemical({\"CCO\"})\nprint Type(x 4)\n", "", "[1696] Syntax: Type( parray_ 1 )"},
      {"print Type(Sequence(\"ACDEFGHIKL\") 1) Type(Sequence(\"ACGTTGCA\" nucleotide) 1)\n", "protein nucleotide \n",
       nullptr},
      {"print Type(Sequence(\"ACDE\") 2)\n", "", "[1696] Syntax: Type( seq_ 1)"},
      {"connect dravex filename=\"bzr_Compounds.sqlt\"\nprint Type(\"molecules\" sql column)\n"
       "print Nof(Type(\"nope\" sql column))\nconnect dravex off local\n",
       "INTEGER BLOB VARCHAR TEXT \n0 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TypeTest, PageMarkHidesOutsideFiles) {
  std::string pdb = home + "/a.txt";
  std::ofstream(pdb) << "ATOM      1\n";
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string mine = std::string(pagePrivateDir()) + "m.txt";
  std::ofstream(mine) << "ATOM      1\n";
  std::string s = "print Type('" + pdb + "' test) Type('" + mine + "' test)\n";
  const Script scripts[] = {{s.c_str(), "unknown pdb \n", nullptr}};
  CHECK_SCRIPTS(scripts, CMFI_AUTO_STARTUP);
}

// x (kind 1, X-Ray): molecule a = nter 1, ala 2, gly 3; molecule b = hoh
// 100. y (kind 3, Model): molecule a = ala 1.
class TypeTreeTest : public TypeTest {
protected:
  void SetUp() override {
    TypeTest::SetUp();
    if (HasFatalFailure()) return;
    using seltree::Mol;
    using seltree::Res;
    x = seltree::addObject("x", 1,
                           {Mol{"a",
                                {Res{"nte", 1, {"h"}, 5, 'n'}, Res{"ala", 2, {"n", "ca", "c"}, 0, 'A'},
                                 Res{"gly", 3, {"n", "ca"}, 0, 'G'}}},
                            Mol{"b", {Res{"hoh", 100, {"o"}, 11, 'w'}}}});
    y = seltree::addObject("y", 3, {Mol{"a", {Res{"ala", 1, {"n", "ca"}, 0, 'A'}}}});
    // Atom codes 60 ... 63 along x's chain; ca of ala 2 is R.
    S_AT* a = seltree::atomAt(x, 0);
    for (int i = 0; a; a = a->next, i++) {
      a->code = &sh->atomCodes[60 + (i < 3 ? i : 3)];
      a->code->mmffType = static_cast<int16_t>(i < 3 ? 10 + i : 13);
    }
    seltree::atomAt(x, 2)->stereo = 2;
    x->firstMol->type = 'A';
    x->firstMol->next->type = 'W';
    seltree::bond(seltree::atomAt(x, 1), seltree::atomAt(x, 2), 1);
    seltree::bond(seltree::atomAt(x, 2), seltree::atomAt(x, 3), 2);
  }
  S_OB* x = nullptr;
  S_OB* y = nullptr;
};

TEST_F(TypeTreeTest, KindsOfMarkedNodes) {
  const Script scripts[] = {
      {"print Type(a_x.a/2/ chiral)\n", "0 2 0 \n", nullptr},
      {"print Type(a_x.a/2/ atom) Type(a_x.a/2/ mmff)\n", "61 62 63 11 12 13 \n", nullptr},
      {"print Type(a_x,y. object) Type(a_x.* molecule) Type(a_x.a/* residue)\n",
       "X-Ray Model A W Nter Amino Amino \n", nullptr},
      // all: the slot's own level; atoms have no kind names.
      {"S_k = Type(a_x.a/3/ all)\nprint Nof(S_k) '[' + S_k[1] + ']' Type(a_x.b all)\n", "2 [] W \n", nullptr},
      {"print Type(a_x.a/2/ colour)\n", "", "Syntax:\n Type( [<anything>] ) => <s_type>\n"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(TypeTreeTest, BondTypes) {
  const Script scripts[] = {
      {"print Type(a_x.a/2/ca a_x.a/2/c) Type(a_x.a/2/c a_x.a/2/ca) Type(a_x.a/2/n a_x.a/2/ca)\n", "2 2 1 \n",
       nullptr},
      // Not bonded: -1, also for the MMFF test.
      {"print Type(a_x.a/2/n a_x.a/2/c) Type(a_x.a/2/n a_x.a/2/c mmff)\n", "-1 -1 \n", nullptr},
      {"print Type(a_x.a/2/ a_x.a/2/c)\n", "", "[1689] single atom expected in as_1 in function Type(as_1 as_2)"},
      {"print Type(a_x.a/2/c a_x.a/3/)\n", "", "[1690] single atom expected in as_2 in function Type(as_1 as_2)"},
  };
  CHECK_SCRIPTS(scripts);
}

// The MMFF test of a bond: 1 for a single bond whose two types are both
// aromatic or both between multiple bonds. n-ca is single, ca-c double.
TEST_F(TypeTreeTest, MmffSingleBetweenConjugatedTypes) {
  struct Case {
    int n, ca, c;  // MMFF types of the three atoms' codes
    const char* printed;
  } cases[] = {
      {37, 37, 37, "1 0 \n"},  // aromatic; the double bond is not single
      {2, 3, 3, "1 0 \n"},     // both between multiple bonds
      {37, 2, 2, "1 0 \n"},
      {1, 1, 1, "0 0 \n"},
      {10, 37, 37, "0 0 \n"},  // amide nitrogen: neither property
  };
  for (const Case& c : cases) {
    sh->atomCodes[61].mmffType = static_cast<int16_t>(c.n);
    sh->atomCodes[62].mmffType = static_cast<int16_t>(c.ca);
    sh->atomCodes[63].mmffType = static_cast<int16_t>(c.c);
    const Script scripts[] = {
        {"print Type(a_x.a/2/n a_x.a/2/ca mmff) Type(a_x.a/2/ca a_x.a/2/c mmff)\n", c.printed, nullptr}};
    CHECK_SCRIPTS(scripts);
  }
  // With debugging the first atom's full name and the second's name.
  sh->atomCodes[61].mmffType = sh->atomCodes[62].mmffType = 37;
  setLogical("l_bug", 1);
  run("print Type(a_x.a/2/ca a_x.a/2/n mmff)\n");
  setLogical("l_bug", 0);
  EXPECT_NE(printed.find(" bt=1> bond a_x.a/^A2/ca--n\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\n1 \n"), std::string::npos) << printed;
}

// Bond codes are kept for eight bonds: the ninth and later answer 0.
TEST_F(TypeTreeTest, BondsPastTheEighthHaveNoCode) {
  S_AT* centre = seltree::atomAt(x, 0);
  static S_AT* bonds[12];
  S_AT* others = seltree::atomAt(y, 0);
  for (int i = 0; i < 10; i++) bonds[i] = i < 9 ? centre : others;
  bonds[10] = nullptr;
  S_AT** kept = centre->nb;
  centre->nb = bonds;
  centre->bondCodes = 0x33333333u;
  const Script scripts[] = {{"print Type(a_x.a/1/h a_y.a/1/n) Type(a_x.a/1/h a_y.a/1/n mmff)\n", "0 0 \n", nullptr}};
  CHECK_SCRIPTS(scripts);
  centre->nb = kept;
}

TEST_F(TypeTreeTest, LevelsAndSubtypes) {
  setLogical("l_warn", 1);
  const Script scripts[] = {
      {"print Type(a_x. 1) Type(a_x.a 1) Type(a_x.a/2 1) Type(a_x.a/2/ca 1)\n", "object molecule residue atom \n",
       nullptr},
      // A chain reports its second residue, a single residue itself.
      {"print Type(a_x. 2) Type(a_x.a 2) Type(a_x.b 2) Type(a_x.a/1 2)\n", "X-Ray Amino Water Nter \n", nullptr},
      {"print Type(a_x.a/2/ 2)\n", "61 62 63 \n", nullptr},
      {"print Type(a_x,y. 2)\n", "X-Ray \n", "[1693] More than one object selected. Ignoring y  ..."},
      {"print Type(a_x,y.a 2)\n", "Amino \n", "[1694] More than one molecule selected. Ignoring a  ..."},
      {"print Type(a_x.a/2:3 2)\n", "Amino \n", "[1695] More than one residue selected. Ignoring gly  ..."},
      {"print Type(a_x. 3)\n", "", "[1692] Syntax: Type(as_ {1|2})"},
      {"print Type(a_x.zz 2)\n", "empty \n", " Warning> [172] Type: molecule not found\n"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace ftype_test
