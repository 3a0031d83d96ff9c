// Align through the command loop: its prototypes (two sequences, the first
// two of the shell or the selected ones, sub-alignments, tethers) and the
// extras of the two-sequence form (keywords, gap-opening arrays, score
// matrices), with their messages.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"  // mnew
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace falign_test {

using testscript::Script;

const char kSyntax[] =
    " Syntax:\n Align( <seq1n> <seq2m> [ <M_nxmPosScores> | area ] ) => <ali2>\n Align( <seq3D1> <seq3D2> [ distance | "
    "superimpose ] ) => <ali3D>\n Align( [selection] ) => <ali2> ; first two (selected) sequences\n Align( <ali> <seq1> "
    "<seq2> ) => <ali2> ; sub-alignment of seq1 vs seq2\n Align( <ali> <I_seqNumbers> ) => <sub-alignment>\n";

class AlignFunctionTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    enterHome();
  }
  // A real array of n values 2 in the text of the language.
  static std::string twos(int n) {
    std::string t = "{";
    for (int i = 0; i < n; i++) t += i ? ", 2." : "2.";
    return t + "}";
  }
  // The matrix variable name of rows x columns zeros, on the heap as the
  // shell keeps matrices.
  void matrix(const char* name, int rows, int columns) {
    S_VAMT* m = &sh->vamt[variable(name, WD_MATRIX)];
    m->mt = reinterpret_cast<float**>(mnew(rows, columns, sizeof(float)));
    ASSERT_NE(m->mt, nullptr);
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < columns; c++) m->mt[r][c] = 0;
    m->rows = rows, m->cols = columns;
  }
  void readEntries() {
    const char* path = "/usr/share/EMBOSS/test/swiss/seq.dat";
    ASSERT_TRUE(std::ifstream(path).good()) << path << " is missing: install the Debian package emboss-test";
    run("read comp_matrix\nread sequence \"/usr/share/EMBOSS/test/swiss/seq.dat\"\nalign HBA_HUMAN HBB_HUMAN name=\"p\"\n");
    ASSERT_EQ(reported, "");
  }
};

TEST_F(AlignFunctionTest, FewerThanTwoSequences) {
  testshell::writeFile(home + "/one.fa", ">a\nMKVLA\n");
  run("read sequence \"one.fa\"\n");
  const std::string wrong = std::string("[1394] wrong arguments in function Align\n") + kSyntax;
  const Script scripts[] = {
      {"print Align()\n", "", wrong.c_str()},
      {"print Align(selection)\n", "", wrong.c_str()},
      {"print Align(a)\n", "", wrong.c_str()},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(AlignFunctionTest, PrototypesAndExtras) {
  readEntries();
  matrix("M_short", 141, 147);
  matrix("M_narrow", 142, 146);
  matrix("M_fit", 142, 147);
  const std::string wrong = std::string("[1394] wrong arguments in function Align\n") + kSyntax;
  testshell::writeFile(home + "/short.fa", ">x4\nMKVL\n>x5\nMKVLW\n");
  run("read sequence \"short.fa\"\n");
  const std::string two45 = "print Nof(Align(x4 x5 " + twos(4) + " " + twos(5) + "))\n";
  const std::string twice4 = "print Align(x4 x5 " + twos(4) + " " + twos(4) + ")\n";
  const std::string area = "print Align(x4 x5 area " + twos(4) + " {0.3, 2., 0.2, 0.})\n";
  const Script scripts[] = {
      {"print Length(Align(HBA_HUMAN HBB_HUMAN)) == Length(p)\n", "yes \n", nullptr},
      {"print Nof(Align(p {2 1})) Nof(Align(p HBB_HUMAN HBA_HUMAN))\n", "2 2 \n", nullptr},
      {"print Align(HBA_HUMAN)\n", "", wrong.c_str()},
      {"print Align(HBA_HUMAN HBB_HUMAN frame)\n", "", wrong.c_str()},
      {"print Align(HBA_HUMAN HBB_HUMAN 5 distance)\n", "", wrong.c_str()},  // a keyword only first
      {"print Align(HBA_HUMAN HBB_HUMAN \"x\")\n", "", wrong.c_str()},
      {"print Align(HBA_HUMAN HBB_HUMAN superimpose 4)\n", "",
       "[1378] i_window parameter must be >=5 in Align(seq_ seq_ {superimpose|distance} i_window [r_seqWeight])"},
      {"print Align(HBA_HUMAN HBB_HUMAN distance)\n", "",
       "[1382] 1st sequence ( HBA_HUMAN ) is not linked to a molecule in Align()"},
      {"print Align(p {3})\n", "", "[1390] Align: sequence number 3 out of range [1:2]\n Syntax:"},
      {"print Align(p {0 1})\n", "", "[1390] Align: sequence number 0 out of range [1:2]"},
      {"print Align(p HBA_HUMAN HBA_HUMAN)\n", "",
       "[1391] Align(ali seq1 seq2): sequences not found in the source alignment"},
      {"print Align(p HBA_HUMAN CRU4_ARATH)\n", "", "[1391]"},
      {"print Align(HBA_HUMAN HBB_HUMAN {1. 2.})\n", "",
       "[1389] wrong R_gapOpen in Align(seq_1 seq_2 ..R_gapOpen..) : Nof(R_gapOpen)!=Length(seq_i) 2!=142"},
      // The first array of the first length fills the first slot, the
      // next the second; a third matches neither slot.
      {two45.c_str(), "2 \n", nullptr},
      {twice4.c_str(), "", "[1389] wrong R_gapOpen in Align(seq_1 seq_2 ..R_gapOpen..) : Nof(R_gapOpen)!=Length(seq_i) 4!=5"},
      // With area an array of another length gives the weighting parameters.
      {area.c_str(), "",
       "[660] no accessibility info found in sequences x4 x5"},
      {"print Align(HBA_HUMAN HBB_HUMAN M_short)\n", "",
       "[1387] wrong matrix in Align(seq_1 seq_2 ..M_add..) : Nof(M_add)!=Length(seq_1) 141 142"},
      {"print Align(HBA_HUMAN HBB_HUMAN M_narrow)\n", "",
       "[1388] wrong matrix in Align(seq_1 seq_2 ..M_add..) : Length(M_add)!=Length(seq_2) 146 147"},
      {"print Nof(Align(HBA_HUMAN HBB_HUMAN M_fit))\n", "2 \n", nullptr},
      {"print Align_wl(\"ab\" \"cd\")\n", "", "[1704] can not align two sequences"},
      {"print Align(a_)\n", "", "[1393] molecule not found in function Align"},
  };
  CHECK_SCRIPTS(scripts);
}

// The first two sequences in store order, or the first two selected.
TEST_F(AlignFunctionTest, FirstTwoSequences) {
  testshell::writeFile(home + "/three.fa", ">a\nMKVLAW\n>b\nMKVLW\n>c\nMRVIAW\n");
  run("read comp_matrix\nread sequence \"three.fa\"\n");
  for (const char* name : {"b", "c"}) {
    int type = 0;
    S_VASE* s = static_cast<S_VASE*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_SEQUENCE) << name;
    s->flags |= VA_SELECTED;
  }
  const Script scripts[] = {
      {"print Name(Align())\n", "a b \n", nullptr},
      {"print Name(Align(selection))\n", "b c \n", nullptr},
      {"print Name(Align(a c))\n", "a c \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace falign_test
