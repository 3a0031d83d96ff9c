// Fuzz harness of the Molfile and SD reader: the bytes are one text (at
// most 256 KB) read as the SD readers do, plain or as an R-group query
// file. Every chemical read, and every member of its R-group table, must
// be sound: bond ends and list atoms among its atoms, list counts within
// their sixteen entries, element codes rows of the element table. Seeds
// are the records of the installed SD files, one each, and the reader's
// edge cases: property lines, data items, sketch texts, lists and
// R-group query wrappers, and records of many repeated data items. The text is read again through one reader state
// kept across inputs, as the SD row reader keeps it: the chemicals and the
// item names must be those of the fresh read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "chem/model/molreader.h"
#include "fuzz/fuzzseeds.h"

namespace {

constexpr size_t kMaxText = 262144;

const char* const kEdgeCases[] = {
    "",
    "\n\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  END\n> <ID>\n1\n\n$$$$\n",
    "n\n\n\n  2  1  0  0  1  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.5000    0.0000    1.0000 N   0  3  1  2  0  3\n"
    "  1  2  4  1  0  2\n"
    "A    1\nalias\nM  CHG  2   1  15   2  -3\nM  RAD  1   1   2\nM  ISO  1   2  15\n"
    "M  APO  1   1   1\nM  RGP  1   1   3\nM  SUB  1   2   9\nM  ALS   1  3 F C   N   R1  \n"
    "M  ZZC   1 text\nM  ZZM   2 5\nM  ZZQ   1 0.5\nM  ZZK   2 1.5\nM  ZZP   1 1-2\n"
    "M  ZZD   1 3 4\nM  ZZL    1.0000    1.0000 \"_SITE_;;x\"\nM  ZLS   2 [C,N;!H0]\n"
    "M  END\n>  <MW> (1)\n12.5\n\n> <multi line>\na\nb\n$$$$\n",
    "t\n\n\n  1  0  1  0  0  0  0  0  0  1999 V2000\n"
    "    0.0000    0.0000    0.0000 L   0  0\n    1.0000    2.0000\ntext line\n"
    "    1 F    3   6   7   8\nM  END\n",
    "$MDL  REV  1\n$MOL\n$HDR\nq\n\n\n$END HDR\n$CTAB\n"
    "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0\n    1.0000    0.0000    0.0000 R#  0  0\n"
    "  1  2  1\nM  RGP  1   2   1\nM  END\n$END CTAB\n$RGP\n  1\n$CTAB\n"
    "  1  0  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000    0.0000 O   0  0\n"
    "M  END\n$END CTAB\n$END RGP\n$END MOL\n",
    "x\n\n\n999999  0\n",
    "x\n\n\n  3  5\n    1.0    2.0    3.0 C\n  1  9  1\n",
};

bool soundElement(int e) { return e >= 0 && e <= EL_END; }

bool sound(const ChemicalData* c, int depth) {
  if (depth > 1) return false;
  const int n = c->nAtoms();
  for (int i = 0; i < c->nBonds(); ++i)
    if (c->bond(i).atomA >= n || c->bond(i).atomB >= n) return false;
  if (c->atomLists)
    for (int i = 0; i < c->atomLists->count; ++i) {
      const S_ALS& l = (*c->atomLists)[i];
      if (l.atom < 1 || l.atom > n || l.count > 16) return false;
      for (int k = 0; k < l.count; ++k)
        if (!soundElement(l.items[k].element)) return false;
    }
  for (int i = 0; i < n; ++i)
    if (!soundElement(c->atom(i).element())) return false;
  for (int r = 0; r < c->rgroups.size(); ++r)
    for (int k = 0; k < c->rgroups[r].size(); ++k)
      if (c->rgroups[r][k].isNull() || !sound(c->rgroups[r][k].data(), depth + 1)) return false;
  return true;
}

// Coordinates compared bit for bit: a NaN read from the text is one too.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether two reads gave the same chemicals: atoms, coordinates, bonds,
// names and comments.
bool sameChemical(const ChemicalData* a, const ChemicalData* b) {
  if (a->nAtoms() != b->nAtoms() || a->nBonds() != b->nBonds() || !(a->name == b->name) ||
      !(a->comment == b->comment))
    return false;
  for (int i = 0; i < a->nAtoms(); ++i) {
    const S_KIV_AT& x = a->atom(i);
    const S_KIV_AT& y = b->atom(i);
    if (x.element() != y.element() || x.common.charge != y.common.charge || !sameBits(x.x, y.x) || !sameBits(x.y, y.y) || !sameBits(x.z, y.z))
      return false;
  }
  for (int i = 0; i < a->nBonds(); ++i) {
    const S_BO& x = a->bond(i);
    const S_BO& y = b->bond(i);
    if (x.atomA != y.atomA || x.atomB != y.atomB || x.type != y.type) return false;
  }
  return true;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  int k = 0;
  for (const char* text : kEdgeCases) out.add("edge" + std::to_string(k++), std::string(text));
  const char* files[] = {"/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf",
                         "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf",
                         "/usr/share/RDKit/Data/NCI/first_200.props.sdf",
                         "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf",
                         "/usr/share/pymol/test/dat/ligs3d.sdf",
                         "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810_scaffold.mol"};
  for (const char* path : files) {
    std::ifstream in(path);
    std::string line, record;
    int kept = 0;
    while (std::getline(in, line) && kept < 20) {
      record += line + "\n";
      if (line.compare(0, 4, "$$$$") != 0) continue;
      out.add("sd" + std::to_string(k++), record);
      record.clear();
      ++kept;
    }
    if (!record.empty()) out.add("sd" + std::to_string(k++), record);
  }
  // Two records of many data items, names repeated within and across them
  // and apart in case only.
  std::string many;
  for (int r = 0; r < 2; r++) {
    many += "many\n  test\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
            "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n";
    for (int i = 0; i < 150; i++) {
      int n = (i * (r + 2)) % 97;
      many += std::string("> <") + (n % 3 ? "item" : "ITEM") + std::to_string(n / 2) + ">\n" + std::to_string(i) + "\n\n";
    }
    many += "$$$$\n";
  }
  out.add("sd_many_items", many);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) return 0;
  KivString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  GVector<Chemical> out;
  KivStringVector names;
  String2ChemVector(text, out, &names);
  for (int i = 0; i < out.size(); ++i)
    if (out[i].isNull() || !sound(out[i].data(), 0)) abort();
  static S_KEMB kept{KivString()};
  GVector<Chemical> again;
  KivStringVector namesAgain;
  String2ChemVector(text, again, &namesAgain, kept);
  if (again.size() != out.size() || !(namesAgain == names)) abort();
  for (int i = 0; i < out.size(); ++i)
    if (again[i].isNull() || !sameChemical(out[i].data(), again[i].data())) abort();
  return 0;
}
