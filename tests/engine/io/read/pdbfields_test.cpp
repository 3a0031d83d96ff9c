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

#include "engine/io/read/pdbread.h"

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

// The three coordinates, and occupancy with temperature factor, read at
// once: whenever pdbCoordinates or pdbOccupancyB takes a line, its values
// are those of the fields read one by one, bit for bit; the written forms
// are taken, every other form is left to the fields.
TEST(PdbFields, CoordinatesAtOnceAgreeWithTheFields) {
  auto check = [](const std::string& l, bool taken) {
    double xyz[3] = {0, 0, 0};
    bool got = pdbCoordinates(l.c_str(), static_cast<int>(l.size()), xyz);
#if defined(__SSE2__)
    EXPECT_EQ(got, taken) << "[" << l << "]";
#endif
    if (!got) return;
    for (int k = 0; k < 3; k++) {
      double want = 0;
      ASSERT_TRUE(pdbRealField(l.c_str(), static_cast<int>(l.size()), 31 + 8 * k, 38 + 8 * k, &want)) << l;
      EXPECT_EQ(std::memcmp(&want, &xyz[k], sizeof want), 0) << "[" << l << "] " << k << " " << want << " " << xyz[k];
    }
  };
  const struct {
    const char* field;
    bool taken;
  } fields[] = {{"  12.345", true},  {" -12.345", true},  {"  -0.000", true},  {"-999.999", true},
                {"9999.999", true},  {"0000.001", true},  {"   1.000", true},  {"   0.000", true},
                {"    .001", false}, {"   -.500", false}, {"  +1.500", false}, {" - 1.500", false},
                {"1-23.456", false}, {"12 4.567", false}, {"\t 12.345", false}, {"   1.2 4", false},
                {"   1.23a", false}, {"  1e.345", false}, {"12345678", false}, {"   12.34", false},
                {"--12.345", false}, {"  12..34", false}, {"-  1.000", false}, {" 1234.56", false},
                {"-1 2.345", false}, {" -1-.345", false}, {"\xB1 12.345", false}};
  for (const auto& f : fields)
    for (int at = 0; at < 3; at++) {
      // The odd field in each of the three places, written ones beside it.
      std::string c[3] = {"  10.500", " -20.250", "   0.125"};
      c[at] = std::string(f.field).substr(0, 8);
      c[at].resize(8, ' ');
      std::string l = "ATOM      1  CA  GLY A   1    " + c[0] + c[1] + c[2] + "  1.00 10.00";
      check(l, f.taken);
      check(l.substr(0, 54), f.taken);  // the line ends with z
      check(l.substr(0, 53), false);    // z cut short
    }
  // Occupancy and temperature factor likewise.
  const struct {
    const char* field;
    bool taken;
  } six[] = {{"  1.00", true},  {"141.14", true},  {" -1.00", true},  {"-10.00", true},  {" -0.00", true},
             {"  0.50", true},  {"  .50", false},  {" +1.00", false}, {"1 0.00", false}, {"1-0.00", false},
             {"100.0 ", false}, {"99.999", false}, {"  1,00", false}, {"- 1.00", false}, {"--1.00", false},
             {"  1.0x", false}, {"\t 1.00", false}};
  for (const auto& f : six)
    for (int at = 0; at < 2; at++) {
      std::string c[2] = {"  0.75", " 12.50"};
      c[at] = std::string(f.field).substr(0, 6);
      c[at].resize(6, ' ');
      std::string l = "ATOM      1  CA  GLY A   1      12.345  -1.500-123.456" + c[0] + c[1] + "          C";
      for (size_t cut : {l.size(), size_t{66}, size_t{65}}) {
        std::string t = l.substr(0, cut);
        double occ = 0, b = 0;
        bool got = pdbOccupancyB(t.c_str(), static_cast<int>(t.size()), &occ, &b);
#if defined(__SSE2__)
        EXPECT_EQ(got, f.taken && cut >= 66) << "[" << t << "]";
#endif
        if (!got) continue;
        double want[2];
        ASSERT_TRUE(pdbRealField(t.c_str(), static_cast<int>(t.size()), 55, 60, &want[0])) << t;
        ASSERT_TRUE(pdbRealField(t.c_str(), static_cast<int>(t.size()), 61, 66, &want[1])) << t;
        EXPECT_EQ(std::memcmp(&want[0], &occ, sizeof occ), 0) << "[" << t << "]";
        EXPECT_EQ(std::memcmp(&want[1], &b, sizeof b), 0) << "[" << t << "]";
      }
    }
  std::mt19937 rng(777);
  std::uniform_real_distribution<double> coordinate(-999.999, 9999.999);
  for (int k = 0; k < 20000; k++) {
    char l[100];
    std::snprintf(l, sizeof l, "ATOM  %5d  CA  GLY A%4d    %8.3f%8.3f%8.3f%6.2f%6.2f", k, k % 10000, coordinate(rng),
                  coordinate(rng), coordinate(rng), 1.0, 20.0);
    check(l, true);
  }
}

}  // namespace pdbfields_test
