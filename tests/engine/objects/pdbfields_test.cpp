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
