// Tests of Split through the command loop: separator sets with single and
// doubled characters, separator texts and expressions, sequence pieces at
// runs of N, and the chemical forms.
#include <gtest/gtest.h>

#include "tests/engine/io/read/rdtextfixture.h"
#include "tests/engine/testscript.h"

namespace fsplit_test {

using testscript::Script;

class SplitTest : public rdtextfixture::ReaderTest {
protected:
  void SetUp() override {
    rdtextfixture::ReaderTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
};

TEST_F(SplitTest, WordsAtSeparators) {
  const Script scripts[] = {
      // A single separator encloses empty words; only an empty last word goes.
      {"S = Split(\"a,b,,c\" \",\")\nprint Nof(S) S[3] \"|\" S[4]\n", "4  | c \n", nullptr},
      {"S = Split(\"a,b,\" \",\")\nprint Nof(S) S\n", "2 a b \n", nullptr},
      {"S = Split(\",a\" \",\")\nprint Nof(S) S[2]\n", "2 a \n", nullptr},
      {"S = Split(\"a,b,,\" \",\")\nprint Nof(S)\n", "3 \n", nullptr},
      // A doubled character makes its runs one separator, a leading run skipped.
      {"S = Split(\"--a---b-\" \"--\")\nprint Nof(S) S\n", "2 a b \n", nullptr},
      {"S = Split(\"abc\" \"\")\nprint Nof(S) S\n", "3 a b c \n", nullptr},
      {"S = Split(\"a::b:c\" \"::\" exact)\nprint Nof(S) S\n", "2 a b:c \n", nullptr},
      {"S = Split(\"a1b22c\" \"[0-9]+\" regexp)\nprint Nof(S) S\n", "3 a b c \n", nullptr},
      {"print Split(\"ab\" \"(\" regexp)\n", "", "error in regular expression: '"},
      {"print Split(3)\n", "", "wrong arguments. Syntax:\n Split( <s> <s_sepChars> )"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SplitTest, DefaultSeparatorsWarn) {
  setLogical("l_warn", 1);
  const Script scripts[] = {
      {"S = Split(\"a  b\tc\")\nprint Nof(S) S\n", "3 a b c \n",
       " Warning> using the Split function without specifying the separator is deprecated. Please, provide the "
       "separator\n"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SplitTest, SequencePiecesAtRunsOfN) {
  file("q.fa", ">q\nNNACGNTTNNNNGG\n");
  run("read sequence \"q.fa\"\n");
  const Script scripts[] = {
      // The counter that names the pieces is returned: one past the last.
      {"print Split(q)\n", "4 \n", nullptr},
      {"print q_1 q_2 q_3\n", "ACG TT GG \n", nullptr},
      // A run shorter than the gap stays inside its piece.
      {"print Split(q 3)\n", "3 \n", nullptr},
      {"print q_1 q_2\n", "ACGNTT GG \n", nullptr},
      {"print Split(q 1)\nprint q_1 q_2 q_3\n", "4 \nACG TT GG \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SplitTest, ChemicalForms) {
  file("t.smi", "CCO.[Na+].[Cl-] salt\nCC(O)C(N)CC two\nOc1ccccn1 hp\nC\n");
  run("read smiles \"t.smi\" name=\"T\"\n");
  const Script scripts[] = {
      {"print Nof(Split(T.mol[1])) Nof(Split(T.mol[1] mol))\n", "3 3 \n", nullptr},
      // Two open centres: four stereoisomers; none: a copy.
      {"print Nof(Split(T.mol[2] chiral)) Nof(Split(T.mol[4] chiral))\n", "4 1 \n", nullptr},
      {"print Nof(Split(T.mol[3] tautomer)) > 1\n", "yes \n", nullptr},
      // A scaffold without R atoms leaves no substituents.
      {"print Nof(Split(T.mol \"c1ccccn1\"))\n", "0 \n", nullptr},
      {"print Split(T.mol)\n", "", "wrong arguments. Syntax:"},
      {"print Split(T.mol \"C((\")\n", "", "[1007] Error in SMARTS: '"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fsplit_test
