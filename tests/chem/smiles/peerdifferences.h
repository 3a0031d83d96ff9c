// The molecules of rdkit-data's NIBR sample and the patterns where this
// system differs from both comparison peers on purpose, with the reason;
// every test that holds this system to the peers' answers reads them,
// and the answers of tools/chem/peer_matches.py.
#ifndef VKB_TESTS_CHEM_SMILES_PEERDIFFERENCES_H
#define VKB_TESTS_CHEM_SMILES_PEERDIFFERENCES_H

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace peerdifferences {

// Molecules and patterns where this system and both peers differ on purpose.
struct Difference {
  const char* pattern;
  const char* smiles;  // null: every molecule
  const char* reason;
};
inline const Difference known[] = {
    {"[#6]-!@[#6]", nullptr,
     "the SMARTS dialect reads \"#6\" as an aliphatic carbon (upper-case rule), so chain bonds "
     "at aromatic carbons do not match"},
    {"[nH]", "CCOC(=O)C1=C(Nc2cc(SC)ccc2C1=O)c3cccc(OC)c3",
     "the peers call the 4-quinolone ring aromatic; this model's aromaticity does not"},
    {"[NX3;H2,H1;!$(NC=O)]", "CCOC(=O)C1=C(Nc2cc(SC)ccc2C1=O)c3cccc(OC)c3",
     "the same ring: here its NH is an aliphatic N"},
    {"[nH]", "CC1=C(CN=C(O)c2cnn(Cc3ccc(NC(=NC4CC4)O)cc3)c2)C(=CC(=N)N1)C",
     "the peers call the 2-imino-dihydropyridine ring aromatic; this model does not"},
    {"[NX3;H2,H1;!$(NC=O)]", "CC(=O)Nc1ccc2Nc3n[nH]cc3N=C(c4ccccc4Cl)c2c1",
     "this model's aromaticity takes the diazepine NH as aromatic, the peers' do not"},
};
// The peers disagree on "*=[O;D1]" in the perchlorate salt
// C\\C(=C/C(=[NH+]c1ccccc1)C)\\Nc2ccccc2.[O-]Cl(=O)(=O)=O: python3-rdkit rewrites
// perchlorate as charge-separated [Cl+3]([O-])4 with no Cl=O bond left;
// Open Babel and this system keep the written double bonds.

inline bool isKnown(const std::string& pattern, const std::string& smiles) {
  for (const Difference& d : known)
    if (pattern == d.pattern && (!d.smiles || smiles == d.smiles)) return true;
  return false;
}

// One peer's answers from the script: the patterns and, per molecule, its
// SMILES and one character per pattern ("1", "0", "-" rejected) or "none".
struct PeerAnswers {
  std::vector<std::string> patterns;
  std::vector<std::pair<std::string, std::string>> molecules;
};

inline PeerAnswers readAnswers(const std::string& printed) {
  PeerAnswers a;
  std::istringstream lines(printed);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("P\t", 0) == 0) a.patterns.push_back(line.substr(2));
    if (line.rfind("M\t", 0) == 0) {
      size_t tab = line.find('\t', 2);
      a.molecules.push_back({line.substr(2, tab - 2), line.substr(tab + 1)});
    }
  }
  return a;
}

}  // namespace peerdifferences

#endif
