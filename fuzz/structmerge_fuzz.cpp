// Fuzz harness of the structured merges whose records may come from a
// project file: a map appended as further layers (grid sizes, layer count
// and block size disagreeing as they like), two alignments merged on their
// common sequence (members, positions and sequence lengths as given) and
// two graphics objects merged. The first byte picks the operation; the
// merge must refuse what does not fit, never read past a block or loop.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/fuzzseeds.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

using vkbfuzz::Reader;
using vkbfuzz::runLine;

// The variable of that name and kind, made on first use; looking it up
// again releases nothing.
template <class T>
T* variable(const char* name, int type) {
  int index = -1;
  if (fnimna(name, &index) != type && !nwshva(name, type, &index)) abort();
  return static_cast<T*>(getVarByType(index, type, nullptr));
}

// A map with the grid sizes, layer count and block size the input gives.
void fillMap(S_VAMP* m, Reader& in) {
  freeMap(m);
  int size = in.byte();
  long long bytes = 1024 + 4 * (size % 128);
  m->fi = calloc(static_cast<size_t>(bytes), 1);
  m->bytes = bytes;
  int* h = static_cast<int*>(m->fi);
  // A size byte of 128 or more gives the grid sizes as 32-bit words.
  for (int k = 0; k < 3; k++) {
    if (size < 128) {
      h[k] = static_cast<int8_t>(in.byte());
      continue;
    }
    unsigned int v = 0;
    for (int b = 0; b < 4; b++) v = v << 8 | static_cast<unsigned int>(in.byte());
    h[k] = static_cast<int>(v);
  }
  m->layers = static_cast<int8_t>(in.byte());
  m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
}

const char* const kSequenceNames[] = {"fz_s0", "fz_s1", "fz_s2", "fz_s3"};

void fillSequences(Reader& in) {
  for (const char* name : kSequenceNames) {
    S_VASE* s = variable<S_VASE>(name, WD_SEQUENCE);
    free(s->se);
    int n = in.byte() % 12;
    s->se = static_cast<char*>(calloc(static_cast<size_t>(n) + 1, 1));
    for (int i = 0; i < n; i++) s->se[i] = static_cast<char>('A' + in.byte() % 20);
    s->length = n;
  }
}

// Up to 4 members of the sequence pool (repeats allowed) and up to 12
// columns of positions, -1 a gap.
void fillAlignment(S_VAAL* a, Reader& in) {
  freeAlignment(a);
  int n = 1 + in.byte() % 4, length = in.byte() % 13;
  a->se = static_cast<S_VASE**>(calloc(static_cast<size_t>(n) + 1, sizeof(S_VASE*)));
  for (int i = 0; i < n; i++) a->se[i] = variable<S_VASE>(kSequenceNames[in.byte() % 4], WD_SEQUENCE);
  a->al = reinterpret_cast<int**>(new_mt(n, length > 0 ? length : 1, sizeof(int)));
  for (int i = 0; i < n; i++)
    for (int c = 0; c < length; c++) a->al[i][c] = static_cast<int8_t>(in.byte()) % 16;
  a->nseq = n;
  a->length = length;
}

void fillGrob(S_VAGROB* g, Reader& in) {
  freeGrob(g);
  int n = in.byte() % 8, t = in.byte() % 4;
  g->npoints = n;
  g->points = static_cast<float*>(calloc(3 * static_cast<size_t>(n) + 1, sizeof(float)));
  if (in.byte() & 1) g->norm = static_cast<float*>(calloc(3 * static_cast<size_t>(n) + 1, sizeof(float)));
  if (in.byte() & 1) g->kr = static_cast<float*>(calloc(3 * static_cast<size_t>(n) + 1, sizeof(float)));
  g->ntr = t;
  g->tr = static_cast<int*>(calloc(3 * static_cast<size_t>(t) + 1, sizeof(int)));
  for (int k = 0; k < 3 * t; k++) g->tr[k] = n ? in.byte() % n : 0;
  g->krsolid = static_cast<unsigned char>(in.byte());
  g->krwire = static_cast<unsigned char>(in.byte());
  g->krdot = static_cast<unsigned char>(in.byte());
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  // Two 2 x 2 x 2 maps of one layer, then the same with the value's
  // header claiming more than its block.
  out.add("maps", std::string("\0\x08\x02\x02\x02\x01\x08\x02\x02\x02\x01", 11));
  out.add("short_map", std::string("\0\x08\x02\x02\x02\x01\x01\x04\x04\x04\x01", 11));
  // Sizes whose product overflows 64 bits.
  std::string most("\x7f\xff\xff\xff", 4);
  std::string huge = std::string("\x81", 1) + most + most + most + std::string("\x01", 1);
  out.add("huge_map", std::string("\0", 1) + huge + huge);
  // Pool "ABCD", "AB", "CD", "ABCD"; L = {s0, s1} over 0..3, R = {s0, s2}.
  std::string pool = std::string("\x04\0\x01\x02\x03\x02\0\x01\x02\x02\x03\x04\0\x01\x02\x03", 16);
  std::string left = std::string("\x01\x04\0\x01\0\x01\x02\x03\0\x01\xff\xff", 12);
  std::string right = std::string("\x01\x03\0\x02\x01\x02\x03\0\x01\x02", 10);
  out.add("alignments", std::string("\x01", 1) + pool + left + right);
  out.add("grobs", std::string("\x02\x03\x01\x01\x01\0\x01\x02\x05\x05\x05\x02\0\0\0\x06\x05\x05", 18));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkbfuzz::startQuietShell();
  if (size < 1) return 0;
  Reader in{data + 1, size - 1};
  switch (data[0] % 3) {
    case 0:
      fillMap(variable<S_VAMP>("fz_m", WD_MAP), in);
      fillMap(variable<S_VAMP>("fz_n", WD_MAP), in);
      runLine(in.byte() & 1 ? "fz_m //= fz_m\n" : "fz_m //= fz_n\n");
      break;
    case 1:
      fillSequences(in);
      fillAlignment(variable<S_VAAL>("fz_l", WD_ALIGNMENT), in);
      fillAlignment(variable<S_VAAL>("fz_r", WD_ALIGNMENT), in);
      runLine("fz_x = fz_l // fz_r\n");
      break;
    default:
      fillGrob(variable<S_VAGROB>("fz_g", WD_GROB), in);
      fillGrob(variable<S_VAGROB>("fz_h", WD_GROB), in);
      runLine(in.byte() & 1 ? "fz_g //= fz_h\n" : "fz_k = fz_g // fz_h\n");
      break;
  }
  return 0;
}
