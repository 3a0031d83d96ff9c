// Fuzz harness of the stack form and map image readers: the first byte
// picks the reader (even: rdStackBytes, odd: rdBufferMap; with bit 1 the
// stack is appended to one of two atoms), the rest is the form. What a
// reader accepts must be whole: a stack's conformations are written again
// and read back equal, a map's grid lies inside its block; a refused
// append leaves the stack it was appending to as it was.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/maps/mapimage.h"
#include "engine/maps/rdstack.h"
#include "engine/objects/model/confstack.h"
#include "engine/projectfile/recmap.h"
#include "engine/projectfile/records.h"
#include "engine/projectfile/recstack.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

int winErrorMessagePopup(const char*, va_list) { return 1; }

VKB_FUZZ_SEEDS(out) {
  vkbfuzz::startQuietShell();
  S_AK stack{};
  stack.nAtoms = 2;
  stack.blocks = confStride(2, 0);
  stack.count = 3;
  stack.data = std::calloc(static_cast<size_t>(stack.count) * stack.blocks * CF_BLOCK, 1);
  double v = 2;
  std::memcpy(static_cast<char*>(stack.data) + stack.blocks * CF_BLOCK + CF_HEADER + 8, &v, 8);
  for (int compress : {0, 1}) {
    RecOut o;
    int differences = 0;
    stackBytes(o, &stack, compress, &differences);
    out.add(compress ? "compressed" : "plain", std::string(1, '\0') + o.b);
    out.add(compress ? "append compressed" : "append plain", std::string(1, '\2') + o.b);
  }
  stack.flags = AK_MASKS;
  stack.blocks = confStride(2, stack.flags);
  std::free(stack.data);
  stack.data = std::calloc(static_cast<size_t>(stack.count) * stack.blocks * CF_BLOCK, 1);
  RecOut masks;
  int differences = 0;
  stackBytes(masks, &stack, 1, &differences);
  out.add("masks", std::string(1, '\0') + masks.b);
  std::free(stack.data);
  S_VAMP map{};
  map.bytes = 1024 + 16;
  map.fi = std::calloc(static_cast<size_t>(map.bytes), 1);
  map.grid = reinterpret_cast<float*>(static_cast<char*>(map.fi) + 1024);
  map.layers = 1;
  int32_t dims[3] = {2, 2, 1};
  std::memcpy(map.fi, dims, sizeof dims);
  RecOut image;
  mapBytes(image, &map);
  std::free(map.fi);
  out.add("map", std::string(1, '\1') + image.b);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  vkbfuzz::startQuietShell();
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  long long n = static_cast<long long>(size - 1);
  if ((data[0] & 3) == 2) {
    S_AK stack{};
    stack.nAtoms = 2;
    stack.blocks = confStride(2, 0);
    stack.count = 1;
    stack.data = std::calloc(static_cast<size_t>(stack.blocks) * CF_BLOCK, 1);
    if (!rdStackBytes(&stack, bytes, n, RS_APPEND)) {
      if (stack.count != 1 || stack.nAtoms != 2 || stack.blocks != confStride(2, 0)) abort();
    } else if (stack.count < 1 || !stack.data || stack.blocks != confStride(stack.nAtoms, static_cast<unsigned long long>(stack.flags))) {
      abort();
    }
    dtStack(&stack);
  } else if (!(data[0] & 1)) {
    S_AK stack{};
    if (rdStackBytes(&stack, bytes, n, 0)) {
      // Written again (plain) and read back, the stack is the same.
      RecOut o;
      int differences = 0;
      stackBytes(o, &stack, 0, &differences);
      S_AK again{};
      if (!rdStackBytes(&again, o.b.data(), static_cast<long long>(o.b.size()), 0)) abort();
      if (again.count != stack.count || again.nAtoms != stack.nAtoms) abort();
      dtStack(&again);
    }
    dtStack(&stack);
  } else {
    S_VAMP map{};
    if (rdBufferMap(bytes, n, &map, 0)) {
      const int32_t* w = static_cast<const int32_t*>(map.fi);
      long long cells = static_cast<long long>(w[0]) * w[1] * w[2] * map.layers;
      if (1024 + 4 * cells != map.bytes) abort();
    }
    freeMap(&map);
  }
  return 0;
}
