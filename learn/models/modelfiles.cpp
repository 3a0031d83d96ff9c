// Model files of the model folder: a model in the text form of the model
// bodies, wrapped as the shell's model.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/vekpredmodel.h"

VekPredModel* predictor_from_textfile(const char* path) {
  struct stat st;
  if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return nullptr;
  // Model files are small texts; one beyond the int range is no model file.
  if (st.st_size > 0x7ffffffe) return nullptr;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return nullptr;
  std::string text(size_t(st.st_size), '\0');
  size_t got = std::fread(&text[0], 1, text.size(), f);
  std::fclose(f);
  if (got == 0) return nullptr;
  text.resize(got);
  URefPointer<SVM::PredictionModel> m = SVM::PredictionModel::createModel(KivString(text.data(), int(got)));
  if (!m.get()) return nullptr;
  switch (m->modelType) {
    case SVM::KernelClassifier: case SVM::PlsRegression: case SVM::PcRegression:
      return new VekPredModel(m, KivString("Model"));
    default:
      return nullptr;
  }
}
