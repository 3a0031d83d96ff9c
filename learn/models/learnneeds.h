// What the learn commands take from the validation, fitting and
// fingerprint-option family: the validation arguments of one run, their
// reader, the fitting driver, and the fingerprint definition built from
// the print and map options. That family provides these; until it does,
// learncmd_services.cpp holds least forms.
#ifndef VKB_LEARN_MODELS_LEARNNEEDS_H
#define VKB_LEARN_MODELS_LEARNNEEDS_H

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

// The validation words of one learn run.
struct S_PREDARGS {
  KivBitSet testRows;              // null or empty: cross-validation
  SetSplit cvSplit;                // the group of every item
  NumVector<int> latentSelection;  // ascending; null when not given
  int meritCount = 0;              // label-permutation repetitions
};

// Reads test, group, plane, merit, select, memory and bw for the n items
// of labels; false after the message.
bool vkParseTestArgs(SVM::LabelSet* labels, S_PREDARGS& args);
// Runs the search by cross-validation or on the test set; a new wrapper
// (the caller's) with the statistics "self:" and "test:", null without a
// search or machine; validation receives the validation predictions.
VekPredModel* findModel(URefPointer<SVM::PredictionData>& data, SVM::ModelSearch* search,
                        URefPointer<SVM::LabelSet>& validation, S_PREDARGS* args);

// The definition the print and map options ask for; *autoSize true for a
// negative size. Never null.
S_FP_STAT* vkParseFPArgs(bool* autoSize);
// The chain statistics of the definition over the chemicals; with
// autoSize the definition is replaced by one of the size they need.
void buildFPStat(S_FP_STAT*& definition, S_VAPTAY* chemicals, bool autoSize);
// vkParseFPArgs with the extra flags, then buildFPStat. The caller owns it.
S_FP_STAT* buildFPStatFromArgs(S_VAPTAY* chemicals, int extraFlags);

#endif
