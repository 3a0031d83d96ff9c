// Fuzz harness of the column display extras reader: the bytes are read as
// one extras form of any version. Extras that read must write the current
// version, which reads back and writes to the same bytes. Seeds are forms
// of versions 0, 3 and 4 written by hand and by our own writer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzseeds.h"
#include "tables/shell/arrayextra.h"

namespace {

std::string written(const ArrayExtra* e) {
  unsigned int n = 0;
  char* b = array_extra_as_bin(e, &n);
  if (!b) abort();
  std::string out(b, n);
  free(b);
  return out;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  ArrayExtra e;
  out.add("defaults", written(&e));
  e.width = 12;
  e.format = "%.2f";
  e.displayName = "Molecular weight";
  e.colorSpec = "rainbow";
  e.expressions.r(0) = "a + b";
  e.elementNames = KivStringVector(3, KivString("c"));
  out.add("full", written(&e));
  out.add("version0", std::string("\0\0\0\0\7\0\0\0\x82%d\xF9", 12));
  out.add("version3", std::string("\3\0\0\0\0\0\0\0\xF9\xF9\xF9\xF9\x82\x81\x61\x81\x62", 17));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7fffffff) return 0;
  ArrayExtra* e = array_extra_from_bin(reinterpret_cast<const char*>(data),
                                       static_cast<unsigned int>(size));
  if (!e) return 0;
  if (e->expressions.size() != ArrayExtra::EXPRESSIONS) abort();
  std::string first = written(e);
  delete e;
  ArrayExtra* back = array_extra_from_bin(first.data(), static_cast<unsigned int>(first.size()));
  if (!back || written(back) != first) abort();
  delete back;
  return 0;
}
