// Tests of copying map variables: the whole block and its fields, a target
// block of the same byte size reused, another replaced, and an empty
// source refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/copyvar.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace copymap_test {

using testscript::ScriptTest;

// Fixture whose helper builds maps by hand, so each test knows the exact byte size and grid values
// that copyVar starts from.
class CopyMapTest : public ScriptTest {
protected:
  // One zeroed block holds 1024 bytes of header and then the floats, so 8 values take 1024 + 4 * 8
  // = 1056 bytes. The grid pointer aims into that block and owns nothing itself.
  S_VAMP* map(const char* name, long long values, float value) {
    S_VAMP* m = &sh->vamp[variable(name, WD_MAP)];
    m->bytes = 1024 + 4 * values;
    m->fi = std::calloc(static_cast<size_t>(m->bytes), 1);
    int sizes[3] = {static_cast<int>(values), 1, 1};
    std::memcpy(m->fi, sizes, sizeof sizes);
    m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
    for (long long i = 0; i < values; i++) m->grid[i] = value;
    m->layers = 1;
    return m;
  }
};

TEST_F(CopyMapTest, CopiesTheBlock) {
  S_VAMP* s = map("s", 8, 2.5f);
  s->layers = 2;
  S_VAMP* same = map("same", 8, 0.f);
  void* block = same->fi;
  // Both blocks are 1056 bytes, so the target keeps its address while contents and fields change.
  ASSERT_EQ(copyVar(WD_MAP, same, s, 0), 1);
  EXPECT_EQ(same->fi, block);
  EXPECT_EQ(same->layers, 2);
  // The grid pointer has to follow the target's block; copied as it stands, it would aim into the
  // source.
  EXPECT_EQ(same->grid, reinterpret_cast<float*>(static_cast<char*>(same->fi) + 1024));
  EXPECT_FLOAT_EQ(same->grid[7], 2.5f);
  // Three values make 1036 bytes against 1056, so this block cannot be reused.
  S_VAMP* other = map("other", 3, 0.f);
  ASSERT_EQ(copyVar(WD_MAP, other, s, 0), 1);
  EXPECT_NE(other->fi, s->fi);
  EXPECT_EQ(other->bytes, s->bytes);
  EXPECT_FLOAT_EQ(other->grid[7], 2.5f);
  // The copy is the target's own.
  s->grid[7] = 1.f;
  EXPECT_FLOAT_EQ(other->grid[7], 2.5f);
}

TEST_F(CopyMapTest, EmptySourceIsRefused) {
  S_VAMP* empty = &sh->vamp[variable("e", WD_MAP)];
  S_VAMP* t = map("t", 2, 1.f);
  std::string errors = testshell::errorsOf([&] { EXPECT_EQ(copyVar(WD_MAP, t, empty, 0), 0); });
  errors += testshell::drain(err);
  EXPECT_NE(errors.find("[792] Cannot assign empty map"), std::string::npos) << errors;
  // The refusal leaves the target's old values in place.
  EXPECT_FLOAT_EQ(t->grid[1], 1.f);
}

}  // namespace copymap_test
