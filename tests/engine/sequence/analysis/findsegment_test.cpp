// Tests of find segment on haemoglobin (2hhb of emboss-test) read as the
// objects h1 and h2 with their segment traces: the listing under the
// header and s_out, the move of the second object with the trace points
// of all its molecules, a bank of three proteins written in the segment
// file format, the fast scan's found lines and its score on synthetic
// traces, the runs kept per diagonal, the errors, the full store, and on a
// pseudo-terminal the wide layout, the progress line and s_out when the
// listing is stopped at the pager.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/read/rdsegment.h"
#include "engine/objects/model/objtree.h"
#include "engine/sequence/analysis/findsegment.h"
#include "engine/sequence/analysis/solutions.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/lexline.h"
#include "tests/engine/sequence/analysis/hbpair.h"
#include "tests/engine/testscript.h"

namespace findsegment_test {

const char kHint[] = "Hint> Your window is a bit narrow to see all the information\n";
const char kHeader[] =
    "___#_Nre_rmsd__pattern selection____________solution selection________Nseg_segments____";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The lines of text that begin with prefix.
std::vector<std::string> linesWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines(text))
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  return out;
}

// The listing lines "%4d> ..." as s_out writes them, "%4d  ...".
std::vector<std::string> asSout(const std::vector<std::string>& listed) {
  std::vector<std::string> out;
  for (std::string l : listed) {
    if (l.size() > 4 && l[4] == '>') l[4] = ' ';
    out.push_back(l);
  }
  return out;
}

std::vector<std::string> listed(const std::string& printed) {
  std::vector<std::string> out;
  for (const std::string& l : lines(printed))
    if (l.size() > 5 && l[4] == '>' && l[5] == ' ' && l[3] >= '0' && l[3] <= '9') out.push_back(l);
  return out;
}

// A pseudo-terminal of the given size for the shell's output channel.
struct Terminal {
  int master = -1;
  FILE* fp = nullptr;
  bool open(int rows, int columns) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) || unlockpt(master)) return false;
    int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) return false;
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ioctl(slave, TIOCSWINSZ, &ws);
    fp = fdopen(slave, "w");
    fcntl(master, F_SETFL, O_NONBLOCK);
    return fp != nullptr;
  }
  // What arrived; line ends come back as "\n", lone carriage returns stay.
  std::string take() {
    std::string text;
    if (fp) std::fflush(fp);
    char buffer[4096];
    for (int idle = 0; idle < 20;) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<size_t>(n));
        idle = 0;
      } else {
        usleep(2000);
        idle++;
      }
    }
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
  }
  ~Terminal() {
    if (fp) std::fclose(fp);
    if (master >= 0) close(master);
  }
};

class FindSegmentTest : public hbpair::HaemoglobinPairTest {
protected:
  void SetUp() override {
    HaemoglobinPairTest::SetUp();
    if (HasFatalFailure()) return;
    run("assign sstructure segment a_h1.\nassign sstructure segment a_h2.\n");
    ASSERT_NE(molecule("h1", "a"), nullptr);
    ASSERT_NE(molecule("h2", "b"), nullptr);
    ASSERT_NE(molecule("h1", "a")->segments, nullptr) << reported;
  }
  std::string sOut() { return settingText("s_out"); }
  // Runs the find segment command line directly (for the terminal tests,
  // whose output does not go through the test's channel).
  int findDirect(const std::string& args) {
    int r = -1;
    testing::internal::CaptureStderr();
    if (lexline::lexLine("find segment " + args) && gecmop(cm_segment)) r = vkFindSegment();
    sh->command = nullptr;
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    return r;
  }
};

// A bank line of the segment file format for the trace of ml: the codes,
// residues from the lengths (mode 1), every step 1 and the points.
std::string bankLine(const std::string& name, const std::string& description, const S_ML* ml) {
  const S_VE* t = ml->segments;
  std::string head = name + " " + description;
  head.resize(56, ' ');
  std::string codes, numbers = " 1 " + std::to_string(t[0].re->number);
  int n = 0;
  for (const S_VE* e = t + 1; e->code; e++, n++) {
    codes += e->code;
    numbers += " " + std::to_string(e->length);
  }
  numbers += " -1";
  char point[64];
  for (int i = 0; i <= n; i++) {
    std::snprintf(point, sizeof point, " %.3f %.3f %.3f", t[i].p[0], t[i].p[1], t[i].p[2]);
    numbers += point;
  }
  return head + codes + numbers + "\n";
}

// Replaces the trace of ml by entries at the points given (entry 0 first),
// 10 residues each with the codes given, entry i naming residue 10 i
// (entry 0 the first residue), and the end entry.
void syntheticTrace(S_ML* ml, const std::vector<std::vector<float>>& points, const std::string& codes) {
  const int n = static_cast<int>(codes.size());
  S_VE* t = static_cast<S_VE*>(std::calloc(static_cast<size_t>(n) + 2, sizeof(S_VE)));
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(points.size(), codes.size() + 1);
  for (int i = 0; i <= n; i++) {
    for (int k = 0; k < 3; k++) t[i].p[k] = points[static_cast<size_t>(i)][static_cast<size_t>(k)];
    t[i].length = 10;
    t[i].code = i ? codes[static_cast<size_t>(i - 1)] : '_';
    for (S_RE* re = ml->firstRes; re; re = re->next)
      if (re->number == (i ? 10 * i : 1)) t[i].re = re;
    ASSERT_NE(t[i].re, nullptr) << i;
  }
  t[0].length = static_cast<int16_t>(n + 2);
  std::free(ml->segments);
  ml->segments = t;
}

TEST_F(FindSegmentTest, TwoMoleculesListFillAndMove) {
  S_ML* a = molecule("h1", "a");
  S_ML* b = molecule("h2", "b");
  // The chains lie apart in the crystal before the move.
  const float before = b->segments[1].p[0] - a->segments[1].p[0];
  run("find segment a_h1.a a_h2.b\n");
  EXPECT_EQ(reported, "");
  const std::vector<std::string> out = lines(printed);
  ASSERT_GE(out.size(), 3u) << printed;
  EXPECT_EQ(out[0] + "\n", kHint);
  // The header is cut at the terminal's 80 columns - 1.
  EXPECT_EQ(out[1], std::string(kHeader).substr(0, 79));
  const std::vector<std::string> list = listed(printed);
  ASSERT_FALSE(list.empty()) << printed;
  EXPECT_EQ(list[0].substr(0, 6), "   1> ");
  EXPECT_NE(list[0].find("a_h1.a/"), std::string::npos) << list[0];
  EXPECT_NE(list[0].find("a_h2.b/"), std::string::npos) << list[0];
  EXPECT_EQ(lines(sOut()), asSout(list));

  // Solution 0 moved h2 so that the matched segment points of b lie on a's.
  const S_VESTORE* st = solutionStore();
  ASSERT_GT(st->count, 0);
  const S_VESV& s = st->sv[0];
  double sum = 0;
  for (int i = 0; i <= s.length; i++)
    for (int k = 0; k < 3; k++) {
      const double d = a->segments[s.start1 + i].p[k] - b->segments[s.start2 + i].p[k];
      sum += d * d;
    }
  EXPECT_LT(std::sqrt(sum / (s.length + 1)), 4.0);
  EXPECT_GT(std::fabs(before), 0.0f);
  // The trace points of every molecule of h2 moved with its atoms: traces
  // built again from the moved atoms give the same points.
  auto points = [] {
    std::vector<float> v;
    for (S_ML* ml = molecule("h2", "a")->ob->firstMol; ml; ml = ml->next)
      for (const S_VE* e = ml->segments; e && (e == ml->segments || e->code); e++)
        v.insert(v.end(), e->p, e->p + 3);
    return v;
  };
  const std::vector<float> moved = points();
  run("assign sstructure segment a_h2.\n");
  const std::vector<float> rebuilt = points();
  ASSERT_EQ(rebuilt.size(), moved.size());
  ASSERT_GT(moved.size(), 3u * 40);
  for (size_t i = 0; i < moved.size(); i++) EXPECT_NEAR(rebuilt[i], moved[i], 2e-3) << i;
}

TEST_F(FindSegmentTest, Errors) {
  struct {
    const char* command;
    const char* error;
  } cases[] = {
      {"find segment\n",
       "[1238] Syntax:  find segment a_mol1 [a_mol2] [r_maxRMSD] [i_(minNumberOfAlignedResidues [i_accuracyParam]]"},
      {"find segment a_h1.a a_h1.zz\n", "[1239] empty selection"},
      {"find segment a_h1.a/1000:2000\n", "[1239] empty selection"},
      {"find segment a_h3.\n", "[1240] apply \"assign sstructure segment\"  to the 1st molecule"},
      {"find segment a_h1.a a_h3.\n", "[1241] apply  \"assign sstructure segment\"  to the 2nd mol."},
      {"find segment a_h1.a\n", "[1242] segment _bank_ is not loaded"},
  };
  testshell::writeFile(home + "/h3.pdb", testshell::readFile(hbpair::kHaemoglobin));
  run("read pdb \"h3.pdb\" mute\n");
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.error), std::string::npos) << c.command << reported;
    EXPECT_EQ(linesWith(printed, "   1> ").size(), 0u) << c.command;
  }
}

TEST_F(FindSegmentTest, OneToOneWarning) {
  setLogical("l_warn", 1);
  run("find segment a_h1.a,b a_h2.b 4.0 60\n");
  EXPECT_NE(reported.find(" Warning> [125] vkSegmentFind is currently working in 1-to-1 molecule mode only"),
            std::string::npos)
      << reported;
  run("find segment a_h1.a a_h2.b 4.0 60\n");
  EXPECT_EQ(reported.find("[125]"), std::string::npos) << reported;
}

TEST_F(FindSegmentTest, BankOfThreeProteins) {
  // p1 is chain b, p2 and p3 copies of chain a.
  const std::string bank = bankLine("p1", "beta chain", molecule("h1", "b")) +
                           bankLine("p2", "alpha chain", molecule("h1", "a")) +
                           bankLine("p3", "alpha again", molecule("h1", "a"));
  testshell::writeFile(home + "/three.seg", bank);
  run("read segment \"three.seg\"\n");
  ASSERT_NE(sh->veba, nullptr) << reported;
  ASSERT_EQ(sh->veba->count, 3) << reported;

  run("find segment a_h1.a heavy\n");
  const std::vector<std::string> found = linesWith(printed, " found> ");
  for (const char* p : {"\tp1/", "\tp2/", "\tp3/"}) {
    bool seen = false;
    for (const std::string& l : found) seen = seen || l.find(p) != std::string::npos;
    EXPECT_TRUE(seen) << p << "\n" << printed;
  }
  // The fast scan lists nothing and leaves s_out alone.
  EXPECT_TRUE(listed(printed).empty()) << printed;

  run("find segment a_h1.a\n");
  EXPECT_EQ(reported, "");
  const std::vector<std::string> list = listed(printed);
  ASSERT_FALSE(list.empty()) << printed;
  for (const char* p : {" a_p1/", " a_p2/", " a_p3/"}) {
    bool seen = false;
    for (const std::string& l : list) seen = seen || l.find(p) != std::string::npos;
    EXPECT_TRUE(seen) << p << "\n" << printed;
  }
  // The whole chain matches itself in p2 and p3 with the bank residue range.
  EXPECT_NE(list[0].find("141 0.000 a_h1.a/1:141"), std::string::npos) << list[0];
  EXPECT_NE(list[0].find("/1:141"), std::string::npos) << list[0];
  EXPECT_EQ(lines(sOut()), asSout(list));
  const S_VESTORE* st = solutionStore();
  EXPECT_EQ(st->count, static_cast<int>(list.size()));

  // A weight of the first protein that skips past the bank ends the bank
  // there: only p1 is compared.
  sh->veba->ve[0].length = 30000;
  run("find segment a_h1.a heavy\n");
  EXPECT_FALSE(linesWith(printed, " found> ").empty()) << printed;
  for (const std::string& l : linesWith(printed, " found> ")) EXPECT_NE(l.find("\tp1/"), std::string::npos) << l;
}

TEST_F(FindSegmentTest, HeavyTwoMolecules) {
  run("find segment a_h1.a a_h2.a heavy\n");
  const std::vector<std::string> found = linesWith(printed, " found> ");
  ASSERT_FALSE(found.empty()) << printed;
  // The whole chain against itself: the matching segments give 0.
  bool self = false;
  for (const std::string& l : found)
    self = self || l.find(" found> 141 0.000 a_h1.a/1:141    \ta_h2.a/1:141    \t13 ") == 0;
  EXPECT_TRUE(self) << printed;
  for (const std::string& l : found) EXPECT_NE(l.find("    \t2hhb"), std::string::npos) << l;
  EXPECT_TRUE(listed(printed).empty());
  // Below the minimal number of residues nothing is printed.
  run("find segment a_h1.a a_h2.a 4.0 142 heavy\n");
  EXPECT_TRUE(linesWith(printed, " found> ").empty()) << printed;
}

TEST_F(FindSegmentTest, WideLayoutOnATerminal) {
  Terminal term;
  ASSERT_TRUE(term.open(100, 150));
  FILE* saved = sh->fpou;
  sh->fpou = term.fp;
  ASSERT_EQ(findDirect("a_h1.a a_h2.b"), 1) << reported;
  const std::string text = term.take();
  sh->fpou = saved;
  const std::vector<std::string> out = lines(text);
  ASSERT_GE(out.size(), 2u) << text;
  EXPECT_EQ(out[0], kHeader);
  const std::vector<std::string> list = listed(text);
  ASSERT_FALSE(list.empty()) << text;
  // Report lines padded to 81 after the number, then the object's text.
  for (const std::string& l : list) {
    EXPECT_GE(l.size(), 6u + 81 + 4) << l;
    EXPECT_EQ(l.substr(l.size() - 4), "2hhb") << l;
  }
  EXPECT_EQ(lines(sOut()), asSout(list));
}

TEST_F(FindSegmentTest, SoutKeepsEveryLineWhenTheListingStops) {
  Terminal term;
  ASSERT_TRUE(term.open(6, 150));
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  ASSERT_EQ(write(keys[1], "q", 1), 1);
  close(keys[1]);
  setLogical("l_bufferedOutput", 1);
  sh->isTerminal = 1;
  sh->ttyInput = keys[0];
  FILE* saved = sh->fpou;
  sh->fpou = term.fp;
  ASSERT_EQ(findDirect("a_h1.a a_h2.a 4.0 10 5"), 1) << reported;
  const std::string text = term.take();
  sh->fpou = saved;
  sh->ttyInput = 0;
  close(keys[0]);
  const std::vector<std::string> all = lines(sOut());
  ASSERT_GT(all.size(), 6u) << sOut();
  // Five lines, the prompt with the rest, then q ends the listing.
  const std::vector<std::string> list = listed(text);
  EXPECT_EQ(list.size(), 5u) << text;
  EXPECT_NE(text.find(std::to_string(all.size() - 5) + " more>"), std::string::npos) << text;
  ASSERT_LE(list.size(), all.size());
  for (size_t i = 0; i < list.size(); i++) EXPECT_EQ(asSout({list[i]})[0], all[i]);
}

TEST_F(FindSegmentTest, ProgressLineWithTheBankOnATerminal) {
  const std::string bank = bankLine("p1", "beta chain", molecule("h1", "b")) +
                           bankLine("p2", "alpha chain", molecule("h1", "a")) +
                           bankLine("p3", "alpha again", molecule("h1", "a"));
  testshell::writeFile(home + "/three.seg", bank);
  run("read segment \"three.seg\"\n");
  ASSERT_EQ(sh->veba ? sh->veba->count : 0, 3) << reported;
  Terminal term;
  ASSERT_TRUE(term.open(100, 150));
  setLogical("l_info", 1);
  sh->isTerminal = 1;
  FILE* saved = sh->fpou;
  sh->fpou = term.fp;
  ASSERT_EQ(findDirect("a_h1.a"), 1) << reported;
  const std::string text = term.take();
  sh->fpou = saved;
  // After each protein the best solution so far with its protein's
  // description, then the line cleared with the header's and the
  // description's width of blanks.
  for (const char* percent : {"\r33% > ", "\r66% > ", "\r100% > "})
    EXPECT_NE(text.find(percent), std::string::npos) << percent << "\n" << text;
  const size_t last = text.find("\r100% > ");
  ASSERT_NE(last, std::string::npos);
  const std::string line = text.substr(last + 1, text.find('\r', last + 1) - last - 1);
  EXPECT_EQ(line.substr(line.size() - 31), std::string("alpha chain") + std::string(20, ' ')) << line;
  const std::string cleared = "\r        " + std::string(sizeof kHeader - 1 + 31, ' ') + "\r";
  EXPECT_NE(text.find(cleared + "   1> "), std::string::npos) << text;
}

TEST_F(FindSegmentTest, FullStoreEndsTheSearchAndTheListingFollows) {
  // Copies of chain a, each giving several solutions with a loose rmsd.
  const std::string line = bankLine("p", "alpha", molecule("h1", "a"));
  std::string bank;
  for (int i = 0; i < 1100; i++) bank += line;
  testshell::writeFile(home + "/many.seg", bank);
  run("read segment \"many.seg\"\n");
  ASSERT_EQ(sh->veba ? sh->veba->count : 0, 1100) << reported;
  setInteger("mnSolutions", 4);
  run("find segment a_h1.a 50.0 20 1\n");
  EXPECT_NE(reported.find("[1243] too many solutions. Tighten restrictions       "), std::string::npos) << reported;
  EXPECT_EQ(listed(printed).size(), 4u) << printed;
  EXPECT_EQ(lines(sOut()).size(), 4u);
}

TEST_F(FindSegmentTest, FastScanScoresSegmentVectorLengths) {
  // Four helices 5 apart on a line; the bank copy has its last end point
  // 1 further on, so the vectors ending there are 1 longer.
  syntheticTrace(molecule("h1", "a"), {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {15, 0, 0}, {20, 0, 0}}, "HHHH");
  S_ML* copy = molecule("h2", "a");
  syntheticTrace(copy, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {15, 0, 0}, {21, 0, 0}}, "HHHH");
  testshell::writeFile(home + "/q.seg", bankLine("q", "synthetic", copy));
  run("read segment \"q.seg\"\n");
  ASSERT_EQ(sh->veba ? sh->veba->count : 0, 1) << reported;
  // thsc 16, K 3: the first three positions sum 1 + 2 + 3 scores of -16,
  // the fourth three of (1)^2 - 16; sqrt(-141 / 9 + 16) = 0.577.
  run("find segment a_h1.a heavy\n");
  EXPECT_NE(printed.find(" found> 40 0.577 a_h1.a/1:40    \tq/1:40      \t 4 HHHH    \tsynthetic\n"),
            std::string::npos)
      << printed;
  // Against the molecule itself the last position's scores are -16 too.
  syntheticTrace(copy, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {15, 0, 0}, {20, 0, 0}}, "HHHH");
  run("find segment a_h1.a a_h2.a heavy\n");
  EXPECT_NE(printed.find(" found> 40 0.000 a_h1.a/1:40    \ta_h2.a/1:40    \t 4 HHHH    \t2hhb\n"),
            std::string::npos)
      << printed;
  // A different kind at the third position breaks every run through it.
  syntheticTrace(copy, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {15, 0, 0}, {20, 0, 0}}, "HHEH");
  run("find segment a_h1.a a_h2.a 4.0 20 heavy\n");
  EXPECT_NE(printed.find(" found> 20 0.000 a_h1.a/1:20    \ta_h2.a/1:20    \t 2 HH    \t2hhb\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(printed.find(" found> 40 "), std::string::npos) << printed;
}

TEST_F(FindSegmentTest, RunsOnADiagonalKeepTheLongest) {
  // A regular helix of segment points: every shift along it is a rigid
  // motion, so every run of equal kinds fits exactly.
  std::vector<std::vector<float>> helix;
  for (int i = 0; i <= 4; i++)
    helix.push_back({8 * std::cos(1.7f * i), 8 * std::sin(1.7f * i), 4.5f * i});
  syntheticTrace(molecule("h1", "a"), helix, "HHHH");
  syntheticTrace(molecule("h2", "a"), helix, "HHHH");
  run("find segment a_h1.a a_h2.a 4.0 20\n");
  EXPECT_EQ(reported, "");
  const std::vector<std::string> list = listed(printed);
  ASSERT_FALSE(list.empty()) << printed;
  // The run from the first entry grew to the whole diagonal, replacing its
  // shorter records, and the runs inside it were dropped (the fit of
  // single-precision points leaves a few thousandths).
  EXPECT_EQ(list[0].substr(0, 13), "   1> 40 0.00") << list[0];
  EXPECT_NE(list[0].find(" a_h1.a/1:40 "), std::string::npos) << list[0];
  const S_VESTORE* st = solutionStore();
  int whole = 0, shifted = 0;
  for (int i = 0; i < st->count; i++) {
    const S_VESV& v = st->sv[i];
    // Below thNN = (3 x 20 - 1) / 2 = 29 residues nothing stays.
    EXPECT_GE(v.count, 29) << i;
    if (v.next) continue;
    whole += v.start1 == 0 && v.start2 == 0 && v.length == 4;
    shifted += v.length == 3 && ((v.start1 == 1 && v.start2 == 0) || (v.start1 == 0 && v.start2 == 1));
    EXPECT_FALSE(v.start1 == v.start2 && v.length < 4) << i;
  }
  EXPECT_EQ(whole, 1);
  EXPECT_EQ(shifted, 2);
  // The distance comparison finds the same runs.
  run("find segment a_h1.a a_h2.a 4.0 20 distance\n");
  const std::vector<std::string> byDistance = listed(printed);
  ASSERT_FALSE(byDistance.empty()) << printed;
  EXPECT_EQ(byDistance[0].substr(0, 13), "   1> 40 0.00") << byDistance[0];
  EXPECT_EQ(byDistance.size(), list.size()) << printed;
}

TEST_F(FindSegmentTest, InterruptStopsAfterTheFirstDiagonal) {
  // The first diagonal pairs the query's first segment with the other's
  // end: nothing is found before the search stops. The solution search
  // still lists (an empty s_out); the fast scan leaves s_out alone.
  struct {
    const char* args;
    const char* sOut;
  } cases[] = {{"a_h1.a a_h2.a", ""}, {"a_h1.a a_h2.a heavy", "before"}};
  for (const auto& c : cases) {
    setString("s_out", "before");
    sh->interruptRequest = 1;
    EXPECT_EQ(findDirect(c.args), 1) << c.args << reported;
    EXPECT_EQ(sh->interruptRequest, 0) << c.args;
    const std::string text = testshell::drain(out);
    EXPECT_TRUE(listed(text).empty()) << c.args << text;
    EXPECT_TRUE(linesWith(text, " found> ").empty()) << c.args << text;
    EXPECT_EQ(sOut(), c.sOut) << c.args;
  }
}

// load solution applies solutions of the window alignment only: after a
// find segment the store holds segment solutions and no molecules.
TEST_F(FindSegmentTest, LoadSolutionAfterFindSegmentIsRefused) {
  run("align a_h1.a a_h2.c heavy\n");
  run("assign sstructure segment a_h1.\nassign sstructure segment a_h2.\n");
  run("find segment a_h1.a a_h2.b\n");
  ASSERT_GT(sh->vesv ? sh->vesv->count : 0, 0) << printed;
  run("load solution 1\n");
  EXPECT_NE(reported.find("[1254] 1st molecule has been modified after  align  command"), std::string::npos)
      << reported;
}

}  // namespace findsegment_test
