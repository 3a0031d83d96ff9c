// Fuzz harness of compiled search patterns: the first byte picks the
// pattern format (bit 0: "mol" or "smarts") and the options (bit 1
// "all", bit 2 "nosalt", bit 3 "rev", bit 4 key screening instead of
// matching); then come a stored key column of up to 192 bytes (its length
// in the second byte) and the pattern text (at most 64 KB). A compiled
// pattern is screened against the stored key and matched against a few
// rows; a failed compile must leave a message and no pattern.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "chem/fingerprints/searchpattern.h"
#include "chem/model/chemdata.h"
#include "fuzz/fuzzseeds.h"

namespace {

constexpr size_t kMaxPattern = 64 * 1024;

const char* const kRows[] = {"OC(=O)c1ccccc1Cl", "CC[N+](C)(C)C.[Cl-]", "NCCO", "C1CC2CCC1C2"};

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("smarts", std::string("\x00\x00", 2) + "C||N");
  out.add("all", std::string("\x03\x00", 2) + "[OX2H]||c1ccccc1");
  out.add("dist", std::string("\x10\x04\x01\x02\x03\x04", 6) + "N~~(3-5)O");
  out.add("mol", std::string("\x01\x00", 2) +
                     "m\n  t\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
                     "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                     "M  END\n$$$$\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  unsigned flags = data[0];
  size_t keyLength = data[1];
  if (keyLength > kMmKeyBytes || size - 2 < keyLength || size - 2 - keyLength > kMaxPattern) return 0;
  const uint8_t* key = data + 2;
  KivString text(reinterpret_cast<const char*>(key + keyLength), int(size - 2 - keyLength));
  std::string options;
  if (flags & 2) options += "all,";
  if (flags & 4) options += "nosalt,";
  if (flags & 8) options += "rev";
  multi_match_data_t m;
  m.setupMolmatchOptions(KivString(options.c_str()));
  KivString error;
  if (!m.fromPattern(text, KivString((flags & 1) ? "mol" : "smarts"), &error)) {
    if (error.isEmpty() || m.patterns.size()) abort();
    return 0;
  }
  uint32_t words[kMmKeyWords] = {};
  if (mm_stored_key(key, keyLength, words) != (keyLength == size_t(kMmKeyBytes))) abort();
  if (flags & 16) {
    m.init_keys();
    int pass = m.fpmatch(words);
    double d = m.fpdist(words);
    if ((pass != 0 && pass != 1) || !(d >= 0 && d <= 1)) abort();
    return 0;
  }
  m.init_match();
  for (const char* s : kRows) {
    Chemical row(KivString(s), nullptr);
    if (row.isNull()) continue;
    if (m.molmatch(row, false) < 0) abort();
  }
  return 0;
}
