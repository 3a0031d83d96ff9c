// Fuzz harness of the MOL2 reader: the bytes are one stream (at most
// 256 KB) read by Chemical::readMol2. Every chemical read must be sound:
// bond ends among its atoms and element codes rows of the element table.
// Seeds are the installed MOL2 files and the reader's edge cases: record
// headers without ">", counts far beyond the lines, bad bond lines and
// property records.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/io/kivfd.h"
#include "chem/model/molreader.h"
#include "fuzz/fuzzseeds.h"

namespace {

constexpr size_t kMaxText = 262144;

const char* const kEdgeCases[] = {
    "",
    "1 C 0 0 0 C.3\n",
    ("@<TRIPOS>MOLECULE\nm\n1000000000 5\n@<TRIPOS>ATOM\n1 C 0 0 0 C.3\n2 N 1 0 0 N.4\n"
     "@<TRIPOS>BOND\n1 1 2 ar\n2 2 9 1\n3 0 1 1\n4 1 2 xx\n5 2 1 am\n6 1 2 2\n"
     "@<TRIPOS>SUBSTRUCTURE\n1 A 1\n@\n@<TRIPOS>\n@<TRIPOS>MOLECULE\n\n-5 -5\n"),
    ("@<TRIPOS>MOLECULE\n  x\n 2 1\n@<TRIPOS>ATOM\n\t1\tC1\t1e39\tnan\t-0\tC.ar\n"
     "2 O 1.0 2.0 3.0 Oxygenxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n@<TRIPOS>BOND\n1 2 1\n"),
};

bool sound(const ChemicalData* c) {
  const int n = c->nAtoms();
  for (int i = 0; i < c->nBonds(); ++i)
    if (c->bond(i).atomA >= n || c->bond(i).atomB >= n) return false;
  for (int i = 0; i < n; ++i)
    if (c->atom(i).element() < 0 || c->atom(i).element() > EL_END) return false;
  return true;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  int k = 0;
  for (const char* text : kEdgeCases) out.add("edge" + std::to_string(k++), std::string(text));
  const char* files[] = {"/usr/share/pymol/test/dat/small03.mol2",
                         "/usr/share/doc/pdb2pqr/examples/ligands/LIG_1HPV.mol2",
                         "/usr/share/doc/pdb2pqr/examples/ligands/LIG_1QBS.mol2"};
  for (const char* path : files) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    if (!all.str().empty()) out.add("file" + std::to_string(k++), all.str());
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) return 0;
  StringKivIn in(KivString(reinterpret_cast<const char*>(data), static_cast<int>(size)));
  GVector<Chemical> out;
  KivString msg;
  Chemical::readMol2(in, out, &msg, nullptr);
  for (int i = 0; i < out.size(); ++i)
    if (out[i].isNull() || !sound(out[i].data())) abort();
  return 0;
}
