// Tests of the built-in parameter texts through their real readers: the
// published counts, spot values of every table, and the texts free of the
// distributed files' notices and source marks. (That the generators write
// the committed texts again is the check of tools/data/check.)
#include "engine/forcefield/energy/partexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/forcefield/energy/covalent.h"
#include "engine/forcefield/energy/nbtypes.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace partexts_test {

typedef int (*Reader)(const char*, unsigned long long);

class BuiltInTextTest : public testshell::ShellOutputTest {
protected:
  // Runs reader over its built-in text; what it printed lands in reported.
  int read(Reader reader) {
    int r = 0;
    reported = testshell::errorsOf([&] { r = reader(nullptr, 0); });
    reported += testshell::drain(err) + testshell::drain(out);
    return r;
  }
  std::string reported;
};

const double kBond = 71.96625, kAngle = 71.96568080495746, kDegree = M_PI / 180;

const S_BSTY* bondOf(int key) {
  for (int k = sh->nbsty; k < sh->bstyEnd; k++)
    if (sh->bsty[k].key == key) return &sh->bsty[k];
  return nullptr;
}

const S_BBTY* angleOf(int key) {
  for (int k = sh->nbbty; k < sh->bbtyEnd; k++)
    if (sh->bbty[k].nu == key) return &sh->bbty[k];
  return nullptr;
}

const S_TOTY* torsionOf(int key, int from, int to) {
  for (int k = from; k < to; k++)
    if (sh->toty[k].key == key) return &sh->toty[k];
  return nullptr;
}

TEST_F(BuiltInTextTest, ReadersFindThePublishedCounts) {
  struct Case {
    Reader reader;
    const char* reported;
  };
  const Case cases[] = {
      {rd_bbty, " Info> 2342 bond angle parameters read from built-in mmffbbt\n"},
      {rd_bsty, " Info>  493 bond stretching parameters read from built-in mmffbst\n"},
      {rd_toty, " Info>  926 torsion and  117 out-of-plane bending types read from built-in mmfftot\n"},
      {rd_vwty, " Info>  102 vw parameters read from built-in mmffvwt\n"},
      {rd_chty, " Info>   98x98 bond charge increment parameters read from built-in vekbci\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.reader), 1) << c.reported;
    EXPECT_EQ(reported, c.reported);
  }
  EXPECT_EQ(sh->nbbtyMmff, 2342);
  EXPECT_EQ(sh->nbstyMmff, 493);
  EXPECT_EQ(sh->totyOop - TO_EXTRA_END, 926);
  EXPECT_EQ(sh->totyEnd - sh->totyOop, 117);
  EXPECT_EQ(sh->nmmffvw, 102);
  EXPECT_EQ(sh->nbci, 98);
  // The trace over the start-up frequencies scales the matrix; B and Z are
  // added to the 21 letters of the ruler. No warning (the matrix is regular).
  EXPECT_EQ(read(rd_aacmmt), 1);
  EXPECT_EQ(reported.rfind(" Info> 1 23x23 comp_matrix `gonnet' read from built-in vekcmp (Scale= 4.5058 O= ", 0), 0u)
      << reported;
  EXPECT_EQ(reported.find("Warning"), std::string::npos) << reported;
  EXPECT_EQ(sh->ncmmt, 1);
  EXPECT_EQ(sh->cmmtLetters, 23);
  // The text's eight rows of gonnet replace the default ones of the table.
  EXPECT_EQ(sh->ncmmtpa, 64);
}

TEST_F(BuiltInTextTest, CovalentSpotValues) {
  ASSERT_EQ(read(rd_bsty), 1);
  ASSERT_EQ(read(rd_bbty), 1);
  ASSERT_EQ(read(rd_toty), 1);
  // Bonds: types 1-2 of class 0 is key 1036; the class-1 bond of types 2-2.
  const S_BSTY* b = bondOf(1036);
  ASSERT_NE(b, nullptr);
  EXPECT_DOUBLE_EQ(b->fc, 4.539 * kBond);
  EXPECT_DOUBLE_EQ(b->r0, 1.482);
  ASSERT_NE(b = bondOf(mmffBondKey(1, 2, 2)), nullptr);
  EXPECT_DOUBLE_EQ(b->fc, 5.310 * kBond);
  EXPECT_DOUBLE_EQ(b->r0, 1.430);
  // Angles: 1-1-1, and 1-4-4 whose published 180 degrees is kept as 179.
  const S_BBTY* a = angleOf(mmffAngleKey(0, 1, 1, 1));
  ASSERT_NE(a, nullptr);
  EXPECT_DOUBLE_EQ(a->fc, 0.851 * kAngle);
  EXPECT_NEAR(a->th0, 109.608 * kDegree, 1e-12);
  ASSERT_NE(a = angleOf(mmffAngleKey(0, 1, 4, 4)), nullptr);
  EXPECT_NEAR(a->th0, 179 * kDegree, 1e-12);
  EXPECT_DOUBLE_EQ(a->fc, 0.423 * kAngle);
  // Torsions with V1-V3 halved, the class-5 default, and out-of-plane.
  const S_TOTY* t = torsionOf(mmffTorsionKey(0, 1, 1, 1, 1), TO_EXTRA_END, sh->totyOop);
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->t1, 0.103 / 2);
  EXPECT_DOUBLE_EQ(t->t2, 0.681 / 2);
  EXPECT_DOUBLE_EQ(t->t3, 0.332 / 2);
  ASSERT_NE(t = torsionOf(mmffTorsionKey(5, 0, 1, 1, 0), TO_EXTRA_END, sh->totyOop), nullptr);
  EXPECT_DOUBLE_EQ(t->t2, -0.8 / 2);
  ASSERT_NE(t = torsionOf(mmffOopKey(1, 2, 1, 2), sh->totyOop, sh->totyEnd), nullptr);
  EXPECT_DOUBLE_EQ(t->a, 0.030 * kAngle);
  ASSERT_NE(t = torsionOf(mmffOopKey(0, 82, 0, 0), sh->totyOop, sh->totyEnd), nullptr);
  EXPECT_DOUBLE_EQ(t->a, 0);
}

TEST_F(BuiltInTextTest, VanDerWaalsPairsAndPlatinum) {
  ASSERT_EQ(read(rd_vwty), 1);
  auto cell = [](int i, int j) { return sh->mmffvw[i * MMFF_VW_TYPES + j]; };
  // Hand-computed from the combination rules: 1/1, and the donor-acceptor
  // pair 6/21 after the DARAD and DAEPS scaling.
  EXPECT_NEAR(cell(1, 1)[2], 3.937739, 1e-6);
  EXPECT_NEAR(cell(1, 1)[0], 0.067797, 1e-6);
  EXPECT_NEAR(cell(6, 21)[2], 2.468779, 1e-6);
  EXPECT_NEAR(cell(6, 21)[0], 0.018872, 1e-6);
  EXPECT_NEAR(cell(21, 6)[2], 2.468779, 1e-6);
  EXPECT_NEAR(cell(1, 1)[1], std::pow(cell(1, 1)[2], 7), 1e-9);
  // The platinum substitutes take the iron ion rows; type 100 stays empty.
  for (int k = 0; k < 3; k++) {
    EXPECT_DOUBLE_EQ(cell(101, 101)[k], cell(88, 88)[k]);
    EXPECT_DOUBLE_EQ(cell(102, 102)[k], cell(87, 87)[k]);
    EXPECT_DOUBLE_EQ(cell(101, 6)[k], cell(88, 6)[k]);
    EXPECT_EQ(cell(100, 1)[k], 0);
  }
  EXPECT_GT(cell(101, 101)[0], 0);
}

TEST_F(BuiltInTextTest, ChargeIncrementSpotValues) {
  ASSERT_EQ(read(rd_chty), 1);
  // "0 5 37 -0.15": the larger type's row, negated.
  EXPECT_FLOAT_EQ(bciAt(37, 5), 0.15f);
  // Class 1 of types 2 and 3: the smaller type's row.
  EXPECT_FLOAT_EQ(bciAt(2, 3), 0.0144f);
  // No published increment for 1-7: the partial increments 0 and -0.687.
  EXPECT_FLOAT_EQ(bciAt(1, 7), 0.687f);
  EXPECT_FLOAT_EQ(bciAt(7, 1), 0.687f);
  EXPECT_FLOAT_EQ(sh->bciFactor[32], 0.5f);
  EXPECT_FLOAT_EQ(sh->bciFactor[62], 0.25f);
  EXPECT_FLOAT_EQ(sh->bciFactor[1], 0);
}

TEST_F(BuiltInTextTest, ComparisonMatrixSpotValues) {
  ASSERT_EQ(read(rd_aacmmt), 1);
  const S_CMMT* m = sh->cmmt[0];
  auto at = [&](char a, char b) { return m->m[a - 'A'][b - 'A']; };
  const double scale = sh->cmDivisor;
  EXPECT_NEAR(scale, 4.5058, 5e-5);
  EXPECT_NEAR(at('W', 'W') * scale, 14.2, 1e-5);
  EXPECT_NEAR(at('S', 'S') * scale, 2.2, 1e-5);
  EXPECT_NEAR(at('S', 'T') * scale, 1.5, 1e-5);
  EXPECT_NEAR(at('T', 'S') * scale, 1.5, 1e-5);
  EXPECT_NEAR(at('X', 'X') * scale, -0.2, 1e-5);
  EXPECT_NEAR(at('X', 'C') * scale, -0.1, 1e-5);
  EXPECT_NEAR(at('W', 'X') * scale, -0.1, 1e-5);
  // B and Z are the averages of D, N and E, Q.
  EXPECT_FLOAT_EQ(at('B', 'A'), (at('D', 'A') + at('N', 'A')) / 2);
  EXPECT_FLOAT_EQ(at('Z', 'W'), (at('E', 'W') + at('Q', 'W')) / 2);
  EXPECT_FLOAT_EQ(at('B', 'B'), 1.0f);
  EXPECT_DOUBLE_EQ(sh->cmLambda, 1.025);
  EXPECT_DOUBLE_EQ(sh->cmH, 0.190);
  const S_CMMTPA* p = nullptr;
  for (int k = 0; k < sh->ncmmtpa; k++)
    if (!std::strcmp(sh->cmmtpa[k].name, "gonnet") && sh->cmmtpa[k].open == 2.4 && sh->cmmtpa[k].extend == 0.15)
      p = &sh->cmmtpa[k];
  ASSERT_NE(p, nullptr);
  EXPECT_DOUBLE_EQ(p->stat[8], 2.819);
  EXPECT_DOUBLE_EQ(p->stat[11], 0.0056);
}

TEST(BuiltInTexts, HoldNoNoticesOrSourceMarksOfTheDistributedFiles) {
  const char* const phrases[] = {"Copyright", "Merck", "Rights Reserved", "PMID", "Exhaustive matching"};
  const char* const marks[] = {"C94", "C94S", "X94", "E94", "#C94", "#C94S", "#X94", "#E94", "DEF", "Def", "$"};
  for (int k = 0; k < PT_NTEXTS; k++) {
    std::string text = parText(k);
    for (const char* p : phrases) EXPECT_EQ(text.find(p), std::string::npos) << parTextLabel(k) << ": " << p;
    std::istringstream words(text);
    for (std::string w; words >> w;)
      for (const char* m : marks) EXPECT_NE(w, m) << parTextLabel(k);
  }
}

}  // namespace partexts_test
