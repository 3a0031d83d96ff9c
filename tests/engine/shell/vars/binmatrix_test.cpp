// Tests of binary operations on matrices and maps on records the tests
// build: sums, products with matrices and real vectors, scaling, equality
// within the tolerance, maps with numbers and maps with their statistics;
// the operands' records stay as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testscript.h"

namespace binmatrix_test {

using testscript::ScriptTest;

// Evaluates matrix and map expressions on records that the helpers build in the shell's tables.
// matrix and map create the operands, evaluated runs one expression with its messages captured in
// reported, and matrixResult adds the type check for matrices. A refused expression comes back as
// null. A result is read before the next evaluation, because that one lexes into the same
// wordPool.
class BinmatrixTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  // A rows x columns matrix variable filled row by row.
  S_VAMT* matrix(const char* name, int rows, int cols, std::vector<float> values) {
    S_VAMT* m = &sh->vamt[variable(name, WD_MATRIX)];
    m->mt = reinterpret_cast<float**>(mnew(rows, cols, 4));
    m->rows = rows;
    m->cols = cols;
    // i / cols is the row and i % cols the column: with three columns, values[4] goes to mt[1][1].
    // values must hold rows * cols numbers.
    for (int i = 0; i < rows * cols; i++) m->mt[i / cols][i % cols] = values[static_cast<size_t>(i)];
    return m;
  }
  // An nx x ny x nz map variable of one layer with the given values and
  // statistics.
  S_VAMP* map(const char* name, int nx, int ny, int nz, float value) {
    S_VAMP* m = &sh->vamp[variable(name, WD_MAP)];
    // Widened before the multiplication, so the product is not formed in int.
    long long n = static_cast<long long>(nx) * ny * nz;
    // The block is a 1024-byte header followed by four bytes per grid point: a 2 x 2 x 2 map takes
    // 1024 + 32 = 1056 bytes.
    m->bytes = 1024 + 4 * n;
    m->fi = std::calloc(static_cast<size_t>(m->bytes), 1);
    int sizes[3] = {nx, ny, nz};
    // The grid sizes are the first three ints of the header.
    std::memcpy(m->fi, sizes, sizeof sizes);
    // grid points into the block that fi owns, so it must not be freed separately.
    m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
    m->layers = 1;
    for (long long i = 0; i < n; i++) m->grid[i] = value;
    float* h = static_cast<float*>(m->fi);
    // Read as floats, these header words hold the minimum, maximum and mean, and word 54 holds the
    // deviation. For a constant map the first three equal the value and the deviation is 0.
    h[19] = h[20] = h[21] = value;
    h[54] = 0;
    return m;
  }
  S_CMWD* evaluated(const char* line) {
    freeTokenCache(sh->historyCurrent ? sh->historyCurrent->tokens : nullptr);
    if (sh->historyCurrent) sh->historyCurrent->tokens = nullptr;
    free(sh->rawLine);
    sh->rawLine = msncpy(line, -1);
    EXPECT_EQ(azcmll(), 1) << line;
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    testing::internal::CaptureStderr();
    int r = vkpcll();
    reported = testing::internal::GetCapturedStderr();
    // A refusal gives null, so tests can tell it from a result without looking at the messages.
    return r ? sh->command : nullptr;
  }
  // The cast holds only for WD_MATRIXCONST, and a failed EXPECT does not return, so the type is
  // tested twice.
  const S_VAMT* matrixResult(const char* line) {
    S_CMWD* w = evaluated(line);
    EXPECT_TRUE(w && w->type == WD_MATRIXCONST) << line << reported;
    return w && w->type == WD_MATRIXCONST ? static_cast<const S_VAMT*>(w->value) : nullptr;
  }
};

// The first row of A * B is 1*1 + 3*1 = 4 and 2*1 + 3*1 = 5, the second 4 + 6 = 10 and 5 + 6 = 11.
// A * C is refused because A has three columns and C two rows.
TEST_F(BinmatrixTest, Products) {
  matrix("A", 2, 3, {1, 2, 3, 4, 5, 6});
  matrix("B", 3, 2, {1, 0, 0, 1, 1, 1});
  S_VAMT* c = matrix("C", 2, 2, {1, 2, 3, 4});
  const S_VAMT* p = matrixResult("A * B");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->rows, 2);
  ASSERT_EQ(p->cols, 2);
  EXPECT_FLOAT_EQ(p->mt[0][0], 4);
  EXPECT_FLOAT_EQ(p->mt[0][1], 5);
  EXPECT_FLOAT_EQ(p->mt[1][0], 10);
  EXPECT_FLOAT_EQ(p->mt[1][1], 11);
  EXPECT_EQ(evaluated("A * C"), nullptr);
  EXPECT_NE(reported.find("[2141] non-matching matrix dimensions"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[2134] impossible arithmetics"), std::string::npos);

  // Vectors on either side.
  S_CMWD* w = evaluated("{1.,1.} * A");
  // On the left the vector acts as a row, so {1.,1.} adds up the columns of A: 1 + 4 = 5, 2 + 5 =
  // 7, 3 + 6 = 9.
  ASSERT_TRUE(w && w->type == WD_RARRAYCONST) << reported;
  const S_VADBAY* v = static_cast<const S_VADBAY*>(w->value);
  ASSERT_EQ(v->size, 3);
  EXPECT_DOUBLE_EQ(v->pt[0], 5);
  EXPECT_DOUBLE_EQ(v->pt[2], 9);
  // On the right it acts as a column, one sum per row: 1 + 3 = 4 and 4 + 6 = 10.
  w = evaluated("A * {1.,0.,1.}");
  ASSERT_TRUE(w && w->type == WD_RARRAYCONST) << reported;
  v = static_cast<const S_VADBAY*>(w->value);
  ASSERT_EQ(v->size, 2);
  EXPECT_DOUBLE_EQ(v->pt[0], 4);
  EXPECT_DOUBLE_EQ(v->pt[1], 10);
  EXPECT_EQ(evaluated("{1.,1.,1.} * A"), nullptr);
  EXPECT_NE(reported.find("[2142] non-matching vector-matrix dimensions"), std::string::npos);
  EXPECT_EQ(evaluated("A * {1.,1.}"), nullptr);
  EXPECT_NE(reported.find("[2143] non-matching matrix-vector dimensions"), std::string::npos);
  // The length fits here, but an integer vector has no product with a matrix, so only its kind
  // causes the refusal.
  EXPECT_EQ(evaluated("A * {1,1,1}"), nullptr);
  EXPECT_NE(reported.find("[2134] impossible arithmetics"), std::string::npos);
  // The operand stays.
  EXPECT_FLOAT_EQ(c->mt[1][1], 4);
}

TEST_F(BinmatrixTest, SumsScalingAndEquality) {
  S_VAMT* c = matrix("C", 2, 2, {1, 2, 3, 4});
  matrix("D", 2, 2, {1, 2, 3, 4.0000001f});
  matrix("A", 2, 3, {1, 2, 3, 4, 5, 6});
  struct Case {
    const char* expression;
    std::vector<float> values;
  } cases[] = {
      {"C + C", {2, 4, 6, 8}},       {"C - C", {0, 0, 0, 0}},   {"C * 2", {2, 4, 6, 8}},
      {"10 - C", {9, 8, 7, 6}},      {"C - 1", {0, 1, 2, 3}},   {"C / 2", {0.5, 1, 1.5, 2}},
      {"1 + C", {2, 3, 4, 5}},       {"2 * C", {2, 4, 6, 8}},
  };
  for (const Case& k : cases) {
    const S_VAMT* m = matrixResult(k.expression);
    ASSERT_NE(m, nullptr);
    // All operands in the table are 2 x 2, so i / 2 and i % 2 walk the result row by row. A number
    // on the left of a minus keeps its side: 10 - C starts with 10 - 1 = 9.
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(m->mt[i / 2][i % 2], k.values[static_cast<size_t>(i)]) << k.expression;
  }
  // C was the operand of the whole table, so a sum or scaling done in place would show here.
  EXPECT_FLOAT_EQ(c->mt[0][0], 1);
  struct Refusal {
    const char* expression;
    const char* message;
  } refusals[] = {
      {"C + A", "[2159] non-matching matrix dimensions"},
      {"C - A", "[2162] non-matching matrix dimensions"},
      {"C / 0", "[2154] Division by zero"},
      {"C == A", "[2170] non-matching matrix dimensions"},
  };
  for (const Refusal& k : refusals) {
    EXPECT_EQ(evaluated(k.expression), nullptr) << k.expression;
    EXPECT_NE(reported.find(k.message), std::string::npos) << k.expression << reported;
  }
  // Different dimensions are an error for == but simply "yes" for !=. The sum binds tighter than
  // the comparison, so the last expression compares C with C + 1.
  run("print C == D C != D C != A C == C + 1\n");
  EXPECT_EQ(printed, "yes no yes no \n");
}

TEST_F(BinmatrixTest, Maps) {
  S_VAMP* ones = map("M", 2, 2, 2, 1.f);
  map("N", 2, 2, 1, 1.f);
  S_CMWD* w = evaluated("M * M");
  ASSERT_TRUE(w && w->type == WD_MAPCONST) << reported;
  const S_VAMP* m = static_cast<const S_VAMP*>(w->value);
  const float* h = static_cast<const float*>(m->fi);
  EXPECT_FLOAT_EQ(h[19], 1);
  EXPECT_FLOAT_EQ(h[20], 1);
  EXPECT_FLOAT_EQ(h[21], 1);
  EXPECT_FLOAT_EQ(h[54], 0);
  // A product with a negative number exchanges the extremes.
  ones->grid[0] = 3;
  float* s = static_cast<float*>(ones->fi);
  s[20] = 3;
  s[21] = 1.25f;
  // The deviation of these values is about 0.6614, not 0.5. The difference shows whether an
  // operation converts the header or measures the grid anew.
  s[54] = 0.5f;
  w = evaluated("M * -2");
  ASSERT_TRUE(w && w->type == WD_MAPCONST) << reported;
  h = static_cast<const float*>(static_cast<const S_VAMP*>(w->value)->fi);
  // The new minimum is 3 * -2 and the new maximum 1 * -2. The deviation takes the factor without
  // its sign, 0.5 * 2 = 1, so it comes from the header.
  EXPECT_FLOAT_EQ(h[19], -6);
  EXPECT_FLOAT_EQ(h[20], -2);
  EXPECT_FLOAT_EQ(h[21], -2.5);
  EXPECT_FLOAT_EQ(h[54], 1);
  EXPECT_FLOAT_EQ(static_cast<const S_VAMP*>(w->value)->grid[0], -6);
  w = evaluated("10 - M");
  ASSERT_TRUE(w && w->type == WD_MAPCONST) << reported;
  h = static_cast<const float*>(static_cast<const S_VAMP*>(w->value)->fi);
  // A map subtracted from a number also swaps its extremes: 10 - 3 = 7 is the minimum and 10 - 1 =
  // 9 the maximum. The mean becomes 10 - 1.25.
  EXPECT_FLOAT_EQ(h[19], 7);
  EXPECT_FLOAT_EQ(h[20], 9);
  EXPECT_FLOAT_EQ(h[21], 8.75);
  // Maps combined anew: values 3,1,...,1 plus themselves.
  w = evaluated("M + M");
  ASSERT_TRUE(w && w->type == WD_MAPCONST) << reported;
  h = static_cast<const float*>(static_cast<const S_VAMP*>(w->value)->fi);
  EXPECT_FLOAT_EQ(h[19], 2);
  EXPECT_FLOAT_EQ(h[20], 6);
  EXPECT_FLOAT_EQ(h[21], 2.5);
  // The sum holds one 6 and seven 2s, with mean 20 / 8 = 2.5 and deviation 1.3228756. Doubling the
  // 0.5 in the header would have given 1, so two maps are measured point by point.
  EXPECT_NEAR(h[54], 1.3228756, 1e-5);
  EXPECT_FLOAT_EQ(ones->grid[0], 3);
  EXPECT_FLOAT_EQ(s[20], 3);
  EXPECT_EQ(evaluated("M + N"), nullptr);
  EXPECT_NE(reported.find("[2144] non-matching maps dimensions"), std::string::npos) << reported;
  EXPECT_EQ(evaluated("M / 0"), nullptr);
  EXPECT_NE(reported.find("[2155] Division by zero"), std::string::npos) << reported;
  // A header whose grid does not fit its block is read only as far as
  // the block goes.
  int huge[3] = {1 << 20, 1 << 20, 1 << 20};
  std::memcpy(ones->fi, huge, sizeof huge);
  w = evaluated("M * 2");
  ASSERT_TRUE(w && w->type == WD_MAPCONST) << reported;
  // bytes still says 1056, which leaves room for eight points. Index 7 is the last of them and
  // must be doubled like the rest, 1 * 2 = 2.
  EXPECT_FLOAT_EQ(static_cast<const S_VAMP*>(w->value)->grid[7], 2);
}

}  // namespace binmatrix_test
