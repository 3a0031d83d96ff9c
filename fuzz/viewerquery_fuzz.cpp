// Fuzz harness of the viewer queries that read a host's bytes: the first
// byte chooses the range text (stringRangeToVector: never more indexes
// than its limit, however large the ranges) or the received bytes (unzipBuffer: decompressed in memory, plain text
// back as it came).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/values/numvector.h"
#include "fuzz/fuzzshell.h"
#include "plugin/instance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkbfuzz::startQuietShell();
  if (size < 1) return 0;
  KivString text(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
  if (data[0] & 1) {
    NumVector<int> v = VekPluginInterface::stringRangeToVector(text);
    if (v.size() > VekPluginInterface::kRangeLimit) abort();
  } else {
    KivString out = VekPluginInterface::unzipBuffer(text);
    // Bytes starting with a lower-case letter are no compressed data of
    // any kind the reader knows: they come back unchanged.
    const bool plain = size >= 2 && data[1] >= 'a' && data[1] <= 'z';
    if (plain && (out.isNull() || out.length() != text.length() ||
                  std::memcmp(out.data(), text.data(), static_cast<size_t>(text.length())) != 0))
      abort();
  }
  return 0;
}
