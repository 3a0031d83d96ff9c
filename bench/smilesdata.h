// The SMILES of rdkit-data's first_5K.smi that the chemistry benchmarks and
// tests read (the first column of every line), and the records of an SD
// file as texts.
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

// The records of an SD file, each with its data items and "$$$$" line.
inline std::vector<std::string> splitSdRecords(const char* path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  std::string line, text;
  while (std::getline(in, line)) {
    text += line;
    text += '\n';
    if (line.compare(0, 4, "$$$$") == 0) {
      out.push_back(text);
      text.clear();
    }
  }
  if (!text.empty()) out.push_back(text);
  return out;
}

#endif
