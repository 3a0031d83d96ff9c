// Fuzz harness of the vector-set record reader: the bytes are read as one
// record (new or old form, every kind, mixed sets nested in each other).
// A record that reads gives a set whose products, distances and both
// forms run clean, and whose written record reads back. The first bytes
// picked as a text set of a kind go through the text reader as well.
// Seeds are records of every kind written by our own writer.
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/kivbitset.h"
#include "base/values/sparsevector.h"
#include "fuzz/fuzzseeds.h"
#include "learn/data/vectorset.h"

namespace {

void exercise(VectorSet* s) {
  int n = s->nofVectors;
  double sum = 0.0;
  for (int i = 0; i < n && i < 8; ++i)
    for (int j = 0; j < n && j < 8; ++j) sum += s->ip(i, j) + s->sqrDist(i, j) + s->diss(i, j);
  s->calculateNormSquares(true);
  if (n > 0) sum += s->sqrDist(0, n - 1);
  (void)sum;
  UOStrStream text;
  s->write(&text);
  OBinStream out;
  if (!s->writeBinary(&out)) __builtin_trap();
  IBinStream in(out.c_str(), out.length());
  VectorSet* back = VectorSet::createFromBinary(&in);
  if (!back) __builtin_trap();
  delete back;
}

std::string record(const VectorSet& s) {
  OBinStream out;
  s.writeBinary(&out);
  return std::string(out.c_str(), static_cast<size_t>(out.length()));
}

VectorSet* fromText(const char* text, VectorSet::PatternType kind, int n) {
  UIStrStream in(text);
  return VectorSet::create(&in, kind, n);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  struct {
    const char* name;
    const char* text;
    VectorSet::PatternType kind;
  } seeds[] = {
      {"rvector", "|(1 2 3 )\n|(4 5 6 )\n", VectorSet::RVector},
      {"ivector", "|(1 2 )\n|(4 5 )\n", VectorSet::IVector},
      {"fvector", "|(1.5 2 )\n|(4 5 )\n", VectorSet::FloatVector},
      {"sparse", "|(<1> [5] 2:3)\n|([5] 1:1 4:2)\n", VectorSet::SparseRVector},
      {"sparseint", "|([inf] 2:3)\n|(7:1)\n", VectorSet::SparseIVector},
      {"chars", "|abc\n|abd\n", VectorSet::CharVector},
  };
  VectorSet* parts[2] = {nullptr, nullptr};
  for (auto& s : seeds) {
    VectorSet* v = fromText(s.text, s.kind, 2);
    if (!v) continue;
    out.add(s.name, record(*v));
    if (!parts[0]) parts[0] = v;
    else if (!parts[1]) parts[1] = v;
    else delete v;
  }
  CArrayPatternSet<KivBitSet> bits(2);
  bits.refVector(0) = KivBitSet(40);
  bits.refVector(1) = KivBitSet(40, 1);
  out.add("bits", record(bits));
  if (parts[0] && parts[1]) {
    MixedVectorSet m(2, 2);
    m.parts.r(0) = parts[0];
    m.parts.r(1) = parts[1];
    m.weights.r(0) = 2;
    m.weights.r(1) = 0.5;
    out.add("mixed", record(m));
  }
  const unsigned char old[] = {4, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  out.add("old", old, sizeof old);
  // Text vectors whose given lengths their values do not fill.
  out.add("longtext", std::string(1, char(VectorSet::RVector)) + "\x03|([5000000] 1)\n|([5000000] 2)\n|([5000000])\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IBinStream in(reinterpret_cast<const char*>(data), static_cast<int64_t>(size));
  if (VectorSet* s = VectorSet::createFromBinary(&in)) {
    if (in.position() > static_cast<int64_t>(size)) __builtin_trap();
    exercise(s);
    delete s;
  }
  if (size > 1 && data[0] <= 8) {
    std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (VectorSet* s = fromText(text.c_str(), static_cast<VectorSet::PatternType>(data[0]), data[1] % 8)) {
      exercise(s);
      delete s;
    }
  }
  return 0;
}
