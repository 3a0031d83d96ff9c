// Tests of the alignment-guided superposition through the command loop on
// two copies of haemoglobin (2hhb of emboss-test) read as objects h1 and
// h2, with hand alignments linked to their chains: a shifted alignment
// mended to the diagonal, exact mode, tearing with the retain ratio, the
// clean-up of isolated pairs, the threshold's range, the argument errors,
// the outputs and the move of the second object; find with ali_out and
// with the alignment keyword.
#include "engine/sequence/analysis/alignsuper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tempvals.h"  // mkbfal
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"  // vkAllocFailAfter
#include "tests/engine/sequence/analysis/hbpair.h"
#include "tests/engine/testscript.h"

namespace alignsuper_test {

const int kAlpha = 141;  // residues of chain a

class AlignSuperTest : public hbpair::HaemoglobinPairTest {
protected:
  void SetUp() override {
    HaemoglobinPairTest::SetUp();
    if (HasFatalFailure()) return;
    h1 = sh->firstObject;
    h2 = h1->next;
    a1 = chain(h1, "a");
    a2 = chain(h2, "a");
    ASSERT_TRUE(a1 && a2);
    for (S_RE* re = a1->firstRes; re; re = re->next)
      if (re->rety && re->rety->classIndex == 0) alpha += re->rety->code;
    ASSERT_EQ(alpha.size(), static_cast<size_t>(kAlpha));
  }
  static S_ML* chain(S_OB* ob, const char* name) {
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (!std::strcmp(ml->name, name)) return ml;
    return nullptr;
  }
  // The alignment name read from FASTA text, its first two sequences
  // linked to the chains one and two and nothing else linked.
  S_VAAL* alignment(const char* name, const std::string& fasta, S_ML* one, S_ML* two) {
    testshell::writeFile(home + "/" + name + ".fa", fasta);
    run(("read alignment \"" + std::string(name) + ".fa\" mute\n").c_str());
    S_VAAL* al = static_cast<S_VAAL*>(settingRecord(name, WD_ALIGNMENT));
    EXPECT_NE(al, nullptr) << reported;
    if (!al) return nullptr;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->seq = nullptr, ml->ali = nullptr;
    if (one) one->seq = al->se[0];
    if (two && al->nseq > 1) two->seq = al->se[1];
    return al;
  }
  // The alpha chain against itself, the second copy offset by shift
  // columns (gaps at both ends).
  std::string shifted(int shift) const {
    const std::string gaps(static_cast<size_t>(shift), '-');
    return ">s1\n" + alpha + gaps + "\n>s2\n" + gaps + alpha + "\n";
  }
  // The alpha chain against itself.
  std::string identical() const { return ">s1\n" + alpha + "\n>s2\n" + alpha + "\n"; }
  // Partner of each residue of the first sequence, -1 for none.
  static std::vector<int> pairs(const S_VAAL* al) {
    std::vector<int> map(static_cast<size_t>(al->se[0]->length), -1);
    for (int c = 0; c < al->length; c++)
      if (al->al[0][c] >= 0) map[static_cast<size_t>(al->al[0][c])] = al->al[1][c];
    return map;
  }
  static std::vector<int> diagonal(int n) {
    std::vector<int> map;
    for (int k = 0; k < n; k++) map.push_back(k);
    return map;
  }
  // Residues of ml marked in the selection slot.
  static int marked(const S_ML* ml, int slot) {
    int n = 0;
    for (S_RE* re = ml->firstRes; re; re = re->next) n += (re->selMask & slotBit(slot)) != 0;
    return n;
  }
  static std::vector<double> realArray(const char* name) {
    const S_VADBAY* r = static_cast<const S_VADBAY*>(settingRecord(name, WD_RARRAY));
    return r && r->pt ? std::vector<double>(r->pt, r->pt + r->size) : std::vector<double>();
  }
  // Every atom of ob turned by 30 degrees about z and moved.
  static void displace(S_OB* ob) {
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          const double x = a->x, y = a->y;
          a->x = c * x - s * y + 12;
          a->y = s * x + c * y - 7;
          a->z += 5;
        }
  }
  // The largest distance between the label atoms of the two chains.
  static double labelDeviation(const S_ML* one, const S_ML* two) {
    double worst = 0;
    for (S_RE *p = one->firstRes, *q = two->firstRes; p && q; p = p->next, q = q->next) {
      if (!p->labelAtom || !q->labelAtom) continue;
      const double dx = p->labelAtom->x - q->labelAtom->x, dy = p->labelAtom->y - q->labelAtom->y,
                   dz = p->labelAtom->z - q->labelAtom->z;
      worst = std::fmax(worst, std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    return worst;
  }
  // The label atom of residue k (from 0) of ml.
  static S_AT* label(S_ML* ml, int k) {
    S_RE* re = ml->firstRes;
    for (int i = 0; re && i < k; i++) re = re->next;
    return re ? re->labelAtom : nullptr;
  }
  S_OB *h1 = nullptr, *h2 = nullptr;
  S_ML *a1 = nullptr, *a2 = nullptr;
  std::string alpha;
};

// Three columns off on identical copies: the fits, tearing and the
// re-alignment walk back to the diagonal, and a repeated map ends the
// steps with a stacked state.
TEST_F(AlignSuperTest, ShiftedAlignmentOfIdenticalCopiesBecomesTheDiagonal) {
  S_VAAL* al = alignment("shift", shifted(3), a1, a2);
  ASSERT_NE(al, nullptr);
  ASSERT_EQ(al->length, kAlpha + 3);
  setLogical("l_bug", 1);
  run("find shift\n");
  setLogical("l_bug", 0);
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find("\nTearing"), std::string::npos);
  EXPECT_NE(printed.find("\nCombining"), std::string::npos);
  EXPECT_NE(printed.find(" ...stack conf #"), std::string::npos);
  EXPECT_EQ(al->length, kAlpha);
  EXPECT_EQ(pairs(al), diagonal(kAlpha));
  ASSERT_NE(al->m1, nullptr);
  EXPECT_EQ(al->m1[0][1], 0.0f) << "the distance data of identical members";
  EXPECT_NEAR(settingReal("r_out", 0), 4 * std::log(kAlpha), 1e-4);
  EXPECT_EQ(marked(a1, sh->vaslat[0].slot), kAlpha);
  EXPECT_EQ(marked(a2, sh->vaslat[1].slot), kAlpha);
  EXPECT_EQ(marked(a2, sh->vaslat[0].slot), 0);
  EXPECT_EQ(marked(chain(h1, "b"), sh->vaslat[0].slot), 0);
  EXPECT_EQ(sh->slotLevel[sh->vaslat[0].slot], LEVEL_RESIDUE);
  EXPECT_TRUE(label(a1, 0)->selMask & slotBit(sh->vaslat[0].slot)) << "the atoms follow their residues";
  EXPECT_TRUE(a2->selMask & slotBit(sh->vaslat[1].slot));
  const std::vector<double> r = realArray("R_out");
  ASSERT_EQ(r.size(), 12u);
  for (int k = 0; k < 12; k++) EXPECT_NEAR(r[static_cast<size_t>(k)], k % 5 == 0 ? 1 : 0, 1e-5) << k;
  const S_VAMT* m = static_cast<const S_VAMT*>(settingRecord("M_out", WD_MATRIX));
  ASSERT_TRUE(m && m->mt);
  ASSERT_EQ(m->rows, 3);
  ASSERT_EQ(m->cols, 3);
  for (int k = 0; k < 9; k++) EXPECT_NEAR(m->mt[k / 3][k % 3], k % 4 == 0 ? 1 : 0, 1e-5) << k;
}

// Exact mode ignores the columns: from positions alone, on copies lying
// on each other, the diagonal even from an alignment 20 columns off.
TEST_F(AlignSuperTest, ExactModeBuildsTheAlignmentFromPositions) {
  S_VAAL* al = alignment("shift", shifted(20), a1, a2);
  ASSERT_NE(al, nullptr);
  setLogical("l_info", 1);
  run("find shift exact\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed.find(" Info> step #1 "), std::string::npos) << "step 1 goes straight to the re-alignment";
  EXPECT_EQ(pairs(al), diagonal(kAlpha));
  EXPECT_NEAR(settingReal("r_out", 0), 4 * std::log(kAlpha), 1e-4);
}

// On identical copies every pair fits to 0: the cut is 0 and tearing
// takes all it may, half of them at the default ratio, none at 1.
TEST_F(AlignSuperTest, RetainRatioBoundsTheTearing) {
  struct Case {
    const char* arguments;
    const char* refit;  // the fit after tearing, or null
  } cases[] = {
      {"", " Info>           rmsd=  0.00 / 71  res.;"},
      {" 3. 1.", nullptr},
      {" 3. 0.9", " Info>           rmsd=  0.00 / 127 res.;"},
      // Out of range: 0.5.
      {" 3. 2.", " Info>           rmsd=  0.00 / 71  res.;"},
      {" 3. -1", " Info>           rmsd=  0.00 / 71  res.;"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // A new alignment each time: find rewrites it.
    const std::string name = "same" + std::to_string(number++);
    S_VAAL* al = alignment(name.c_str(), identical(), a1, a2);
    ASSERT_NE(al, nullptr);
    setLogical("l_info", 1);
    run(("find " + name + c.arguments + "\n").c_str());
    EXPECT_EQ(reported, "");
    EXPECT_EQ(pairs(al), diagonal(kAlpha));
    if (c.refit) {
      EXPECT_NE(printed.find(c.refit), std::string::npos) << printed;
    } else {
      EXPECT_EQ(printed.find(" Info>           rmsd="), std::string::npos) << printed;
    }
  }
}

// Chain a of h2 with the label atoms of residues 48, 49, 51 and 52 (from
// 0) lifted 30 A: tearing takes them and leaves residue 50 an isolated
// pair, which only the clean-up removes.
TEST_F(AlignSuperTest, ThresholdAndCleanupOfIsolatedPairs) {
  for (int k : {48, 49, 51, 52}) label(a2, k)->z += 30;
  std::vector<int> cleaned = diagonal(kAlpha), isolated = diagonal(kAlpha);
  for (int k : {48, 49, 50, 51, 52}) cleaned[static_cast<size_t>(k)] = -1;
  for (int k : {48, 49, 51, 52}) isolated[static_cast<size_t>(k)] = -1;
  const std::vector<int> all = diagonal(kAlpha);
  struct Case {
    const char* arguments;
    bool wrapLine;
    const std::vector<int>& expected;
  } cases[] = {
      {"", true, cleaned},
      {"", false, isolated},
      // Out of range: 3.0.
      {" 150", true, cleaned},
      {" 150", false, isolated},
      // Within 40 A the lifted residues come back in.
      {" 40", true, all},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arguments) + (c.wrapLine ? " l_wrapLine" : ""));
    const std::string name = "lifted" + std::to_string(number++);
    S_VAAL* al = alignment(name.c_str(), identical(), a1, a2);
    ASSERT_NE(al, nullptr);
    setLogical("l_wrapLine", c.wrapLine);
    setLogical("l_info", 1);
    run(("find " + name + c.arguments + "\n").c_str());
    setLogical("l_wrapLine", 1);
    EXPECT_EQ(reported, "");
    EXPECT_EQ(pairs(al), c.expected);
    EXPECT_EQ(printed.find(" Info> cleanup :") != std::string::npos, c.wrapLine);
  }
  // The clean-up names what it tears: glycine 51 of chain a.
  ASSERT_NE(alignment("debug", identical(), a1, a2), nullptr);
  setLogical("l_bug", 1);
  run("find debug\n");
  setLogical("l_bug", 0);
  EXPECT_NE(printed.find(" tearing> g51 from 50\n"), std::string::npos);
}

TEST_F(AlignSuperTest, ArgumentAndLinkErrors) {
  const std::string rows = identical();
  struct Case {
    const char* name;
    std::string fasta;
    bool linked;
    const char* message;
  } cases[] = {
      {"three", rows + ">s3\n" + alpha + "\n", true, "[1267] alignment three has more than 2 sequences"},
      {"unlinked", rows, false,
       "[1268] this command needs an alignment with 2 sequences linked to molecules"},
      // Two aligned columns only.
      {"two", ">s1\n" + alpha + std::string(kAlpha - 2, '-') + "\n>s2\n" + alpha.substr(0, 2) +
           std::string(kAlpha - 2, '-') + alpha.substr(2) + "\n",
       true, "[1275] molecules are too dissimilar, cannot align"},
      // The sequences are shorter than their molecules.
      {"short", ">s1\n" + alpha.substr(1) + "\n>s2\n" + alpha.substr(1) + "\n", true,
       "[1273] broken sequence link; residue counts: 1st mol: 141,140   2nd mol: 141,140"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    S_VAAL* al = alignment(c.name, c.fasta, c.linked ? a1 : nullptr, c.linked ? a2 : nullptr);
    ASSERT_NE(al, nullptr);
    const int length = al->length;
    setSettingReal("r_out", 5);
    run(("find " + std::string(c.name) + "\n").c_str());
    EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
    EXPECT_EQ(al->length, length);
    EXPECT_EQ(settingReal("r_out", -1), 0);
  }
  // A position beyond the first molecule.
  S_VAAL* al = alignment("far", rows, a1, a2);
  ASSERT_NE(al, nullptr);
  al->al[0][5] = 500;
  run("find far\n");
  EXPECT_NE(reported.find("[1274] bad alignment far"), std::string::npos) << reported;
  // A residue without its label atom.
  ASSERT_NE(alignment("nolabel", rows, a1, a2), nullptr);
  S_RE* third = a2->firstRes->next->next;
  S_AT* kept = third->labelAtom;
  third->labelAtom = nullptr;
  run("find nolabel\n");
  third->labelAtom = kept;
  EXPECT_NE(reported.find("[1271] no LABEL atom in a_h2.a/^S3"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[1284] in find ali_ . Usage: find {ali_name|alignment} [superimpose] "
                          "[r_threshold=3.0 [r_retainRatio=0.5]]"),
            std::string::npos)
      << reported;
  // No memory for the new rows: the alignment keeps its own.
  al = alignment("nomemory", shifted(3), a1, a2);
  ASSERT_NE(al, nullptr);
  testing::internal::CaptureStderr();
  vkAllocFailAfter(1);
  EXPECT_EQ(alignSuper(al, false, false, 3, 0.5, 0), 0);
  vkAllocFailAfter(0);
  reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(reported.find("while NNEW(numt_t,"), std::string::npos) << reported;
  EXPECT_EQ(al->length, kAlpha + 3);
  EXPECT_EQ(al->al[1][3], 0);
  // A column of two gaps: the length is not what the pairs say, which is
  // only a warning.
  al = alignment("gapcolumn", ">s1\n-" + alpha + "\n>s2\n-" + alpha + "\n", a1, a2);
  ASSERT_NE(al, nullptr);
  setLogical("l_warn", 1);
  run("find gapcolumn\n");
  setLogical("l_warn", 0);
  EXPECT_NE(reported.find(" Warning> [133] alignment length is not right for gapcolumn\n"), std::string::npos)
      << reported;
  EXPECT_EQ(al->length, kAlpha);
  // An alignment computed in the command's scratch space.
  testing::internal::CaptureStderr();
  EXPECT_EQ(alignSuper(mkbfal(2), false, false, 3, 0.5, 0), 0);
  reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(reported.find("[1266] cannot use a constant alignment (Hint: assign this expression to a variable)"),
            std::string::npos)
      << reported;
}

// Without superimpose nothing moves and R_out carries the second chain
// onto the first; with it the second object lies on the first.
TEST_F(AlignSuperTest, SuperimposeMovesTheSecondObject) {
  displace(h2);
  ASSERT_NE(alignment("same", identical(), a1, a2), nullptr);
  const double before = labelDeviation(a1, a2);
  ASSERT_GT(before, 10);
  run("find same\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(labelDeviation(a1, a2), before);
  const std::vector<double> r = realArray("R_out");
  ASSERT_EQ(r.size(), 12u);
  for (int k : {0, 70, 140}) {
    const S_AT *p = label(a1, k), *q = label(a2, k);
    const double moved[3] = {r[0] * q->x + r[1] * q->y + r[2] * q->z + r[3],
                             r[4] * q->x + r[5] * q->y + r[6] * q->z + r[7],
                             r[8] * q->x + r[9] * q->y + r[10] * q->z + r[11]};
    EXPECT_NEAR(moved[0], p->x, 1e-4) << k;
    EXPECT_NEAR(moved[1], p->y, 1e-4) << k;
    EXPECT_NEAR(moved[2], p->z, 1e-4) << k;
  }
  EXPECT_NEAR(r[0], std::cos(M_PI / 6), 1e-6);
  EXPECT_NEAR(r[1], std::sin(M_PI / 6), 1e-6);
  ASSERT_NE(alignment("again", identical(), a1, a2), nullptr);
  run("find again superimpose\n");
  EXPECT_EQ(reported, "");
  EXPECT_LT(labelDeviation(a1, a2), 1e-4);
  // The other chains and the hetero groups moved with it.
  EXPECT_LT(labelDeviation(chain(h1, "b"), chain(h2, "b")), 1e-4);
  S_ML *last1 = h1->firstMol, *last2 = h2->firstMol;
  while (last1->next) last1 = last1->next;
  while (last2->next) last2 = last2->next;
  const S_AT *first = residueAtoms(last1->firstRes), *second = residueAtoms(last2->firstRes);
  ASSERT_TRUE(first && second);
  EXPECT_STREQ(last1->name, last2->name);
  EXPECT_NEAR(first->x, second->x, 1e-4);
  EXPECT_NEAR(first->z, second->z, 1e-4);
}

// find with an alignment named ali_out, and the keyword alignment with
// the one user alignment, and with two.
TEST_F(AlignSuperTest, FindAliOutAndTheAlignmentKeyword) {
  ASSERT_EQ(sh->nAlignments - sh->nSysAlignments, 0);
  S_VAAL* al = alignment("shift", shifted(3), a1, a2);
  ASSERT_NE(al, nullptr);
  run("find alignment\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(al->length, kAlpha);
  EXPECT_NEAR(settingReal("r_out", 0), 4 * std::log(kAlpha), 1e-4);
  S_VAAL* again = alignment("again", shifted(3), a1, a2);
  ASSERT_NE(again, nullptr);
  run("find alignment\n");
  EXPECT_NE(reported.find("[1217] Use: find ali_name"), std::string::npos) << reported;
  EXPECT_EQ(again->length, kAlpha + 3);
  run("ali_out = again\n");
  S_VAAL* out = static_cast<S_VAAL*>(settingRecord("ali_out", WD_ALIGNMENT));
  ASSERT_TRUE(out && out->length == kAlpha + 3) << reported;
  // The assignment links the sequences again (s1 also matches chain c).
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->seq = nullptr;
  a1->seq = out->se[0];
  a2->seq = out->se[1];
  setSettingReal("r_out", 0);
  run("find ali_out\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(out->length, kAlpha);
  EXPECT_EQ(pairs(out), diagonal(kAlpha));
  EXPECT_EQ(again->length, kAlpha + 3) << "the alignment copied stays";
  EXPECT_NEAR(settingReal("r_out", 0), 4 * std::log(kAlpha), 1e-4);
}

}  // namespace alignsuper_test
