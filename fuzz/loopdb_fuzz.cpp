// Fuzz harness of the loop database: the input is the database file.
// mkLoopIndex indexes it for loop lengths 1 and 4; every entry it keeps must
// point at a record with a record of the same chain in front of it. Then
// searchOneLoop collects candidates for a four-residue loop of a small
// built peptide, and the first candidates are applied by their offsets
// (the peptide is rebuilt for every input). The String function's loop
// form names the first records and one past them. Nothing may read past
// the bytes given.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/build/ictree.h"
#include "engine/objects/build/loopdb.h"
#include "engine/objects/build/looptable.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

namespace loopdb_fuzz {

std::string path;

void setName() {
  int type = 0;
  S_VAST* r = static_cast<S_VAST*>(fnimnaValue("LIBRARY.lps", &type));
  if (!r || type != WD_STRING) abort();
  std::free(r->vu);
  r->vu = strdup(path.c_str());
}

S_AT* atomOf(S_RE* re, const char* name) {
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (!std::strcmp(a->name, name)) return a;
  return nullptr;
}

// The "c" atoms of the peptide's residues 2 and 6 (a loop of four).
bool anchors(S_AT** cin, S_AT** cout) {
  *cin = *cout = nullptr;
  int k = 0;
  for (S_RE* re = sh->firstObject ? sh->firstObject->firstMol->firstRes : nullptr; re; re = re->next) {
    if (!atomOf(re, "ca")) continue;
    if (k == 1) *cin = atomOf(re, "c");
    if (k == 5) *cout = atomOf(re, "c");
    k++;
  }
  return *cin && *cout;
}

// A helical backbone of n residues encoded as a chain with payload R.
std::string helix(int n, int R, int L, char letter) {
  std::string b;
  b += '\0';
  b += static_cast<char>(L);
  b += "hlx1A";
  b += std::string("\x01\x00", 2);
  if (L >= 8) b += static_cast<char>(R);
  for (int k = 8; k < L; k++) b += 'p';
  double prev[3] = {0, 0, 0};
  for (int i = 0; i < n; i++) {
    double t = i * 100 / 57.29577951308232;
    double ca[3] = {2.3 * std::cos(t), 2.3 * std::sin(t), 1.5 * i};
    double at[4][3] = {{ca[0] - 0.9, ca[1] + 0.6, ca[2] - 0.8}, {ca[0], ca[1], ca[2]},
                       {ca[0] + 0.9, ca[1] + 0.5, ca[2] + 0.8}, {ca[0] + 1.6, ca[1] + 1.3, ca[2] + 0.6}};
    b += i % 5 == 2 ? 'G' : i % 7 == 3 ? 'P' : letter;
    b += ' ';
    double q[3] = {prev[0], prev[1], prev[2]};
    for (int a = 0; a < 4; a++)
      for (int j = 0; j < 3; j++) {
        signed char d = static_cast<signed char>(std::lround((at[a][j] - q[j]) * 64));
        b += static_cast<char>(d);
        q[j] += d / 64.0;
        if (a == 2) prev[j] = q[j];
      }
    for (int k = 12; k < R; k++) b += static_cast<char>(k == 12 ? -40 : 0);
  }
  return b;
}

}  // namespace loopdb_fuzz

VKB_FUZZ_SEEDS(out) {
  namespace lf = loopdb_fuzz;
  out.add("helix14", lf::helix(40, 14, 8, 'A'));
  out.add("helix12", lf::helix(30, 12, 7, 'L'));
  out.add("two", lf::helix(12, 14, 8, 'S') + lf::helix(20, 12, 10, 'V'));
  out.add("cut", lf::helix(20, 14, 8, 'A').substr(0, 150));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace lf = loopdb_fuzz;
  if (vkbfuzz::startQuietShell()) lf::path = vkbfuzz::homeDir() + "fuzz.lps";
  vkbfuzz::writeFile(lf::path, data, size);
  lf::setName();
  for (int n : {1, 4}) {
    if (!mkLoopIndex(n)) continue;
    const S_LPIXET* e = loopIndexEntries();
    for (int i = 0; i < loopIndexCount(); i++) {
      int R = 0;
      if (!lpdbLocate(data, static_cast<long long>(size), e[i].off, &R)) abort();
    }
  }
  // Records 1 to 3 with a first position and a length packed in.
  for (int record = 1; record <= 3; record++) {
    const long packed = record | (5L << 16) | (4L << 27);
    vkbfuzz::runLine(("s_fuzz = String(loop " + std::to_string(packed) + ")\n").c_str());
  }
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  vkbfuzz::runLine("build string \"AVLSKDTIE\" name=\"pep\" mute\n");
  S_AT *cin, *cout;
  if (!lf::anchors(&cin, &cout)) return 0;
  if (!loadLoopDatabase()) return 0;
  S_LPCAND* list = nullptr;
  double best = 0;
  int m = searchOneLoop(cin, cout, 0, LPSM_COLLECT, &list, &best, 0.5);
  for (int i = 0; i < m && i < 3; i++) {
    if (searchOneLoop(cin, cout, list[m - 1 - i].off, LPSM_APPLY | LPSM_KEEPNEXT, nullptr, &best, 0) != 1) abort();
  }
  std::free(list);
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  return 0;
}
