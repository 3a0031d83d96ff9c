// The peer of the SMARTS count benchmark, run by it as a child: the
// molecules of a SMILES file (first column) parsed once, each SMARTS of a
// pattern file (label <tab> SMARTS lines) parsed once, and per pattern the
// number of unique matches in every molecule, one line of counts per
// pattern on standard output.
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <GraphMol/GraphMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/Substruct/SubstructMatch.h>
#include <RDGeneral/RDLog.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SMILES_FILE PATTERN_FILE\n", argv[0]);
    return 2;
  }
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  std::vector<std::unique_ptr<RDKit::ROMol>> molecules;
  std::ifstream in(argv[1]);
  for (std::string line; std::getline(in, line);) {
    const std::string text = line.substr(0, line.find_first_of(" \t"));
    std::unique_ptr<RDKit::ROMol> m;
    try {
      m.reset(RDKit::SmilesToMol(text));
    } catch (const std::exception&) {
    }
    molecules.push_back(std::move(m));
  }
  std::ifstream patterns(argv[2]);
  for (std::string line; std::getline(patterns, line);) {
    std::istringstream fields(line);
    std::string label, smarts;
    if (!(fields >> label >> smarts)) continue;
    std::unique_ptr<RDKit::ROMol> q(RDKit::SmartsToMol(smarts));
    if (!q) {
      std::fprintf(stderr, "cannot read %s\n", smarts.c_str());
      return 1;
    }
    std::string counts = label;
    for (const auto& m : molecules) {
      std::vector<RDKit::MatchVectType> matches;
      counts += ' ' + (m ? std::to_string(RDKit::SubstructMatch(*m, *q, matches)) : std::string("-"));
    }
    std::puts(counts.c_str());
  }
  return 0;
}
