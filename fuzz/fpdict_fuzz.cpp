// Fuzz harness of the stored fingerprint definition: the bytes are the
// definition inside a model file, read with its length prefix from memory
// and from a stream. A form that is read must not claim more bytes than it
// was given nor hold more than 2^20 bits, must write a form that reads
// back to the same bytes, and must name its bits, list its texts and
// finalise again without leaving its buckets. The stream reader must
// agree with the memory reader and leave the stream just past the form.
// Seeds are forms our writer makes of definitions collected over a few
// chemicals.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/io/ubinstream.h"
#include "base/values/kivstringvector.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/model/chemdata.h"
#include "fuzz/fuzzseeds.h"

namespace {

// Finalising visits every record once per molecule-count level; forms of
// 64 KB keep a run short while reaching every field and record path.
constexpr size_t kMaxForm = 1 << 16;
constexpr int kMaxBits = 1 << 20;

// The stream form of the same bytes: null exactly when the memory reader
// refused them, else the same definition, the stream past its length.
void checkStream(const char* p, size_t size, const S_FP_STAT& def, int n) {
  IBinStream is(p, int64_t(size));
  S_FP_STAT* read = S_FP_STAT::readBinary(&is);
  if (!read) {
    if (n != 0) abort();
    return;
  }
  if (n == 0 || read->nbits() > kMaxBits) abort();
  if (is.position() < 4 || size_t(is.position()) > size) abort();
  if (read->asBinString().compare(def.asBinString()) != 0) abort();
  delete read;
}

std::string formOf(const char* atoms, const char* bonds, const char* triplets, uint32_t options,
                   int nbits, int maxLen) {
  S_FP_STAT def(nbits, 1, maxLen, atoms, bonds, triplets, options);
  int n = 0;
  for (const char* s : {"CCO", "c1ccccc1O", "NC(N)=O", "CC(C)CC(=O)O", "ClCCBr"}) {
    KivString error;
    Chemical c{KivString(s), &error};
    if (c.isNull()) continue;
    def.clear_fpstat_molfreqflag();
    def.fp(c.data(), nullptr, nullptr, -1, 0, 0);
    ++n;
  }
  def.process_fpstat(n, 0);
  KivString b = def.asBinString();
  return std::string(b.data(), size_t(b.length()));
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("chains", formOf("cd", "bt", "", 0, 64, 3));
  out.add("fuzzy", formOf("cd,h*", "bt", "", FP_STAR_FRAGMENTS, 32, 4));
  out.add("triplets", formOf("cd,h;cd", "bt", "cd", FP_DEPTH_MASKS, 128, 2));
  out.add("pruned", formOf("cd,h,a", "bt,rng", "", 0, 10, 5));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxForm) return 0;
  const char* p = reinterpret_cast<const char*>(data);
  S_FP_STAT def(0, 0, 0, "", "", "", FP_STRICT_WALKS);
  int n = def.fromBinString(p, int(size), true);
  checkStream(p, size, def, n);
  if (n == 0) {
    if (def.nbits() != 0) abort();
    return 0;
  }
  if (n < 0 || size_t(n) > size || def.nbits() > kMaxBits) abort();
  KivString once = def.asBinString();
  S_FP_STAT copy(0, 0, 0, "", "", "", 0);
  if (copy.fromBinString(once, true) != once.length()) abort();
  KivString twice = copy.asBinString();
  if (twice.length() != once.length() || twice.compare(once) != 0) abort();
  if (def.build_fpstr().size() != def.nbits() || def.chain_names().size() != def.nbits()) abort();
  def.print_fpms();
  const int nb = def.nbits();
  copy.process_fpstat(5, 0);
  if (copy.nbits() != nb || copy.used_sz() < 0) abort();
  return 0;
}
