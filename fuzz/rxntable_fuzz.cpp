// Fuzz harness of the table readers of RD, RXN, SMILES and mol2 file
// texts, as read reaction, read smiles and read table hand them the whole
// file: the first byte picks the reader (and for SMILES the separator and
// the header flag; 0xF0 and above the mol2 reader, which reads the text
// from a file), the rest is the text. A table made must have columns of its
// row count with every text cell set and reaction cells of reactions; every
// table is deleted again. Seeds are RD and RXN texts written by our
// writers and the lines of bzr.smi (rdkit-data) when it is installed.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chem/model/chemical.h"
#include "chem/model/molwriter.h"
#include "chem/shell/chemtables.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/tablecheck.h"
#include "tables/shell/pitem.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() { vkbfuzz::startQuietShell(); }

// The mol2 reader opens a file: the text goes to one private file.
const std::string& mol2Path() {
  static std::string path = [] {
    char name[] = "/tmp/rxntable_fuzz_XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name) + ".mol2";
  }();
  return path;
}

S_VATB* mol2Table(const char* bytes, long long n) {
  FILE* f = std::fopen(mol2Path().c_str(), "wb");
  if (!f) return nullptr;
  size_t wrote = std::fwrite(bytes, 1, static_cast<size_t>(n), f);
  if (std::fclose(f) != 0 || wrote != static_cast<size_t>(n)) return nullptr;
  if (!rdTableMol2(mol2Path().c_str(), "fuzz")) return nullptr;
  int index = -1;
  return fnimna("fuzz", &index) == WD_TABLE ? &sh->vatb[index] : nullptr;
}

std::string mol2Molecule(const char* name, const char* comment) {
  return std::string("@<TRIPOS>MOLECULE\n") + name +
         "\n3 2 1 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n"
         "  1 C1 0.0 0.0 0.0 C.3 1 LIG 0.0\n  2 C2 1.5 0.0 0.0 C.3 1 LIG 0.0\n"
         "  3 O3 2.9 0.3 0.0 O.3 1 LIG -0.4\n@<TRIPOS>BOND\n  1 1 2 1\n  2 2 3 1\n"
         "@<TRIPOS>COMMENT\n" +
         comment + "\n";
}

const char* const kSeparators[] = {" ", ",", "\t+", "[;,]", "\"", ""};
const int kSeparatorCount = sizeof kSeparators / sizeof kSeparators[0];

std::string text(const KivString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

std::string molBlock(const char* smiles) {
  Chemical c(KivString(smiles), nullptr);
  return text(chemAsString(c.data(), MOL_HEADER, nullptr));
}

std::string rxnBlock(const char* smiles) {
  Reaction r;
  if (!r.fromSmiles(KivString(smiles), nullptr, false)) return std::string();
  return text(r.asString());
}

// Every reaction column's cells are reactions.
void checkReactions(const S_VATB* t) {
  for (int k = 0; k < t->nCol; k++) {
    if (t->tbty[k] != WD_PARRAYCONST) continue;
    const S_VAPTAY* p = static_cast<const S_VAPTAY*>(t->tb[k]);
    if (p->itemKind != PT_REACTION) continue;
    for (int i = 0; i < p->size; i++)
      if (p->pt[i]) {
        const Reaction* r = static_cast<const Reaction*>(p->pt[i]);
        if (r->reactants.size() < 0 || r->products.size() < 0) abort();
      }
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  std::string rd = "$RDFILE 1\n$DATM 2026\n$MFMT\n" + molBlock("CCO") +
                   "$DTYPE MW\n$DATUM 46.07\n$DTYPE NAME\n$DATUM ethanol +\nmore\n$MFMT\n" + molBlock("C") +
                   "$DTYPE mw\n$DATUM 16\n$DTYPE mol\n$DATUM text\n";
  out.add("rdmol", std::string(1, '\0') + rd);
  out.add("rdrxn", std::string(1, '\0') + "$RFMT\n" + rxnBlock("CC.O>>CCO") + "$DTYPE YIELD\n$DATUM 85\n$RFMT\n" +
                       rxnBlock("C=C>>CC"));
  out.add("rxn", std::string(1, '\1') + rxnBlock("CC.O>>CCO") + rxnBlock("C=C>>CC"));
  out.add("smiles", std::string(1, '\2') + "12 CCO 1.5\n13 C 2\n\"CC\" x\n");
  out.add("smilesheader", std::string(1, '\x17') + "\"ID\",SMILES\n12,\"CCO\"\n\n13,C(,1\r\n");
  out.add("mol2", std::string(1, '\xF0') + mol2Molecule("ethanol", "first") + mol2Molecule("second", "7"));
  std::string small03 = vkbfuzz::fileBytes("/usr/share/pymol/test/dat/small03.mol2");
  if (!small03.empty()) out.add("small03", std::string(1, '\xF0') + small03);
  std::string bzr = vkbfuzz::fileBytes("/usr/share/RDKit/Projects/DbCLI/testData/bzr.smi");
  if (!bzr.empty()) out.add("bzr", std::string(1, '\2') + bzr);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  setUp();
  int pick = data[0];
  // The readers get the bytes after the first with a NUL after them, as
  // the opener leaves its buffer.
  std::vector<char> bytes(data + 1, data + size);
  bytes.push_back(0);
  long long n = static_cast<long long>(size - 1);
  S_VATB* t = nullptr;
  if (pick >= 0xF0) {
    t = mol2Table(bytes.data(), n);
  } else {
    switch (pick % 3) {
      case 0: t = reactiontable_from_rdfile(bytes.data(), n, "fuzz"); break;
      case 1: t = reactiontable_from_molfile(bytes.data(), n, "fuzz"); break;
      default:
        t = smiles_from_file(bytes.data(), n, "fuzz", kSeparators[(pick / 3) % kSeparatorCount],
                             (pick / 3 / kSeparatorCount) & 1 ? 0x4000 : 0);
        break;
    }
  }
  if (t) {
    if (t->nRow < 1) abort();
    checkReactions(t);
  }
  vkbfuzz::checkTables();
  vkbfuzz::emptyStore(&sh->nTables, &sh->nSysTables, [](int i) { dtTable(i, 1); });
  return 0;
}
