// Tests of the parameter readers' field scanner against the C library it
// stands in for: lines of the readers' formats, good and bad, give the
// same count and the same fields as sscanf, and reals the same bits.
#include "engine/forcefield/energy/fieldscan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fieldscan_test {

struct ScanCase {
  const char* format;
  const char* line;
  int count;  // what sscanf returns for the line
};

const ScanCase kCases[] = {
    // atom codes: all fields, a short record, a bad number, an empty line
    {"%d%hd%hd%hd%hd%f%f%6s%3s", " 12  3 40000  2  0  12.011  17.5 C_ar C", 9},
    {"%d%hd%hd%hd%hd%f%f%6s%3s", " 12  3 4 2 0  12.011  17.5 Cname_too_long", 9},
    {"%d%hd%hd%hd%hd%f%f%6s%3s", " 12  3  4", 3},
    {"%d%hd%hd%hd%hd%f%f%6s%3s", " 12  x  4", 1},
    {"%d%hd%hd%hd%hd%f%f%6s%3s", "", -1},
    {"%d%hd%hd%hd%hd%f%f%6s%3s", "   \t ", -1},
    // residue types: the used count after the reals
    {"%63s%63s%63s%f%f%n", "ala a Amino 124 1000 alanine", 5},
    {"%63s%63s%63s%f%f%n", "ala a Amino 124", 4},
    {"%63s%63s%63s%f%f%n", "ala a Amino 1.5e 7", 5},
    // bonds with a two-letter word, suppressed fields, characters
    {"%d%lf%lf%d %2s", "7 350.5 1.526 1 ccx", 5},
    {"%*d %d %f %f", "5", -1},
    {"%*d %d %f %f", "5 6 -.5 +2.", 3},
    {"%63s%d%c%63s%lf%lf", "mol 12A CA 1 2", 6},
    {"%63s%d%c%63s%lf%lf", "mol 12", 2},
    {"%d %lf %c %63s %lu %lu", "3 1 # name 17 -1", 6},
    // reals the C library reads in its own way: hexadecimal, infinity,
    // not-a-number, out of range, many digits, signs without digits
    {"%lf%lf%lf%lf", "0x1p3 inf -nan 1e400", 4},
    {"%lf%lf%lf", "1e-400 4.9e-324 2.2250738585072011e-308", 3},
    {"%lf%f%lf", "3.14159265358979323846264 0.30000000000000004 123456789012345678901234", 3},
    {"%f%f%f", "16777217 0.1 3.4028236e38", 3},
    {"%lf%n%lf", "+.e1", 0},
    {"%lf%n", "100ergs", 1},
    {"%lf%n", "-", 0},
    // whole numbers beyond int and long, signs, a literal character
    {"%d%d%hd", "99999999999 -99999999999 70000", 3},
    {"%d%lu", "123456789012345678901234567890 -5", 2},
    {"%d%d", "+-3", 0},
    {"x%d", "x 42", 1},
    {"x%d", "y 42", 0},
};

TEST(FieldScan, LinesScanAsTheCLibraryScansThem) {
  for (const ScanCase& c : kCases) {
    // Twelve fields of 72 bytes hold any field of the formats above.
    char ours[12][72], theirs[12][72];
    std::memset(ours, 0x55, sizeof ours);
    std::memset(theirs, 0x55, sizeof theirs);
    int r1 = std::sscanf(c.line, c.format, theirs[0], theirs[1], theirs[2], theirs[3], theirs[4], theirs[5],
                         theirs[6], theirs[7], theirs[8], theirs[9], theirs[10], theirs[11]);
    int r2 = ffScan(c.line, c.format, ours[0], ours[1], ours[2], ours[3], ours[4], ours[5], ours[6], ours[7], ours[8],
                    ours[9], ours[10], ours[11]);
    EXPECT_EQ(r1, c.count) << c.format << " on \"" << c.line << "\"";
    EXPECT_EQ(r2, c.count) << c.format << " on \"" << c.line << "\"";
    EXPECT_EQ(std::memcmp(ours, theirs, sizeof ours), 0) << c.format << " on \"" << c.line << "\"";
  }
}

// The values of a typical record, read into the reader's own types.
TEST(FieldScan, RecordFieldsTakeTheirValues) {
  int code = 0, used = 0;
  short mmff = 0;
  float weight = 0;
  double r0 = 0;
  char name[7] = "";
  ASSERT_EQ(ffScan("  301 -12 1.008e0 0.0015 Hpol_x", "%d%hd%f%lf%6s%n", &code, &mmff, &weight, &r0, name, &used), 5);
  EXPECT_EQ(code, 301);
  EXPECT_EQ(mmff, -12);
  EXPECT_EQ(weight, 1.008f);
  EXPECT_EQ(r0, 0.0015);
  EXPECT_STREQ(name, "Hpol_x");
  EXPECT_EQ(used, 31);
}

TEST(FieldScan, StrtodGivesTheValueAndEndOfStrtod) {
  const char* const texts[] = {"  1.526 rest", "-0", "0.1", "1e23", "9007199254740993", "1.5e", "2.e+",
                               "0x10", "nan", "-inf", "1e-320", ".", "", "  +.5e-3x", "12345678901234567890.5"};
  for (const char* t : texts) {
    char* e1 = nullptr;
    char* e2 = nullptr;
    double d1 = std::strtod(t, &e1), d2 = ffStrtod(t, &e2);
    EXPECT_EQ(e2 - t, e1 - t) << t;
    EXPECT_EQ(std::memcmp(&d1, &d2, sizeof d1), 0) << t << ": " << d2 << " against " << d1;
  }
}

}  // namespace fieldscan_test
