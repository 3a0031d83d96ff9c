// Fuzz harness of the parameter readers' field scanner: the first byte
// picks one of the line formats the readers use, the rest (up to a NUL) is
// the line. ffScan must give what the C library's sscanf gives: the same
// count and the same bytes in every field; ffStrtod the value and end of
// strtod.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/fieldscan.h"
#include "fuzz/fuzzseeds.h"

VKB_FUZZ_SEEDS(out) {
  out.add("codes", std::string("\x08") + "  1  2  3  4  5  6  12.011  1.7e1 C1 C");
  out.add("residue", std::string("\x09") + "ala a Amino 124 1000 alanine");
  out.add("torsion", std::string("\x0b") + "1 0.5 2 3 - 1 2 3 4 5 6 7 8 9 # ab cd 17 18");
  out.add("odd", std::string("\x02") + " -0x1p3 inf 1e400 .5e-3 99999999999999999999");
}

namespace {

const char* const kFormats[] = {"%d", "%hd", "%lf", "%f", "%d%n", "%lf%n", "%*d %d %f %f",
                                "%d%hd%hd%hd%hd%hd%f%f%6s%3s", "%63s%63s%63s%f%f%n", "%d%lf%lf%d %2s",
                                "%31s%lf%lf%lf", "%d %lf %lf %lf %lf %lf %c %63s %63s %lu %lu",
                                "%63s%d%c%63s%lf%lf", "%15s%d%15s%lf%lf", "%lf%lf%d", "%d%d%d%d%lf%lf"};
const int kFormatCount = sizeof kFormats / sizeof kFormats[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* format = kFormats[data[0] % kFormatCount];
  std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
  line.resize(std::strlen(line.c_str()));
  // Twelve fields of 72 bytes each hold any of the formats' fields.
  char a[12][72], b[12][72];
  std::memset(a, 0x55, sizeof a);
  std::memset(b, 0x55, sizeof b);
  const char* s = line.c_str();
  int r1 = std::sscanf(s, format, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11]);
  int r2 = ffScan(s, format, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11]);
  if (r1 != r2 || std::memcmp(a, b, sizeof a) != 0) abort();
  char* e1 = nullptr;
  char* e2 = nullptr;
  double d1 = std::strtod(s, &e1), d2 = ffStrtod(s, &e2);
  if (e1 != e2 || std::memcmp(&d1, &d2, sizeof d1) != 0) abort();
  return 0;
}
