// Tests of find prosite: the translated and searched form of PROSITE
// patterns, scans of small files through the command loop (rows, lines,
// anchors, joined PA lines, accessions, threshold, number, the maximal
// number, the errors of the file, of the matcher and of the arguments, the
// page gate), and the 100 entries of emboss-test's seq.dat against
// emboss-test's prosite.dat compared with the rows EMBOSS fuzzpro gives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/read/rdprosite.h"
#include "engine/sequence/analysis/dbpattern.h"
#include "engine/sequence/analysis/findpattern.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/sequence/analysis/prosite/sitesrows.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace findprosite_test {

using sitesrows::sitesRows;

const char kProsite[] = "/usr/share/EMBOSS/test/data/prosite.dat";
const char kSeqDat[] = "/usr/share/EMBOSS/test/swiss/seq.dat";
const char kScanFailed[] = " Error> [3448] while scanning prosite file  p.dat\n";

// Five entries: two tryptophans three apart, a start motif that must span
// the whole sequence (with two accessions), a profile, a pattern over two
// PA lines and one that says nothing (pP 0).
const char kFile[] =
    "# test patterns\n"
    "ID   ALPHA; PATTERN.\n"
    "AC   PS90001;\n"
    "DE   Two tryptophans.\n"
    "PA   W-x(2)-W.\n"
    "ID   BETA; PATTERN.\n"
    "AC   PS90002; PS90003;\n"
    "DE   Start motif.\n"
    "PA   <M-x(2,4)-[ST]>.\n"
    "ID   GAMMA; MATRIX.\n"
    "AC   PS90004;\n"
    "DE   A profile.\n"
    "MA   /GENERAL_SPEC: ALPHABET='ABCDEFGHIKLMNPQRSTVWY'; LENGTH=3;\n"
    "ID   DELTA; PATTERN.\n"
    "AC   PS90005;\n"
    "DE   Joined.\n"
    "PA   C-x-\n"
    "PA   H-x-C.\n"
    "ID   EPSILON; PATTERN.\n"
    "AC   PS90006;\n"
    "DE   Anything.\n"
    "PA   x(3).\n"
    "//\n";

// The translated pattern, then its searched form with '^' for anchored.
std::string searchedForm(const std::vector<const char*>& lines, int* state) {
  std::string translated;
  for (const char* l : lines) {
    *state = rdprosite::convertPattern(l, &translated, 1022);
    if (*state != rdprosite::PA_OPEN) break;
  }
  std::vector<char> out(translated.size() + 2);
  int anchored = 0;
  if (pnSearchForm(translated.c_str(), out.data(), &anchored) < 0) return "invalid " + translated;
  return (anchored ? "^" : "") + std::string(out.data());
}

TEST(PrositeSearchedForm, Translations) {
  using namespace rdprosite;
  struct Case {
    std::vector<const char*> lines;
    int state;
    const char* searched;
  } cases[] = {
      {{"C-x(2)-C."}, PA_END, "C??C*"},
      // Anchored at both ends: no '*', the match must reach the end.
      {{"<M-x(2,4)-[ST]>."}, PA_END, "^M?\\{2,4\\}[ST]"},
      {{"{P}-[ST]-x-[RK]."}, PA_END, "[!P][ST]?[RK]*"},
      {{"[AG](3)."}, PA_END, "[AG]\\{3\\}*"},
      // A record over two lines; the repeat of an element of the first.
      {{"[ST]-x-", "G(3)-x(2,3)."}, PA_END, "[ST]?GGG?\\{2,3\\}*"},
      {{"W-x-", "A"}, PA_OPEN, "W?A*"},
      {{"A-x(2-W."}, PA_BAD, "A?*"},
      {{"[AC-W."}, PA_END, "invalid [ACW"},
  };
  for (const Case& c : cases) {
    int state = 99;
    EXPECT_EQ(searchedForm(c.lines, &state), c.searched) << c.lines[0];
    EXPECT_EQ(state, c.state) << c.lines[0];
  }
}

class FindPrositeTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_warn", 0);
    setLogical("l_info", 0);
  }
  void sequences(const std::string& fasta) {
    testshell::writeFile(home + "/s.fa", fasta);
    run("read sequence \"s.fa\"\n");
    ASSERT_EQ(reported, "");
  }
  void file(const std::string& text) { testshell::writeFile(home + "/p.dat", text); }
  // The score of the rows of a pattern in its searched form.
  static std::string score(const char* searched) {
    char b[16];
    std::snprintf(b, sizeof b, "%.1f", std::floor(10 * pn_probability(searched)) / 10);
    return b;
  }
};

TEST_F(FindPrositeTest, RowsLinesAndSummary) {
  sequences(">seqA\nMWAAWAAWCGHKC\n>seqB\nMAAS\n");
  file(kFile);
  setLogical("l_warn", 1);
  setLogical("l_info", 1);
  run("find prosite seqA \"p.dat\"\n");
  const std::string joined = score("C?H?C*");
  // W-x(2)-W: twice 1.8356 (the chance of W), the overlapping matches both.
  EXPECT_EQ(printed, " Two tryptophans. seqA [2:5] WAAW 3.6\n"
                     " Two tryptophans. seqA [5:8] WAAW 3.6\n"
                     " Joined. seqA [9:13] CGHKC " + joined + "\n"
                     " Info> 3 matches found (i_out). To see results: show SITES\n");
  EXPECT_EQ(reported, " Info> 5 prosite patterns scanned from p.dat\n");
  EXPECT_EQ(sitesRows(), (std::vector<std::string>{"site|PS90001|Two tryptophans.|2|5|3.6",
                                                   "site|PS90001|Two tryptophans.|5|8|3.6",
                                                   "site|PS90005|Joined.|9|13|" + joined}));
  EXPECT_EQ(integer("i_out"), 3);
  // The anchored motif spans seqB; the accession loses its last ';' only.
  run("find prosite seqB \"p.dat\"\n");
  EXPECT_EQ(printed, " Start motif. seqB [1:4] MAAS " + score("M?\\{2,4\\}[ST]") +
                         "\n Info> 1 match found (i_out). To see results: show SITES\n");
  EXPECT_EQ(sitesRows(),
            (std::vector<std::string>{"site|PS90002; PS90003|Start motif.|1|4|" + score("M?\\{2,4\\}[ST]")}));
  // mute: neither lines nor summary.
  run("find prosite seqA mute \"p.dat\"\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(sitesRows().size(), 3u);
}

TEST_F(FindPrositeTest, ThresholdNumberAndDefaults) {
  sequences(">seqA\nMWAAWAAWCGHKC\n>seqB\nMAAS\n");
  file("ID   ALPHA; PATTERN.\nAC   PS90001;\nDE   W.\nPA   W-x(2)-W.\n"
       "ID   EPSILON; PATTERN.\nAC   PS90006;\nDE   Any.\nPA   x(3).\n");
  const double pP = pn_probability("W??W*");
  struct Case {
    std::string command;
    long long iOut;
    size_t rows;  // of SITES, which a scan without rows leaves
  } cases[] = {
      // The threshold is strict; an integer is a threshold too.
      {"find prosite seqA " + std::to_string(pP - 0.001) + " \"p.dat\"", 2, 2},
      {"find prosite seqB \"p.dat\"", 0, 2},
      {"find prosite seqA " + std::to_string(pP + 0.001) + " \"p.dat\"", 0, 2},
      {"find prosite seqA 4 \"p.dat\"", 0, 2},
      // number: every match, the uninformative pattern's 11 too.
      {"find prosite seqA number \"p.dat\"", 13, 2},
      {"find prosite seqA number 10 1 \"p.dat\"", 13, 2},
  };
  for (const Case& c : cases) {
    run((c.command + "\n").c_str());
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(integer("i_out"), c.iOut) << c.command;
    EXPECT_EQ(sitesRows().size(), c.rows) << c.command;
  }
  setLogical("l_info", 1);
  run("find prosite seqB \"p.dat\"\n");
  EXPECT_EQ(printed, " Info> nothing has been found\n");
  // The default file and sequence: s_prositeDat and the first sequence.
  setString("s_prositeDat", home + "/p.dat");
  run("find prosite\n");
  EXPECT_EQ(integer("i_out"), 2);
  EXPECT_EQ(reported, " Info> 2 prosite patterns scanned from " + home + "/p.dat\n");
}

// Matches counted with number: every start position, whatever the first
// element is (an excluded set, an optional repeat, any residue).
TEST_F(FindPrositeTest, StartPositionsOfEveryKindOfFirstElement) {
  sequences(">s\nPWAGWAW\n");
  struct Case {
    const char* pattern;
    long long matches;
  } cases[] = {
      {"{P}-W.", 2},        // GW at 4, AW at 6; PW refused
      {"[AG](0,2)-W.", 6},  // at every W and before it: from 2 to 7
      {"A.", 2},
      {"x-W.", 3},
      {"<P-W.", 1},
      {"<W.", 0},
      {"A-W>.", 1},
  };
  for (const Case& c : cases) {
    file(std::string("ID   A; PATTERN.\nAC   PS1;\nPA   ") + c.pattern + "\n");
    run("find prosite s number \"p.dat\"\n");
    EXPECT_EQ(reported, "") << c.pattern;
    EXPECT_EQ(integer("i_out"), c.matches) << c.pattern;
  }
}

// The shell keeps a file it has read while the file stays as it was: a file
// last written long enough ago is kept, and rewritten at the same path
// with another pattern it is read again, whether its size or only its
// modification time tells it apart. Scans of the kept file print and find
// what the first reading did.
TEST_F(FindPrositeTest, ChangedFileIsReadAgain) {
  sequences(">seqA\nMWAAWAAWCGHKC\n");
  const std::string path = home + "/p.dat";
  // The modification time seconds ago.
  auto age = [&](long seconds) {
    const timespec times[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  file(kFile);
  age(1000);
  setLogical("l_warn", 1);
  setLogical("l_info", 1);
  std::string first[3];
  for (int i = 0; i < 3; i++) {
    run("find prosite seqA \"p.dat\"\n");
    const std::string rows = testing::PrintToString(sitesRows());
    if (i == 0) {
      first[0] = printed, first[1] = reported, first[2] = rows;
      EXPECT_EQ(sitesRows().size(), 3u);
    } else {
      EXPECT_EQ(printed, first[0]);
      EXPECT_EQ(reported, first[1]);
      EXPECT_EQ(rows, first[2]);
    }
  }
  setLogical("l_warn", 0);
  setLogical("l_info", 0);
  const std::string entry = "ID   A; PATTERN.\nAC   PS1;\nPA   ";
  struct Case {
    std::string pattern;
    long seconds;  // age of the rewritten file, 0 for now
    long long matches;
  } cases[] = {
      {"W.", 900, 3},       // a kept file of another size
      {"C.", 800, 2},       // the same size, another time
      {"A.", 0, 4},         // written now
      {"W-x(2)-W.", 700, 2},
      {"C-x(3)-C.", 600, 1},  // the same size again
  };
  for (const Case& c : cases) {
    file(entry + c.pattern + "\n");
    if (c.seconds) age(c.seconds);
    for (int i = 0; i < 2; i++) {
      run("find prosite seqA number \"p.dat\"\n");
      EXPECT_EQ(reported, "") << c.pattern;
      EXPECT_EQ(integer("i_out"), c.matches) << c.pattern << ", scan " << i + 1;
    }
  }
}

TEST_F(FindPrositeTest, MaximalNumberStopsTheScan) {
  sequences(">seqA\nMWAAWAAWCGHKC\n");
  file(kFile);
  setLogical("l_warn", 1);
  setLogical("l_info", 1);
  run("find prosite seqA 0.6 1 \"p.dat\"\n");
  EXPECT_EQ(printed, " Two tryptophans. seqA [2:5] WAAW 3.6\n"
                     " Info> 1 match found (i_out). To see results: show SITES\n");
  EXPECT_EQ(reported, " Warning> [130] maximal number of solutions exceeded. Increase mnSolutions and resubmit "
                      "the command\n Info> 1 prosite patterns scanned from p.dat\n");
  EXPECT_EQ(sitesRows().size(), 1u);
}

TEST_F(FindPrositeTest, ErrorsInTheFileLeaveNoTable) {
  sequences(">seqA\nMWAAWAAWCGHKC\n");
  // Lines 4 to 6; the record begins on line 7.
  const std::string entry = "ID   A; PATTERN.\nAC   PS1;\nDE   d\n";
  const std::string many(1100, 'A');
  struct Case {
    std::string text;
    std::string reported;
  } cases[] = {
      {entry + "PA   W-x(2)-\nID   B; PATTERN.\nPA   W.\n",
       " Error>  unterminated PA record in line 7. Edit the prosite.dat file and add dot [.]\n"},
      {entry + "PA   W-x(2)-\n",
       " Error>  unterminated PA record in line 7. Edit the prosite.dat file and add dot [.]\n"},
      {entry + "PA   W-x(2-W.\n", " Error>  no closing parenthesis in line 7\n"},
      {entry + "PA   W-x(2)-\nPA   x(3-W.\n", " Error>  no closing parenthesis in line 8\n"},
      // The pattern shown is cut at the room, in a repeat as in a line.
      {entry + "PA   A-x(2000).\n",
       " Error> [1262] pattern  A" + std::string(1021, '?') + "  is too long, truncated\n"
       " Error>  unterminated PA record in line 7. Edit the prosite.dat file and add dot [.]\n"},
      {entry + "PA   " + many + ".\n",
       " Error> [1262] pattern  " + many.substr(0, 1022) + "  is too long, truncated\n"
       " Error>  unterminated PA record in line 7. Edit the prosite.dat file and add dot [.]\n"},
      {entry + "PA   [AC-W.\n", " Error> [1263] invalid pattern  [ACW\n"},
  };
  for (const Case& c : cases) {
    file("ID   Z; PATTERN.\nAC   PS0;\nPA   W.\n");
    run("find prosite seqA \"p.dat\"\n");
    ASSERT_EQ(sitesRows().size(), 3u);
    // Matches before the error are discarded with the scan.
    file("ID   Z; PATTERN.\nAC   PS0;\nPA   W-x(2)-W.\n" + c.text);
    run("find prosite seqA \"p.dat\"\n");
    EXPECT_EQ(reported, c.reported + kScanFailed) << c.text;
    EXPECT_EQ(sitesRows().size(), 3u) << c.text;
  }
}

// A pattern the matcher fails on, malformed or too complex to match, is
// reported once and left at its first error, whatever errorAction says;
// the next pattern is scanned as usual and the command succeeds.
TEST_F(FindPrositeTest, MatcherErrorEndsThePattern) {
  sequences(">seqA\nMWAAWAAWCGHKC" + std::string(10000, 'A') + "\n");
  std::string complex;
  for (int i = 0; i < 100; i++) complex += "x(0,30)-";
  complex += "B.";
  const std::string malformed = " Error> [3185] illegal [...] construction\n";
  const std::string tooComplex = " Error> [3183] wildcard pattern \"?\\{0,30\\}?\\{0,30\\}";
  struct Case {
    const char* action;
    std::string pattern;
    std::string options;
  } cases[] = {
      {"break", complex, ""},
      {"none", complex, ""},
      {"break", "A](0,1)-B.", ""},
      {"none", "A](0,1)-B.", ""},
      {"none", "A](0,1)-B.", "number"},
  };
  for (const Case& c : cases) {
    run((std::string("errorAction = \"") + c.action + "\"\n").c_str());
    ASSERT_EQ(reported, "");
    file("ID   A; PATTERN.\nAC   PS1;\nPA   " + c.pattern + "\nID   B; PATTERN.\nAC   PS2;\nDE   W.\nPA   W-x(2)-W.\n");
    run(("find prosite seqA \"p.dat\" " + c.options + "\n").c_str());
    const std::string what = c.pattern.substr(0, 12) + " " + c.action + " " + c.options;
    if (c.pattern == complex) {
      // One report, of the pattern in its searched form.
      EXPECT_EQ(reported.rfind(tooComplex), 0u) << what << reported.substr(0, 300);
      EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << what;
    } else {
      EXPECT_EQ(reported, malformed) << what;
    }
    EXPECT_EQ(sh->lastErrorCode, c.pattern == complex ? 3183 : 3185) << what;
    if (c.options.empty()) {
      EXPECT_EQ(sitesRows(), (std::vector<std::string>{"site|PS2|W.|2|5|3.6", "site|PS2|W.|5|8|3.6"})) << what;
    } else {
      EXPECT_EQ(integer("i_out"), 2) << what;
    }
  }
}

TEST_F(FindPrositeTest, ArgumentErrorsAndTheOpener) {
  file(kFile);
  run("find prosite \"p.dat\"\n");
  EXPECT_EQ(reported, " Error> [1260] specify sequence to scan against prosite patterns\n");
  sequences(">seqA\nMWAAWAAWCGHKC\n");
  run("find prosite seqA 0.6 0 \"p.dat\"\n");
  EXPECT_EQ(reported, " Error> [1261] Maximal number of solutions should be at least 1\n");
  run("find prosite seqA \"absent.dat\"\n");
  EXPECT_NE(reported.find("prosite file \"absent.dat\" not found"), std::string::npos) << reported;
  EXPECT_EQ(sitesRows(), std::vector<std::string>{"none"});
  // A page script names no file outside its own.
  run(("find prosite seqA \"" + home + "/p.dat\"\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3251]"), std::string::npos) << reported;
  EXPECT_EQ(sitesRows(), std::vector<std::string>{"none"});
}

// The expected rows: "entry accession first last" lines of fuzzpro.
std::multiset<std::string> fuzzproRows() {
  std::ifstream in(testsource::sourceDir() + "/tests/engine/sequence/analysis/prosite/seqdat_fuzzpro.txt");
  std::multiset<std::string> rows;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') rows.insert(line);
  return rows;
}

TEST_F(FindPrositeTest, SeqDatAgainstFuzzpro) {
  ASSERT_EQ(access(kProsite, R_OK), 0) << kProsite << " is missing: install emboss-test";
  ASSERT_EQ(access(kSeqDat, R_OK), 0) << kSeqDat << " is missing: install emboss-test";
  const std::multiset<std::string> expected = fuzzproRows();
  ASSERT_EQ(expected.size(), 22u);
  run((std::string("read sequence \"") + kSeqDat + "\"\n").c_str());
  ASSERT_EQ(sh->nSequences - sh->nSysSequences, 100);
  setString("s_prositeDat", kProsite);
  // One scan per entry, the tables collected with append: the rows each
  // scan adds are its entry's.
  std::multiset<std::string> got;
  std::vector<std::string> names;
  for (int i = sh->nSysSequences; i < sh->nSequences; i++) names.push_back(sh->vase[i].name);
  size_t before = 0;
  for (size_t k = 0; k < names.size(); k++) {
    run(("find prosite " + names[k] + (k ? " append" : "") + "\n").c_str());
    ASSERT_EQ(reported, "") << names[k];
    std::vector<std::string> rows = sitesRows();
    if (rows.size() == 1 && rows[0] == "none") rows.clear();
    ASSERT_EQ(static_cast<long long>(rows.size() - before), integer("i_out")) << names[k];
    for (size_t r = before; r < rows.size(); r++) {
      std::vector<std::string> f;
      std::stringstream cells(rows[r]);
      for (std::string cell; std::getline(cells, cell, '|');) f.push_back(cell);
      ASSERT_EQ(f.size(), 6u);
      got.insert(names[k] + " " + f[1] + " " + f[3] + " " + f[4]);
      // pP of PS00237 is 5.57: floor(10 pP) / 10.
      if (f[1] == "PS00237") {
        EXPECT_EQ(f[5], "5.5") << rows[r];
        EXPECT_EQ(f[2], "G-protein coupled receptors family 1 signature.");
      }
    }
    before = rows.size();
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got.count("OPSD_HUMAN PS00237 123 139"), 1u);
}

}  // namespace findprosite_test
