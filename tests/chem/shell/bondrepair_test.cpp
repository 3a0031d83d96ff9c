// Tests of the bond repair of 3D molecules: a phenyl ring read with single
// bonds typed and written as Kekule codes 5 and 6, alternate locations
// typed pairwise (a small fixture and 3al1 of pymol-data), a molecule
// without rings left alone, ambiguous three-ring bonds, and the ligand of
// 1hpv (pymol-data) as the reader leaves it, against the peer's reading of
// pdb2pqr-doc's LIG_1HPV.mol2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/shell/bondrepair.h"
#include "chem/shell/chemfromatoms.h"
#include "tests/chem/shell/atomsfixture.h"

namespace bondrepair_test {

using atomsfixture::AtomsTest;
using atomsfixture::atomNamed;
using atomsfixture::code;
using atomsfixture::moleculeAtoms;
using atomsfixture::setCode;

const char* k1hpv = "/usr/share/pymol/data/tut/1hpv.pdb";
const char* k3al1 = "/usr/share/pymol/test/dat/3al1.pdb";
const char* kLigand = "/usr/share/doc/pdb2pqr/examples/ligands/LIG_1HPV.mol2";

class BondRepair : public AtomsTest {};

const char* kRing[6] = {"c1", "c2", "c3", "c4", "c5", "c6"};

// The codes of the six ring bonds in ring order.
std::vector<int> ringCodes(S_ML* ml) {
  std::vector<int> v;
  for (int i = 0; i < 6; i++) v.push_back(code(atomNamed(ml, kRing[i]), atomNamed(ml, kRing[(i + 1) % 6])));
  return v;
}

bool alternates(const std::vector<int>& codes, int single, int dbl) {
  const int first = codes[0];
  if (first != single && first != dbl) return false;
  for (size_t k = 0; k < codes.size(); k++)
    if (codes[k] != ((k % 2 == 0) == (first == single) ? single : dbl)) return false;
  return true;
}

// Types from the geometry give the single-bonded ring an alternating form;
// the Kekule pass writes it as 5 and 6. The read does both.
TEST_F(BondRepair, PhenylRingTypedThenKekule) {
  S_ML* ml = readHet("toluene", "TOL", atomsfixture::ring6(true));
  ASSERT_NE(ml, nullptr);
  EXPECT_TRUE(alternates(ringCodes(ml), 5, 6)) << ::testing::PrintToString(ringCodes(ml));
  EXPECT_EQ(code(atomNamed(ml, "c1"), atomNamed(ml, "c7")), 1);

  for (int i = 0; i < 6; i++) setCode(atomNamed(ml, kRing[i]), atomNamed(ml, kRing[(i + 1) % 6]), 1);
  ml->flags &= ~ML_BONDS_FIXED;
  EXPECT_EQ(chemical_fixBonds(ml, 1u, FB_TYPES), 0);
  EXPECT_TRUE(alternates(ringCodes(ml), 1, 2)) << ::testing::PrintToString(ringCodes(ml));
  EXPECT_NE(ml->flags & ML_BONDS_FIXED, 0u);
  chemical_arom2keckule(ml);
  EXPECT_TRUE(alternates(ringCodes(ml), 5, 6)) << ::testing::PrintToString(ringCodes(ml));
  // The aromatic codes themselves come out as the Kekule form too.
  for (int i = 0; i < 6; i++) setCode(atomNamed(ml, kRing[i]), atomNamed(ml, kRing[(i + 1) % 6]), 4);
  chemical_arom2keckule(ml);
  EXPECT_TRUE(alternates(ringCodes(ml), 5, 6)) << ::testing::PrintToString(ringCodes(ml));
  for (int i = 0; i < 6; i++) setCode(atomNamed(ml, kRing[i]), atomNamed(ml, kRing[(i + 1) % 6]), i % 2 + 1);
  EXPECT_EQ(chemical_aroma_plus(ml), 1);
  EXPECT_TRUE(alternates(ringCodes(ml), 5, 6)) << ::testing::PrintToString(ringCodes(ml));
}

// A ketone whose carbonyl has locations A and B: the double bond is set
// between the A copies and between the B copies; the methyl carbons
// without location reach each copy.
TEST_F(BondRepair, AlternateLocationsPairwise) {
  S_ML* ml = readHet("ketone", "KET",
                     {{" C1 ", ' ', 0.000, 0.000, 0.000}, {" C2 ", 'A', 1.280, 0.740, 0.050},
                      {" C2 ", 'B', 1.300, 0.700, -0.150}, {" O2 ", 'A', 1.280, 1.960, 0.100},
                      {" O2 ", 'B', 1.330, 1.900, -0.350}, {" C3 ", ' ', 2.560, 0.000, 0.000}});
  ASSERT_NE(ml, nullptr);
  S_AT* c2a = atomNamed(ml, "c2", 'a');
  S_AT* c2b = atomNamed(ml, "c2", 'b');
  S_AT* o2a = atomNamed(ml, "o2", 'a');
  S_AT* o2b = atomNamed(ml, "o2", 'b');
  S_AT* c1 = atomNamed(ml, "c1");
  ASSERT_TRUE(c2a && c2b && o2a && o2b && c1);
  struct Pair {
    S_AT* a;
    S_AT* b;
    int code;
  } pairs[] = {{c2a, o2a, 2}, {c2b, o2b, 2}, {c2a, o2b, -1}, {c2b, o2a, -1}, {c1, c2a, 1}, {c1, c2b, 1}};
  // As read; then again after the codes were spoiled.
  for (int round = 0; round < 2; round++) {
    for (const Pair& p : pairs) EXPECT_EQ(code(p.a, p.b), p.code) << round << " " << p.a->name << p.a->altLoc;
    setCode(c2a, o2a, 1);
    setCode(c2b, o2b, 1);
    chemical_fixBonds(ml, 1u, FB_TYPES);
  }
}

// The two conformers of 3al1's MPD: each copy's bonds carry the codes of
// its A partner's, and no bond joins copies of different locations.
TEST_F(BondRepair, AlternateLocationsOf3al1) {
  ASSERT_EQ(access(k3al1, R_OK), 0) << k3al1 << " missing: install pymol-data";
  readFile(k3al1, "3al1");
  S_OB* ob = ptobna("3al1");
  ASSERT_NE(ob, nullptr);
  S_ML* mpd = nullptr;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    if (!std::strcmp(ml->name, "mpd")) mpd = ml;
  ASSERT_NE(mpd, nullptr);
  int checked = 0;
  for (S_AT* a : moleculeAtoms(mpd)) {
    if (a->altLoc != 'a') continue;
    for (int k = 0; a->nb && a->nb[k]; k++) {
      S_AT* b = a->nb[k];
      EXPECT_NE(b->altLoc, 'b') << a->name;
      if (b->altLoc != 'a') continue;
      S_AT* a2 = atomNamed(mpd, a->name, 'b');
      S_AT* b2 = atomNamed(mpd, b->name, 'b');
      ASSERT_TRUE(a2 && b2) << a->name << " " << b->name;
      EXPECT_EQ(code(a2, b2), code(a, b)) << a->name << "-" << b->name;
      checked++;
    }
  }
  EXPECT_GT(checked, 20);
  S_ATLI atoms;
  S_ALTMAP alt;
  Chemical c = chemical_from_as_li(1u, nullptr, mpd, nullptr, false, HM_KEEP, &atoms, CF_KEEP3D, nullptr, &alt);
  EXPECT_EQ(c->nAtoms(), 22);
  EXPECT_EQ(alt.size(), 22u);
  EXPECT_EQ(std::string(c->formula(false, false).c_str()), "C6H14O2");
}

// Without rings nothing changes, even a wrong double bond.
TEST_F(BondRepair, NoRingsLeftAlone) {
  S_ML* ml = readHet("propane", "PRP",
                     {{" C1 ", ' ', 0, 0, 0}, {" C2 ", ' ', 1.52, 0, 0}, {" C3 ", ' ', 2.03, 1.43, 0.2}});
  ASSERT_NE(ml, nullptr);
  setCode(atomNamed(ml, "c1"), atomNamed(ml, "c2"), 2);
  chemical_arom2keckule(ml);
  EXPECT_EQ(code(atomNamed(ml, "c1"), atomNamed(ml, "c2")), 2);
  EXPECT_EQ(code(atomNamed(ml, "c2"), atomNamed(ml, "c3")), 1);
}

// Ambiguous bonds: none in a plain chain (count 0, molecule flag clear);
// the overlong side of a three-membered ring is deleted and counted.
TEST_F(BondRepair, AmbiguousBonds) {
  S_ML* chain = readHet("chain", "CHN", {{" C1 ", ' ', 0, 0, 0}, {" C2 ", ' ', 1.52, 0.2, 0.3}});
  ASSERT_NE(chain, nullptr);
  chain->flags &= ~ML_BONDS_FIXED;
  EXPECT_EQ(chemical_fixBonds(chain, 1u, FB_AMBIGUOUS), 0);
  EXPECT_EQ(chain->flags & ML_BONDS_FIXED, 0u);

  S_ML* ml = readHet("tri", "TRI",
                     {{" C1 ", ' ', 0, 0, 0}, {" C2 ", ' ', 1.50, 0, 0.1}, {" C3 ", ' ', 2.95, 0.4, 0.2}});
  ASSERT_NE(ml, nullptr);
  S_AT* c1 = atomNamed(ml, "c1");
  S_AT* c3 = atomNamed(ml, "c3");
  if (code(c1, c3) < 0) mkDtBond(c1, c3, 1, nullptr, BF_MAKE);
  ASSERT_EQ(code(c1, c3), 1);
  ml->flags &= ~ML_BONDS_FIXED;
  EXPECT_EQ(chemical_fixBonds(ml, 1u, FB_AMBIGUOUS), 1);
  EXPECT_EQ(code(c1, c3), -1);
  EXPECT_EQ(code(c1, atomNamed(ml, "c2")), 1);
  EXPECT_NE(ml->flags & ML_BONDS_FIXED, 0u);
}

std::string peerSmiles(const std::string& molfile) {
  std::string script =
      "import sys\n"
      "from rdkit import Chem\n"
      "def s(m):\n"
      "    Chem.RemoveStereochemistry(m)\n"
      "    return Chem.MolToSmiles(m, isomericSmiles=False)\n"
      "print(s(Chem.MolFromMolFile(sys.argv[1])))\n"
      "print(s(Chem.MolFromMol2File(sys.argv[2])))\n";
  std::string dir = "/tmp";
  if (const char* h = getenv("HOME")) dir = h;
  std::string py = dir + "/peer.py";
  FILE* f = std::fopen(py.c_str(), "w");
  if (!f) return "";
  std::fputs(script.c_str(), f);
  std::fclose(f);
  std::string command = "/usr/bin/python3 " + py + " " + molfile + " " + kLigand + " 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
  pclose(p);
  return out;
}

// The ligand of 1hpv as the read leaves it: its molfile reads in the peer
// as the pdb2pqr ligand does (two aromatic rings, the sulfonyl S(=O)(=O),
// the carbamate C=O, a saturated tetrahydrofuran).
TEST_F(BondRepair, LigandOf1hpv) {
  ASSERT_EQ(access(k1hpv, R_OK), 0) << k1hpv << " missing: install pymol-data";
  ASSERT_EQ(access(kLigand, R_OK), 0) << kLigand << " missing: install pdb2pqr-doc";
  readFile(k1hpv, "1hpv");
  S_OB* ob = ptobna("1hpv");
  ASSERT_NE(ob, nullptr);
  S_ML* lig = nullptr;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    if (!std::strcmp(ml->name, "m478")) lig = ml;
  ASSERT_NE(lig, nullptr);
  int counts[16] = {0};
  for (S_AT* a : moleculeAtoms(lig))
    for (int k = 0; a->nb && a->nb[k]; k++)
      if (a->nb[k]->re && a->nb[k]->re->ml == lig) counts[code(a, a->nb[k]) & 15]++;
  EXPECT_EQ(counts[5] / 2, 6);
  EXPECT_EQ(counts[6] / 2, 6);
  EXPECT_EQ(counts[2] / 2, 3);  // S=O twice and C=O
  EXPECT_EQ(counts[4], 0);

  std::string path = home + "/lig.mol";
  run("show a_1hpv.m478 mol\n");
  std::string text = printed;
  size_t end = text.find("M  END");
  ASSERT_NE(end, std::string::npos) << text;
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(text.substr(0, end + 7).c_str(), f);
  std::fclose(f);
  std::string peer = peerSmiles(path);
  size_t nl = peer.find('\n');
  ASSERT_NE(nl, std::string::npos) << "the peer (/usr/bin/python3 with python3-rdkit) gave nothing";
  EXPECT_EQ(peer.substr(0, nl), peer.substr(nl + 1, peer.size() - nl - 2));
  EXPECT_EQ(peer.substr(0, nl), "CC(C)CN(CC(O)C(Cc1ccccc1)NC(=O)OC1CCOC1)S(=O)(=O)c1ccc(N)cc1");
}

}  // namespace bondrepair_test
