// Tests of parray joins: deep copies of both operands' items in a new
// temporary parray, the item-kind rule, and operand variables that keep
// their items.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"

namespace binparray_test {

using testscript::ScriptTest;

class BinparrayTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  S_VAPTAY* parray(const char* name, void* item, int kind) {
    unsigned index = makeShellParray1(item, kind, KivString(name), 0);
    EXPECT_NE(index, static_cast<unsigned>(-1)) << name;
    return &sh->vaptay[index];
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
};

TEST_F(BinparrayTest, JoinsCopyTheItems) {
  S_VAPTAY* p = parray("p", new NumVector<int>(2, 9), PT_IVECTOR);
  S_VAPTAY* q = parray("q", new NumVector<int>(1, 3), PT_IVECTOR);
  S_CMWD* w = evaluated("p // q // p");
  ASSERT_TRUE(w && w->type == WD_PARRAYCONST) << reported;
  const S_VAPTAY* j = static_cast<const S_VAPTAY*>(w->value);
  EXPECT_TRUE(ictmppt(j));
  EXPECT_EQ(j->itemKind, PT_IVECTOR);
  ASSERT_EQ(j->size, 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_NE(j->pt[i], p->pt[0]);
    EXPECT_NE(j->pt[i], q->pt[0]);
  }
  EXPECT_EQ(*static_cast<const NumVector<int>*>(j->pt[1]), *static_cast<const NumVector<int>*>(q->pt[0]));
  EXPECT_EQ(*static_cast<const NumVector<int>*>(j->pt[2]), *static_cast<const NumVector<int>*>(p->pt[0]));
  EXPECT_EQ(p->size, 1);
  EXPECT_EQ(q->size, 1);
  freeTmpParrays(0);
}

TEST_F(BinparrayTest, ItemKindsMustAgree) {
  parray("p", new NumVector<int>(2, 9), PT_IVECTOR);
  parray("r", new NumVector<double>(2, 1.5), PT_RVECTOR);
  EXPECT_EQ(evaluated("p // r"), nullptr);
  EXPECT_NE(reported.find("parray subtype mismatch"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[2134] impossible arithmetics"), std::string::npos) << reported;
  freeTmpParrays(0);
}

}  // namespace binparray_test
