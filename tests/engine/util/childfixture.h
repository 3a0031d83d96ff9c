// The child-process tests' fixture: the job table emptied after each test, its jobs waited for and closed.
#ifndef VKB_TESTS_ENGINE_UTIL_CHILDFIXTURE_H
#define VKB_TESTS_ENGINE_UTIL_CHILDFIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "engine/util/childproc.h"
#include "tests/engine/testshell.h"

namespace childfixture {

class JobTableTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    int used = 0;
    S_CHILDPROC* table = processTable(&used);
    for (int i = 0; i < used; i++) release(&table[i]);
    ShellOutputTest::TearDown();
  }
  void release(S_CHILDPROC* d) {
    if (d->pid) {
      int status;
      for (int i = 0; i < 500 && processIsRunning(d, &status); i++) usleep(10000);
    }
    for (int fd : {d->fdIn, d->fdOut, d->fdErr})
      if (fd > 0) close(fd);
    free(d->buf_stdout);
    free(d->buf_stderr);
    std::memset(d, 0, sizeof *d);
  }
};

}  // namespace childfixture

#endif
