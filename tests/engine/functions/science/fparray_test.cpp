// Tests of Parray and Chemical through the command loop: default items of
// a kind, real vectors of matrix rows, bit sets and integer vectors of
// texts (read back from the text a table prints), chemicals and reactions
// of texts, reaction members, copies, R-group lists and enumerated
// molecules in their order, sequences and object copies, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace fparray_test {

using testscript::Script;
using testscript::ScriptTest;

const char* const kSyntax =
    "Syntax:\n"
    "  Chemical( <s|S> [smiles|mol|reaction] ) => <X>\n"
    "  Chemical( <ms> [exact (3D) [label]] [hydrogen] [object] [unique] [pharmacophore] )\n"
    "  Parray( <M> ) => <P_vec> # eg add column t Parray(Matrix(10)); set property plot t.A\n"
    "  Parray( <seq> ) => <P_seq_1>\n"
    "  Parray(sequence <rs>) => <seq-with-loops[1]>\n"
    "  Parray(sequence [<S_seqs>]) => <P_seqs> # use Sequence( <S_seqs> ) instead\n"
    "  Parray(object [<os> [stack]] ) => <P> # see also: load object <T.Pob>\n"
    "  Parray(object|sequence|sarray|iarray|rarray|grob <i_nRows>) => <P_empty_n> # use P[i]=<vek_shell_ob> "
    "to fill it\n"
    "  Parray(logical <S_data[n]>) => <bitvecArr[n]> # takes bin (lower bits first) and hex (upper bits "
    "first) formats, example: Parray(logical {\"0101L\",\"BC3\"})\n"
    "  Parray(iarray <S_data[n]>) => <ivecArr[n]>\n";

class ParrayTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  // The parray variable's items, each as the text a table writes; null
  // when there is no such parray.
  const S_VAPTAY* parray(const char* name) {
    int type = 0;
    void* value = fnimnaValue(name, &type);
    return type == WD_PARRAY ? static_cast<const S_VAPTAY*>(value) : nullptr;
  }
  static std::vector<std::string> texts(const S_VAPTAY* p) {
    std::vector<std::string> v;
    for (int i = 0; i < p->size; i++) {
      EXPECT_NE(p->pt[i], nullptr) << "item " << i + 1;
      v.push_back(pitemToString(p->itemKind, p->pt[i], PITEM_TEXT_WRITE).c_str());
    }
    return v;
  }
};

TEST_F(ParrayTest, FormsMakeTheirItems) {
  exprvalues::matrix("m", 2, 3);
  struct {
    const char* call;
    int kind;
    std::vector<std::string> items;
  } cases[] = {
      {"Parray(iarray 3)", PT_IVECTOR, {"", "", ""}},
      {"Parray(rarray 0)", PT_RVECTOR, {}},
      {"Parray(sarray 2)", PT_SVECTOR, {"{}", "{}"}},
      {"Chemical(iarray 1)", PT_IVECTOR, {""}},
      {"Parray(m)", PT_RVECTOR, {"11,12,13", "21,22,23"}},
      // Binary digits lowest bit first when the text ends with L, else one
      // hexadecimal number; bit sets print their hexadecimal digits lowest
      // first.
      {"Parray(logical {\"0101L\", \"BC3\", \"1L\", \"1\", \"10L\", \"10\", \"\"})", PT_BITVECTOR,
       {"[4]A", "[12]3CB", "[1]1", "[4]1", "[2]1", "[8]01", "[0]"}},
      {"Chemical(logical {\"1L\"})", PT_BITVECTOR, {"[1]1"}},
      {"Parray(iarray {\"1,2\", \"\", \"-5\", \"( [3] 4, 5, 6 )\", \"{7 8}\", \"[2] 1 2 3\", \" +9 , 10 \"})",
       PT_IVECTOR,
       {"1,2", "", "-5", "4,5,6", "7,8", "1,2", "9,10"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string name = "p" + std::to_string(++n);
    run((name + " = " + c.call + "\n").c_str());
    EXPECT_EQ(reported, "") << c.call;
    const S_VAPTAY* p = parray(name.c_str());
    ASSERT_NE(p, nullptr) << c.call;
    EXPECT_EQ(p->itemKind, c.kind) << c.call;
    EXPECT_EQ(texts(p), c.items) << c.call;
  }
  // Object, graphics-object and sequence items exist, one per count.
  for (const char* kind : {"object", "grob", "sequence"}) {
    run((std::string("q = Parray(") + kind + " 2)\nprint Nof(q) Type(q 1)\n").c_str());
    EXPECT_EQ(reported, "") << kind;
    const S_VAPTAY* q = parray("q");
    ASSERT_NE(q, nullptr) << kind;
    ASSERT_EQ(q->size, 2) << kind;
    EXPECT_TRUE(q->pt[0] && q->pt[1]) << kind;
    run("delete q\n");
  }
}

TEST_F(ParrayTest, Refusals) {
  exprvalues::sequence("s", "ACDE");
  const std::string wrong = std::string("[4026] wrong arguments. ") + kSyntax;
  const std::string unnumbered = std::string(" Error> wrong arguments. ") + kSyntax;
  const Script scripts[] = {
      // The count is checked before the keyword.
      {"p = Parray(iarray -1)\n", "", "negative array size."},
      {"p = Parray(mol -1)\n", "", "negative array size."},
      {"p = Parray(logical 2)\n", "", unnumbered.c_str()},
      {"p = Parray(1 2 3)\n", "", wrong.c_str()},
      {"p = Chemical(iarray {1, 2})\n", "", wrong.c_str()},
      {"p = Parray(iarray 2 3)\n", "", wrong.c_str()},
      // A text that is not an integer vector fails the call, naming it.
      {"p = Parray(iarray {\"1\", \"1,x\"})\n", "", "illegal integer vector # 2: '1,x'"},
      {"p = Parray(iarray {\"(1 2\"})\n", "", "illegal integer vector # 1: '(1 2'"},
      {"p = Parray(iarray {\"1.5\"})\n", "", "illegal integer vector # 1: '1.5'"},
      {"p = Parray(iarray {\"[3] 1 2\"})\n", "", "illegal integer vector # 1: '[3] 1 2'"},
      {"p = Chemical(-2)\n", "", wrong.c_str()},
      {"p = Chemical(\"C1CC\" smiles)\n", "", "error in smiles: '"},
      // Keywords those forms do not take.
      {"p = Chemical(\"CCO\" rarray)\n", "", wrong.c_str()},
      {"p = Chemical({\"CCO\"} reaction)\n", "", wrong.c_str()},
  };
  CHECK_SCRIPTS(scripts);
}

// The unique SMILES of every item of a chemical parray ("-" for a null
// item), through Smiles.
TEST_F(ParrayTest, ChemicalsAndReactionsOfTexts) {
  const Script scripts[] = {
      {"p = Chemical()\nprint Nof(p)\n", "0 \n", nullptr},
      {"p = Parray()\nprint Nof(p)\n", "0 \n", nullptr},
      {"p = Chemical(4)\nprint Nof(p)\n", "4 \n", nullptr},
      {"p = Chemical(-1)\nprint Nof(p)\n", "0 \n", nullptr},
      {"p = Chemical(\"OCC\")\nprint Smiles(p unique)\n", "CCO \n", nullptr},
      {"p = Parray(\"OCC\" smiles)\nprint Smiles(p unique)\n", "CCO \n", nullptr},
      // A ">" after the first character makes a reaction; "->" does not.
      {"p = Chemical(\"CC.O>>CCO\")\nprint Type(p 1) Smiles(p unique)\n", "reaction CC.O>>CCO \n", nullptr},
      {"p = Chemical({\"CCO\", \"C(\", \"CC\"})\nprint Nof(p) Smiles(p unique)\n", "3 CCO  CC \n",
       "[4117] illegal smiles string # 2: '"},
      // The first text decides: every text is then read as a reaction.
      {"p = Chemical({\"C>>O\", \"CCO\"})\nprint Nof(p) Type(p 1)\n", "2 reaction \n",
       "[4117] illegal smiles string # 2: '"},
      {"p = Chemical({\"\"} mol)\nprint Nof(p)\n", "1 \n", "[4116] illegal MOL entry # 1"},
      // Members of reactions, reactants first; out of range leaves null.
      {"r = Chemical({\"CC.O>>CO\", \"N>>C\"})\nprint Smiles(Chemical(r 2) unique)\n", "O C \n", nullptr},
      {"print Smiles(Chemical(r 3) unique)\n", "CO  \n", nullptr},
      {"print Nof(Chemical(r 0) \"C\" atom)\n", "0 0 \n", nullptr},
      // Copies are new chemicals; Chemical and Parray are one handler.
      {"p = Chemical(\"c1ccccc1O\")\nq = Parray(p)\nprint Smiles(q unique) Formula(q)\n", "c1ccc(cc1)O C6H6O \n",
       nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ParrayTest, RGroupListsAndEnumeration) {
  run("S = Chemical(\"[R1]c1ccc([R2])cc1\")\nA = Chemical({\"C\", \"N\"})\nB = Chemical({\"O\", \"F\", \"Cl\"})\n");
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      // The lowest R number varies fastest.
      {"print Smiles(Chemical(enumerate S A B) unique)\n",
       "Cc1ccc(cc1)O c1cc(ccc1N)O Cc1ccc(cc1)F c1cc(ccc1N)F Cc1ccc(cc1)[Cl] c1cc(ccc1N)[Cl] \n", nullptr},
      {"print Smiles(Chemical(enumerate S B B simple) unique)\n", "c1cc(ccc1O)O c1cc(ccc1F)F c1cc(ccc1[Cl])[Cl] \n",
       nullptr},
      {"p = Chemical(enumerate S A B simple)\n", "", "R-group sizes should be equal in 'simple' mode"},
      {"p = Chemical(enumerate S A)\n", "", "R-points in scaffold vs input data size mismatch [1 vs 2]"},
      {"p = Chemical(enumerate S A 3)\n", "", "Syntax:\n  Chemical("},
      // A substituent of two atoms and no attachment point abandons its
      // combination, which is not counted.
      {"C2 = Chemical({\"CC\", \"F\"})\nprint Smiles(Chemical(enumerate S C2 C2) unique)\n",
       "c1cc(ccc1F)F \n", nullptr},
      {"p = Chemical(S 1 enumerate)\n", "",
       "scaffold does not contain any linked R-groups. Use 'link group <scaffold> <i_num> <chemarray>'"},
      {"link group S 1 A 2 B\nprint Smiles(Chemical(S 2 group) unique)\n", "O F [Cl] \n", nullptr},
      {"print Smiles(Chemical(S 4 enumerate) unique) Smiles(Chemical(S {1,3} enumerate) unique)\n",
       "c1cc(ccc1N)F Cc1ccc(cc1)[Cl] \n", nullptr},
      {"p = Chemical(S 0 enumerate)\n", "", "index 0 out of range [1-6]"},
      {"p = Chemical(S 7 enumerate)\n", "", "index 7 out of range [1-6]"},
      {"p = Chemical(S 3 group)\n", "", "R-group index 3 out of range [1:2]"},
      {"p = Chemical(S {1,4} enumerate)\n", "", "R-group index 4 out of range [1-3]"},
      {"p = Chemical(S {1} enumerate)\n", "", "number of rgroup mismatch array size [2 vs 1]"},
      // A copy drops the linked lists.
      {"p = Chemical(S)\np = Chemical(p 1 enumerate)\n", "", "scaffold does not contain any linked R-groups."},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ParrayTest, SequencesAndObjects) {
  exprvalues::sequence("s", "ACDE");
  const Script scripts[] = {
      {"p = Parray(sequence {\"ACD\", \"KLM\"})\nprint Nof(p) Type(p 1)\n", "2 sequence \n", nullptr},
      {"p = Parray(s)\nprint Nof(p) Type(p 1)\n", "1 sequence \n", nullptr},
      {"p = Parray(sequence)\nprint Nof(p)\n", "1 \n", nullptr},
      {"p = Parray(object)\nprint Nof(p)\n", "0 \n", nullptr},
      {"p = Parray(tree)\n", "", "[4032] wrong arguments. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

// A refusal is the whole report: nothing else is said.
TEST_F(ParrayTest, WrongArgumentsReportIsTheSyntax) {
  run("p = Parray(1 2 3)\n");
  EXPECT_EQ(reported, std::string(" Error> [4026] wrong arguments. ") + kSyntax + "\n");
  run("p = Parray(logical 2)\n");
  EXPECT_EQ(reported.find("[4026]"), std::string::npos) << reported;
}

// The line that test show prints for an integer-vector column runs and
// passes; a different value fails it.
TEST_F(ParrayTest, TestShowLineOfIntegerVectorsPasses) {
  std::string csv = home + "/g.csv";
  testshell::writeFile(csv, "w,1,2.5,3.5\nv,2,4.5,5.5\n");
  run(("read table \"" + csv + "\" name=\"t11\" group\ntest show t11\n").c_str());
  const std::string line = "test exact t11.Idata Parray(iarray {\"1\", \"2\"})\n";
  ASSERT_NE(printed.find(line), std::string::npos) << printed;
  run(line.c_str());
  EXPECT_EQ(reported, "");
  const char* const wrongValues[] = {
      "test exact t11.Idata Parray(iarray {\"1\", \"3\"})\n",
      "test exact t11.Idata Parray(iarray {\"1\", \"2,2\"})\n",
      "test exact t11.Idata Parray(iarray {\"1\"})\n",
  };
  for (const char* wrongLine : wrongValues) {
    run(wrongLine);
    EXPECT_NE(reported.find("Error>"), std::string::npos) << wrongLine;
  }
  // Vectors of several elements print and read back the same way.
  testshell::writeFile(csv, "w,1,7,2.5\nv,2,8,4.5\n");
  run(("read table \"" + csv + "\" name=\"t12\" group\ntest show t12\n").c_str());
  const std::string longer = "test exact t12.Idata Parray(iarray {\"1,7\", \"2,8\"})\n";
  ASSERT_NE(printed.find(longer), std::string::npos) << printed;
  run(longer.c_str());
  EXPECT_EQ(reported, "");
}

}  // namespace fparray_test
