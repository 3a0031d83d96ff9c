// Tests of find profile through the command loop: small libraries written
// here (the level-0 cut-off, modes and priorities, the raw cut-off rounded
// up, AVE of GLE_ZSCAVE, recoding for another alphabet, scores cut toward
// zero, cut-offs without a raw equivalent or below every real score, an
// illegal alignment, UNIQUE profiles, the maximal number, library errors,
// the page gate, the argument errors and the sequence limit), the
// normalisation formulas, and the 100 entries of emboss-test's seq.dat
// against emboss-test's prosite.dat compared with the rows pftools' ps_scan.pl gives.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sequence/analysis/pfprofile.h"
#include "engine/sequence/analysis/pfscan.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/sequence/analysis/prosite/sitesrows.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace pfscan_test {

using sitesrows::sitesRows;

const char kProsite[] = "/usr/share/EMBOSS/test/data/prosite.dat";
const char kSeqDat[] = "/usr/share/EMBOSS/test/swiss/seq.dat";
const char kAlphabet[] = "ACDEFGHIKLMNPQRSTVWY";
const std::vector<std::string> kNone = {"none"};

// "M=..." for a match position: +3 for the letter, -3 for the others of
// the alphabet.
std::string matchScores(char letter, const std::string& alphabet) {
  std::string s = "M=";
  for (size_t j = 0; j < alphabet.size(); j++) s += (j ? "," : "") + std::string(alphabet[j] == letter ? "3" : "-3");
  return s;
}

// A MATRIX entry for the motif WCHW (raw score 12 where it occurs) with the
// given normalisation and cut-off records.
std::string entry(const std::string& ac, const std::string& spec, const std::string& alphabet = kAlphabet) {
  std::string e = "ID   MOTIF_" + ac + "; MATRIX.\nAC   " + ac + ";\nDE   Motif " + ac + ".\n";
  e += "MA   /GENERAL_SPEC: ALPHABET='" + alphabet + "'; LENGTH=4;\n";
  e += spec;
  e += "MA   /DEFAULT: D=-5; I=-5;\n";
  for (char c : std::string("WCHW")) e += "MA   /M: SY='" + std::string(1, c) + "'; " + matchScores(c, alphabet) + ";\n";
  e += "//\n";
  return e;
}

const char kProtect[] = "MA   /DISJOINT: DEFINITION=PROTECT; N1=1; N2=4;\n";
// Raw score = normalised score.
const char kIdentity[] = "MA   /NORMALIZATION: MODE=1; FUNCTION=LINEAR; R1=0; R2=1;\n";

std::string cut(const std::string& nscore, const std::string& extra = "") {
  return "MA   /CUT_OFF: LEVEL=0; SCORE=1; N_SCORE=" + nscore + "; MODE=1;" + extra + "\n";
}

class PfscanTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_warn", 0);
    setLogical("l_info", 0);
    setString("s_prositeDat", home + "/p.dat");
  }
  void sequences(const std::string& fasta) {
    testshell::writeFile(home + "/s.fa", fasta);
    run("read sequence \"s.fa\"\n");
    ASSERT_EQ(reported, "");
  }
  void library(const std::string& text) { testshell::writeFile(home + "/p.dat", text); }
  // The rows of find profile on seqA with the library text; the table of
  // an earlier scan is removed first.
  std::vector<std::string> scan(const std::string& text, const char* command = "find profile seqA\n") {
    library(text);
    run("delete SITES\n");
    EXPECT_EQ(sitesRows(), kNone);
    run(command);
    return sitesRows();
  }
};

TEST_F(PfscanTest, RawCutOffIsTheNormalisedOneRoundedUp) {
  sequences(">seqA\nAAAAWCHWAAAA\n");
  const struct {
    const char* nscore;
    std::vector<std::string> rows;
  } cases[] = {
      {"12.0", {"site|PS90001|Motif PS90001.|5|8|12.0"}},
      {"11.2", {"site|PS90001|Motif PS90001.|5|8|12.0"}},
      {"12.2", kNone},  // 13 needed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scan(entry("PS90001", std::string(kProtect) + kIdentity + cut(c.nscore))), c.rows) << c.nscore;
    EXPECT_EQ(reported, "");
  }
}

TEST_F(PfscanTest, LevelZeroCutOffModesAndPriorities) {
  sequences(">seqA\nAAAAWCHWAAAA\n");
  const std::string twoNorms =
      "MA   /NORMALIZATION: MODE=1; PRIORITY=2; FUNCTION=LINEAR; R1=100; R2=1;\n"
      "MA   /NORMALIZATION: MODE=2; PRIORITY=1; FUNCTION=LINEAR; R1=0; R2=1;\n";
  const struct {
    const char* what;
    std::string spec;
    std::vector<std::string> rows;
  } cases[] = {
      // Mode 2 has the lower priority: its normalisation and N_SCORE.
      {"priority", twoNorms + "MA   /CUT_OFF: LEVEL=0; SCORE=1; N_SCORE=112,12; MODE=1,2;\n",
       {"site|PS90001|Motif PS90001.|5|8|12.0"}},
      {"mode order", twoNorms + "MA   /CUT_OFF: LEVEL=0; SCORE=1; N_SCORE=12,112; MODE=2,1;\n",
       {"site|PS90001|Motif PS90001.|5|8|12.0"}},
      // Equal priorities: the first listed.
      {"equal",
       "MA   /NORMALIZATION: MODE=1; PRIORITY=1; FUNCTION=LINEAR; R1=100; R2=1;\n"
       "MA   /NORMALIZATION: MODE=2; PRIORITY=1; FUNCTION=LINEAR; R1=0; R2=1;\n"
       "MA   /CUT_OFF: LEVEL=0; SCORE=1; N_SCORE=112,12; MODE=1,2;\n",
       {"site|PS90001|Motif PS90001.|5|8|112.0"}},
      // The last level-0 block counts; other levels do not.
      {"last level 0",
       std::string(kIdentity) + cut("100") + cut("12") + "MA   /CUT_OFF: LEVEL=-1; SCORE=1; N_SCORE=100; MODE=1;\n",
       {"site|PS90001|Motif PS90001.|5|8|12.0"}},
      {"first level 0 only", std::string(kIdentity) + cut("12") + cut("100"), kNone},
      // A mode naming no block: the raw SCORE, the raw score in the row.
      {"no block", "MA   /CUT_OFF: LEVEL=0; SCORE=12; N_SCORE=100; MODE=3;\n", {"site|PS90001|Motif PS90001.|5|8|12.0"}},
      {"no block, high", "MA   /CUT_OFF: LEVEL=0; SCORE=13; N_SCORE=1; MODE=3;\n", kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(scan(entry("PS90001", kProtect + c.spec)), c.rows) << c.what;
}

TEST_F(PfscanTest, ScoresAreCutTowardZero) {
  sequences(">seqA\nAAAAWCHWAAAA\n");
  const struct {
    const char* r1;
    const char* nscore;
    const char* score;
  } cases[] = {{"-3.43", "8", "8.5"}, {"-20.57", "-9", "-8.5"}};
  for (const auto& c : cases) {
    const std::string norm = std::string("MA   /NORMALIZATION: MODE=1; FUNCTION=LINEAR; R1=") + c.r1 + "; R2=1;\n";
    EXPECT_EQ(scan(entry("PS90001", kProtect + norm + cut(c.nscore))),
              std::vector<std::string>{std::string("site|PS90001|Motif PS90001.|5|8|") + c.score})
        << c.r1;
    const S_VATB* t = sitesrows::sitesTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(static_cast<const S_VADBAY*>(t->tb[5])->pt[0], std::atof(c.score)) << c.r1;
  }
}

TEST_F(PfscanTest, CutOffWithoutRawEquivalentMatchesNothing) {
  // R2 = 0 has no raw equivalent: 0/0, 1/0 and -1/0. Such a profile matches
  // nothing and the scan goes on to the next one.
  sequences(">seqA\nAAAAWCHWAAAA\n");
  setLogical("l_warn", 1);
  const std::string flat = "MA   /NORMALIZATION: MODE=1; FUNCTION=LINEAR; R1=0; R2=0;\n";
  const std::string next = entry("PS90002", std::string(kProtect) + kIdentity + cut("12"));
  for (const char* nscore : {"0", "1", "-1"}) {
    EXPECT_EQ(scan(entry("PS90001", kProtect + flat + cut(nscore)) + next),
              std::vector<std::string>{"site|PS90002|Motif PS90002.|5|8|12.0"})
        << nscore;
    EXPECT_EQ(printed, "") << nscore;
    EXPECT_EQ(reported, "") << nscore;
  }
}

TEST_F(PfscanTest, LowCutOffIsNotReachedThroughImpossibleSteps) {
  // A raw cut-off below the impossible score itself, from a normalised
  // cut-off or the raw SCORE: every real alignment reaches it, none that
  // takes a forbidden step. WCHW alone gives its 12 once; the protected
  // region over the whole 4-residue sequence leaves room for no other.
  sequences(">seqA\nWCHW\n");
  const std::string specs[] = {
      std::string(kIdentity) + cut("-1000000000"),
      "MA   /CUT_OFF: LEVEL=0; SCORE=-1000000000;\n",
  };
  for (const std::string& spec : specs) {
    EXPECT_EQ(scan(entry("PS90001", kProtect + spec)), std::vector<std::string>{"site|PS90001|Motif PS90001.|1|4|12.0"})
        << spec;
    EXPECT_EQ(printed, "") << spec;
  }
}

TEST_F(PfscanTest, IllegalAlignmentGivesNoRowForItsProfile) {
  // W, then the protected H deleted for free and the end: 3 with no
  // residue inside the region. The scan goes on to the next profile.
  sequences(">seqA\nAWAAWCHW\n");
  std::string del = "ID   DELETED; MATRIX.\nAC   PS90003;\nDE   Deleted.\n";
  del += std::string("MA   /GENERAL_SPEC: ALPHABET='") + kAlphabet + "'; LENGTH=2;\n";
  del += "MA   /DISJOINT: DEFINITION=PROTECT; N1=2; N2=2;\n";
  del += std::string(kIdentity) + cut("3");
  del += "MA   /DEFAULT: D=-10; I=-10;\n";
  del += "MA   /M: SY='W'; " + matchScores('W', kAlphabet) + ";\nMA   /I: MD=0;\n";
  del += "MA   /M: SY='H'; " + matchScores('H', kAlphabet) + "; D=0;\nMA   /I: DE=0;\n//\n";
  EXPECT_EQ(scan(del + entry("PS90002", std::string(kProtect) + kIdentity + cut("12"))),
            std::vector<std::string>{"site|PS90002|Motif PS90002.|5|8|12.0"});
  EXPECT_EQ(printed, "Error: Illegal alignment found - no list produced.\n");
  EXPECT_EQ(reported, "");
}

TEST_F(PfscanTest, AverageScoreOfTheCompositionUnderZscave) {
  // seqA is half W, a quarter C and H: AVE = 0.5 (3-3-3+3) + 0.25 (-6)
  // + 0.25 (-6) = -3, so x = r + 3 = 15 with the factor 1 (R2 = 0, R3 large).
  sequences(">seqA\nWCHW\n");
  const std::string norm = "MA   /NORMALIZATION: MODE=1; FUNCTION=GLE_ZSCAVE; R1=1; R2=0; R3=1000; R4=0; R5=1;\n";
  EXPECT_EQ(scan(entry("PS90001", kProtect + norm + cut("15"))),
            std::vector<std::string>{"site|PS90001|Motif PS90001.|1|4|15.0"});
  // 15.2 needs the raw 12.2, rounded up to 13.
  EXPECT_EQ(scan(entry("PS90001", kProtect + norm + cut("15.2"))), kNone);
  // After a profile that recoded the sequence into the same alphabet, the
  // composition is that of the new coding.
  const std::string plain = std::string(kProtect) + kIdentity + cut("12");
  EXPECT_EQ(scan(entry("PS90001", plain, "WCH") + entry("PS90002", kProtect + norm + cut("15"), "WCH")),
            (std::vector<std::string>{"site|PS90001|Motif PS90001.|1|4|12.0", "site|PS90002|Motif PS90002.|1|4|15.0"}));
  // GLE_ZSCORE has no AVE: 12.
  const std::string zscore = "MA   /NORMALIZATION: MODE=1; FUNCTION=GLE_ZSCORE; R1=1; R2=0; R3=1000; R4=0; R5=1;\n";
  EXPECT_EQ(scan(entry("PS90001", kProtect + zscore + cut("12"))),
            std::vector<std::string>{"site|PS90001|Motif PS90001.|1|4|12.0"});
}

TEST_F(PfscanTest, EachProfileCodesTheSequenceInItsAlphabet) {
  // Three profiles in turn over three alphabets: every one is recoded.
  sequences(">seqA\nAAAAWCHWAAAA\n");
  const std::string spec = std::string(kProtect) + kIdentity + cut("12");
  const std::string lib = entry("PS90001", spec) + entry("PS90002", spec, "WCH") + entry("PS90003", spec, "HCWA");
  EXPECT_EQ(scan(lib), (std::vector<std::string>{"site|PS90001|Motif PS90001.|5|8|12.0",
                                                 "site|PS90002|Motif PS90002.|5|8|12.0",
                                                 "site|PS90003|Motif PS90003.|5|8|12.0"}));
}

TEST_F(PfscanTest, LinesSummaryMuteAndUniqueProfiles) {
  sequences(">seqA\nWCHWAAAAAAAAWCHWAA\n");
  setLogical("l_info", 1);
  const std::string unique = entry("PS90002", std::string(kIdentity) + cut("12"));  // UNIQUE by default
  library(entry("PS90001", std::string(kProtect) + kIdentity + cut("12")) + unique);
  run("find profile seqA\n");
  EXPECT_EQ(printed, "Motif PS90001. PS90001 [1:4] 12.0\n"
                     "Motif PS90001. PS90001 [13:16] 12.0\n"
                     " Info> 2 matches found (i_out). To see results: show SITES\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(integer("i_out"), 2);
  run("find profile seqA mute\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(sitesRows().size(), 2u);
  library(unique);
  run("find profile seqA\n");
  EXPECT_EQ(printed, " Info> nothing has been found\n");
  EXPECT_EQ(reported, "");
}

// A library last written long enough ago is kept by the shell; rewritten
// at the same path with another cut-off or another profile it is read
// again, whether its size or only its modification time tells it apart.
TEST_F(PfscanTest, ChangedLibraryIsReadAgain) {
  sequences(">seqA\nWCHWAAAAAAAAWCHWAA\n");
  const std::string path = home + "/p.dat";
  auto age = [&](long seconds) {
    const timespec times[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  const std::string protect = std::string(kProtect) + kIdentity;
  struct Case {
    std::string text;
    long seconds;  // age of the written library, 0 for now
    size_t rows;
  } cases[] = {
      {entry("PS90001", protect + cut("12")), 1000, 2},
      {entry("PS90001", protect + cut("13")), 900, 0},  // the same size, another time
      {entry("PS90001", protect + cut("12")) + entry("PS90002", protect + cut("12")), 800, 4},
      {entry("PS90001", protect + cut("12")), 0, 2},    // written now
      {entry("PS90003", protect + cut("12")), 700, 2},
  };
  for (const Case& c : cases) {
    library(c.text);
    if (c.seconds) age(c.seconds);
    for (int i = 0; i < 2; i++) {
      run("delete SITES\nfind profile seqA\n");
      EXPECT_EQ(reported, "") << c.text;
      const std::vector<std::string> rows = sitesRows();
      EXPECT_EQ(rows == kNone ? 0u : rows.size(), c.rows) << c.text << ", scan " << i + 1;
      if (c.rows) {
        EXPECT_NE(rows[0].find(c.text.substr(c.text.find("AC   ") + 5, 7)), std::string::npos) << rows[0];
      }
    }
  }
}

TEST_F(PfscanTest, MaximalNumberStopsWithTheWarning) {
  sequences(">seqA\nWCHWAAAAAAAAWCHWAA\n");
  setLogical("l_warn", 1);
  library(entry("PS90001", std::string(kProtect) + kIdentity + cut("12")));
  run("find profile seqA 0.6 1\n");
  EXPECT_EQ(sitesRows(), std::vector<std::string>{"site|PS90001|Motif PS90001.|1|4|12.0"});
  EXPECT_NE(reported.find(" Warning> [130] maximal number of solutions exceeded. Increase mnSolutions and resubmit "
                          "the command\n"),
            std::string::npos)
      << reported;
  run("find profile seqA 0.6 0\n");
  EXPECT_EQ(reported, " Error> [1261] Maximal number of solutions should be at least 1\n");
  setInteger("mnSolutions", 0);
  run("find profile seqA\n");
  EXPECT_EQ(reported, " Error> [1261] Maximal number of solutions should be at least 1\n");
}

TEST_F(PfscanTest, ArgumentErrorsAndTheSequenceLimit) {
  setLogical("l_info", 1);
  library(entry("PS90001", std::string(kProtect) + kIdentity + cut("12")));
  run("find profile\n");
  EXPECT_EQ(reported, " Error> [1259] specify sequence to scan against prosite patterns\n");
  // Without a sequence argument, the first named sequence.
  sequences(">seqA\nWCHW\n>seqB\nAAAA\n");
  run("find profile mute\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sitesRows(), std::vector<std::string>{"site|PS90001|Motif PS90001.|1|4|12.0"});
  sequences(">big\n" + std::string(100001, 'A') + "\n>edge\n" + std::string(99996, 'A') + "WCHW\n");
  run("find profile big\n");
  EXPECT_NE(reported.find("100000"), std::string::npos) << reported;
  EXPECT_EQ(reported.find("] "), std::string::npos) << "no message number: " << reported;
  run("find profile edge mute\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sitesRows(), std::vector<std::string>{"site|PS90001|Motif PS90001.|99997|100000|12.0"});
}

TEST_F(PfscanTest, LibraryErrorsStopTheScanAndKeepTheRows) {
  sequences(">seqA\nAAAAWCHWAAAA\n");
  setLogical("l_info", 1);
  const std::string good = entry("PS90001", std::string(kProtect) + kIdentity + cut("12"));
  const std::string bad = "ID   BAD; MATRIX.\nAC   PS90009;\nDE   Bad.\nMA   /NOSUCH: X=1;\n//\n";
  EXPECT_EQ(scan(good + bad + entry("PS90002", std::string(kProtect) + kIdentity + cut("12"))),
            std::vector<std::string>{"site|PS90001|Motif PS90001.|5|8|12.0"});
  EXPECT_NE(printed.find("Profile format error, last record read: MA   /NOSUCH: X=1;"), std::string::npos) << printed;
  // A library of patterns only, and a missing one: nothing found.
  EXPECT_EQ(scan("ID   P; PATTERN.\nAC   PS00001;\nDE   P.\nPA   W-C.\n//\n"), kNone);
  EXPECT_EQ(printed, " Info> nothing has been found\n");
  setString("s_prositeDat", home + "/absent.dat");
  run("find profile seqA\n");
  EXPECT_NE(printed.find("Profile format error, last record read: "), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> nothing has been found\n"), std::string::npos) << printed;
  EXPECT_EQ(sitesRows(), kNone);
}

TEST_F(PfscanTest, PageScriptReadsOnlyTheEnginesOwnLibrary) {
  sequences(">seqA\nAAAAWCHWAAAA\n");
  const std::string text = entry("PS90001", std::string(kProtect) + kIdentity + cut("12"));
  library(text);
  const std::string vekhome = home + "/vekhome";
  ASSERT_EQ(system(("mkdir -p '" + vekhome + "'").c_str()), 0);
  setString("s_vekhome", vekhome);
  ASSERT_EQ(pageMakePrivateDir(), 1);
  // A library outside the installation directory is refused to a page
  // script, whether the file is there or not.
  for (const std::string& file : {home + "/p.dat", home + "/absent.dat"}) {
    setString("s_prositeDat", file);
    run("delete SITES\n");
    run("find profile seqA\n", CMFI_AUTO_STARTUP);
    EXPECT_NE(reported.find("[3251] " + file + ": a script from a web page cannot read this file"), std::string::npos)
        << reported;
    EXPECT_EQ(printed.find("Profile format error"), std::string::npos) << printed;
    EXPECT_EQ(sitesRows(), kNone) << file;
  }
  // The console reads it; a page script reads the one below s_vekhome.
  setString("s_prositeDat", home + "/p.dat");
  run("find profile seqA\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sitesRows(), std::vector<std::string>{"site|PS90001|Motif PS90001.|5|8|12.0"});
  run("delete SITES\n");
  testshell::writeFile(vekhome + "/prosite.dat", text);
  setString("s_prositeDat", vekhome + "/prosite.dat");
  run("find profile seqA\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sitesRows(), std::vector<std::string>{"site|PS90001|Motif PS90001.|5|8|12.0"});
  pageRemovePrivateDir();
}

TEST(PfscanNormal, FormulasAndTheirInverses) {
  S_PFNORM linear{pf::LINEAR, 1, 1, "", {1.9359, 0.02006056, 0, 0, 0}};
  S_PFNORM zscore{pf::GLE_ZSCORE, 1, 1, "", {2.0, 0.001, 0.5, 3.0, 0.25}};
  S_PFNORM zscave = zscore;
  zscave.function = pf::GLE_ZSCAVE;
  EXPECT_NEAR(pfnormal(&linear, 2210, 400, 0), 46.2698, 1e-4);
  EXPECT_EQ(std::ceil(pfraw(&linear, 8.5, 400, 0)), 328);  // the file's SCORE is 327
  const int n = 300;
  const double f = (1 - std::exp(n * 0.001 - 0.5)) * 2.0;
  EXPECT_NEAR(pfnormal(&zscore, 100, n, 0), (100 / f - 3.0) / 0.25, 1e-9);
  EXPECT_NEAR(pfnormal(&zscave, 100, n, -7), (107 / f - 3.0) / 0.25, 1e-9);
  for (const S_PFNORM* m : {&linear, &zscore, &zscave})
    for (double x : {-8.5, 0.0, 12.25})
      EXPECT_NEAR(pfnormal(m, pfraw(m, x, n, -7), n, -7), x, 1e-9) << m->function << " " << x;
}

// The expected rows: "entry accession first last raw normalised" lines.
std::vector<std::string> psScanRows() {
  std::ifstream in(testsource::sourceDir() + "/tests/engine/sequence/analysis/pfscan/seqdat_ps_scan.txt");
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string name, ac, from, to, raw, norm;
    f >> name >> ac >> from >> to >> raw >> norm;
    char score[32];
    std::snprintf(score, sizeof score, "%.1f", std::trunc(std::atof(norm.c_str()) * 10) / 10);
    rows.push_back(name + " " + ac + " " + from + " " + to + " " + score);
  }
  return rows;
}

TEST_F(PfscanTest, SeqDatAgainstPsScan) {
  ASSERT_EQ(access(kProsite, R_OK), 0) << kProsite << " is missing: install emboss-test";
  ASSERT_EQ(access(kSeqDat, R_OK), 0) << kSeqDat << " is missing: install emboss-test";
  const std::vector<std::string> expected = psScanRows();
  ASSERT_EQ(expected.size(), 15u);
  run((std::string("read sequence \"") + kSeqDat + "\"\n").c_str());
  ASSERT_EQ(sh->nSequences - sh->nSysSequences, 100);
  setString("s_prositeDat", kProsite);
  std::vector<std::string> got;
  for (int i = sh->nSysSequences; i < sh->nSequences; i++) {
    const std::string name = sh->vase[i].name;
    run(("find profile " + name + "\n").c_str());
    ASSERT_EQ(reported, "") << name;
    if (integer("i_out") == 0 || sitesRows() == kNone) continue;
    for (const std::string& row : sitesRows()) {
      std::vector<std::string> f;
      std::stringstream cells(row);
      for (std::string cell; std::getline(cells, cell, '|');) f.push_back(cell);
      ASSERT_EQ(f.size(), 6u);
      EXPECT_EQ(f[2], "G-protein coupled receptors family 1 profile.");
      got.push_back(name + " " + f[1] + " " + f[3] + " " + f[4] + " " + f[5]);
    }
    run("delete SITES\n");
  }
  EXPECT_EQ(got, expected);
}

}  // namespace pfscan_test
