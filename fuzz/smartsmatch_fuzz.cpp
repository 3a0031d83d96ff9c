// Fuzz harness of the substructure matcher: the bytes are one SMILES or
// SMARTS pattern (at most 1 KB), read as the console reads patterns and
// searched in a fixed set of targets (molecules of first_5K.smi, a
// charged salt, a fused ring system and a chain long enough for the
// neighbour-list form of the match state, for patterns of up to 12 atoms)
// with one match, a count-all match, a stereo check and (below the table
// size) a fragment count. Every answer must stay in
// range (a match is 0 or 1, a count at most the target's atoms plus bonds,
// maps name atoms of their chemicals) and the target keep its atoms and
// bonds. Seeds are rdkit-data's functional groups and salts and patterns
// with nested sub-queries.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/smilesdata.h"
#include "chem/model/chemdata.h"
#include "chem/smiles/matcher.h"
#include "fuzz/fuzzseeds.h"

namespace {

constexpr size_t kMaxText = 1024;

const char* const kEdgeCases[] = {
    "", "C", "*", "c1ccccc1", "[$(C[$(C[$(C[$(C[$(C[$(C=O)])])])])])]", "[$(*~*)]~*",
    "C(=O)[O;D1]", "[#6]-!@[#6]", "[F,Cl,Br,I]", "[NX3;H2,H1;!$(NC=O)]", "[C@H](F)(Cl)Br",
    "*@*", "[R1]CC[R2]", "C1CC1", "[!#1]~[!#1]~[!#1]~[!#1]~[!#1]~[!#1]~[!#1]~[!#1]", "[Na+]",
    "C~~(2-4)C", "[CH3]", "[nH]", "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"};

struct Targets {
  std::vector<Chemical> list;
  Targets() {
    std::vector<std::string> smiles = readSmilesColumn(kFirst5K);
    for (size_t i = 0; i < smiles.size() && list.size() < 12; i += 97) add(smiles[i]);
    add("CC(=O)[O-].[Na+]");
    add("c1ccc2cc3ccccc3cc2c1");
    add("C[C@H](N)C(=O)O");
    std::string chain;
    for (int i = 0; i < kMtDenseAtoms + 40; ++i) chain += i % 7 == 3 ? "C(O)" : "C";
    add(chain);
  }
  void add(const std::string& s) {
    Chemical c(KivString(s.c_str()), nullptr);
    if (!c.isNull() && c->nAtoms() > 0) list.push_back(c);
  }
};

bool mapsInRange(const NumVector<int>& tm, const NumVector<int>& qm, int nT, int nQ) {
  if (tm.size() != qm.size() || tm.size() != nQ) return false;
  for (int i = 0; i < tm.size(); ++i)
    if (tm[i] < 0 || tm[i] >= nT || qm[i] < 0 || qm[i] >= nQ) return false;
  return true;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  int k = 0;
  for (const char* text : kEdgeCases) out.add("edge" + std::to_string(k++), std::string(text));
  const char* files[] = {"/usr/share/RDKit/Data/FunctionalGroups.txt",
                         "/usr/share/RDKit/Data/Salts.txt"};
  for (const char* path : files) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("//", 0) == 0) continue;
      std::istringstream fields(line);
      std::string a, b;
      fields >> a >> b;
      std::string pattern = b.empty() || b.find_first_of("[]()=#") == std::string::npos ? a : b;
      if (!pattern.empty()) out.add("file" + std::to_string(k++), pattern);
    }
  }
}

// The number of connected pieces of c (a small union-find over the bonds).
int pieces(const Chemical& c) {
  std::vector<int> up(static_cast<size_t>(c->nAtoms()));
  for (size_t i = 0; i < up.size(); ++i) up[i] = int(i);
  auto root = [&](int a) {
    while (up[size_t(a)] != a) a = up[size_t(a)] = up[size_t(up[size_t(a)])];
    return a;
  };
  int n = c->nAtoms();
  for (int k = 0; k < c->nBonds(); ++k) {
    int a = root(c->bond(k).atomA), b = root(c->bond(k).atomB);
    if (a != b && a < c->nAtoms() && b < c->nAtoms()) {
      up[size_t(a)] = b;
      --n;
    }
  }
  return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) return 0;
  static Targets targets;
  Chemical q(KivString(reinterpret_cast<const char*>(data), static_cast<int>(size)), nullptr);
  if (q.isNull()) return 0;
  const int nQ = q->nAtoms();
  const bool multiPiece = pieces(q) > 1;
  for (const Chemical& t : targets.list) {
    const int nT = t->nAtoms(), nB = t->nBonds();
    // The long chain takes small connected patterns only: a pattern of
    // several pieces has polynomially many placements there (the number of
    // atoms to the power of the pieces), each count-all pass trying them
    // again.
    if (nT > kMtDenseAtoms && (nQ > 12 || multiPiece)) continue;
    NumVector<int> tm, qm;
    int one = t->match(AT_MARKED, q.data(), 0, &tm, &qm);
    if (one < 0 || one > 1) abort();
    if (one == 1 && nQ > 0 && !mapsInRange(tm, qm, nT, nQ)) abort();
    int all = t->match(AT_MARKED, q.data(), MT_COUNT_ALL, nullptr, nullptr);
    if (all < 0 || all > nT + nB + 1) abort();
    if (t->match(0, q.data(), MT_STEREO | MT_STEREO_UNKNOWN, nullptr, nullptr) > 1) abort();
    if (nT <= kMtDenseAtoms) {
      int count = t->countFragment(q.data(), AT_MARK9, nullptr, KivBitSet(), false, 0);
      if (count < 0 || count > nT + nB + 1) abort();
    }
    if (t->nAtoms() != nT || t->nBonds() != nB) abort();
  }
  return 0;
}
