// Model records of the older versions 2 to 5, written field by field as
// the older writers did, for the tests and the fuzz seeds of the model
// record readers: statistics by model type, the fingerprint parameters
// and definition, input statistics, and rest sizes that do or do not fit.
#ifndef VKB_TESTS_LEARN_MODELS_OLDRECORDS_H
#define VKB_TESTS_LEARN_MODELS_OLDRECORDS_H

#include <initializer_list>
#include <string>

#include "base/io/ubinstream.h"
#include "base/values/kivpointer.h"
#include "base/values/kivstringvector.h"
#include "chem/fingerprints/fpdefinition.h"
#include "learn/models/predictionmodel.h"

namespace oldrecords {

inline KivStringVector texts(std::initializer_list<const char*> v) {
  KivStringVector out(0);
  for (const char* s : v) out.append(KivString(s));
  return out;
}

// The fields of an old record between the version byte and the end.
struct Old {
  int version = 5;
  URefPointer<SVM::PredictionModel> body;
  KivString name = KivString("old");
  int print[6] = {0, 1, 4, 0, 1, 0};
  KivStringVector columns = texts({"y", "a", "b", "mol"});
  int k = 2;               // statistics kind of the latent-vector regressions
  const S_FP_STAT* fp = nullptr;
  bool inputStats = false;  // mean and rmsd after the fingerprint
  int extraRest = 0;        // bytes within the rest size that no field uses
  int restDelta = 0;        // added to the rest size written

  // The record; empty when a write failed.
  std::string bytes() const {
    OBinStream out;
    bool ok = true;
    ok = ok && (out.write1(static_cast<unsigned char>(version)));
    if (version == 2) {
      ok = ok && (name.writeBinary_old(&out));
      for (int v : print) ok = ok && (out.write4(v));
      ok = ok && (body->writeBinary(&out));
      ok = ok && (columns.writeBinary_old(&out));
      return ok ? std::string(out.c_str(), size_t(out.length())) : std::string();
    }
    ok = ok && (body->writeBinary(&out));
    long at = out.length();
    ok = ok && (out.write4(0));
    if (version <= 4) {
      ok = ok && (name.writeBinary_old(&out));
      for (int v : print) ok = ok && (out.write4(v));
    } else {
      KivStringVector names(0);
      names.append(KivString("old5"));
      names.append(KivString("second"));
      ok = ok && (names.writeBinary_old(&out));
    }
    ok = ok && (columns.writeBinary_old(&out));
    int dim = body->vectorDim();
    switch (body->modelType) {
      case SVM::KernelClassifier:
        for (double v : {8.0, 2.0, 1.0, 9.0, 4.0, 1.0, 1.0, 4.0}) ok = ok && (out.write8(v));
        break;
      case SVM::KernelRegression:
        for (double v : {0.81, 0.5, 0.64, 0.7}) ok = ok && (out.write8(v));
        break;
      default: {
        for (double v : {0.81, 0.5, 0.64, 0.7}) ok = ok && (out.write8(v));
        ok = ok && (NumVector<double>(dim, 3.0).writeBinary_old(&out));
        ok = ok && (NumVector<double>(dim, 0.5).writeBinary_old(&out));
        ok = ok && (out.write4(k));
        ok = ok && (out.write4(3));
      }
    }
    if (version >= 4) {
      ok = ok && (out.write1(static_cast<unsigned char>(fp ? 1 : 0)));
      if (fp) {
        ok = ok && (fp->asBinString().writeBinary_old(&out));
      }
    }
    if (inputStats) {
      ok = ok && (NumVector<double>(dim - 1, 2.0).writeBinary(&out));
      ok = ok && (NumVector<double>(dim + 1, 0.25).writeBinary(&out));
    }
    for (int i = 0; i < extraRest; ++i) ok = ok && (out.write1(static_cast<unsigned char>(0xEE)));
    unsigned int rest = static_cast<unsigned int>(out.length() - at - 4 + restDelta);
    std::string s(out.c_str(), size_t(out.length()));
    for (int i = 0; i < 4; ++i) s[size_t(at + i)] = char((rest >> (8 * i)) & 0xFF);
    return ok ? s : std::string();
  }
};


}  // namespace oldrecords

#endif
