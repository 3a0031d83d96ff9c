// Fuzz harness of the CSD FDAT reader: the bytes are read as an input
// section, every entry into an object with its cell (see
// fuzz/structcheck.h for the checks). Seeds are entries in the format's
// fixed columns: small and with 3-column connectivity, an entry without
// coordinates, one without cell data.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/io/read/rdstruct.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/structcheck.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void put(std::string& l, size_t from, const std::string& text) {
  if (l.size() < from - 1 + text.size()) l.resize(from - 1 + text.size(), ' ');
  l.replace(from - 1, text.size(), text);
}

std::string num(int v, int width) {
  char b[16];
  std::snprintf(b, sizeof b, "%*d", width, v);
  return b;
}

// An entry of nat carbons in a chain, each bonded to the one before, and a
// closing pair from the last atom to the first.
std::string entry(const char* code, int nat, char cell) {
  std::string l1(80, ' ');
  put(l1, 1, std::string("#") + code);
  put(l1, 27, num(1, 3) + num(90, 3) + num(0, 3) + num(0, 3) + num(6, 3) + num(0, 3));
  put(l1, 45, num(nat, 3) + num(0, 3));
  put(l1, 54, num(nat ? nat + 2 : 0, 3));
  l1[56] = cell;
  l1[60] = '0';
  std::string l2(76, ' ');
  put(l2, 1, "123456100000100000  9000  9500  9000444222");
  put(l2, 61, num(14, 3) + "p21/c   " + num(4, 3));
  std::string s = l1 + "\n" + l2 + "\ntext\ntext\nsym\nsym\nsym\n";
  std::string line;
  for (int k = 0; k < nat; k++) {
    char f[40];
    std::snprintf(f, sizeof f, "C%-3d %7d%7d%7d", k + 1, 1000 * k, 500 * k, 0);
    line += (line.empty() ? "" : " ") + std::string(f);
    if (k % 3 == 2 || k + 1 == nat) {
      s += line + "\n";
      line.clear();
    }
  }
  int width = nat <= 99 ? 2 : 3;
  for (int k = 0; k < (nat ? nat + 2 : 0); k++) {
    line += num(k < nat ? k : k == nat ? nat : 1, width);
    if (line.size() + width > 80 || k + 1 == nat + 2) {
      s += line + "\n";
      line.clear();
    }
  }
  return s;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  vkbfuzz::startStructShell();
  out.add("small", entry("ABCDEF", 3, '1'));
  out.add("three_columns", entry("LONGER", 120, '1'));
  out.add("skips", entry("NOATOMS", 0, '1') + entry("NOCELL", 4, '0') + entry("LAST", 2, '1'));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return vkbfuzz::readStructSection(data, size, rdCsd);
}
