// Tests of chemicals made of 3D atoms: the object's bond types as they
// enter perception (aromatic 4 against the Kekule codes 5 and 6), the
// carboxylate forms of the flag bits, the flat-centre message, alternate
// locations, the mapping back into the 3D atoms, unique names, and the
// layout or dimension rule (the 200-atom limit, the x-z plane), and the
// pharmacophore form of the chosen atoms, the cut bonds of link mode, and
// the Chemical function of selected atoms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "chem/fingerprints/ph4types.h"
#include "chem/model/chemdata.h"
#include "chem/shell/chemfromatoms.h"
#include "engine/objects/build/objnames.h"  // atst_op
#include "engine/objects/model/atomextra.h"  // AtomExtra
#include "engine/shell/vars/varfree.h"       // free_mt
#include "engine/shell/vars/vkvars.h"        // S_VAMT
#include "tests/chem/shell/atomsfixture.h"

namespace chemfromatoms_test {

using atomsfixture::AtomsTest;
using atomsfixture::atomNamed;
using atomsfixture::moleculeAtoms;
using atomsfixture::PdbAtom;

class ChemFromAtoms : public AtomsTest {};

// Engine codes on the six ring bonds (alternating pairs) and what the
// chemical holds before any aromaticity perception (CF_KEEP3D).
TEST_F(ChemFromAtoms, BondTypesEnterAsTheObjectHoldsThem) {
  struct Case {
    int codeA, codeB;      // codes of the even and odd ring bonds
    int typeA, typeB;      // chemical bond types
    int aromaticAtoms;     // atoms flagged as given aromatic
  } cases[] = {
      {4, 4, BT_AROMATIC, BT_AROMATIC, 6},
      {5, 6, BT_SINGLE, BT_DOUBLE, 0},
      {0, 0, BT_SINGLE, BT_SINGLE, 0},
      {7, 9, BT_AROMATIC, BT_AROMATIC, 6},
      {1, 2, BT_SINGLE, BT_DOUBLE, 0},
  };
  S_ML* ml = readHet("benzene", "BNZ", atomsfixture::ring6(false));
  ASSERT_NE(ml, nullptr);
  const char* names[6] = {"c1", "c2", "c3", "c4", "c5", "c6"};
  for (const Case& k : cases) {
    for (int i = 0; i < 6; i++)
      atomsfixture::setCode(atomNamed(ml, names[i]), atomNamed(ml, names[(i + 1) % 6]), i % 2 ? k.codeB : k.codeA);
    S_ATLI atoms;
    Chemical c = chemical_from_as_li(1u, nullptr, ml, nullptr, false, HM_KEEP, &atoms, CF_KEEP3D, nullptr, nullptr);
    ASSERT_EQ(c->nAtoms(), 6);
    ASSERT_EQ(c->nBonds(), 6);
    for (int b = 0; b < 6; b++) {
      const S_BO& bo = c->bond(b);
      S_AT* a = atoms[bo.atomA];
      S_AT* z = atoms[bo.atomB];
      const bool odd = atomsfixture::code(a, z) == k.codeB && k.codeA != k.codeB;
      EXPECT_EQ(bo.type, odd ? k.typeB : k.typeA) << k.codeA << "/" << k.codeB << " bond " << b;
    }
    int flagged = 0;
    for (int i = 0; i < 6; i++) flagged += (c->atom(i).flags & AT_SMILES_AROMATIC) != 0;
    EXPECT_EQ(flagged, k.aromaticAtoms) << k.codeA << "/" << k.codeB;
  }
  // Full perception finds the ring aromatic from either form.
  for (int codes : {4, 56}) {
    for (int i = 0; i < 6; i++)
      atomsfixture::setCode(atomNamed(ml, names[i]), atomNamed(ml, names[(i + 1) % 6]),
                            codes == 4 ? 4 : i % 2 ? 6 : 5);
    Chemical c = chemical_from_as(1u, nullptr, ml, nullptr, false, false, 0);
    EXPECT_EQ(std::string(c->smiles(6, -1).c_str()), "c1ccccc1") << codes;
  }
}

// The charged carboxyl group in the three forms the flags choose.
TEST_F(ChemFromAtoms, CarboxylateForms) {
  S_ML* ml = readHet("acetate", "ACT",
                     {{" C1 ", ' ', 0.000, 0.000, 0.000}, {" C2 ", ' ', 1.520, 0.000, 0.300},
                      {" O1 ", ' ', 2.150, 1.080, 0.500}, {" O2 ", ' ', 2.150, -1.080, 0.400}});
  ASSERT_NE(ml, nullptr);
  S_AT* c2 = atomNamed(ml, "c2");
  S_AT* o1 = atomNamed(ml, "o1");
  S_AT* o2 = atomNamed(ml, "o2");
  ASSERT_TRUE(c2 && o1 && o2);
  atomsfixture::setCode(c2, o1, 2);
  atomsfixture::setCode(c2, o2, 1);
  o2->fcharge12 = -12;
  struct Case {
    unsigned long long flags;
    const char* smiles;
  } cases[] = {
      {CF_EXPLICIT_GROUPS, "CC(=O)=O"},
      {CF_QUERY, "CC(~[O;D1])~[O;D1]"},
      {0, "CC([O-])=O"},
  };
  for (const Case& k : cases) {
    Chemical c = chemical_from_as(1u, nullptr, ml, nullptr, false, false, k.flags);
    EXPECT_EQ(std::string(c->smiles(6, -1).c_str()), k.smiles) << k.flags;
  }
}

// A centre with four different substituents in one plane is named in the
// message; the tetrahedral one is not; CF_NOCHIRALITY names neither.
TEST_F(ChemFromAtoms, FlatChiralCentre) {
  struct Case {
    const char* name;
    double dir[4][3];  // directions of F, Cl, Br, I from the centre
    bool flat;
  } cases[] = {
      {"flat", {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, true},
      {"tetra", {{1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}}, false},
  };
  const char* names[4] = {" F1 ", "CL1 ", "BR1 ", " I1 "};
  const double lengths[4] = {1.35, 1.75, 1.90, 2.10};
  for (const Case& k : cases) {
    std::vector<PdbAtom> atoms = {{" C1 ", ' ', 0, 0, 0}};
    for (int i = 0; i < 4; i++) {
      const double* d = k.dir[i];
      const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      atoms.push_back({names[i], ' ', lengths[i] * d[0] / n, lengths[i] * d[1] / n, lengths[i] * d[2] / n});
    }
    S_ML* ml = readHet(k.name, "FLT", atoms);
    ASSERT_NE(ml, nullptr);
    S_AT* centre = atomNamed(ml, "c1");
    ASSERT_NE(centre, nullptr);
    ASSERT_EQ(bondCount(centre), 4) << k.name;
    KivString message;
    Chemical c = chemical_from_as_li(1u, nullptr, ml, nullptr, false, HM_REMOVE, nullptr, 0, &message, nullptr);
    if (k.flat)
      EXPECT_EQ(std::string(message.c_str()),
                std::string("Flat (or almost flat) chiral centers found: '") + atst_op(centre, 0) +
                    ". Maybe incorrect bonding");
    else
      EXPECT_TRUE(message.isEmpty()) << message.c_str();
    // Without chirality perception no centre is examined, flat or not.
    KivString none;
    Chemical plain = chemical_from_as_li(1u, nullptr, ml, nullptr, false, HM_REMOVE, nullptr, CF_NOCHIRALITY, &none,
                                         nullptr);
    EXPECT_TRUE(none.isEmpty()) << k.name << none.c_str();
    EXPECT_EQ(plain->nAtoms(), c->nAtoms()) << k.name;
  }
}

// Alternate location B is left out, taken with CF_ALTLOC (its character
// kept), or entered into the map under the name without the character.
TEST_F(ChemFromAtoms, AlternateLocations) {
  S_ML* ml = readHet("altloc", "ALT",
                     {{" C1 ", ' ', 0, 0, 0}, {" C2 ", 'A', 1.52, 0, 0.2}, {" C2 ", 'B', 1.50, 0.3, -0.2},
                      {" O1 ", 'A', 2.2, 1.0, 0.4}, {" O1 ", 'B', 2.1, 1.2, -0.5}});
  ASSERT_NE(ml, nullptr);
  S_ATLI atoms;
  S_ALTMAP alternates;
  Chemical plain = chemical_from_as_li(1u, nullptr, ml, nullptr, false, HM_KEEP, &atoms, CF_KEEP3D, nullptr, &alternates);
  EXPECT_EQ(plain->nAtoms(), 3);
  for (S_AT* a : atoms) EXPECT_NE(a->altLoc, 'b') << a->name;
  ASSERT_EQ(alternates.size(), 2u);
  S_AT* c2a = atomNamed(ml, "c2", 'a');
  S_AT* c2b = atomNamed(ml, "c2", 'b');
  ASSERT_TRUE(c2a && c2b);
  ASSERT_EQ(alternates.count(altName(c2a)), 1u);
  EXPECT_EQ(alternates[altName(c2a)], std::vector<S_AT*>{c2b});

  Chemical all = chemical_from_as_li(1u, nullptr, ml, nullptr, false, HM_KEEP, &atoms, CF_KEEP3D | CF_ALTLOC, nullptr,
                                     nullptr);
  ASSERT_EQ(all->nAtoms(), 5);
  ASSERT_NE(c2b->chemNo, 0);
  EXPECT_EQ(all->atom(c2b->chemNo - 1).flagNibble, 'b' & 15);
  EXPECT_EQ(all->atom(atomNamed(ml, "c1")->chemNo - 1).flagNibble, 0);
}

// Hydrogens removed: the heavy atoms learn their place in the chemical,
// the hydrogens 0, and the map points back into the list.
TEST_F(ChemFromAtoms, MappingBack) {
  S_ML* ml = readHet("ethanol", "EOH",
                     {{" H1 ", ' ', -0.5, 0.9, 0.3}, {" C1 ", ' ', 0, 0, 0}, {" C2 ", ' ', 1.52, 0, 0.1},
                      {" O1 ", ' ', 2.0, 1.34, 0.2}, {" H2 ", ' ', 2.9, 1.3, 0.3}});
  ASSERT_NE(ml, nullptr);
  S_ATLI atoms;
  std::vector<int> map;
  Chemical c = chemical_from_as_li(1u, nullptr, ml, &map, false, HM_REMOVE, &atoms, 0, nullptr, nullptr);
  ASSERT_EQ(c->nAtoms(), 3);
  ASSERT_EQ(map.size(), 3u);
  for (int i = 0; i < 3; i++) {
    ASSERT_GE(map[i], 0);
    EXPECT_EQ(atoms[map[i]]->chemNo, i + 1);
  }
  EXPECT_EQ(atomNamed(ml, "h1")->chemNo, 0);
  EXPECT_EQ(atomNamed(ml, "h2")->chemNo, 0);
  EXPECT_EQ(std::string(c->smiles(6, -1).c_str()), "CCO");

  char* smiles = smiles_from_as(1u, ml, false, 0, HM_REMOVE);
  ASSERT_NE(smiles, nullptr);
  EXPECT_STREQ(smiles, "CCO");
  std::free(smiles);
  EXPECT_EQ(std::string(chemical_formula(ml).c_str()), "C2H6O");

  // The attached depiction: 2D, hydrogens gone, labelled by selection name.
  mk_x2d(ml);
  ASSERT_NE(ml->chemical, nullptr);
  const ChemicalData* d = static_cast<const ChemicalData*>(ml->chemical);
  EXPECT_EQ(d->nAtoms(), 3);
  EXPECT_EQ(d->dim(), 2);
  EXPECT_EQ(std::string(d->atom(0).text.c_str()), atst_op(atomNamed(ml, "c1"), 0));
  S_VAMT m = {};
  ASSERT_EQ(chemical_xyz(d, &m), 1);
  EXPECT_EQ(m.rows, 3);
  EXPECT_EQ(m.cols, 3);
  EXPECT_FLOAT_EQ(m.mt[2][1], d->atom(2).y);
  free_mt(m.mt);
  free_x2d(ml);
  EXPECT_EQ(ml->chemical, nullptr);
}

// unique renames the atoms by element and running number, per call.
TEST_F(ChemFromAtoms, UniqueNames) {
  for (const char* name : {"lig1", "lig2"}) {
    S_ML* ml = readHet(name, "LIG", {{" CA ", ' ', 0, 0, 0}, {" CB ", ' ', 1.52, 0, 0.1}, {" NX ", ' ', 2.0, 1.4, 0.2}});
    ASSERT_NE(ml, nullptr);
    Chemical c = chemical_from_as(1u, nullptr, ml, nullptr, false, false, CF_UNIQUE);
    EXPECT_EQ(std::string(c.usmiles().c_str()), "CCN") << name;
    std::vector<std::string> names;
    for (S_AT* a : moleculeAtoms(ml)) names.push_back(a->name);
    EXPECT_EQ(names, (std::vector<std::string>{"c1", "c2", "n1"})) << name;
  }
}

// Layout or dimension: a small chemical with make2D is laid out in 2D; 201
// atoms keep their coordinates; without layout a record in the x-z plane
// becomes 2D with z moved into y.
TEST_F(ChemFromAtoms, LayoutOrDimension) {
  std::vector<PdbAtom> chain;
  static std::vector<std::string> names;
  names.clear();
  for (int k = 0; k < 201; k++) names.push_back(" C" + std::to_string(k + 1));
  for (int k = 0; k < 201; k++) {
    names[k].resize(4, ' ');
    chain.push_back({names[k].c_str(), ' ', 1.3 * k, (k % 2) * 0.8, 0.1 * (k % 3)});
  }
  S_ML* big = readHet("chain", "CHN", chain);
  ASSERT_NE(big, nullptr);
  ASSERT_EQ(moleculeAtoms(big).size(), 201u);
  Chemical c = chemical_from_as(1u, nullptr, big, nullptr, true, false, 0);
  ASSERT_EQ(c->nAtoms(), 201);
  EXPECT_EQ(c->dim(), 3);
  EXPECT_FLOAT_EQ(c->atom(200).x, 260.0f);

  S_ML* xz = readHet("xz", "XZP",
                     {{" C1 ", ' ', 0, 0, 0}, {" C2 ", ' ', 1.3, 0, 0.8}, {" C3 ", ' ', 2.6, 0, 0}, {" O1 ", ' ', 1.3, 0, 2.0}});
  ASSERT_NE(xz, nullptr);
  Chemical flat = chemical_from_as(1u, nullptr, xz, nullptr, false, false, 0);
  EXPECT_EQ(flat->dim(), 2);
  S_AT* o1 = atomNamed(xz, "o1");
  ASSERT_GT(o1->chemNo, 0);
  EXPECT_FLOAT_EQ(flat->atom(o1->chemNo - 1).y, 2.0f);
  EXPECT_FLOAT_EQ(flat->atom(o1->chemNo - 1).z, 0.0f);

  Chemical drawn = chemical_from_as(1u, nullptr, xz, nullptr, true, false, 0);
  EXPECT_EQ(drawn->dim(), 2);
}

// Pharmacophore mode: the chemical becomes its pharmacophore form, named
// as the chemical was; the neighbour layer taken in for perception gives
// no points of its own.
TEST_F(ChemFromAtoms, PharmacophoreForm) {
  S_ML* ml = readHet("ethanol", "EOH",
                     {{" H1 ", ' ', -0.5, 0.9, 0.3}, {" C1 ", ' ', 0, 0, 0}, {" C2 ", ' ', 1.52, 0, 0.1},
                      {" O1 ", ' ', 2.0, 1.34, 0.2}, {" H2 ", ' ', 2.9, 1.3, 0.3}});
  ASSERT_NE(ml, nullptr);
  S_ML* ring = readHet("benzene", "BNZ", atomsfixture::ring6(false));
  ASSERT_NE(ring, nullptr);
  for (S_AT* a : moleculeAtoms(ml))
    if (a->name[0] != 'o' && a->name[0] != 'O') a->selMask |= 2u;
  struct Case {
    const char* what;
    S_ML* molecule;
    uint32_t mask;
    const char* points;  // point kinds, sorted: acceptor, donor, ring, hydrophobic
  } cases[] = {
      {"hydroxyl chosen", ml, 1u, "adh"},
      {"hydroxyl only a neighbour", ml, 2u, "h"},
      {"ring", ring, 1u, "m"},
  };
  for (const Case& k : cases) {
    Chemical plain = chemical_from_as(k.mask, nullptr, k.molecule, nullptr, false, false, 0);
    Chemical c = chemical_from_as(k.mask, nullptr, k.molecule, nullptr, true, true, 0);
    std::string points;
    for (int i = 0; i < c->nAtoms(); i++) {
      int e = c->atom(i).element();
      ASSERT_GE(e, EL_PH4_ACCEPTOR) << k.what << " atom " << i;
      ASSERT_LE(e, EL_PH4_DIRECTION) << k.what << " atom " << i;
      if (e != EL_PH4_DIRECTION) points += "admhpnx"[e - EL_PH4_ACCEPTOR];
    }
    std::sort(points.begin(), points.end());
    EXPECT_EQ(points, k.points) << k.what;
    EXPECT_EQ(std::string(c->name.c_str()), std::string(plain->name.c_str())) << k.what;
    EXPECT_EQ(c->dim(), 3) << k.what;
  }
}

// Link mode keeps only the cut bonds: pairs whose atoms name each other in
// "_CUTPOINT_" (oriented from the one atom with "_CUTDIR_"), or with
// CF_HYDROGEN the bonds to hydrogens of the mask (hydrogen first, moved to
// 1.53). What stays is a set of bare placeholders.
TEST_F(ChemFromAtoms, LinkModeKeepsTheCutBonds) {
  struct Prop {
    const char* atom;
    const char* key;
    const char* value;  // null: a tag
  };
  struct Case {
    const char* what;
    std::vector<Prop> props;
    const char* inMask;        // atom of selection bit 1, or null
    unsigned long long flags;  // besides CF_LINK
    int bonds;                 // kept bonds
    const char* from;          // first atom of the first kept bond, or null
    bool cut;                  // bond flag 0x10000000 on it
    bool inner;                // atom flag 0x20 on its atoms
    double length;             // of the first kept bond, 0: not checked
  } cases[] = {
      {"no cut points", {}, nullptr, 0, 0, nullptr, false, false, 0},
      {"one side only", {{"c2", "_CUTPOINT_", "c3"}}, nullptr, 0, 0, nullptr, false, false, 0},
      {"names that miss", {{"c2", "_CUTPOINT_", "c4"}, {"c3", "_CUTPOINT_", "c2"}}, nullptr, 0, 0, nullptr, false,
       false, 0},
      {"undirected", {{"c2", "_CUTPOINT_", "c3"}, {"c3", "_CUTPOINT_", "c2"}}, nullptr, 0, 1, "c2", false, false, 0},
      {"directed from c3",
       {{"c2", "_CUTPOINT_", "c3"}, {"c3", "_CUTPOINT_", "c2"}, {"c3", "_CUTDIR_", nullptr}},
       "c2", 0, 1, "c3", true, true, 0},
      {"both directed",
       {{"c2", "_CUTPOINT_", "c3"}, {"c3", "_CUTPOINT_", "c2"}, {"c2", "_CUTDIR_", nullptr}, {"c3", "_CUTDIR_", nullptr}},
       "c3", 0, 1, "c2", false, false, 0},
      {"hydrogen of the mask", {}, "h1", CF_HYDROGEN, 1, "h1", true, false, 1.53},
      {"no hydrogen in the mask", {}, nullptr, CF_HYDROGEN, 0, nullptr, false, false, 0},
  };
  int round = 0;
  for (const Case& k : cases) {
    // A fresh object each round: marks and properties of the last stay out.
    const std::string name = "link" + std::to_string(round++);
    S_ML* ml = readHet(name.c_str(), "LNK",
                       {{" C1 ", ' ', 0, 0, 0}, {" C2 ", ' ', 1.52, 0, 0.2}, {" C3 ", ' ', 2.3, 1.3, 0.1},
                        {" C4 ", ' ', 3.8, 1.2, 0.3}, {" H1 ", ' ', -0.4, -1.0, 0.1}});
    ASSERT_NE(ml, nullptr) << k.what;
    for (const Prop& p : k.props) {
      S_AT* a = atomNamed(ml, p.atom);
      if (!a->extra) a->extra = new (ml) AtomExtra(ml);
      a->extra->fields[KivString(p.key)] = p.value ? KivVariant(KivString(p.value)) : KivVariant();
    }
    if (k.inMask) atomNamed(ml, k.inMask)->selMask |= 2u;
    S_ATLI atoms;
    Chemical c = chemical_from_as_li(2u, nullptr, ml, nullptr, false, HM_KEEP, &atoms, CF_LINK | k.flags, nullptr,
                                     nullptr);
    ASSERT_EQ(c->nBonds(), k.bonds) << k.what;
    EXPECT_EQ(c->nAtoms(), 2 * k.bonds) << k.what;
    for (int i = 0; i < c->nAtoms(); i++) {
      EXPECT_EQ(c->atom(i).element(), 1) << k.what;
      EXPECT_EQ(c->atom(i).common.charge, 0) << k.what;
      EXPECT_TRUE(c->atom(i).flags & AT_CHARGE_GIVEN) << k.what;
    }
    if (!k.bonds) continue;
    const S_BO& b = c->bond(0);
    S_AT* from = atomNamed(ml, k.from);
    EXPECT_EQ(from->chemNo, b.atomA + 1) << k.what;
    EXPECT_EQ((b.flags & 0x10000000u) != 0, k.cut) << k.what;
    EXPECT_EQ((b.flags & 8u) != 0, false) << k.what;
    EXPECT_EQ((c->atom(b.atomA).flags & 0x20u) != 0, k.inner) << k.what;
    EXPECT_EQ((c->atom(b.atomB).flags & 0x20u) != 0, k.inner) << k.what;
    if (k.length > 0) {
      const S_KIV_AT& p = c->atom(b.atomA);
      const S_KIV_AT& q = c->atom(b.atomB);
      EXPECT_NEAR(std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z)),
                  k.length, 1e-4)
          << k.what;
    }
  }
}

// The Chemical function of selected atoms: one chemical per selected
// molecule, per object at object level, one of everything with object or
// link, repeated unique SMILES dropped with unique.
TEST_F(ChemFromAtoms, ChemicalsOfSelectedAtoms) {
  const std::string path = home + "/pair.pdb";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("HETATM    1  C1  LIG A   1       0.000   0.000   0.000  1.00 20.00           C\n"
             "HETATM    2  C2  LIG A   1       1.520   0.000   0.300  1.00 20.00           C\n"
             "HETATM    3  N1  LIG A   1       2.000   1.400   0.200  1.00 20.00           N\n"
             "HETATM    4  C1  LIG B   2       9.000   0.000   0.000  1.00 20.00           C\n"
             "HETATM    5  C2  LIG B   2      10.520   0.000   0.300  1.00 20.00           C\n"
             "HETATM    6  O1  LIG B   2      11.000   1.400   0.200  1.00 20.00           O\n"
             "END\n",
             f);
  std::fclose(f);
  ASSERT_NE(readFile(path, "pair"), nullptr);
  run(("read pdb \"" + path + "\" name=\"two\"\n").c_str());
  struct Case {
    const char* call;
    const char* printed;  // the chemicals' SMILES
  } cases[] = {
      {"Chemical(a_*.*)", "CCN CCO CCN CCO \n"},
      {"Chemical(a_*.)", "CCN.CCO CCN.CCO \n"},
      {"Chemical(a_*.* unique)", "CCN CCO \n"},
      {"Chemical(a_two.blig)", "CCO \n"},
      {"Chemical(a_*.* object)", "CCN.CCO \n"},
      {"Chemical(a_none.*)", "\n"},
  };
  for (const Case& k : cases) {
    run((std::string("c = ") + k.call + "\nprint c\n").c_str());
    EXPECT_EQ(reported, "") << k.call;
    EXPECT_EQ(printed, k.printed) << k.call;
  }
  // An unknown option is skipped with a warning when warnings are on.
  setLogical("l_warn", 1);
  run("c = Chemical(a_*.* all)\nprint c\n");
  EXPECT_NE(reported.find(" Warning> skipping unknown option 'all'"), std::string::npos) << reported << "/" << printed;
  EXPECT_NE(printed.find("CCN CCO CCN CCO "), std::string::npos) << printed;
}

// A hydrogen second atom of a kept bond becomes a carbon 1.53 along it.
// A nitrogen's present hydrogens are its count once: removing them as
// atoms does not count them again.
TEST_F(ChemFromAtoms, NitrogenHydrogensCountOnce) {
  S_ML* ml = readHet("amine", "MEA",
                     {{" C1 ", ' ', 0, 0, 0}, {" N1 ", ' ', 1.47, 0, 0}, {" H1 ", ' ', 1.81, 0.94, 0},
                      {" H2 ", ' ', 1.81, -0.47, 0.82}});
  ASSERT_NE(ml, nullptr);
  S_AT* n = atomNamed(ml, "n1");
  S_AT* h2 = atomNamed(ml, "h2");
  ASSERT_TRUE(n && h2);
  const struct {
    bool masked;  // h2 without its present bit
    int hydrogens;
  } cases[] = {{false, 2}, {true, 1}};
  for (const auto& k : cases) {
    if (k.masked) h2->selMask &= ~1u;
    else h2->selMask |= 1u;
    std::vector<int> map;
    S_ATLI atoms;
    Chemical c = chemical_from_as_li(1u, nullptr, ml, &map, false, HM_REMOVE, &atoms, 0, nullptr, nullptr);
    ASSERT_EQ(c->nAtoms(), 2) << k.masked;
    for (int i = 0; i < c->nAtoms(); i++) {
      if (c->atom(i).element() == EL_N) {
        EXPECT_EQ(c->atom(i).H(true), k.hydrogens) << k.masked;
      }
    }
  }
}

TEST(RecoreCheckBond, HydrogenEndBecomesCarbon) {
  Chemical c(KivString("C[H]"), nullptr);
  ASSERT_EQ(c->nAtoms(), 2);
  c->atom(0).x = c->atom(0).y = c->atom(0).z = 0;
  c->atom(1).x = 1.09f;
  c->atom(1).y = c->atom(1).z = 0;
  S_BO b = c->bond(0);
  if (c->atom(b.atomA).element() == EL_H) std::swap(b.atomA, b.atomB);
  EXPECT_EQ(recore_checkBond(c.data(), &b), b.atomB);
  EXPECT_EQ(c->atom(b.atomB).element(), EL_C);
  EXPECT_NEAR(std::fabs(c->atom(b.atomB).x - c->atom(b.atomA).x), 1.53, 1e-5);
}

}  // namespace chemfromatoms_test
