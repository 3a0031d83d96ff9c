// Fixture of the predictor's unit tests: a started shell with the tables of
// one call (MainAlloc, default options), released when the test ends with a
// check that no block is left; residue codes and database entries from texts.
#ifndef VKB_TESTS_ENGINE_SEQUENCE_ANALYSIS_PREDICT_CALLFIXTURE_H
#define VKB_TESTS_ENGINE_SEQUENCE_ANALYSIS_PREDICT_CALLFIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "engine/sequence/analysis/predict/prdtrain.h"
#include "tests/engine/testshell.h"

namespace callfixture {

class PrdCallTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    before = prdLiveBlocks();
    open();
  }
  void TearDown() override {
    MainDealloc(&call);
    EXPECT_EQ(prdLiveBlocks(), before);
    prdReleaseAll();
    ShellOutputTest::TearDown();
  }
  // The call's tables anew, with the default options.
  void open() {
    MainAlloc(&call);
    DefaultCmd(call.cmd, 0);
  }
  static std::vector<int> codes(const std::string& text) {
    std::vector<int> c(text.size() + 1);
    EXPECT_EQ(Char2Int(text.c_str(), c.data(), static_cast<int>(text.size())), 1);
    c.resize(text.size());
    return c;
  }
  // A database entry of residue letters and state letters.
  void entry(const std::string& residues, const std::string& states) {
    PrdTrain* t = call.train;
    int k = t->nStr++;
    int n = static_cast<int>(residues.size());
    t->NmDb[k] = prdStrdup("entry", -1);
    t->SeqDb[k] = static_cast<int*>(ckalloc(sizeof(int) * (residues.size() + 1)));
    t->StrDb[k] = static_cast<int*>(ckalloc(sizeof(int) * (residues.size() + 1)));
    ASSERT_EQ(Char2Int(residues.c_str(), t->SeqDb[k], n), 1);
    ASSERT_EQ(Str2Int(states.c_str(), t->StrDb[k], n), 1);
    t->lenDb[k] = n;
  }
  PrdCall call;
  size_t before = 0;
};

}  // namespace callfixture

#endif
