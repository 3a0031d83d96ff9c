// Tests of obNaConfirm: a free name, an existing object deleted or
// unnamed, and no prompt for a page's input even with l_confirm on.
#include "engine/objects/build/obname.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testshell.h"

namespace obname_test {

using seltree::Mol;
using seltree::Res;

class ObNameTest : public testshell::ShellTest {
protected:
  // Relies on dtObject unlinking the object it is given: the loop takes the head of the list until
  // none is left, and sh is tested first in case set-up left it null.
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ShellTest::TearDown();
  }
  int objects() {
    int n = 0;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) n++;
    return n;
  }
};

TEST_F(ObNameTest, ExistingObjectIsDeletedOrLosesItsName) {
  EXPECT_STREQ(obNaConfirm(1, "free"), "free");
  S_OB* keep = seltree::addObject("a", 1, {Mol{"m", {Res{"ala", 1, {"ca"}}}}});
  seltree::addObject("b", 1, {Mol{"m", {Res{"ala", 1, {"ca"}}}}});
  // With 0 the old holder of the name stays in the list and only its name is emptied, so the count
  // remains 2.
  EXPECT_STREQ(obNaConfirm(0, "a"), "a");
  EXPECT_STREQ(keep->name, "");
  EXPECT_EQ(objects(), 2);
  // With 1 the holder itself goes: the count drops from 2 to 1, and the object left is the one
  // unnamed above.
  EXPECT_STREQ(obNaConfirm(1, "b"), "b");
  EXPECT_EQ(objects(), 1);
  EXPECT_EQ(sh->firstObject, keep);
}

TEST_F(ObNameTest, NoPromptInThePlugIn) {
  int type = 0;
  static_cast<S_VALO*>(fnimnaValue("l_confirm", &type))->value = 1;
  // Set together with l_confirm, so the test shows that embedded wins over it.
  sh->embedded = 1;
  seltree::addObject("a", 1, {Mol{"m", {Res{"ala", 1, {"ca"}}}}});
  std::string e = testshell::errorsOf([] { EXPECT_STREQ(obNaConfirm(1, "a"), "a"); });
  EXPECT_EQ(e.find("already exist"), std::string::npos) << e;
  // The deletion still happens without a question, taking the count from 1 to 0.
  EXPECT_EQ(objects(), 0);
}

}  // namespace obname_test
