// Kernels: products over vector sets, parameter words and their parser,
// the automatic radial gamma, and the binary kernel record.
#include "learn/models/kernel.h"

#include <cmath>
#include <cstdlib>

#include "base/io/kivregex.h"
#include "base/io/ubinstream.h"
#include "base/values/kivstringvector.h"
#include "learn/data/vectorset.h"

namespace SVM {

// Gives the kernel machines their similarity functions and moves kernels between objects, text and
// binary records. createByKernelType is the single factory: the text and binary readers find a
// type, let it make a kernel with defaults, then have the virtual setParameters or initFromBinary
// fill it. Writing runs the other way, through parameters and writeBinaryBody, so each pair must
// agree on order and fields. The array is indexed by KernelType, so its order is tied to the enum.
const char* const KernelTypeName[6] = {"unknown", "dot", "polynomial", "radial", "sigmoid", "tanimoto"};

KivStringVector Kernel::parameters() const { return KivStringVector(); }
// Kernels without parameters accept and ignore any words.
bool Kernel::setParameters(const KivStringVector&) { return true; }
// Failing is the default, so a kernel has to override both body methods to be stored, even when
// its body is empty as for the dot kernel.
bool Kernel::writeBinaryBody(OBinStream*) const { return false; }
bool Kernel::initFromBinary(IBinStream*) { return false; }
bool Kernel::setDataDim(int) { return false; }

URefPointer<Kernel> Kernel::createByKernelType(KernelType t) {
  switch (t) {
    case DotKernel: return new Kernel_Dot;
    case PolynomialKernel: return new Kernel_Polynomial;
    case RadialKernel: return new Kernel_Radial;
    case SigmoidKernel: return new Kernel_Sigmoid;
    case TanimotoKernel: return new Kernel_Tanimoto;
    default: return URefPointer<Kernel>();
  }
}

URefPointer<Kernel> Kernel::createFromString(const KivString& text) {
  // Built once and shared by all calls. With empty parts skipped, "Radial | 0.5" gives just two
  // words, Radial and 0.5.
  static const KivRegex separators(KivString("\\||,|\\s+"), 0);
  KivStringVector words(text.split(separators, KivString::SkipEmptyParts));
  if (words.isEmpty()) return URefPointer<Kernel>();
  KivString name = words[0].asLower();
  // An unmatched name leaves 0, and the word "unknown" matches entry 0; both end in a null kernel.
  int t = 0;
  for (int k = 0; k < 6; ++k)
    if (name.equals(KivString(KernelTypeName[k]))) {
      t = k;
      break;
    }
  URefPointer<Kernel> kernel = createByKernelType(static_cast<KernelType>(t));
  if (!kernel) return kernel;
  kernel->setParameters(KivStringVector(words.mid(1)));
  return kernel;
}

KivString Kernel::asString(const KivString& separator) const {
  // A type outside 0 to 5 is written as "unknown" rather than read past the array.
  KivStringVector words(1, KivString(KernelTypeName[kernelType >= 0 && kernelType <= 5 ? kernelType : 0]));
  words.append(parameters());
  return words.join(KivString(""), separator, KivString(""));
}

bool Kernel::writeBinary(OBinStream* out) const {
  if (!out->write1(static_cast<unsigned char>(0x79)) || !out->write4(1)) return false;
  // Remembers where the size field starts. Zero is written there first, because the length of the
  // body is known only afterwards.
  long at = out->length();
  if (!out->write8(0UL) || !out->write4(static_cast<int>(kernelType))) return false;
  if (!writeBinaryBody(out)) return false;
  // The size covers what follows the field itself, the type word and the body: 4 for a dot kernel,
  // 4 + 4 + 8 = 16 for a polynomial one.
  return out->modify8(at, static_cast<unsigned long>(out->length() - at - 8));
}

URefPointer<Kernel> Kernel::createFromBinary(IBinStream* in) {
  URefPointer<Kernel> none;
  unsigned char tag = 0;
  if (!in->read1(tag)) return none;
  // In an old record the first byte is the type itself. The new tag lies outside 1 to 5, so one
  // byte tells the formats apart.
  if (tag >= 1 && tag <= 5) {
    URefPointer<Kernel> k = createByKernelType(static_cast<KernelType>(tag));
    bool ok = tag == RadialKernel ? static_cast<Kernel_Radial*>(k.get())->initFromBinary_old(in)
                                  : k->initFromBinary(in);
    return ok ? k : none;
  }
  if (tag != 0x79) return none;
  int version = 0, type = 0;
  long size = 0;
  if (!in->read4(version) || version != 1 || !in->read8(size)) return none;
  // Start of the bytes that size counts, hence taken before the type is read.
  int64_t p = in->position();
  if (!in->read4(type) || type < 1 || type > 5) return none;
  URefPointer<Kernel> k = createByKernelType(static_cast<KernelType>(type));
  if (!k->initFromBinary(in)) return none;
  // The record ends inside the input and after what its body took.
  if (size < 0 || size > in->size - p || p + size < in->position()) return none;
  // Continues at the recorded end, not where the body stopped: a polynomial record of size 24 has
  // 8 bytes more than are read here, and they are skipped.
  in->next = in->first + p + size;
  return k;
}

// ---- products ----

double Kernel_Dot::kProduct(const VectorSet* s, int i, int j) const { return s->ip(i, j); }
double Kernel_Dot::kProduct(const VectorSet* a, int i, const VectorSet* b, int j) const {
  return a->ip(i, b, j);
}

double Kernel_Polynomial::power(double base) const {
  unsigned e = static_cast<unsigned>(degree);
  double r = 1.0;
  // Square and multiply from the top bit down. For degree 5, binary 101, r goes from 1 to base,
  // base^2, then base^4 * base; the leading zero bits only square 1.
  for (int bit = 31; bit >= 0; --bit) {
    r *= r;
    if ((e >> bit) & 1u) r *= base;
  }
  return r;
}

double Kernel_Polynomial::kProduct(const VectorSet* s, int i, int j) const {
  return power(s->ip(i, j) + shift);
}
double Kernel_Polynomial::kProduct(const VectorSet* a, int i, const VectorSet* b, int j) const {
  return power(a->ip(i, b, j) + shift);
}

double Kernel_Radial::kProduct(const VectorSet* s, int i, int j) const {
  // Equal items have distance 0 and give 1; with a positive gamma the value falls towards 0 as
  // they move apart.
  return std::exp(-gamma * s->sqrDist(i, j));
}
double Kernel_Radial::kProduct(const VectorSet* a, int i, const VectorSet* b, int j) const {
  return std::exp(-gamma * a->sqrDist(i, b, j));
}

double Kernel_Sigmoid::kProduct(const VectorSet* s, int i, int j) const {
  return std::tanh(scale * s->ip(i, j) + shift);
}
double Kernel_Sigmoid::kProduct(const VectorSet* a, int i, const VectorSet* b, int j) const {
  return std::tanh(scale * a->ip(i, b, j) + shift);
}

double Kernel_Tanimoto::kProduct(const VectorSet* s, int i, int j) const {
  double ip = s->ip(i, j);
  // Avoids 0 / 0 when both vectors are empty. Otherwise the shared part is divided by the union:
  // vectors of ones and zeros with 4 and 3 ones, 2 in common, give 2 / (4 + 3 - 2) = 0.4.
  if (ip == 0.0) return 0.0;
  return ip / (s->sqrNorm(i) + s->sqrNorm(j) - ip);
}
double Kernel_Tanimoto::kProduct(const VectorSet* a, int i, const VectorSet* b, int j) const {
  double ip = a->ip(i, b, j);
  if (ip == 0.0) return 0.0;
  return ip / (a->sqrNorm(i) + b->sqrNorm(j) - ip);
}

// ---- parameters ----

KivStringVector Kernel_Polynomial::parameters() const {
  KivStringVector w;
  // The order, degree then shift, is the one setParameters expects.
  w.append(itoa(degree));
  w.append(ftoa(shift));
  return w;
}

bool Kernel_Polynomial::setParameters(const KivStringVector& words) {
  // A wrong number of words changes nothing.
  if (words.size() != 2) return false;
  bool ok = false;
  degree = words[0].toInt(&ok, 10);
  if (!ok) return false;
  return words[1].toNumber(shift);
}

KivStringVector Kernel_Radial::parameters() const {
  KivStringVector w;
  // The current gamma goes along with the automatic mark, so reading the text back restores both.
  w.append(autoGamma() ? KivString("auto=") + ftoa(gamma) : ftoa(gamma));
  return w;
}

bool Kernel_Radial::setParameters(const KivStringVector& words) {
  if (words.isEmpty()) {
    flags |= AutoGamma;
    return true;
  }
  if (words.size() > 1) return false;
  const KivString& w = words[0];
  if (w.startsWith(4, "auto", CaseInsensitive)) {
    flags |= AutoGamma;
    if (w.startsWith("auto=")) {
      double g = 0;
      // Parsed into a local first: a bad number after "auto=" leaves gamma as it was and is still
      // accepted.
      if (w.mid(5).toNumber(g)) gamma = g;
    }
    return true;
  }
  double g = 0;
  if (!w.toNumber(g)) return false;
  gamma = g;
  // An explicit number switches the automatic choice off, after which setDataDim leaves gamma
  // alone.
  flags &= ~AutoGamma;
  return true;
}

KivStringVector Kernel_Sigmoid::parameters() const {
  KivStringVector w;
  w.append(ftoa(scale));
  w.append(ftoa(shift));
  return w;
}

bool Kernel_Sigmoid::setParameters(const KivStringVector& words) {
  if (words.size() != 2) return false;
  // Stores the leading number before the whole word is checked: "2x" sets scale to 2 and is then
  // refused, with shift unchanged.
  scale = std::strtod(words[0].c_str(), nullptr);
  double whole = 0;
  if (!words[0].toNumber(whole)) return false;
  return words[1].toNumber(shift);
}

bool Kernel_Radial::setDataDim(int d) {
  if (!autoGamma()) return false;
  gamma = guessGamma(d, 0.1);
  return true;
}

double Kernel_Radial::guessGamma(int d, double p) {
  // Solves exp(-gamma * d) = p, so that a squared distance of d gives similarity p. setDataDim
  // uses p = 0.1: d = 100 gives 2.3026 / 100, about 0.023.
  if (d > 0 && p > 1e-10) return -std::log(p) / d;
  return 1.0;
}

// ---- bodies and copies ----

bool Kernel_Polynomial::writeBinaryBody(OBinStream* out) const {
  return out->write4(degree) && out->write8(shift);
}
bool Kernel_Polynomial::initFromBinary(IBinStream* in) { return in->read4(degree) && in->read8(shift); }
Kernel* Kernel_Polynomial::makeCopy() const {
  Kernel_Polynomial* k = new Kernel_Polynomial;
  k->degree = degree;
  k->shift = shift;
  return k;
}

bool Kernel_Radial::writeBinaryBody(OBinStream* out) const {
  return out->write4(flags) && out->write8(gamma);
}
bool Kernel_Radial::initFromBinary(IBinStream* in) {
  int f = 0;
  if (!in->read4(f) || !in->read8(gamma)) return false;
  // Keeps only the known bit of the stored word, and only after both reads have succeeded.
  flags = f & AutoGamma;
  return true;
}
bool Kernel_Radial::initFromBinary_old(IBinStream* in) {
  if (!in->read8(gamma)) return false;
  flags &= ~AutoGamma;
  return true;
}
Kernel* Kernel_Radial::makeCopy() const {
  Kernel_Radial* k = new Kernel_Radial;
  // The copy is a new object with its own reference count starting at 0, so the caller has to take
  // hold of it.
  k->flags = flags & AutoGamma;
  k->gamma = gamma;
  return k;
}

bool Kernel_Sigmoid::writeBinaryBody(OBinStream* out) const {
  return out->write8(scale) && out->write8(shift);
}
bool Kernel_Sigmoid::initFromBinary(IBinStream* in) { return in->read8(scale) && in->read8(shift); }
Kernel* Kernel_Sigmoid::makeCopy() const {
  Kernel_Sigmoid* k = new Kernel_Sigmoid;
  k->scale = scale;
  k->shift = shift;
  return k;
}

}  // namespace SVM
