// The result table of the table form of the built-in function Predict.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_FPREDICT_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_FPREDICT_H

struct S_VAPTAY;
struct S_VATB;

// A scratch table of n rows with one column per model of the parray, in
// order, named after the model, or else after the parray (followed by the
// model's number from 1 when it holds more than one): a real column, or a
// column of real vectors for an atom-based model when the models are the
// user's (none for the standard ones). Null when it can't be made.
S_VATB* mkbftb_from_pred(int n, const S_VAPTAY* models, bool userModels);

#endif
