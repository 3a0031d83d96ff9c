// Tests of the element numbers of atom names and exact symbols.
#include "engine/forcefield/energy/elements.h"

#include <gtest/gtest.h>

namespace elements_test {

// Case decides: a small first letter gives the element by that letter, so "ca" is carbon, while
// "Ca" is calcium. A lone capital "C" is unknown, and trailing digits are ignored.
TEST(Elements, AtomicNumbersOfNames) {
  struct Case {
    const char* name;
    int z;
  };
  const Case cases[] = {
      {"ca", 6},  {"c", 6},   {"hn", 1},  {"d1", 1},   {"n", 7},   {"Ca", 20}, {"Cl", 17},
      {"C", -1},  {"N", -1},  {"*", 0},   {"*x", 0},   {"Xe", 54}, {"Xa", -1}, {"Fe2", 26},
      {"Lr", 103}, {"He", 2}, {"u", 92},  {"y", 39},   {"a", -1},  {"j", -1},  {"1c", -1},
      {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(fnMendel(c.name), c.z) << c.name;
}

// Here the whole string must match, case included, so "Fe2" fails; "d" has position 0, before
// hydrogen.
TEST(Elements, PositionsOfExactSymbols) {
  EXPECT_EQ(fnMendel_old("d"), 0);
  EXPECT_EQ(fnMendel_old("h"), 1);
  EXPECT_EQ(fnMendel_old("Fe"), 26);
  EXPECT_EQ(fnMendel_old("fe"), -1);
  EXPECT_EQ(fnMendel_old("Lr"), 103);
  EXPECT_EQ(fnMendel_old("Fe2"), -1);
  EXPECT_EQ(fnMendel_old(""), -1);
}

}  // namespace elements_test
