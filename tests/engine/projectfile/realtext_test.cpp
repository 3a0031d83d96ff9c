// Tests of the real-valued text writers on write command lines: real
// arrays with and without number, append and a second name, matrices one
// and all, profiles in both number forms, the usage and empty-store
// errors, and the comparison matrices: the decimals chosen and carried,
// the scale D / A, and the round trip through their reader.
#include "engine/projectfile/realtext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/projectfile/outfile.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/projectfile/writeline.h"

namespace realtext_test {

class RealTextTest : public writeline::WriteLineTest {
protected:
  void TearDown() override {
    parTextOverride(PT_VEKCMP, nullptr);
    WriteLineTest::TearDown();
  }
  int rarray(const std::string& words) {
    return call(words, cm_rarray, [] { return wrRarray(take<S_VADBAY>(WD_RARRAYCONST)); });
  }
  int matrices(const std::string& words) {
    return call(words, cm_matrix, [] { return wrMatrix(take<S_VAMT>(WD_MATRIXCONST)); });
  }
  // A profile of n positions whose cell (row, slot) is value(row, slot).
  S_VAPF* profile(const char* name, int n, float (*value)(int, int)) {
    S_VAPF* p = &sh->vapf[variable(name, WD_PROFILE)];
    p->length = n;
    p->mx = reinterpret_cast<float**>(mnew(n, 29, 4));
    for (int r = 0; r < n; r++)
      for (int s = 0; s < 29; s++) {
        float v = value(r, s);
        std::memcpy(&p->mx[r][s], &v, sizeof v);
      }
    return p;
  }
  // Only the given letters in use.
  void letters(const char* in) {
    for (int k = 0; k < 27; k++) sh->aaLetters[k] = 0;
    for (const char* c = in; *c; c++) sh->aaLetters[*c - 'A'] = 1;
  }
  // Reads comparison-matrix text with the landed reader; its result.
  int readMatrices(const std::string& text) {
    fixture = text;
    parTextOverride(PT_VEKCMP, fixture.c_str());
    int r = 0;
    testshell::errorsOf([&] { r = rd_aacmmt(nullptr, 0); });
    testshell::drain(out);
    testshell::drain(err);
    return r;
  }
  // What wr_aacmmt prints on the output channel.
  std::string matrixText() { return shown([] { return wr_aacmmt(); }); }
  std::string fixture;
};

TEST_F(RealTextTest, PrecisionOnlyRises) {
  struct Case {
    double v;
    int before, after, below;
  } cases[] = {
      {2.0, 0, 0, 1},    {2.04, 0, 0, 1},  // within 0.05 of a whole number
      {2.06, 0, 2, 0},   {0.5, 0, 1, 1},  {-0.5, 0, 1, 1}, {0.25, 0, 2, 0},
      {-1.96, 0, 0, 1},  {3.0, 1, 1, 1},  // never lowered
      {0.123, 1, 2, 0},  {7.0, 2, 2, 0},
  };
  for (const Case& c : cases) {
    int p = c.before;
    EXPECT_EQ(n_prec(c.v, &p), c.below) << c.v;
    EXPECT_EQ(p, c.after) << c.v;
  }
}

TEST_F(RealTextTest, RealArrays) {
  run("ra = {1.5, -2.25, 3.0}\n");
  struct Case {
    const char* words;
    const char* file;
    const char* content;
    const char* info;
  } cases[] = {
      {"rarray ra", "ra.rar", "1.500000\n-2.250000\n3.000000\n", " Info> 1 rarray written to file  ra.rar\n"},
      {"rarray ra \"out\" number", "out.rar", "1 1.500000\n2 -2.250000\n3 3.000000\n",
       " Info> 1 rarray written to file  out.rar\n"},
      // The second name replaces the first; an own extension stays.
      {"rarray ra \"first\" \"second.txt\"", "second.txt", "1.500000\n-2.250000\n3.000000\n",
       " Info> 1 rarray written to file  second.txt\n"},
      {"rarray append ra \"out\"", "out.rar",
       "1 1.500000\n2 -2.250000\n3 3.000000\n1.500000\n-2.250000\n3.000000\n",
       " Info> 1 rarray appended to file  out.rar\n"},
      // A temporary value has no name of its own.
      {"rarray {0.125, 12345678.5}", "rarray.rar", "0.125000\n12345678.500000\n",
       " Info> 1 rarray written to file  rarray.rar\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rarray(c.words), 1) << c.words << ": " << reported;
    EXPECT_EQ(file(c.file), c.content) << c.words;
    EXPECT_EQ(printed, c.info) << c.words;
  }
  EXPECT_FALSE(exists("first.rar"));
}

TEST_F(RealTextTest, AllRealArraysAndTheDefaultName) {
  EXPECT_EQ(rarray("rarray"), 0);
  EXPECT_NE(reported.find("[2808] real arrays not loaded/created"), std::string::npos) << reported;
  // The only user array names the file.
  run("one = {1.0, 2.0}\n");
  EXPECT_EQ(rarray("rarray"), 1);
  EXPECT_EQ(file("one.rar"), "1.000000\n2.000000\n");
  EXPECT_EQ(printed, " Info> 1 rarray written to file  one.rar\n");
  // Several follow each other without separators, numbered each from 1.
  run("two = {-0.5}\n");
  EXPECT_EQ(rarray("rarray number"), 1);
  EXPECT_EQ(file("rarrays.rar"), "1 1.000000\n2 2.000000\n1 -0.500000\n");
  EXPECT_EQ(printed, " Info> 2 rarrays written to file  rarrays.rar\n");
}

TEST_F(RealTextTest, Matrices) {
  matrix("m", 2, 3, {1, 2.5f, -3, 0.125f, 0, 1e6f});
  EXPECT_EQ(matrices("matrix m"), 1) << reported;
  EXPECT_EQ(file("m.mat"), "1. 2.5 -3.\n0.125 0. 1000000.\n");
  EXPECT_EQ(printed, " Info> 1 matrix written to file  m.mat\n");
  // number is taken off and changes nothing.
  EXPECT_EQ(matrices("matrix m number \"n\""), 1) << reported;
  EXPECT_EQ(file("n.mat"), "1. 2.5 -3.\n0.125 0. 1000000.\n");
  // All matrices: each headed by its name.
  matrix("k", 1, 1, {-0.75f});
  EXPECT_EQ(matrices("matrix"), 1) << reported;
  EXPECT_EQ(file("matrices.mat"), "#>M m\n1. 2.5 -3.\n0.125 0. 1000000.\n#>M k\n-0.75\n");
  EXPECT_EQ(printed, " Info> 2 matrixes written to file  matrices.mat\n");
}

float graded(int row, int slot) { return slot == 28 ? 1.0f : static_cast<float>(row * 10 + slot) / 4; }
float flat(int, int) { return -FLT_MAX; }
float tied(int, int slot) { return slot == 2 || slot == 6 ? 5.0f : 1.0f; }

TEST_F(RealTextTest, Profiles) {
  letters("ACGT");
  EXPECT_EQ(call("profile \"p\"", cm_profile, [] { return wrProfile(nullptr); }), 0);
  EXPECT_NE(reported.find("[2820] profiles not loaded"), std::string::npos) << reported;
  S_VAPF* p = profile("pf", 2, graded);
  const char head[] =
      " (Peptide) PROFILE OF pf Length: 2\n\n"
      "Buried Group Weighting =   1.0\nGap Penalties for Coil Regions = 100\nCoil Region Weighting =   1.0\n\n";
  EXPECT_EQ(call("profile", cm_profile, [&] { return wrProfile(p); }), 1) << reported;
  // Consensus: the greatest value among the codes in use (T, code 19).
  EXPECT_EQ(file("pf.prf"), std::string(head) +
                                "Cons A    C    G    T   Gap  Len ..\n"
                                "! 0\n"
                                " T    0    0    2    5    7    1\n"
                                " T    2    3    4    7    9    1\n"
                                " *    0    0    0    0    0    0\n");
  EXPECT_EQ(printed, " Info> 1 profile written to file  pf.prf\n");
  EXPECT_EQ(call("profile \"r\" real", cm_profile, [&] { return wrProfile(p); }), 1) << reported;
  EXPECT_EQ(file("r.prf"), std::string(head) +
                               "Cons A      C      G      T     Gap  Len ..\n"
                               "! 0\n"
                               " T    0.0    0.5    1.5    4.8    6.8    1.0\n"
                               " T    2.5    3.0    4.0    7.2    9.2    1.0\n"
                               " *    0    0    0    0    0    0\n");
  // Position marks before 0, 10 and 20; ties go to the first code; no
  // value above the lowest float gives A.
  profile("long", 25, tied);
  profile("low", 1, flat);
  EXPECT_EQ(call("profile \"all\"", cm_profile, [] { return wrProfile(nullptr); }), 1) << reported;
  std::string all = file("all.prf");
  EXPECT_EQ(printed, " Info> 3 profiles written to file  all.prf\n");
  size_t longAt = all.find("PROFILE OF long"), lowAt = all.find("PROFILE OF low");
  ASSERT_NE(lowAt, std::string::npos);
  std::string longText = all.substr(longAt, lowAt - longAt);
  int marks = 0;
  for (size_t at = longText.find("\n! "); at != std::string::npos; at = longText.find("\n! ", at + 1)) marks++;
  EXPECT_EQ(marks, 3);
  EXPECT_NE(longText.find("! 20\n C    1    5    5    1    1    1\n"), std::string::npos) << longText;
  EXPECT_NE(all.find("! 0\n A-340282346638528859811704183484516925440-340282346638528859811704183484516925440"),
            std::string::npos)
      << all.substr(lowAt);
}

TEST_F(RealTextTest, UsageErrorsWriteNothing) {
  run("ra = {1.5}\n");
  matrix("m", 1, 1, {1});
  S_VAPF* p = profile("pf", 1, graded);
  struct Case {
    std::function<int()> write;
    const char* file;
    const char* message;
  } cases[] = {
      {[&] { return rarray("rarray ra \"x\" 5"); }, "x.rar",
       "[2809] wrong arguments. usage: write [append|number] rarray \"file\""},
      {[&] { return matrices("matrix m \"x\" real"); }, "x.mat",
       "[2813] wrong arguments. usage: write [append|number] matrix \"file\""},
      {[&] { return call("profile \"x\" number", cm_profile, [&] { return wrProfile(p); }); }, "x.prf",
       "[2821] wrong arguments. usage: write [append] [real] Profile \"file\""},
      // The file cannot be opened: nothing is reported as written.
      {[&] { return rarray("rarray ra \"no/such/dir/x\""); }, "no/such/dir/x.rar",
       "[3180] could not open file  no/such/dir/x.rar  for mode \"wb\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.write(), 0) << c.message;
    EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
    EXPECT_EQ(printed, "") << c.message;
    EXPECT_FALSE(exists(c.file)) << c.file;
  }
}

TEST_F(RealTextTest, PageInputWritesOnlyIntoItsPrivateDirectory) {
  run("ra = {1.5}\n");
  matrix("m", 1, 1, {1});
  S_VAPF* p = profile("pf", 1, graded);
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string priv = pagePrivateDir();
  sh->autoStartup = 1;
  expectPageWritesOnlyInside(priv, {
      {[&](const std::string& f) { return rarray("rarray ra \"" + f + "\""); }, ".rar"},
      {[&](const std::string& f) { return matrices("matrix m \"" + f + "\""); }, ".mat"},
      {[&](const std::string& f) { return call("profile \"" + f + "\"", cm_profile, [&] { return wrProfile(p); }); },
       ".prf"},
  });
  sh->autoStartup = 0;
  pageRemovePrivateDir();
}

TEST_F(RealTextTest, ComparisonMatrixDecimals) {
  letters("ACD");
  freeCompMatrices();
  int r = 1;
  std::string errors = testshell::errorsOf([&] { EXPECT_EQ(shown([] { return wr_aacmmt(); }, &r), ""); });
  EXPECT_EQ(r, 0);
  EXPECT_NE(errors.find("[2785] residue comparison matrices not loaded"), std::string::npos) << errors;
  struct Case {
    const char* text;
    const char* printed;
  } cases[] = {
      {" A C D ..\n 4 1 0\n 6 -1\n 5\n",
       "  A    C    D  ..\n    4    1    0  A\n         6   -1  C\n              5  D\n"},
      // Within 0.05 of whole numbers.
      {" A C D ..\n 4 2.04 0\n 6 -1\n 5\n",
       "  A    C    D  ..\n    4    2    0  A\n         6   -1  C\n              5  D\n"},
      {" A C D ..\n 4 0.5 0\n 6 -1\n 5\n",
       "  A    C    D  ..\n  4.0  0.5  0.0  A\n       6.0 -1.0  C\n            5.0  D\n"},
      {" A C D ..\n 4 2.06 0\n 6 -1\n 5\n",
       "  A    C    D  ..\n 4.00 2.06 0.00  A\n      6.00-1.00  C\n           5.00  D\n"},
      // The first matrix needs two decimals, the second keeps them.
      {" A C D ..\n 4 0.25 0\n 6 -1\n 5\n A C D ..\n 4 1 0\n 6 -1\n 5\n",
       "  A    C    D  ..\n 4.00 0.25 0.00  A\n      6.00-1.00  C\n           5.00  D\n"
       "  A    C    D  ..\n 4.00 1.00 0.00  A\n      6.00-1.00  C\n           5.00  D\n"},
      // The first is whole, the second needs one decimal.
      {" A C D ..\n 4 1 0\n 6 -1\n 5\n A C D ..\n 4 0.5 0\n 6 -1\n 5\n",
       "  A    C    D  ..\n    4    1    0  A\n         6   -1  C\n              5  D\n"
       "  A    C    D  ..\n  4.0  0.5  0.0  A\n       6.0 -1.0  C\n            5.0  D\n"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(readMatrices(c.text), 1) << c.text;
    EXPECT_EQ(matrixText(), c.printed) << c.text;
  }
  // B, X and Z do not choose the decimals.
  letters("ABX");
  ASSERT_EQ(readMatrices(" A B X ..\n 4 0.3 0.3\n 4 0.3\n 4\n"), 1);
  EXPECT_EQ(matrixText(), "  A    B    X  ..\n    4    0    0  A\n         4    0  B\n              4  X\n");
}

TEST_F(RealTextTest, ComparisonMatrixScale) {
  // The stored values times D / A; D / A is 1 when A is 0.
  letters("AC");
  struct Case {
    double identity;
    const char* printed;
  } cases[] = {
      {1, "  A    C  ..\n    4    1  A\n         6  C\n"},
      {0.5, "  A    C  ..\n    8    2  A\n        12  C\n"},
      {0, "  A    C  ..\n  2.0  0.5  A\n       3.0  C\n"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(readMatrices("#DIVIDE_BY 2\n A C ..\n 4 1\n 6\n"), 1);
    sh->cmIdentity = c.identity;
    EXPECT_EQ(matrixText(), c.printed) << c.identity;
  }
}

TEST_F(RealTextTest, ComparisonMatricesRoundTrip) {
  // Every letter in use in the ruler, so that the reader makes no row of
  // its own; two matrices of the same trace, the first with quarters.
  std::string ruler;
  std::vector<int> in;
  for (int k = 0; k < 26; k++)
    if (sh->aaLetters[k]) in.push_back(k), ruler += std::string(" ") + static_cast<char>('A' + k);
  ruler += " ..\n";
  std::string text;
  for (int m = 0; m < 2; m++) {
    text += ruler;
    for (size_t i = 0; i < in.size(); i++) {
      for (size_t j = i; j < in.size(); j++) {
        double v = static_cast<double>((i * 7 + j * 3 + static_cast<size_t>(m)) % 9) - 4;
        if (m == 0 && (i + j) % 4 == 0) v += 0.25;
        if (i == j) v = 4 + static_cast<double>(i % 5);
        text += " " + std::to_string(v);
      }
      text += "\n";
    }
  }
  ASSERT_EQ(readMatrices(text), 1);
  ASSERT_EQ(sh->ncmmt, 2);
  std::vector<S_CMMT> before;
  for (int k = 0; k < sh->ncmmt; k++) before.push_back(*sh->cmmt[k]);
  double divisor = sh->cmDivisor;
  // The write command points the output channel at the file.
  EXPECT_EQ(call("comp_matrix \"cm\"", cm_comp_matrix, [] {
              if (!wr(WR_OPEN, "comp_matrix", ".txt")) return 0;
              int ok = wr_aacmmt();
              wr(ok, "comparison matrices", "the");
              return ok;
            }),
            1)
      << reported;
  EXPECT_EQ(printed, " Info> the comparison matrices written to file  cm.txt\n");
  std::string written = file("cm.txt");
  // The quarters of the first matrix give the second two decimals too.
  size_t second = written.find("..", written.find("..") + 2);
  ASSERT_NE(second, std::string::npos) << written;
  EXPECT_NE(written.find(" 4.00", second), std::string::npos) << written.substr(second);
  freeCompMatrices();
  // The name's own extension is kept: the file written is the one read.
  run("read comp_matrix \"cm.txt\"\n");
  ASSERT_EQ(sh->ncmmt, 2) << reported;
  EXPECT_NE((printed + reported).find(" read from cm.txt "), std::string::npos) << printed << reported;
  EXPECT_DOUBLE_EQ(sh->cmDivisor, divisor);
  for (int k = 0; k < 2; k++)
    for (int a = 0; a < 27; a++)
      for (int b = 0; b < 27; b++)
        EXPECT_FLOAT_EQ(sh->cmmt[k]->m[a][b], before[static_cast<size_t>(k)].m[a][b]) << k << " " << a << " " << b;
}

}  // namespace realtext_test
