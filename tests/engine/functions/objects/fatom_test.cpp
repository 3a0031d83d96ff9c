// Atom and Area through the command loop: the atoms of whole residues, the
// lower atoms and defining atoms of a built peptide's variables, switched-
// off atoms, the equivalent hydrogens of ethanol, and the area forms: by
// residue type, the estimate for types without a maximum, the levels they
// refuse, and the membrane energy density by depth.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/forcefield/energy/nbtypes.h"  // S_HDTY
#include "engine/forcefield/energy/surface.h"  // calcEyTyMembrane
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/functions/objects/valuefixture.h"

namespace fatom_test {

using testscript::Script;

class AtomTest : public valuefixture::ValueTest {
protected:
  // The atom names the selection expression gives, blank-separated.
  std::string names(const std::string& expr) {
    run(("print Name(" + expr + ")\n").c_str());
    EXPECT_EQ(reported, "") << expr;
    return printed;
  }
  long long count(const std::string& expr) { return whole("Nof(" + expr + ")"); }
  // The atom of that name in residue 1 of the first object.
  static S_AT* firstResidueAtom(const char* name) {
    const S_RE* re = sh->firstObject && sh->firstObject->firstMol ? sh->firstObject->firstMol->firstRes : nullptr;
    for (S_AT* a = re ? residueAtoms(re) : nullptr; a && a->re == re; a = a->next)
      if (std::string(a->name) == name) return a;
    return nullptr;
  }
};

TEST_F(AtomTest, UbiquitinForms) {
  readUbiquitin();
  EXPECT_EQ(count("Atom(a_1ubi.a/1)"), 8);
  EXPECT_EQ(count("Atom(a_1ubi.//* off)"), 0);
  EXPECT_EQ(count("Atom(a_1ubi.a/1:2/* on)"), 17);
  const Script scripts[] = {
      {"print Atom(a_1ubi.a/2/ca 1)\n", "", "[1404] Atom(a i): cannot find lower atoms for a non-VEK object"},
      {"print Atom(a_1ubi.a/2/ca,c 1)\n", "", "[1403] Atom(a i): wrong selection. atom selection must specify a single atom"},
      {"print Atom(a_1ubi.a/2/ca pdb)\n", "", "[1409] wrong arguments in function Atom."},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
}

TEST_F(AtomTest, PeptideLowerAndDefiningAtoms) {
  run("build string \"se ala gly\"\n");
  ASSERT_NE(sh->cuob, nullptr) << reported;
  EXPECT_EQ(names("Atom(a_def.a1/1/ca 1)"), "n \n");
  EXPECT_EQ(names("Atom(a_def.a1/1/ca 0)"), "ca \n");
  // The full form of an independent torsion: its four atoms; the atom of
  // the variable alone, and with its second lower atom.
  EXPECT_EQ(names("Atom(Torsion(a_def.a1/1/n a_def.a1/1/ca) full)"), "vt2 n ca c \n");
  EXPECT_EQ(names("Atom(Torsion(a_def.a1/1/n a_def.a1/1/ca))"), "c \n");
  EXPECT_EQ(names("Atom(Torsion(a_def.a1/1/n a_def.a1/1/ca) 2)"), "n c \n");
  // One variable of another kind in the same named variable slot: a bond
  // length gives two atoms, a bond angle three, a phase torsion five.
  run("vs_x = Torsion(a_def.a1/1/n a_def.a1/1/ca)\n");
  // The named slot: the torsion bit below the temporary slots.
  uint32_t bit = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a && !bit; a = a->next)
    if (a->vk && (a->vk->tMask & ((1u << VK_TMP_SLOT_START) - 2))) bit = a->vk->tMask & ((1u << VK_TMP_SLOT_START) - 2);
  ASSERT_NE(bit, 0u) << reported;
  bit &= ~(bit - 1);
  S_AT *deep = nullptr, *phase = nullptr;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (!a->vk) continue;
    a->vk->tMask &= ~bit, a->vk->aMask &= ~bit, a->vk->bMask &= ~bit;
    // Three real ancestors, inside residues, above the atom.
    bool threeUp = true;
    const S_AT* up = a;
    for (int k = 0; k < 3 && threeUp; k++) {
      up = up->vk ? up->vk->parent : nullptr;
      threeUp = up && up->re && !isVirtual(up);
    }
    if (!deep && threeUp && a->vk->phaseBase == a) deep = a;
    if (!phase && threeUp && a->vk->phaseBase && a->vk->phaseBase != a) phase = a;
  }
  ASSERT_TRUE(deep && phase);
  const struct {
    S_AT* atom;
    uint32_t S_VK::*mask;
    long long atoms;
  } kinds[] = {{deep, &S_VK::bMask, 2}, {deep, &S_VK::aMask, 3}, {deep, &S_VK::tMask, 4}, {phase, &S_VK::tMask, 5}};
  for (const auto& k : kinds) {
    k.atom->vk->*k.mask |= bit;
    EXPECT_EQ(count("Atom(vs_x full)"), k.atoms) << k.atoms;
    k.atom->vk->*k.mask &= ~bit;
  }
  deep->vk->aMask |= bit, deep->vk->bMask |= bit;
  const Script two[] = {{"print Atom(vs_x full)\n", "",
                         "[1406] Atom(v i): wrong selection. variable selection must specify one internal variable"}};
  check(two, 1);
  const Script scripts[] = {
      {"print Atom(a_def.a1/1/ca 99)\n", "", "[1405] Atom(a i): cannot find 99-th lower atom for"},
  };
  check(scripts, 1);
}

TEST_F(AtomTest, EquivalentHydrogens) {
  run("build smiles \"CCO\" name=\"eth\"\n");
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  // The methyl hydrogens, never the atom itself; one of the CH2 pair.
  EXPECT_EQ(names("Atom(a_eth.//h1 symmetry)"), "h2 h3 \n");
  EXPECT_EQ(names("Atom(a_eth.//h2 symmetry)"), "h1 h3 \n");
  EXPECT_EQ(names("Atom(a_eth.//h4 symmetry)"), "h5 \n");
  EXPECT_EQ(count("Atom(a_eth.//o1 symmetry)"), 0);
  // Within a choice of atoms only.
  EXPECT_EQ(names("Atom(a_eth.//h1 a_eth.//c1,c2,o1,h1,h2 symmetry)"), "h2 \n");
}

TEST_F(AtomTest, AreaForms) {
  readUbiquitin();
  const std::vector<double> types = reals("Area(a_1ubi.a/1:3 type)");
  ASSERT_EQ(types.size(), 3u);
  EXPECT_NEAR(types[0], real("Area(\"met\")"), 1e-4);
  EXPECT_NEAR(types[1], real("Area(\"gln\")"), 1e-4);
  EXPECT_GT(real("Area(\"ala\")"), 50);
  // Before a surface calculation every area is 0; a residue sums its atoms.
  EXPECT_EQ(reals("Area(a_1ubi.a/1:2)"), std::vector<double>({0, 0}));
  // Contact strengths of alpha carbons (one atom per residue): 1 closer
  // than 4, 0 beyond 8, linear between.
  const std::vector<std::vector<double>> ca = rows("Xyz(a_1ubi.a/1:6/ca)");
  const std::vector<std::vector<double>> m = rows("Area(a_1ubi.a/1:3/ca a_1ubi.a/4:6/ca distance)");
  ASSERT_EQ(ca.size(), 6u);
  ASSERT_EQ(m.size(), 3u);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      double d2 = 0;
      for (int q = 0; q < 3; q++) d2 += (ca[i][q] - ca[3 + j][q]) * (ca[i][q] - ca[3 + j][q]);
      const double d = std::sqrt(d2);
      EXPECT_NEAR(m[i][j], d < 4 ? 1 : d > 8 ? 0 : (8 - d) / 4, 1e-5) << i << " " << j;
    }
  const std::vector<std::vector<double>> wide = rows("Area(a_1ubi.a/1:3/ca a_1ubi.a/4:6/ca distance 2. 20.)");
  ASSERT_EQ(wide.size(), 3u);
  EXPECT_GT(wide[0][0], m[0][0]);
  const Script scripts[] = {
      {"print Area(a_1ubi.)\n", "", "[1399] specify either atom or residue selection in function Area. "},
      {"print Area(a_1ubi.a)\n", "", "[1399] specify either atom or residue selection in function Area. "},
      {"print Area(1)\n", "", "[1400] wrong arguments in function Area."},
  };
  check(scripts, sizeof scripts / sizeof *scripts);
}

// The default membrane (1, 0, 30, 5, 5): inside, in the soft edge and
// outside of the slab.
TEST_F(AtomTest, MembraneDensityByDepth) {
  readUbiquitin();
  S_AT* a = firstResidueAtom("ca");
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(sh->hdty && a->code);
  const int t = a->code->hydrationType;
  const S_HDTY& h = sh->hdty[t > 0 && t < sh->nhdty && sh->hdty[t].defined ? t : 0];
  const struct {
    double z, w;
  } cases[] = {{15, 1}, {2.5, 0.5}, {-1, 0}, {27.5, 0.5}, {31, 0}};
  for (const auto& c : cases) {
    a->z = c.z;
    EXPECT_NEAR(calcEyTyMembrane(a), c.w * h.membrane + (1 - c.w) * h.water, 1e-12) << c.z;
  }
  EXPECT_EQ(calcEyTyMembrane(nullptr), 0);
}

}  // namespace fatom_test
