// Tests of the text reader of numeric vectors: the forms the writers
// produce, and the texts that are no vector.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/values/numvectortext.h"

namespace numvectortext_test {

std::vector<int> values(const NumVector<int>& v) {
  std::vector<int> out;
  for (int i = 0; i < v.size(); i++) out.push_back(v[i]);
  return out;
}

TEST(NumVectorText, ReadsTheWrittenForms) {
  struct {
    const char* text;
    std::vector<int> values;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"7", {7}},
      {"1,2,3", {1, 2, 3}},
      {"1 2\t3", {1, 2, 3}},
      {" -4 , +5 ", {-4, 5}},
      {"( [3] 1, 2, 3 )", {1, 2, 3}},
      {"{1,2}", {1, 2}},
      {"()", {}},
      {"[2] 1 2 3", {1, 2}},  // values beyond the count are dropped
      {"[0]", {}},
      {"1,2,", {1, 2}},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    NumVector<int> v;
    ASSERT_TRUE(read(in, v)) << "'" << c.text << "'";
    EXPECT_FALSE(v.isNull()) << c.text;
    EXPECT_EQ(values(v), c.values) << "'" << c.text << "'";
  }
}

TEST(NumVectorText, RefusesTextsThatAreNoVector) {
  const char* const cases[] = {
      "x", "1,x", "1.5", "1,,2", ",1", "(1 2", "{1 2)", "1 2}", "(1) 2", "[3] 1 2", "[-1]", "[2 1 2",
      "99999999999",
  };
  for (const char* text : cases) {
    std::istringstream in(text);
    NumVector<int> v(1, 42);
    EXPECT_FALSE(read(in, v)) << "'" << text << "'";
    ASSERT_EQ(v.size(), 1) << text;  // left as it was
    EXPECT_EQ(v[0], 42) << text;
  }
}

}  // namespace numvectortext_test
