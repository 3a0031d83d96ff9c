// Tests of make sequence: random sequences under a fixed seed, sequences of
// the chain molecules of 1ubi and of a three-chain fixture with names from
// the name= option, sequences cut from alignments built in code (whole,
// column ranges, members left without residues, a column that is empty in
// every member), and the guide-tree forms that answer not supported.
#include "engine/objects/commands/mkseq.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/random.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/sourcedir.h"

namespace mkseq_test {

const char kSyntax[] =
    "Syntax:\n  make sequence <ms>\n  make sequence <alignment> i_from i_to  # extract sequence fragments and copy "
    "alignment: see s_out\n  make sequence <n> [ <le_min> [<le_max>]] # random sequences\n\n";

class MkSeqTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    seedRandom(20261220);
  }
  S_VASE* sequence(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_SEQUENCE ? static_cast<S_VASE*>(v) : nullptr;
  }
  S_VAAL* alignment(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_ALIGNMENT ? static_cast<S_VAAL*>(v) : nullptr;
  }
  std::string text(const char* name) {
    S_VASE* s = sequence(name);
    return s && s->se ? s->se : "<none>";
  }
  // An alignment of new sequences from gapped rows ('-' a gap).
  S_VAAL* align(const char* name, const std::vector<std::pair<const char*, const char*>>& rows) {
    int n = static_cast<int>(rows.size());
    int length = static_cast<int>(std::strlen(rows[0].second));
    S_VAAL* a = &sh->vaal[variable(name, WD_ALIGNMENT)];
    a->se = static_cast<S_VASE**>(std::calloc(static_cast<size_t>(n) + 1, sizeof(S_VASE*)));
    a->al = reinterpret_cast<int**>(new_mt(n, length, sizeof(int)));
    a->nseq = n;
    a->length = length;
    for (int k = 0; k < n; k++) {
      S_VASE* s = &sh->vase[variable(rows[k].first, WD_SEQUENCE)];
      std::string letters;
      for (int c = 0; c < length; c++) {
        char ch = rows[k].second[c];
        a->al[k][c] = ch == '-' ? -1 : static_cast<int>(letters.size());
        if (ch != '-') letters += ch;
      }
      s->se = msncpy(letters.c_str(), -1);
      s->length = static_cast<int>(letters.size());
      a->se[k] = s;
    }
    return a;
  }
  // The alignment's rows written back as gapped texts.
  std::vector<std::string> rowsOf(const S_VAAL* a) {
    std::vector<std::string> rows;
    for (int k = 0; k < a->nseq; k++) {
      std::string r;
      for (int c = 0; c < a->length; c++) r += a->al[k][c] < 0 ? '-' : a->se[k]->se[a->al[k][c]];
      rows.push_back(r);
    }
    return rows;
  }
  std::string sout() { return settingText("s_out"); }
};

// ---- random sequences

TEST_F(MkSeqTest, RandomSequencesHaveTheAskedLengths) {
  struct Case {
    const char* command;
    int count, low, high;
  } cases[] = {
      {"make sequence 2 40\n", 2, 40, 40},
      {"make sequence 3\n", 3, 10, 25},
      {"make sequence 4 5 7\n", 4, 5, 7},
      {"make sequence 4 7 5\n", 4, 5, 7},
  };
  for (const Case& c : cases) {
    run("delete sequence\n");
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    std::string expected;
    for (int i = 0; i < c.count; i++) {
      const char name[2] = {static_cast<char>('a' + i), 0};
      S_VASE* s = sequence(name);
      ASSERT_NE(s, nullptr) << c.command << name;
      EXPECT_GE(s->length, c.low) << c.command;
      EXPECT_LE(s->length, c.high) << c.command;
      EXPECT_EQ(static_cast<int>(std::strlen(s->se)), s->length);
      expected += std::string(" ") + name + " \t" + s->se + "\n";
    }
    expected += " Info> " + std::to_string(c.count) + " random sequences made\n";
    EXPECT_EQ(printed, expected) << c.command;
  }
}

// Ranges are inclusive: over many short sequences both ends come up.
TEST_F(MkSeqTest, RandomLengthsReachBothEnds) {
  setLogical("l_info", 0);
  run("make sequence 25 3 4\n");
  std::map<int, int> lengths;
  for (int i = 0; i < 25; i++) {
    const char name[2] = {static_cast<char>('a' + i), 0};
    ASSERT_NE(sequence(name), nullptr) << name;
    lengths[sequence(name)->length]++;
  }
  EXPECT_EQ(lengths.size(), 2u);
  EXPECT_GT(lengths[3], 0);
  EXPECT_GT(lengths[4], 0);
}

// Every letter of the alphabet comes up, nothing else, alanine about twice
// as often as the others.
TEST_F(MkSeqTest, RandomLettersFollowTheAlphabet) {
  setLogical("l_info", 0);
  run("make sequence 1 8400\n");
  ASSERT_EQ(text("a").size(), 8400u);
  std::map<char, int> counts;
  for (char c : text("a")) counts[c]++;
  const std::string alphabet = "ASDFGHKLQWERTYIPCVNM";
  EXPECT_EQ(counts.size(), alphabet.size());
  for (char c : alphabet) EXPECT_GT(counts[c], 250) << c;
  EXPECT_GT(counts['A'], 650);
  EXPECT_LT(counts['A'], 950);
}

TEST_F(MkSeqTest, SameSeedSameSequences) {
  setLogical("l_info", 0);
  seedRandom(5);
  run("make sequence 2 30\n");
  std::string first = text("a") + text("b");
  run("delete sequence\n");
  seedRandom(5);
  run("make sequence 2 30\n");
  EXPECT_EQ(text("a") + text("b"), first);
  EXPECT_NE(text("a"), text("b"));
}

// Past z the names come from "{" made a valid name; names in use are not
// taken over.
TEST_F(MkSeqTest, RandomNamesStayUnique) {
  setLogical("l_info", 0);
  run("make sequence 28 2\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(sequence("z"), nullptr);
  EXPECT_EQ(sh->nSequences, 28);
  std::string a = text("a");
  run("make sequence 1 3\n");
  EXPECT_EQ(text("a"), a);
  EXPECT_EQ(sh->nSequences, 29);
}

TEST_F(MkSeqTest, HelpAndBadLengths) {
  const testscript::Script scripts[] = {
      {"make sequence help\n", kSyntax, nullptr},
      {"make sequence 2 0\n", "", "sequence length 0 is below 1"},
      {"make sequence 2 3 0\n", "", "sequence length 0 is below 1"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(sequence("a"), nullptr);
}

// ---- sequences from molecules

TEST_F(MkSeqTest, SequencesFromUbiquitin) {
  readUbiquitin();
  const char kUbiquitin[] = "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG";
  const testscript::Script scripts[] = {
      // The waters are no chains: one sequence.
      {"make sequence a_1ubi.\n", " Info> sequence  1ubi_a  extracted or updated\n", nullptr},
      {"make sequence a_1ubi.a/1\n", "", "[1915] Use: make sequence [ms_molecules]"},
      {"make sequence a_1ubi.a/1/ca\n", "", "[1915] Use: make sequence [ms_molecules]"},
      {"make sequence a_1ubi.a name=\"ub\"\n", " Info> sequence  ub  extracted or updated\n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(text("1ubi_a"), kUbiquitin);
  EXPECT_EQ(text("ub"), kUbiquitin);
  EXPECT_EQ(sh->firstObject->firstMol->seq, sequence("ub"));
}

// Without a selection the chains of the current object.
TEST_F(MkSeqTest, CurrentObjectChains) {
  readUbiquitin();
  setLogical("l_warn", 0);
  run("make sequence\n");
  EXPECT_EQ(printed, " Info> sequence  1ubi_a  extracted or updated\n");
  EXPECT_EQ(sh->firstObject->firstMol->seq, sequence("1ubi_a"));
}

// A name array shorter than the chains names the first ones; a string
// names only the first.
TEST_F(MkSeqTest, NamesForSeveralChains) {
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/catrace.pdb\" mute\n").c_str());
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  run("S_n = {\"x\",\"y\"}\nmake sequence a_catrace. name=S_n\n");
  EXPECT_EQ(printed, " Info> 3 sequences extracted\n");
  EXPECT_EQ(text("x"), "MQIFVK");
  EXPECT_EQ(text("y"), "MQIFVK");
  EXPECT_EQ(text("catrace_c"), "MQI");
  run("delete sequence\n");
  run("make sequence a_catrace.b,c name=\"solo\"\n");
  EXPECT_EQ(printed, " Info> 2 sequences extracted\n");
  EXPECT_EQ(text("solo"), "MQIFVK");
  EXPECT_EQ(text("catrace_c"), "MQI");
}

// The ligand molecule of an object is no chain.
TEST_F(MkSeqTest, LigandMakesNoSequence) {
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/samenames.pdb\" mute\n").c_str());
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  run("make sequence a_samenames.\n");
  EXPECT_EQ(printed, " Info> sequence  samenames_a  extracted or updated\n");
  EXPECT_EQ(text("samenames_a"), "A");
  EXPECT_EQ(sh->nSequences, 1);
}

// ---- sequences from alignments

TEST_F(MkSeqTest, WholeAlignmentIsCopied) {
  align("al", {{"s1", "AC-DE"}, {"s2", "A-GDE"}});
  run("make sequence al\n");
  EXPECT_EQ(printed, " Info> 2 sequences extracted\n");
  S_VAAL* made = alignment(sout().c_str());
  ASSERT_NE(made, nullptr) << sout();
  EXPECT_NE(sout(), "al");
  ASSERT_EQ(made->nseq, 2);
  EXPECT_EQ(rowsOf(made), (std::vector<std::string>{"AC-DE", "A-GDE"}));
  EXPECT_NE(made->se[0], sequence("s1"));
  EXPECT_EQ(std::string(made->se[0]->se), "ACDE");
  EXPECT_EQ(std::string(made->se[1]->se), "AGDE");
  EXPECT_EQ(alignment("al")->se[0], sequence("s1"));  // the source keeps its members
}

// Column ranges evaluated in an expression are temporary: the new
// alignment is ali1, members keep the residues of the columns.
TEST_F(MkSeqTest, ColumnRanges) {
  struct Case {
    const char* range;
    std::vector<std::string> rows;  // of the new alignment
    std::vector<std::string> texts;
    const char* printed;
  } cases[] = {
      {"al[3:4]", {"-D", "GD", "E-"}, {"D", "GD", "E"}, " Info> 3 sequences extracted\n"},
      // s1 has no residue in columns 2 and 3: it is left out.
      {"al[2:3]", {"-G", "DE"}, {"G", "DE"}, " Info> 2 sequences extracted\n"},
  };
  for (const Case& c : cases) {
    run("delete alignment\ndelete sequence\n");
    align("al", {{"s1", "A--DE"}, {"s2", "A-GDE"}, {"s3", "-DE--"}});
    run((std::string("make sequence ") + c.range + "\n").c_str());
    EXPECT_NE(printed.find(c.printed), std::string::npos) << c.range << printed;
    EXPECT_EQ(sout(), "ali1") << c.range;
    S_VAAL* made = alignment("ali1");
    ASSERT_NE(made, nullptr) << c.range;
    EXPECT_EQ(rowsOf(made), c.rows) << c.range;
    std::vector<std::string> texts;
    for (int k = 0; k < made->nseq; k++) texts.push_back(made->se[k]->se);
    EXPECT_EQ(texts, c.texts) << c.range;
  }
}

// All but one member without residues: no alignment, the one sequence
// stays, s_out is empty.
TEST_F(MkSeqTest, OneFragmentLeft) {
  for (int keep = 0; keep < 3; keep++) {
    run("delete alignment\ndelete sequence\n");
    std::vector<std::pair<const char*, const char*>> rows = {{"s1", "AC--"}, {"s2", "DE--"}, {"s3", "FG--"}};
    rows[static_cast<size_t>(keep)].second = "ACKL";
    align("al", rows);
    int before = sh->nAlignments;
    run("make sequence al[3:4]\n");
    EXPECT_NE(reported.find(" Warning> less than two fragments left. Alignment is NOT created\n"), std::string::npos)
        << keep << reported;
    EXPECT_EQ(sout(), "") << keep;
    EXPECT_EQ(sh->nAlignments, before) << keep;
    EXPECT_EQ(sh->nSequences, 4) << keep;
    EXPECT_EQ(text(sh->vase[3].name), "KL") << keep;
    EXPECT_EQ(printed, std::string(" Info> sequence  ") + sh->vase[3].name + "  extracted or updated\n") << keep;
  }
}

// A column without residues in any member: the member removed first must
// not shift the rows of those after it.
TEST_F(MkSeqTest, EmptyColumnAndRemovedMember) {
  align("al", {{"s0", "----"}, {"s1", "A--G"}, {"s2", "-C-G"}});
  run("make sequence al\n");
  S_VAAL* made = alignment(sout().c_str());
  ASSERT_NE(made, nullptr) << sout() << reported;
  EXPECT_EQ(rowsOf(made), (std::vector<std::string>{"A-G", "-CG"}));
  EXPECT_EQ(printed, " Info> 2 sequences extracted\n");
}

// A molecule that the copy linked to the new alignment keeps no link to an
// alignment without its sequence.
TEST_F(MkSeqTest, MoleculeLinksStayConsistent) {
  readUbiquitin();
  const std::string ubiquitin = "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG";
  const std::string fragment = "MQIFV" + std::string(71, '-');
  align("al", {{"ub", ubiquitin.c_str()}, {"s2", fragment.c_str()}});
  S_ML* ml = sh->firstObject->firstMol;
  ml->seq = sequence("ub");
  ml->ali = nullptr;
  setLogical("l_autoLink", 1);
  run("make sequence al\n");
  S_VAAL* made = alignment(sout().c_str());
  ASSERT_NE(made, nullptr) << reported;
  EXPECT_EQ(made->nseq, 2);
  EXPECT_NE(ml->ali, made);
  if (ml->ali) {
    bool member = false;
    for (int k = 0; k < ml->ali->nseq; k++) member |= ml->ali->se[k] == ml->seq;
    EXPECT_TRUE(member) << ml->ali->name;
  }
}

}  // namespace mkseq_test
