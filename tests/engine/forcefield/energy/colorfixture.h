// The built-in colour text read as the palette with the display gamma 1, before each test of the colours.
#ifndef VKB_TESTS_ENGINE_FORCEFIELD_ENERGY_COLORFIXTURE_H
#define VKB_TESTS_ENGINE_FORCEFIELD_ENERGY_COLORFIXTURE_H

#include <gtest/gtest.h>

#include "engine/forcefield/energy/colortable.h"
#include "engine/forcefield/energy/libframe.h"
#include "tests/engine/testshell.h"

namespace colorfixture {

// The built-in palette read with the display gamma 1.
class PaletteTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    nkr = 0;
    if (double* gamma = ffReal("displayGamma")) *gamma = 1;
    ASSERT_EQ(rd_krcd(0), 1);
    testshell::drain(out);
  }
  void TearDown() override {
    nkr = 0;
    ShellOutputTest::TearDown();
  }
};

// The built-in palette read with the display gamma 1, as the colour
// words' tests read it: the text put back to the built-in one, the read's
// messages dropped.
class WordsPaletteTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (double* gamma = ffReal("displayGamma")) *gamma = 1;
    krTextOverride(nullptr);
    testshell::errorsOf([] { rd_krcd(0); });
    testshell::drain(out);
    testshell::drain(err);
  }
  void TearDown() override {
    nkr = 0;
    ShellOutputTest::TearDown();
  }
};

}  // namespace colorfixture

#endif
