// The fixture of the set command's tests (the view and object forms with
// the objects' tests, the window and menu forms with the shell's): scripts
// with warnings and information off, the objects they made deleted at the
// end; a built penta-alanine for the variable and torsion forms.
#ifndef VKB_TESTS_ENGINE_OBJECTS_COMMANDS_SETSCRIPT_H
#define VKB_TESTS_ENGINE_OBJECTS_COMMANDS_SETSCRIPT_H

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "tests/engine/testscript.h"

namespace setscript {

class SetScriptTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 0);
    setLogical("l_info", 0);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
};

// The same with a built penta-alanine p as the current object.
class PentaAlanineTest : public SetScriptTest {
protected:
  void SetUp() override {
    SetScriptTest::SetUp();
    if (HasFatalFailure()) return;
    run("build string \"se ala ala ala ala ala\" name=\"p\"\n");
    ASSERT_NE(sh->cuob, nullptr) << reported;
  }
};

}  // namespace setscript

#endif
