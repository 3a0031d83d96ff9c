// The fixture of the energy tests that run through the command loop: the
// parameter libraries loaded as the console loads them (the MMFF94 ones
// too), quiet info lines, and the variable-tree table and free-variable
// list of the last object freed at the end.
#ifndef VKB_TESTS_ENGINE_FORCEFIELD_ENERGY_ENERGYFIXTURE_H
#define VKB_TESTS_ENGINE_FORCEFIELD_ENERGY_ENERGYFIXTURE_H

#include <cstdlib>

#include "engine/forcefield/energy/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"
#include "engine/objects/model/fixvars.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // cm_all, cm_mmff
#include "tests/engine/objects/commands/buildfixture.h"

namespace energyfixture {

class EnergyScriptTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    ASSERT_EQ(rdLibrary(nullptr, cm_all, FF_SIMPLE), 1);
    ASSERT_EQ(rdLibrary(nullptr, cm_mmff, FF_SIMPLE), 1);
  }
  void TearDown() override {
    if (sh) {
      free(sh->rbli);
      sh->rbli = nullptr;
      sh->nrb = 0;
      freeFeVa();
    }
    BuildScriptTest::TearDown();
  }
};

}  // namespace energyfixture

#endif
