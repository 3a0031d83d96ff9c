// Tests of the Molfile and RXN writers with the header's clock pinned to
// 5 March 2007, 14:09, and the line end put back after each test.
#ifndef VKB_TESTS_CHEM_MODEL_PINNEDWRITER_H
#define VKB_TESTS_CHEM_MODEL_PINNEDWRITER_H

#include <gtest/gtest.h>

#include <ctime>

#include "chem/model/chemdata.h"
#include "chem/model/molwriter.h"

inline void pinnedClock(std::tm* t) {
  *t = std::tm{};
  t->tm_mon = 2;
  t->tm_mday = 5;
  t->tm_year = 107;
  t->tm_hour = 14;
  t->tm_min = 9;
}

class PinnedWriterTest : public ::testing::Test {
protected:
  void SetUp() override { molWriterClock = pinnedClock; }
  void TearDown() override {
    molWriterClock = nullptr;
    ChemicalData::newline = "\n";
  }
};

#endif
