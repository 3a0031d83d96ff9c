// The fixture of the sequence-file writer tests: a started shell in its
// home with l_info and l_warn on and no overwrite question, sequence
// variables made in the shell's store, and a command line lexed and
// evaluated as the command loop does before a writer is called on it.
#ifndef VKB_TESTS_ENGINE_PROJECTFILE_SEQFIXTURE_H
#define VKB_TESTS_ENGINE_PROJECTFILE_SEQFIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/lexline.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace seqfixture {

class SeqFileTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
  }
  // The store's sequence name with the residues, an owned description and
  // accessibility text when given, and the residue kind (2: nucleotide).
  S_VASE* sequence(const char* name, const std::string& residues, const char* de = nullptr,
                   const char* access = nullptr, int kind = 0) {
    S_VASE* s = &sh->vase[variable(name, WD_SEQUENCE)];
    free(s->se);
    s->se = msncpy(residues.c_str(), -1);
    s->length = static_cast<int>(residues.size());
    free(s->de);
    s->de = de ? msncpy(de, -1) : nullptr;
    if (access || kind) {
      S_SEEX* x = ownSeex(s);
      if (access) x->ac = msncpy(access, -1);
      x->reso = kind;
    }
    return s;
  }
  // Lexes and evaluates line ("write ..."), takes the keyword words of
  // codes and calls writer on the words left; what it printed and reported.
  int call(const std::string& line, std::initializer_list<int> codes, const std::function<int()>& writer) {
    EXPECT_TRUE(lexline::lexLine(line)) << line;
    for (int code : codes) gecmop(code);
    testing::internal::CaptureStderr();
    int r = writer();
    sh->command = nullptr;
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    return r;
  }
  std::string file(const std::string& name) { return testshell::readFile(home + "/" + name); }
  bool exists(const std::string& name) { return access((home + "/" + name).c_str(), F_OK) == 0; }
};

}  // namespace seqfixture

#endif
