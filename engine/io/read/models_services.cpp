// Weak least form of the prediction-model loader: no model kinds are
// built, so the directory yields no models and the read fails.
#include "engine/io/read/rdmatrix.h"

__attribute__((weak)) int rdPredictionModels(const char*, int* count) {
  if (count) *count = 0;
  return 0;
}
