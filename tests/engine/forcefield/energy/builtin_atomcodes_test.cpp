// Tests of the built-in atom-code text through the real reader: the count,
// the codes other parts of the engine name by number, the weights, the MMFF
// type map and the code that an atom name reaches by the longest common
// beginning.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/forcefield/energy/atomcodes.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"
#include "tests/sourcedir.h"
#include "tests/removetree.h"

namespace builtin_atomcodes_test {

class BuiltinCodesTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    reported = testshell::errorsOf([&] { result = rd_atcd(nullptr, 0); });
    reported += testshell::drain(err);
  }
  int result = 0;
  std::string reported;
};

// Element masses of the element repository the text was made from.
const std::map<std::string, double> kMass = {
    {"Ag", 107.8682}, {"Al", 26.9815386}, {"As", 74.92160}, {"Au", 196.966569}, {"B", 10.81},
    {"Ba", 137.327}, {"Bi", 208.98040}, {"Br", 79.904}, {"C", 12.011}, {"Ca", 40.078},
    {"Cd", 112.411}, {"Ce", 140.116}, {"Cl", 35.45}, {"Co", 58.933195}, {"Cr", 51.9961},
    {"Cs", 132.9054519}, {"Cu", 63.546}, {"D", 2.014101778}, {"Dy", 162.500}, {"Er", 167.259},
    {"Eu", 151.964}, {"F", 18.9984032}, {"Fe", 55.845}, {"Ga", 69.723}, {"Gd", 157.25},
    {"Ge", 72.630}, {"H", 1.008}, {"Hf", 178.49}, {"Hg", 200.592}, {"I", 126.90447},
    {"In", 114.818}, {"Ir", 192.217}, {"K", 39.0983}, {"La", 138.90547}, {"Li", 6.94},
    {"Lu", 174.9668}, {"Mg", 24.305}, {"Mn", 54.938045}, {"Mo", 95.96}, {"N", 14.007},
    {"Na", 22.98976928}, {"Nb", 92.90638}, {"Nd", 144.242}, {"Ni", 58.6934}, {"O", 15.999},
    {"Os", 190.23}, {"P", 30.973762}, {"Pb", 207.2}, {"Pd", 106.42}, {"Pm", 145},
    {"Pr", 140.90765}, {"Pt", 195.084}, {"Rb", 85.4678}, {"Re", 186.207}, {"Rh", 102.90550},
    {"Ru", 101.07}, {"S", 32.06}, {"Sb", 121.760}, {"Sc", 44.955912}, {"Se", 78.96},
    {"Si", 28.085}, {"Sm", 150.36}, {"Sn", 118.710}, {"Sr", 87.62}, {"Ta", 180.94788},
    {"Tb", 158.92535}, {"Tc", 97}, {"Ti", 47.867}, {"Tl", 204.38}, {"Tm", 168.93421},
    {"V", 50.9415}, {"W", 183.84}, {"Y", 88.90585}, {"Yb", 173.054}, {"Zn", 65.38},
    {"Zr", 91.224}};

// The element of a code by the naming rule of the text: a lower-case first
// letter is a one-letter element ("d" deuterium), a capital with a lower-case
// letter a two-letter symbol, a capital with anything else the one-letter
// element. Empty for the unknown code, pseudo and virtual atoms (298-325)
// and the points of the simplified chain (400 on).
std::string elementOf(int code, const char* name) {
  if (code == 0 || (code >= 298 && code <= 325) || code >= 400) return "";
  if (code == 279) return "H";
  if (code == 280) return "O";
  std::string e;
  if (name[0] >= 'a' && name[0] <= 'z') e = std::string(1, static_cast<char>(name[0] - 32));
  else if (name[1] >= 'a' && name[1] <= 'z') e = std::string(name, 2);
  else e = std::string(1, name[0]);
  return kMass.count(e) ? e : std::string();
}

bool isMetal(const std::string& e) {
  return e.size() == 2 ? e != "Cl" && e != "Br" && e != "Si" && e != "Se" : e == "K" || e == "V" || e == "W" ||
                                                                               e == "Y";
}

// The code an atom name reaches: the longest common beginning among codes of
// the same first character, the lowest code on a tie, code 0 when none.
int byName(const char* name) {
  int best = 0, bestLength = 0;
  for (int code = 0; code < VK_ATOM_CODES; code++) {
    const S_ATCD_& c = sh->atomCodes[code];
    if (!c.defined || c.name[0] != name[0]) continue;
    int n = 0;
    while (name[n] && name[n] == c.name[n]) n++;
    if (n > bestLength) best = code, bestLength = n;
  }
  return best;
}

TEST_F(BuiltinCodesTest, ReadsAllCodesQuietly) {
  ASSERT_EQ(result, 1) << reported;
  EXPECT_EQ(reported, " Info>  421 atom codes read from built-in vekcod\n");
  EXPECT_EQ(sh->natcd, 421);
  int defined = 0;
  for (int code = 0; code < VK_ATOM_CODES; code++) defined += sh->atomCodes[code].defined;
  EXPECT_EQ(defined, 280);
  EXPECT_TRUE(sh->atomCodes[0].defined);
  EXPECT_TRUE(sh->atomCodes[420].defined);
  // The reader checks column 13 of code 1's line for the last digit of MMFF type 5.
  const char* text = parText(PT_VEKCOD);
  const char* line = std::strstr(text, "\ncod    1 ");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line[1 + 12], '5');
}

// Every code that some part of the engine uses by its number.
TEST_F(BuiltinCodesTest, CodesWithRoles) {
  ASSERT_EQ(result, 1);
  struct Role {
    int code;
    int mmff;  // -1: not checked
    const char* element;
    const char* name;  // null: not checked
    const char* role;
  };
  const Role roles[] = {
      {0, 0, "", "?", "unknown element"},
      {1, 5, "H", "h", "hydrogen on carbon"},
      {3, 36, "H", nullptr, "hydrogen of the N-terminal ammonium group"},
      {5, 23, "H", nullptr, "amine hydrogen, changed to 3 when the terminus is charged"},
      {6, 5, "H", nullptr, "hydrogen between two ring nitrogens"},
      {11, 28, "H", "hn", "amide hydrogen"},
      {49, 5, "D", "d", "deuterium"},
      {50, 6, "O", nullptr, "default code of MMFF type 6"},
      {59, 6, "O", nullptr, "type 6, no H, aromatic neighbour"},
      {60, 6, "O", nullptr, "type 6 with H"},
      {61, 6, "O", nullptr, "ester oxygen"},
      {62, 6, "O", nullptr, "type 6 with H, aromatic neighbour (tyrosine OH)"},
      {63, 6, "O", nullptr, "serine and threonine OG"},
      {65, 6, "O", nullptr, "type 6, no H"},
      {71, 32, "O", nullptr, "carboxylate oxygen"},
      {72, 32, "O", nullptr, "type 32 on a tetracoordinate atom"},
      {73, 32, "O", nullptr, "type 32 without charge"},
      {80, 7, "O", nullptr, "carbonyl oxygen"},
      {81, 7, "O", "o", "peptide oxygen"},
      {82, 7, "O", nullptr, "carbonyl oxygen of an ester or acid"},
      {83, 7, "O", nullptr, "carbonyl oxygen of an aldehyde"},
      {103, -1, "C", nullptr, "carbon excluded from torsion recentring"},
      {110, 1, "C", nullptr, "type 1 without H"},
      {111, 1, "C", nullptr, "type 1 with 3 or 4 H"},
      {112, 1, "C", nullptr, "type 1 with 2 H"},
      {113, 1, "C", nullptr, "type 1 with 1 H"},
      {121, 3, "C", "c", "peptide carbon"},
      {122, 3, "C", nullptr, "ketone carbon"},
      {123, 3, "C", nullptr, "carbon of an ester or acid"},
      {124, 1, "C", "ca", "alpha carbon, not calcium"},
      {125, 37, "C", nullptr, "aromatic carbon with H"},
      {127, -1, "C", nullptr, "carbon excluded from torsion recentring"},
      {150, 1, "C", nullptr, "united CH3"},
      {160, 1, "C", nullptr, "united CH2"},
      {170, 1, "C", nullptr, "united CH"},
      {191, 10, "N", nullptr, "type 10 with 1 H without type-1 neighbour"},
      {192, 10, "N", nullptr, "type 10 without H with a type-1 neighbour"},
      {193, 40, "N", nullptr, "type 40 without H"},
      {194, 40, "N", nullptr, "type 40 with 1 H"},
      {195, 43, "N", nullptr, "type 43 without H"},
      {196, 43, "N", nullptr, "type 43 with 1 H"},
      {211, 10, "N", "n", "peptide nitrogen"},
      {212, 10, "N", nullptr, "type 10 with 2 H"},
      {213, 8, "N", nullptr, "type 8 with 2 or 3 H"},
      {214, 8, "N", nullptr, "type 8 with 1 H"},
      {215, -1, "N", nullptr, "histidine ND1, tryptophan NE1"},
      {216, 8, "N", nullptr, "type 8 without H"},
      {222, -1, "N", nullptr, "histidine NE2"},
      {224, 40, "N", nullptr, "type 40 with 2 H"},
      {226, 43, "N", nullptr, "type 43 with 2 H"},
      {231, 34, "N", nullptr, "lysine NZ"},
      {232, 56, "N", nullptr, "arginine NH1, NH2"},
      {251, 15, "S", nullptr, "sulfur of cystine"},
      {252, 15, "S", nullptr, "sulfur of cysteine"},
      {253, 15, "S", nullptr, "sulfur of methionine"},
      {268, 15, "S", nullptr, "united cysteine side chain"},
      {279, -1, "H", nullptr, "hydrogen-bond-only hydrogen"},
      {280, -1, "O", nullptr, "hydrogen-bond-only oxygen"},
      {281, 87, "Fe", "Fe", "iron"},
      {287, 96, "Ca", "Ca", "calcium ion"},
      {298, 0, "", nullptr, "chelated metal centre"},
      {299, 0, "", "x", "pseudo-atom"},
      {300, 0, "", "v", "dummy atom"},
      {301, 0, "", "v", "virtual atom"},
      {302, 0, "", "v", "first virtual atom"},
      {303, 0, "", "v", "second virtual atom"},
      {304, 0, "", "v", "hinge atom"},
      {310, 0, "", nullptr, "hydrogen-bond acceptor pseudo-atom"},
      {315, 0, "", "Qa", "pharmacophore acceptor"},
      {316, 0, "", "Qd", "pharmacophore donor"},
      {317, 0, "", "Qm", "pharmacophore aromatic centre"},
      {318, 0, "", "Qh", "pharmacophore hydrophobic point"},
      {319, 0, "", "Qp", "pharmacophore positive point"},
      {320, 0, "", "Qn", "pharmacophore negative point"},
      {321, 0, "", "Qx", "excluded volume"},
      {322, 0, "", "Qv", "direction vector"},
      {333, 12, "Cl", "Cl", "chlorine copy for unknown atoms"},
  };
  for (const Role& r : roles) {
    const S_ATCD_& c = sh->atomCodes[r.code];
    SCOPED_TRACE(std::to_string(r.code) + " " + r.role);
    ASSERT_TRUE(c.defined);
    if (r.mmff >= 0) {
      EXPECT_EQ(c.mmffType, r.mmff);
    }
    EXPECT_EQ(elementOf(r.code, c.name), r.element) << c.name;
    EXPECT_STREQ(c.element, r.element) << c.name;
    if (r.name) {
      EXPECT_STREQ(c.name, r.name);
    }
  }
  // United atoms: the second type is the heavy atom's, the weight carries the hydrogens.
  const int united[3][3] = {{150, 111, 3}, {160, 112, 2}, {170, 113, 1}};
  for (const auto& u : united) {
    EXPECT_EQ(sh->atomCodes[u[0]].vdwType2, sh->atomCodes[u[1]].vdwType);
    EXPECT_NE(sh->atomCodes[u[0]].vdwType, sh->atomCodes[u[1]].vdwType);
    EXPECT_NEAR(sh->atomCodes[u[0]].weight, 12.011 + u[2] * 1.008, 1e-4);
  }
  // 333 is chlorine in every field but its place.
  const S_ATCD_& cl = sh->atomCodes[byName("Cl")];
  const S_ATCD_& copy = sh->atomCodes[333];
  EXPECT_EQ(copy.vdwType, cl.vdwType);
  EXPECT_EQ(copy.vdwTypeEcepp05, cl.vdwTypeEcepp05);
  EXPECT_EQ(copy.hbondType, cl.hbondType);
  EXPECT_EQ(copy.hydrationType, cl.hydrationType);
  EXPECT_EQ(copy.weight, cl.weight);
  // The hydrogen-bond-only pair is a donor and an acceptor without van der Waals type.
  EXPECT_NE(sh->atomCodes[279].hbondType, 1);
  EXPECT_NE(sh->atomCodes[280].hbondType, 1);
  EXPECT_EQ(sh->atomCodes[279].vdwType, 0);
  EXPECT_EQ(sh->atomCodes[280].vdwType, 0);
}

// Ranges: hydrogens 0-49, virtual atoms 300-325, metals 281-297 and 326-399
// (333 excepted), the element stored for every code and the weight from it.
TEST_F(BuiltinCodesTest, RangesAndWeights) {
  ASSERT_EQ(result, 1);
  for (int code = 0; code < VK_ATOM_CODES; code++) {
    const S_ATCD_& c = sh->atomCodes[code];
    if (!c.defined) continue;
    SCOPED_TRACE(std::to_string(code) + " " + c.name);
    std::string e = elementOf(code, c.name);
    // The element the reader stored from the text.
    EXPECT_EQ(std::string(c.element), e);
    if (code >= 1 && code <= 49) {
      EXPECT_TRUE(e == "H" || e == "D");
    } else if (code >= 50 && code <= 99) {
      EXPECT_EQ(e, "O");
    } else if (code >= 100 && code <= 170) {
      EXPECT_EQ(e, "C");
    } else if (code >= 190 && code <= 249) {
      EXPECT_EQ(e, "N");
    } else if ((code >= 281 && code <= 297) || (code >= 326 && code <= 399 && code != 333)) {
      EXPECT_TRUE(isMetal(e)) << e;
    }
    if (code >= 300 && code <= 325) {
      EXPECT_EQ(e, "");
      EXPECT_EQ(c.mmffType, 0);
      EXPECT_EQ(c.vdwType, 0);
    }
    if (e.empty()) {
      EXPECT_EQ(c.weight, 0.0f);
    } else {
      int hydrogens = code == 150 ? 3 : code == 160 ? 2 : code == 170 || code == 268 ? 1 : 0;
      EXPECT_NEAR(c.weight, kMass.at(e) + hydrogens * 1.008, 6e-5) << e;
    }
  }
}

// Every published MMFF type has a code; the lowest code of a type is the
// one typing starts from.
TEST_F(BuiltinCodesTest, EveryMmffTypeHasACode) {
  ASSERT_EQ(result, 1);
  std::string e = testshell::errorsOf([] {
    for (int t = 1; t <= 99; t++) {
      if (t >= 83 && t <= 86) continue;
      int code = MMFFtoCD(t);
      EXPECT_GT(code, 0) << t;
      if (code > 0) {
        EXPECT_EQ(sh->atomCodes[code].mmffType, t);
      }
    }
  });
  EXPECT_EQ(e, "");
  const int lowest[][2] = {{5, 1}, {6, 50}, {7, 80}, {3, 121}, {32, 71}, {10, 191}, {87, 281}, {12, 265}};
  for (const auto& l : lowest) EXPECT_EQ(MMFFtoCD(l[0]), l[1]) << l[0];
  EXPECT_GT(MMFFtoCD(101), 0);
  EXPECT_GT(MMFFtoCD(102), 0);
}

// The code an atom name of a PDB file reaches.
TEST_F(BuiltinCodesTest, AtomNamesReachTheirCodes) {
  ASSERT_EQ(result, 1);
  const struct {
    const char* name;
    int code;
  } cases[] = {
      {"n", 211}, {"c", 121}, {"o", 81}, {"hn", 11}, {"h", 1},  {"Fe", 281}, {"ca", 124},
      {"cb", 126}, {"sg", 252}, {"sd", 253}, {"nz", 231}, {"oxt", 87}, {"h1", 1}, {"od1", 81},
      {"Cl", 265}, {"z9", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(byName(c.name), c.code) << c.name;
  // Every metal name reaches a code of its own element.
  for (int code = 281; code < 400; code++) {
    const S_ATCD_& c = sh->atomCodes[code];
    std::string e = c.defined ? elementOf(code, c.name) : "";
    if (e.empty() || !isMetal(e)) continue;
    std::string symbol = e.size() == 2 ? e : std::string(1, static_cast<char>(e[0] + 32));
    EXPECT_EQ(elementOf(byName(symbol.c_str()), sh->atomCodes[byName(symbol.c_str())].name), e) << symbol;
  }
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The generator writes the committed text again, byte for byte. Skipped
// where the generator's sources are not installed (status 77).
TEST(AtomCodeGenerator, RewritesTheCommittedText) {
  std::string root = testsource::sourceDir();
  char dir[] = "/tmp/gen_atomcodes_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string cmd = "/usr/bin/python3 '" + root + "/tools/data/gen_atomcodes.py' --out '" + dir + "' 2>/dev/null";
  int status = system(cmd.c_str());
  std::string written = fileText(std::string(dir) + "/vekcod.txt");
  testfiles::removeTree(dir);
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 77 || WEXITSTATUS(status) == 127))
    GTEST_SKIP() << "sources of the generator not installed";
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(written == fileText(root + "/data/parameters/vekcod.txt"));
  EXPECT_EQ(written, std::string(parText(PT_VEKCOD)));
}

}  // namespace builtin_atomcodes_test
