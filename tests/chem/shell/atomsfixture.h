// The fixture of the tests of chemicals made of 3D atoms and of the bond
// repair: small hetero groups written as PDB text into the test's home and
// read with read pdb (which bonds them by distance and repairs their bond
// orders), their atoms and bond codes, and bond codes set by hand.
#ifndef VKB_TESTS_CHEM_SHELL_ATOMSFIXTURE_H
#define VKB_TESTS_CHEM_SHELL_ATOMSFIXTURE_H

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objcopy.h"  // ptobna
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "tests/engine/testscript.h"

namespace atomsfixture {

// One HETATM record: name as it stands in columns 13-16, alternate
// location, coordinates.
struct PdbAtom {
  const char* name;
  char alt;
  double x, y, z;
};

class AtomsTest : public testscript::ScriptTest {
protected:
  // Writes the atoms as one hetero residue of the type and reads the file
  // as object name; its first molecule.
  S_ML* readHet(const char* name, const char* type, const std::vector<PdbAtom>& atoms) {
    std::string path = home + "/" + name + ".pdb";
    FILE* f = std::fopen(path.c_str(), "w");
    EXPECT_NE(f, nullptr);
    if (!f) return nullptr;
    int serial = 1;
    for (const PdbAtom& a : atoms) {
      std::string n(a.name);
      char element[3] = {0, 0, 0};
      // The element is the name's letters before its digits.
      for (size_t k = 0, m = 0; k < n.size() && m < 2; k++)
        if (std::isalpha(static_cast<unsigned char>(n[k]))) element[m++] = n[k];
        else if (m) break;
      if (std::strlen(element) == 2 && n[0] == ' ') element[1] = 0;
      std::fprintf(f, "HETATM%5d %-4s%c%-3s A   1    %8.3f%8.3f%8.3f  1.00 20.00          %2s\n", serial++, a.name,
                   a.alt, type, a.x, a.y, a.z, element);
    }
    std::fputs("END\n", f);
    std::fclose(f);
    return readFile(path, name);
  }
  // Reads a PDB file as object name; its first molecule.
  S_ML* readFile(const std::string& path, const char* name) {
    std::string command = "read pdb \"" + path + "\"\n";
    run(command.c_str());
    S_OB* ob = ptobna(name);
    EXPECT_NE(ob, nullptr) << printed << reported;
    return ob ? ob->firstMol : nullptr;
  }
  void SetUp() override {
    ScriptTest::SetUp();
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
};

inline std::vector<S_AT*> moleculeAtoms(const S_ML* ml) {
  std::vector<S_AT*> v;
  for (S_RE* re = ml->firstRes; re; re = re->next)
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) v.push_back(a);
  return v;
}

// The molecule's atom of that name and alternate location.
inline S_AT* atomNamed(const S_ML* ml, const char* name, char alt = ' ') {
  for (S_AT* a : moleculeAtoms(ml))
    if (!std::strcmp(a->name, name) && a->altLoc == alt) return a;
  return nullptr;
}

// The bond code between two atoms; -1 when they are not bonded.
inline int code(const S_AT* a, const S_AT* b) {
  const int k = bondIndex(a, b);
  return k < 0 ? -1 : static_cast<int>(bondNibble(a->bondCodes, k));
}

inline void setCode(S_AT* a, S_AT* b, int c) { setBondType(c, a, b, 1024); }

// A regular hexagon of carbons c1..c6 (1.39 apart), tilted so that it has
// depth, with the methyl carbon c7 on c1 when methyl is set.
inline std::vector<PdbAtom> ring6(bool methyl) {
  static const char* const names[7] = {" C1 ", " C2 ", " C3 ", " C4 ", " C5 ", " C6 ", " C7 "};
  std::vector<PdbAtom> v;
  for (int k = 0; k < 6; k++) {
    const double t = k * 3.14159265358979 / 3, x = 1.39 * std::cos(t), y = 1.39 * std::sin(t);
    v.push_back({names[k], ' ', x, y * 0.8, y * 0.6});
  }
  if (methyl) v.push_back({names[6], ' ', 2.90, 0, 0});
  return v;
}

}  // namespace atomsfixture

#endif
