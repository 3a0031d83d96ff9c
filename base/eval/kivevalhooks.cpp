// The installed chemistry and sequence tables of the evaluator's built-in
// functions. Plain pointers, zero before any installation, so that an
// evaluator run from any static initialiser reads a defined value.
#include "base/eval/kivevalhooks.h"

namespace kivevalhooks_cpp {
const KivEvalChemHooks* chemHooks = nullptr;
const KivEvalSequenceHooks* sequenceHooks = nullptr;
}  // namespace kivevalhooks_cpp

const KivEvalChemHooks* kivEvalChemHooks() { return kivevalhooks_cpp::chemHooks; }

const KivEvalSequenceHooks* kivEvalSequenceHooks() { return kivevalhooks_cpp::sequenceHooks; }

void installKivEvalChemHooks(const KivEvalChemHooks* hooks) { kivevalhooks_cpp::chemHooks = hooks; }

void installKivEvalSequenceHooks(const KivEvalSequenceHooks* hooks) {
  kivevalhooks_cpp::sequenceHooks = hooks;
}
