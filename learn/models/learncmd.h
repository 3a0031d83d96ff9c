// The learn and predict commands of the shell: training a prediction model
// from table columns, a matrix, a real array (density) or the atoms of
// chemicals, and applying a stored model to the rows of a table.
#ifndef VKB_LEARN_MODELS_LEARNCMD_H
#define VKB_LEARN_MODELS_LEARNCMD_H

#include "base/values/kivpointer.h"
#include "learn/models/predictionmodel.h"

namespace SVM {
class Kernel;
}

// The handlers: 1 when a model was stored (learn) or the column added
// (predict), 0 otherwise.
int vkLearn();
int vkPredict();
// learn atom: the atom-level form of learn.
int vkLearnAtom();
// The type and kernel words of learn: type is the chosen type (0 for none
// given), the result the kernel to use (null for pls and pcr); *ok false
// after a refusal's message.
URefPointer<SVM::Kernel> vkParseLearnType(SVM::ModelType& type, bool* ok);
// The syntax text of learn, which the messages ending in it receive.
const char* learnSyntax();

#endif
