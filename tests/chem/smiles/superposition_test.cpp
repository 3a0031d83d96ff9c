// Tests of orienting chemicals by a matched reference: rotate onto a moved
// copy, no match leaves the coordinates, align copies the query's plane
// coordinates onto the matched atoms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace superposition_test {

// A bent chain C-C-C-O with 3D coordinates.
Chemical chain(const std::vector<std::array<float, 3>>& xyz) {
  Chemical c = chemFrom({EL_C, EL_C, EL_C, EL_O}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}});
  for (int i = 0; i < 4; i++) {
    c->atom(i).x = xyz[i][0];
    c->atom(i).y = xyz[i][1];
    c->atom(i).z = xyz[i][2];
  }
  c->processChemical_new(false);
  return c;
}

const std::vector<std::array<float, 3>> kChain = {{0, 0, 0}, {1.5f, 0, 0}, {2.0f, 1.4f, 0}, {3.4f, 1.6f, 0.9f}};

TEST(Superposition, RotateMovesOntoTheReference) {
  // The reference: the chain turned 90 degrees about z and shifted.
  std::vector<std::array<float, 3>> moved;
  for (const auto& p : kChain) moved.push_back({-p[1] + 5, p[0] - 2, p[2] + 1});
  Chemical target = chain(kChain), reference = chain(moved);
  ASSERT_TRUE(target->rotate(0, reference.data()));
  for (int i = 0; i < 4; i++) {
    EXPECT_NEAR(target->atom(i).x, moved[i][0], 1e-3) << i;
    EXPECT_NEAR(target->atom(i).y, moved[i][1], 1e-3) << i;
    EXPECT_NEAR(target->atom(i).z, moved[i][2], 1e-3) << i;
  }
}

TEST(Superposition, RotateWithoutOccurrenceMovesNothing) {
  Chemical target = chain(kChain);
  Chemical absent(KivString("CCN"), nullptr);
  EXPECT_FALSE(target->rotate(0, absent.data()));
  EXPECT_FALSE(target->rotate(0, nullptr));
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(target->atom(i).x, kChain[i][0]);
    EXPECT_EQ(target->atom(i).y, kChain[i][1]);
    EXPECT_EQ(target->atom(i).z, kChain[i][2]);
  }
}

TEST(Superposition, AlignPutsMatchedAtomsOnTheQueryPlane) {
  Chemical target = chain(kChain);
  Chemical query = chemFrom({EL_C, EL_O}, {{0, 1, 1}});
  query->atom(0).x = 7;
  query->atom(0).y = 8;
  query->atom(1).x = 8.2f;
  query->atom(1).y = 8.5f;
  query->processChemical_new(false);
  ASSERT_TRUE(target->align(query.data()));
  EXPECT_EQ(target->atom(2).x, 7.0f);
  EXPECT_EQ(target->atom(2).y, 8.0f);
  EXPECT_EQ(target->atom(3).x, 8.2f);
  EXPECT_EQ(target->atom(3).y, 8.5f);
  EXPECT_EQ(target->atom(2).z, 0.0f);
  EXPECT_EQ(target->atom(3).z, 0.0f);
  Chemical nitrogen = chemFrom({EL_N}, {});
  EXPECT_FALSE(target->align(nitrogen.data()));
}

}  // namespace superposition_test
