// Tests of the chemical search on molecular objects: distances and
// profiles, the graph match with and without atom types and bond codes,
// the common part, and the find group, make key, find molecule and Find
// commands through the command loop on pdb2pqr-doc's LIG_1HPV.mol2.
#include "chem/smiles/objsearch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "tests/engine/testscript.h"

namespace objsearch_test {

const char* kLigand = "/usr/share/doc/pdb2pqr/examples/ligands/LIG_1HPV.mol2";

std::unique_ptr<S_CHEMGRAPH> graph(const char* smiles) {
  std::unique_ptr<S_CHEMGRAPH> g(new S_CHEMGRAPH);
  EXPECT_EQ(chemGraphFromSmiles(smiles, g.get()), 1) << smiles;
  return g;
}

class ObjSearchTest : public testscript::ScriptTest {
protected:
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
};

TEST_F(ObjSearchTest, DistancesAndProfiles) {
  auto ring = graph("c1ccccc1CC");
  EXPECT_EQ(ring->dist(0, 3), 3);  // across the ring
  EXPECT_EQ(ring->dist(0, 7), 3);  // ring atom to the chain end
  EXPECT_EQ(ring->dist(3, 7), 4);
  EXPECT_EQ(ring->dist(2, 2), 0);
  // Atom 0: two neighbours, three at distance 2 (ring and chain), two at 3.
  EXPECT_EQ(ring->prof[0][0], 4);
  EXPECT_EQ(ring->prof[0][1], 2);
  EXPECT_EQ(ring->prof[0][2], 3);
  EXPECT_EQ(ring->prof[0][3], 2);
  auto apart = graph("CC.O");
  EXPECT_EQ(apart->dist(0, 2), 0);  // different fragments stay 0
  EXPECT_EQ(apart->prof[2][0], 1);
  // A chain of 40 atoms: distances beyond 32 stay 0.
  auto chain = graph(std::string(40, 'C').c_str());
  EXPECT_EQ(chain->dist(0, 32), 32);
  EXPECT_EQ(chain->dist(0, 33), 0);
  EXPECT_EQ(chain->prof[0][0], 33);
}

TEST_F(ObjSearchTest, GraphMatch) {
  struct Case {
    const char* probe;
    const char* target;
    bool typed, bonds, found;
  };
  const Case cases[] = {
      {"CCC", "C1CC1", true, true, false},  // end atoms two bonds apart against one
      {"c1ccccc1", "Cc1ccccc1", true, true, true},
      {"c1ccccc1", "C1CCCCC1", true, true, false},
      {"c1ccccc1", "C1CCCCC1", true, false, true},   // bond codes not compared
      {"CCN", "CCO", true, true, false},
      {"CCN", "CCO", false, true, true},             // atom types not compared
      {"C=O", "CC(=O)C", true, true, true},
      {"C=O", "CCOC", true, true, false},
      {"C?O", "CCOC", true, true, true},             // unspecified bond
      {"*C*", "OCN", true, true, true},
      {"CCCC", "CCC", true, true, false},            // probe larger than target
      {"OCC", "CCO", true, true, true},
      {"C.C", "CC", true, true, false},              // apart in the probe, bonded in the target
      {"C.C", "CCC.C", true, true, true},
  };
  for (const Case& c : cases) {
    auto p = graph(c.probe), t = graph(c.target);
    int map[CS_MAX_ATOMS], order[CS_MAX_ATOMS];
    bool found = chemSuper(c.typed, c.bonds, *t, map, *p, order);
    EXPECT_EQ(found, c.found) << c.probe << " in " << c.target;
    if (!found) continue;
    for (int i = 0; i < p->n; i++)
      for (int j = 0; j < p->n; j++) EXPECT_EQ(p->dist(order[i], order[j]), t->dist(map[i], map[j]));
  }
}

TEST_F(ObjSearchTest, CommonPart) {
  int map[CS_MAX_ATOMS], order[CS_MAX_ATOMS];
  auto benzene = graph("c1ccccc1"), toluene = graph("Cc1ccccc1");
  EXPECT_EQ(chemCommSubstr(true, true, *toluene, map, *benzene, order), 6);
  auto ethanol = graph("CCO"), ethylamine = graph("CCN");
  EXPECT_EQ(chemCommSubstr(true, true, *ethylamine, map, *ethanol, order), 2);
  auto phenol = graph("Oc1ccccc1"), aniline = graph("Nc1ccccc1CC");
  EXPECT_EQ(chemCommSubstr(true, true, *aniline, map, *phenol, order), 6);
}

TEST_F(ObjSearchTest, Commands) {
  ASSERT_EQ(access(kLigand, R_OK), 0) << "pdb2pqr-doc is not installed";
  setLogical("l_info", 0);
  run((std::string("read mol2 \"") + kLigand + "\"\n").c_str());
  setLogical("l_info", 1);
  setLogical("l_warn", 1);
  const testscript::Script scripts[] = {
      {"find group a_*. \"c1ccccc1\"\nprint Nof(R_out)\n", " Info> 2 group(s) found\n6 \n", nullptr},
      {"find group a_*.\n", "", "[913] smiles-string for the chemical group required"},
      {"find group a_*. \"[Cl]\"\nprint Nof(R_out)\n", " Info> 0 group(s) found\n0 \n", nullptr},
      // A selection is the probe unless reversed.
      {"find molecule \"c1ccccc1S(=O)(=O)N\" a_*. reverse\nprint l_out i_out\nprint S_out\n",
       " find molecule> 10 matching atoms found  in lim_478_200_pdb1hpv_1\nyes 10 \n"
       "c18 c19 c20 c21 c22 c17 s1 o4 o5 n2 \n",
       nullptr},
      {"find molecule \"c1ccccc1S(=O)(=O)N\" a_*.\nprint l_out\n", " find molecule> NO match found\nno \n", nullptr},
      {"find molecule \"C1CCC\" a_*. reverse\n", "", " Error>  ^---ring is not closed"},
      {"find molecule \"CCC\" \"C1CC1\"\nprint l_out\n", " find molecule> NO match found\nno \n", nullptr},
      {"find molecule \"CCN\" \"CCO\" atom\nprint l_out\n", " find molecule> 3 matching atoms found  in SMILES\nyes \n",
       nullptr},
      {"find molecule\n", "", "[903] two selections required"},
      {"find molecule \"CC\" a_*. tether\n", "", "[906] tether option can only be used with two molecular objects"},
      {"make key \"c1ccccc1\"\n", " Info> key: 000000000800000000000002\n", nullptr},
      {"make key\n", "", "[911] selection or smile-string required"},
      // A repeated key asks for another occurrence; "*" accepts the used
      // atoms again; a key that cannot be read is skipped.
      {"S_k = {\"C\" \"C\" \"C\" \"X(\" \"[CH4]\" \"*\" \"*\"}\nmake key \"CC\" S_k\nprint I_out\n",
       " Warning> [87] skipped compound #4 with error\n Info> key: 00000063\n99 \n", "[894] missing ) in SMILES string"},
      {"find\n", "", "[1221] Syntax:  find { pdb | pattern | segment | alignment | ali_name } ..."},
      {"find zdb\n", "", "file not specified."},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
}

TEST_F(ObjSearchTest, ListMode) {
  std::string smiles = home + "/list.smi";
  testshell::writeFile(smiles, "CCO\nc1ccccc1O\nCCN\nOc1ccccc1O\nC(\nc1ccccc1\nOCCO\n");
  setLogical("l_info", 0);
  run(("read sarray \"" + smiles + "\" name=\"S_s\"\n").c_str());
  setLogical("l_info", 1);
  setLogical("l_warn", 1);
  const testscript::Script scripts[] = {
      {"find molecule \"CO\" S_s\nprint I_out\nprint i_out\n",
       "Hit smile #1\nHit smile #2\nHit smile #4\nHit smile #7\n find molecule> 4 hits found in the SMILES list\n"
       "1 2 4 7 \n4 \n",
       nullptr},  // "C(" is screened out before it is read
      {"mnSolutions = 2\nfind molecule \"CO\" S_s\nprint I_out\n",
       "Hit smile #1\nHit smile #2\n findMolecule> too many hits, more than mnSolutions=2 \n"
       " find molecule> 2 hits found in the SMILES list\n1 2 \n",
       nullptr},
      {"mnSolutions = 50\nfind molecule \"c1ccccc1\" S_s simple\n",
       " Warning> [80] no pre-screening (option simple was used)\nHit smile #2\nHit smile #4\n"
       " Warning> [83] skipped compound #5 with error\nHit smile #6\n find molecule> 3 hits found in the SMILES list\n",
       "[894] missing ) in SMILES string"},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
}

TEST_F(ObjSearchTest, LabelledPoints) {
  setLogical("l_info", 0);
  const testscript::Script scripts[] = {
      {"R_xyz = {0. 0. 0. 1. 0. 0. 5. 0. 0.}\nprint Find(\"aab\" R_xyz \"ab\" {1} {2} {0.5} {1.5})\n", "no \n",
       nullptr},
      // Labels need not be the same characters, only the same runs.
      {"print Find(\"aab\" R_xyz \"xy\" {1} {2} {4.} {6.})\nprint I_out\n", "yes \n1 3 \n", nullptr},
      {"print Find(\"aab\" R_xyz \"xy\" {1} {2} {3.5} {4.5})\nprint I_out\n", "yes \n2 3 \n", nullptr},
      {"print Find(\"aab\" R_xyz \"xyz\" {1} {2} {0.} {9.})\n", "no \n", nullptr},  // run counts differ
      {"print Find(\"aab\" {0. 0.} \"ab\" {1} {2} {0.} {9.})\n", "",
       "Find: the coordinates or distance ranges do not cover the texts"},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
}

}  // namespace objsearch_test
