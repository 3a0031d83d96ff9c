// The CCP4 map corpus of ccp4corpus.py (the model density of 1ejg in both
// byte orders), written once per test program into a folder of its own and
// copied into a test's home on demand: a test may change its copies, never
// the program's.
#ifndef VKB_TESTS_ENGINE_MAPS_CCP4CORPUS_H
#define VKB_TESTS_ENGINE_MAPS_CCP4CORPUS_H

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/removetree.h"
#include "tests/sourcedir.h"

namespace ccp4corpus {

class Folder {
public:
  Folder() {
    char pattern[] = "/tmp/ccp4corpus_XXXXXX";
    if (!mkdtemp(pattern)) return;
    dir = pattern;
    const std::string script = testsource::sourceDir() + "/tests/engine/maps/ccp4corpus.py";
    ok = std::system(("/usr/bin/python3 " + script + " " + dir).c_str()) == 0;
  }
  ~Folder() {
    if (!dir.empty()) testfiles::removeTree(dir);
  }
  std::string dir;
  bool ok = false;
};

// Copies the corpus files into the folder; 0 when the corpus could not be
// made (the script needs python3-gemmi) or a copy failed.
inline int copyInto(const std::string& home) {
  static const Folder corpus;
  if (!corpus.ok) return 0;
  for (const char* name : {"/1ejg_calc.ccp4", "/1ejg_calc_be.ccp4"}) {
    std::ifstream in(corpus.dir + name, std::ios::binary);
    std::ofstream out(home + name, std::ios::binary);
    if (!in || !out || !(out << in.rdbuf())) return 0;
  }
  return 1;
}

}  // namespace ccp4corpus

#endif
