// Fuzz harness of the MOL2 reader of residue molecules over one buffer:
// proteins go as PDB text with their bond records to the PDB reader,
// SMALL molecules to the MOL2 reader of objects. Whatever state the text
// ends in, the read stops with the input buffer released; every object
// left has a sound atom chain whose bond lists name only atoms of the same
// chain. Seeds are texts built here, the protein file committed with the
// tests and pymol-data's MOL2 file.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "chem/commands/mol2protein.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/structcheck.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() { vkbfuzz::startQuietShell(); }

// Two residues with a substructure section, a water, a lone hydrogen, a
// starred name, duplicate names, a nucleotide prefix, bonds of every kind
// (one to an atom not read), then a small molecule.
const char kPeptide[] =
    "@<TRIPOS>MOLECULE\npep\n 12 9 3\nPROTEIN\nNO_CHARGES\n\n"
    "@<TRIPOS>ATOM\n"
    "  1 N   0.0 0.0 0.0 N.am 1 ALA1 0.0\n"
    "  2 CA  1.4 0.0 0.0 C.3  1 ALA1 0.0\n"
    "  3 CB  2.0 1.4 0.0 C.3  1 ALA1 0.0\n"
    "  4 C   2.0 -1.2 0.0 C.2 1 ALA1 0.0\n"
    "  5 O   1.4 -2.2 0.0 O.2 1 ALA1 0.0\n"
    "  6 H   -0.9 0.3 0.0 H   1 ALA1 0.0\n"
    "  7 CA  3.3 -1.2 0.0 C.3 2 GLY2 0.0\n"
    "  8 *   4.0 -2.4 0.0 C.2 2 GLY2 0.0\n"
    "  9 H1  9.0 9.0 9.0 H   2 GLY2 0.0\n"
    " 10 O   20.0 0.0 0.0 O.3 3 HOH3 0.0 WATER\n"
    " 11 P   30.0 0.0 0.0 P.3 4 RA_5 0.0\n"
    " 12 H1  9.0 9.0 8.0 H   2 GLY2 0.0\n"
    "@<TRIPOS>BOND\n 1 1 2 1\n 2 2 3 1\n 3 2 4 1\n 4 4 5 2\n 5 1 6 1\n"
    " 6 4 7 am\n 7 7 8 1\n 8 1 99 1\n 9 2 3 nc\n"
    "@<TRIPOS>SUBSTRUCTURE\n 1 ALA1 1 RESIDUE 1 A ALA\n 2 GLY2 7 RESIDUE 1 A GLY\n"
    "@<TRIPOS>MOLECULE\nsmall\n 2 1\nSMALL\nNO_CHARGES\n\n"
    "@<TRIPOS>ATOM\n 1 O1 0 0 0 O.3 1 LIG\n 2 H1 0.9 0 0 H 1 LIG\n@<TRIPOS>BOND\n 1 1 2 1\n";

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  out.add("peptide", kPeptide);
  const char* dir = __FILE__;
  std::string root(dir, std::string(dir).rfind("/fuzz/"));
  std::string protein = vkbfuzz::fileText(root + "/tests/data/mol2/1ubi_protein.mol2");
  if (!protein.empty()) out.add("1ubi_protein.mol2", protein);
  std::string small = vkbfuzz::fileText("/usr/share/pymol/test/dat/small03.mol2");
  if (!small.empty()) out.add("small03.mol2", small);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  setUp();
  rdMol2ProteinText(reinterpret_cast<const char*>(data), static_cast<long long>(size), "fuzz.mol2",
                    (size & 1) ? "f" : nullptr, 0x100);
  if (sh->gbfibf) abort();
  for (const S_OB* ob = sh->firstObject; ob; ob = ob->next) vkbfuzz::checkStructObject(ob);
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  if (sh->firstObject || sh->lastObject || sh->cuob) abort();
  return 0;
}
