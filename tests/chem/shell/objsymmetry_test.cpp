// Tests of the symmetry family: the symmetry form (carboxylate and
// amidine drawn alike, atoms reduced to elements), self-superposition
// counts of small molecules placed by hand, the largest symmetric
// fragment, the self-RMSD over equivalent mappings, equivalence classes
// and the 3D priorities of molecules read through the command loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/shell/chemhandles.h"
#include "chem/shell/objsymmetry.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/chem/shell/atomsfixture.h"

namespace objsymmetry_test {

using atomsfixture::AtomsTest;
using atomsfixture::atomNamed;
using atomsfixture::moleculeAtoms;
using atomsfixture::PdbAtom;

struct Owned {
  ChemicalData* c;
  explicit Owned(const char* smiles) : c(chemical_from_smiles(smiles, nullptr, 0)) {}
  ~Owned() { free_chemical(c); }
  std::string smiles() const {
    char* s = chemical_as_smiles(c, true, false);
    std::string r = s ? s : "";
    std::free(s);
    return r;
  }
  // Places the atoms in order and marks the chemical three-dimensional.
  void place(const std::vector<std::vector<double>>& xyz) {
    for (size_t i = 0; i < xyz.size(); i++) {
      S_KIV_AT& a = c->atom(int(i));
      a.x = float(xyz[i][0]), a.y = float(xyz[i][1]), a.z = float(xyz[i][2]);
    }
    c->setDim(3, false);
  }
};

// The delocalised groups come out drawn alike whichever way they were
// written, and no atom keeps a charge.
TEST(SymmetryForm, DelocalisedGroupsDrawnAlike) {
  struct Case {
    const char* in;
    int bondType;
  };
  // Atoms 2 and 3 are the group's ends, bonded to atom 1 by bondType.
  const Case kCases[] = {
      {"CC(=O)[O-]", 2},
      {"CC([O-])=O", 2},
      {"CC(=N)N", 1},
  };
  for (const Case& k : kCases) {
    Owned m(k.in);
    ASSERT_NE(m.c, nullptr) << k.in;
    makeChemSym(m.c, nullptr);
    ASSERT_EQ(m.c->nAtoms(), 4) << k.in;
    for (int e = 2; e < 4; e++) {
      const S_KIV_AT& a = m.c->atom(e);
      ASSERT_EQ(a.nNbr, 1) << k.in;
      EXPECT_EQ(int(a.nbrBondTypes & 0xf), k.bondType) << k.in << " atom " << e;
    }
    for (int i = 0; i < m.c->nAtoms(); i++) EXPECT_EQ(m.c->atom(i).common.charge, 0) << k.in;
  }
}

// Self-superposition counts worked by hand: a planar hexagon has all 12 of
// its ring symmetries as rotations; the trigonal pyramid of isobutane's
// carbons only its 3 rotations (its mirrors are improper); two atoms swap.
TEST(SelfSuperpositions, CountsOfSmallMolecules) {
  std::vector<std::vector<double>> hexagon;
  for (int k = 0; k < 6; k++)
    hexagon.push_back({1.39 * std::cos(k * M_PI / 3), 1.39 * std::sin(k * M_PI / 3), 0});
  struct Case {
    const char* smiles;
    std::vector<std::vector<double>> xyz;
    int count;
  };
  const Case kCases[] = {
      {"CCO", {{0, 0, 0}, {1.5, 0, 0}, {2.0, 1.3, 0}}, 1},
      {"O=O", {{0, 0, 0}, {1.2, 0, 0}}, 2},
      {"c1ccccc1", hexagon, 12},
      {"CC(C)C", {{0.9, 0.9, 0.9}, {0, 0, 0}, {0.9, -0.9, -0.9}, {-0.9, 0.9, -0.9}}, 3},
      {"CC(C)C", {}, 0},  // no coordinates
  };
  for (const Case& k : kCases) {
    Owned m(k.smiles);
    ASSERT_NE(m.c, nullptr) << k.smiles;
    if (!k.xyz.empty()) m.place(k.xyz);
    else m.c->setDim(0, false);
    ChemicalData* one[1] = {m.c};
    int out = -1;
    nofSelfSuper(one, 1, &out, 0);
    EXPECT_EQ(out, k.count) << k.smiles;
  }
  ChemicalData* none[1] = {nullptr};
  int out = -1;
  nofSelfSuper(none, 1, &out, 0);
  EXPECT_EQ(out, 0);
}

// tert-butanol: the methyls, their centre and the oxygen form one
// fragment of threefold symmetry; nothing is twofold.
TEST(SymmetricFragments, TertButanol) {
  struct Case {
    int k;
    int size;
  };
  const Case kCases[] = {{3, 5}, {-1, 5}, {2, 0}};
  for (const Case& k : kCases) {
    Owned m("CC(C)(C)O");
    EXPECT_EQ(countSymmerticalFragments(m.c, 0, k.k), k.size) << k.k;
  }
  Owned m("CC(C)(C)O");
  const unsigned bit = 1u << 20;
  for (int i = 0; i < m.c->nAtoms(); i++) m.c->atom(i).flags &= ~bit;
  ASSERT_EQ(countSymmerticalFragments(m.c, bit, 3), 5);
  int marked = 0;
  for (int i = 0; i < m.c->nAtoms(); i++) marked += (m.c->atom(i).flags & bit) ? 1 : 0;
  EXPECT_EQ(marked, 5);
  EXPECT_EQ(countSymmerticalFragments(nullptr, 0, -1), 0);
}

class ObjSymmetry : public AtomsTest {
protected:
  // Saves the current positions as the reference ones.
  static void saveReference(S_ML* ml) {
    for (S_AT* a : moleculeAtoms(ml))
      if (a->vk) a->vk->savedPos[0] = float(a->x), a->vk->savedPos[1] = float(a->y), a->vk->savedPos[2] = float(a->z);
  }
  static unsigned selectAll(S_ML* ml) {
    for (S_AT* a : moleculeAtoms(ml)) a->selMask |= 1u;
    ml->selMask |= 1u;
    return 1u;
  }
};

// The carboxylate oxygens of a built alanine residue are equivalent:
// swapping them leaves the RMSD over the mappings at zero, while moving
// the methyl carbon is undone by none. Unchanged coordinates give 0.
TEST_F(ObjSymmetry, SelfRmsdOverEquivalentMappings) {
  run("build string \"A\" name=\"ala\"\n");
  ASSERT_NE(sh->cuob, nullptr) << reported;
  S_ML* ml = sh->cuob->firstMol;
  const unsigned mask = selectAll(ml);
  saveReference(ml);
  SelfRmsdData* r = chemical_self_rmsd_init(mask, ml, 0);
  ASSERT_NE(r, nullptr);
  // 3! for the amino hydrogens, 3! for the methyl ones, 2 for the oxygens.
  EXPECT_EQ(r->mappingCount, 72);
  EXPECT_NEAR(chemical_self_rmsd(r, true), 0.0, 1e-6);
  EXPECT_NEAR(chemical_self_rmsd(r, false), 0.0, 1e-3);
  S_AT* o1 = atomNamed(ml, "o");
  S_AT* o2 = atomNamed(ml, "oxt");
  S_AT* cb = atomNamed(ml, "cb");
  ASSERT_TRUE(o1 && o2 && cb);
  std::swap(o1->x, o2->x), std::swap(o1->y, o2->y), std::swap(o1->z, o2->z);
  EXPECT_NEAR(chemical_self_rmsd(r, true), 0.0, 1e-6);
  const int n = int(r->atoms.size());
  cb->x += 0.5;
  EXPECT_NEAR(chemical_self_rmsd(r, true), std::sqrt(0.25 / n), 1e-5);
  chemical_self_rmsd_free(r);
  chemical_self_rmsd_free(nullptr);
  // Numbered hydrogens stay in place: only the oxygens swap.
  r = chemical_self_rmsd_init(mask, ml, SYM_HYDROGENS);
  EXPECT_EQ(r->mappingCount, 2);
  chemical_self_rmsd_free(r);

  SelfRmsdData empty;
  EXPECT_GT(chemical_self_rmsd(&empty, true), 1e19);
}

// Classes: the methyl hydrogens share one, their carbon has its own.
TEST_F(ObjSymmetry, EquivalenceClasses) {
  run("build string \"A\" name=\"ala\"\n");
  ASSERT_NE(sh->cuob, nullptr) << reported;
  S_ML* ml = sh->cuob->firstMol;
  const unsigned mask = selectAll(ml);
  EXPECT_GT(chemical_set_classes(mask, ml), 1);
  S_AT* h1 = atomNamed(ml, "hb1");
  S_AT* h3 = atomNamed(ml, "hb3");
  S_AT* cb = atomNamed(ml, "cb");
  ASSERT_TRUE(h1 && h3 && cb && h1->vk && h3->vk && cb->vk);
  EXPECT_EQ(h1->vk->scratchIndex, h3->vk->scratchIndex);
  EXPECT_NE(h1->vk->scratchIndex, cb->vk->scratchIndex);
  EXPECT_EQ(chemical_set_classes(1u << 7, ml), 0);  // nothing chosen
}

// Ethanol: oxygen highest, then the carbon bonded to it, then the methyl;
// with the numbering option the atoms are numbered in chain order.
TEST_F(ObjSymmetry, PrioritiesOfEthanol) {
  S_ML* ml = readHet("eth", "ETH", {{" C1 ", ' ', 0, 0, 0}, {" C2 ", ' ', 1.52, 0, 0}, {" O  ", ' ', 2.0, 1.35, 0}});
  ASSERT_NE(ml, nullptr);
  assignPriorities(ml, 0);
  S_AT* c1 = atomNamed(ml, "c1");
  S_AT* c2 = atomNamed(ml, "c2");
  S_AT* o = atomNamed(ml, "o");
  ASSERT_TRUE(c1 && c2 && o);
  EXPECT_LT(c1->uVal, c2->uVal);
  EXPECT_LT(c2->uVal, o->uVal);
  assignPriorities(ml, int(SYM_NUMBER_ATOMS));
  const std::vector<S_AT*> atoms = moleculeAtoms(ml);
  for (size_t i = 0; i < atoms.size(); i++) EXPECT_EQ(atoms[i]->uVal, float(i));
}

// The peer's labels: for each SMILES a PDB file of its embedded 3D form
// with hydrogens, and lines "name label" for its labelled centres.
std::vector<std::pair<std::string, std::string>> peerCentres(const std::string& smiles, const std::string& pdb) {
  // The PDB writer names atoms by element and a count per element.
  const std::string script = pdb + ".py";
  FILE* f = std::fopen(script.c_str(), "w");
  if (!f) return {};
  std::fprintf(f,
               "from rdkit import Chem\nfrom rdkit.Chem import AllChem, rdCIPLabeler\n"
               "m = Chem.AddHs(Chem.MolFromSmiles('%s'))\nAllChem.EmbedMolecule(m, randomSeed=11)\n"
               "open('%s', 'w').write(Chem.MolToPDBBlock(m))\nrdCIPLabeler.AssignCIPLabels(m)\n"
               "count = {}\nfor a in m.GetAtoms():\n"
               "    s = a.GetSymbol()\n    count[s] = count.get(s, 0) + 1\n"
               "    if a.HasProp('_CIPCode'):\n        print(s + str(count[s]), a.GetProp('_CIPCode'))\n",
               smiles.c_str(), pdb.c_str());
  std::fclose(f);
  const std::string command = "/usr/bin/python3 " + script;
  std::vector<std::pair<std::string, std::string>> out;
  FILE* pipe = popen(command.c_str(), "r");
  char line[128];
  while (pipe && std::fgets(line, sizeof line, pipe)) {
    char name[16], label[8];
    if (std::sscanf(line, "%15s %7s", name, label) == 2) out.push_back({name, label});
  }
  if (pipe) pclose(pipe);
  return out;
}

std::string lower(std::string t) {
  for (char& ch : t) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return t;
}

// R or S from the priorities of the centre's four neighbours; "tie" when
// two of them share one.
std::string labelFromPriorities(const S_AT* centre) {
  std::vector<const S_AT*> nb;
  for (S_AT** n = centre->nb; n && *n; n++) nb.push_back(*n);
  if (nb.size() != 4) return "degree " + std::to_string(nb.size());
  std::sort(nb.begin(), nb.end(), [](const S_AT* a, const S_AT* b) { return a->uVal > b->uVal; });
  for (int i = 0; i < 3; i++)
    if (nb[size_t(i)]->uVal == nb[size_t(i) + 1]->uVal) return "tie";
  double v[3][3];
  for (int i = 0; i < 3; i++)
    v[i][0] = nb[size_t(i)]->x - centre->x, v[i][1] = nb[size_t(i)]->y - centre->y,
    v[i][2] = nb[size_t(i)]->z - centre->z;
  const double triple = v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) -
                        v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
                        v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]);
  // Highest three turning clockwise seen with the lowest behind: R.
  return triple < 0 ? "R" : "S";
}

// Where the plain rules decide (atomic numbers, duplicated atoms of
// multiple bonds, outward spheres), the priorities give the peer's labels
// on its own embedded structures read through the command loop.
TEST_F(ObjSymmetry, PrioritiesGiveThePeersCipLabels) {
  const char* const kSmiles[] = {
      "C[C@@H](O)CC",       "C[C@H](N)C(=O)O",   "O[C@@H](C(=O)O)C", "F[C@H](Cl)Br",
      "C[C@H](CC)CO",       "N[C@@H](CS)C(=O)O", "C[C@H](C=C)CC",    "C[C@@H](C#C)C=C",
      "OC[C@H](N)C(C)C",
  };
  int k = 0;
  for (const char* smiles : kSmiles) {
    const std::string name = "cip" + std::to_string(k++);
    const std::string pdb = home + "/" + name + ".pdb";
    const auto centres = peerCentres(smiles, pdb);
    ASSERT_FALSE(centres.empty()) << smiles << ": python3-rdkit is needed for the peer's labels";
    S_ML* ml = readFile(pdb, name.c_str());
    ASSERT_NE(ml, nullptr) << smiles;
    assignPriorities(ml, 0);
    for (const auto& c : centres) {
      const S_AT* centre = atomNamed(ml, lower(c.first).c_str());
      ASSERT_NE(centre, nullptr) << smiles << " " << c.first;
      EXPECT_EQ(labelFromPriorities(centre), c.second) << smiles << " " << c.first;
    }
  }
}

// The Nof function over a chemical array with the word symmetry, through
// the command loop: tert-butanol's largest threefold fragment is all of it.
TEST_F(ObjSymmetry, NofSymmetryOfChemicalArrays) {
  S_ML* ml = readHet("tbu", "TBU",
                     {{" C1 ", ' ', 0, 0, 0}, {" C2 ", ' ', 0.888, 0.888, 0.888}, {" C3 ", ' ', 0.888, -0.888, -0.888},
                      {" C4 ", ' ', -0.888, 0.888, -0.888}, {" O1 ", ' ', -0.830, -0.830, 0.830}});
  ASSERT_NE(ml, nullptr);
  run("c = Chemical(a_tbu.)\nx = Chemical(a_tbu. exact)\n");  // laid out flat, and as placed
  struct Case {
    const char* call;
    const char* printed;
  };
  const Case kCases[] = {
      {"print Nof(c symmetry)\n", "5"},
      {"print Nof(c 3 symmetry)\n", "5"},
      {"print Nof(c 2 symmetry)\n", "0"},
      // The three turns about the C-O axis; the swaps of two methyls are mirrors.
      {"print Nof(x superimpose)\n", "3"},
      {"print Nof(x superimpose hydrogen)\n", "3"},
  };
  for (const Case& k : kCases) {
    printed.clear();
    run(k.call);
    EXPECT_EQ(printed.substr(0, printed.find_last_not_of(" \n") + 1), k.printed) << k.call << reported;
  }
  // A flat first chemical: self-superpositions need 3D coordinates.
  reported.clear();
  run("print Nof(c superimpose)\n");
  EXPECT_NE(reported.find("this function can be applied to 3D chemicals only"), std::string::npos) << reported;
}

// Index with the word enumerate: one vector per symmetry mapping of the
// selected molecule, the molecule's atom numbers from 1; tert-butanol's
// centre and oxygen stay, its three methyls take every order.
TEST_F(ObjSymmetry, IndexEnumeratesTheSymmetryMappings) {
  S_ML* ml = readHet("tbu", "TBU",
                     {{" C1 ", ' ', 0, 0, 0}, {" C2 ", ' ', 0.888, 0.888, 0.888}, {" C3 ", ' ', 0.888, -0.888, -0.888},
                      {" C4 ", ' ', -0.888, 0.888, -0.888}, {" O1 ", ' ', -0.830, -0.830, 0.830}});
  ASSERT_NE(ml, nullptr);
  struct Case {
    const char* call;
    const char* printed;
  };
  const Case kCases[] = {
      {"print Nof(Index(a_tbu. enumerate))\n", "6"},
      {"print Nof(Index(a_tbu. enumerate hydrogen))\n", "6"},
  };
  for (const Case& k : kCases) {
    printed.clear();
    run(k.call);
    EXPECT_EQ(printed.substr(0, printed.find_last_not_of(" \n") + 1), k.printed) << k.call << reported;
  }
  printed.clear();
  run("print Index(a_tbu. enumerate)\n");
  for (const char* v : {"( [5] 1, 2, 3, 4, 5 )", "( [5] 1, 3, 4, 2, 5 )", "( [5] 1, 4, 3, 2, 5 )"})
    EXPECT_NE(printed.find(v), std::string::npos) << v << " in " << printed << reported;
  reported.clear();
  run("print Nof(Index(a_none. enumerate))\n");
  EXPECT_NE(reported.find("Empty selection"), std::string::npos) << reported;
}

}  // namespace objsymmetry_test
