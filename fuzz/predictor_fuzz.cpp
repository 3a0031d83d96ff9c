// Fuzz harness of the predictor's training file reader. The bytes are the
// training file, read by ReadTrainData in both reliability modes into a
// call's tables: every database entry read holds its texts and codes in
// range, the table counts stay within their capacities, a good read leaves
// every pair value in [0, 1], and releasing the call (or unwinding a fatal
// condition) leaves no block behind. Seeds: files of the test writer,
// complete and cut after each section.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/sequence/predict/prdmem.h"
#include "engine/sequence/predict/prdrecords.h"
#include "engine/sequence/predict/prdtrain.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tests/engine/sequence/predict/trainwriter.h"

namespace {

std::string trainPath() { return vkbfuzz::homeDir() + "fz_train.dat"; }

void checkTables(const PrdCall& call, int ok) {
  const PrdTrain& t = *call.train;
  if (t.nStr < 0 || t.nStr > PRD_MAX_ENTRIES || t.nRel < 0 || t.nRel > PRD_MAX_REL) abort();
  if (t.nRel > 0 && !t.Rel) abort();
  for (int i = 0; i < t.nStr; i++) {
    if (!t.NmDb[i] || !t.SeqDb[i] || !t.StrDb[i] || t.lenDb[i] < 0) abort();
    for (int k = 0; k < t.lenDb[i]; k++)
      if (t.SeqDb[i][k] < 0 || t.SeqDb[i][k] >= PRD_RESIDUES || t.StrDb[i][k] < 0 || t.StrDb[i][k] > 2) abort();
  }
  if (!ok) return;
  for (float** m : {call.Bridge1, call.Bridge2, call.Bridge3, call.Alpha})
    for (int r = 0; r < PRD_RESIDUES; r++)
      for (int c = 0; c < PRD_RESIDUES; c++)
        if (!(m[r][c] >= 0.0f && m[r][c] <= 1.0f)) abort();
}

void readOnce(int singleSeq) {
  const size_t before = prdLiveBlocks();
  PrdCall call;
  MainAlloc(&call);
  DefaultCmd(call.cmd, 0);
  std::snprintf(call.cmd->trainPath, PRD_PATH, "%s", trainPath().c_str());
  call.cmd->singleSeq = static_cast<unsigned char>(singleSeq);
  try {
    int ok = ReadTrainData(&call);
    if (ok != 0 && ok != 1) abort();
    checkTables(call, ok);
    MainDealloc(&call);
  } catch (const PrdFatal&) {
    prdReleaseAll();
  }
  if (prdLiveBlocks() != before) abort();
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  trainwriter::TrainFile file;
  for (int sections = 1; sections <= 8; sections++) out.add("train" + std::to_string(sections), file.text(sections));
  file.database = "SQ AC\nNM a\nSS HE\n" + trainwriter::entry("b", "xzb", "_he") + "\n";
  file.thresholds = trainwriter::numbers(14, [](int i) { return i; });
  file.rel = trainwriter::relLine("RS", 1) + trainwriter::relLine("RM", 2) + trainwriter::relLine("RS", 3, 17);
  out.add("variants", file.text());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkbfuzz::startQuietShell();
  vkbfuzz::writeFile(trainPath(), data, size);
  readOnce(0);
  readOnce(1);
  return 0;
}
