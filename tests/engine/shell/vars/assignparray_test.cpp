// Tests of parray assignments through the command loop on parrays of
// integer vectors the tests build: whole parrays, items by index, index
// array and range, appends of deep copies, and the refusals with the
// target unchanged.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "base/values/numvector.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace assignparray_test {

using testscript::Script;
using testscript::ScriptTest;
namespace ev = exprvalues;
typedef NumVector<int> IVector;

class AssignParrayTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  // A parray of integer vectors, item k holding {first[k]}.
  S_VAPTAY* vectors(const char* name, std::initializer_list<int> first) {
    S_VAPTAY* p = ev::newVariable<S_VAPTAY>(name, WD_PARRAY);
    p->itemKind = PT_IVECTOR;
    p->size = static_cast<int>(first.size());
    p->pt = NNEW0(void*, p->size + 1);
    int i = 0;
    for (int v : first) {
      IVector* item = new IVector(1);
      item->r(0) = v;
      p->pt[i++] = item;
    }
    return p;
  }
  // Makes p hold {1}, {2}, {3} again.
  void reset(S_VAPTAY* p) {
    freeParray(p);
    p->itemKind = PT_IVECTOR;
    p->size = 3;
    p->pt = NNEW0(void*, 4);
    for (int i = 0; i < 3; i++) {
      IVector* item = new IVector(1);
      item->r(0) = i + 1;
      p->pt[i] = item;
    }
  }
  S_VAPTAY* parray(const char* name) {
    int t = WD_UNKNOWN;
    void* r = fnimnaValue(name, &t);
    EXPECT_EQ(t, WD_PARRAY) << name;
    return static_cast<S_VAPTAY*>(r);
  }
  // The first element of every item (-1 for an empty or absent one).
  std::vector<int> firsts(const S_VAPTAY* p) {
    std::vector<int> v;
    for (int i = 0; p && i < p->size; i++) {
      const IVector* item = static_cast<const IVector*>(p->pt[i]);
      v.push_back(item && item->size() > 0 ? (*item)[0] : -1);
    }
    return v;
  }
};

TEST_F(AssignParrayTest, WholeItemsRangesAndAppends) {
  struct Case {
    const char* script;
    std::vector<int> after;  // firsts of p, made {1,2,3} before each
    const char* reported;
  } cases[] = {
      {"p = q\n", {10, 20}, nullptr},
      {"p = p\n", {1, 2, 3}, nullptr},
      {"p[2] = {5,6}\n", {1, 5, 3}, nullptr},
      {"p[3] = r\n", {1, 2, 7}, nullptr},
      {"p[2:3] = q\n", {1, 10, 20}, nullptr},
      {"p[{1,3}] = r\n", {7, 2, 7}, nullptr},
      {"p[{3,1}] = q\n", {20, 2, 10}, nullptr},
      // The items are read as they were before the first change.
      {"p[{2,1}] = p\n", {2, 1, 3}, nullptr},
      {"p //= q\n", {1, 2, 3, 10, 20}, nullptr},
      {"p //= p\n", {1, 2, 3, 1, 2, 3}, nullptr},
      {"p[2] = q\n", {1, 2, 3}, "[4112] right side parray must be of size 1"},
      {"p[4] = r\n", {1, 2, 3}, "[716] index 4 of array p out of range [1,3]"},
      {"p[1:3] = q\n", {1, 2, 3}, "[4120] range size vs right array dimension mismatch [3 vs 2]"},
      {"p[0:1] = q\n", {1, 2, 3}, "[707] at least one of indices 0:1 of parray p out of range [1:3]"},
      {"p[{1,4}] = q\n", {10, 2, 3}, "[709] index 4 out of range [1,3]"},
      {"p[2] = \"x\"\n", {1, 2, 3}, "[4113] unsupported parray assignment"},
      {"p -= q\n", {1, 2, 3}, "[3943] wrong parray assignment or name conflict"},
      {"p += q\n", {1, 2, 3}, "[3943] wrong parray assignment or name conflict"},
      {"p = 3\n", {1, 2, 3}, "[3943] wrong parray assignment"},
  };
  vectors("q", {10, 20});
  vectors("r", {7});
  S_VAPTAY* p = vectors("p", {1, 2, 3});
  for (const Case& c : cases) {
    reset(p);
    run(c.script);
    if (c.reported) EXPECT_NE(reported.find(c.reported), std::string::npos) << c.script << reported;
    else EXPECT_EQ(reported, "") << c.script;
    EXPECT_EQ(firsts(parray("p")), c.after) << c.script;
  }
  // Copies are the target's own items.
  run("p = q\n");
  EXPECT_NE(parray("p")->pt[0], parray("q")->pt[0]);
}

TEST_F(AssignParrayTest, KindsMustAgree) {
  vectors("p", {1, 2});
  S_VAPTAY* d = ev::newVariable<S_VAPTAY>("d", WD_PARRAY);
  d->itemKind = PT_DATE;
  d->size = 1;
  d->pt = NNEW0(void*, 1);
  d->pt[0] = pitem_make_default(PT_DATE);
  const Script scripts[] = {
      {"p //= d\n", "", "[3944] parray subtype mismatch"},
      {"p[1] = d\n", "", "[3944] parray subtype mismatch in element assignment"},
      {"p[1] //= d\n", "", "[3943] wrong parray concatenation assignment"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(firsts(parray("p")), (std::vector<int>{1, 2}));
}

TEST_F(AssignParrayTest, CollectionsMergeWithPlusAssign) {
  S_VAPTAY* c = ev::collection("c", {{"a", 1}, {"b", 2}});
  ev::collection("d", {{"b", 5}, {"z", 6}});
  run("c += d\n");
  EXPECT_EQ(reported, "");
  ASSERT_EQ(c->size, 1);
  KivVariantMap& m = *static_cast<KivVariantMap*>(c->pt[0]);
  ASSERT_EQ(m.count(), 3);
  EXPECT_EQ(m["b"].toInt(), 5);
  EXPECT_EQ(m["a"].toInt(), 1);
}

}  // namespace assignparray_test
