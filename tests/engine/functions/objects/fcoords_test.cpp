// Tests of the Xyz forms over chemical groups, chemicals and map grids:
// the carbons of three residues of 1hpv and the centres of their peptide
// groups against gemmi's reading of the file, the atoms of an SD record
// against RDKit's, and grid indices against the cell of a map header.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/functions/objects/valuefixture.h"
#include "tests/engine/testshell.h"
#include "tests/sourcedir.h"

namespace fcoords_test {

using Rows = std::vector<std::vector<double>>;

class XyzFormsTest : public valuefixture::ValueTest {
protected:
  // The rows of three numbers a Python script prints; the script's failure
  // names the package it needs.
  Rows peer(const std::string& script, const char* package) {
    testshell::writeFile(home + "/peer.py", script);
    FILE* p = popen(("/usr/bin/python3 " + home + "/peer.py").c_str(), "r");
    Rows out;
    if (!p) return out;
    double x, y, z;
    while (std::fscanf(p, "%lf %lf %lf", &x, &y, &z) == 3) out.push_back({x, y, z});
    EXPECT_EQ(pclose(p), 0) << package << " for /usr/bin/python3";
    return out;
  }
  void expectRows(const Rows& got, const Rows& want, double tolerance, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); i++) expectNear(got[i], want[i], tolerance, what + " row " + std::to_string(i));
  }
};

const std::string kHpv() { return testsource::sourceDir() + "/examples/1hpv.pdb"; }

// A one-atom probe matches every carbon once, in chain order; a peptide
// probe gives the centre of each match. The selection stays as it was.
TEST_F(XyzFormsTest, ChemicalGroupsOfResiduesAgainstGemmi) {
  run(("read pdb \"" + kHpv() + "\" mute\n").c_str());
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  // The file's columns 73 to 80 hold an old record tag, not element and
  // charge: gemmi reads the atom lines up to the B-factor and takes the
  // elements from the atom names.
  const std::string structure = "import gemmi\n"
                                "text = ''.join(l[:66] + '\\n' if l.startswith(('ATOM', 'HETATM')) else l "
                                "for l in open('" + kHpv() + "'))\n"
                                "st = gemmi.read_pdb_string(text)\n";
  const std::string residues = "for r in st[0]['A']:\n"
                               "    if 1 <= r.seqid.num <= 3:\n";
  const Rows carbons = peer(structure + residues +
                                "        for a in r:\n"
                                "            if a.element.name == 'C': print(a.pos.x, a.pos.y, a.pos.z)\n",
                            "gemmi (python3-gemmi)");
  ASSERT_EQ(carbons.size(), 16u);
  expectRows(rows("Xyz(a_1hpv.a/1:3 \"c\")"), carbons, 1e-3, "carbons");
  // C(=O)N: the carbonyl carbon, its oxygen and the next nitrogen, the
  // two backbone links inside the selection and the amide of Gln 2.
  const Rows centres =
      peer(structure + "ch = st[0]['A']\n"
               "def mean(atoms):\n"
               "    print(*[sum(getattr(a.pos, k) for a in atoms) / len(atoms) for k in 'xyz'])\n"
               "mean([ch[0]['C'][0], ch[0]['O'][0], ch[1]['N'][0]])\n"
               "mean([ch[1]['C'][0], ch[1]['O'][0], ch[2]['N'][0]])\n"
               "mean([ch[1]['CD'][0], ch[1]['OE1'][0], ch[1]['NE2'][0]])\n",
           "gemmi (python3-gemmi)");
  Rows got = rows("Xyz(a_1hpv.a/1:3 \"C(=O)N\")");
  ASSERT_EQ(got.size(), 3u);
  expectRows({got[0], got[1]}, {centres[0], centres[1]}, 1e-3, "backbone links");
  expectRows({got[2]}, {centres[2]}, 1e-3, "side-chain amide");
  EXPECT_EQ(whole("Nof(a_1hpv.a/1:3/c*)"), 16);
  // No match: no rows.
  EXPECT_TRUE(rows("Xyz(a_1hpv.a/1:3 \"S\")").empty());
}

// The one chemical of a parray: its atoms in record order.
TEST_F(XyzFormsTest, ChemicalAtomsAgainstRdkit) {
  const char* sdf = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";
  ASSERT_EQ(access(sdf, R_OK), 0) << sdf << " is missing: scripts/setup installs it with rdkit-data";
  run((std::string("read table \"") + sdf + "\" name=\"T\" mute\n").c_str());
  ASSERT_EQ(reported, "");
  const Rows want = peer(std::string("from rdkit import Chem\n"
                                     "m = next(iter(Chem.SDMolSupplier('") +
                             sdf +
                             "', removeHs=False)))\n"
                             "for p in m.GetConformer().GetPositions(): print(*p)\n",
                         "rdkit (python3-rdkit)");
  ASSERT_FALSE(want.empty());
  expectRows(rows("Xyz(T.mol[1])"), want, 1e-4, "record 1");
  // Two chemicals are not one.
  run("M_x = Xyz(T.mol[1:2])\n");
  EXPECT_NE(reported.find(" Syntax:\n Xyz("), std::string::npos) << reported;
}

// Grid indices (section, row, column) of a map whose columns run along x:
// the start indices plus the indices, times the grid step of each axis.
TEST_F(XyzFormsTest, GridPointsOfAMap) {
  S_VAMP* m = &sh->vamp[variable("m_g", WD_MAP)];
  const long long bytes = 1024 + 4LL * 4 * 3 * 2;
  m->fi = std::calloc(static_cast<size_t>(bytes), 1);
  m->bytes = bytes;
  m->layers = 1;
  m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
  int* h = static_cast<int*>(m->fi);
  float* hf = static_cast<float*>(m->fi);
  h[0] = 4, h[1] = 3, h[2] = 2, h[3] = 2;
  h[4] = -2, h[5] = 1, h[6] = 5;  // start of columns, rows, sections
  h[7] = 10, h[8] = 10, h[9] = 10;
  hf[10] = 5.f, hf[11] = 10.f, hf[12] = 20.f;
  hf[13] = hf[14] = hf[15] = 90.f;
  h[16] = 1, h[17] = 2, h[18] = 3;
  hf[25] = 0.5f, hf[29] = 1.f, hf[33] = 2.f;  // the diagonal of the skew matrix
  expectNear(reals("Xyz(m_g 0 0 0)"), {-1., 1., 10.}, 1e-6, "origin");
  expectNear(reals("Xyz(m_g 1 2 3)"), {0.5, 3., 12.}, 1e-6, "(1 2 3)");
  // Columns along z and sections along x swap the first and last.
  h[16] = 3, h[18] = 1;
  expectNear(reals("Xyz(m_g 1 2 3)"), {3., 3., 2.}, 1e-6, "swapped axes");
}

}  // namespace fcoords_test
