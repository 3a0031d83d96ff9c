// Tests of the oligonucleotide routines: melting temperatures against the
// nearest-neighbour formula with the pair sums worked out by hand, the
// pair table's reverse-complement symmetry, the error value for invalid
// sequences and concentrations, the GC-content formula and the length
// limit between the two, and duplex free energies of whole sequences and
// their ends.
#include "engine/sequence/analysis/oligotm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace oligotm_test {

// The melting temperature from pair sums (enthalpy in 100 cal/mol, entropy
// in 0.1 cal/(K mol) without the initiation term).
double expected(int dh, int ds, double dna, double salt) {
  return -100.0 * dh / (-0.1 * (ds + 108) + 1.987 * std::log(dna / 4e9)) - 273.15 + 16.6 * std::log10(salt / 1000);
}

TEST(Oligotm, MeltingTemperatures) {
  const struct {
    const char* seq;
    double dna, salt, tm;
  } cases[] = {
      {"ACGTTGCAAGCTTAGGCATC", 0.25, 50, 52.18},
      {"ACGTTGCAAGCTTAGGCATC", 1, 50, 54.30},
      // AC, CG and GT: enthalpy 65 + 119 + 65, entropy 173 + 278 + 173.
      {"ACGT", 0.25, 50, std::round(expected(249, 624, 0.25, 50) * 100) / 100},
      // No pairs: only the initiation entropy and the salt term.
      {"A", 0.25, 50, std::round(expected(0, 0, 0.25, 50) * 100) / 100},
      {"G", 10, 1000, std::round(expected(0, 0, 10, 1000) * 100) / 100},
      // AN and NN take the any-base values.
      {"AN", 0.25, 50, std::round(expected(80, 215, 0.25, 50) * 100) / 100},
      {"NNN", 0.25, 50, std::round(expected(160, 406, 0.25, 50) * 100) / 100},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(oligotm(c.seq, c.dna, c.salt), c.tm, 0.005) << c.seq << " " << c.dna << " " << c.salt;
  EXPECT_NEAR(oligotm("ACGT", 0.25, 50), expected(249, 624, 0.25, 50), 1e-9);
}

// Every pair XY must carry the values of its partner on the other strand,
// complement(Y) complement(X): one wrong table entry breaks the symmetry
// of the melting temperature and the free energy.
TEST(Oligotm, PairTableIsStrandSymmetric) {
  const std::string bases = "ACGTN", complements = "TGCAN";
  for (size_t x = 0; x < bases.size(); x++)
    for (size_t y = 0; y < bases.size(); y++) {
      std::string pair = {bases[x], bases[y]}, partner = {complements[y], complements[x]};
      EXPECT_DOUBLE_EQ(oligotm(pair.c_str(), 0.25, 50), oligotm(partner.c_str(), 0.25, 50)) << pair;
      int a = 0, b = 0;
      oligodg(pair.c_str(), &a);
      oligodg(partner.c_str(), &b);
      EXPECT_EQ(a, b) << pair;
    }
  // Published anchors: AA 1900 cal/mol, CG 3600, TA the weakest, 900.
  int sum = 0;
  EXPECT_DOUBLE_EQ(oligodg("AA", &sum), 1.9);
  EXPECT_EQ(sum, 1900);
  EXPECT_DOUBLE_EQ(oligodg("CG"), 3.6);
  EXPECT_DOUBLE_EQ(oligodg("TA"), 0.9);
  EXPECT_DOUBLE_EQ(oligodg("NN"), 1.994);
}

// Lower case, U, gaps and the empty text are no DNA; concentrations that
// are not positive have no logarithm and would give -inf or NaN.
TEST(Oligotm, ErrorValue) {
  const struct {
    const char* seq;
    double dna, salt;
  } cases[] = {
      {"acgt", 0.25, 50}, {"ACGU", 0.25, 50}, {"", 0.25, 50},   {"AC-GT", 0.25, 50}, {"ACGTx", 0.25, 50},
      {"ACGT", 0, 50},    {"ACGT", -1, 50},   {"ACGT", 0.25, 0}, {"ACGT", 0.25, -5}, {"ACGT", NAN, 50},
  };
  for (const auto& c : cases) EXPECT_EQ(oligotm(c.seq, c.dna, c.salt), OLIGOTM_ERROR) << c.seq << c.dna << c.salt;
  EXPECT_EQ(oligotm(nullptr, 0.25, 50), OLIGOTM_ERROR);
  EXPECT_EQ(oligodg("acgt"), OLIGOTM_ERROR);
  EXPECT_EQ(oligodg(""), OLIGOTM_ERROR);
  int sum = 77;
  EXPECT_EQ(oligodg("ACGU", &sum), OLIGOTM_ERROR);
  EXPECT_EQ(sum, 77);
}

// A text from a page may be long: 700,000 G sum to more free energy than
// an int holds (3100 cal/mol a pair), which the integer sum cannot report;
// the temperature tends to that of the GG pair alone.
TEST(Oligotm, LongTextsSumWithoutOverflow) {
  const std::string g(700000, 'G');
  int sum = 77;
  EXPECT_EQ(oligodg(g.c_str(), &sum), OLIGOTM_ERROR);
  EXPECT_EQ(sum, 77);
  // dH / dS of the GG pair (110 x 100 and 266 x 0.1) minus 273.15, plus the salt term.
  const double limit = 11000.0 / 26.6 - 273.15 + 16.6 * std::log10(0.05);
  EXPECT_NEAR(oligotm(g.c_str(), 0.25, 50), limit, 0.5);
  EXPECT_DOUBLE_EQ(oligodg(std::string(1000, 'G').c_str(), &sum), 3096.9);
  EXPECT_EQ(sum, 3096900);
}

TEST(Oligotm, LongSequenceFormula) {
  const double salt = 16.6 * std::log10(0.05);
  const struct {
    const char* seq;
    int n;
    double tm;
  } cases[] = {
      {"GGCCAATT", 8, 81.5 + salt + 41.0 * 4 / 8 - 600.0 / 8},
      {"ggccAATT", 8, 81.5 + salt + 41.0 * 4 / 8 - 600.0 / 8},  // lower case counts here
      {"GGCCAATT", 3, 81.5 + salt + 41.0 - 200.0},              // the first n characters only
      {"ATATAT", 6, 81.5 + salt - 100.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(long_seq_tm(c.seq, 0, c.n, 50), c.tm, 1e-9) << c.seq << c.n;
  EXPECT_NEAR(long_seq_tm("GGCCAATT", 5, 8, 50), long_seq_tm("GGCCAATT", 0, 8, 50), 1e-12);  // start unused
  for (int n : {0, -3, 9}) EXPECT_EQ(long_seq_tm("GGCCAATT", 0, n, 50), OLIGOTM_ERROR) << n;
  EXPECT_EQ(long_seq_tm("GGCCAATT", 0, 8, 0), OLIGOTM_ERROR);
}

TEST(Oligotm, LengthLimitChoosesTheFormula) {
  const std::string unit = "ACGTTGCAAGCT";  // 12 characters
  const std::string s36 = unit + unit + unit, s37 = s36 + "G";
  EXPECT_DOUBLE_EQ(seqtm(s36.c_str(), 36, 0.25, 50), oligotm(s36.c_str(), 0.25, 50));
  EXPECT_DOUBLE_EQ(seqtm(s37.c_str(), 36, 0.25, 50), long_seq_tm(s37.c_str(), 0, 37, 50));
  EXPECT_NE(seqtm(s37.c_str(), 36, 0.25, 50), oligotm(s37.c_str(), 0.25, 50));
  // The long formula takes lower case, the short one does not.
  EXPECT_EQ(seqtm("acgt", 36, 0.25, 50), OLIGOTM_ERROR);
  EXPECT_NE(seqtm("acgt", 3, 0.25, 50), OLIGOTM_ERROR);
}

TEST(Oligotm, FreeEnergyOfTheEnd) {
  const struct {
    const char* seq;
    int n, sum;
  } cases[] = {
      {"GGGGAAAA", 3, 3800},                    // AA and AA
      {"GGGGAAAA", 5, 1600 + 3 * 1900},         // GA, AA, AA, AA
      {"GGGGAAAA", 8, 3 * 3100 + 1600 + 3 * 1900},
      {"GGGGAAAA", 20, 3 * 3100 + 1600 + 3 * 1900},  // shorter than n: the whole
      {"GGGGAAAA", 1, 0},                        // one base, no pair
  };
  for (const auto& c : cases) {
    int sum = -1;
    EXPECT_DOUBLE_EQ(end_oligodg(c.seq, c.n, &sum), c.sum / 1000.0) << c.n;
    EXPECT_EQ(sum, c.sum) << c.n;
  }
  EXPECT_EQ(end_oligodg("GGGGAAAA", 0), OLIGOTM_ERROR);
  EXPECT_EQ(end_oligodg("acgtAAA", 3), 3.8);  // only the end is read
}

}  // namespace oligotm_test
