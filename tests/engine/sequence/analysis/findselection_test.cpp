// Tests of the matching of a small atom selection by interatomic distances
// on two copies of haemoglobin (2hhb of emboss-test), the handler called
// with a lexed command line: the query limit, the target atoms that match
// no query atom, the residue-level query, the matches printed, help and
// the missing selection.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/analysis/findselection.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "tests/engine/lexline.h"
#include "tests/engine/sequence/analysis/hbpair.h"
#include "tests/engine/testscript.h"

namespace findselection_test {

const char kSyntax[] = " Syntax: \n  find selection <as_up_to_18_atoms> <as_target> [<r_tolerance>(0.2)]\n";

class FindSelectionTest : public hbpair::HaemoglobinPairTest {
protected:
  // Runs vkFindSelection on "find selection <args>"; the slot of the second
  // selection in *target (-1 when there is none).
  int find(const std::string& args, int* target = nullptr) {
    int r = -1;
    testing::internal::CaptureStderr();
    if (lexline::lexLine("find selection " + args)) {
      S_CMWD* w1 = gecmar(WD_ASELCONST);
      S_CMWD* w2 = w1 ? gecmar(WD_ASELCONST) : nullptr;
      if (target) *target = w2 ? static_cast<int>(w2->code) & 31 : -1;
      if (w2) pucmar(w2);
      if (w1) pucmar(w1);
      r = vkFindSelection();
    }
    sh->command = nullptr;
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
};

TEST_F(FindSelectionTest, QueryLimitOf18Atoms) {
  EXPECT_EQ(find("a_h1.a/1:19/ca a_h2.a"), 0);
  EXPECT_NE(reported.find(std::string(" n_query_atoms (19) exceeds its limit of 18\n") + kSyntax), std::string::npos)
      << reported;
  EXPECT_EQ(printed, "");
  EXPECT_EQ(find("a_h1.a/1:18/ca a_h2.a/1:18/ca"), 1) << reported;
  // One atom per residue: no residue holds further query atoms, so no
  // third atom completes a match.
  EXPECT_EQ(printed, "n=18 m=18\n");
}

TEST_F(FindSelectionTest, TargetKeepsOnlyAtomsMatchingTheQuery) {
  // Query: n and ca of Val 1, Leu 2, Ser 3. Target residues 1 to 10 of the
  // copy: V L S P A D K T N V, of which val, leu, ser and lys share the
  // first letters of the query's residue names.
  int target = -1;
  ASSERT_EQ(find("a_h1.a/1:3/ca,n a_h2.a/1:10", &target), 1) << reported;
  ASSERT_GE(target, 0);
  EXPECT_EQ(printed.substr(0, 9), "n=6 m=10\n") << printed;
  const uint32_t bit = slotBit(target);
  int kept = 0;
  for (S_RE* re = sh->firstObject->next->firstMol->firstRes; re && re->number <= 10; re = re->next)
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
      const char letter = re->rety ? re->rety->name[0] : 0;
      const bool match = (!std::strcmp(a->name, "ca") || !std::strcmp(a->name, "n")) &&
                         (letter == 'v' || letter == 'l' || letter == 's');
      EXPECT_EQ((a->selMask & bit) != 0, match) << re->number << " " << a->name;
      kept += match;
    }
  EXPECT_EQ(kept, 10);
  // The copy's own atoms match: n of residues 1 and 2 with n of residue 3.
  EXPECT_NE(printed.find("0 a_h2.a/^V1/n  2 a_h2.a/^L2/n  4 a_h2.a/^S3/n\n"), std::string::npos) << printed;
}

TEST_F(FindSelectionTest, ResidueQueryKeepsBackboneAnchors) {
  // Leu 2 and Ser 3: n, o and cb each.
  ASSERT_EQ(find("a_h1.a/2:3 a_h2.a/2:3"), 1) << reported;
  EXPECT_EQ(printed.substr(0, 9), "n=6 m=6\n") << printed;
}

TEST_F(FindSelectionTest, HelpAndMissingSelection) {
  EXPECT_EQ(find("help"), 1);
  EXPECT_EQ(printed, kSyntax);
  EXPECT_EQ(find("a_h1.a"), 0);
  EXPECT_NE(reported.find(std::string(" need 2 selections. ") + kSyntax), std::string::npos) << reported;
}

}  // namespace findselection_test
