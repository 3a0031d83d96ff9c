// The child of a process: a background job's shell and the command it
// waits for, found among the running processes. Getenv, Putenv, Getarg and
// Putarg through the command loop, with page input kept from the
// environment.
#include "engine/functions/text/fgetenv.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "engine/util/childproc.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"
#include "tests/engine/util/childfixture.h"

namespace fgetenv_test {

// The job table is emptied after each test.
using ChildTest = childfixture::JobTableTest;

TEST_F(ChildTest, FindsTheChildOfAProcess) {
  S_CHILDPROC* d = getNewProcess();
  ASSERT_EQ(startProcess(nullptr, "sleep 2 & wait", d, 0, 0), 1);
  int child = 0;
  for (int i = 0; i < 200 && !(child = findVekChild(d->pid)); i++) usleep(10000);
  EXPECT_GT(child, 0);
  stopVekProcess(d);
  kill(child, SIGKILL);
  termVekProcess(d);
}

using testscript::Script;
using testscript::ScriptTest;

// The argument list lives as long as the process: each test empties it.
class ArgTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    run("n = Getarg(delete)\n");
  }
};

TEST_F(ArgTest, EmptyList) {
  const Script scripts[] = {
      {"print \"[\" + Getarg() + \"]\" Nof(Getarg(name)) Getarg(mol)\n", "[] 0 stdin \n", nullptr},
      {"print Nof(Getarg(left)) Nof(Getarg(list))\n", "0 0 \n", nullptr},
      {"print Getarg(\"x\")\n", "", " argument \"x\" not found"},
      {"print Getarg(\"x\" \"d\") Getarg(\"x\" find) Getarg(\"x\" 7) Getarg(\"x\" yes)\n", "d no 7 yes \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ArgTest, PutAndGet) {
  const Script scripts[] = {
      {"print Putarg(\"n\" \"12\")\n", "yes \n", nullptr},
      {"print Getarg() + \"|\" Getarg(\"n\") Getarg(\"n\" 5) Getarg(\"n\" 0.5) Getarg(\"n\" find) Getarg(\"n\" name)\n",
       "n=12 | 12 12 12. yes no \n", nullptr},
      // Values that need it are quoted in the listing, not in set.
      {"print Putarg(\"s\" \"a b\") Putarg(\"q\" \"it's\")\n", "yes yes \n", nullptr},
      {"print Getarg(show)\n", "n=12 s='a b' q=\"it's\" \n", nullptr},
      {"print Getarg(set)\n", "12 a b it's \n", nullptr},
      // delete answers and removes; the next Putarg takes the free slot.
      {"print Getarg(\"n\" delete)\n", "12 \n", nullptr},
      {"print Getarg(\"n\")\n", "", " argument \"n\" not found"},
      {"print Putarg(\"z\" \"1\") Getarg(name)\n", "yes z s q \n", nullptr},
      {"print Getarg(delete) Nof(Getarg(name))\n", "3 0 \n", nullptr},
      {"print Putarg(\"1x\" \"a\")\n", "", "[3975] illegal argument name '1x'"},
      {"print Putarg(\"a-b\" \"c\")\n", "", "wrong arguments. Add VEK argument back to the list. Syntax:"},
      {"print Getarg(bogus)\n", "", "wrong arguments. Getting vek (or script) arguments. Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ArgTest, Environment) {
  unsetenv("VKB_NONE");
  const Script scripts[] = {
      {"print Getenv(\"VKB_NONE\")\n", "", "[1718] environment variable \"VKB_NONE\" does not exist"},
      {"print Getenv(\"VKB_NONE\" \"d\")\n", "d \n", nullptr},
      {"print Putenv(\"VKB_TEST_N=12\") Getenv(\"VKB_TEST_N\")\n", "yes 12 \n", nullptr},
      {"l = Putarg(\"VKBARG\" \"7\")\nprint Putenv() Getenv(\"VKBARG\")\n", "1 7 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // A page reads every variable as unset and may set none.
  const Script page[] = {
      {"print Getenv(\"VKB_TEST_N\" \"d\")\n", "d \n", nullptr},
      {"print Putenv(\"VKB_TEST_N=13\")\n", "", "[3256] Putenv: a script from a web page cannot change this setting"},
  };
  CHECK_SCRIPTS(page, CMFI_AUTO_STARTUP);
  EXPECT_STREQ(std::getenv("VKB_TEST_N"), "12");
  unsetenv("VKB_TEST_N");
  unsetenv("VKBARG");
}

}  // namespace fgetenv_test
