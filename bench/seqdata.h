// The sequence data the alignment benchmarks read: the residues of a
// Swiss-Prot file.
#ifndef VKB_BENCH_SEQDATA_H
#define VKB_BENCH_SEQDATA_H

#include <fstream>
#include <string>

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

}  // namespace vkbbench

#endif  // VKB_BENCH_SEQDATA_H
