// Fixture of the structure-comparison tests: haemoglobin (2hhb.ent of
// emboss-test) read twice, as objects h1 and h2, information lines and
// warnings off; the objects are deleted again after each test.
#ifndef VKB_TESTS_ENGINE_SEQUENCE_ANALYSIS_HBPAIR_H
#define VKB_TESTS_ENGINE_SEQUENCE_ANALYSIS_HBPAIR_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace hbpair {

const char kHaemoglobin[] = "/usr/share/EMBOSS/test/data/structure/2hhb.ent";

// Molecule name of the object named object, or null.
inline S_ML* molecule(const char* object, const char* name) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (!std::strcmp(ob->name, object))
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
        if (!std::strcmp(ml->name, name)) return ml;
  return nullptr;
}

class HaemoglobinPairTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(access(kHaemoglobin, R_OK), 0) << kHaemoglobin << " is missing: install emboss-test";
    enterHome();
    setLogical("l_warn", 0);
    setLogical("l_info", 0);
    const std::string text = testshell::readFile(kHaemoglobin);
    testshell::writeFile(home + "/h1.pdb", text);
    testshell::writeFile(home + "/h2.pdb", text);
    run("read pdb \"h1.pdb\" mute\nread pdb \"h2.pdb\" mute\n");
    ASSERT_TRUE(sh->firstObject && sh->firstObject->next) << reported;
  }
  void TearDown() override {
    if (sh) sh->isTerminal = 0;
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  static S_ML* molecule(const char* object, const char* name) { return hbpair::molecule(object, name); }
};

}  // namespace hbpair

#endif
