// Fuzz harness of the compressed SMILES decoder: the bytes are one text (at
// most 64 KB) as a page hands it to the SMILES reader. The decoder must stay
// within its input (at most eight characters a byte), and what it gives is
// made of coded characters, so it encodes and decodes back unchanged. Seeds
// are compressed texts our encoder makes of the SMILES corpus and malformed
// length prefixes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/smilesdata.h"  // readSmilesColumn, kFirst5K
#include "base/values/kivstring.h"
#include "chem/model/kivhuffman.h"
#include "fuzz/fuzzseeds.h"

namespace {

constexpr size_t kMaxText = 65536;

const char* const kEdgeCases[] = {"",        "0-",       "3-fwI=",    "3fwI=",   "-3-fwI=",
                                  " 3-fwI=", "3-fw",     "3-f",       "3-====",  "999999999999-____",
                                  "1-Ag==",  "4-qg==",   "8-____",    "3-fw=I=", "12-abc"};

}  // namespace

VKB_FUZZ_SEEDS(out) {
  int k = 0;
  for (const char* text : kEdgeCases) out.add("edge" + std::to_string(k++), std::string(text));
  std::vector<std::string> smiles = readSmilesColumn(kFirst5K);
  for (size_t i = 0; i < smiles.size() && i < 400; ++i) {
    KivString text = huffman_encode_smiles(KivString(smiles[i].c_str()));
    if (!text.isNull()) out.add("corpus" + std::to_string(i), std::string(text.data(), text.length()));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) return 0;
  KivString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  KivString smiles = huffman_decode_smiles(text);
  if (smiles.isNull()) return 0;
  if (size_t(smiles.length()) > 8 * size) abort();
  KivString again = huffman_encode_smiles(smiles);
  if (again.isNull()) abort();
  KivString back = huffman_decode_smiles(again);
  if (back.length() != smiles.length() || back.compare(smiles) != 0) abort();
  return 0;
}
