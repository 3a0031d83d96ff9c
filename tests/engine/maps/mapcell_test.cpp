// Map grid conventions: FFT grid sizes with their warnings, sizes below 1
// refused, and the reciprocal cell against gemmi's.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/maps/mapcell.h"
#include "tests/engine/testscript.h"

namespace mapcell_test {

// Checks allowedFFT and clInvCell by direct calls from tables of cases, without building a map.
// The fixture adds nothing to ScriptTest, which supplies the l_warn setting and the output
// streams. Each sizing case compares both the returned number and the text printed on the way, so
// the streams are emptied before each call.
class MapCellTest : public testscript::ScriptTest {};

// A size is raised until it is a multiple of the divisor with no prime factor above 19: 90 with
// divisor 4 passes over 92 = 4 * 23 and stops at 96.
TEST_F(MapCellTest, AllowedFFTSizes) {
  setLogical("l_warn", 1);
  const struct {
    int n, divisor, want;
    const char* warning;  // null: none
  } cases[] = {
      {48, 1, 48, nullptr},
      {1, 1, 1, nullptr},
      {23, 1, 24, " Warning> [363] dimension 23 adjusted to 24 (FFT required)\n"},
      {47, 1, 48, " Warning> [363] dimension 47 adjusted to 48 (FFT required)\n"},
      {38, 2, 38, nullptr},                                  // 19 is the largest prime taken
      {46, 2, 48, " Warning> [364] dimension 46 adjusted to 48 (FFT required, div.2)\n"},
      {47, 4, 48, " Warning> [364] dimension 47 adjusted to 48 (FFT required, div.4)\n"},
      {90, 4, 96, " Warning> [364] dimension 90 adjusted to 96 (FFT required, div.4)\n"},  // 23 is not taken
      {3, 4, 4, nullptr},
      {0, 1, 0, nullptr},    // once looped for ever
      {-7, 2, 0, nullptr},
      {10, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    testshell::drain(out), testshell::drain(err);
    std::string errors;
    int got = -1;
    errors = testshell::errorsOf([&] { got = allowedFFT(c.n, c.divisor); });
    // The warning may arrive on either stream or through errorsOf, so all three are joined before
    // the search.
    std::string said = testshell::drain(out) + testshell::drain(err) + errors;
    EXPECT_EQ(got, c.want) << c.n << " div " << c.divisor;
    if (c.warning) {
      EXPECT_NE(said.find(c.warning), std::string::npos) << c.n << ": " << said;
    } else if (got == c.n || got == 0) {
      EXPECT_EQ(said, "") << c.n;
    }
  }
  // Turning l_warn off silences the message but must not change the result.
  setLogical("l_warn", 0);
  testshell::drain(out);
  std::string errors = testshell::errorsOf([] { EXPECT_EQ(allowedFFT(23, 1), 24); });
  EXPECT_EQ(testshell::drain(out) + testshell::drain(err) + errors, "");
}

// The last argument of clInvCell selects degrees (1) or radians (0) for the angles, both given and
// returned.
TEST_F(MapCellTest, ReciprocalCell) {
  const struct {
    double cell[6];
    double want[6];  // gemmi's reciprocal cell
  } cases[] = {
      {{10, 20, 30, 90, 90, 90}, {0.1, 0.05, 1 / 30.0, 90, 90, 90}},
      {{10, 12, 15, 70, 80, 95},
       {0.102840321258, 0.0898147822106, 0.0726826201965, 111.349104114, 102.552944751, 80.8884111066}},
      {{40.824, 18.498, 22.371, 90, 90.47, 90}, {0.0244962190363, 0.0540598983674, 0.0447022326198, 90, 89.53, 90}},
  };
  const double rad = M_PI / 180;
  for (const auto& c : cases) {
    double got[6] = {};
    ASSERT_EQ(clInvCell(c.cell, got, 1), 1);
    for (int k = 0; k < 6; k++) EXPECT_NEAR(got[k], c.want[k], 1e-9) << k;
    double inRadians[6] = {c.cell[0], c.cell[1], c.cell[2], c.cell[3] * rad, c.cell[4] * rad, c.cell[5] * rad};
    ASSERT_EQ(clInvCell(inRadians, got, 0), 1);
    for (int k = 3; k < 6; k++) EXPECT_NEAR(got[k], c.want[k] * rad, 1e-11) << k;
  }
  // Zero gamma makes two axes parallel, three angles of 120 sum to 360 and flatten the cell, and a
  // zero length leaves no volume.
  const double flat[][6] = {{10, 10, 10, 90, 90, 0}, {10, 10, 10, 120, 120, 120}, {0, 10, 10, 90, 90, 90}};
  for (const auto& f : flat) {
    double got[6] = {-1, -1, -1, -1, -1, -1};
    std::string errors = testshell::errorsOf([&] { EXPECT_EQ(clInvCell(f, got, 1), 0); });
    errors += testshell::drain(err);
    EXPECT_NE(errors.find("[3015] 3 crystallographic axes in plane"), std::string::npos) << errors;
    // The -1 put in beforehand shows that a refused cell leaves the first output value untouched.
    EXPECT_EQ(got[0], -1);
  }
}

}  // namespace mapcell_test
