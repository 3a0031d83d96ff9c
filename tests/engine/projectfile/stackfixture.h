// The shell's conformation stack built by hand for the stack record tests, with no energy term switched on.
#ifndef VKB_TESTS_ENGINE_PROJECTFILE_STACKFIXTURE_H
#define VKB_TESTS_ENGINE_PROJECTFILE_STACKFIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/confstack.h"
#include "engine/projectfile/recstack.h"
#include "engine/projectfile/records.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/projectfile/recfixture.h"

namespace stackfixture {

// Fills the shell's own conformation stack with predictable values so that tests can compare it
// byte for byte. makeStack sets the block size and count first, because conf and stackData compute
// their offsets from them. Pointers from conf refer to the current buffer, so take them again
// after another makeStack.
class StackTest : public recfixture::RecordTest {
protected:
  void SetUp() override {
    RecordTest::SetUp();
    // ASSERT failures in the base SetUp only return from it, so this stops before sh is used.
    if (HasFatalFailure()) return;
    for (int k = 0; k < VK_N_TERMS; k++) sh->terms[k].active = 0;
  }
  // The shell's stack made of conformations of a atoms (3a values each).
  void makeStack(int a, const std::vector<std::vector<double>>& coords, const std::vector<double>& energies,
                 bool masks = false) {
    S_AK* s = sh->ak;
    dtStack(s);
    s->nAtoms = a;
    s->flags = masks ? AK_MASKS : 0;
    s->blocks = confStride(a, s->flags);
    s->count = static_cast<int>(coords.size());
    s->current = 1;
    s->reserved = 7;
    // Zeroed memory gives the unwritten bytes up to the block end a fixed value.
    s->data = std::calloc(static_cast<size_t>(s->count) * s->blocks * CF_BLOCK, 1);
    for (int i = 0; i < s->count; i++) {
      char* p = conf(i);
      S_CF h{};
      h.counter1 = static_cast<int16_t>(10 + i);
      h.counter2 = static_cast<int16_t>(20 + i);
      h.energy = energies[static_cast<size_t>(i)];
      for (int k = 0; k < CF_TERMS; k++) h.terms[k] = k + 0.25;
      h.further = 0.5;
      h.integer = 0x10000 + i;
      std::memcpy(p, &h, sizeof h);
      if (a) std::memcpy(p + CF_HEADER, coords[static_cast<size_t>(i)].data(), 24 * static_cast<size_t>(a));
      // Only the first mask byte is set: 0x5 for conformation 0, 0x6 for 1.
      if (masks) p[CF_HEADER + 24 * a] = static_cast<char>(0x5 + i);
    }
  }
  char* conf(int i) { return static_cast<char*>(sh->ak->data) + static_cast<size_t>(i) * sh->ak->blocks * CF_BLOCK; }
  std::string stackData() {
    // The explicit length keeps zero bytes inside the data.
    return std::string(static_cast<char*>(sh->ak->data), static_cast<size_t>(sh->ak->count) * sh->ak->blocks * CF_BLOCK);
  }
  std::string conditions() {
    RecOut o;
    termsEtcBytes(o);
    return o.b;
  }
};

}  // namespace stackfixture

#endif
