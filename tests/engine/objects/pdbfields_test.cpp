// The in-place readers of PDB columns give what strtod and strtol give on
// a copy of the same columns, for coordinate forms and for odd texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "engine/io/pdbread.h"

namespace pdbfields_test {

// What the reader did before: strtod / strtol on the columns copied out.
bool copiedReal(const std::string& l, int a, int b, double* v) {
  std::string f = pdbText(l.c_str(), a, b);
  char* end = nullptr;
  *v = std::strtod(f.c_str(), &end);
  return end != f.c_str();
}

bool copiedLong(const std::string& l, int a, int b, long* v) {
  return pdbNumber(l.c_str(), a, b, v);
}

void expectSame(const std::string& l, int a, int b) {
  double want = 0, got = 0;
  bool w = copiedReal(l, a, b, &want);
  bool g = pdbRealField(l.c_str(), static_cast<int>(l.size()), a, b, &got);
  EXPECT_EQ(g, w) << "[" << l << "] " << a << "-" << b;
  if (w && g) {
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(got)) << l;
    } else {
      EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << "[" << l << "] " << want << " " << got;
    }
  }
  long wl = 0, gl = 0;
  bool wb = copiedLong(l, a, b, &wl);
  bool gb = pdbLongField(l.c_str(), static_cast<int>(l.size()), a, b, &gl);
  EXPECT_EQ(gb, wb) << "[" << l << "]";
  if (wb && gb) {
    EXPECT_EQ(gl, wl) << "[" << l << "]";
  }
}

TEST(PdbFields, OddTextsReadAsTheLibraryReadsThem) {
  const char* texts[] = {"  12.345", " -12.345", "   -0.000", "  0.1", "1.", ".5", "-.5", "+7.25", "   ",
                         "", "-", "+", ".", "1e3", "1.5e-2", "2E", "0x1A", "0x", "inf", "-nan", "nan(1)",
                         "12345678901234567", "0.000000000000001", "999999999999999", "1234567890123456",
                         "1.5.3", "7-3", " \t9", "\r5", "12 34", "00000000000000000001.5", "-1x"};
  for (const char* t : texts) {
    std::string l = std::string("atom  ") + t;
    expectSame(l, 7, static_cast<int>(l.size()));
    expectSame(l, 7, 12);        // cut inside
    expectSame(l, 7, 200);       // past the line's end
    expectSame(l, 300, 310);     // wholly past it
  }
}

// Fields of exactly the coordinate (8 columns) and occupancy (6 columns)
// widths, where the columns are read as one word: the columns before the
// field are digits and signs that must not count, and the line may end
// with the field.
TEST(PdbFields, FixedColumnFieldsAgreeOnAwkwardTexts) {
  const char* eight[] = {"  12.345", " -12.345", "  -0.000", "-999.999", "9999.999", "0000.001", "    .001",
                         "   -.500", "  +1.500", " - 1.500", "1-23.456", "12 4.567", "\t 12.345", "   1.2 4",
                         "   1.23a", "  1e.345", "12345678", "   12.34", "  12.3456", "--12.345", "  12..34",
                         "       .", "   -1.00", "  1.0000", "     0.5", " 1234.56", "  -0.001"};
  const char* six[] = {"  1.00", "141.14", "-1.00", "  0.5", " -0.00", "  .50", "+1.00", "1 0.00", "1-0.00",
                       "100.00", "99.999", "  1.0", "  1,00", "  1.00x"};
  for (const char* t : eight) {
    std::string field = std::string(t).substr(0, 8);
    field.resize(8, ' ');
    std::string l = "ATOM      1  CA  GLY A   1  -9" + field + "  -1.500";
    expectSame(l, 31, 38);
    expectSame(l.substr(0, 38), 31, 38);  // the line ends with the field
  }
  for (const char* t : six) {
    std::string field = std::string(t).substr(0, 6);
    field.resize(6, ' ');
    std::string l = "ATOM      1  CA  GLY A   1      12.345  -1.500-123.456" + field + "-20.00";
    expectSame(l, 55, 60);
    expectSame(l, 61, 66);
    expectSame(l.substr(0, 60), 55, 60);
  }
  // Integers of the serial and residue-number columns.
  const char* integers[] = {"    1", "-9999", "00042", "   +7", "  - 3", " 12 3", "\t  12", "99999", "  1a2", "     "};
  for (const char* t : integers) {
    std::string l = std::string("ATOM  ") + t + "  CA  GLY A   1      12.345";
    expectSame(l, 7, 11);
    expectSame(l.substr(0, 11), 7, 11);
  }
}

// Coordinates as the format writes them and random texts of the
// characters numbers are made of.
TEST(PdbFields, ManyFieldsAgree) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> coordinate(-9999.0, 9999.0);
  for (int k = 0; k < 20000; k++) {
    char l[100];
    std::snprintf(l, sizeof l, "ATOM  %5d  CA  GLY A%4d    %8.3f%8.3f%8.3f%6.2f%6.2f", k % 100000, k % 10000,
                  coordinate(rng), coordinate(rng), coordinate(rng), coordinate(rng) / 5000, coordinate(rng) / 100);
    std::string s = l;
    expectSame(s, 31, 38);
    expectSame(s, 39, 46);
    expectSame(s, 47, 54);
    expectSame(s, 55, 60);
    expectSame(s, 61, 66);
    expectSame(s, 7, 11);
    expectSame(s, 23, 26);
  }
  const char alphabet[] = " -+.0123456789eExn";
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof alphabet) - 2), width(0, 20);
  for (int k = 0; k < 20000; k++) {
    std::string s;
    for (int w = width(rng); w > 0; w--) s += alphabet[pick(rng)];
    expectSame(s, 1, static_cast<int>(s.size()));
    expectSame(s, 3, 10);
  }
}

}  // namespace pdbfields_test
