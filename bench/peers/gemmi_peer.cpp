// The peer of the read benchmarks as its users build and run it: a program of
// its own over the gemmi headers, linked with nothing of ours. "pdb FILE"
// reads a coordinate file, "map FILE" a CCP4 map, and exits; a count after
// the file reads it that many times, each read replacing the one before.
// The exit status is 0 only when something was read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <gemmi/ccp4.hpp>
#include <gemmi/pdb.hpp>

int main(int argc, char** argv) {
  int count = argc == 4 ? std::atoi(argv[3]) : 1;
  if ((argc != 3 && argc != 4) || count < 1) {
    std::fprintf(stderr, "usage: %s pdb|map FILE [COUNT]\n", argv[0]);
    return 2;
  }
  try {
    if (std::strcmp(argv[1], "pdb") == 0) {
      gemmi::Structure st;
      for (int k = 0; k < count; k++) st = gemmi::read_pdb_file(argv[2]);
      return st.models.empty() || st.models[0].chains.empty() ? 1 : 0;
    }
    if (std::strcmp(argv[1], "map") == 0) {
      gemmi::Ccp4<float> map;
      for (int k = 0; k < count; k++) {
        map = gemmi::Ccp4<float>();
        map.read_ccp4_file(argv[2]);
      }
      return map.grid.data.empty() ? 1 : 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 2;
}
