// Tests of the nucleotide assembly (align ... nucleotide) through the
// command loop against a fake sim4 on PATH that prints fixed segment
// lines, and against Debian's sim4 on an EMBL entry of emboss-test; the
// IUPAC consensus, the FASTA files handed to the program, score_sim4 and
// the runner's descriptor, status, interrupt and time-limit handling.
#include "engine/sequence/align/ntassembly.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sequence/align/seqcomplement.h"
#include "engine/sequence/align/sim4run.h"
#include "engine/shell/interp/cmfile.h"  // CMFI_AUTO_STARTUP
#include "tests/engine/sequence/align/seqfilefixture.h"

namespace ntassembly_test {

const char kEmbl[] = "/usr/share/EMBOSS/test/embl/hum1.dat";

// A text of n letters of ACGT from a fixed linear congruential series.
std::string nucleotides(int n, unsigned seed) {
  std::string s;
  for (int i = 0; i < n; i++) {
    seed = seed * 1103515245u + 12345u;
    s += "ACGT"[(seed >> 16) & 3];
  }
  return s;
}

std::string reverseComplement(const std::string& s) {
  std::string r(s.rbegin(), s.rend());
  for (char& c : r) c = complementLetter(c);
  return r;
}

class NtAssemblyTest : public seqfilefixture::SeqReaderTest {
protected:
  void SetUp() override {
    SeqReaderTest::SetUp();
    if (HasFatalFailure()) return;
    path = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
    fake = home + "/fake";
    ASSERT_EQ(mkdir(fake.c_str(), 0700), 0);
    tmp = home + "/tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    setString("s_tempDir", tmp);
    run("read comp_matrix\n");
    ASSERT_GE(sh->ncmmt, 1) << reported;
  }
  void TearDown() override {
    setenv("PATH", path.c_str(), 1);
    SeqReaderTest::TearDown();
  }
  // A fake sim4 first on PATH: it logs its arguments as the two header
  // names and the option, exits with the number in fake/status when there
  // is one, and prints the response file named after the two sequences
  // ("first__second", "second__first") or after one of them.
  void installFake() {
    const std::string script = "#!/bin/sh\nF='" + fake +
                               "'\n"
                               "a=$(head -n 1 \"$1\" | cut -c2-); b=$(head -n 1 \"$2\" | cut -c2-)\n"
                               "echo \"$a $b $3\" >> \"$F/calls\"\n"
                               "if [ -f \"$F/status\" ]; then exit $(cat \"$F/status\"); fi\n"
                               "for r in \"${a}__${b}\" \"${b}__${a}\" \"$a\" \"$b\"; do\n"
                               "  if [ -f \"$F/resp/$r\" ]; then cat \"$F/resp/$r\"; exit 0; fi\n"
                               "done\nexit 0\n";
    ASSERT_EQ(mkdir((fake + "/bin").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((fake + "/resp").c_str(), 0700), 0);
    testshell::writeFile(fake + "/bin/sim4", script);
    ASSERT_EQ(chmod((fake + "/bin/sim4").c_str(), 0700), 0);
    setenv("PATH", (fake + "/bin:" + path).c_str(), 1);
  }
  // The block of sim4 output holding these lines ("l x1 y1 x2 y2 p" ...).
  void respond(const std::string& key, const std::string& lines, bool complement = false) {
    testshell::writeFile(fake + "/resp/" + key, std::string("#:lav\n\n") + (complement ? "(complement)\n" : "") +
                                                    "a {\n  s 0\n" + lines + "}\n\n");
  }
  std::string calls() const { return testshell::readFile(fake + "/calls"); }
  S_VASE* sequence(const char* name, const std::string& text) {
    S_VASE* s = &sh->vase[variable(name, WD_SEQUENCE)];
    free(s->se);
    s->se = strdup(text.c_str());
    s->length = static_cast<int>(text.size());
    return s;
  }
  // The sim4 files left in s_tempDir.
  int leftFiles() const {
    int n = 0;
    if (DIR* d = opendir(tmp.c_str())) {
      while (const dirent* e = readdir(d)) n += std::strncmp(e->d_name, "veksim4", 7) == 0;
      closedir(d);
    }
    return n;
  }
  bool said(const std::string& text) const {
    return printed.find(text) != std::string::npos || reported.find(text) != std::string::npos;
  }
  std::string path, fake, tmp;
};

// Each row holds every residue of its member once and in order.
void expectRowsValid(const S_VAAL* a) {
  for (int k = 0; k < a->nseq; k++) {
    int next = 0;
    for (int c = 0; c < a->length; c++) {
      const int p = a->al[k][c];
      if (p < 0) continue;
      EXPECT_EQ(p, next) << a->se[k]->name << " column " << c;
      next = p + 1;
    }
    EXPECT_EQ(next, a->se[k]->length) << a->se[k]->name;
  }
}

int memberIndex(const S_VAAL* a, const char* name) {
  for (int k = 0; a && k < a->nseq; k++)
    if (!std::strcmp(a->se[k]->name, name)) return k;
  return -1;
}

// The members are laid on the longest one, the member's file first; a
// reverse-strand match leaves the member reverse complemented and placed
// on the reference's columns; a short match drops the member.
TEST_F(NtAssemblyTest, LaysMembersComplementsAndDrops) {
  installFake();
  const std::string gene = nucleotides(100, 1);
  sequence("gene", gene);
  sequence("fwd", gene.substr(5, 40));
  sequence("rev", reverseComplement(gene.substr(50, 40)));
  sequence("tiny", gene.substr(0, 30));
  respond("fwd", "  b 1 6\n  e 40 45\n  l 1 6 40 45 100\n");
  respond("rev", "  b 1 51\n  e 40 90\n  l 1 51 40 90 100\n", true);
  respond("tiny", "  l 1 1 20 20 100\n");
  run("align gene fwd rev tiny nucleotide name=\"nt\"\n");
  const S_VAAL* a = ali("nt");
  ASSERT_NE(a, nullptr) << reported;
  EXPECT_TRUE(said(" Info> gene/tiny: aligned less than 25nt, dropping from group, gaps/overlap/Lmin=0/20/30")) << printed;
  EXPECT_TRUE(said(" Info> 3 sequences aligned in nt , nt_cons consensus sequence created")) << printed;
  EXPECT_EQ(memberIndex(a, "tiny"), -1);
  EXPECT_EQ(std::string(a->se[a->nseq - 1]->name), "gene");
  EXPECT_EQ(residues("rev_C"), gene.substr(50, 40));
  EXPECT_EQ(residues("nt_cons"), gene);
  ASSERT_EQ(a->length, 100);
  expectRowsValid(a);
  const int fwd = memberIndex(a, "fwd"), rev = memberIndex(a, "rev_C");
  ASSERT_GE(fwd, 0);
  ASSERT_GE(rev, 0);
  EXPECT_EQ(a->al[fwd][5], 0);
  EXPECT_EQ(a->al[rev][50], 0);
  EXPECT_EQ(a->al[rev][89], 39);
  // Members shorter than the reference come first; every file is removed.
  EXPECT_NE(calls().find("tiny gene A=2"), std::string::npos) << calls();
  EXPECT_EQ(leftFiles(), 0);
}

// A member as long as the reference found on the reverse strand: sim4
// turns the second file around then, so both coordinates are mapped back.
TEST_F(NtAssemblyTest, EqualLengthReverseMember) {
  installFake();
  // A gene that sorts after the twin, so that it is the reference.
  unsigned seed = 2;
  std::string gene = nucleotides(80, seed);
  while (reverseComplement(gene.substr(20)) >= gene) gene = nucleotides(80, ++seed);
  sequence("gene", gene);
  sequence("twin", reverseComplement(gene.substr(20)) + nucleotides(20, 3));
  // twin 1..60 forward against the reverse complement of gene 1..60.
  respond("twin", "  l 1 1 60 60 100\n", true);
  run("align gene twin nucleotide name=\"nt\"\n");
  const S_VAAL* a = ali("nt");
  ASSERT_NE(a, nullptr) << reported;
  const int k = memberIndex(a, "twin_C");
  ASSERT_GE(k, 0) << printed;
  expectRowsValid(a);
  // twin_C is the last 60 of gene after 20 others.
  for (int c = 0; c < a->length; c++) {
    const int p = a->al[k][c], q = a->al[a->nseq - 1][c];
    if (p >= 0 && q >= 0) {
      EXPECT_EQ(a->se[k]->se[p], gene[static_cast<size_t>(q)]) << c;
    }
  }
  // Its 20 leading residues form the block before the first column.
  EXPECT_EQ(a->length, 100);
  EXPECT_EQ(a->al[k][19], 19);
}

// A member reaching 30 residues before the reference's start makes the
// hybrid and restarts; a member that always does so stops after five.
TEST_F(NtAssemblyTest, ExtendsAndRestarts) {
  installFake();
  const std::string gene = nucleotides(100, 4), head = nucleotides(30, 5);
  sequence("gene", gene);
  sequence("ext", head + gene.substr(0, 50));
  respond("ext__gene", "  l 31 1 80 50 100\n");
  respond("ext__nt_hyb", "  l 1 1 80 80 100\n");
  respond("gene__nt_hyb", "  l 1 31 100 130 100\n");
  run("align gene ext nucleotide name=\"nt\"\n");
  const S_VAAL* a = ali("nt");
  ASSERT_NE(a, nullptr) << reported;
  EXPECT_TRUE(said(" Info> extending gene to the left  (+30-0 from ext) and restarting (1)")) << printed;
  EXPECT_EQ(residues("nt_hyb"), head + gene);
  EXPECT_EQ(residues("nt_cons"), head + gene);
  ASSERT_EQ(a->nseq, 3);
  EXPECT_EQ(std::string(a->se[2]->name), "nt_hyb");
  EXPECT_EQ(a->length, 130);
  expectRowsValid(a);
  EXPECT_EQ(a->al[memberIndex(a, "gene")][30], 0);
  EXPECT_EQ(leftFiles(), 0);
}

TEST_F(NtAssemblyTest, AtMostFiveExtensions) {
  installFake();
  const std::string gene = nucleotides(100, 6);
  sequence("gene", gene);
  sequence("far", nucleotides(30, 7) + gene.substr(0, 50));
  respond("far", "  l 31 1 80 50 100\n");
  run("align gene far nucleotide name=\"nt\"\n");
  ASSERT_NE(ali("nt"), nullptr) << reported;
  EXPECT_TRUE(said("and restarting (5)")) << printed;
  EXPECT_FALSE(said("and restarting (6)")) << printed;
  EXPECT_EQ(residues("nt_hyb").size(), 100u + 5 * 30);
}

// A seed is the reference even when a member is longer: the reference's
// file then goes first, and a reverse-strand match (sim4 turns the shorter
// first file around) is mapped back onto both.
TEST_F(NtAssemblyTest, SeedAsReference) {
  installFake();
  const std::string gene = nucleotides(100, 14), tail = nucleotides(20, 15);
  sequence("gene", gene);
  sequence("long", reverseComplement(gene) + tail);
  respond("long", "  l 1 1 100 100 100\n", true);
  run("align sequence gene nucleotide name=\"nt\"\n");
  const S_VAAL* a = ali("nt");
  ASSERT_NE(a, nullptr) << reported;
  EXPECT_EQ(calls(), "gene long A=2\n");
  ASSERT_EQ(a->nseq, 2) << printed;
  EXPECT_EQ(std::string(a->se[1]->name), "gene");
  EXPECT_EQ(residues("long_C"), reverseComplement(tail) + gene);
  expectRowsValid(a);
  EXPECT_EQ(a->length, 120);
  for (int c = 20; c < 120; c++) EXPECT_EQ(a->al[0][c], c) << c;
}

// strip: the consensus keeps only letters every member shows; it then
// differs from the reference and joins the group.
TEST_F(NtAssemblyTest, StrictConsensus) {
  installFake();
  const std::string gene = nucleotides(60, 16);
  std::string part = gene.substr(10, 40);
  part[5] = part[5] == 'A' ? 'C' : 'A';  // one mismatch at column 15
  sequence("gene", gene);
  sequence("part", part);
  respond("part", "  l 1 11 40 50 97\n");
  run("align gene part nucleotide strip name=\"nt\"\n");
  const S_VAAL* a = ali("nt");
  ASSERT_NE(a, nullptr) << reported;
  std::string expected = std::string(10, 'N') + gene.substr(10, 40) + std::string(10, 'N');
  expected[15] = 'N';
  EXPECT_EQ(residues("nt_cons"), expected);
  ASSERT_EQ(a->nseq, 3);
  EXPECT_EQ(std::string(a->se[2]->name), "nt_cons");
  for (int c = 0; c < a->length; c++) EXPECT_EQ(a->al[2][c], a->al[1][c]) << c;
  EXPECT_TRUE(said(" Info> 3 sequences aligned in nt , nt_cons consensus sequence created")) << printed;
}

// Unreadable block lines: reported, the member dropped or the line
// skipped.
TEST_F(NtAssemblyTest, ReportsBadSim4Lines) {
  installFake();
  const std::string gene = nucleotides(100, 8);
  sequence("gene", gene);
  sequence("m", gene.substr(0, 40));
  const struct {
    const char* lines;
    const char* message;
    bool kept;
  } cases[] = {
      {"  b 999 999\n  l 1 1 40 40 100\n",
       "[2123] gene/m: not aligned, dropping from group, lengths=40,100, sim4 beginning at 999 999\n", false},
      {"  b 41 101\n", " Info> gene/m: not aligned, dropping from group, lengths=40,100", false},
      {"  e 500 500\n  l 1 1 40 40 100\n", "[2124] gene/m: not aligned, lengths=40,100, sim4 ending at 500 500\n", true},
      {"  l 1 1 30 30 100\n  l 10 10 40 40 100\n",
       "[2125] corrupt message from sim4 gene/m 10:40 10:40 (limits are 31:40 31:100)", true},
  };
  for (const auto& t : cases) {
    respond("m", t.lines);
    run("align gene m nucleotide name=\"nt\"\n");
    const S_VAAL* a = ali("nt");
    ASSERT_NE(a, nullptr) << t.lines << reported;
    EXPECT_TRUE(said(t.message)) << t.lines << printed << reported;
    EXPECT_EQ(memberIndex(a, "m") >= 0, t.kept) << t.lines;
  }
}

// Two insertion blocks two columns apart merge into the wider one; four
// apart they stay.
TEST_F(NtAssemblyTest, MergesCloseInsertions) {
  installFake();
  const std::string gene = nucleotides(100, 9);
  const struct {
    int apart, width;
  } cases[] = {{2, 102}, {4, 103}};
  for (const auto& t : cases) {
    clearSequences();
    sequence("gene", gene);
    // ia: two residues before column 20; ib: one before column 20 + apart.
    const int at = 20 + t.apart;
    sequence("ia", gene.substr(0, 20) + "GG" + gene.substr(20, 23));
    sequence("ib", gene.substr(0, at) + "T" + gene.substr(at, 44 - at));
    respond("ia", "  l 1 1 20 20 100\n  l 23 21 45 43 100\n");
    respond("ib", "  l 1 1 " + std::to_string(at) + " " + std::to_string(at) + " 100\n  l " + std::to_string(at + 2) +
                      " " + std::to_string(at + 1) + " 45 44 100\n");
    run("align gene ia ib nucleotide name=\"nt\"\n");
    const S_VAAL* a = ali("nt");
    ASSERT_NE(a, nullptr) << reported;
    EXPECT_EQ(a->length, t.width) << t.apart;
    expectRowsValid(a);
    // Merged: ib's residue 20 moved back into the block before column 20.
    if (t.apart == 2) {
      EXPECT_EQ(gapped(a, memberIndex(a, "ib")).substr(20, 2), std::string(1, gene[20]) + "-");
      EXPECT_EQ(gapped(a, memberIndex(a, "ia")).substr(20, 2), "GG");
    }
  }
}

// Merging insertion blocks only moves residues into room a wider block
// already has, so the layout never grows past the total that the length
// check before the merge read: blocks merging forward, in a chain, into
// the leading block, and members whose blocks cannot merge.
TEST_F(NtAssemblyTest, MergingNeverWidensTheLayout) {
  installFake();
  const std::string gene = nucleotides(100, 11);
  struct Insert {
    int column, count;  // count residues before gene column (0: leading)
  };
  struct Member {
    const char* name;
    std::vector<Insert> inserts;
  };
  const struct {
    std::vector<Member> members;
    int width;
  } cases[] = {
      {{{"ia", {{20, 1}}}, {"ib", {{22, 2}}}}, 102},
      {{{"ia", {{20, 1}}}, {"ib", {{22, 2}}}, {"ic", {{24, 3}}}}, 103},
      {{{"ia", {{20, 1}, {22, 1}}}, {"ib", {{22, 2}}}}, 103},
      {{{"ia", {{0, 3}}}, {"ib", {{2, 1}}}}, 103},
  };
  for (const auto& t : cases) {
    clearSequences();
    sequence("gene", gene);
    std::string command = "align gene";
    // The width before any merge: every column's widest block.
    std::vector<int> widest(gene.size(), 0);
    for (const Member& m : t.members) {
      // Each member: gene 1..60 with its insertions, one sim4 segment per
      // stretch between them (member coordinates first).
      std::string text, lines;
      int from = 0, at = 1;
      std::vector<Insert> cuts = m.inserts;
      cuts.push_back(Insert{60, 0});
      for (const Insert& c : cuts) {
        if (c.column > from) {
          text += gene.substr(static_cast<size_t>(from), static_cast<size_t>(c.column - from));
          lines += "  l " + std::to_string(at) + " " + std::to_string(from + 1) + " " +
                   std::to_string(at + c.column - from - 1) + " " + std::to_string(c.column) + " 100\n";
          at += c.column - from;
          from = c.column;
        }
        text += std::string(static_cast<size_t>(c.count), 'T');
        at += c.count;
        if (c.count) widest[static_cast<size_t>(c.column)] = std::max(widest[static_cast<size_t>(c.column)], c.count);
      }
      sequence(m.name, text);
      respond(m.name, lines);
      command += std::string(" ") + m.name;
    }
    int unmerged = static_cast<int>(gene.size());
    for (int w : widest) unmerged += w;
    run((command + " nucleotide name=\"nt\"\n").c_str());
    const S_VAAL* a = ali("nt");
    ASSERT_NE(a, nullptr) << reported;
    ASSERT_EQ(a->nseq, static_cast<int>(t.members.size()) + 1) << printed;
    EXPECT_LE(a->length, unmerged) << command;
    EXPECT_EQ(a->length, t.width) << command;
    expectRowsValid(a);
  }
}

// Without a runnable sim4 the group is deleted; page input starts none.
TEST_F(NtAssemblyTest, MissingOrFailingSim4) {
  const std::string gene = nucleotides(100, 10);
  sequence("gene", gene);
  sequence("m", gene.substr(0, 40));
  const std::string empty = home + "/nothing";
  ASSERT_EQ(mkdir(empty.c_str(), 0700), 0);
  setenv("PATH", empty.c_str(), 1);
  run("align gene m nucleotide name=\"nt\"\n");
  EXPECT_TRUE(said("[2129] do you have sim4 program? Get and build it from the Debian package sim4")) << reported;
  EXPECT_EQ(ali("nt"), nullptr);
  installFake();
  testshell::writeFile(fake + "/status", "2\n");
  run("align gene m nucleotide name=\"nt\"\n");
  EXPECT_TRUE(said("[2129] do you have sim4 program?")) << reported;
  EXPECT_EQ(ali("nt"), nullptr);
  EXPECT_EQ(leftFiles(), 0);
  unlink((fake + "/status").c_str());
  unlink((fake + "/calls").c_str());
  run("align gene m nucleotide name=\"nt\"\n", CMFI_AUTO_STARTUP);
  EXPECT_TRUE(said("[3250] sim4: a script from a web page cannot start a program")) << reported;
  EXPECT_EQ(calls(), "");
}

// The consensus letter for the mean of the members' letters.
TEST(NuclConsensus, IupacLetters) {
  const struct {
    const char* column;  // members' letters, the reference's last
    char expected;
  } cases[] = {
      {"AGAG", 'R'}, {"CT", 'Y'}, {"AAAAAAAAAAG", 'A'}, {"GAAAAAAAAAA", 'A'}, {"ACGTA", 'N'}, {"AAA", 'A'}, {"GA", 'R'}, {"A", 'A'},
  };
  for (const auto& t : cases) {
    const int n = static_cast<int>(std::strlen(t.column));
    std::vector<S_VASE> seqs(static_cast<size_t>(n));
    std::vector<S_VASE*> se;
    std::vector<std::string> texts(static_cast<size_t>(n));
    std::vector<int> zero(static_cast<size_t>(n), 0);
    std::vector<int*> rows;
    for (int k = 0; k < n; k++) {
      texts[static_cast<size_t>(k)] = std::string(1, t.column[k]);
      seqs[static_cast<size_t>(k)].se = &texts[static_cast<size_t>(k)][0];
      seqs[static_cast<size_t>(k)].length = 1;
      se.push_back(&seqs[static_cast<size_t>(k)]);
      rows.push_back(&zero[static_cast<size_t>(k)]);
    }
    S_VAAL g{};
    g.nseq = n;
    g.length = 1;
    g.se = se.data();
    g.al = rows.data();
    std::string cons(1, t.column[n - 1]);
    S_VASE c{};
    c.se = &cons[0];
    c.length = 1;
    EXPECT_EQ(makeNuclConsensus(&c, se.back(), &g, 0), t.expected != t.column[n - 1]) << t.column;
    EXPECT_EQ(cons[0], t.expected) << t.column;
  }
}

// Members before first are left out of the mean.
TEST(NuclConsensus, FromFirstMember) {
  std::string t0 = "G", t1 = "A", t2 = "A", cons = "A";
  S_VASE s[3]{};
  std::string* texts[3] = {&t0, &t1, &t2};
  S_VASE* se[3];
  int zero[3] = {0, 0, 0};
  int* rows[3] = {&zero[0], &zero[1], &zero[2]};
  for (int k = 0; k < 3; k++) {
    s[k].se = &(*texts[k])[0];
    s[k].length = 1;
    se[k] = &s[k];
  }
  S_VAAL g{};
  g.nseq = 3;
  g.length = 1;
  g.se = se;
  g.al = rows;
  S_VASE c{};
  c.se = &cons[0];
  c.length = 1;
  EXPECT_EQ(makeNuclConsensus(&c, se[2], &g, 1), 0);
  EXPECT_EQ(cons, "A");
  t1 = "G";
  EXPECT_EQ(makeNuclConsensus(&c, se[2], &g, 1), 1);
  EXPECT_EQ(cons, "R");
}

TEST_F(NtAssemblyTest, FastaFiles) {
  const struct {
    int length;
    const char* lines;  // line lengths after the header
  } cases[] = {{120, "60,60"}, {0, "0"}, {61, "60,1"}, {5, "5"}};
  for (const auto& t : cases) {
    S_VASE* s = sequence("fa", nucleotides(t.length, 11));
    const std::string file = home + "/out.fa";
    ASSERT_EQ(wrsefasta(s, file.c_str()), 1);
    std::string text = testshell::readFile(file);
    ASSERT_EQ(text.substr(0, 4), ">fa\n");
    std::string shape, residuesRead;
    std::istringstream in(text.substr(4));
    for (std::string line; std::getline(in, line);) {
      shape += (shape.empty() ? "" : ",") + std::to_string(line.size());
      residuesRead += line;
    }
    EXPECT_EQ(shape, t.lines) << t.length;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(residuesRead, std::string(s->se, s->length));
    unlink(file.c_str());
  }
  S_VASE* s = sequence("fa", "ACGT");
  EXPECT_EQ(wrsefasta(s, (home + "/no/such/dir/x.fa").c_str()), 0);
}

TEST_F(NtAssemblyTest, ScoreFromSegments) {
  installFake();
  double r[8];
  S_VASE* g = sequence("g", nucleotides(100, 12));
  S_VASE* e = sequence("e", "");
  EXPECT_EQ(score_sim4(g, e, r), 0);
  EXPECT_EQ(score_sim4(e, g, r), 0);
  EXPECT_EQ(calls(), "");
  S_VASE* c = sequence("c", nucleotides(40, 13));
  respond("c__g", "  l 1 11 20 30 100\n  l 21 41 40 60 90\n  l 41 61 40 60 0\n");
  ASSERT_EQ(score_sim4(g, c, r), 1) << reported;
  // The shorter one's file went first; entries 5-6 still describe g.
  EXPECT_EQ(calls(), "c g A=2\n");
  const double expected[8] = {0.95, 40, 1, 0.95, 11, 60, 1, 40};
  for (int i = 0; i < 8; i++) EXPECT_NEAR(r[i], expected[i], 1e-9) << i;
  respond("c__g", "  l 1 11 20 35 100\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(score_sim4(g, c, r), 1);
  std::string errors = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(errors.find("[2116] corrupt message from sim4 c/g 1:20 11:35"), std::string::npos) << errors;
  EXPECT_EQ(r[1], 0);
  testshell::writeFile(fake + "/status", "3\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(score_sim4(g, c, r), 0);
  errors = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(errors.find("[2117] do you have sim4 program?"), std::string::npos) << errors;
  EXPECT_EQ(leftFiles(), 0);
}

// The child sees only its three standard streams; exit status above 1,
// a missing program, the interrupt flag and the time limit all end the
// run, the last two killing the child.
TEST_F(NtAssemblyTest, RunnerSafety) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);  // inheritable descriptors of the parent
  std::string out;
  for (int fd : fds) {
    const std::string probe = "if true >&" + std::to_string(fd) + "; then echo open; else echo closed; fi";
    const char* argv[] = {"sh", "-c", probe.c_str(), nullptr};
    ASSERT_EQ(runProgram(argv, 10, &out), SIM4_RAN);
    EXPECT_EQ(out, "closed\n") << fd;
  }
  close(fds[0]);
  close(fds[1]);
  const struct {
    const char* script;
    int outcome;
  } statuses[] = {{"exit 0", SIM4_RAN}, {"exit 1", SIM4_RAN}, {"exit 2", SIM4_FAILED}, {"kill -9 $$", SIM4_FAILED}};
  for (const auto& t : statuses) {
    const char* argv[] = {"sh", "-c", t.script, nullptr};
    EXPECT_EQ(runProgram(argv, 10, &out), t.outcome) << t.script;
  }
  const char* missing[] = {"no-such-program-here", nullptr};
  EXPECT_EQ(runProgram(missing, 10, &out), SIM4_FAILED);
  const char* slow[] = {"sleep", "30", nullptr};
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(runProgram(slow, 1, &out), SIM4_FAILED);
  sh->interruptRequest = 1;
  EXPECT_EQ(runProgram(slow, 30, &out), SIM4_INTERRUPTED);
  sh->interruptRequest = 0;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// The residues of entry id of an EMBL file, upper case; "" when absent.
std::string emblResidues(const char* file, const char* id) {
  std::ifstream in(file);
  std::string line, text;
  bool entry = false, sq = false;
  while (std::getline(in, line)) {
    if (line.rfind("ID   ", 0) == 0) entry = line.find(id) == 5;
    else if (entry && line.rfind("SQ", 0) == 0) sq = true;
    else if (entry && sq && line.rfind("//", 0) == 0) break;
    else if (entry && sq)
      for (char c : line)
        if (std::isalpha(static_cast<unsigned char>(c))) text += static_cast<char>(std::toupper(c));
  }
  return text;
}

// Debian's sim4 on a real gene: a reference of 400 nt and two fragments,
// one from the reverse strand.
TEST_F(NtAssemblyTest, RealSim4EndToEnd) {
  REQUIRE_FILE(kEmbl, "emboss-test");
  ASSERT_EQ(access("/usr/bin/sim4", X_OK), 0) << "/usr/bin/sim4 is missing: install sim4";
  const std::string entry = emblResidues(kEmbl, "L22968");
  ASSERT_GE(entry.size(), 400u);
  const std::string gene = entry.substr(0, 400);
  sequence("gene", gene);
  sequence("fa", gene.substr(20, 200));
  sequence("fb", reverseComplement(gene.substr(180, 210)));
  run("align gene fa fb nucleotide name=\"nt\"\n");
  const S_VAAL* a = ali("nt");
  ASSERT_NE(a, nullptr) << reported;
  EXPECT_TRUE(said(" Info> 3 sequences aligned in nt , nt_cons consensus sequence created")) << printed;
  EXPECT_EQ(residues("fb_C"), gene.substr(180, 210));
  EXPECT_EQ(a->length, 400);
  expectRowsValid(a);
  const int fa = memberIndex(a, "fa"), fb = memberIndex(a, "fb_C");
  ASSERT_GE(fa, 0);
  ASSERT_GE(fb, 0);
  EXPECT_EQ(a->al[fa][20], 0);
  EXPECT_EQ(a->al[fb][180], 0);
  EXPECT_EQ(a->al[fb][389], 209);
  EXPECT_EQ(leftFiles(), 0);
}

}  // namespace ntassembly_test
