// Tests of the generalized-profile library reader: the four profiles of
// prosite.dat (emboss-test) with PS50262's scores checked against the text
// of its MA records, small libraries written into the test's home for the
// blocks, defaults, lists, circular profiles, passed-over entries and
// record forms, and the format errors: limits of the record, values that
// are no numbers, a file cut inside its MA records, bad names and blocks.
#include "engine/sequence/analysis/pfprofile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/testshell.h"

namespace pfreader_test {

const char* const kProsite = "/usr/share/EMBOSS/test/data/prosite.dat";
constexpr int kUnit = 21;
constexpr int32_t kImp = pf::kImpossible;

// What reading a library to its end or first error gave.
struct Library {
  std::vector<S_PFPROF> profiles;
  int irc = 0;          // the last result code
  std::string printed;  // the reader's standard output
};

// The default scores of an insert position (I0, the letters, B0 .. DE).
std::vector<int32_t> defaultInsert() {
  std::vector<int32_t> s(pf::kInsertScores, 0);
  for (int k : {pf::BI, pf::BD, pf::BE, pf::MI, pf::MD, pf::IM, pf::ID, pf::IE, pf::DM, pf::DI, pf::DE}) s[k] = kImp;
  return s;
}

std::vector<int32_t> insertOf(const S_PFPROF& p, int k) {
  return std::vector<int32_t>(p.insertAt(k), p.insertAt(k) + pf::kInsertScores);
}
std::vector<int32_t> matchOf(const S_PFPROF& p, int k) {
  return std::vector<int32_t>(p.matchAt(k), p.matchAt(k) + pf::kMatchScores);
}

std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int k = 0; k < n; k++) r += s;
  return r;
}

// An entry of a MATRIX profile with the given MA records.
std::string entry(const std::string& ma, const std::string& id = "P") {
  return "ID   " + id + "; MATRIX.\nAC   PS9" + id + ";\nDE   the " + id + " profile.\n" + ma +
         "NR   /RELEASE=1;\n//\n";
}

class PfReaderTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
  }
  // Reads the library file path on the unit to its end or first error.
  Library readPath(const std::string& path, int unit = kUnit) {
    Library lib;
    PfUnitLock lock;
    S_PFPROF p;
    for (int n = 0; n < 100; n++) {
      reprf_(&unit, path.c_str(), &p, &lib.irc);
      if (lib.irc != 0) break;
      lib.profiles.push_back(p);
    }
    pfCloseUnit(unit);
    lib.printed = testshell::drain(out);
    return lib;
  }
  Library read(const std::string& text) {
    testshell::writeFile(home + "/lib.dat", text);
    return readPath(home + "/lib.dat");
  }
  // The one profile of text (a failure when there is not exactly one).
  S_PFPROF one(const std::string& ma) {
    Library lib = read(entry(ma));
    EXPECT_EQ(lib.irc, -1) << lib.printed;
    EXPECT_EQ(lib.profiles.size(), 1u) << ma;
    EXPECT_EQ(lib.printed, "");
    return lib.profiles.empty() ? S_PFPROF() : lib.profiles[0];
  }
};

// ---- the real library ----

// The MA records of the entry with the accession ac, from column 6, joined.
std::string maText(const std::string& ac) {
  FILE* f = std::fopen(kProsite, "r");
  std::string text, line;
  bool in = false;
  char buf[512];
  while (f && std::fgets(buf, sizeof buf, f)) {
    line = buf;
    if (line.compare(0, 2, "AC") == 0) in = line.find(ac) != std::string::npos;
    if (in && line.compare(0, 2, "MA") == 0) text += line.substr(5, line.find_last_not_of(" \n") - 4) + " ";
  }
  if (f) std::fclose(f);
  return text;
}

std::vector<int> numbers(const std::string& list) {
  std::vector<int> v;
  std::stringstream ss(list);
  std::string item;
  while (std::getline(ss, item, ',')) v.push_back(std::stoi(item));
  return v;
}

TEST_F(PfReaderTest, ReadsTheFourProfilesOfProsite) {
  ASSERT_EQ(access(kProsite, R_OK), 0) << kProsite << " is missing: install emboss-test";
  Library lib = readPath(kProsite);
  EXPECT_EQ(lib.irc, -1);
  EXPECT_EQ(lib.printed, "");
  ASSERT_EQ(lib.profiles.size(), 4u);
  const struct {
    const char *id, *ac;
    int length, n1, n2, score0;
    double r1, r2, nscore0;
  } want[] = {
      {"G_PROTEIN_RECEP_F1_2", "PS50262 ", 259, 6, 254, 327, 1.9359, 0.02006056, 8.5},
      {"G_PROTEIN_RECEP_F2_3", "PS50227 ", 81, 6, 76, 569, 1.0635, 0.01305269, 8.5},
      {"G_PROTEIN_RECEP_F2_4", "PS50261 ", 257, 6, 252, 645, 2.2048, 0.01286811, 10.5},
      {"G_PROTEIN_RECEP_F3_4", "PS50259 ", 265, 6, 260, 617, 0.7772, 0.01251611, 8.5},
  };
  for (size_t i = 0; i < 4; i++) {
    const S_PFPROF& p = lib.profiles[i];
    SCOPED_TRACE(want[i].id);
    EXPECT_STREQ(p.id, want[i].id);
    EXPECT_STREQ(p.ac, want[i].ac);
    EXPECT_STREQ(p.abc, "-ABCDEFGHIKLMNPQRSTVWYZ");
    EXPECT_EQ(p.nabc, 22);
    // LENGTH= of each entry is its number of /M: blocks.
    EXPECT_EQ(p.length, want[i].length);
    EXPECT_EQ(p.ins.size(), static_cast<size_t>(want[i].length + 1) * pf::kInsertScores);
    EXPECT_EQ(p.mat.size(), static_cast<size_t>(want[i].length + 1) * pf::kMatchScores);
    EXPECT_EQ(p.disjoint, pf::PROTECT);
    EXPECT_EQ(p.n1, want[i].n1);
    EXPECT_EQ(p.n2, want[i].n2);
    EXPECT_EQ(p.circular, 0);
    ASSERT_EQ(p.nnorm, 1);
    EXPECT_EQ(p.norm[0].function, pf::LINEAR);
    EXPECT_EQ(p.norm[0].mode, 1);
    EXPECT_EQ(p.norm[0].priority, 1);
    EXPECT_DOUBLE_EQ(p.norm[0].r[0], want[i].r1);
    EXPECT_DOUBLE_EQ(p.norm[0].r[1], want[i].r2);
    EXPECT_STREQ(p.norm[0].text, "-LogE");
    ASSERT_EQ(p.ncut, 2);
    EXPECT_EQ(p.cut[0].level, 0);
    EXPECT_EQ(p.cut[0].score, want[i].score0);
    ASSERT_EQ(p.cut[0].nscores, 1);
    EXPECT_DOUBLE_EQ(p.cut[0].nscore[0], want[i].nscore0);
    ASSERT_EQ(p.cut[0].nmodes, 1);
    EXPECT_EQ(p.cut[0].mode[0], 1);
    EXPECT_STREQ(p.cut[0].text, "!");
    EXPECT_EQ(p.cut[1].level, -1);
    EXPECT_DOUBLE_EQ(p.cut[1].nscore[0], 6.5);
    EXPECT_STREQ(p.cut[1].text, "?");
  }
  const S_PFPROF& p = lib.profiles[0];
  EXPECT_STREQ(p.de, "G-protein coupled receptors family 1 profile.");
  EXPECT_EQ(p.cut[1].score, 227);
  // Every /M: block's symbol, letter scores and deletion score as the text
  // gives them; M0 and D from the DEFAULT block where the block has none.
  std::string text = maText("PS50262");
  std::regex block("/M: (SY='(.)'; )?M=([-0-9,]+);( D=(-?[0-9]+);)?");
  int k = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), block); it != std::sregex_iterator(); ++it) {
    k++;
    ASSERT_LE(k, p.length);
    const std::smatch& m = *it;
    std::vector<int> scores = numbers(m[3]);
    ASSERT_EQ(scores.size(), 22u) << k;
    EXPECT_EQ(p.sym[static_cast<size_t>(k)], m[2].matched ? m[2].str()[0] : 'X') << k;
    std::vector<int32_t> want = matchOf(p, k);
    EXPECT_EQ(want[pf::M0], -10) << k;
    EXPECT_EQ(want[pf::D], m[5].matched ? std::stoi(m[5]) : -20) << k;
    for (int c = 0; c < 22; c++) EXPECT_EQ(want[c + 1], scores[static_cast<size_t>(c)]) << k << " " << c;
    for (int c = 23; c <= 26; c++) EXPECT_EQ(want[c], 0) << k;
  }
  EXPECT_EQ(k, p.length);
  // Insert positions: the DEFAULT block, the first /I: block, the block
  // after the first 14 matches, and the final one.
  std::vector<int32_t> dflt = defaultInsert();
  for (int c = 1; c <= 22; c++) dflt[c] = -20;
  dflt[pf::B1] = dflt[pf::E1] = -100;
  dflt[pf::MI] = dflt[pf::MD] = dflt[pf::IM] = dflt[pf::DM] = -105;
  dflt[pf::MM] = 1;
  std::vector<int32_t> first = dflt, fourteen = dflt, last = dflt;
  first[pf::B1] = 0;
  first[pf::BI] = first[pf::BD] = -105;
  for (int c = 1; c <= 22; c++) fourteen[c] = -4;
  fourteen[pf::MD] = -23;
  last[pf::E1] = 0;
  EXPECT_EQ(insertOf(p, 0), first);
  EXPECT_EQ(insertOf(p, 1), dflt);
  EXPECT_EQ(insertOf(p, 14), fourteen);
  EXPECT_EQ(insertOf(p, p.length), last);
  EXPECT_EQ(p.syi[0], '-');
}

// ---- small libraries ----

TEST_F(PfReaderTest, PassesOverPatternsAndEntriesWithoutProfile) {
  Library lib = read("CC   a comment line\nID   PAT; PATTERN.\nAC   PS00001;\nDE   a pattern.\nPA   C-x-C.\n//\n"
                     "ID   EMPTY; MATRIX.\nAC   PS00002;\nDE   no profile.\nCC   /MATRIX_TYPE=x;\n//\n" +
                     entry("MA   /M: M=1;\n", "REAL"));
  EXPECT_EQ(lib.irc, -1);
  EXPECT_EQ(lib.printed, "");
  ASSERT_EQ(lib.profiles.size(), 1u);
  EXPECT_STREQ(lib.profiles[0].id, "REAL");
  EXPECT_STREQ(lib.profiles[0].ac, "PS9REAL ");
  EXPECT_STREQ(lib.profiles[0].de, "the REAL profile.");
}

TEST_F(PfReaderTest, DefaultsOfAProfileOfOnlyMatchPositions) {
  S_PFPROF p = one("MA   /M: SY='C'; M=5;\nMA   /M: M=6;\nMA   /M: M=7;\n");
  EXPECT_EQ(p.length, 3);
  EXPECT_STREQ(p.abc, "-ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(p.nabc, 26);
  EXPECT_EQ(p.disjoint, pf::UNIQUE);
  EXPECT_EQ((std::vector<int>{p.circular, p.nnorm, p.ncut}), (std::vector<int>{0, 0, 0}));
  for (int k = 0; k < pf::kMaxBlocks; k++) {
    EXPECT_EQ(p.norm[k].mode, k + 1);
    EXPECT_EQ(p.norm[k].priority, k + 1);
  }
  // Insert positions 0 .. L with the default table and symbol.
  ASSERT_EQ(p.ins.size(), 4u * pf::kInsertScores);
  for (int k = 0; k <= 3; k++) {
    EXPECT_EQ(insertOf(p, k), defaultInsert()) << k;
    EXPECT_EQ(p.syi[static_cast<size_t>(k)], '-');
  }
  EXPECT_EQ(std::string(p.sym.begin() + 1, p.sym.end()), "CXX");
  for (int k = 1; k <= 3; k++) {
    std::vector<int32_t> want(pf::kMatchScores, 4 + k);
    want[pf::M0] = want[pf::D] = 0;
    EXPECT_EQ(matchOf(p, k), want) << k;
  }
}

TEST_F(PfReaderTest, ScoreLists) {
  const char* alphabet = "MA   /GENERAL_SPEC: ALPHABET='ACDEFGHIKLMNPQRSTVWY';\nMA   /DEFAULT: M=-1; I=-2;\n";
  const struct {
    const char* ma;
    std::vector<int32_t> match;   // letters 1 .. 26 of match 1
    std::vector<int32_t> insert;  // letters 1 .. 26 of insert 0
  } cases[] = {
      // Letters 1 to 3, the others at their defaults, 21 .. 26 beyond the alphabet.
      {"MA   /M: M=1,2,3;\n", {1, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0},
       std::vector<int32_t>(20, -2)},
      // One value: every letter of the alphabet.
      {"MA   /M: M=-5;\n", std::vector<int32_t>(20, -5), std::vector<int32_t>(20, -2)},
      {"MA   /I: I=*;\nMA   /M: M=,*,7;\n", {0, kImp, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
       std::vector<int32_t>(20, kImp)},
      // Below the impossible score: raised to it.
      {"MA   /I: I=-2000000000;\nMA   /M: M=-536870913;\n", std::vector<int32_t>(20, kImp),
       std::vector<int32_t>(20, kImp)},
      // A list split over two MA records is one value.
      {"MA   /M: M=1, 2,\nMA   3 , 4;\n", {1, 2, 3, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
       std::vector<int32_t>(20, -2)},
      {"MA   /M: M=11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,\nCC   between\nMA        29,30;\n",
       {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}, std::vector<int32_t>(20, -2)},
  };
  for (const auto& c : cases) {
    S_PFPROF p = one(std::string(alphabet) + c.ma);
    ASSERT_EQ(p.length, 1) << c.ma;
    EXPECT_EQ(p.nabc, 20);
    std::vector<int32_t> match = c.match, insert = c.insert;
    match.resize(26, 0);
    insert.resize(26, 0);
    EXPECT_EQ(std::vector<int32_t>(p.matchAt(1) + 1, p.matchAt(1) + 27), match) << c.ma;
    EXPECT_EQ(std::vector<int32_t>(p.insertAt(0) + 1, p.insertAt(0) + 27), insert) << c.ma;
  }
}

TEST_F(PfReaderTest, BlocksAndTheirParameters) {
  S_PFPROF p = one(
      "MA   /GENERAL_SPEC: ALPHABET='ACGT'; LENGTH=2; TOPOLOGY=LINEAR; COLOR=red;\n"
      "MA   /DISJOINT: DEFINITION=PROTECT; N1=1; N2=2;\n"
      "MA   /NORMALIZATION: FUNCTION=GRIBSKOV; R1=1.5; R2=-2.5E-3; R3=7; R4=.5; R5=1D2; TEXT='Z score';\n"
      "MA   /NORMALIZATION: MODE=4; PRIORITY=9; FUNCTION=GLE_ZSCAVE;\n"
      "MA   /NORMALIZATION:\n"
      "MA   /CUT_OFF: LEVEL=1; SCORE=-12; N_SCORE=8.57,-3,; MODE=2,4,1; TEXT='strong';\n"
      "MA   /CUT_OFF: SCORE=5;\n"
      "MA   /DEFAULT: SY_I='i'; SY_M='m'; M0=-3; D=-9; I0=-4; B0=1; B1=2; E0=3; E1=4; BM=5; BI=6; BD=7; BE=8;\n"
      "MA   /DEFAULT: MM=9; MI=10; MD=11; ME=12; IM=13; II=14; ID=15; IE=16; DM=17; DI=18; DD=19; DE=20;\n"
      "MA   /M: SY='G'; M=1,2,3,4; D=-1;\n"
      "MA   /M:\n"
      "MA   /I: SY='x'; I=5,6; MD=*;\n");
  EXPECT_STREQ(p.abc, "-ACGT");
  EXPECT_EQ(p.nabc, 4);
  EXPECT_EQ(p.disjoint, pf::PROTECT);
  EXPECT_EQ(p.n1, 1);
  EXPECT_EQ(p.n2, 2);
  ASSERT_EQ(p.nnorm, 3);
  EXPECT_EQ(p.norm[0].function, pf::GLE_ZSCORE);
  EXPECT_EQ((std::vector<double>(p.norm[0].r, p.norm[0].r + 5)), (std::vector<double>{1.5, -2.5e-3, 7, 0.5, 100}));
  EXPECT_STREQ(p.norm[0].text, "Z score");
  EXPECT_EQ((std::vector<int>{p.norm[0].mode, p.norm[0].priority}), (std::vector<int>{1, 1}));
  EXPECT_EQ(p.norm[1].function, pf::GLE_ZSCAVE);
  EXPECT_EQ((std::vector<int>{p.norm[1].mode, p.norm[1].priority}), (std::vector<int>{4, 9}));
  // A block without FUNCTION names none; its mode is its index.
  EXPECT_EQ(p.norm[2].function, 0);
  EXPECT_EQ(p.norm[2].mode, 3);
  ASSERT_EQ(p.ncut, 2);
  EXPECT_EQ(p.cut[0].level, 1);
  EXPECT_EQ(p.cut[0].score, -12);
  EXPECT_EQ((std::vector<double>(p.cut[0].nscore, p.cut[0].nscore + p.cut[0].nscores)),
            (std::vector<double>{8.57, -3, 0}));
  EXPECT_EQ((std::vector<int>(p.cut[0].mode, p.cut[0].mode + p.cut[0].nmodes)), (std::vector<int>{2, 4, 1}));
  EXPECT_STREQ(p.cut[0].text, "strong");
  EXPECT_EQ(p.cut[1].level, 0);
  EXPECT_EQ(p.cut[1].score, 5);
  EXPECT_EQ(p.cut[1].nscores, 0);
  EXPECT_STREQ(p.cut[1].text, "");
  // The DEFAULT block's scores go to the positions made after it.
  ASSERT_EQ(p.length, 2);
  std::vector<int32_t> ins(pf::kInsertScores, 0);
  ins[pf::I0] = -4;
  for (int k = pf::B0; k <= pf::DE; k++) ins[k] = k - pf::B0 + 1;
  EXPECT_EQ(insertOf(p, 0), ins);
  EXPECT_EQ(insertOf(p, 1), ins);
  ins[1] = 5;
  ins[2] = 6;
  ins[pf::MD] = kImp;
  EXPECT_EQ(insertOf(p, 2), ins);
  EXPECT_EQ(std::string(p.syi.begin(), p.syi.end()), "iix");
  EXPECT_EQ(std::string(p.sym.begin() + 1, p.sym.end()), "Gm");
  EXPECT_EQ(matchOf(p, 1)[pf::M0], -3);
  EXPECT_EQ((std::vector<int32_t>(p.matchAt(1) + 1, p.matchAt(1) + 6)), (std::vector<int32_t>{1, 2, 3, 4, 0}));
  EXPECT_EQ(matchOf(p, 1)[pf::D], -1);
  EXPECT_EQ(matchOf(p, 2)[pf::D], -9);
}

TEST_F(PfReaderTest, InsertAndMatchPositionsInAnyOrder) {
  // Two insert blocks in a row have a default match position between them;
  // two match blocks a default insert position.
  S_PFPROF p = one("MA   /I: I0=1;\nMA   /I: I0=2;\nMA   /M: M0=3;\nMA   /M: M0=4;\nMA   /I: I0=5;\n");
  ASSERT_EQ(p.length, 3);
  std::vector<int32_t> i0;
  for (int k = 0; k <= 3; k++) i0.push_back(p.insertAt(k)[pf::I0]);
  EXPECT_EQ(i0, (std::vector<int32_t>{1, 2, 0, 5}));
  EXPECT_EQ((std::vector<int32_t>{p.matchAt(1)[0], p.matchAt(2)[0], p.matchAt(3)[0]}), (std::vector<int32_t>{0, 3, 4}));
}

TEST_F(PfReaderTest, CircularProfilesShareTheirEndInsertPositions) {
  const struct {
    const char* ma;
    int length;
    int32_t first, last;
    char sy;
  } cases[] = {
      // The last block is an insert position: its scores are also position 0.
      {"MA   /GENERAL_SPEC: TOPOLOGY=CIRCULAR;\nMA   /I: I0=1;\nMA   /M:\nMA   /M:\nMA   /I: SY='e'; I0=2;\n", 2, 2, 2, 'e'},
      // Otherwise position 0 is copied to the end.
      {"MA   /GENERAL_SPEC: TOPOLOGY=CIRCULAR;\nMA   /I: SY='s'; I0=1;\nMA   /M:\nMA   /I: I0=3;\nMA   /M:\n", 2, 1, 1, 's'},
      {"MA   /GENERAL_SPEC: TOPOLOGY=CIRCULAR;\nMA   /M:\n", 1, 0, 0, '-'},
      {"MA   /GENERAL_SPEC: TOPOLOGY=CIRCULAR;\n", 0, 0, 0, '-'},
  };
  for (const auto& c : cases) {
    S_PFPROF p = one(c.ma);
    EXPECT_EQ(p.circular, 1) << c.ma;
    ASSERT_EQ(p.length, c.length) << c.ma;
    ASSERT_EQ(p.ins.size(), static_cast<size_t>(c.length + 1) * pf::kInsertScores) << c.ma;
    EXPECT_EQ(p.insertAt(0)[pf::I0], c.first) << c.ma;
    EXPECT_EQ(p.insertAt(c.length)[pf::I0], c.last) << c.ma;
    EXPECT_EQ(insertOf(p, 0), insertOf(p, c.length)) << c.ma;
    EXPECT_EQ(p.syi.front(), c.sy);
    EXPECT_EQ(p.syi.back(), c.sy);
  }
  // Linear: the last insert position is the default one when none closes.
  S_PFPROF p = one("MA   /I: I0=1;\nMA   /M:\n");
  EXPECT_EQ(insertOf(p, 1), defaultInsert());
}

TEST_F(PfReaderTest, RecordForms) {
  std::string longMa = "MA   /M: M=1;";
  longMa += std::string(132 - longMa.size(), ' ') + "D=7;\n";
  const struct {
    std::string text;
    int32_t m1, d;
  } cases[] = {
      // Carriage returns at the ends of the records.
      {"ID   P; MATRIX.\r\nAC   PS1;\r\nDE   d\r\nMA   /M: M=3;\r\nMA   /M: D=4;\r\n//\r\n", 3, 0},
      // Beyond column 132 a record is cut.
      {"ID   P; MATRIX.\nAC   PS1;\nDE   d\n" + longMa + "//\n", 1, 0},
      // The last record without its newline.
      {"ID   P; MATRIX.\nAC   PS1;\nDE   d\nMA   /M: M=2;\nMA   /M: D=5;\n//", 2, 0},
      // Tabs and points separate parameters.
      {"ID   P; MATRIX.\nAC   PS1;\nDE   d\nMA   /M:\tM=6;.\tD=-8;\n//\n", 6, -8},
  };
  for (const auto& c : cases) {
    Library lib = read(c.text);
    EXPECT_EQ(lib.irc, -1) << lib.printed;
    ASSERT_EQ(lib.profiles.size(), 1u) << c.text;
    const S_PFPROF& p = lib.profiles[0];
    EXPECT_STREQ(p.id, "P");
    EXPECT_STREQ(p.ac, "PS1 ");
    EXPECT_STREQ(p.de, "d");
    EXPECT_EQ(p.matchAt(1)[1], c.m1) << c.text;
    EXPECT_EQ(p.matchAt(1)[pf::D], c.d) << c.text;
  }
}

TEST_F(PfReaderTest, LimitsOfTheRecord) {
  std::string ma;
  for (int k = 0; k < pf::kMaxLength; k++) ma += "MA   /M: M=1;\n";
  std::string norms, cuts;
  for (int k = 0; k < pf::kMaxBlocks; k++) {
    norms += "MA   /NORMALIZATION: FUNCTION=LINEAR;\n";
    cuts += "MA   /CUT_OFF: SCORE=1; N_SCORE=1,2,3,4,5,6,7,8; MODE=1,2,3,4,5,6,7,8;\n";
  }
  S_PFPROF p = one("MA   /GENERAL_SPEC: ALPHABET='ABCDEFGHIJKLMNOPQRSTUVWXYZ';\n" + norms + cuts + ma);
  EXPECT_EQ(p.length, pf::kMaxLength);
  EXPECT_EQ(p.nabc, 26);
  EXPECT_EQ(p.nnorm, 8);
  EXPECT_EQ(p.ncut, 8);
  EXPECT_EQ(p.cut[7].nscores, 8);
  EXPECT_EQ(p.cut[7].nmodes, 8);
  // One more of each is a format error.
  const struct {
    std::string ma, record;
  } over[] = {
      {ma + "MA   /M: M=2;\n", "MA   /M: M=2;"},
      {"MA   /GENERAL_SPEC: ALPHABET='ABCDEFGHIJKLMNOPQRSTUVWXYZa';\n", "MA   /GENERAL_SPEC: ALPHABET='ABCDEFGHIJKLMNOPQRSTUVWXYZa';"},
      {norms + "MA   /NORMALIZATION: MODE=9;\n", "MA   /NORMALIZATION: MODE=9;"},
      {cuts + "MA   /CUT_OFF: SCORE=9;\n", "MA   /CUT_OFF: SCORE=9;"},
      {"MA   /CUT_OFF: N_SCORE=1,2,3,4,5,6,7,8,9;\n", "MA   /CUT_OFF: N_SCORE=1,2,3,4,5,6,7,8,9;"},
      {"MA   /CUT_OFF: MODE=1,2,3,4,5,6,7,8,9;\n", "MA   /CUT_OFF: MODE=1,2,3,4,5,6,7,8,9;"},
      {"MA   /GENERAL_SPEC: ALPHABET='ACGT';\nMA   /M: M=1,2,3,4,5;\n", "MA   /M: M=1,2,3,4,5;"},
      // A value longer than its text buffer.
      {"MA   /M: M=\n" + repeat("MA   " + std::string(120, '1') + "\n", 10) + "MA   ;\n", "MA   " + std::string(120, '1')},
  };
  for (const auto& c : over) {
    Library lib = read(entry(c.ma) + entry("MA   /M: M=1;\n", "NEXT"));
    EXPECT_EQ(lib.irc, 1) << c.record;
    EXPECT_TRUE(lib.profiles.empty());
    EXPECT_EQ(lib.printed, "Profile format error, last record read: " + c.record + "\n");
  }
}

TEST_F(PfReaderTest, FormatErrors) {
  // Each case is followed by a good entry, which is not reached, unless it
  // is a file cut short.
  const struct {
    std::string text, record;
    int irc;
    bool cut;
  } cases[] = {
      {entry("MA   /M: M=1,x,3;\n"), "MA   /M: M=1,x,3;", 1, false},
      {entry("MA   /M: M=3000000000;\n"), "MA   /M: M=3000000000;", 1, false},
      // Scores above the largest a sum over a long path keeps in 32 bits.
      {entry("MA   /M: M=8192;\n"), "MA   /M: M=8192;", 1, false},
      {entry("MA   /I: MM=2000000000;\n"), "MA   /I: MM=2000000000;", 1, false},
      {entry("MA   /M: D=--1;\n"), "MA   /M: D=--1;", 1, false},
      {entry("MA   /NORMALIZATION: R1=1.2.3;\n"), "MA   /NORMALIZATION: R1=1.2.3;", 1, false},
      {entry("MA   /NORMALIZATION: R2=1e999;\n"), "MA   /NORMALIZATION: R2=1e999;", 1, false},
      {entry("MA   /CUT_OFF: SCORE=12a;\n"), "MA   /CUT_OFF: SCORE=12a;", 1, false},
      {entry("MA   /CUT_OFF: N_SCORE=8.5,x;\n"), "MA   /CUT_OFF: N_SCORE=8.5,x;", 1, false},
      {entry("MA   /GENERAL_SPEC: LENGTH=long;\n"), "MA   /GENERAL_SPEC: LENGTH=long;", 1, false},
      {entry("MA   /M: M=1;\nMA   /FOO: X=1;\n"), "MA   /FOO: X=1;", 1, false},
      {entry("MA   /M SY='A';\n"), "MA   /M SY='A';", 1, false},
      {entry("MA   /M: Q=1;\n"), "MA   /M: Q=1;", 1, false},
      {entry("MA   /I: M=1;\n"), "MA   /I: M=1;", 1, false},
      {entry("MA   /DEFAULT: SY=1;\n"), "MA   /DEFAULT: SY=1;", 1, false},
      {entry("MA   M=1;\n"), "MA   M=1;", 1, false},
      {entry("MA   /NORMALIZATION: FUNCTION=CUBIC;\n"), "MA   /NORMALIZATION: FUNCTION=CUBIC;", 1, false},
      {entry("MA   /DISJOINT: DEFINITION=BOTH;\n"), "MA   /DISJOINT: DEFINITION=BOTH;", 1, false},
      // A protected region outside the profile.
      {entry("MA   /DISJOINT: DEFINITION=PROTECT; N1=0; N2=1;\nMA   /M:\n"), "NR   /RELEASE=1;", 1, false},
      {entry("MA   /DISJOINT: DEFINITION=PROTECT; N1=1; N2=3;\nMA   /M:\nMA   /M:\n"), "NR   /RELEASE=1;", 1, false},
      // A file cut inside its MA records, also inside a value.
      {"ID   P; MATRIX.\nAC   PS1;\nDE   d\nMA   /M: M=1;\nMA   /M: M=2;\n", "MA   /M: M=2;", 1, true},
      {"ID   P; MATRIX.\nAC   PS1;\nDE   d\nMA   /M: M=1,\n", "MA   /M: M=1,", 1, true},
      {"ID   P; MATRIX.\nAC   PS1;\nDE   d\nMA   /M: M=1;\nMA   /I:\n", "MA   /I:", 1, true},
      // "//" before the AC or DE record; the end of the file there.
      {"ID   P; MATRIX.\nDE   d\n//\n", "//", 1, false},
      {"ID   P; MATRIX.\nAC   PS1;\nMA   /M: M=1;\n//\n", "//", 1, false},
      {"ID   P; MATRIX.\nAC   PS1;\n", "AC   PS1;", -1, true},
  };
  for (const auto& c : cases) {
    Library lib = read(c.cut ? c.text : c.text + entry("MA   /M: M=1;\n", "NEXT"));
    EXPECT_EQ(lib.irc, c.irc) << c.text;
    EXPECT_TRUE(lib.profiles.empty()) << c.text;
    EXPECT_EQ(lib.printed, "Profile format error, last record read: " + c.record + "\n") << c.text;
  }
  // A GENERAL_SPEC, DISJOINT, NORMALIZATION or CUT_OFF name of its own is
  // passed over.
  S_PFPROF p = one("MA   /GENERAL_SPEC: X=1; /DISJOINT: Y=q; /NORMALIZATION: Z=3; /CUT_OFF: W=*;\nMA   /M:\n");
  EXPECT_EQ(p.length, 1);
  EXPECT_EQ(one("MA   /M: M=8191;\n").matchAt(1)[1], pf::kMaxScore);
}

TEST_F(PfReaderTest, LibrariesThatCannotBeOpened) {
  const struct {
    std::string path;
    int unit;
  } cases[] = {
      {"missing.dat", kUnit},
      // Longer than the runtime's name buffer.
      {std::string(300, 'n'), kUnit},
      {"", kUnit},
      // Units outside the runtime's table and the preconnected ones.
      {"lib.dat", 100},
      {"lib.dat", -1},
      {"lib.dat", 6},
      {"lib.dat", 5},
  };
  testshell::writeFile(home + "/lib.dat", entry("MA   /M: M=1;\n"));
  for (const auto& c : cases) {
    Library lib = readPath(c.path, c.unit);
    EXPECT_EQ(lib.irc, 1) << c.path.size() << " " << c.unit;
    EXPECT_EQ(lib.printed, "Profile format error, last record read: \n");
  }
  // No unit was opened on a file of the runtime's own naming.
  EXPECT_NE(access((home + "/fort.21").c_str(), F_OK), 0);
}

TEST_F(PfReaderTest, AnOpenUnitGoesOnAndAClosedOneStartsOver) {
  testshell::writeFile(home + "/lib.dat", entry("MA   /M: M=1;\n", "A") + entry("MA   /M: M=2;\n", "B"));
  PfUnitLock lock;
  int unit = kUnit, irc = 0;
  S_PFPROF p;
  std::vector<std::string> ids;
  for (int k = 0; k < 2; k++) {
    reprf_(&unit, "lib.dat", &p, &irc);
    ids.push_back(irc == 0 ? p.id : "irc " + std::to_string(irc));
  }
  pfCloseUnit(unit);
  reprf_(&unit, "lib.dat", &p, &irc);
  ids.push_back(irc == 0 ? p.id : "irc " + std::to_string(irc));
  pfCloseUnit(unit);
  EXPECT_EQ(ids, (std::vector<std::string>{"A", "B", "A"}));
}

TEST_F(PfReaderTest, StandardInput) {
  testshell::writeFile(home + "/lib.dat", entry("MA   /M: M=4;\n", "IN"));
  int saved = dup(0), fd = open((home + "/lib.dat").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(dup2(fd, 0), 0);
  close(fd);
  Library lib = readPath("-", 5);
  dup2(saved, 0);
  close(saved);
  std::clearerr(stdin);
  EXPECT_EQ(lib.irc, -1) << lib.printed;
  ASSERT_EQ(lib.profiles.size(), 1u);
  EXPECT_STREQ(lib.profiles[0].id, "IN");
  EXPECT_EQ(lib.profiles[0].matchAt(1)[1], 4);
}

// ---- list helpers ----

TEST(PfLists, IntegerLists) {
  const struct {
    const char* text;
    int rc;
    std::vector<int32_t> values;
  } cases[] = {
      {"1,-2, +3 ", 0, {1, -2, 3}},
      {"", 0, {0}},
      {" ", 0, {0}},
      {",,", 0, {0, 0, 0}},
      {"*,x*,-*", 0, {kImp, kImp, kImp}},
      {"2147483647,-2147483648", 0, {2147483647, INT32_MIN}},
      {"2147483648", 1, {}},
      {"1 2", 1, {}},
      {"-", 1, {}},
      {"1,2,3,4", 1, {}},  // more than the room of three
  };
  for (const auto& c : cases) {
    int32_t vals[3] = {99, 99, 99};
    int n = -1;
    int rc = pints_(&n, vals, 3, c.text, kImp, static_cast<int>(std::strlen(c.text)));
    EXPECT_EQ(rc, c.rc) << c.text;
    if (rc == 0) {
      EXPECT_EQ(std::vector<int32_t>(vals, vals + n), c.values) << c.text;
    }
  }
  EXPECT_EQ(lblnk_("ab c  ", 6), 4);
  EXPECT_EQ(lblnk_("   ", 3), 0);
}

}  // namespace pfreader_test
