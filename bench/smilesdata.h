// The SMILES of rdkit-data's first_5K.smi that the chemistry benchmarks and
// tests read: the first column of every line.
#ifndef VKB_BENCH_SMILESDATA_H
#define VKB_BENCH_SMILESDATA_H

#include <fstream>
#include <string>
#include <vector>

inline const char* kFirst5K = "/usr/share/RDKit/Data/NCI/first_5K.smi";

inline std::vector<std::string> readSmilesColumn(const char* path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::string text = line.substr(0, line.find_first_of(" \t"));
    if (!text.empty()) out.push_back(text);
  }
  return out;
}

#endif
