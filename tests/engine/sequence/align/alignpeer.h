// What the aligner tests share for comparing with EMBOSS: its matrices as
// 27 x 27 code tables, sequences of the Debian test files (FASTA and
// SWISS-PROT), and the scores of needle and water run as child processes
// on the same sequences, matrix and penalties.
#ifndef VKB_TESTS_ENGINE_SEQUENCE_ALIGN_ALIGNPEER_H
#define VKB_TESTS_ENGINE_SEQUENCE_ALIGN_ALIGNPEER_H

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/testshell.h"

namespace alignpeer {

const char* const kEmbossData = "/usr/share/EMBOSS/data/";

// The EMBOSS matrix file (EBLOSUM62, EPAM250, EDNAFULL) as scores of codes
// (letter - 'A', '*' 26); letters the file lacks score as its X row and
// column. false when the file cannot be read.
inline bool readEmbossMatrix(const std::string& name, float (*v)[27]) {
  std::ifstream in(kEmbossData + name);
  if (!in) return false;
  std::string line;
  std::vector<char> cols;
  std::vector<std::vector<float>> vals(27, std::vector<float>(27, 0));
  std::vector<bool> seen(27, false);
  auto cd = [](char c) { return c == '*' ? 26 : std::toupper(static_cast<unsigned char>(c)) - 'A'; };
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    if (cols.empty()) {
      char c;
      while (ls >> c) cols.push_back(c);
      continue;
    }
    char r;
    ls >> r;
    for (char c : cols) ls >> vals[cd(r)][cd(c)];
    seen[cd(r)] = true;
  }
  for (int i = 0; i < 27; i++)
    for (int j = 0; j < 27; j++) v[i][j] = vals[seen[i] ? i : 23][seen[j] ? j : 23];
  return !cols.empty();
}

using Sequences = std::vector<std::pair<std::string, std::string>>;

// Name (first word of the header) and upper-case letters of every entry.
inline Sequences readFasta(const std::string& path) {
  Sequences seqs;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '>') {
      seqs.push_back({line.substr(1, line.find(' ') - 1), ""});
    } else if (!seqs.empty()) {
      for (char c : line)
        if (std::isalpha(static_cast<unsigned char>(c))) seqs.back().second += static_cast<char>(std::toupper(c));
    }
  }
  return seqs;
}

// The entries of a SWISS-PROT flat file: the ID name and the SQ letters.
inline Sequences readSwiss(const std::string& path) {
  Sequences seqs;
  std::ifstream in(path);
  std::string line;
  bool letters = false;
  while (std::getline(in, line)) {
    if (line.compare(0, 5, "ID   ") == 0) {
      std::istringstream ls(line.substr(5));
      std::string name;
      ls >> name;
      seqs.push_back({name, ""});
      letters = false;
    } else if (line.compare(0, 2, "SQ") == 0) {
      letters = true;
    } else if (line.compare(0, 2, "//") == 0) {
      letters = false;
    } else if (letters && !seqs.empty()) {
      for (char c : line)
        if (std::isalpha(static_cast<unsigned char>(c))) seqs.back().second += c;
    }
  }
  return seqs;
}

// The entry of that name, or an empty pair.
inline std::pair<std::string, std::string> named(const Sequences& seqs, const std::string& name) {
  for (const auto& s : seqs)
    if (s.first == name) return s;
  return {};
}

// The "# Score:" of needle (default free end gaps) or water on the two
// sequences written to files in folder; NAN when the peer gave none, with
// its errors in *errors.
inline double peerScore(const std::string& peer, const std::string& folder, const std::string& a,
                        const std::string& b, const std::string& matrix, double open, double extend,
                        std::string* errors) {
  testshell::writeFile(folder + "/peer_a.fa", ">a\n" + a + "\n");
  testshell::writeFile(folder + "/peer_b.fa", ">b\n" + b + "\n");
  char cmd[512];
  std::snprintf(cmd, sizeof cmd,
                "%s -asequence peer_a.fa -bsequence peer_b.fa -datafile %s -gapopen %g -gapextend %g -outfile stdout "
                "-auto",
                peer.c_str(), matrix.c_str(), open, extend);
  std::string out = testshell::runIn(folder, cmd, errors);
  size_t at = out.find("# Score:");
  return at == std::string::npos ? std::nan("") : std::atof(out.c_str() + at + 8);
}

}  // namespace alignpeer

#endif
