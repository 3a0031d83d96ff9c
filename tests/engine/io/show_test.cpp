// Tests of the flag letters of the show command: one letter for each set
// bit of a variable's flag word, none for a kind without one.
#include "engine/io/show.h"

#include <gtest/gtest.h>

#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"

namespace show_test {

TEST(FlagLetters, LettersOfAVariablesFlagWord) {
  // Bit i gives letter i; there is no l and no u.
  S_VAII record = {};
  record.flags = 1u | (1u << 10) | (1u << 20) | (1u << 31);
  S_CMWD word = {};
  word.type = WD_INTEGER;
  word.value = &record;
  char letters[33];
  ASSERT_EQ(mgToString(&word, letters), 1);
  EXPECT_STREQ(letters, "0_________a_________k__________x");
  word.type = WD_MAP;
  EXPECT_EQ(mgToString(&word, letters), 0);
}

}  // namespace show_test
