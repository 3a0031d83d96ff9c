// Tests of graphics objects under binary operations on an object the test
// builds: scaling by numbers and by three factors with the normals made
// unit again, division, translation, the length refusals, and an operand
// that keeps its vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testscript.h"

namespace bingrob_test {

using testscript::ScriptTest;

// Evaluates operations on a small graphics object g that SetUp writes into the shell's table.
// evaluated captures the messages of one evaluation and turns a refusal into null; grob builds on
// it and hands back the result record once its type is right. Tests compare that record with
// expected numbers and with g itself, since an operation must leave its operands alone. reported
// holds the messages of the latest evaluation only, so it is read before the next one.
class BingrobTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    // Two vertices with normals along (1,1,0)/sqrt2 and z, one triangle.
    g = &sh->vagrob[variable("g", WD_GROB)];
    g->npoints = 2;
    // Points and normals both take three floats per vertex, so two vertices need six.
    g->points = static_cast<float*>(std::calloc(6, sizeof(float)));
    g->norm = static_cast<float*>(std::calloc(6, sizeof(float)));
    const float p[6] = {1, 2, 3, -1, 0, 4};
    // About 0.7071068, so that s * s + s * s = 1 and the first normal has unit length.
    const float s = static_cast<float>(1 / std::sqrt(2.0));
    const float n[6] = {s, s, 0, 0, 0, 1};
    for (int i = 0; i < 6; i++) g->points[i] = p[i], g->norm[i] = n[i];
    g->ntr = 1;
    // Three vertex indices per triangle, all left at 0. The triangle is flat, but its indices stay
    // within the two vertices.
    g->tr = static_cast<int*>(std::calloc(3, sizeof(int)));
  }
  S_CMWD* evaluated(const char* line) {
    freeTokenCache(sh->historyCurrent ? sh->historyCurrent->tokens : nullptr);
    if (sh->historyCurrent) sh->historyCurrent->tokens = nullptr;
    free(sh->rawLine);
    sh->rawLine = msncpy(line, -1);
    EXPECT_EQ(azcmll(), 1) << line;
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    // Only vkpcll runs under the capture, so messages from lexing do not reach reported. The
    // capture is closed before the function returns because gtest allows one at a time.
    testing::internal::CaptureStderr();
    int r = vkpcll();
    reported = testing::internal::GetCapturedStderr();
    return r ? sh->command : nullptr;
  }
  // EXPECT does not stop the function, so the type is tested again before the cast. Callers must
  // check for null.
  const S_VAGROB* grob(const char* line) {
    S_CMWD* w = evaluated(line);
    EXPECT_TRUE(w && w->type == WD_GROBCONST) << line << reported;
    return w && w->type == WD_GROBCONST ? static_cast<const S_VAGROB*>(w->value) : nullptr;
  }
  // Points into the shell's table; the fixture does not own or free it.
  S_VAGROB* g = nullptr;
};

// Normals scale by the inverse factors: for (2,1,1), the direction (1,1,0) becomes (1/2,1,0),
// which is (1,2,0) before it is made unit length, or 0.4472136 and 0.8944272. The points take the
// factors directly, so (-1,0,4) becomes (-2,0,4). A translation uses the first three numbers, so
// the 9 has no effect.
TEST_F(BingrobTest, Scaling) {
  struct Case {
    const char* expression;
    std::vector<float> points;
    std::vector<float> normals;
  } cases[] = {
      // Factors renormalise: (1,1,0) scaled by (2,1,1) gives (1,2,0)/sqrt5.
      {"g * {2.,1.,1.}", {2, 2, 3, -2, 0, 4}, {0.4472136f, 0.8944272f, 0, 0, 0, 1}},
      {"{2,1,1} * g", {2, 2, 3, -2, 0, 4}, {0.4472136f, 0.8944272f, 0, 0, 0, 1}},
      // A number leaves the normals.
      {"g * 2", {2, 4, 6, -2, 0, 8}, {0.7071068f, 0.7071068f, 0, 0, 0, 1}},
      {"3 * g", {3, 6, 9, -3, 0, 12}, {0.7071068f, 0.7071068f, 0, 0, 0, 1}},
      {"g / 2", {0.5, 1, 1.5, -0.5, 0, 2}, {0.7071068f, 0.7071068f, 0, 0, 0, 1}},
      {"g + {1.,1.,1.,9.}", {2, 3, 4, 0, 1, 5}, {0.7071068f, 0.7071068f, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    const S_VAGROB* r = grob(c.expression);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->npoints, 2);
    // The result needs its own points and triangle blocks. If it shared them, a change to the
    // result would reach the variable.
    EXPECT_NE(r->points, g->points);
    EXPECT_NE(r->tr, g->tr);
    for (int i = 0; i < 6; i++) {
      EXPECT_NEAR(r->points[i], c.points[static_cast<size_t>(i)], 1e-6) << c.expression << " " << i;
      EXPECT_NEAR(r->norm[i], c.normals[static_cast<size_t>(i)], 1e-6) << c.expression << " " << i;
    }
  }
  EXPECT_FLOAT_EQ(g->points[0], 1);
  EXPECT_FLOAT_EQ(g->norm[0], static_cast<float>(1 / std::sqrt(2.0)));
}

// Scaling needs exactly three factors, and each operand order and number kind has its own message.
// A translation of two numbers is refused, though Scaling shows that four are accepted.
// Subtracting a vector has no rule even with three numbers, so it gets the general [2134].
TEST_F(BingrobTest, Refusals) {
  struct Case {
    const char* expression;
    const char* message;
  } cases[] = {
      {"g * {1.,2.}", "[2145] grob_ * R_ is a legal operation only for R_3"},
      {"{1.,2.} * g", "[2146] R_ * grob_ is a legal operation only for R_3"},
      {"g * {1,2}", "[2147] grob_ * I_ is a legal operation only for I_3"},
      {"{1,2} * g", "[2148] I_ * grob_ is a legal operation only for I_3"},
      {"g / 0", "[2157] Division by zero"},
      {"g + {1.,2.}", "[2161] wrong dimension (2) of the translation vector"},
      {"g - {1.,1.,1.}", "[2134] impossible arithmetics"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(evaluated(c.expression), nullptr) << c.expression;
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.expression << reported;
  }
}

TEST_F(BingrobTest, MergesWithAnotherObject) {
  // h: three points without normals, coloured, one triangle (0, 1, 2).
  S_VAGROB* h = &sh->vagrob[variable("h", WD_GROB)];
  h->npoints = 3;
  h->points = static_cast<float*>(std::calloc(9, sizeof(float)));
  h->kr = static_cast<float*>(std::calloc(9, sizeof(float)));
  // The coordinates run from 10 to 18, so a point of h in the merged object can be told from one
  // of g.
  for (int i = 0; i < 9; i++) h->points[i] = 10.f + i, h->kr[i] = 0.5f;
  h->ntr = 1;
  h->tr = static_cast<int*>(std::calloc(3, sizeof(int)));
  h->tr[1] = 1, h->tr[2] = 2;
  const S_VAGROB* r = grob("g // h");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->npoints, 5);
  // Point 2 of the result is the first point of h, because g's two points come first.
  EXPECT_FLOAT_EQ(r->points[3 * 2], 10);
  // Normals only when both have them; colours when either has them, the
  // other's points in its palette colour.
  EXPECT_EQ(r->norm, nullptr);
  ASSERT_NE(r->kr, nullptr);
  EXPECT_FLOAT_EQ(r->kr[3 * 4], 0.5f);
  ASSERT_EQ(r->ntr, 2);
  // h's triangle (0,1,2) must move up by g's two points and become (2,3,4). Unshifted indices
  // would point at g's vertices.
  EXPECT_EQ(r->tr[3], 2);
  EXPECT_EQ(r->tr[5], 4);
  // The operands stay.
  EXPECT_EQ(g->npoints, 2);
  EXPECT_EQ(h->npoints, 3);
  EXPECT_EQ(g->kr, nullptr);
  // An object merged with itself doubles.
  r = grob("g // g");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->npoints, 4);
  ASSERT_NE(r->norm, nullptr);
  // Index 3 * 3 + 2 is the z part of the fourth normal, a copy of g's second normal (0,0,1).
  EXPECT_FLOAT_EQ(r->norm[3 * 3 + 2], 1);
  EXPECT_EQ(r->kr, nullptr);
}

}  // namespace bingrob_test
