// Nucleotide translation: the first reading frame and the codon at every
// base with the reading of an ambiguous third base, the start codon texts,
// and the six-frame search's table against the frames EMBOSS getorf finds.
#include "engine/functions/objects/dnatrans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testseq.h"
#include "tests/sourcedir.h"

namespace dnatrans_test {

class DnaTranslateTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  // One row of the frame table.
  struct Row {
    int frame, left, right, dir, len;
    std::string seq;
  };
  static std::vector<Row> rows(S_VATB* t) {
    std::vector<Row> r;
    VekTable v(t);
    const char* names[5] = {"frame", "left", "right", "dir", "len"};
    const S_VAIIAY* c[5];
    for (int k = 0; k < 5; k++) {
      c[k] = v.findIarrayColumnByName(names[k]);
      EXPECT_NE(c[k], nullptr) << names[k];
      if (!c[k]) return r;
    }
    const S_VASTAY* s = v.findSarrayColumnByName("seq");
    EXPECT_NE(s, nullptr);
    if (!s) return r;
    for (int i = 0; i < t->nRow; i++)
      r.push_back({c[0]->pt[i], c[1]->pt[i], c[2]->pt[i], c[3]->pt[i], c[4]->pt[i], s->pt[i]});
    return r;
  }
  static std::string header(S_VATB* t, const char* name) {
    for (int i = t->nCol; i < t->nCol + t->nHeader; i++) {
      const S_VAST* h = static_cast<const S_VAST*>(t->tb[i]);
      const char* dot = std::strrchr(h->name, '.');
      if ((t->tbty[i] | 1) == WD_STRING && dot && !std::strcmp(dot + 1, name)) return h->vu ? h->vu : "";
    }
    ADD_FAILURE() << "no header " << name;
    return "";
  }
  // The frame table of the bases; null after a report.
  S_VATB* frames(const char* bases, int m, const char* starts = nullptr) {
    testseq::Seq s("d", bases);
    S_VATB* t = nullptr;
    std::string errors = testshell::errorsOf([&] {
      int ok = DnaTranslate2(&s.se, &t, m, starts);
      EXPECT_EQ(ok, t ? 1 : 0);
    });
    lastErrors = errors + testshell::drain(err);
    return t;
  }
  std::string lastErrors;
};

TEST_F(DnaTranslateTest, ReadingFrameOne) {
  struct {
    const char* bases;
    const char* protein;
  } cases[] = {
      {"ATGTGGTAA", "MW*"},
      {"AUGUUUTGA", "MF*"},  // U reads as T
      {"atgTTT", "XF"},      // lower-case bases have no code
      {"ATGNNNCCG", "MXP"},
      {"GGNGCZ", "GA"},      // fourfold families ignore the third base
      {"ATGTTY", "MF"},      // both pyrimidines give F
      {"ATGTTR", "ML"},
      {"TAR", "*"},
      {"ATGTGR", "MX"},      // TGA is a stop, TGG W
      {"ATR", "X"},
      {"ATGACGT", "MT"},     // 7 bases: 2 residues
      {"", ""},
  };
  for (const auto& c : cases) {
    testseq::Seq s("d", c.bases);
    char out[16] = "garbage";
    ASSERT_EQ(DnaTranslate2(&s.se, out, 0, nullptr), 1) << c.bases;
    EXPECT_STREQ(out, c.protein) << c.bases;
  }
  char out[4];
  EXPECT_EQ(DnaTranslate2(nullptr, out, 0, nullptr), 0);
}

// Codon by codon from every base; the second-last base gets what its pair
// fixes, the last X.
TEST_F(DnaTranslateTest, ByPosition) {
  struct {
    const char* bases;
    const char* protein;
  } cases[] = {
      {"ATGAAAGTT", "M*EKKSVXX"},  // TT? is F or L
      {"ATGGC", "MWGAX"},          // GC? is always A
      {"AUG", "MXX"},
      {"CCNGC", "PXXAX"},          // CCN is P whatever N is
      {"TTYG", "FXXX"},           // Y in the second place has no code
      {"GG", "GX"},
  };
  for (const auto& c : cases) {
    testseq::Seq s("d", c.bases);
    char out[16] = "garbage";
    ASSERT_EQ(DnaTranslate2(&s.se, out, kTranslateByPosition, nullptr), 1) << c.bases;
    EXPECT_STREQ(out, c.protein) << c.bases;
  }
  for (const char* bases : {"A", ""}) {
    testseq::Seq s("d", bases);
    char out[4] = "abc";
    EXPECT_EQ(DnaTranslate2(&s.se, out, kTranslateByPosition, nullptr), 1);
    EXPECT_STREQ(out, "abc");
  }
}

TEST_F(DnaTranslateTest, StartCodonTexts) {
  const char* bad = "[1756] bad s_startCodons string in Trans(seq_ frame [i_minLen] [s_startCodons]). E.g. \"ATG,TTG\"";
  for (const char* starts : {"ATG,TT", "atg", "ATG,", "ATGC", "", ",ATG", "ANG"}) {
    EXPECT_EQ(frames("ATGAAATAG", 2, starts), nullptr) << starts;
    EXPECT_NE(lastErrors.find(bad), std::string::npos) << starts << ": " << lastErrors;
  }
  // A given set replaces ATG.
  S_VATB* t = frames("ATGAAATAGTTGAAACCCTAA", 2, "TTG");
  ASSERT_NE(t, nullptr) << lastErrors;
  std::vector<Row> r = rows(t);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].seq, "LKP");
  EXPECT_EQ(r[0].left, 10);
  EXPECT_EQ(r[0].right, 18);
}

TEST_F(DnaTranslateTest, SixFrameSearch) {
  S_VATB* t = frames("ATGAAATAG", 2);
  ASSERT_NE(t, nullptr) << lastErrors;
  std::vector<Row> r = rows(t);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].frame, 1);
  EXPECT_EQ(r[0].left, 1);
  EXPECT_EQ(r[0].right, 6);
  EXPECT_EQ(r[0].dir, 1);
  EXPECT_EQ(r[0].len, 2);
  EXPECT_EQ(r[0].seq, "MK");
  EXPECT_EQ(header(t, "cursor"), "");
  EXPECT_EQ(header(t, "doubleClick"), "orf_%5 = Sequence(\"%6\" protein)");
  EXPECT_EQ(header(t, "plot"),
            "x=right;y=frame;xbarFrom=left;xbarTo=right;yScale=-3,3,1,10,0;xScale=0,19,0.,5,8;color=dir;label=len,"
            "title=Six-frame translation");
  t = frames("ATGAAATAG", 3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->nRow, 0);
  EXPECT_EQ(header(t, "plot"), "");
  // The reverse strand: CTATTTCAT reversed and complemented is ATGAAATAG.
  t = frames("CTATTTCAT", 2);
  ASSERT_NE(t, nullptr);
  r = rows(t);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].frame, -1);
  EXPECT_EQ(r[0].dir, -1);
  EXPECT_EQ(r[0].left, 4);
  EXPECT_EQ(r[0].right, 9);
  EXPECT_EQ(r[0].seq, "MK");
  // Ten untranslatable codons in a row close a frame and open the next.
  std::string bases = "ATGAAAAAA" + std::string(30, 'N') + "AAAAAATAG";
  t = frames(bases.c_str(), 2);
  ASSERT_NE(t, nullptr);
  r = rows(t);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].seq, "MKKX");  // the run of X cut to one
  EXPECT_EQ(r[1].seq, "KK");
  EXPECT_EQ(r[1].left, 40);
  // A negative length also reports frames open at either end.
  t = frames("AAAAAAGC", -2);
  ASSERT_NE(t, nullptr);
  r = rows(t);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0].frame, 1);
  EXPECT_EQ(r[0].seq, "KKAX");  // the pair GC is A; X marks the open end
}

// The frames of at least 30 residues that end in a stop are getorf's.
TEST_F(DnaTranslateTest, FramesOfGetorf) {
  const std::string fasta = "/usr/share/doc/t-coffee/examples/sample_dnaseq1.fasta";
  ASSERT_TRUE(std::ifstream(fasta).good()) << fasta << " is missing: install the Debian package t-coffee";
  std::ifstream ref(testsource::sourceDir() + "/tests/engine/functions/objects/orfs/sample_dnaseq1_getorf.txt");
  ASSERT_TRUE(ref.good());
  run(("read sequence \"" + fasta + "\"\n").c_str());
  ASSERT_EQ(reported, "");
  std::vector<std::string> expected, found;
  std::string line;
  while (std::getline(ref, line))
    if (!line.empty()) expected.push_back(line);
  for (const char* entry : {"GRAK_MOUSE", "GRAE_MOUSE", "MCPT5_MOUSE"}) {
    const S_VASE* s = nullptr;
    for (int i = 0; i < sh->nSequences && !s; i++)
      if (std::strstr(sh->vase[i].name, entry)) s = &sh->vase[i];
    ASSERT_NE(s, nullptr) << entry;
    S_VATB* t = nullptr;
    ASSERT_EQ(DnaTranslate2(s, &t, 30, nullptr), 1) << entry;
    for (const Row& r : rows(t)) {
      std::ostringstream o;
      o << entry << " " << r.left << " " << r.right << " " << r.dir << " " << r.seq;
      found.push_back(o.str());
    }
  }
  // getorf lists each strand from its own reading order; the forward ones
  // are ours, the reverse ones ours by frame.
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}

}  // namespace dnatrans_test
