// Fuzz harness of the SMILES and SMARTS reader: the bytes are one text
// (at most 64 KB), parsed as the chemical model's constructors do. A parse
// must give null or a sound body: bond ends and atom-list atoms in range,
// list counts within their sixteen entries, and every sub-query code of an
// atom or list entry naming a stored sub-query, itself sound. Every body
// accepted then goes through the full perception pipeline with its SMILES
// stereo, as the text constructors run it. Seeds are the reader's edge
// cases, shapes that strain perception, and the lines of the SMARTS
// libraries installed with the chemistry data.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/values/kivstring.h"
#include "chem/smiles/smartsparser.h"
#include "fuzz/fuzzseeds.h"

namespace {

constexpr size_t kMaxText = 65536;

const char* const kEdgeCases[] = {
    "", "(CCO)", "CC)O", "C1CC", "C1CC1C1CC1", "C=1CCCC1", "C1CCCC=1", "C=1CCCC-1",
    "c1ccccc1", "CC", "[NH4+]", "[C@@H]", "[13CH4]", "[2H]", "[D]", "[Fe+2]", "[N+/2]",
    "[C,N]", "[C;H2]", "[R1;!H]", "[X2]", "[*;X2]", "[R20]", "C~~(2-4;r5)C", "C!@C",
    "F/C=C/F", "C(/F)=C/F", "CC|1.5,0,2.5,0", "CC|3D:0,0,0,1.5,0,0", "CC|&1:1|",
    "[$(CO)]C", "[$([N;$(NC)])]", "C%12CC%12", "C->N", "[#183]", "C-,=;!@C", "[C;A1]",
    "[C;r16]", "[C;Lname]", "C(C(C(C)))", "[Na+].[Cl-]", "C(.C)", "12-abc",
    // Perception: many neighbours, query bonds in rings, charge limits,
    // five-ring systems without hydrogens, stereo marks on odd shapes.
    "C(C)(C)(C)(C)(C)(C)(C)(C)(C)(C)(C)(C)(C)(C)(C)(C)C", "c1~c~c~c~c1", "C1!@CC~C-,=C1",
    "[C+15][N-15]", "[C+127]", "c1cccc1", "c1ccc2c1ccc2", "c12c3c4c5c1c6c7c8c5c9c4c%10c3c2c%10c9c8c76",
    "c1ncnc1", "c1[nH]cnc1", "n1nnnn1", "o1oooo1", "c1ccc2ccccc2cc1", "F/C=C/C=C/C=C\\F",
    "[C@@](F)(Cl)(Br)(I)N", "[C@H]1CC1", "C1=CC=CC=CC=C1", "C/C=C/1CC1", "c1cc2cc1cc2",
    "[C@]12[C@@]3[C@]1[C@@]23"};

// Whether an element code is a table row and names a stored sub-query
// when it is a sub-query code.
bool soundElement(const ChemicalData* c, int e) {
  if (e < 0 || e > EL_END) return false;
  if (e < EL_COMPONENT || e > EL_COMPONENT_LAST) return true;
  int slot = e - EL_COMPONENT;
  return slot < c->components.size() && !c->components[slot].isNull();
}

// Whether a parsed body holds only indices in range.
bool sound(const ChemicalData* c, int depth) {
  if (depth > SmartsParser::maxSubLevels) return false;
  const int n = c->nAtoms();
  if (n > SmartsParser::maxAtoms) return false;
  for (int i = 0; i < c->nBonds(); ++i)
    if (c->bond(i).atomA >= n || c->bond(i).atomB >= n) return false;
  if (c->atomLists)
    for (int i = 0; i < c->atomLists->count; ++i) {
      const S_ALS& l = (*c->atomLists)[i];
      if (l.atom < 1 || l.atom > n || l.count > 16) return false;
      for (int k = 0; k < l.count; ++k)
        if (!soundElement(c, l.items[k].element)) return false;
    }
  for (int i = 0; i < n; ++i)
    if (!soundElement(c, c->atom(i).element())) return false;
  for (int k = 0; k < c->components.size(); ++k)
    if (!c->components[k].isNull() && !sound(c->components[k].data(), depth + 1)) return false;
  return true;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  int k = 0;
  for (const char* text : kEdgeCases) out.add("edge" + std::to_string(k++), std::string(text));
  // The installed SMARTS libraries, read as data: the first word of a line.
  const char* libraries[] = {"/usr/share/RDKit/Data/SmartsLib/RLewis_smarts.txt",
                             "/usr/share/RDKit/Data/SmartsLib/patty_rules.txt"};
  for (const char* path : libraries) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      size_t a = line.find_first_not_of(" \t");
      if (a == std::string::npos || line[a] == '#') continue;
      size_t b = line.find_first_of(" \t", a);
      out.add("lib" + std::to_string(k++), line.substr(a, b == std::string::npos ? b : b - a));
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) return 0;
  KivString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  SmartsParser parser(text, true);
  ChemicalData* c = parser.parse(true);
  if (!c) return 0;
  if (c->refCount != 1 || !sound(c, 0)) abort();
  c->flags |= CH_SMILES_STEREO;
  c->processChemical_new(true);
  delete c;
  return 0;
}
