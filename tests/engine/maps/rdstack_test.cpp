// Reading conformation stacks: the plain and bit-set forms read back, stacks
// of no atoms, and hostile stacks that leave the shell's stack as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/maps/rdstack.h"
#include "engine/objects/model/confstack.h"
#include "engine/projectfile/recstack.h"
#include "engine/projectfile/records.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/projectfile/stackfixture.h"

namespace rdstack_test {

using vkbbuilder::Body;
using vkbbuilder::Project;

using RecStackTest = stackfixture::StackTest;

// Masks give 66669 whether or not compress is set; without them compress chooses between 66668 and
// 66666.
TEST_F(RecStackTest, ReadBackGivesTheSameStack) {
  const struct {
    int compress;
    bool masks;
    int magic;
  } cases[] = {{1, false, 66668}, {0, false, 66666}, {1, true, 66669}, {0, true, 66669}};
  // Terms 0 and 3 are on, so their values must survive the round trip, while term 1 is off and
  // reads back as 0.
  sh->terms[0].active = 1;  // vw
  sh->terms[3].active = 1;  // el
  for (const auto& c : cases) {
    const std::vector<double> a = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<double> b = a;
    // One coordinate of the middle conformation differs from its neighbours. Being NaN, it would
    // fail any == test even when restored exactly, which is why the coordinates are compared as
    // bytes below.
    b[8] = NAN;
    makeStack(3, {a, b, a}, {1, 2, 3}, c.masks);
    std::string before = stackData();
    RecOut o;
    int differences = 0;
    ASSERT_EQ(stackBytes(o, sh->ak, c.compress, &differences), 1);
    // The file's integers are big-endian: bytes 2 and 3 hold the low half of the magic and 0x10000
    // supplies the high half. For 66668, 0x10000 + 0x046C.
    EXPECT_EQ(static_cast<unsigned char>(o.b[3]) | static_cast<unsigned char>(o.b[2]) << 8 | 0x10000, c.magic);
    // The stack is dropped first, so whatever is found afterwards came from the bytes and not from
    // makeStack.
    dtStack(sh->ak);
    ASSERT_EQ(rdStackBytes(sh->ak, o.b.data(), static_cast<long long>(o.b.size()), 0), 1) << c.magic;
    ASSERT_EQ(sh->ak->count, 3);
    EXPECT_EQ(sh->ak->nAtoms, 3);
    EXPECT_EQ(sh->ak->current, 1);
    EXPECT_EQ(sh->ak->reserved, 7);
    EXPECT_EQ((sh->ak->flags & AK_MASKS) != 0, c.masks);
    for (int i = 0; i < 3; i++) {
      S_CF h;
      std::memcpy(&h, conf(i), sizeof h);
      EXPECT_EQ(h.energy, i + 1.0);
      EXPECT_EQ(h.terms[0], 0.25);
      EXPECT_EQ(h.terms[3], 3.25);
      EXPECT_EQ(h.terms[1], 0.0);  // switched off: not stored
      EXPECT_EQ(h.counter1, 10 + i);
      EXPECT_EQ(h.counter2, 20 + i);
      // The plain form 66666 does not bring this field back, so it reads as 0 there.
      EXPECT_EQ(h.integer, c.compress || c.masks ? i : 0);
      // Conformation i starts i * blocks * CF_BLOCK bytes into the saved copy. Past the header
      // come 72 bytes of coordinates, three doubles for each of 3 atoms, and with masks one more
      // byte holding the bits of the 3 atoms.
      EXPECT_EQ(std::memcmp(conf(i) + CF_HEADER, before.data() + i * sh->ak->blocks * CF_BLOCK + CF_HEADER,
                            24 * 3 + (c.masks ? 1 : 0)),
                0)
          << c.magic << " conformation " << i;
    }
  }
}

// A stack file of no atoms is refused: the shell's stack keeps what it had.
TEST_F(RecStackTest, StacksOfNoAtomsAreRefused) {
  for (bool masks : {false, true}) {
    makeStack(0, {{}, {}, {}}, {3, 2, 1}, masks);
    RecOut o;
    int differences = 0;
    stackBytes(o, sh->ak, 1, &differences);
    EXPECT_EQ(rdStackBytes(sh->ak, o.b.data(), static_cast<long long>(o.b.size()), 0), 0) << masks;
    EXPECT_EQ(sh->ak->count, 3);
  }
}

// Stacks the reader refuses: the shell's stack keeps what it had.
TEST_F(RecStackTest, HostileStacksLeaveTheStackAsItWas) {
  const std::string cond = conditions();
  // Builds the part before the first conformation. The atom count is stored negated, so -1 means
  // one atom.
  auto stack = [&](int magic, int count, int minusAtoms, int stride) {
    Body b;
    b.i4(magic).i4(0).i4(0).i4(count).i4(0).i4(minusAtoms).raw(cond).i4(stride);
    return b;
  };
  Body whole;
  // The -1 marks a conformation stored whole. Any other value there is the index of an earlier
  // conformation, followed by a pair count and then pairs of coordinate index and value. With one
  // atom the indexes run from 0 to 2.
  whole.i2(0).i2(0).i2(0).f8(0).f8(0).i4(-1);
  for (int k = 0; k < 3; k++) whole.f8(k);
  int s1 = confStride(1, 0);
  const struct {
    const char* what;
    Body body;
  } cases[] = {
      {"magic", stack(66665, 1, -1, s1).raw(whole.b)},
      {"count past the end", stack(66668, 0x7fffffff, -1, s1).raw(whole.b)},
      {"first stored as differences", stack(66668, 1, -1, s1).i2(0).i2(0).i2(0).f8(0).f8(0).i4(0).i4(0)},
      {"reference not before", stack(66668, 2, -1, s1).raw(whole.b).i2(0).i2(0).i2(0).f8(0).f8(0).i4(1).i4(0)},
      {"index past 3a",
       stack(66668, 2, -1, s1).raw(whole.b).i2(0).i2(0).i2(0).f8(0).f8(0).i4(0).i4(1).i4(3).f8(1)},
      {"too many pairs",
       stack(66668, 2, -1, s1).raw(whole.b).i2(0).i2(0).i2(0).f8(0).f8(0).i4(0).i4(4).i4(0).f8(1)},
      {"cut coordinates", stack(66668, 1, -1, s1).raw(whole.b.substr(0, whole.b.size() - 1))},
      {"huge atoms", stack(66666, 1, -0x7ffffff, confStride(0x7ffffff, 0)).raw(whole.b)},
  };
  // The values 7, 8, 9 differ from the 0, 1, 2 in the hostile bodies, so a partly loaded stack
  // would show in the bytes even where the count stays 1.
  makeStack(1, {{7, 8, 9}}, {5});
  std::string before = stackData();
  for (const auto& c : cases) {
    EXPECT_EQ(rdStackBytes(sh->ak, c.body.b.data(), static_cast<long long>(c.body.b.size()), 0), 0) << c.what;
    // The same bytes go in again as a record of a project, so the refusal must hold through
    // readAll as well.
    Project p;
    p.add("stack", 44, c.body);
    put(p);
    EXPECT_EQ(readAll(), 0) << c.what;
    ASSERT_EQ(sh->ak->count, 1) << c.what;
    EXPECT_EQ(stackData(), before) << c.what;
  }
}

}  // namespace rdstack_test
