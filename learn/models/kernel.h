// Kernels of the kernel machines: the similarity k(x, y) between two items
// of vector sets (dot product, polynomial, radial, sigmoid, Tanimoto),
// their one-line text form and their binary record (tag 0x79).
#ifndef VKB_LEARN_MODELS_KERNEL_H
#define VKB_LEARN_MODELS_KERNEL_H

#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"

class VectorSet;
class OBinStream;
class IBinStream;
class KivStringVector;

namespace SVM {

enum KernelType : int {
  UnknownKernel = 0,
  DotKernel = 1,
  PolynomialKernel = 2,
  RadialKernel = 3,
  SigmoidKernel = 4,
  TanimotoKernel = 5
};
extern const char* const KernelTypeName[6];

class Kernel {
public:
  KernelType kernelType;
  int refCount = 0;

  explicit Kernel(KernelType t) : kernelType(t) {}
  Kernel(const Kernel&) = delete;
  Kernel& operator=(const Kernel&) = delete;
  virtual ~Kernel() {}

  virtual bool needsNormSquares() const { return false; }
  // Items i and j of one set; item i of a and item j of b.
  virtual double kProduct(const VectorSet* s, int i, int j) const = 0;
  virtual double kProduct(const VectorSet* a, int i, const VectorSet* b, int j) const = 0;
  virtual KivStringVector parameters() const;
  virtual bool setParameters(const KivStringVector& words);
  virtual bool writeBinaryBody(OBinStream* out) const;
  virtual bool initFromBinary(IBinStream* in);
  virtual bool setDataDim(int d);
  virtual Kernel* makeCopy() const { return nullptr; }

  // A new kernel with its defaults; null for 0 and above 5.
  static URefPointer<Kernel> createByKernelType(KernelType t);
  // "name word word" split at "|", "," or white space; null when the first
  // word names no kernel. Refused words keep the values stored so far.
  static URefPointer<Kernel> createFromString(const KivString& text);
  // One record, current (0x79) or old (the type byte, then the body).
  static URefPointer<Kernel> createFromBinary(IBinStream* in);

  KivString asString(const KivString& separator) const;
  bool writeBinary(OBinStream* out) const;
};

class Kernel_Dot : public Kernel {
public:
  Kernel_Dot() : Kernel(DotKernel) {}
  double kProduct(const VectorSet* s, int i, int j) const override;
  double kProduct(const VectorSet* a, int i, const VectorSet* b, int j) const override;
  bool writeBinaryBody(OBinStream*) const override { return true; }
  bool initFromBinary(IBinStream*) override { return true; }
  Kernel* makeCopy() const override { return new Kernel_Dot; }
};

class Kernel_Polynomial : public Kernel {
public:
  int degree = 2;
  double shift = 0.0;
  Kernel_Polynomial() : Kernel(PolynomialKernel) {}
  double kProduct(const VectorSet* s, int i, int j) const override;
  double kProduct(const VectorSet* a, int i, const VectorSet* b, int j) const override;
  KivStringVector parameters() const override;
  bool setParameters(const KivStringVector& words) override;
  bool writeBinaryBody(OBinStream* out) const override;
  bool initFromBinary(IBinStream* in) override;
  Kernel* makeCopy() const override;
  // base raised to degree (as unsigned) by squaring; degree 0 gives 1.
  double power(double base) const;
};

class Kernel_Radial : public Kernel {
public:
  enum { AutoGamma = 1 };
  int flags = AutoGamma;
  double gamma = 5.0;
  Kernel_Radial() : Kernel(RadialKernel) {}
  bool autoGamma() const { return (flags & AutoGamma) != 0; }
  bool needsNormSquares() const override { return true; }
  double kProduct(const VectorSet* s, int i, int j) const override;
  double kProduct(const VectorSet* a, int i, const VectorSet* b, int j) const override;
  KivStringVector parameters() const override;
  bool setParameters(const KivStringVector& words) override;
  bool writeBinaryBody(OBinStream* out) const override;
  bool initFromBinary(IBinStream* in) override;
  // The old body: gamma alone, automatic gamma off.
  bool initFromBinary_old(IBinStream* in);
  bool setDataDim(int d) override;
  Kernel* makeCopy() const override;
  // -ln(p) / d, or 1 for d <= 0 or p <= 1e-10.
  static double guessGamma(int d, double p);
};

class Kernel_Sigmoid : public Kernel {
public:
  double scale = 1.0;
  double shift = 0.0;
  Kernel_Sigmoid() : Kernel(SigmoidKernel) {}
  double kProduct(const VectorSet* s, int i, int j) const override;
  double kProduct(const VectorSet* a, int i, const VectorSet* b, int j) const override;
  KivStringVector parameters() const override;
  bool setParameters(const KivStringVector& words) override;
  bool writeBinaryBody(OBinStream* out) const override;
  bool initFromBinary(IBinStream* in) override;
  Kernel* makeCopy() const override;
};

class Kernel_Tanimoto : public Kernel {
public:
  Kernel_Tanimoto() : Kernel(TanimotoKernel) {}
  bool needsNormSquares() const override { return true; }
  double kProduct(const VectorSet* s, int i, int j) const override;
  double kProduct(const VectorSet* a, int i, const VectorSet* b, int j) const override;
  bool writeBinaryBody(OBinStream*) const override { return true; }
  bool initFromBinary(IBinStream*) override { return true; }
  Kernel* makeCopy() const override { return new Kernel_Tanimoto; }
};

}  // namespace SVM

#endif
