// What the learn commands share: the validation words (test, group, plane,
// merit, select) read into S_PREDARGS, the fitting driver that runs a model
// search by cross-validation or on a test set and wraps the result with its
// statistics, and the fingerprint options (print, map) with the statistics
// of a fingerprint definition over the training chemicals.
#ifndef VKB_LEARN_MODELS_LEARNOPTIONS_H
#define VKB_LEARN_MODELS_LEARNOPTIONS_H

#include "base/values/kivbitset.h"
#include "base/values/kivpointer.h"
#include "base/values/numvector.h"
#include "learn/data/setsplit.h"

class S_FP_STAT;
struct S_VAPTAY;
struct VekPredModel;
namespace SVM {
class LabelSet;
class ModelSearch;
class PredictionData;
}

// The validation arguments of one learn run.
struct S_PREDARGS {
  KivBitSet testRows;             // the test items; empty: cross-validation
  SetSplit cvSplit;               // group of every item for cross-validation
  NumVector<int> latentSelection; // latent-vector counts to try, ascending; null: none
  int meritCount = 0;             // label-permutation repetitions
};

// Reads the validation words of the current command for the n items of the
// label set. syntax is the command's syntax text, appended to [3890]. False
// for no label set or after the error message.
bool vkParseTestArgs(SVM::LabelSet* labels, S_PREDARGS& args, const char* syntax = "");

// Runs the search (memory= and bw are read from the current command) and
// wraps the final model with "self:" and "test:" statistics (and, with
// merit, the permutation experiments); validation receives the validation
// predictions. A new wrapper owned by the caller, or null without a search,
// a machine or a model.
VekPredModel* findModel(URefPointer<SVM::PredictionData>& data, SVM::ModelSearch* search,
                        URefPointer<SVM::LabelSet>& validation, S_PREDARGS* args);

// The fingerprint definition of the print and map options (never null);
// *autoSize (when given) tells that a negative size asked for automatic
// sizing.
S_FP_STAT* vkParseFPArgs(bool* autoSize);
// The statistics of the definition over the chemicals; with autoSize the
// definition is replaced by one of the size the chains need (multiple of
// 32 below it plus 64, at most 4096) and the old one deleted.
void buildFPStat(S_FP_STAT*& definition, const S_VAPTAY* chemicals, bool autoSize);
// vkParseFPArgs, the extra flags ORed in, buildFPStat; owned by the caller.
S_FP_STAT* buildFPStatFromArgs(const S_VAPTAY* chemicals, unsigned extraFlags);
// The automatic size for u needed positions.
int autoFPSize(int used);

#endif
