// Tests of MMFF94 typing and charges through set type mmff and set charge
// mmff: small molecules by element rule against the comparison peer's
// (python3-rdkit) types and charges, the ring pretypes (five-ring
// positions, fused rings, anions, imidazolium), the effect of hydrogens on
// the oxygen rules, odd valences and missing charges, the exact formal
// charges and the sharing of formal charge between charged neighbours, the
// charge copy of tree objects, the objects a selection types, and the five
// pdb2pqr-doc ligands against the peer.
#include "engine/forcefield/energy/mmfftypes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // isVirtual
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace mmfftypes_test {

// A molecule: element symbols in order, bonds "a-b:order" (from 1), formal
// charges "atom:charge", and the peer's types and partial charges.
struct Molecule {
  const char* name;
  const char* atoms;
  const char* bonds;
  const char* charges;
  const char* types;
  const char* partial;
};

// Made with the peer from SMILES with its hydrogens added, Kekule bonds
// (tools/chem/peer_mmff.py gives the same values for a file).
const Molecule kByRule[] = {
    {"amide", "C C O N C H H H H H H H", "1-2:1 2-3:2 2-4:1 4-5:1 1-6:1 1-7:1 1-8:1 4-9:1 5-10:1 5-11:1 5-12:1", "",
     "1 3 7 10 1 5 5 5 28 5 5 5",
     "0.0610 0.5690 -0.5700 -0.7301 0.3001 0.0000 0.0000 0.0000 0.3700 0.0000 0.0000 0.0000"},
    {"enol ether", "C C O C H H H H H H", "1-2:2 2-3:1 3-4:1 1-5:1 1-6:1 2-7:1 4-8:1 4-9:1 4-10:1", "",
     "2 2 6 1 5 5 5 5 5 5",
     "-0.3000 -0.0733 -0.3567 0.2800 0.1500 0.1500 0.1500 0.0000 0.0000 0.0000"},
    {"nitro", "C N O O H H H", "1-2:1 2-3:2 2-4:1 1-5:1 1-6:1 1-7:1", "2:1 4:-1",
     "1 45 32 32 5 5 5",
     "0.2402 0.7998 -0.5200 -0.5200 0.0000 0.0000 0.0000"},
    {"N-oxide", "O N C C C C C H H H H H", "1-2:1 2-3:2 3-4:1 4-5:2 5-6:1 6-7:2 7-2:1 3-8:1 4-9:1 5-10:1 6-11:1 7-12:1", "1:-1 2:1",
     "32 69 37 37 37 37 37 5 5 5 5 5",
     "-0.7500 0.5710 -0.0605 -0.1500 -0.1500 -0.1500 -0.0605 0.1500 0.1500 0.1500 0.1500 0.1500"},
    {"imidazolium", "C N C C N C H H H H H H H", "1-2:1 2-3:1 3-4:2 4-5:1 5-6:1 6-2:2 1-7:1 1-8:1 1-9:1 3-10:1 4-11:1 5-12:1 6-13:1", "2:1",
     "1 81 78 78 81 80 5 5 5 5 5 36 5",
     "0.5140 -0.7640 0.2000 0.2000 -0.7000 0.6500 0.0000 0.0000 0.0000 0.1500 0.1500 0.4500 0.1500"},
    {"thiophene", "C C C S C H H H H", "1-2:1 2-3:2 3-4:1 4-5:1 5-1:2 1-6:1 2-7:1 3-8:1 5-9:1", "",
     "64 64 63 44 63 5 5 5 5",
     "-0.1500 -0.1500 -0.1100 -0.0800 -0.1100 0.1500 0.1500 0.1500 0.1500"},
    {"furan", "C C C O C H H H H", "1-2:1 2-3:2 3-4:1 4-5:1 5-1:2 1-6:1 2-7:1 3-8:1 5-9:1", "",
     "64 64 63 59 63 5 5 5 5",
     "-0.1500 -0.1500 -0.0100 -0.2800 -0.0100 0.1500 0.1500 0.1500 0.1500"},
    {"pyrrole", "C C C N C H H H H H", "1-2:1 2-3:2 3-4:1 4-5:1 5-1:2 1-6:1 2-7:1 3-8:1 4-9:1 5-10:1", "",
     "64 64 63 39 63 5 5 5 23 5",
     "-0.1500 -0.1500 -0.3016 0.0332 -0.3016 0.1500 0.1500 0.1500 0.2700 0.1500"},
    {"sulfonamide", "C S N O O H H H H H", "1-2:1 2-3:1 2-4:2 2-5:2 1-6:1 1-7:1 1-8:1 3-9:1 3-10:1", "",
     "1 18 43 32 32 5 5 5 28 28",
     "0.1052 1.3328 -0.9780 -0.6500 -0.6500 0.0000 0.0000 0.0000 0.4200 0.4200"},
    {"phosphate", "C O P O O O H H H", "1-2:1 2-3:1 3-4:2 3-5:1 3-6:1 1-7:1 1-8:1 1-9:1", "5:-1 6:-1",
     "1 6 25 32 32 32 5 5 5",
     "0.2800 -0.5512 1.3712 -1.0333 -1.0333 -1.0333 0.0000 0.0000 0.0000"},
    {"carboxylate", "C C O O H H H", "1-2:1 2-3:2 2-4:1 1-5:1 1-6:1 1-7:1", "4:-1",
     "1 41 32 32 5 5 5",
     "-0.1060 0.9060 -0.9000 -0.9000 0.0000 0.0000 0.0000"},
    {"guanidinium", "N C N N H H H H H H", "1-2:1 2-3:2 2-4:1 1-5:1 1-6:1 3-7:1 3-8:1 4-9:1 4-10:1", "3:1",
     "56 57 56 56 36 36 36 36 36 36",
     "-0.9667 1.2000 -0.9667 -0.9667 0.4500 0.4500 0.4500 0.4500 0.4500 0.4500"},
    {"tetrazolate", "C C N N N N H H H", "1-2:1 2-3:1 3-4:2 4-5:1 5-6:1 6-2:2 1-7:1 1-8:1 1-9:1", "5:-1",
     "1 78 76 76 76 76 5 5 5",
     "0.1680 0.5070 -0.5875 -0.2500 -0.2500 -0.5875 0.0000 0.0000 0.0000"},
    // Bonded atoms of different types that both carry formal charge: each
    // keeps (1 - M u) q0 and receives u q0 of its neighbour, once per bond.
    {"aminimide", "C N C C N S C O O H H H H H H H H H H H H", "1-2:1 2-3:1 2-4:1 2-5:1 5-6:1 6-7:1 6-8:2 6-9:2 1-10:1 1-11:1 1-12:1 3-13:1 3-14:1 3-15:1 4-16:1 4-17:1 4-18:1 7-19:1 7-20:1 7-21:1", "2:1 5:-1",
     "1 34 1 1 62 18 1 32 32 5 5 5 5 5 5 5 5 5 5 5 5",
     "0.5030 -1.1250 0.5030 0.5030 0.0759 0.7349 0.1052 -0.6500 -0.6500 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000"},
    {"indole", "C C C C N C C C C H H H H H H H", "1-2:2 2-3:1 3-4:2 4-5:1 5-6:1 6-7:2 7-8:1 8-9:2 9-1:1 8-4:1 1-10:1 2-11:1 3-12:1 5-13:1 6-14:1 7-15:1 9-16:1", "",
     "37 37 37 63 39 63 64 64 37 5 5 5 23 5 5 5",
     "-0.1500 -0.1500 -0.1500 -0.1516 0.0332 -0.3016 -0.1500 0.0000 -0.1500 0.1500 0.1500 0.1500 0.2700 0.1500 0.1500 0.1500"},
    {"naphthalene", "C C C C C C C C C C H H H H H H H H", "1-2:2 2-3:1 3-4:2 4-5:1 5-6:2 6-7:1 7-8:2 8-9:1 9-10:2 10-1:1 9-4:1 1-11:1 2-12:1 3-13:1 5-14:1 6-15:1 7-16:1 8-17:1 10-18:1", "",
     "37 37 37 37 37 37 37 37 37 37 5 5 5 5 5 5 5 5",
     "-0.1500 -0.1500 -0.1500 0.0000 -0.1500 -0.1500 -0.1500 -0.1500 0.0000 -0.1500 0.1500 0.1500 0.1500 0.1500 0.1500 0.1500 0.1500 0.1500"},
    {"cyclopentadiene", "C C C C C H H H H H H", "1-2:2 2-3:1 3-4:2 4-5:1 5-1:1 1-6:1 2-7:1 3-8:1 4-9:1 5-10:1 5-11:1", "",
     "2 2 2 2 1 5 5 5 5 5 5",
     "-0.2882 -0.1500 -0.1500 -0.2882 0.2764 0.1500 0.1500 0.1500 0.1500 0.0000 0.0000"},
    {"triazolate", "C N C N N H H", "1-2:1 2-3:2 3-4:1 4-5:1 5-1:2 1-6:1 3-7:1", "4:-1",
     "78 76 78 76 76 5 5",
     "0.4833 -0.9667 0.4833 -0.6500 -0.6500 0.1500 0.1500"},
    {"imidazole", "C C N C N H H H H", "1-2:2 2-3:1 3-4:2 4-5:1 5-1:1 1-6:1 2-7:1 4-8:1 5-9:1", "",
     "63 64 66 63 39 5 5 5 23",
     "-0.3016 0.0772 -0.5653 0.0365 0.0332 0.1500 0.1500 0.1500 0.2700"},
    {"amidinium", "C C N N H H H H H H H", "1-2:1 2-3:2 2-4:1 1-5:1 1-6:1 1-7:1 3-8:1 3-9:1 4-10:1 4-11:1", "3:1",
     "1 57 55 55 5 5 5 36 36 36 36",
     "0.1050 0.6038 -0.7544 -0.7544 0.0000 0.0000 0.0000 0.4500 0.4500 0.4500 0.4500"},
    {"pyridinium", "C C C N C C H H H H H H", "1-2:2 2-3:1 3-4:2 4-5:1 5-6:2 6-1:1 1-7:1 2-8:1 3-9:1 4-10:1 5-11:1 6-12:1", "4:1",
     "37 37 37 58 37 37 5 5 5 36 5 5",
     "-0.1500 -0.1500 0.2110 -0.1790 0.2110 -0.1500 0.1500 0.1500 0.1500 0.4570 0.1500 0.1500"},
    {"oxazole", "C C O C N H H H", "1-2:2 2-3:1 3-4:1 4-5:2 5-1:1 1-6:1 2-7:1 4-8:1", "",
     "64 63 59 63 66 5 5 5",
     "0.0772 -0.0100 -0.2800 0.3281 -0.5653 0.1500 0.1500 0.1500"},
    {"isonitrile", "C N C H H H", "1-2:1 2-3:3 1-4:1 1-5:1 1-6:1", "2:1 3:-1",
     "1 61 60 5 5 5",
     "0.2657 0.1043 -0.3700 0.0000 0.0000 0.0000"},
    {"sulfonate", "C S O O O H H H", "1-2:1 2-3:2 2-4:2 2-5:1 1-6:1 1-7:1 1-8:1", "5:-1",
     "1 18 32 32 32 5 5 5",
     "0.1052 1.3448 -0.8167 -0.8167 -0.8167 0.0000 0.0000 0.0000"},
    {"thioamide", "C C S N H H H H H", "1-2:1 2-3:2 2-4:1 1-5:1 1-6:1 1-7:1 4-8:1 4-9:1", "",
     "1 3 16 10 5 5 5 28 28",
     "0.0610 0.3790 -0.3800 -0.8000 0.0000 0.0000 0.0000 0.3700 0.3700"},
    {"enamine", "C C N C C H H H H H H H H H", "1-2:2 2-3:1 3-4:1 3-5:1 1-6:1 1-7:1 2-8:1 4-9:1 4-10:1 4-11:1 5-12:1 5-13:1 5-14:1", "",
     "2 2 40 1 1 5 5 5 5 5 5 5 5 5",
     "-0.3000 -0.0500 -0.8382 0.3691 0.3691 0.1500 0.1500 0.1500 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000"},
    {"ketone", "C C C O H H H H H H", "1-2:1 2-3:1 2-4:2 1-5:1 1-6:1 1-7:1 3-8:1 3-9:1 3-10:1", "",
     "1 3 1 7 5 5 5 5 5 5",
     "0.0610 0.4480 0.0610 -0.5700 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000"},
    {"aldehyde", "C C O H H H H", "1-2:1 2-3:2 1-4:1 1-5:1 1-6:1 2-7:1", "",
     "1 3 7 5 5 5 5",
     "0.0610 0.4490 -0.5700 0.0000 0.0000 0.0000 0.0600"},
    {"acid", "C C O O H H H H", "1-2:1 2-3:2 2-4:1 1-5:1 1-6:1 1-7:1 4-8:1", "",
     "1 3 7 6 5 5 5 24",
     "0.0610 0.6590 -0.5700 -0.6500 0.0000 0.0000 0.0000 0.5000"},
    {"chloride", "C Cl H H H", "1-2:1 1-3:1 1-4:1 1-5:1", "",
     "1 12 5 5 5",
     "0.2900 -0.2900 0.0000 0.0000 0.0000"},
    {"benzamidinium", "N C N C C C C C C H H H H H H H H H", "1-2:1 2-3:2 2-4:1 4-5:2 5-6:1 6-7:2 7-8:1 8-9:2 9-4:1 1-10:1 1-11:1 3-12:1 3-13:1 5-14:1 6-15:1 7-16:1 8-17:1 9-18:1", "3:1",
     "55 57 55 37 37 37 37 37 37 36 36 36 36 5 5 5 5 5",
     "-0.7544 0.7308 -0.7544 -0.0220 -0.1500 -0.1500 -0.1500 -0.1500 -0.1500 0.4500 0.4500 0.4500 0.4500 0.1500 0.1500 0.1500 0.1500 0.1500"},
    {"aminopyridine", "N C C C C C N H H H H H H", "1-2:1 2-3:2 3-4:1 4-5:2 5-6:1 6-7:2 7-2:1 1-8:1 1-9:1 3-10:1 4-11:1 5-12:1 6-13:1", "",
     "40 37 37 37 37 37 38 28 28 5 5 5 5",
     "-0.9000 0.4100 -0.1500 -0.1500 -0.1500 0.1600 -0.6200 0.4000 0.4000 0.1500 0.1500 0.1500 0.1500"},
    {"pyrrolide", "C C C N C H H H H", "1-2:1 2-3:2 3-4:1 4-5:1 5-1:2 1-6:1 2-7:1 3-8:1 5-9:1", "4:-1",
     "78 78 78 76 78 5 5 5 5",
     "-0.1500 -0.1500 0.0000 -1.3000 0.0000 0.1500 0.1500 0.1500 0.1500"},
    {"thiolate", "C S H H H", "1-2:1 1-3:1 1-4:1 1-5:1", "2:-1",
     "1 72 5 5 5",
     "0.0500 -1.0500 0.0000 0.0000 0.0000"},
    {"water", "O H H", "1-2:1 1-3:1", "",
     "70 31 31",
     "-0.8600 0.4300 0.4300"},
    {"pyridine", "C C C N C C H H H H H", "1-2:2 2-3:1 3-4:2 4-5:1 5-6:2 6-1:1 1-7:1 2-8:1 3-9:1 5-10:1 6-11:1", "",
     "37 37 37 38 37 37 5 5 5 5 5",
     "-0.1500 -0.1500 0.1600 -0.6200 0.1600 -0.1500 0.1500 0.1500 0.1500 0.1500 0.1500"},
    {"ammonium", "C N H H H H H H", "1-2:1 1-3:1 1-4:1 1-5:1 2-6:1 2-7:1 2-8:1", "2:1",
     "1 34 5 5 5 36 36 36",
     "0.5030 -0.8530 0.0000 0.0000 0.0000 0.4500 0.4500 0.4500"},
    {"phenol", "O C C C C C C H H H H H H", "1-2:1 2-3:2 3-4:1 4-5:2 5-6:1 6-7:2 7-2:1 1-8:1 3-9:1 4-10:1 5-11:1 6-12:1 7-13:1", "",
     "6 37 37 37 37 37 37 29 5 5 5 5 5",
     "-0.5325 0.0825 -0.1500 -0.1500 -0.1500 -0.1500 -0.1500 0.4500 0.1500 0.1500 0.1500 0.1500 0.1500"},
    {"ester", "C O C C O H H H H H H", "1-2:1 2-3:1 3-4:1 3-5:2 1-6:1 1-7:1 1-8:1 4-9:1 4-10:1 4-11:1", "",
     "1 6 3 1 7 5 5 5 5 5 5",
     "0.2800 -0.4300 0.6590 0.0610 -0.5700 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000"},
    {"thiol", "C S H H H H", "1-2:1 1-3:1 1-4:1 1-5:1 2-6:1", "",
     "1 15 5 5 5 71",
     "0.2300 -0.4100 0.0000 0.0000 0.0000 0.1800"},
    {"nitrile", "C C N H H H", "1-2:1 2-3:3 1-4:1 1-5:1 1-6:1", "",
     "1 4 42 5 5 5",
     "0.2000 0.3571 -0.5571 0.0000 0.0000 0.0000"},
    {"sulfoxide", "C S C O H H H H H H", "1-2:1 2-3:1 2-4:2 1-5:1 1-6:1 1-7:1 3-8:1 3-9:1 3-10:1", "",
     "1 17 1 7 5 5 5 5 5 5",
     "0.1935 0.1130 0.1935 -0.5000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000"},
};

std::vector<std::string> words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The molecule as a MOL2 record; atom names are the element and number.
std::string mol2(const Molecule& m) {
  std::vector<std::string> el = words(m.atoms), bonds = words(m.bonds);
  std::string s = "@<TRIPOS>MOLECULE\nT\n" + std::to_string(el.size()) + " " + std::to_string(bonds.size()) +
                  " 1 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n";
  char line[160];
  for (size_t i = 0; i < el.size(); i++) {
    std::string type = el[i] == "H" ? "H" : el[i] + ".3";
    std::snprintf(line, sizeof line, "%4d %s%d %8.3f 0.000 0.000 %s 1 LIG 0.0\n", int(i + 1), el[i].c_str(),
                  int(i + 1), 1.5 * double(i), type.c_str());
    s += line;
  }
  s += "@<TRIPOS>BOND\n";
  for (size_t i = 0; i < bonds.size(); i++) {
    int a = 0, b = 0, o = 0;
    std::sscanf(bonds[i].c_str(), "%d-%d:%d", &a, &b, &o);
    std::snprintf(line, sizeof line, "%4d %d %d %d\n", int(i + 1), a, b, o);
    s += line;
  }
  return s;
}

std::vector<S_AT*> atomsOf(S_OB* ob) {
  std::vector<S_AT*> out;
  for (S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) out.push_back(a);
  return out;
}

int typeOf(const S_AT* a) { return a->code ? a->code->mmffType : 0; }

class MmffTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  // Reads the molecule into a new current object with its formal charges
  // (the record cannot hold them) and returns its atoms in record order.
  std::vector<S_AT*> load(const Molecule& m) {
    testshell::writeFile(home + "/m.mol2", mol2(m));
    run(("read mol2 \"" + home + "/m.mol2\"\n").c_str());
    std::vector<S_AT*> atoms = atomsOf(sh->cuob);
    EXPECT_EQ(atoms.size(), words(m.atoms).size()) << m.name << reported;
    for (S_AT* a : atoms) a->fcharge12 = 0;
    for (const std::string& c : words(m.charges)) {
      int i = 0, q = 0;
      std::sscanf(c.c_str(), "%d:%d", &i, &q);
      if (i >= 1 && size_t(i) <= atoms.size()) atoms[size_t(i - 1)]->fcharge12 = static_cast<signed char>(12 * q);
    }
    return atoms;
  }
  std::string typesOf(const std::vector<S_AT*>& atoms) {
    std::string s;
    for (const S_AT* a : atoms) s += (s.empty() ? "" : " ") + std::to_string(typeOf(a));
    return s;
  }
};

TEST_F(MmffTest, SmallMoleculesByElementRule) {
  for (const Molecule& m : kByRule) {
    SCOPED_TRACE(m.name);
    std::vector<S_AT*> atoms = load(m);
    if (atoms.size() != words(m.atoms).size()) continue;
    run("set type mmff charge\n");
    EXPECT_EQ(typesOf(atoms), m.types) << reported;
    std::vector<std::string> q = words(m.partial);
    double total = 0, want = 0;
    for (size_t i = 0; i < atoms.size() && i < q.size(); i++) {
      EXPECT_NEAR(atoms[i]->charge, std::stod(q[i]), 0.0015) << "atom " << atoms[i]->name;
      total += atoms[i]->charge;
      want += std::stod(q[i]);
    }
    EXPECT_NEAR(total, want, 1e-3);
    // Sharing and increments move charge between atoms: the sum stays the
    // net formal charge.
    int net = 0;
    for (const std::string& c : words(m.charges)) net += std::stoi(c.substr(c.find(':') + 1));
    EXPECT_NEAR(total, net, 1e-4);
  }
}

const Molecule& named(const char* name) {
  for (const Molecule& m : kByRule)
    if (std::string(m.name) == name) return m;
  ADD_FAILURE() << name;
  return kByRule[0];
}

unsigned codeOf(const S_AT* a, const S_AT* b) {
  for (int k = 0; a->nb && a->nb[k]; k++)
    if (a->nb[k] == b) return (a->bondCodes >> (4 * k)) & 15u;
  return 99;
}

// What typing leaves besides the types: formal charges of charged rings and
// groups (twelfths), bond codes (aromatic bit, amidinium bonds made single)
// and the information line of the imidazolium conversion.
TEST_F(MmffTest, ChargedRingsAndGroups) {
  struct Case {
    const char* molecule;
    const char* fchg;   // twelfths of the heavy atoms after typing
    const char* bonds;  // "a-b:code" after typing
    const char* line;   // printed besides the summary, "" none
  };
  const Case cases[] = {
      {"imidazolium", "0 6 0 0 6 0", "2-3:5 3-4:6 5-6:5 6-2:6", " Info> ring n2,c3,c4,n5,c6 converted to imidazolium\n"},
      {"triazolate", "0 -4 0 -4 -4", "1-2:5 2-3:6 3-4:5", ""},
      {"tetrazolate", "0 0 -3 -3 -3 -3", "2-3:5 3-4:6", ""},
      {"guanidinium", "4 0 4 4", "1-2:1 2-3:2", ""},
      {"amidinium", "0 0 6 6", "2-3:1 2-4:1", ""},
      {"cyclopentadiene", "0 0 0 0 0", "1-2:2 2-3:1 5-1:1", ""},
      {"naphthalene", "0 0 0 0 0 0 0 0 0 0", "1-2:6 2-3:5 9-4:5", ""},
      {"benzamidinium", "6 0 6", "2-3:1 2-1:1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.molecule);
    std::vector<S_AT*> atoms = load(named(c.molecule));
    run("set type mmff\n");
    std::string fchg;
    std::vector<std::string> want = words(c.fchg);
    for (size_t i = 0; i < want.size() && i < atoms.size(); i++)
      fchg += (i ? " " : "") + std::to_string(atoms[i]->fcharge12);
    EXPECT_EQ(fchg, c.fchg);
    for (const std::string& b : words(c.bonds)) {
      int x = 0, y = 0, code = 0;
      std::sscanf(b.c_str(), "%d-%d:%d", &x, &y, &code);
      EXPECT_EQ(codeOf(atoms[size_t(x - 1)], atoms[size_t(y - 1)]), unsigned(code)) << b;
      EXPECT_EQ(codeOf(atoms[size_t(y - 1)], atoms[size_t(x - 1)]), unsigned(code)) << b;
    }
    std::string summary = " Info> MMFF types for " + std::to_string(atoms.size()) + " atoms";
    EXPECT_EQ(printed.find(c.line), 0u) << printed;
    EXPECT_NE(printed.find(summary), std::string::npos) << printed;
  }
}

// Whether the object has hydrogens changes the rules of a lone oxygen: a
// heavy-atom-only acid is typed as the carboxylate, quietly; once one
// hydrogen exists, a lone singly bonded oxygen is taken as charged with
// warning [19]. Typed again with all its hydrogens the acid is an acid.
TEST_F(MmffTest, HydrogensChangeTheOxygenRules) {
  struct Case {
    Molecule m;
    const char* types;
    bool warned;
  };
  const Case cases[] = {
      {{"acid without hydrogens", "C C O O", "1-2:1 2-3:2 2-4:1", "", "", ""}, "1 41 32 32", false},
      {{"ethanol without hydrogens", "C C O", "1-2:1 2-3:1", "", "", ""}, "1 1 35", false},
      {{"ethanol, hydroxyl hydrogen missing", "C C O H", "1-2:1 2-3:1 1-4:1", "", "", ""}, "1 1 35 5", true},
      {named("acid"), named("acid").types, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m.name);
    std::vector<S_AT*> atoms = load(c.m);
    run("set type mmff charge\n");
    EXPECT_EQ(typesOf(atoms), c.types);
    EXPECT_EQ(reported.find(" Warning> [19] atom ") != std::string::npos, c.warned) << reported;
  }
}

// Odd valences keep typing going: no type gives warning [20] and the atom
// keeps its code; a hydrogen with two heavy neighbours reports [638].
TEST_F(MmffTest, OddValences) {
  struct Case {
    Molecule m;
    const char* types;  // "-" for an atom whose code must stay as read
    const char* reported;
  };
  const Case cases[] = {
      {{"five-bonded carbon", "C C C C C C", "1-2:1 1-3:1 1-4:1 1-5:1 1-6:1", "", "", ""}, "1 1 1 1 1 1", nullptr},
      {{"two-bonded boron", "C B C", "1-2:1 2-3:1", "", "", ""}, "1 - 1",
       " Warning> [20] no MMFF type found for atom "},
      {{"bridging hydrogen", "C H C", "1-2:1 2-3:1", "", "", ""}, "1 5 1", "[638] more than 1 bond in hydrogen"},
      {{"five-bonded nitrogen", "N C C C C C", "1-2:1 1-3:1 1-4:1 1-5:1 1-6:1", "", "", ""}, "8 1 1 1 1 1",
       nullptr},
      {{"lone atoms", "C N O S P", "", "", "", ""}, "1 8 6 15 25", nullptr},
      {{"charged hydrogen", "C H H H H", "1-2:1 1-3:1 1-4:1 1-5:1", "2:1", "", ""}, "1 5 5 5 5",
       " Warning> [23] formal charges are probably screwed in a_"},
      {{"nitrogen with two single bonds", "C N C", "1-2:1 2-3:1", "", "", ""}, "1 62 1",
       " Warning> [18] atom "},
      // Charges the record left out: the rules assume them and say so.
      {{"pyrrolide, uncharged", named("pyrrolide").atoms, named("pyrrolide").bonds, "", "", ""},
       named("pyrrolide").types, " Warning> [22] atom "},
      {{"N-oxide, oxygen uncharged", named("N-oxide").atoms, named("N-oxide").bonds, "2:1", "", ""},
       named("N-oxide").types, " Warning> [21] atom "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m.name);
    std::vector<S_AT*> atoms = load(c.m);
    std::vector<const S_ATCD*> before;
    for (const S_AT* a : atoms) before.push_back(a->code);
    run("set type mmff charge\n");
    std::vector<std::string> want = words(c.types);
    ASSERT_EQ(want.size(), atoms.size());
    for (size_t i = 0; i < atoms.size(); i++) {
      if (want[i] == "-") {
        EXPECT_EQ(atoms[i]->code, before[i]) << atoms[i]->name;
      } else {
        EXPECT_EQ(std::to_string(typeOf(atoms[i])), want[i]) << atoms[i]->name;
      }
    }
    if (c.reported) {
      EXPECT_NE(reported.find(c.reported), std::string::npos) << reported;
    }
  }
}

// The formal charges of terminal oxygens held exactly (thirds, halves), read
// back through Charge(as mmff); set charge mmff alone recharges typed atoms.
TEST_F(MmffTest, FormalChargesAndSetChargeMmff) {
  struct Case {
    const char* molecule;
    const char* mmff;  // Charge(a_//* mmff), as printed
  };
  const Case cases[] = {
      {"carboxylate", "0. 0. -0.5 -0.5 0. 0. 0. \n"},
      {"phosphate", "0. 0. 0. -0.666667 -0.666667 -0.666667 0. 0. 0. \n"},
      {"sulfonate", "0. 0. -0.333333 -0.333333 -0.333333 0. 0. 0. \n"},
      {"isonitrile", "0. 0. 0. 0. 0. 0. \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.molecule);
    std::vector<S_AT*> atoms = load(named(c.molecule));
    run("set type mmff\nprint Charge(a_//* mmff)\n");
    EXPECT_NE(printed.find(c.mmff), std::string::npos) << printed;
    for (S_AT* a : atoms) a->charge = 7;
    run("set charge mmff a_//*\n");
    std::vector<std::string> q = words(named(c.molecule).partial);
    for (size_t i = 0; i < atoms.size(); i++) EXPECT_NEAR(atoms[i]->charge, std::stod(q[i]), 0.0015);
  }
  // The isonitrile pair ends with no formal charge on either atom.
  std::vector<S_AT*> atoms = load(named("isonitrile"));
  run("set type mmff charge\n");
  EXPECT_EQ(atoms[1]->fcharge12, 0);
  EXPECT_EQ(atoms[2]->fcharge12, 0);
}

// Mostly untyped atoms: warning [29], and the typed ones are still charged.
TEST_F(MmffTest, MostlyUntypedObjectWarns) {
  std::vector<S_AT*> atoms = load(named("water"));
  run("set type mmff\n");
  atoms[1]->code = nullptr;
  atoms[2]->code = nullptr;
  run("set charge mmff\n");
  EXPECT_NE(reported.find(" Warning> [29] 66.7% of selected atoms in a_"), std::string::npos) << reported;
  EXPECT_NEAR(atoms[0]->charge, 0.0, 1e-6);  // a lone oxygen of type 70: no formal charge, no bonds typed
  EXPECT_EQ(typeOf(atoms[0]), 70);
}


// The peer's script, found from this source file's place in the tree.
std::string peerScript() {
  std::string here = __FILE__;
  size_t at = here.rfind("tests/engine/");
  return (at == std::string::npos ? std::string() : here.substr(0, at)) + "tools/chem/peer_mmff.py";
}

struct PeerAtom {
  int type = 0;
  double charge = 0;
};

// The peer's types and charges of the file's first record.
std::vector<PeerAtom> peerOf(const std::string& path) {
  std::vector<PeerAtom> out;
  std::string command = "/usr/bin/python3 '" + peerScript() + "' '" + path + "' mol2";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char line[256];
  while (std::fgets(line, sizeof line, p)) {
    int record = 0, atom = 0, type = 0;
    char symbol[8];
    double q = 0;
    if (std::sscanf(line, "%d %d %7s %d %lf", &record, &atom, symbol, &type, &q) == 5 && record == 1)
      out.push_back({type, q});
  }
  EXPECT_EQ(pclose(p), 0) << command << ": install python3-rdkit";
  return out;
}

// The five ligands of pdb2pqr-doc against the peer: types and charges of
// every atom, with the atoms this typing decides otherwise by name. In
// LIG_1XL5 c23 is a three-coordinate carbon with three single bonds and no
// hydrogen (the record lacks one): the carbon rule without a multiple bond
// gives 3 unless all neighbours are carbons; its hydroxyl hydrogen h20 then
// follows the carbonyl-like carbon (24), and the charges around it differ.
TEST_F(MmffTest, LigandsAgreeWithThePeer) {
  const char* dir = "/usr/share/doc/pdb2pqr/examples/ligands/";
  const char* files[] = {"LIG_1ABF", "LIG_1HPV", "LIG_1HPX", "LIG_1QBS", "LIG_1XL5"};
  std::string typeDiffs, chargeDiffs;
  int atomsSeen = 0;
  for (const char* f : files) {
    std::string path = std::string(dir) + f + ".mol2";
    ASSERT_EQ(access(path.c_str(), R_OK), 0) << path << " is missing: install pdb2pqr-doc";
    run(("delete a_*\nread mol2 \"" + path + "\"\nset type mmff a_1. charge\n").c_str());
    if (std::string(f) == "LIG_1HPV") {
      EXPECT_NE(printed.find(" Info> MMFF types for 70 atoms (incl. 35 hydrogens) and charges set\n"),
                std::string::npos)
          << printed;
    }
    std::vector<S_AT*> atoms = atomsOf(sh->cuob);
    std::vector<PeerAtom> peer = peerOf(path);
    ASSERT_EQ(peer.size(), atoms.size()) << f;
    for (size_t i = 0; i < atoms.size(); i++) {
      atomsSeen++;
      std::string who = std::string(f) + ":" + atoms[i]->name;
      if (typeOf(atoms[i]) != peer[i].type)
        typeDiffs += who + " " + std::to_string(peer[i].type) + ">" + std::to_string(typeOf(atoms[i])) + " ";
      if (std::fabs(atoms[i]->charge - peer[i].charge) > 0.01) chargeDiffs += who + " ";
    }
  }
  EXPECT_EQ(atomsSeen, 336);
  EXPECT_EQ(typeDiffs, "LIG_1XL5:c23 2>3 LIG_1XL5:h20 21>24 ");
  EXPECT_EQ(chargeDiffs, "LIG_1XL5:c14 LIG_1XL5:c23 LIG_1XL5:o38 LIG_1XL5:c24 LIG_1XL5:h20 ");
}


// In an object with an internal-coordinate tree the formal charges are held
// as floats and the partial charges are copied into the atoms' tree
// records; the charges equal those of the Cartesian object.
TEST_F(MmffTest, TreeObjectsKeepTheirCopy) {
  std::vector<S_AT*> atoms = load(named("phosphate"));
  run("set type mmff charge\n");
  std::vector<float> cartesian;
  for (const S_AT* a : atoms) cartesian.push_back(a->charge);
  std::vector<S_VK> records(atoms.size());
  for (size_t i = 0; i < atoms.size(); i++) {
    std::memset(static_cast<void*>(&records[i]), 0, sizeof(S_VK));
    atoms[i]->vk = &records[i];
  }
  S_OB* ob = sh->cuob;
  const int type = ob->type;
  ob->type = 0;
  run("set charge mmff\n");
  for (size_t i = 0; i < atoms.size(); i++) {
    EXPECT_NEAR(atoms[i]->charge, cartesian[i], 1e-6) << atoms[i]->name;
    EXPECT_EQ(records[i].chargeCopy, atoms[i]->charge) << atoms[i]->name;
  }
  ob->type = type;
  for (S_AT* a : atoms) a->vk = nullptr;
}


// Which objects set type mmff types: those of the selection's slot, or the
// current object alone; the summary counts every typed atom.
TEST_F(MmffTest, ObjectsOfTheSelection) {
  load(named("water"));
  load(named("ammonium"));
  struct Case {
    const char* command;
    const char* printed;
  };
  const Case cases[] = {
      {"set type mmff a_*. charge\n", " Info> MMFF types for 11 atoms (incl. 8 hydrogens) and charges set\n"},
      {"set type mmff\n", " Info> MMFF types for 8 atoms (incl. 6 hydrogens)  set\n"},
      {"set type mmff a_1.\n", " Info> MMFF types for 3 atoms (incl. 2 hydrogens)  set\n"},
  };
  for (const Case& c : cases) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      for (S_AT* a : atomsOf(ob)) a->code = nullptr;
    run(c.command);
    EXPECT_EQ(printed, c.printed) << c.command << reported;
  }
  // The water object was typed last, alone.
  EXPECT_EQ(typeOf(atomsOf(sh->firstObject)[0]), 70);
  EXPECT_EQ(typeOf(atomsOf(sh->lastObject)[1]), 0);
}

// ---- records of the validation suite, one per fault of the typing

std::string suiteFile(const char* name) {
  return testsource::sourceDir() + "/tests/data/forcefield/mmff94-suite/" + name;
}

// The tab-separated line of a suite file that starts with the record name.
std::vector<std::string> suiteLine(const char* file, const std::string& name) {
  std::ifstream in(suiteFile(file));
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, name.size() + 1, name + "\t")) continue;
    std::vector<std::string> fields;
    std::istringstream f(line);
    for (std::string x; std::getline(f, x, '\t');) fields.push_back(x);
    return fields;
  }
  return {};
}

std::vector<int> numbers(const std::string& list) {
  std::vector<int> out;
  std::istringstream in(list);
  for (std::string x; std::getline(in, x, ',');) out.push_back(std::stoi(x));
  return out;
}

// The MOL2 record of that name (Open Babel's writing of the suite's SD
// record: aromatic bonds "ar", amide bonds "am", no formal charges).
std::string suiteRecord(const std::string& name) {
  std::ifstream in(suiteFile("suite.mol2"));
  std::string text, line;
  bool on = false;
  while (std::getline(in, line)) {
    if (line == "@<TRIPOS>MOLECULE") {
      if (on) break;
      std::string title;
      std::getline(in, title);
      on = title == name;
      if (on) text = line + "\n" + title + "\n";
      continue;
    }
    if (on) text += line + "\n";
  }
  return text;
}

// Every atom's type against the suite's reference (0 there: any), typed
// by the route and then once more: a second typing must not change a type
// (the typing shares charges and changes bond codes it reads again).
// MOL2 records come with "ar" and "am" bonds and no charges; SMILES texts
// (the peer's, with their written charges) are built and their heavy
// atoms compared through the atom map.
TEST_F(MmffTest, SuiteRecordsOfEachFault) {
  struct Case {
    const char* name;
    bool smiles;
    const char* fault;
  };
  const Case cases[] = {
      {"AN12A", false, "an anionic nitrogen of two single bonds in a chain (62, not the ring anion's 76)"},
      {"DEKRUG", false, "an imide anion in a non-aromatic five-ring, amide bonds am"},
      {"FIZGEA", false, "a divalent nitrogen between a sulfonyl group and a double bond to sulfur (43)"},
      {"SURDOX02", false, "a sulfur doubly bonded to carbon with two oxides (18, not 17)"},
      {"CUDREY", false, "an aminothiazolium read from ar bonds without its charge, typed twice"},
      {"FITTIL", false, "a purinium: the N-methyl nitrogen is the cation, the ring NH stays pyrrole-like"},
      {"VIPXAT", false, "a fused amidinium: the NH nitrogen is the cation, not the bridgehead"},
      {"FUPJUV", false, "a triazole N-oxide from ar bonds: the N-oxide takes the ring double bond, no imidazolium"},
      {"GEYWOW", false, "a quinoxaline di-N-oxide from ar bonds, amide bond am"},
      {"KEPKIZ", false, "a furoxan N-oxide fused to a tetrazole"},
      {"CUDREY", true, "the aminothiazolium built and typed again"},
      {"DEFPUZ", true, "a diaminothiadiazolium: the amino carbon of the cation's double ring bond"},
      {"FOVRAJ", true, "an imidazolium fused at a bridgehead nitrogen to a non-aromatic six-ring"},
      {"GAVKOD", true, "an aminofuroxan: the N-oxide's oxygen is the terminal one, not the ring's"},
      {"JILWUW", true, "an indazolide anion typed again"},
      {"SOJNEK", true, "a ring bond written c/c beside a double bond's stereo mark stays aromatic"},
      {"VIMHII", true, "perchlorate oxygens with written charges (32)"},
  };
  setLogical("l_info", 0);
  setLogical("l_warn", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.smiles ? " SMILES: " : " MOL2: ") + c.fault);
    const std::vector<std::string> ref = suiteLine("MMFF94_reference.tsv", c.name);
    ASSERT_GE(ref.size(), 10u) << "the suite's reference does not read";
    const std::vector<int> want = numbers(ref[9]);
    std::vector<int> map;  // record atom (from 0) of each compared atom
    if (c.smiles) {
      const std::vector<std::string> smi = suiteLine("suite.smi", c.name);
      ASSERT_EQ(smi.size(), 3u);
      run(("build smiles \"" + smi[1] + "\" name=\"s\"\n").c_str());
      for (int k : numbers(smi[2])) map.push_back(k - 1);
    } else {
      const std::string text = suiteRecord(c.name);
      ASSERT_FALSE(text.empty());
      testshell::writeFile(home + "/record.mol2", text);
      run(("read mol2 \"" + home + "/record.mol2\" name=\"s\"\nset type mmff\n").c_str());
      for (size_t k = 0; k < want.size(); k++) map.push_back(static_cast<int>(k));
    }
    for (int pass = 0; pass < 2; pass++) {
      std::vector<S_AT*> atoms;
      for (S_AT* a : atomsOf(sh->cuob))
        if (a->code && !isVirtual(a) && !(c.smiles && a->name[0] == 'h')) atoms.push_back(a);
      ASSERT_EQ(atoms.size(), map.size()) << reported;
      std::string ours, theirs;
      for (size_t k = 0; k < atoms.size(); k++) {
        const int t = want[size_t(map[k])];
        ours += " " + std::to_string(t ? typeOf(atoms[k]) : 0);
        theirs += " " + std::to_string(t);
      }
      EXPECT_EQ(ours, theirs) << (pass ? "typed again" : "typed once");
      run("set type mmff\n");
    }
    run("delete a_s.\n");
  }
}

}  // namespace mmfftypes_test
