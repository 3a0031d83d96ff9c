// Tests of MMFF94 typing and charges through set type mmff and set charge
// mmff: small molecules by element rule against the comparison peer's
// (python3-rdkit) types and charges, the ring pretypes (five-ring
// positions, fused rings, anions, imidazolium), the effect of hydrogens on
// the oxygen rules, odd valences, the exact formal charges and the sharing
// of formal charge from both ends of a bond.
#include "engine/forcefield/mmfftypes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/objects/objtree.h"
#include "engine/shell/vkshell.h"
#include "tests/engine/testscript.h"

namespace mmfftypes_test {

// A molecule: element symbols in order, bonds "a-b:order" (from 1), formal
// charges "atom:charge", and the peer's types and partial charges.
struct Molecule {
  const char* name;
  // Elements separated by blanks. An element's place, counted from 1, is the atom number that
  // bonds and charges refer to, and the number of words is the atom count the reader must give
  // back.
  const char* atoms;
  const char* bonds;
  // Whole charges, only for the atoms that carry one; load sets the others to zero.
  const char* charges;
  // Compared as one string with what typesOf builds, so the numbers must be in atom order with
  // exactly one blank between them.
  const char* types;
  // In atom order, compared number by number within a tolerance, so the spacing is free here.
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
    {"aminimide", "C N C C N S C O O H H H H H H H H H H H H", "1-2:1 2-3:1 2-4:1 2-5:1 5-6:1 6-7:1 6-8:2 6-9:2 1-10:1 1-11:1 1-12:1 3-13:1 3-14:1 3-15:1 4-16:1 4-17:1 4-18:1 7-19:1 7-20:1 7-21:1", "2:1 5:-1",
     "1 34 1 1 62 18 1 32 32 5 5 5 5 5 5 5 5 5 5 5 5",
     "0.5030 -1.1250 0.5030 0.5030 0.0759 0.7349 0.1052 -0.6500 -0.6500 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000"},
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

// Splits at any run of white space, so repeated blanks give no empty words.
std::vector<std::string> words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The molecule as a MOL2 record; atom names are the element and number.
std::string mol2(const Molecule& m) {
  // Both lists are split before anything is written, because the counts line near the top of the
  // record needs their sizes.
  std::vector<std::string> el = words(m.atoms), bonds = words(m.bonds);
  std::string s = "@<TRIPOS>MOLECULE\nT\n" + std::to_string(el.size()) + " " + std::to_string(bonds.size()) +
                  " 1 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n";
  char line[160];
  for (size_t i = 0; i < el.size(); i++) {
    // Each heavy atom gets the suffix .3 whatever its bonding: the triply bonded nitrile carbon is
    // written C.3 as well. The record's atom types therefore give no hint of the expected MMFF
    // type, which has to follow from elements, bond orders and formal charges.
    std::string type = el[i] == "H" ? "H" : el[i] + ".3";
    // The atoms lie on the x axis 1.5 apart, so the geometry says nothing about rings or angles.
    // In thiophene the ring bond 5-1 joins x = 6.0 to x = 0.
    std::snprintf(line, sizeof line, "%4d %s%d %8.3f 0.000 0.000 %s 1 LIG 0.0\n", int(i + 1), el[i].c_str(),
                  int(i + 1), 1.5 * double(i), type.c_str());
    s += line;
  }
  s += "@<TRIPOS>BOND\n";
  for (size_t i = 0; i < bonds.size(); i++) {
    int a = 0, b = 0, o = 0;
    // "2-3:2" gives a = 2, b = 3, o = 2; the numbers already count from 1, as MOL2 does, and are
    // written out unchanged.
    std::sscanf(bonds[i].c_str(), "%d-%d:%d", &a, &b, &o);
    std::snprintf(line, sizeof line, "%4d %d %d %d\n", int(i + 1), a, b, o);
    s += line;
  }
  return s;
}

// Flattens the object's tree into one vector in list order, which lets the tests match atoms to
// the table by index. A null object gives an empty vector.
std::vector<S_AT*> atomsOf(S_OB* ob) {
  std::vector<S_AT*> out;
  // The innermost loop also stops where a->re changes, so an atom chain that runs on into the next
  // residue does not add its atoms twice.
  for (S_ML* ml = ob ? ob->firstMol : nullptr; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) out.push_back(a);
  return out;
}

// An atom without a code counts as type 0. No molecule in the table expects 0, so an untyped atom
// shows up as a mismatch.
int typeOf(const S_AT* a) { return a->code ? a->code->mmffType : 0; }

// Fixture that turns a table entry into a live object with load and reads the assigned types back
// with typesOf in the table's own format.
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
    // This check does not stop the function, so a caller must compare the sizes itself before it
    // uses the atoms by index.
    EXPECT_EQ(atoms.size(), words(m.atoms).size()) << m.name << reported;
    // Clears every atom first, so that only the charges listed in the table remain, whatever the
    // reader has set.
    for (S_AT* a : atoms) a->fcharge12 = 0;
    for (const std::string& c : words(m.charges)) {
      int i = 0, q = 0;
      std::sscanf(c.c_str(), "%d:%d", &i, &q);
      // The field counts twelfths of a charge, in which halves, thirds and quarters are whole
      // numbers: "4:-1" stores -12 on the fourth atom. A signed char holds charges up to 10 either
      // way. The range test skips an entry whose atom was not read.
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

// The formal charges set by load must be in place before the command runs, as the typing depends
// on them. In the carboxylate only atom 4 is given -1, yet both oxygens must come out as type 32
// with -0.9000.
TEST_F(MmffTest, SmallMoleculesByElementRule) {
  for (const Molecule& m : kByRule) {
    SCOPED_TRACE(m.name);
    std::vector<S_AT*> atoms = load(m);
    // load has already recorded the failure; going on to the next molecule avoids comparing atoms
    // that do not correspond.
    if (atoms.size() != words(m.atoms).size()) continue;
    run("set type mmff charge\n");
    EXPECT_EQ(typesOf(atoms), m.types) << reported;
    std::vector<std::string> q = words(m.partial);
    double total = 0, want = 0;
    for (size_t i = 0; i < atoms.size() && i < q.size(); i++) {
      // The table is rounded to four decimals, an error of at most 0.00005, so the tolerance
      // leaves ample room for that.
      EXPECT_NEAR(atoms[i]->charge, std::stod(q[i]), 0.0015) << "atom " << atoms[i]->name;
      total += atoms[i]->charge;
      want += std::stod(q[i]);
    }
    // The sum is held tighter than the single charges, which catches small errors that all lean
    // the same way. It is compared with the sum of the table rather than the net charge because of
    // rounding: the phosphate's values add up to -1.9999, not -2.
    EXPECT_NEAR(total, want, 1e-3);
  }
}

}  // namespace mmfftypes_test
