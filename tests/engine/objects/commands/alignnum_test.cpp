// Tests of the align command and the alignment-driven residue services:
// renumbering 1ubi and small chains by consecutive numbers, integer and
// string arrays and one text; by a master sequence through an alignment
// linked with the link command, with caps and gaps; the link warnings and
// bad maps; the order check's cap moves and error count; the PDB sort
// order of sequences; marking by alignment range; and the predictor's
// output matrix.
#include "engine/objects/commands/alignnum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace alignnum_test {

// Chain a: ala gly ser lys trp (1-5); chain b: ala gly ser (1-3).
const char* const kTwoChains =
    "ATOM      1  CA  ALA A   1       0.000   0.000   0.000  1.00 10.00\n"
    "ATOM      2  CA  GLY A   2       3.800   0.000   0.000  1.00 10.00\n"
    "ATOM      3  CA  SER A   3       7.600   0.000   0.000  1.00 10.00\n"
    "ATOM      4  CA  LYS A   4      11.400   0.000   0.000  1.00 10.00\n"
    "ATOM      5  CA  TRP A   5      15.200   0.000   0.000  1.00 10.00\n"
    "TER\n"
    "ATOM      6  CA  ALA B   1       0.000   9.000   0.000  1.00 10.00\n"
    "ATOM      7  CA  GLY B   2       3.800   9.000   0.000  1.00 10.00\n"
    "ATOM      8  CA  SER B   3       7.600   9.000   0.000  1.00 10.00\n"
    "END\n";

class AlignNumberTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
  }
  // The two chains as object t (current object).
  void readChains() {
    testshell::writeFile(home + "/t.pdb", kTwoChains);
    run(("read pdb \"" + home + "/t.pdb\" mute\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << reported;
    ASSERT_NE(mol(0), nullptr);
    ASSERT_NE(mol(1), nullptr);
  }
  S_ML* mol(int k) {
    S_ML* ml = sh->firstObject ? sh->firstObject->firstMol : nullptr;
    while (ml && k-- > 0) ml = ml->next;
    return ml;
  }
  // The labels of the molecule's residues, "1 2A 3".
  static std::string labels(const S_ML* ml) {
    std::string s;
    for (const S_RE* re = ml->firstRes; re; re = re->next) {
      if (!s.empty()) s += ' ';
      s += std::to_string(re->number);
      if (re->ins != ' ') s += re->ins;
    }
    return s;
  }
  // Gives the first and the last residue of the molecule the types of an
  // N-terminal and a C-terminal cap.
  void caps(S_ML* ml) {
    S_RETY* n = furety("acet");
    S_RETY* c = furety("cmet");
    ASSERT_TRUE(n && c);
    ASSERT_EQ(n->classIndex, 5);
    ASSERT_EQ(c->classIndex, 6);
    S_RE* last = ml->firstRes;
    while (last->next) last = last->next;
    ml->firstRes->rety = n;
    last->rety = c;
  }
  S_VASE* sequence(const char* name, const char* letters) {
    S_VASE* se = &sh->vase[variable(name, WD_SEQUENCE)];
    std::free(se->se);
    se->se = msncpy(letters, -1);
    se->length = static_cast<int>(std::strlen(letters));
    return se;
  }
  // An alignment of the rows (gaps '-'); each row's map counts its
  // letters from 0.
  S_VAAL* alignment(const char* name, const std::vector<S_VASE*>& members, const std::vector<std::string>& rows) {
    S_VAAL* al = &sh->vaal[variable(name, WD_ALIGNMENT)];
    int n = static_cast<int>(rows.size()), length = static_cast<int>(rows[0].size());
    al->nseq = n;
    al->length = length;
    al->se = static_cast<S_VASE**>(std::malloc(sizeof(S_VASE*) * n));
    al->al = reinterpret_cast<int**>(new_mt(n, length, sizeof(int)));
    for (int i = 0; i < n; i++) {
      al->se[i] = members[i];
      int k = 0;
      for (int c = 0; c < length; c++) al->al[i][c] = rows[i][c] == '-' ? -1 : k++;
    }
    return al;
  }
};

// The command's forms through the command loop.
TEST_F(AlignNumberTest, TheCommandsForms) {
  readUbiquitin();
  const testscript::Script scripts[] = {
      {"align number a_1ubi.a 101\n", " Info> 76 residue(s) renumbered. 0 errors\n", nullptr},
      {"align number a_1ubi.a/1/ca 5\n", "", "[1051] residue, molecule or object selection is expected"},
      {"align a_1ubi.a\n", "", "[1054] wrong align command"},
      {"make alignment a_1ubi.a\n", "", "[1054] wrong align command"},
      // Two selections reach the 3D alignment; residue 1 is 101 by now.
      {"align a_1ubi.a/1 a_1ubi.a/2\n", "", "[1244] empty 1st molecule selection"},
      {"align a_1ubi.a/101 a_1ubi.a/102\n", "", nullptr},
      {"align number\n",
       " Syntax:\n  align number <ms>|{<rs> [molecule]} <s>|<i_start>|<I>|<S>\n"
       "  align number <ms_linked_to_seq_in_ali> <seqMaster> [<i_start>] \n\n",
       nullptr},
      {"align number help a_1ubi.a 5\n",
       " Syntax:\n  align number <ms>|{<rs> [molecule]} <s>|<i_start>|<I>|<S>\n"
       "  align number <ms_linked_to_seq_in_ali> <seqMaster> [<i_start>] \n\n",
       nullptr},
  };
  CHECK_SCRIPTS(scripts);
  const S_ML* a = sh->firstObject->firstMol;
  EXPECT_EQ(a->firstRes->number, 101);
  const S_RE* last = a->firstRes;
  while (last->next) last = last->next;
  EXPECT_EQ(last->number, 176);
  EXPECT_EQ(last->ins, ' ');
}

// The sequence aligner runs with the first method (frame-H-align would
// refuse two proteins) and the user's choice comes back.
TEST_F(AlignNumberTest, TheSequenceFormKeepsTheMethod) {
  S_VAPREF* method = static_cast<S_VAPREF*>(settingRecord("alignMethod", WD_PREFERENCE));
  ASSERT_NE(method, nullptr);
  ASSERT_STREQ(method->items[0], "ZEGA");
  method->current = 3;
  sequence("s1", "AGS");
  sequence("s2", "AGT");
  run("read comp_matrix\nalign s1 s2\n");
  EXPECT_EQ(reported.find("frame-H-align"), std::string::npos) << reported;
  EXPECT_NE(printed.find(" Info> alignment 'aln' (2 sequences, 3 wide, "), std::string::npos) << printed << reported;
  EXPECT_EQ(method->current, 3);
}

// Labels from arrays and a text; the closing count is of labelled
// residues.
TEST_F(AlignNumberTest, ArraysAndText) {
  std::string sixty = "I_y = {";
  for (int k = 0; k < 60; k++) sixty += k ? ",7" : "7";
  sixty += "}\n";
  struct Case {
    const char* setup;
    const char* command;
    const char* chainA;
    const char* chainB;
    const char* info;
  } cases[] = {
      {"I_x = {5,5,5,6,6}\n", "align number a_t.a I_x\n", "5 5A 5B 6 6A", "1 2 3", "5"},
      // Short arrays leave the rest; j runs on over molecules.
      {"I_x = {9,9,4}\n", "align number a_t.* I_x\n", "9 9A 4 4 5", "1 2 3", "3"},
      {"I_x = {1,2,3,4,5,8,8}\n", "align number a_t.* I_x\n", "1 2 3 4 5", "8 8A 3", "7"},
      {"S_x = {\"27B\",\"A12\",\"3 x\"}\n", "align number a_t.a S_x\n", "27B 0A 3x 4 5", "1 2 3", "3"},
      {"", "align number a_t.a/2 \"27B\"\n", "1 27B 3 4 5", "1 2 3", "1"},
      {"", "align number a_t.a/2:3 \"7c\"\n", "1 7c 7c 4 5", "1 2 3", "2"},
  };
  for (const Case& c : cases) {
    readChains();
    if (*c.setup) run(c.setup);
    run(c.command);
    EXPECT_EQ(labels(mol(0)), c.chainA) << c.command;
    EXPECT_EQ(labels(mol(1)), c.chainB) << c.command;
    EXPECT_NE(printed.find(std::string(" Info> ") + c.info + " residue(s) renumbered."), std::string::npos)
        << c.command << printed;
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  }
  // 60 equal numbers: blank, A to Z, a to z, then z again.
  testshell::writeFile(home + "/long.pdb", [] {
    std::string text;
    char line[100];
    for (int k = 1; k <= 60; k++) {
      std::snprintf(line, sizeof line, "ATOM  %5d  CA  ALA A%4d    %8.3f   0.000   0.000  1.00 10.00\n", k, k,
                    3.8 * k);
      text += line;
    }
    return text;
  }());
  run(("read pdb \"" + home + "/long.pdb\" mute\n").c_str());
  run(sixty.c_str());
  run("align number a_long.a I_y\n");
  std::string expected = "7";
  for (char c = 'A'; c <= 'Z'; c++) expected += std::string(" 7") + c;
  for (char c = 'a'; c <= 'z'; c++) expected += std::string(" 7") + c;
  for (int k = 0; k < 7; k++) expected += " 7z";
  EXPECT_EQ(labels(sh->firstObject->firstMol), expected);
}

// Consecutive numbers start again per molecule, except for a residue
// selection without the word molecule.
TEST_F(AlignNumberTest, ConsecutiveNumbers) {
  const struct {
    const char* command;
    const char* chainA;
    const char* chainB;
  } cases[] = {
      {"align number a_t.* 1\n", "1 2 3 4 5", "1 2 3"},
      {"align number a_t. 1\n", "1 2 3 4 5", "1 2 3"},
      {"align number a_t.*/* 100\n", "100 101 102 103 104", "105 106 107"},
      {"align number a_t.*/* 100 molecule\n", "100 101 102 103 104", "100 101 102"},
      {"align number a_t.b/2:3 20\n", "1 2 3 4 5", "1 20 21"},
  };
  for (const auto& c : cases) {
    readChains();
    run(c.command);
    EXPECT_EQ(labels(mol(0)), c.chainA) << c.command;
    EXPECT_EQ(labels(mol(1)), c.chainB) << c.command;
    EXPECT_EQ(reported, "") << c.command;
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  }
}

// The order check moves a C-terminal cap behind its predecessor and an
// N-terminal cap in front of its successor; other descents are errors.
TEST_F(AlignNumberTest, OrderCheck) {
  setLogical("l_warn", 1);
  const struct {
    const char* command;
    const char* labels;
    const char* closing;
  } cases[] = {
      {"align number a_t.a/2:4 10\n", "1 10 11 12 13", " Info> 3 residue(s) renumbered. 0 errors\n"},
      {"align number a_t.a/2:4 -5\n", "-6 -5 -4 -3 5", " Info> 3 residue(s) renumbered. 0 errors\n"},
      {"align number a_t.a/2 1\n", "1 1 3 4 5", " Info> 1 residue(s) renumbered. 0 errors\n"},
      {"align number a_t.a/2 \"1A\"\n", "1 1A 3 4 5", " Info> 1 residue(s) renumbered. 0 errors\n"},
  };
  for (const auto& c : cases) {
    readChains();
    caps(mol(0));
    run(c.command);
    EXPECT_EQ(labels(mol(0)), c.labels) << c.command;
    EXPECT_EQ(printed, c.closing) << c.command;
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  }
  // Without caps: one error ends in "error ", two in "errors".
  readChains();
  run("align number a_t.a/3 1\n");
  EXPECT_EQ(printed, " Info> 1 residue(s) renumbered. 1 error \n");
  EXPECT_NE(reported.find(" Warning> unsupported order of residue labels in 'a_t.a': '"), std::string::npos)
      << reported;
  EXPECT_EQ(labels(mol(0)), "1 2 1 4 5");
  // Selections name residues by their numbers: start again.
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  readChains();
  run("I_z = {0,9,1}\n");
  run("align number a_t.a/3:5 I_z\n");
  EXPECT_EQ(printed, " Info> 3 residue(s) renumbered. 2 errors\n");
  EXPECT_EQ(labels(mol(0)), "1 2 0 9 1");
}

// Renumbering by a master sequence through the alignment linked to the
// chain: residues opposite the master's gaps follow with letters, a
// leading cap takes 0, a trailing cap the last number with A.
TEST_F(AlignNumberTest, ByMasterSequence) {
  readChains();
  caps(mol(0));  // acet gly ser lys cmet: letters of the chain "GSK"
  S_VASE* q = sequence("q", "GSK");
  S_VASE* m = sequence("m", "GDSW");
  alignment("al", {q, m}, {"G-SK-", "GDS-W"});
  run("link a_t.a al\n");
  ASSERT_EQ(mol(0)->seq, q) << printed << reported;
  ASSERT_EQ(mol(0)->ali, &sh->vaal[sh->nAlignments - 1]);
  const struct {
    const char* command;
    const char* labels;
    const char* closing;
  } cases[] = {
      {"align number a_t.a m\n", "0 1 3 3A 3B", " Info> 4 residue(s) renumbered. 0 errors\n"},
      {"align number a_t.a m 100\n", "0 101 103 103A 103B", " Info> 4 residue(s) renumbered. 0 errors\n"},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(labels(mol(0)), c.labels) << c.command;
    EXPECT_EQ(printed, std::string(" Info> residues of a_t.a renumbered by sequence 'm' from alignment 'al'\n") +
                           c.closing)
        << c.command;
    EXPECT_EQ(reported, "") << c.command;
  }
  EXPECT_EQ(labels(mol(1)), "1 2 3");
  // The sequence form wants a molecule selection.
  run("align number a_t.a/2 m\n");
  EXPECT_NE(reported.find("[1044] can not renumber. Select molecules linked to alignment"), std::string::npos);
}

// Gaps of the master and of the chain's sequence, without caps: the
// residue opposite the master's gap follows with A.
TEST_F(AlignNumberTest, MasterGapsAndInsertions) {
  readChains();
  S_VASE* q = sequence("q", "AGSKW");
  const struct {
    const char* master;
    const char* rowQ;
    const char* rowM;
    const char* labels;
  } cases[] = {
      {"AGDSW", "AG-SKW", "AGDS-W", "1 2 4 4A 5"},
      // Each run of residues the master lacks starts again at A.
      {"ASW", "AGSKW", "A-S-W", "1 1A 2 2A 3"},
      {"AW", "AGSKW", "A---W", "1 1A 1B 1C 2"},
  };
  int k = 0;
  for (const auto& c : cases) {
    S_VASE* m = sequence("m", c.master);
    const std::string name = "al" + std::to_string(k++);
    alignment(name.c_str(), {q, m}, {c.rowQ, c.rowM});
    run(("link a_t.a " + name + "\n").c_str());
    ASSERT_EQ(mol(0)->ali, &sh->vaal[sh->nAlignments - 1]) << c.rowM;
    run("align number a_t.a m\n");
    EXPECT_EQ(labels(mol(0)), c.labels) << c.rowM;
    EXPECT_NE(printed.find(" Info> 5 residue(s) renumbered. 0 errors\n"), std::string::npos) << printed;
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    readChains();
  }
}

// The link warnings leave the molecule and the rest of its object alone;
// the next object is renumbered.
TEST_F(AlignNumberTest, LinkWarningsLeaveTheObject) {
  setLogical("l_warn", 1);
  readChains();
  S_VASE* qa = sequence("qa", "AGSKW");
  S_VASE* qb = sequence("qb", "AGS");
  S_VASE* m = sequence("m", "AGSKW");
  S_VAAL* al = alignment("al", {qa, qb, m}, {"AGSKW", "AGS--", "AGSKW"});
  S_VAAL* other = alignment("other", {qb, qa}, {"AGS--", "AGSKW"});
  const struct {
    S_VASE* seqA;
    S_VAAL* aliA;
    const char* warning;
  } cases[] = {
      {qa, nullptr, " Warning> [1045] no alignment linked to a_t.a\n"},
      {nullptr, al,
       " Warning> [1046] no sequence linked to a_t.a. Use: make sequence a_t.a and align it to the sequence of "
       "interest\n"},
      {m, other,
       " Warning> [1047]  sequence m not found in the linked alignment. Link the correct alignment to molecule "
       "a_t.a\n"},
      {qa, other,
       " Warning> [1048]  sequence m not found in the linked alignment. Link the correct alignment to molecule "
       "a_t.a\n"},
  };
  for (const auto& c : cases) {
    mol(0)->seq = c.seqA;
    mol(0)->ali = c.aliA;
    mol(1)->seq = qb;
    mol(1)->ali = al;
    run("align number a_t.* m 10\n");
    EXPECT_EQ(reported, c.warning);
    // Chain b stands after the failing chain a in the same object.
    EXPECT_EQ(labels(mol(0)), "1 2 3 4 5");
    EXPECT_EQ(labels(mol(1)), "1 2 3");
  }
  // The walk goes on with the next object.
  mol(0)->ali = nullptr;
  testshell::writeFile(home + "/u.pdb", kTwoChains);
  run(("read pdb \"" + home + "/u.pdb\" mute\n").c_str());
  S_OB* u = sh->firstObject->next;
  ASSERT_NE(u, nullptr);
  u->firstMol->seq = qa;
  u->firstMol->ali = al;
  u->firstMol->next->seq = qb;
  u->firstMol->next->ali = al;
  run("align number a_*.* m 10\n");
  EXPECT_EQ(labels(mol(1)), "1 2 3");
  EXPECT_EQ(labels(u->firstMol), "11 12 13 14 15");
  EXPECT_EQ(labels(u->firstMol->next), "11 12 13");
}

// A map that runs past the chain, and one that skips a residue: reported,
// the walk goes on and the closing line still follows.
TEST_F(AlignNumberTest, BadMaps) {
  readChains();
  S_VASE* q = sequence("q", "AGSKWA");
  S_VASE* m = sequence("m", "AGSKWA");
  S_VAAL* al = alignment("al", {q, m}, {"AGSKWA", "AGSKWA"});
  mol(0)->seq = q;
  mol(0)->ali = al;
  // The chain has five residues: the sixth column runs past its end.
  run("align number a_t.a m\n");
  EXPECT_NE(reported.find("[1050] bad linked alignment al at end of a_t.a/*"), std::string::npos) << reported;
  EXPECT_EQ(labels(mol(0)), "1 2 3 4 5");
  // Column 3 claims residue 3 while residue 2 is due: it and the later
  // columns are reported, the residues left follow residue 2.
  al->al[0][2] = 3;
  run("align number a_t.a m 10\n");
  for (const char* at : {"[1049] bad linked alignment al [1,3]", "[1049] bad linked alignment al [1,4]"})
    EXPECT_NE(reported.find(at), std::string::npos) << reported;
  EXPECT_EQ(labels(mol(0)), "11 12 12A 12B 12C");
  EXPECT_NE(printed.find(" Info> 5 residue(s) renumbered. 0 errors\n"), std::string::npos) << printed;
}

// The PDB sort order, pair by pair, and a whole array through qsort.
TEST(CeselePdb, Order) {
  struct Seq {
    const char* name;
    const char* letters;
  };
  const struct {
    Seq a, b;
    int sign;  // of cesele_pdb(a, b), a standing first in the array
  } cases[] = {
      {{"zz", "AGS"}, {"aa", "AGSK"}, -1},          // shorter first
      {{"1abc_A", "AGS"}, {"1abc_B", "AGS"}, 1},    // larger sixth character first
      {{"x12", "AGS"}, {"xNo", "AGS"}, 1},          // "No" before digits
      {{"a10", "AGS"}, {"a99", "AGS"}, 1},          // 99 before 10
      {{"a99x", "AGT"}, {"a10", "AGS"}, 1},         // endings decide only when both qualify: letters
      {{"s", "AGT"}, {"t", "AGS"}, 1},              // then the smaller letters
      {{"ab12", "AGT"}, {"cd12", "AGS"}, 1},        // equal endings, short names: letters
      {{"pdb1aX12", "AGS"}, {"pdb1aY12", "AGS"}, 1},  // equal endings: the sixth character
      {{"s", "AGS"}, {"t", "AGS"}, -1},             // equal: the array place
  };
  for (const auto& c : cases) {
    S_VASE sa{}, sb{};
    std::snprintf(sa.name, sizeof sa.name, "%s", c.a.name);
    std::snprintf(sb.name, sizeof sb.name, "%s", c.b.name);
    sa.se = const_cast<char*>(c.a.letters);
    sb.se = const_cast<char*>(c.b.letters);
    sa.length = static_cast<int>(std::strlen(c.a.letters));
    sb.length = static_cast<int>(std::strlen(c.b.letters));
    S_VASE* array[2] = {&sa, &sb};
    int r = cesele_pdb(&array[0], &array[1]);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a.name << " " << c.b.name;
    r = cesele_pdb(&array[1], &array[0]);
    EXPECT_EQ((r > 0) - (r < 0), -c.sign)
        << c.a.name << " " << c.b.name << " swapped";
  }
}

// Residues of linked molecules in the column range get the display bit
// and their show line; everything else visited loses it.
TEST_F(AlignNumberTest, SetAliSelMarksColumns) {
  readChains();
  S_VASE* qa = sequence("qa", "AGSKW");
  S_VASE* qb = sequence("qb", "AGS");
  S_VAAL* al = alignment("al", {qa, qb}, {"AGSKW", "A-G-S"});
  mol(0)->seq = qa;
  mol(0)->ali = al;
  mol(1)->seq = qb;
  mol(1)->ali = al;
  auto marks = [](const S_ML* ml) {
    std::string s;
    for (const S_RE* re = ml->firstRes; re; re = re->next) s += (re->dsw[0] & ALISEL_DISPLAY_BIT) ? '1' : '0';
    return s;
  };
  const struct {
    int seq0, seq1, col0, col1;
    const char* a;
    const char* b;
  } cases[] = {
      {0, 1, 1, 3, "01110", "010"},
      {1, 1, 0, 4, "00000", "111"},
      {0, 0, 4, 9, "00001", "000"},
  };
  for (const auto& c : cases) {
    std::string text = shown([&] { return setAliSel(al, c.seq0, c.seq1, c.col0, c.col1); });
    EXPECT_EQ(marks(mol(0)), c.a);
    EXPECT_EQ(marks(mol(1)), c.b);
    size_t lines = 0;
    for (char ch : text) lines += ch == '\n';
    EXPECT_EQ(lines, static_cast<size_t>(std::count(c.a, c.a + 5, '1') + std::count(c.b, c.b + 3, '1'))) << text;
  }
  // A linked sequence that the alignment lacks, and a residue the map
  // never names, stop the walk.
  S_VAAL* other = alignment("other", {qa, qb}, {"AGS--", "AGS--"});
  mol(0)->ali = other;
  mol(1)->seq = sequence("x", "AGS");
  mol(1)->ali = other;
  std::string e = testshell::errorsOf([&] { EXPECT_EQ(setAliSel(other, 0, 1, 0, 4), 0); });
  EXPECT_NE(e.find("[1066]  absurd in setAliSel"), std::string::npos) << e;
  mol(0)->ali = nullptr;
  e = testshell::errorsOf([&] { EXPECT_EQ(setAliSel(other, 0, 1, 0, 4), 0); });
  EXPECT_NE(e.find("[1065]  absurd in setAliSel"), std::string::npos) << e;
}

// M_out takes 4 rows of the text's length, kept when it fits; the first
// alignment holding the sequence is the predictor's.
TEST_F(AlignNumberTest, PredatorShapesMout) {
  S_VAMT* mout = &sh->vamt[0];
  ASSERT_STREQ(mout->name, "M_out");
  char ss[8] = "";
  // Without a training file the predictor fails after shaping M_out.
  setString("s_vekhome", home + "/none/");
  std::string e = testshell::errorsOf([&] { EXPECT_EQ(vkPredator(nullptr, "AGSKW", ss), 0); });
  e += testshell::drain(err);
  EXPECT_NE(e.find("[3093] Can not open " + home + "/none/vekdssp.dat"), std::string::npos) << e;
  EXPECT_EQ(mout->rows, 4);
  EXPECT_EQ(mout->cols, 5);
  float** kept = mout->mt;
  testshell::errorsOf([&] { vkPredator(nullptr, "GSKWA", ss); });
  EXPECT_EQ(mout->mt, kept);
  testshell::errorsOf([&] { vkPredator(nullptr, "GSK", ss); });
  EXPECT_EQ(mout->cols, 3);

  S_VASE* a = sequence("a", "AGS");
  S_VASE* b = sequence("b", "AGT");
  S_VASE* c = sequence("c", "AGT");
  alignment("first", {b, c}, {"AGT", "AGT"});
  S_VAAL* second = alignment("second", {a, b}, {"AGS", "AGT"});
  S_VAAL* third = alignment("third", {c, b}, {"AGT", "AGT"});
  int t = -1;
  EXPECT_EQ(predatorAlignment(a, &t), second);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(predatorAlignment(b, &t), &sh->vaal[sh->nAlignments - 3]);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(predatorAlignment(c, &t), &sh->vaal[sh->nAlignments - 3]);
  EXPECT_EQ(t, 1);
  EXPECT_NE(third, nullptr);
  EXPECT_EQ(predatorAlignment(nullptr, &t), nullptr);
  EXPECT_EQ(t, 0);
}

}  // namespace alignnum_test
