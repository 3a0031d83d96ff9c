// Tests of the collection shape listing (show name): map keys as quoted
// literals, element ranges, and every distinct path once.
#include "engine/io/write/shownames.h"

#include <gtest/gtest.h>

#include <string>

#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"
#include "tests/engine/testscript.h"

namespace shownames_test {

// Fixture that writes a map straight into the shell's variable table, so a test can hand show name
// a nested shape without building it through script commands.
class ShowNamesTest : public testscript::ScriptTest {
protected:
  // A user collection variable holding map.
  S_VAPTAY* collection(const char* name, const KivVariantMap& map) {
    S_VAPTAY* p = &sh->vaptay[variable(name, WD_PARRAY)];
    p->pt = NNEW0(void*, 1);
    // The variable gets its own heap copy, so the caller's map may be a temporary, as the empty
    // one below is.
    p->pt[0] = new KivVariantMap(map);
    p->size = 1;
    p->itemKind = PT_COLLECTION;
    return p;
  }
};

TEST_F(ShowNamesTest, EachPathOnceWhateverTheNumberOfRecords) {
  KivVariantMap record;
  record["a"] = KivVariant(static_cast<int64_t>(1));
  record["b"] = KivVariant(KivString("x"));
  KivVariantVector records;
  // All 25 records have the same keys, so their paths must fold into one range, 1:25, with "a" and
  // "b" listed once each instead of 25 times.
  for (int i = 0; i < 25; i++) records.append(KivVariant(record));
  KivVariantMap top;
  top["recs"] = KivVariant(records);
  top["n"] = KivVariant(static_cast<int64_t>(5));
  KivVariantMap inner;
  // The quote inside this key must come out escaped, as "k\"q", for the printed path to remain a
  // valid literal.
  inner["k\"q"] = KivVariant(static_cast<int64_t>(2));
  top["m"] = KivVariant(inner);
  collection("c", top);
  setLogical("l_info", 0);
  run("show name c\n");
  // Keys are expected in the order m, n, recs, not as inserted, and each container's path precedes
  // those of its contents.
  EXPECT_EQ(printed,
            "c[\"m\"]\nc[\"m\",\"k\\\"q\"]\nc[\"n\"]\nc[\"recs\"]\nc[\"recs\"][1:25]\nc[\"recs\"][1:25][\"a\"]\n"
            "c[\"recs\"][1:25][\"b\"]\n");
  EXPECT_EQ(reported, "");
  // An empty collection lists nothing.
  collection("e", KivVariantMap());
  run("show name e\n");
  EXPECT_EQ(printed, "");
}

}  // namespace shownames_test
