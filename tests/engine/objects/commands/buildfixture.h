// The fixture of the model-building tests: scripts with warnings off, the
// objects they made deleted at the end, 1ubi read from the committed
// fixture, and distances and angles of atoms.
#ifndef VKB_TESTS_ENGINE_OBJECTS_COMMANDS_BUILDFIXTURE_H
#define VKB_TESTS_ENGINE_OBJECTS_COMMANDS_BUILDFIXTURE_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/objects/model/objgeom.h"  // cotoap
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace buildfixture {

inline double distance(const S_AT* a, const S_AT* b) {
  return std::sqrt((a->x - b->x) * (a->x - b->x) + (a->y - b->y) * (a->y - b->y) + (a->z - b->z) * (a->z - b->z));
}

// The angle a-p-b in degrees.
inline double angleAt(const S_AT* a, const S_AT* p, const S_AT* b) {
  double bond = 0, ang = 0;
  cotoap(a, p, b, &bond, &ang);
  return ang * 180 / M_PI;
}

class BuildScriptTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 0);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  // 1ubi (tests/data/pdb) as the first object.
  void readUbiquitin() {
    run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\" mute\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << reported;
  }
};

}  // namespace buildfixture

#endif
