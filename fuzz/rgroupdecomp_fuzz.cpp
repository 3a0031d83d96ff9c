// Fuzz harness of the R-group decomposition and the common parts: the
// bytes are chemical packets one after another (at most 64 KB), the first
// the scaffold, the next ones (at most eight) the compounds. Packets are
// untrusted: R labels up to R19, labels floating over rings, explicit
// hydrogens and query atoms reach findRgoups in both of its instances and
// in single-list mode, then the common parts of the scaffold and the
// compounds. Every piece listed must be a sound chemical holding its own
// reference. Seeds are our packets of the corpus scaffold (rdkit-data's
// CHEMBL2321810 series) and of a few compounds of it, of a scaffold with a
// floating R1, and of one with labels R1 to R19.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/shell/saltnorm.h"
#include "fuzz/fuzzseeds.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;
constexpr int kMaxCompounds = 8;
// The common parts are a clique search: kept to small chemicals and a
// second of time.
constexpr int kMcsAtoms = 40;

const char* kSeries = "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810.smi";
const char* kScaffold = "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810_scaffold.mol";

std::string bytesOf(const KivString& s) { return std::string(s.data(), size_t(s.length())); }

bool sound(const ChemicalData* c) {
  const int n = c->nAtoms();
  for (int i = 0; i < n; ++i)
    if (c->atom(i).element() < 0 || c->atom(i).element() >= EL_COUNT) return false;
  for (int k = 0; k < c->nBonds(); ++k)
    if (c->bond(k).atomA >= n || c->bond(k).atomB >= n) return false;
  return true;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  std::string packets;
  std::ifstream mol(kScaffold);
  std::stringstream text;
  text << mol.rdbuf();
  Chemical scaffold;
  if (scaffold.fromMol(KivString(text.str().c_str()), nullptr)) packets = bytesOf(scaffold.asBinString(false));
  std::ifstream series(kSeries);
  int k = 0;
  for (std::string line; std::getline(series, line) && k < kMaxCompounds; k++) {
    Chemical c(KivString(line.substr(0, line.find(' ')).c_str()), nullptr);
    if (!c.isNull()) packets += bytesOf(c.asBinString(false));
  }
  if (!packets.empty()) out.add("series", packets);
  const char* pairs[][2] = {
      {"[R1]c1ccc([R2])cc1", "Clc1ccc(C)cc1"},
      {"[H]c1c([R1])cccc1[R2]", "[H]c1c(Cl)cccc1"},
      {"C(C([R1])([R2])C([R3])([R4])C([R5])([R6])C([R7])([R8])C([R9])([R10])C([R11])([R12])C([R13])([R14])"
       "C([R15])([R16])C([R17])([R18])[R19])",
       "CCCCCCCCCC"},
  };
  for (const auto& p : pairs) {
    Chemical s(KivString(p[0]), nullptr), c(KivString(p[1]), nullptr);
    if (s.isNull() || c.isNull()) continue;
    out.add("pair" + std::to_string(k++), bytesOf(s.asBinString(false)) + bytesOf(c.asBinString(false)));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<Chemical> chems;
  for (size_t at = 0; at < size && int(chems.size()) <= kMaxCompounds;) {
    Chemical c;
    int used = c.from_bin_packet(bytes.data() + at, int(size - at), 0, 0);
    if (used <= 0 || c.isNull()) break;
    chems.push_back(c);
    at += size_t(used);
  }
  if (chems.size() < 2) return 0;
  ChemicalData* scaffold = chems[0].data();
  std::vector<ChemicalData*> items;
  for (size_t i = 1; i < chems.size(); i++) items.push_back(chems[i].data());
  for (int flags : {2, 18}) {
    GVector<GVector<ChemicalData*>> pointers;
    ChemContainer<ChemicalData*>::findRgoups(scaffold, items.data(), int(items.size()), pointers, flags, nullptr);
    for (int r = 0; r < pointers.size(); r++)
      for (int j = 0; j < pointers[r].size(); j++) {
        ChemicalData* p = pointers[r][j];
        if (!p || p->refCount < 1 || !sound(p)) abort();
        Chemical release(p);
      }
  }
  for (size_t i = 1; i < chems.size(); i++) {
    GVector<GVector<Chemical>> handles;
    ChemContainer<Chemical>::findRgoups(scaffold, &chems[i], 1, handles, 6, nullptr);
    for (int r = 0; r < handles.size(); r++)
      for (int j = 0; j < handles[r].size(); j++)
        if (!handles[r][j].isNull() && !sound(handles[r][j].data())) abort();
  }
  bool small = true;
  for (const Chemical& c : chems) small = small && c->nAtoms() <= kMcsAtoms;
  if (small) {
    std::vector<ChemicalData*> all;
    for (const Chemical& c : chems) all.push_back(c.data());
    ChemContainer<ChemicalData*>::MCS(all.data(), int(all.size()), 3, 3, 1);
  }
  return 0;
}
