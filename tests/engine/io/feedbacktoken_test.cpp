// The feedback token reader: each token's size against the floats left
// (a polygon's 2 + 7n before any vertex), unknown values stepped over by
// one float, the walk's ends, and the truncation of any float.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/io/feedbacktoken.h"

namespace feedbacktoken_test {

TEST(FeedbackTokenTest, SizesAndEnds) {
  struct Case {
    const char* what;
    std::vector<float> f;
    // A result of 1 means the whole token lies between index at and the end of f; an unknown value
    // also gives 1, with known 0 and a size of one float.
    int at, result, code, known;
    // Wider than int because a vertex count clamped to 2147483647 makes a polygon of 2 + 7 *
    // 2147483647 = 15032385531 floats.
    long long size;
    int vertices;
  } cases[] = {
      {"pass-through", {1792, 19}, 0, 1, 1792, 1, 2, 0},
      {"pass-through without its value", {1792}, 0, 0, 1792, 1, 2, 0},
      {"point", std::vector<float>(8, 1793), 0, 1, 1793, 1, 8, 1},
      {"line reset", std::vector<float>(15, 1799), 0, 1, 1799, 1, 15, 2},
      {"line short", std::vector<float>(14, 1794), 0, 0, 1794, 1, 15, 2},
      {"polygon of 3", {1795, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1, 1795, 1, 23, 3},
      {"polygon at the end", {0, 1795}, 1, 0, 1795, 1, 2, 0},
      {"polygon of -1", {1795, -1, 0}, 0, 0, 1795, 1, -1, 0},
      {"polygon of 2^31 vertices", {1795, 2147483648.0f}, 0, 0, 1795, 1, 2 + 7LL * 2147483647, 2147483647},
      {"unknown", {12, 1793}, 0, 1, 12, 0, 1, 0},
      {"token value truncated", {1796.9f, 0, 0, 0, 0, 0, 0, 0}, 0, 1, 1796, 1, 8, 1},
      {"negative near a token", {-1793.0f}, 0, 1, -1793, 0, 1, 0},
  };
  for (Case& c : cases) {
    S_FBTOKEN t;
    // The record is checked after a result of 0 too, so the reader must fill in code, size and
    // vertex count even for a token that is cut short.
    EXPECT_EQ(fbReadToken(c.f.data(), static_cast<int>(c.f.size()), c.at, &t), c.result) << c.what;
    EXPECT_EQ(t.code, c.code) << c.what;
    EXPECT_EQ(t.known, c.known) << c.what;
    EXPECT_EQ(t.size, c.size) << c.what;
    EXPECT_EQ(t.nvertices, c.vertices) << c.what;
    // Vertices follow the code directly, except in a polygon, where the count comes between; a
    // token that doesn't fit must leave the pointer null.
    const float* vertex = c.result && c.vertices ? c.f.data() + c.at + (c.code == FB_POLYGON ? 2 : 1) : nullptr;
    EXPECT_EQ(t.vertex, vertex) << c.what;
  }
  S_FBTOKEN t;
  const float marker[] = {1792, 18.9f};
  ASSERT_EQ(fbReadToken(marker, 2, 0, &t), 1);
  EXPECT_EQ(t.marker, 18);
}

TEST(FeedbackTokenTest, ValuesTruncateSafelyForAnyFloat) {
  struct Trunc {
    float f;
    int i;
  } truncs[] = {{1793.99f, 1793}, {-0.5f, 0}, {-2.5f, -2}, {std::nanf(""), 0}, {1e30f, 2147483647},
                {-1e30f, -2147483647 - 1}, {-std::numeric_limits<float>::infinity(), -2147483647 - 1},
                {2147483520.0f, 2147483520}};
  // Converting NaN or an out-of-range float to int is undefined in C++, hence the expected 0 and
  // int limits; 2147483520, the largest float below 2^31, must come through unclamped.
  for (const Trunc& c : truncs) EXPECT_EQ(fbTruncate(c.f), c.i) << c.f;
}

}  // namespace feedbacktoken_test
