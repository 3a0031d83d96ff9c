// Tests of the dotted progress line: what its printer receives, the
// interrupt answer, and a line that is closed once.
#include <gtest/gtest.h>

#include <string>

#include "sql/client/dotsprogress.h"

namespace dotsprogress_test {

std::string calls;
int answer = 0;

int recorder(const char* text, int n) {
  calls += std::string(text) + ":" + std::to_string(n) + ";";
  return answer;
}

TEST(DotsProgressTest, StepsAnswerInterruptsAndTheLineClosesOnce) {
  calls.clear();
  answer = 0;
  DotsProgress never;
  never.callback = recorder;
  EXPECT_EQ(never.done(), 0);
  EXPECT_FALSE(never.dot(3));
  EXPECT_EQ(calls, "");

  DotsProgress line;
  line.callback = recorder;
  line.active = true;
  EXPECT_FALSE(line.dot(1));
  answer = 1;
  EXPECT_TRUE(line.dot(2001));
  EXPECT_EQ(line.done(), 1);
  EXPECT_EQ(line.done(), 0);
  EXPECT_FALSE(line.active);
  EXPECT_EQ(calls, ".:1;.:2001;\n:-1;");
}

}  // namespace dotsprogress_test
