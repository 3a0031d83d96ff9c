// Tests of binary operations on sequences, alignments, profiles, matrices
// joined with // and dates held in parrays, on records the tests build:
// the results, the refusals, and operands left as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivdate.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/sequence_services.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace binseq_test {

using testscript::ScriptTest;
namespace ev = exprvalues;

class BinseqTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  void TearDown() override {
    ev::freeSequenceTexts();
    ScriptTest::TearDown();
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
    return r ? sh->command : nullptr;
  }
  template <class T>
  const T* result(const char* line, int type) {
    S_CMWD* w = evaluated(line);
    EXPECT_TRUE(w && w->type == type) << line << reported;
    return w && w->type == type ? static_cast<const T*>(w->value) : nullptr;
  }
  std::vector<int> row(const S_VAAL* a, int k) { return std::vector<int>(a->al[k], a->al[k] + a->length); }
};

TEST_F(BinseqTest, SequencesProfilesAndMatricesJoin) {
  S_VASE* s = ev::sequence("s", "ACD");
  ev::sequence("t", "EF");
  const S_VASE* j = result<S_VASE>("s // t", WD_SEQCONST);
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(j->length, 5);
  EXPECT_STREQ(j->se, "ACDEF");
  EXPECT_STREQ(s->se, "ACD");

  ev::profile("p", 2, true);
  ev::profile("q", 3, false);
  const S_VAPF* p = result<S_VAPF>("p // q", WD_PROFCONST);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->length, 5);
  EXPECT_EQ(p->mx[1][4], 204);
  EXPECT_EQ(p->mx[2][4], 104);
  EXPECT_EQ(p->values, nullptr);
  EXPECT_EQ(p->name[0], '\0');
  ev::profile("r", 2, false)->mx[1][3] = 0;
  p = result<S_VAPF>("p + r", WD_PROFCONST);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->mx[0][2], 102);
  EXPECT_EQ(p->mx[1][3], 101.5f);  // (203 + 0) / 2
  EXPECT_EQ(evaluated("p + q"), nullptr);
  EXPECT_NE(reported.find("[2158] Profiles have different length"), std::string::npos) << reported;

  ev::matrix("a", 2, 2);
  ev::matrix("b", 2, 1);
  ev::matrix("c", 3, 1);
  const S_VAMT* m = result<S_VAMT>("a // b", WD_MATRIXCONST);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->rows, 2);
  ASSERT_EQ(m->cols, 3);
  EXPECT_FLOAT_EQ(m->mt[1][1], 22);
  EXPECT_FLOAT_EQ(m->mt[1][2], 21);
  EXPECT_EQ(evaluated("a // c"), nullptr);
}

TEST_F(BinseqTest, AlignmentsMergeOnTheirCommonSequence) {
  S_VASE* a = ev::sequence("A", "ACDEFGHI");
  S_VASE* b = ev::sequence("B", "ACDE");
  S_VASE* c = ev::sequence("C", "EFGHI");
  S_VASE* d = ev::sequence("D", "KL");
  ev::alignment("L", {a, b}, {{0, 1, 2, 3, 4}, {0, 1, -1, 2, 3}});
  ev::alignment("R", {a, c}, {{3, 4, 5, 6, 7}, {0, 1, 2, 3, 4}});
  const S_VAAL* m = result<S_VAAL>("L // R", WD_ALIGNCONST);
  ASSERT_NE(m, nullptr) << reported;
  ASSERT_EQ(m->nseq, 3);
  ASSERT_EQ(m->length, 8);
  EXPECT_EQ(m->se[0], a);
  EXPECT_EQ(m->se[1], b);
  EXPECT_EQ(m->se[2], c);
  EXPECT_EQ(row(m, 0), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(row(m, 1), (std::vector<int>{0, 1, -1, 2, 3, -1, -1, -1}));
  EXPECT_EQ(row(m, 2), (std::vector<int>{-1, -1, -1, 0, 1, 2, 3, 4}));
  // Dayhoff distances over the shorter member's residues: A and B agree
  // at 2 of B's 4 (half differ), A and C at all 5 of C's.
  ASSERT_NE(m->m1, nullptr);
  EXPECT_NEAR(m->m1[0][1], 0.798, 1e-4);
  EXPECT_EQ(m->m1[0][2], 0);
  // No column has one letter in all three members.
  EXPECT_EQ(m->nID, 0);
  EXPECT_EQ(reported, "");

  ev::alignment("N", {c, d}, {{0, 1}, {0, 1}});
  ev::alignment("P", {a, b}, {{0, 1}, {0, 1}});
  ev::alignment("Q", {a, c}, {{0, 2}, {0, 1}});
  struct Case {
    const char* expression;
    const char* message;
  } cases[] = {
      {"L // N", "[2166] alignments to be merged must have a common sequence"},
      {"L // P", "[2165] alignments to be merged must have only one common sequence"},
      {"Q // L", "[2167] alignment Q is broken (gap between 0 and 2)"},
      {"L // Q", "[2168] alignment Q is broken (gap between 0 and 2)"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(evaluated(k.expression), nullptr) << k.expression;
    EXPECT_NE(reported.find(k.message), std::string::npos) << k.expression << reported;
  }
}

// The identity counts the columns where every member has the same residue
// letter, over the shortest member's length.
TEST_F(BinseqTest, IdentityCountsColumnsOfOneLetter) {
  S_VASE* a = ev::sequence("A", "ACDE");
  S_VASE* b = ev::sequence("B", "ACGE");
  S_VASE* c = ev::sequence("C", "AC");
  struct Case {
    const char* name;
    std::vector<S_VASE*> members;
    std::vector<std::vector<int>> rows;
    int nID;
    double percent;
  } cases[] = {
      {"S", {a}, {{0, -1, 1, 2, 3}}, 4, 100.},
      {"T", {a, b}, {{0, 1, 2, 3}, {0, 1, 2, 3}}, 3, 75.},
      {"U", {a, c}, {{0, 1, 2, 3}, {0, -1, 1, -1}}, 1, 50.},
  };
  for (const Case& k : cases) {
    S_VAAL* al = ev::alignment(k.name, k.members, k.rows);
    ASSERT_NE(al, nullptr);
    EXPECT_DOUBLE_EQ(ID_al(al), k.percent) << k.name;
    EXPECT_EQ(al->nID, k.nID) << k.name;
    int type = 0;
    const S_VAII* out = static_cast<const S_VAII*>(fnimnaValue("i_out", &type));
    ASSERT_EQ(type, WD_INTEGER);
    EXPECT_EQ(out->value, k.nID) << k.name;
  }
}

TEST_F(BinseqTest, DatesMoveAndSubtract) {
  S_VAPTAY* p = ev::newVariable<S_VAPTAY>("d", WD_PARRAY);
  p->itemKind = PT_DATE;
  p->size = 1;
  p->pt = NNEW0(void*, 1);
  KivDate* date = new KivDate();
  date->year = 2024;  // 2024-01-01 00:00:00
  p->pt[0] = date;
  struct Case {
    const char* expression;
    int year, month, day, hour;
  } cases[] = {
      {"d + 1", 2024, 0, 1, 0},
      {"d + 1.5", 2024, 0, 1, 12},
      {"d - 1", 2023, 11, 30, 0},
      {"d + 31", 2024, 1, 0, 0},
  };
  for (const Case& c : cases) {
    const S_VAPTAY* r = result<S_VAPTAY>(c.expression, WD_PARRAYCONST);
    ASSERT_NE(r, nullptr) << c.expression;
    ASSERT_EQ(r->size, 1);
    const KivDate* x = static_cast<const KivDate*>(r->pt[0]);
    EXPECT_EQ(x->year, c.year) << c.expression;
    EXPECT_EQ(x->month, c.month) << c.expression;
    EXPECT_EQ(x->day, c.day) << c.expression;
    EXPECT_EQ(x->hour, c.hour) << c.expression;
  }
  EXPECT_EQ(date->day, 0);
  const S_VADBAY* v = result<S_VADBAY>("(d + 2.5) - d", WD_RARRAYCONST);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->size, 1);
  EXPECT_DOUBLE_EQ(v->pt[0], 2.5);
  const S_VAST* t = result<S_VAST>("d + \" start\"", WD_STRCONST);
  ASSERT_NE(t, nullptr);
  std::string text = pitemToString(PT_DATE, date, 0).c_str();
  EXPECT_EQ(std::string(t->vu), text + " start");
  t = result<S_VAST>("\"on \" + d", WD_STRCONST);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(std::string(t->vu), "on " + text);
}

}  // namespace binseq_test
