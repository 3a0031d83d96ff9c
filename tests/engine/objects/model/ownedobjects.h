// A shell test whose objects made outside the shell chain are freed with
// the test: keep(ob) hands an object over, TearDown frees it.
#ifndef VKB_TESTS_ENGINE_OBJECTS_MODEL_OWNEDOBJECTS_H
#define VKB_TESTS_ENGINE_OBJECTS_MODEL_OWNEDOBJECTS_H

#include <vector>

#include "objbuild.h"  // for freeObject
#include "tests/engine/testshell.h"

namespace ownedobjects {

class OwnedObjectsTest : public testshell::ShellTest {
protected:
  void TearDown() override {
    for (S_OB* ob : owned) objbuild::freeObject(ob);
    testshell::ShellTest::TearDown();
  }
  S_OB* keep(S_OB* ob) {
    if (ob) owned.push_back(ob);
    return ob;
  }
  std::vector<S_OB*> owned;
};

}  // namespace ownedobjects

#endif
