// Tests of the atom labels: element names of codes, R labels, and the text
// form of the extended atom record.
#include <gtest/gtest.h>

#include "chem/model/chemrecords.h"

namespace labels_test {

TEST(AtomName, SymbolsAndRLabels) {
  struct Case {
    int element, rgroup, code;
    bool lower;
    const char* name;
  } cases[] = {
      {EL_C, 0, EL_C, true, "c"},
      {EL_C, 0, EL_C, false, "C"},
      {17, 0, 17, true, "Cl"},  // two letters keep their case
      {123, 0, 123, false, "R3"},     // an R label atom by its own element
      {EL_C, 5, 121, false, "R5"},    // otherwise its R-group number
      {EL_N, 0, EL_N, true, "n"},
  };
  for (const Case& t : cases) {
    S_KIV_AT_COMMON c;
    c.element = int16_t(t.element);
    c.rgroupNum = uint8_t(t.rgroup);
    EXPECT_EQ(KivString(t.name), c.atomName(t.code, t.lower)) << t.name;
  }
}

TEST(AtomExText, WritesAndReadsBothParts) {
  S_KIV_AT_EX e;
  EXPECT_EQ(KivString("0,0,0,0,0,0,0,0;0,0,0,0,0,0,0,0,0,0,0"), e.toString());
  e.words[0] = 4294967295u;
  e.words[7] = 12;
  e.bytes[10] = 255;
  S_KIV_AT_EX back;
  back.fromString(e.toString());
  EXPECT_EQ(e.toString(), back.toString());
  // Only the first part: the bytes stay 0; surplus values are ignored and
  // a byte keeps its low eight bits.
  back.fromString(KivString("1,2,3"));
  EXPECT_EQ(KivString("1,2,3,0,0,0,0,0;0,0,0,0,0,0,0,0,0,0,0"), back.toString());
  back.fromString(KivString("1,2,3,4,5,6,7,8,9;256,1,2,3,4,5,6,7,8,9,10,11"));
  EXPECT_EQ(KivString("1,2,3,4,5,6,7,8;0,1,2,3,4,5,6,7,8,9,10"), back.toString());
}

}  // namespace labels_test
