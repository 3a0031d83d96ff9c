// The child of a process: a background job's shell and the command it
// waits for, found among the running processes.
#include "engine/functions/text/fgetenv.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "engine/util/childproc.h"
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

}  // namespace fgetenv_test
