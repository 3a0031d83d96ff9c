// Tests of the pairwise alignment driver: ZEGA scores against EMBOSS needle
// on real protein and nucleotide pairs (the maps rescored and the
// score-only form agree), H-align at or above water, the method and kind
// warnings, the frame and accessibility swaps, the checks, an external
// position matrix, the long-sequence refusal, and sub-alignments.
#include "engine/sequence/align/pairalign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/functions/objects/pairscore.h"
#include "engine/functions/objects/scorestat.h"
#include "engine/sequence/align/alignprofiles.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/sequence/align/alignpeer.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testseq.h"

namespace pairalign_test {

const char* const kTestData = "/usr/share/EMBOSS/test/data/";
const char* const kSwiss = "/usr/share/EMBOSS/test/swiss/seq.dat";
const char* const kHmg = "/usr/share/doc/t-coffee/examples/sample_seq1.fasta";

// A shell sequence of letters; nucleotide sequences carry kind 2.
struct Seq {
  testseq::Seq s;
  std::string access;
  Seq(const std::string& name, const std::string& letters, bool nucleotide = false) : s(name, letters) {
    s.x.reso = nucleotide ? 2 : 0;
  }
  void accessibility(const std::string& ac) {
    access = ac;
    s.x.ac = &access[0];
  }
  S_VASE* operator&() { return &s.se; }
};

// Residue positions of both members per column.
struct Maps {
  std::vector<int> m1, m2;
};

Maps mapsOf(const S_VAAL* a) {
  Maps m;
  m.m1.assign(a->al[0], a->al[0] + a->length);
  m.m2.assign(a->al[1], a->al[1] + a->length);
  return m;
}

// Every residue of both members once and in order, no empty column.
void expectEveryResidueOnce(const Maps& m, int l1, int l2) {
  int n1 = 0, n2 = 0;
  for (size_t k = 0; k < m.m1.size(); k++) {
    ASSERT_FALSE(m.m1[k] < 0 && m.m2[k] < 0) << "empty column " << k;
    if (m.m1[k] >= 0) {
      ASSERT_EQ(m.m1[k], n1++);
    }
    if (m.m2[k] >= 0) {
      ASSERT_EQ(m.m2[k], n2++);
    }
  }
  EXPECT_EQ(n1, l1);
  EXPECT_EQ(n2, l2);
}

class PairAlignTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    testscript::ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    savedCount = sh->ncmmt;
    std::memcpy(savedMatrices, sh->cmmt, sizeof savedMatrices);
    std::memcpy(savedName, sh->cmmtName, sizeof savedName);
    savedIdentity = sh->cmIdentity;
    sh->cmIdentity = 1;
    setLogical("l_warn", 1);
    setLogical("l_info", 0);
    // One score statistics row, for the current matrix and penalties.
    savedStatistics = sh->cmmtpa;
    savedStatisticsCount = sh->ncmmtpa;
    statistics[0].stat[8] = 10, statistics[0].stat[9] = 0.1;
    statistics[0].stat[10] = 10, statistics[0].stat[11] = 0.1;
    sh->cmmtpa = statistics;
    sh->ncmmtpa = 1;
  }
  void TearDown() override {
    if (sh) {
      sh->ncmmt = savedCount;
      std::memcpy(sh->cmmt, savedMatrices, sizeof savedMatrices);
      std::memcpy(sh->cmmtName, savedName, sizeof savedName);
      sh->cmIdentity = savedIdentity;
      sh->cmmtpa = savedStatistics;
      sh->ncmmtpa = savedStatisticsCount;
    }
    testscript::ScriptTest::TearDown();
  }
  // The EMBOSS matrix as the shell's only comparison matrix.
  void useMatrix(const std::string& name) {
    ASSERT_TRUE(alignpeer::readEmbossMatrix(name, matrix.m)) << name << " missing: install emboss-data";
    sh->cmmt[0] = &matrix;
    sh->ncmmt = 1;
    std::snprintf(sh->cmmtName, sizeof sh->cmmtName, "%s", name.c_str());
    std::snprintf(statistics[0].name, sizeof statistics[0].name, "%s", name.c_str());
  }
  void gaps(double open, double extend) {
    statistics[0].open = open;
    statistics[0].extend = extend;
    int type = 0;
    S_VADBAY* g = static_cast<S_VADBAY*>(fnimnaValue("gapFunction", &type));
    ASSERT_EQ(type, WD_RARRAY);
    ASSERT_GE(g->size, 2);
    g->size = 2;
    g->pt[0] = open;
    g->pt[1] = extend;
  }
  void method(int m) {
    S_VAPREF* p = static_cast<S_VAPREF*>(settingRecord("alignMethod", WD_PREFERENCE));
    ASSERT_NE(p, nullptr);
    p->current = m;
  }
  // NW_al_pp_ with what it printed and reported.
  int align(Seq& a, Seq& b, S_VAAL** result, int accessibility = 0, const S_ALEXT* ext = nullptr) {
    testshell::drain(out);
    int ok = 0;
    reported = testshell::errorsOf([&] { ok = NW_al_pp_(&a, &b, result, accessibility, ext); });
    reported += testshell::drain(err);
    printed = testshell::drain(out);
    return ok;
  }
  double real(const char* name) {
    int type = 0;
    const S_VADB* v = static_cast<const S_VADB*>(fnimnaValue(name, &type));
    return type == WD_REAL && v ? v->value : std::nan("");
  }
  // The end-gap-free score of the maps: pairs, and from the first pair on
  // a gap run costs open + (k - 1) extend; of the gap columns after the
  // last pair the first chargeTail are charged.
  double rescore(const Maps& m, const std::string& a, const std::string& b, double open, double extend,
                 int chargeTail) {
    int first = -1, last = -1;
    for (int k = 0; k < static_cast<int>(m.m1.size()); k++)
      if (m.m1[k] >= 0 && m.m2[k] >= 0) {
        if (first < 0) first = k;
        last = k;
      }
    last += chargeTail;
    double s = 0;
    int run1 = 0, run2 = 0;
    for (int k = first; k <= last && first >= 0; k++) {
      if (m.m1[k] >= 0 && m.m2[k] >= 0) {
        s += matrix.m[a[m.m1[k]] - 'A'][b[m.m2[k]] - 'A'];
        run1 = run2 = 0;
      } else if (m.m1[k] < 0) {
        s -= run1++ ? extend : open;
        run2 = 0;
      } else {
        s -= run2++ ? extend : open;
        run1 = 0;
      }
    }
    return s;
  }
  // Whether charging some of the trailing gap columns rescores to score.
  bool rescores(const Maps& m, const std::string& a, const std::string& b, double open, double extend,
                double score) {
    int tail = 0;
    while (tail < static_cast<int>(m.m1.size()) && (m.m1.end()[-1 - tail] < 0 || m.m2.end()[-1 - tail] < 0)) tail++;
    for (int p = 0; p <= tail; p++)
      if (std::fabs(rescore(m, a, b, open, extend, p) - score) < 0.01) return true;
    return false;
  }
  S_CMMT matrix = {};
  S_CMMTPA statistics[CM_MOST_GAP_RECORDS] = {};
  S_CMMTPA* savedStatistics = nullptr;
  int savedStatisticsCount = 0;
  S_CMMT* savedMatrices[10] = {};
  int savedCount = 0;
  char savedName[11] = {};
  double savedIdentity = 1;
};

// The pairs compared with EMBOSS: file, entry names, matrix, penalties.
struct PeerPair {
  const char* file;
  const char *a, *b;
  const char* matrix;
  double open, extend;
  bool nucleotide;
};

const PeerPair kPeerPairs[] = {
    {"globins.fasta", "HBA_HUMAN", "HBB_HUMAN", "EBLOSUM62", 10, 0.5, false},
    {"globins.fasta", "HBB_HUMAN", "LGB2_LUPLU", "EPAM250", 10, 0.5, false},
    {"opsd.fasta", "OPSD_HUMAN", "OPSD_XENLA", "EBLOSUM62", 12, 2, false},
    {"ops.fasta", "OPSD_ALLMI", "OPSD_CAMAB", "EBLOSUM62", 8, 1, false},
    {kSwiss, "PAX2_HUMAN", "PAX5_HUMAN", "EBLOSUM62", 10, 0.5, false},
    {kSwiss, "PAX6_HUMAN", "PAX9_HUMAN", "EPAM250", 12, 2, false},
    {kSwiss, "ACTB1_TAKRU", "ACTC_TAKRU", "EBLOSUM62", 10, 0.5, false},
    {kHmg, "hmgl_trybr", "hmgt_mouse", "EBLOSUM62", 10, 0.5, false},
    {kHmg, "hmgb_chite", "hmgl_wheat", "EBLOSUM62", 8, 1, false},
    {"globins.fasta", "HBA_HUMAN", "LGB2_LUPLU", "EBLOSUM62", 12, 2, false},
    {kSwiss, "GCN4_YEAST", "AQP1_HUMAN", "EPAM250", 8, 1, false},  // unrelated
    {kSwiss, "LACI_ECOLI", "OPSD_HUMAN", "EBLOSUM62", 10, 0.5, false},  // unrelated
    {"ecoli6s.fasta", "X01238.1/1-183", "AL627277.1/108623-108805", "EDNAFULL", 10, 0.5, true},
    {"ecoli6s.fasta", "X01238.1/1-183", "AJ414145.1/90993-91174", "EDNAFULL", 16, 4, true},
};

// The two sequences of a pair; a missing file fails naming its package.
bool loadPair(const PeerPair& p, std::string* a, std::string* b) {
  std::string path = p.file[0] == '/' ? p.file : std::string(kTestData) + p.file;
  alignpeer::Sequences seqs = path == kSwiss ? alignpeer::readSwiss(path) : alignpeer::readFasta(path);
  const char* package = path == kHmg ? "t-coffee-examples" : "emboss-test";
  *a = alignpeer::named(seqs, p.a).second;
  *b = alignpeer::named(seqs, p.b).second;
  EXPECT_FALSE(a->empty() || b->empty()) << path << " (" << p.a << ", " << p.b << ") missing: install " << package;
  return !a->empty() && !b->empty();
}

// Under ZEGA the driver's score equals needle's, the maps hold every
// residue once and rescore to it, and NW_sc_pp gives it too.
TEST_F(PairAlignTest, ZegaScoreEqualsNeedle) {
  method(0);
  for (const PeerPair& p : kPeerPairs) {
    std::string a, b;
    if (!loadPair(p, &a, &b)) continue;
    useMatrix(p.matrix);
    gaps(p.open, p.extend);
    std::string errors;
    double needle = alignpeer::peerScore("needle", home, a, b, p.matrix, p.open, p.extend, &errors);
    ASSERT_FALSE(std::isnan(needle)) << "needle failed (install emboss): " << errors;
    Seq s1(p.a, a, p.nucleotide), s2(p.b, b, p.nucleotide);
    S_VAAL* ali = nullptr;
    ASSERT_EQ(align(s1, s2, &ali), 1) << p.a << " " << p.b << ": " << reported;
    ASSERT_NE(ali, nullptr);
    EXPECT_EQ(ali->nseq, 2);
    EXPECT_EQ(ali->se[0], &s1);
    EXPECT_EQ(ali->se[1], &s2);
    EXPECT_NEAR(ali->score, needle, 0.01) << p.a << " " << p.b;
    Maps m = mapsOf(ali);
    expectEveryResidueOnce(m, static_cast<int>(a.size()), static_cast<int>(b.size()));
    EXPECT_TRUE(rescores(m, a, b, p.open, p.extend, ali->score)) << p.a << " " << p.b;
    EXPECT_EQ(ali->Lmin, static_cast<int>(a.size() < b.size() ? a.size() : b.size()));
    EXPECT_EQ(ali->nOverlap, ali->Lmin);
    EXPECT_EQ(ali->gapScore, 0);
    EXPECT_STREQ(ali->type, p.matrix);
    EXPECT_EQ(ali->gapOpen, p.open);
    // the significance of the score over the statistics row, also in r_out
    double L = ali->Lmin;
    EXPECT_NEAR(ali->pP, pXval((ali->score - (0.1 * L + 10)) / (0.1 * L + 10)), 1e-9);
    EXPECT_EQ(ali->pP, real("r_out"));
    EXPECT_EQ(reported, "") << p.a << " " << p.b;
    double score = 0;
    EXPECT_EQ(NW_sc_pp(&s1, &s2, &score), 1);
    EXPECT_NEAR(score, needle, 0.01) << p.a << " " << p.b;
    EXPECT_EQ(integer("i_out"), 0);
  }
}

// H-align's local score is at least water's (a gap region may skip
// residues of both sequences) and every residue is placed.
TEST_F(PairAlignTest, HalignAtLeastWater) {
  method(1);
  for (const PeerPair& p : kPeerPairs) {
    std::string a, b;
    if (!loadPair(p, &a, &b)) continue;
    useMatrix(p.matrix);
    gaps(p.open, p.extend);
    std::string errors;
    double water = alignpeer::peerScore("water", home, a, b, p.matrix, p.open, p.extend, &errors);
    ASSERT_FALSE(std::isnan(water)) << "water failed (install emboss): " << errors;
    Seq s1(p.a, a, p.nucleotide), s2(p.b, b, p.nucleotide);
    S_VAAL* ali = nullptr;
    ASSERT_EQ(align(s1, s2, &ali), 1) << p.a << " " << p.b << ": " << reported;
    EXPECT_GE(ali->score + 0.01, water) << p.a << " " << p.b;
    expectEveryResidueOnce(mapsOf(ali), static_cast<int>(a.size()), static_cast<int>(b.size()));
  }
}

// Kinds against methods: the refusals warn (with l_warn) and make
// nothing; the methods still being built note it and run.
TEST_F(PairAlignTest, MethodsAndKinds) {
  useMatrix("EBLOSUM62");
  gaps(10, 0.5);
  struct Case {
    int method;
    bool dna1, dna2;
    int ok;
    const char* warning;
  } cases[] = {
      {0, false, true, 0,
       " Warning> to align DNA vs protein with adjustable frame shifts use alignMethod=\"frame-H-align\" \n"},
      {1, true, false, 0,
       " Warning> to align DNA vs protein with adjustable frame shifts use alignMethod=\"frame-H-align\" \n"},
      {3, false, false, 0, " Warning> wrong alignMethod=\"frame-H-align\" \n"},
      {3, true, true, 0, " Warning> wrong alignMethod=\"frame-H-align\" \n"},
      {2, false, false, 1, " Warning> [31] alignMethod=\"frame-ZEGA\" is under construction\n"},
      {4, false, false, 1, " Warning> [32] alignMethod=\"Needleman-Wunsch\" is under construction\n"},
      {5, false, false, 1, " Warning> [33] alignMethod=\"Needleman-Wunsch/double-gap\" is under construction\n"},
      {6, false, false, 1, " Warning> [34] alignMethod=\"Smith-Waterman\" is under construction\n"},
      {7, false, false, 1, " Warning> [35] alignMethod=\"Wilbur-Lipman\" is under construction\n"},
      {0, false, false, 1, ""},
  };
  for (const Case& c : cases) {
    method(c.method);
    Seq a("a", c.dna1 ? "ATGGCCAAAGTG" : "MAKVLW", c.dna1), b("b", c.dna2 ? "ATGGCGAAGTGG" : "MAKVW", c.dna2);
    for (int warn : {1, 0}) {
      setLogical("l_warn", static_cast<unsigned char>(warn));
      S_VAAL* ali = nullptr;
      EXPECT_EQ(align(a, b, &ali), c.ok) << c.method << " " << reported;
      EXPECT_EQ(reported + printed, warn ? c.warning : "") << c.method;
      if (c.ok) {
        ASSERT_NE(ali, nullptr);
        expectEveryResidueOnce(mapsOf(ali), 6, 5);
      } else {
        EXPECT_EQ(ali, nullptr) << c.method;
      }
    }
  }
  setLogical("l_warn", 1);
  // A sequence without an extension record is of the shared default kind,
  // amino acids.
  method(0);
  Seq plain("p", "MAKVLW"), dna("d", "ATGGCCAAA", true);
  plain.s.se.seex = nullptr;
  S_VAAL* ali = nullptr;
  EXPECT_EQ(align(plain, dna, &ali), 0);
  EXPECT_NE(reported.find("to align DNA vs protein"), std::string::npos) << reported;
  Seq other("o", "MAKW");
  EXPECT_EQ(align(plain, other, &ali), 1) << reported;
}

// frame-H-align of a cDNA and its protein: the protein is aligned first
// inside, the result lists the caller's order and is marked as a frame
// alignment; the caller's letters stay nucleotides.
TEST_F(PairAlignTest, FrameHalignKeepsTheCallersOrder) {
  alignpeer::Sequences cdna = alignpeer::readFasta(std::string(kTestData) + "pax6_cdna.fasta");
  std::string protein = alignpeer::named(alignpeer::readSwiss(kSwiss), "PAX6_HUMAN").second;
  ASSERT_FALSE(cdna.empty() || protein.empty()) << "install emboss-test";
  useMatrix("EBLOSUM62");
  gaps(10, 0.5);
  method(3);
  Seq dna("pax6", cdna[0].second, true), pax("PAX6_HUMAN", protein);
  S_VAAL* ali = nullptr;
  ASSERT_EQ(align(dna, pax, &ali), 1) << reported;
  EXPECT_EQ(ali->se[0], &dna);
  EXPECT_EQ(ali->se[1], &pax);
  EXPECT_TRUE(ali->flags & 0x100000);
  Maps m = mapsOf(ali);
  expectEveryResidueOnce(m, static_cast<int>(cdna[0].second.size()), static_cast<int>(protein.size()));
  EXPECT_EQ(dna.s.letters, cdna[0].second);
  // The coding region aligns its codons: most of the protein scores on
  // its own letters, one residue every three nucleotides.
  double self = 0;
  for (char c : protein) self += matrix.m[c - 'A'][c - 'A'];
  EXPECT_GT(ali->score, 0.8 * self);
  int pairs = 0, steps = 0, last = -1;
  for (size_t k = 0; k < m.m1.size(); k++)
    if (m.m1[k] >= 0 && m.m2[k] >= 0) {
      if (last >= 0 && m.m1[k] - last == 3) steps++;
      last = m.m1[k];
      pairs++;
    }
  EXPECT_GT(pairs, 0.9 * protein.size());
  EXPECT_GT(steps, 0.9 * pairs);
  // A protein first needs no swap and is marked the same way.
  ali = nullptr;
  ASSERT_EQ(align(pax, dna, &ali), 1);
  EXPECT_EQ(ali->se[0], &pax);
  EXPECT_TRUE(ali->flags & 0x100000);
}

// Accessibility weights come from the sequence that has them; with only
// the second one it is aligned first inside and seq1 still comes first.
TEST_F(PairAlignTest, AccessibilityOfTheSecondSequence) {
  useMatrix("EBLOSUM62");
  gaps(10, 0.5);
  method(0);
  setLogical("l_info", 1);
  const std::string letters = "WCHKMYFRE";
  double plain = 0;
  for (char c : letters) plain += matrix.m[c - 'A'][c - 'A'];
  struct Case {
    char ac;
    double factor;
  } cases[] = {{'!', 1}, {'~', Faccx(93 / 93.99)}};
  for (const Case& c : cases) {
    Seq a("first", letters), b("second", letters);
    b.accessibility(std::string(letters.size(), c.ac));
    S_VAAL* ali = nullptr;
    ASSERT_EQ(align(a, b, &ali, 1), 1) << reported;
    EXPECT_EQ(sh->alignAccMode, 0);
    EXPECT_EQ(ali->se[0], &a);
    EXPECT_EQ(ali->se[1], &b);
    EXPECT_NEAR(ali->score, plain * c.factor, 1e-3);
    EXPECT_EQ(printed,
              " Info> residue accessibilities of sequence 'second' are used to downweight the exposed residues\n");
    // The maps were swapped back with the sequences.
    EXPECT_EQ(mapsOf(ali).m1, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  }
  // A smoothing window: R_out (with l_bug) holds the smoothed values.
  setLogical("l_bug", 1);
  setInteger("windowSize", -1);
  Seq a("first", letters), b("second", letters);
  a.accessibility("!!!!~~~~~");
  S_VAAL* ali = nullptr;
  ASSERT_EQ(align(a, b, &ali, 1), 1) << reported;
  int type = 0;
  const S_VADBAY* r = static_cast<const S_VADBAY*>(fnimnaValue("R_out", &type));
  ASSERT_EQ(type, WD_RARRAY);
  ASSERT_EQ(r->size, 9);
  EXPECT_LT(r->pt[0], 0.01);
  EXPECT_GT(r->pt[8], 0.98);
  EXPECT_LT(r->pt[3], r->pt[4]);
  setLogical("l_bug", 0);
  setInteger("windowSize", 7);
  // Neither sequence has accessibilities: [660], the mode stays off.
  Seq c("c", letters), d("d", letters);
  EXPECT_EQ(align(c, d, &ali, 1), 0);
  EXPECT_NE(reported.find("[660] no accessibility info found in sequences c d"), std::string::npos) << reported;
  EXPECT_EQ(sh->alignAccMode, 0);
  // A frame swap cannot be combined with accessibilities.
  method(3);
  Seq dna("dna", "ATGTGGTGCCAT", true), protein("p", "MWCH");
  dna.accessibility("!!!!!!!!!!!!");
  EXPECT_EQ(align(dna, protein, &ali, 1), 0);
  EXPECT_NE(reported.find("[659] cannot combine accessibility info with frame-H-align"), std::string::npos)
      << reported;
  EXPECT_EQ(sh->alignAccMode, 0);
}

// Every failing check prints its message before the call fails.
TEST_F(PairAlignTest, ChecksAllReport) {
  method(0);
  gaps(10, 0.5);
  sh->ncmmt = 0;
  S_VASE* fragment = mkbfse(0);
  ASSERT_NE(fragment, nullptr);
  Seq empty("e", "");
  S_VAAL* ali = nullptr;
  std::string errors = testshell::errorsOf([&] { EXPECT_EQ(NW_al_pp_(fragment, &empty, &ali, 0, nullptr), 0); });
  errors += testshell::drain(err);
  for (const char* message : {"[661] can not create alignment for sequence fragments",
                              "[662] compMatrix is not loaded. command skipped", "[663] 1st sequence has zero length",
                              "[664] 2nd sequence has zero length"})
    EXPECT_NE(errors.find(message), std::string::npos) << message << ": " << errors;
  EXPECT_EQ(ali, nullptr);
  // A fragment alone is refused too.
  useMatrix("EBLOSUM62");
  S_VASE* piece = mkbfse(3);
  ASSERT_NE(piece, nullptr);
  std::memcpy(piece->se, "MKV", 4);
  Seq whole("w", "MKV");
  EXPECT_EQ(align(whole, whole, &ali), 1);
  errors = testshell::errorsOf([&] { EXPECT_EQ(NW_al_pp_(&whole, piece, &ali, 0, nullptr), 0); });
  EXPECT_NE((errors + testshell::drain(err)).find("[661]"), std::string::npos);
}

// An external position matrix is added to the comparison scores in the
// caller's order, transposed when the driver swapped, and left unchanged.
TEST_F(PairAlignTest, ExternalPositionMatrix) {
  useMatrix("EBLOSUM62");
  gaps(10, 0.5);
  method(0);
  const std::string s1 = "MKVLAAGW", s2 = "WKVAAGM";
  std::vector<std::vector<float>> cells(s1.size(), std::vector<float>(s2.size(), 0));
  std::vector<float*> rows;
  for (auto& r : cells) rows.push_back(r.data());
  S_ALEXT ext = {rows.data(), nullptr, nullptr};
  Seq a("a", s1), b("b", s2);
  S_VAAL* ali = nullptr;
  ASSERT_EQ(align(a, b, &ali), 1);
  double plain = ali->score;
  ASSERT_EQ(align(a, b, &ali, 0, &ext), 1);
  EXPECT_NEAR(ali->score, plain, 1e-4);  // zeros add nothing
  // A bonus pulls the first sequence's last W onto the second's first W.
  cells[7][0] = 100;
  for (int swap : {0, 1}) {
    Seq x("x", s1), y("y", s2);
    if (swap) y.accessibility(std::string(s2.size(), '!'));
    ASSERT_EQ(align(x, y, &ali, swap, &ext), 1) << reported;
    EXPECT_EQ(ali->se[0], &x);
    Maps m = mapsOf(ali);
    expectEveryResidueOnce(m, 8, 7);
    bool paired = false;
    for (size_t k = 0; k < m.m1.size(); k++) paired = paired || (m.m1[k] == 7 && m.m2[k] == 0);
    EXPECT_TRUE(paired) << swap;
    // An end lies in the last row or column past the first cell: one gap
    // leads there from the pair.
    EXPECT_NEAR(ali->score, 100 + matrix.m['W' - 'A']['W' - 'A'] - 10, 1e-3) << swap;
  }
  EXPECT_EQ(cells[7][0], 100);
  EXPECT_EQ(cells[0][0], 0);
}

// A sequence of 70,000 residues is refused under H-align before the
// traceback is allocated.
TEST_F(PairAlignTest, LongSequenceRefusedUnderHalign) {
  useMatrix("EBLOSUM62");
  gaps(10, 0.5);
  method(1);
  Seq longOne("long", std::string(70000, 'A')), shortOne("short", "ACDEFGHIKL");
  S_VAAL* ali = nullptr;
  EXPECT_EQ(align(longOne, shortOne, &ali), 0);
  EXPECT_NE(reported.find("One of two sequences is too long. Hint: truncate it. E.g: seq2=seq1[1000:2000]"),
            std::string::npos)
      << reported;
  EXPECT_EQ(reported.find("NO MORE MEMORY"), std::string::npos) << reported;
  ASSERT_NE(ali, nullptr);
  EXPECT_EQ(ali->length, 0);
  EXPECT_EQ(sh->alignAccMode, 0);
}

// Without a loaded matrix the score reads the built-in ones.
TEST_F(PairAlignTest, ScoreReadsTheBuiltInMatrices) {
  gaps(2.4, 0.15);
  sh->ncmmt = 0;
  Seq a("a", "MKVLAAGW"), b("b", "MKVLAAGW");
  double score = -1;
  EXPECT_EQ(NW_sc_pp(&a, &b, &score), 1);
  ASSERT_GE(sh->ncmmt, 1);
  double self = 0;
  for (char c : a.s.letters) self += sh->cmmt[0]->m[c - 'A'][c - 'A'];
  EXPECT_NEAR(score, self, 1e-3);
  // The fixture gives back the matrices it found.
  for (int i = 0; i < sh->ncmmt; i++) std::free(sh->cmmt[i]);
  sh->ncmmt = 0;
}

// Sub-alignment of members 3 and 1: their rows in that order, only the
// columns where either has a residue, the identity counted.
TEST_F(PairAlignTest, SubAlignmentOfChosenMembers) {
  Seq s1("s1", "ACD"), s2("s2", "KLMN"), s3("s3", "ACE");
  S_VASE* members[3] = {&s1, &s2, &s3};
  int r1[6] = {0, -1, 1, -1, 2, -1}, r2[6] = {0, 1, 2, 3, -1, -1}, r3[6] = {0, -1, -1, 1, 2, -1};
  int* rows[3] = {r1, r2, r3};
  S_VAAL source = {};
  source.se = members;
  source.al = rows;
  source.nseq = 3;
  source.length = 6;
  const int pick[2] = {3, 1};
  S_VAAL* sub = nullptr;
  ASSERT_EQ(mkSubAlignment(&source, pick, 2, &sub), 1);
  ASSERT_EQ(sub->nseq, 2);
  EXPECT_EQ(sub->se[0], &s3);
  EXPECT_EQ(sub->se[1], &s1);
  ASSERT_EQ(sub->length, 4);
  EXPECT_EQ(std::vector<int>(sub->al[0], sub->al[0] + 4), (std::vector<int>{0, -1, 1, 2}));
  EXPECT_EQ(std::vector<int>(sub->al[1], sub->al[1] + 4), (std::vector<int>{0, 1, -1, 2}));
  EXPECT_EQ(sub->score, 0);
  EXPECT_EQ(sub->nID, 1);  // A-A; D against E differs
  EXPECT_EQ(sub->m1[0][0], 0);
  // One member keeps its residue columns; numbers outside the alignment
  // are refused.
  const int one[1] = {2};
  ASSERT_EQ(mkSubAlignment(&source, one, 1, &sub), 1);
  EXPECT_EQ(sub->length, 4);
  const int bad[2] = {1, 4};
  EXPECT_EQ(mkSubAlignment(&source, bad, 2, &sub), 0);
}

}  // namespace pairalign_test
