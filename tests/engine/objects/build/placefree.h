// Coordinates of an internal-coordinate object as its build makes them:
// every variable freed, the tree and coordinates made, then the atoms' own
// free flags put back and the tree made again around those coordinates.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/objects/build/ictree.h"
#include "engine/objects/model/objtree.h"

namespace placefree {

inline void placeWithAllFree(const std::vector<S_AT*>& atoms) {
  std::vector<uint32_t> saved;
  for (S_AT* a : atoms) {
    saved.push_back(a->vk->tMask | a->vk->aMask << 1 | a->vk->bMask << 2);
    a->vk->tMask = a->vk->aMask = a->vk->bMask = 1;
  }
  ASSERT_EQ(vkge(), 1);
  vkcoat();
  for (size_t i = 0; i < atoms.size(); i++) {
    atoms[i]->vk->tMask = saved[i] & 1;
    atoms[i]->vk->aMask = saved[i] >> 1 & 1;
    atoms[i]->vk->bMask = saved[i] >> 2 & 1;
  }
  ASSERT_EQ(vkge(), 1);
}

}  // namespace placefree
