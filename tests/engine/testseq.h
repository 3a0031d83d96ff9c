// A sequence record outside the shell's store, with extras of its own,
// for the tests of the sequence and alignment writers.
#ifndef VKB_TESTS_ENGINE_TESTSEQ_H
#define VKB_TESTS_ENGINE_TESTSEQ_H

#include <cstring>
#include <string>

#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"

namespace testseq {

struct Seq {
  S_VASE se = {};
  S_SEEX x = {};
  std::string letters, description;
  Seq(const std::string& name, const std::string& residues, const char* de = nullptr) : letters(residues) {
    std::strncpy(se.name, name.c_str(), VA_NAME_MAX);
    se.length = static_cast<int>(letters.size());
    se.se = &letters[0];
    if (de) {
      description = de;
      se.de = &description[0];
    }
    se.seex = &x;
  }
};

}  // namespace testseq

#endif
