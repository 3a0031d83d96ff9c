// The sequence data the alignment benchmarks read: the residues of a
// Swiss-Prot file and the rows of an EMBOSS scoring matrix file
// (EBLOSUM62 of emboss-data).
#ifndef VKB_BENCH_SEQDATA_H
#define VKB_BENCH_SEQDATA_H

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vkbbench {

// The residues of every SQ block of the Swiss-Prot file, in order.
inline std::string readSwiss(const char* path) {
  std::ifstream in(path);
  std::string line, out;
  bool inSequence = false;
  while (std::getline(in, line)) {
    if (line.compare(0, 2, "SQ") == 0) inSequence = true;
    else if (line.compare(0, 2, "//") == 0) inSequence = false;
    else if (inSequence)
      for (char c : line)
        if (c >= 'A' && c <= 'Z') out += c;
  }
  return out;
}

// Reads a scoring matrix file: its first line that is neither blank nor a
// comment gives the column letters (into columns), and every later one is
// a row, handed to row(letter, rest) with its letter read off and the
// scores left in the stream, one per column.
template <class Row>
void readMatrixRows(const char* path, std::vector<char>& columns, Row row) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    if (columns.empty()) {
      char c;
      while (ls >> c) columns.push_back(c);
      continue;
    }
    char r;
    ls >> r;
    row(r, ls);
  }
}

}  // namespace vkbbench

#endif  // VKB_BENCH_SEQDATA_H
