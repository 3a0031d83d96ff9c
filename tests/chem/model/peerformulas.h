// The comparison peer's formulas of the real SMILES sets (rdkit-data,
// through tools/chem/peer_formulas.py and python3-rdkit): the sets, one
// parsed line per molecule, and the molecules whose hydrogen count this
// model gives otherwise on purpose, each with its reason. Read by the
// console tests of MolWeight and MolFormula; the per-record lines of the
// script's SD and MOL2 modes are read by the structure file tests.
#ifndef VKB_TESTS_CHEM_MODEL_PEERFORMULAS_H
#define VKB_TESTS_CHEM_MODEL_PEERFORMULAS_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/chem/model/consolepath.h"
#include "tests/engine/testshell.h"

namespace peerformulas {

// The peer's script, found from the place of the calling test's source
// file (its __FILE__) in the source tree.
inline std::string scriptPath(const char* testFile) {
  std::string here = testFile;
  size_t at = here.rfind("tests/chem/");
  return (at == std::string::npos ? std::string() : here.substr(0, at)) +
         "tools/chem/peer_formulas.py";
}

struct Set {
  const char* path;
  const char* options;  // column and format for the script
};
const Set sets[] = {
    {"/usr/share/RDKit/Data/NCI/first_5K.smi", "0"},
    {"/usr/share/RDKit/Contrib/Fastcluster/cdk2.smi", "1"},
    {"/usr/share/RDKit/Contrib/SA_Score/data/zim.100.txt", "0 header"},
    {"/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810.smi", "0"},
    {"/usr/share/RDKit/Data/Pains/test_data/wehi_mols.csv", "0 csv"},
};

struct Molecule {
  std::string smiles;
  bool known = false;          // the peer read it
  std::map<int, int> counts;   // element code -> atoms, 1 = all hydrogens
  int isotopeShift = 0;
};

// One line of the script: SMILES, "Z:n ..." or "none", isotope shift.
inline Molecule parseLine(const std::string& line) {
  Molecule m;
  std::istringstream fields(line);
  std::string formula;
  std::getline(fields, m.smiles, '\t');
  std::getline(fields, formula, '\t');
  fields >> m.isotopeShift;
  if (formula == "none" || formula.empty()) return m;
  m.known = true;
  std::istringstream pairs(formula);
  std::string pair;
  while (pairs >> pair) {
    size_t colon = pair.find(':');
    m.counts[std::stoi(pair.substr(0, colon))] = std::stoi(pair.substr(colon + 1));
  }
  return m;
}

// One record of the script's SD or MOL2 mode: record number (from 1),
// "Z:n ..." or "none", isotope shift, net charge.
struct Record {
  int number = 0;
  Molecule formula;  // smiles stays empty
  int charge = 0;
};

inline Record parseRecordLine(const std::string& line) {
  Record r;
  size_t tab = line.find('\t');
  if (tab == std::string::npos) return r;
  r.number = std::atoi(line.c_str());
  // The fields after the number read as those of a SMILES line whose text
  // is empty; the charge is the last field.
  std::string rest = line.substr(tab);
  r.formula = parseLine(rest);
  size_t last = rest.rfind('\t');
  if (last != std::string::npos && last > 0) r.charge = std::atoi(rest.c_str() + last + 1);
  return r;
}

// The texts read here and the reasons this model's hydrogens differ from
// the peer's; the difference is this model's hydrogens minus the peer's.
struct Known {
  const char* smiles;
  int hydrogens;
};
const Known knownDifferences[] = {
    // Phosphorus with a bond order sum of 4 has valence 3 here (an H-phosphonate
    // or a neutral four-bonded phosphine gets no hydrogen); the peer gives it 5.
    {"CCCCC(CC)COP(=O)OCC(CC)CCCC", -1},
    {"CCOP(=O)OCC", -1},
    {"CCCCOP(=O)OCCCC", -1},
    {"OP(=O)C1=CC=CC=C1", -1},
    {"OC1=CC(=C(O)C=C1)P(C2=CC=CC=C2)(C3=CC=CC=C3)C4=CC=CC=C4", -1},
    // Aromatic sulfur carrying two exocyclic oxygens (benzothiophene and
    // benzisothiazole 1,1-dioxides): not aromatic in this model, so the ring
    // keeps its aromatic bonds without a Kekule form.
    {"s1(nc(c2c1cccc2)N(N=Cc3cc4c(cc3)OCO4)C)(=O)=O", 2},
    {"s1(nc(c2c1cccc2)N(NC(=O)CN3CCCCCC3)C)(=O)=O", 2},
    {"s1(c2c(c(c1)C(=O)O)cccc2)(=O)=O", 2},
    {"FC(F)(F)c1c(cccc1)Nc2ns(c3c2cccc3)(=O)=O", 2},
    {"s1(nc(c2c1cccc2)NN=Cc3occc3)(=O)=O", 2},
    {"s1(nc(c2c1cccc2)N(N=Cc3cnccc3)CCO)(=O)=O", 2},
    {"s1(c2c(cc1)ccc(c2)NS(=O)(=O)c3ccc(cc3)C(CC)(C)C)(=O)=O", 2},
    {"s1(c2c(cc1)ccc(c2)NS(=O)(=O)c3ccc(cc3)OCCCC)(=O)=O", 2},
    {"Clc1ccc(cc1)N(CCO)c2ns(c3c2cccc3)(=O)=O", 2},
    {"s1(c2c(c(c1)C(=O)OCC=C)cccc2)(=O)=O", 2},
    {"Clc1c(s(c2c1cccc2)(=O)=O)C(=O)OC", 2},
    {"s1(nc(c2c1cccc2)N3CCN(CC3)C(=O)c4occc4)(=O)=O", 2},
    {"s1(nc(c2c1cccc2)Nc3scc(n3)-c4ccccc4)(=O)=O", 2},
    {"Fc1c(cc(cc1)S(=O)(=O)Nc3cc2s(ccc2cc3)(=O)=O)Cl", 2},
    {"Fc1c(cccc1)C(=O)N2CCN(CC2)c3ns(c4c3cccc4)(=O)=O", 2},
    {"Fc1c(cccc1)OCCNc2ns(c3c2cccc3)(=O)=O", 2},
    // Fused five-membered systems with a bridgehead nitrogen (imidazo-
    // benzimidazoles, imidazopurines, triazolo and oxadiazolo fusions): this
    // model's aromaticity and Kekule form leave the hydrogens elsewhere.
    {"Clc1ccc(cc1)-c4n(c2n(c3c(n2)N(C(=O)N(C3=O)C)C)c4)CCCC", 1},
    {"n21c(nnc1)c(nc3nonc32)N(CC)c4ccccc4", 2},
    {"n31c(n(c(c1)C(C)(C)C)CCCNC2CCCCC2)nc4c3cccc4", 1},
    {"n21c(n(c(c1)C(C)(C)C)CCCO)nc3c2cccc3", 1},
    {"n21c(n(c(c1)C)CCO)nc3c2cccc3", 1},
    {"s1c(ccc1)-c4n(c2n(c3c(n2)N(C(=O)N(C3=O)C)C)c4)CCO", 1},
    {"S(CCCC)c2n1ncn(c1nn2)N=Cc3cc(c(cc3)O)OC", 1},
    // A flavin: the pyrimidinedione ring keeps the exocyclic C=O veto.
    {"Cc1cc2nc3c(=O)[nH]c(=O)nc-3n(CC(O)C(O)C(O)CO)c2cc1C", 1},
};

inline int knownDifference(const std::string& smiles) {
  for (const Known& k : knownDifferences)
    if (smiles == k.smiles) return k.hydrogens;
  return 0;
}

// The console the test runs: present, or the test fails (VKB_CONSOLE given)
// or is skipped; empty when it cannot run.
inline std::string requireConsole() {
  std::string console = chemConsolePath();
  if (!console.empty() && access(console.c_str(), X_OK) == 0) return console;
#ifdef VKB_CONSOLE
  ADD_FAILURE() << "the console is missing: " << console;
#endif
  return "";
}

// The peer's molecules of every set of sets, in that order, printed by one
// run of the script (an empty line after each set); a failure to run it
// fails the calling test.
inline std::vector<std::vector<Molecule>> peerMoleculesOfSets(const std::string& home,
                                                              const char* testFile) {
  EXPECT_EQ(0, access("/usr/bin/python3", X_OK)) << "python3 is missing: install python3";
  std::string command = "/usr/bin/python3 '" + scriptPath(testFile) + "'";
  for (const Set& set : sets) {
    EXPECT_EQ(0, access(set.path, R_OK)) << set.path << " is missing: install rdkit-data";
    if (&set != sets) command += " +";
    command += std::string(" '") + set.path + "' " + set.options;
  }
  std::string errors;
  std::string peer = testshell::runIn(home, command, &errors);
  EXPECT_EQ("", errors) << "install python3-rdkit";
  std::vector<std::vector<Molecule>> out(1);
  std::istringstream lines(peer);
  std::string line;
  while (std::getline(lines, line) && out.size() <= std::size(sets)) {
    if (line.empty()) out.emplace_back();
    else out.back().push_back(parseLine(line));
  }
  out.resize(std::size(sets));
  for (size_t k = 0; k < out.size(); ++k) EXPECT_FALSE(out[k].empty()) << sets[k].path;
  return out;
}

// What the console prints for function('SMILES') of each molecule, run as
// one script in home.
inline std::string consoleAnswers(const std::string& home, const std::string& console,
                                  const char* function, const std::vector<Molecule>& molecules) {
  std::string script;
  for (const Molecule& m : molecules)
    script += std::string("test filter \"") + function + "('" + m.smiles + "')\"\n";
  std::string path = home + "/answers.vek";
  testshell::writeFile(path, script);
  std::string errors;
  std::string printed = testshell::runIn(home, "'" + console + "' '" + path + "'", &errors);
  EXPECT_EQ("", errors);
  return printed;
}

}  // namespace peerformulas

#endif
