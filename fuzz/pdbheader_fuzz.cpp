// Fuzz harness of the PDB reader's header, sequence and crystal records:
// the bytes are read as a PDB text handed over in the input buffer, from
// seeds rich in HEADER, COMPND, REMARK 2/76/350/800, DBREF, SEQRES, CRYST1,
// SCALE, ORIGX, MTRIX and TVECT records. After any read the input buffer is
// released and every object's crystal record keeps its limits (a valid
// group name, at most 12 biological units and 64 matrices, each unit
// naming a first matrix among them); then the objects are deleted.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() { vkbfuzz::startQuietShell(); }

const char kHeader[] =
    "HEADER    HYDROLASE                               15-MAR-05   1ABC\n"
    "COMPND    MOL_ID: 1;\nCOMPND   2 MOLECULE: LYSOZYME;\n"
    "EXPDTA    X-RAY DIFFRACTION\n"
    "JRNL        PMID   2199811\n"
    "REMARK   2 RESOLUTION. 1.80 ANGSTROMS.\n"
    "REMARK  76 A NOTE\n"
    "REMARK 800 SITE\n"
    "REMARK 800 SITE_IDENTIFIER: AC1\n"
    "REMARK 800 EVIDENCE_CODE: SOFTWARE\n"
    "REMARK 800 SITE_DESCRIPTION: BINDING SITE FOR RESIDUE ZN A 101\n"
    "REMARK 800   CONTINUED\n"
    "REMARK 800\n"
    "REMARK 800 SITE_IDENTIFIER: AC2\n"
    "REMARK 999 THE POCKET AC2 IS SPECIFIED ON A *SITE* RECORD BELOW.\n"
    "REMARK 350 APPLY THE FOLLOWING TO CHAINS: A, B\n"
    "REMARK 350                    AND CHAINS: NULL\n"
    "REMARK 350   BIOMT1   1  1.000000  0.000000  0.000000        0.00000\n"
    "REMARK 350   BIOMT2   1  0.000000  1.000000  0.000000        0.00000\n"
    "REMARK 350   BIOMT3   1  0.000000  0.000000  1.000000        0.00000\n"
    "DBREF  1ABC A    1    76  UNP    P62988   UBIQ_HUMAN       1     76\n"
    "SEQRES   1 A    3  ALA GLY SER\n"
    "SEQRES   1 B    2  UNK UNK\n"
    "CRYST1   50.000   50.000   70.000  90.00  90.00 120.00 R 3           9\n"
    "ORIGX1      1.000000  0.000000  0.000000        0.00000\n"
    "SCALE2      0.000000  0.016667  0.000000\n"
    "MTRIX1  64  1.000000  0.000000  0.000000        1.00000    1\n"
    "MTRIX3   2  0.000000  0.000000  1.000000        3.00000    1\n"
    "TVECT    9   1.00000   2.00000   3.00000\n"
    "SITE     1 AC1  2 ALA A   1  SER A   2 \n"
    "SITE     1 AC2  1 SER A   2\n"
    "ATOM      1  N   ALA A   1       0.000   0.000   0.000  1.00 10.00\n"
    "ATOM      2  CA  ALA A   1       1.460   0.000   0.000  1.00 10.00\n"
    "ATOM      3  N   SER A   2       3.800   0.000   0.000  1.00 10.00\n"
    "ATOM      4  CA  SER A   2       5.260   0.000   0.000  1.00 10.00\n";

void checkSymmetry(const S_OB* ob) {
  const S_SY* sy = ob->symmetry;
  if (!sy) return;
  if (!memchr(sy->group, 0, sizeof sy->group)) abort();
  if (const S_BIOSY* bio = sy->bio) {
    if (bio->nUnits < 0 || bio->nUnits > 12 || bio->nMatrices < 0 || bio->nMatrices > 64) abort();
    for (int k = 0; k < bio->nUnits; k++)
      if (!bio->units[k] || bio->values[k] < 0 || bio->values[k] > 63 || std::strlen(bio->units[k]) > 256) abort();
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  out.add("header", kHeader);
  std::string nmr = std::string("EXPDTA    SOLUTION NMR\n") + kHeader;
  out.add("nmr", nmr);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  setUp();
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!bstropen(text.c_str())) return 0;
  bftolw();
  rd_pdb("", 0, "f", PDB_MEMORY, nullptr);
  if (sh->gbfibf) abort();
  for (const S_OB* ob = sh->firstObject; ob; ob = ob->next) checkSymmetry(ob);
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  if (sh->firstObject || sh->lastObject || sh->cuob) abort();
  return 0;
}
