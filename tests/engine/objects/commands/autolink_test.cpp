// Tests of automatic linking: a chain read from PDB text is linked to the
// first sequence whose letters it matches and to the last alignment that
// holds that sequence; existing links stay; a ligand is no chain; with more
// than 10,000 sequences nothing is linked.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/read/rdpdb.h"
#include "engine/objects/commands/autolink.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "tests/engine/testshell.h"

namespace autolink_test {

class AutoLinkTest : public testshell::ShellOutputTest {
protected:
  // Three residues ala gly ser in chain A, then a ligand.
  void readChain(const char* records = "") {
    std::string text = std::string(records) +
        "ATOM      1  CA  ALA A   1       0.000   0.000   0.000  1.00 10.00\n"
        "ATOM      2  CA  GLY A   2       3.800   0.000   0.000  1.00 10.00\n"
        "ATOM      3  CA  SER A   3       7.600   0.000   0.000  1.00 10.00\n"
        "HETATM    4  C1  XYZ A 101      30.000   0.000   0.000  1.00 10.00\n";
    bstropen(text.c_str());
    bftolw();
    testshell::errorsOf([&] { ASSERT_EQ(rd_pdb("", 0, "t", PDB_MEMORY, nullptr), 1); });
    testshell::drain(out);
  }
  // A sequence record of the shell's store, freed at the end.
  S_VASE* addSequence(const char* name, const char* letters) {
    if (!sh->vase || sh->nSequences >= sh->MnSequences) return nullptr;
    S_VASE* se = &sh->vase[sh->nSequences++];
    std::snprintf(se->name, sizeof se->name, "%s", name);
    se->length = static_cast<int>(std::strlen(letters));
    se->se = strdup(letters);
    added.push_back(se);
    return se;
  }
  S_VAAL* addAlignment(const char* name, S_VASE** members, int n) {
    if (!sh->vaal || sh->nAlignments >= sh->MnAlignments) return nullptr;
    S_VAAL* al = &sh->vaal[sh->nAlignments++];
    std::snprintf(al->name, sizeof al->name, "%s", name);
    al->nseq = n;
    al->se = members;
    aligned.push_back(al);
    return al;
  }
  void TearDown() override {
    for (S_VASE* se : added) {
      std::free(se->se);
      se->se = nullptr;
      freeSeexRecord(se->seex);
      se->seex = nullptr;
      se->name[0] = 0;
      sh->nSequences--;
    }
    for (S_VAAL* al : aligned) {
      al->se = nullptr;
      al->nseq = 0;
      al->name[0] = 0;
      sh->nAlignments--;
    }
    testshell::ShellOutputTest::TearDown();
  }
  std::vector<S_VASE*> added;
  std::vector<S_VAAL*> aligned;
};

TEST_F(AutoLinkTest, FirstFittingSequenceAndLastAlignment) {
  readChain();
  S_VASE* other = addSequence("s0", "AGT");
  S_VASE* first = addSequence("s1", "AGS");
  S_VASE* second = addSequence("s2", "AGS");
  ASSERT_TRUE(other && first && second);
  static S_VASE* one[1];
  static S_VASE* two[2];
  one[0] = first;
  two[0] = other;
  two[1] = first;
  ASSERT_TRUE(addAlignment("al1", one, 1));
  ASSERT_TRUE(addAlignment("al2", two, 2));
  ASSERT_EQ(autoLink(sh->cuob, 0), 1);
  S_ML* chain = sh->cuob->firstMol;
  EXPECT_EQ(chain->seq, first);
  EXPECT_EQ(chain->ali, &sh->vaal[sh->nAlignments - 1]);
  std::string printed = testshell::drain(out);
  EXPECT_NE(printed.find(" Info> sequence s1 autoLinked to a_t.a\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> alignment al1 autoLinked to a_t.a\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> alignment al2 autoLinked to a_t.a\n"), std::string::npos) << printed;
  // The ligand is no chain.
  ASSERT_NE(chain->next, nullptr);
  EXPECT_EQ(chain->next->seq, nullptr);
  // Existing links stay; quiet prints nothing.
  chain->seq = second;
  chain->ali = nullptr;
  ASSERT_EQ(autoLink(nullptr, AUTOLINK_QUIET), 1);
  EXPECT_EQ(chain->seq, second);
  EXPECT_EQ(chain->ali, nullptr);
  EXPECT_EQ(testshell::drain(out), "");
}

TEST_F(AutoLinkTest, TooManySequencesLinkNothing) {
  readChain();
  ASSERT_TRUE(addSequence("s1", "AGS"));
  int kept = sh->nSequences;
  sh->nSequences = 10001;
  EXPECT_EQ(autoLink(nullptr, 0), 1);
  sh->nSequences = kept;
  EXPECT_EQ(sh->cuob->firstMol->seq, nullptr);
}

// A newly linked sequence takes the residues' codes (HELIX on 1 to 2)
// unless the caller says no or it has its own; the reader's own link
// copies them after its HELIX/SHEET pass.
TEST_F(AutoLinkTest, LinkedSequencesTakeTheResiduesCodes) {
  const char* helix = "HELIX    1   1 ALA A    1  GLY A    2  1\n";
  readChain(helix);
  S_VASE* s = addSequence("s1", "AGS");
  ASSERT_TRUE(s);
  ASSERT_EQ(autoLink(sh->cuob, AUTOLINK_QUIET | AUTOLINK_NO_SSTRUCTURE), 1);
  EXPECT_EQ(sh->cuob->firstMol->seq, s);
  EXPECT_EQ(s->seex, nullptr);
  sh->cuob->firstMol->seq = nullptr;
  ASSERT_EQ(autoLink(sh->cuob, AUTOLINK_QUIET), 1);
  ASSERT_TRUE(s->seex && s->seex->ss);
  EXPECT_STREQ(s->seex->ss, "HH_");
  // An existing string stays.
  s->seex->ss[0] = 'E';
  sh->cuob->firstMol->seq = nullptr;
  ASSERT_EQ(autoLink(sh->cuob, AUTOLINK_QUIET), 1);
  EXPECT_STREQ(s->seex->ss, "EH_");
  // Read with the sequence present: linked while the object ends, the
  // codes follow the HELIX record read after it.
  S_VASE* t = addSequence("s0", "AGS");
  std::swap(*t, *s);  // s0 (no string) now comes first in the store
  readChain(helix);
  EXPECT_EQ(sh->cuob->firstMol->seq, s);
  ASSERT_TRUE(s->seex && s->seex->ss) << s->name;
  EXPECT_STREQ(s->seex->ss, "HH_");
}

}  // namespace autolink_test
