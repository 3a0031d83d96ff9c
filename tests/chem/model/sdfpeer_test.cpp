// The structure files of the installed corpora against the comparison peer
// (python3-rdkit, through tools/chem/peer_formulas.py): for every record of
// the SD files, Molfiles and MOL2 files, the molecular formula (hydrogens
// included) and the net charge this model reads against the peer's. Where
// the models differ on purpose, the table below holds the difference and
// its reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/io/kivfd.h"
#include "chem/model/elements.h"
#include "chem/model/molreader.h"
#include "tests/chem/model/peerformulas.h"

namespace sdfpeer_test {

using peerformulas::Record;

// Element code of a formula symbol; D and T count as hydrogen (the peer's
// hydrogens carry their mass in the isotope shift), X as a pseudo atom.
int codeOf(const std::string& symbol) {
  if (symbol == "D" || symbol == "T") return 1;
  if (symbol == "X") return 0;
  for (int e = 1; e <= 103; ++e) {
    const char* s = Elements[e].symbol;
    std::string t(1, s[0]);
    if (s[1] != ' ' && s[1] != 0) t += s[1];
    if (t == symbol) return e;
  }
  return -1;
}

// The counts of a formula text such as "C6H5ClO2"; -1 collects symbols that
// are not elements.
std::map<int, int> countsOf(const std::string& formula) {
  std::map<int, int> counts;
  size_t i = 0;
  while (i < formula.size()) {
    std::string symbol(1, formula[i++]);
    if (i < formula.size() && std::islower(static_cast<unsigned char>(formula[i])))
      symbol += formula[i++];
    int n = 0;
    while (i < formula.size() && std::isdigit(static_cast<unsigned char>(formula[i])))
      n = 10 * n + (formula[i++] - '0');
    counts[codeOf(symbol)] += n ? n : 1;
  }
  return counts;
}

std::string written(const std::map<int, int>& counts) {
  std::string t;
  for (const auto& zn : counts)
    t += (t.empty() ? "" : " ") + std::to_string(zn.first) + ":" + std::to_string(zn.second);
  return t;
}

TEST(FormulaCounts, ReadsTheWriterGroups) {
  struct Case {
    const char* formula;
    const char* counts;
  };
  const Case cases[] = {
      {"C6H6", "1:6 6:6"},
      {"CH4", "1:4 6:1"},
      {"C2H3ClO2", "1:3 6:2 8:2 17:1"},
      {"CD4", "1:4 6:1"},
      {"C7H2NO3SX3", "0:3 1:2 6:7 7:1 8:3 16:1"},
      {"CuO4", "8:4 29:1"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(countsOf(c.formula)), c.counts) << c.formula;
}

int netCharge(const Chemical& c) {
  int q = 0;
  for (int i = 0; i < c->nAtoms(); ++i) q += c->atom(i).common.charge;
  return q / 12;
}

// The peer's lines of one file in the script's mode ("sd" or "mol2").
std::vector<Record> peerRecords(const char* path, const char* mode) {
  std::string command = "/usr/bin/python3 '" + peerformulas::scriptPath(__FILE__) + "' '" +
                        path + "' " + mode + " 2>&1";
  std::vector<Record> out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
  pclose(p);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    Record r = peerformulas::parseRecordLine(line);
    if (r.number == 0) {
      ADD_FAILURE() << path << ": " << line << " (install python3-rdkit)";
      break;
    }
    out.push_back(r);
  }
  return out;
}

struct File {
  const char* path;
  const char* package;
  const char* mode;
  size_t records;
};

// A record whose formula or charge this model gives otherwise on purpose:
// hydrogens and charge are this model's minus the peer's. For a record the
// peer rejects, ours is the formula this model gives.
struct Known {
  const char* file;  // end of the path
  int record;        // from 1
  int hydrogens, charge;
  const char* ours;
};

// Every SD record agrees with the peer. The MOL2 differences all come from
// the reader's rule that MOL2 atoms carry no formal charge (its atom types
// give none): a group the peer reads charged is neutral here, and an atom
// whose charge the peer uses to fill its valence gets hydrogens instead.
const Known knownDifferences[] = {
    // Carboxylate oxygen (O.3 on C.2, no hydrogen): -1 there, OH here.
    {"small03.mol2", 2, 1, 1, nullptr},
    // A protonated ring nitrogen (N.2 with its hydrogen in the file): +1
    // there, neutral here with the same atoms.
    {"small03.mol2", 3, 0, -1, nullptr},
    // Zwitterion (iminium and carboxylate): the carboxylate gets a hydrogen.
    {"small03.mol2", 4, 1, 0, nullptr},
    // Oxalate without hydrogens: both oxygens get one.
    {"small03.mol2", 5, 2, 2, nullptr},
    // The peer rejects the element "BR" spelt in capitals as the atom type;
    // the sulfonyl oxygens (O.3, single bonds) get a hydrogen each here.
    {"small03.mol2", 6, 0, 0, "C9H10BrNO3S2"},
    // Nitro group (N.2 with O.2 and O.3): [N+](=O)[O-] there, N(=O)O here.
    {"small03.mol2", 8, 1, 0, nullptr},
    // Two oxygens and the nitrogen of an S(O)(O)N group, all single bonded
    // and charged -1 there (with a +1 ring nitrogen), take a hydrogen each.
    {"small03.mol2", 9, 3, 2, nullptr},
    // Zwitterion (phenolate and pyridinium): the oxygen gets a hydrogen.
    {"small03.mol2", 10, 1, 0, nullptr},
    // Two nitro groups.
    {"small03.mol2", 12, 2, 0, nullptr},
    // Two protonated ring nitrogens with their hydrogens in the file.
    {"small03.mol2", 13, 0, -2, nullptr},
    // The hydroxy carbon of the C(O) group has three neighbours and no
    // hydrogen in the file: the peer keeps it a radical, this model fills
    // its valence with a hydrogen.
    {"LIG_1XL5.mol2", 1, 1, 0, nullptr},
};

const Known* knownDifference(const std::string& path, int record) {
  for (const Known& k : knownDifferences) {
    std::string end = k.file;
    if (record == k.record && path.size() >= end.size() &&
        path.compare(path.size() - end.size(), end.size(), end) == 0)
      return &k;
  }
  return nullptr;
}

void compareFile(const File& f) {
  SCOPED_TRACE(f.path);
  ASSERT_EQ(access(f.path, R_OK), 0) << f.path << " is missing: install " << f.package;
  ASSERT_EQ(access("/usr/bin/python3", X_OK), 0) << "python3 is missing: install python3";
  std::vector<Record> peer = peerRecords(f.path, f.mode);
  ASSERT_EQ(peer.size(), f.records);
  KivIn in(f.path, 0, false);
  GVector<Chemical> got;
  KivString msg;
  bool ok = std::string(f.mode) == "sd" ? Chemical::readSDF(in, got, &msg, nullptr)
                                        : Chemical::readMol2(in, got, &msg, nullptr);
  ASSERT_TRUE(ok) << msg.c_str();
  ASSERT_EQ(size_t(got.size()), f.records);
  for (size_t r = 0; r < f.records; ++r) {
    const Record& p = peer[r];
    Chemical c = got[int(r)];
    std::map<int, int> ours = countsOf(c->formula(false, false).c_str());
    int charge = netCharge(c);
    const Known* k = knownDifference(f.path, int(r + 1));
    if (!p.formula.known) {
      if (k && k->ours)
        EXPECT_STREQ(c->formula(false, false).c_str(), k->ours) << "record " << r + 1;
      else
        ADD_FAILURE() << "record " << r + 1 << ": the peer rejects it; ours "
                      << c->formula(false, false).c_str() << ", charge " << charge;
      continue;
    }
    std::map<int, int> want = p.formula.counts;
    int wantCharge = p.charge;
    if (k) {
      want[1] += k->hydrogens;
      if (want[1] == 0) want.erase(1);
      wantCharge += k->charge;
    }
    EXPECT_EQ(written(ours), written(want))
        << "record " << r + 1 << " (" << c->name.c_str() << "): ours " << written(ours)
        << ", the peer's " << written(p.formula.counts);
    EXPECT_EQ(charge, wantCharge) << "record " << r + 1 << " (" << c->name.c_str()
                                  << "): ours " << charge << ", the peer's " << p.charge;
  }
}

TEST(SdfPeer, FormulaAndChargeOfEverySdRecord) {
  const File files[] = {
      {"/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf", "rdkit-data", "sd", 47},
      {"/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf", "rdkit-data", "sd", 200},
      {"/usr/share/RDKit/Data/NCI/first_200.props.sdf", "rdkit-data", "sd", 200},
      {"/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf", "rdkit-data", "sd", 163},
      {"/usr/share/pymol/test/dat/ligs3d.sdf", "pymol-data", "sd", 10},
      {"/usr/share/pymol/test/dat/small01.mol", "pymol-data", "sd", 1},
      {"/usr/share/RDKit/Projects/DbCLI/testData/bzr_q1.mol", "rdkit-data", "sd", 1},
      {"/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810_scaffold.mol", "rdkit-data", "sd",
       1},
      {"/usr/share/openbabel/3.1.1/templates.sdf", "libopenbabel7", "sd", 2},
  };
  for (const File& f : files) compareFile(f);
}

TEST(SdfPeer, FormulaOfEveryMol2Molecule) {
  const File files[] = {
      {"/usr/share/pymol/test/dat/small03.mol2", "pymol-data", "mol2", 16},
      {"/usr/share/doc/pdb2pqr/examples/ligands/LIG_1ABF.mol2", "pdb2pqr-doc", "mol2", 1},
      {"/usr/share/doc/pdb2pqr/examples/ligands/LIG_1HPV.mol2", "pdb2pqr-doc", "mol2", 1},
      {"/usr/share/doc/pdb2pqr/examples/ligands/LIG_1HPX.mol2", "pdb2pqr-doc", "mol2", 1},
      {"/usr/share/doc/pdb2pqr/examples/ligands/LIG_1QBS.mol2", "pdb2pqr-doc", "mol2", 1},
      {"/usr/share/doc/pdb2pqr/examples/ligands/LIG_1XL5.mol2", "pdb2pqr-doc", "mol2", 1},
  };
  for (const File& f : files) compareFile(f);
}

}  // namespace sdfpeer_test
