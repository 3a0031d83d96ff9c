// The project round trip of the tests: a shell saved as the project writer
// saves it, emptied, read back and saved again; both files must be equal
// byte for byte, and the list command (with what it does not show of the
// objects: source files, crystal frames, display state) must show the same
// shell before the save and after the read.
#ifndef VKB_TESTS_ENGINE_PROJECTFILE_TRIPFIXTURE_H
#define VKB_TESTS_ENGINE_PROJECTFILE_TRIPFIXTURE_H

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/projread.h"
#include "engine/projectfile/projwrite.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/guistate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "tests/engine/projectfile/shellstate.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace tripfixture {

// A record the project writer leaves to others: a session kind (no name)
// or a variable written under a kind of its own.
struct Extra {
  int kind;
  const char* name = nullptr;
};

// The round trip on a test fixture Base (a testscript::ScriptTest).
template <class Base>
class Trip : public Base {
public:
  using Base::run;
  using Base::variable;
  void readPdb(const std::string& file) {
    run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/" + file + "\"\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << this->reported;
  }

  // Internal-coordinate objects made by hand have no angles: the reader
  // rebuilds their trees and places them. The shell as one read makes it.
  void settle() {
    save("settle.vkb", {});
    run("delete all\n");
    ASSERT_EQ(rdBinaryAll((this->home + "/settle.vkb").c_str(), RA_NAME_GIVEN | RA_STOP_ON_FAILURE, nullptr, nullptr), 1);
    testshell::drain(this->out);
  }

protected:
  void SetUp() override {
    Base::SetUp();
    if (this->HasFatalFailure()) return;
    setenv("USER", "tester", 1);
    this->setLogical("l_info", 0);
    this->setLogical("l_warn", 1);
    this->setLogical("l_confirm", 0);
  }
  // Saves the shell as the project writer does (the settings record, then
  // every group), with the session records of extra after them, which a
  // shell without graphics or a desktop window does not write; the bytes.
  std::string save(const std::string& file, const std::vector<Extra>& extra) {
    std::string at = this->home + "/" + file;
    S_VKBNFILE f;
    EXPECT_EQ(binopen(at.c_str(), O_RDWR | O_CREAT | O_TRUNC, &f), 1);
    const char* entryName = "userinfo";
    EXPECT_GT(wrBinaryVar(48, &entryName, &f, 1, nullptr, 0, nullptr, 0, 0), 0);
    int count = 0;
    EXPECT_EQ(wrBinaryAll(&f, 0, WB_ALL, &count), 1) << this->reported;
    for (const Extra& x : extra) {
      int index = -1;
      int type = x.name ? fnimna(x.name, &index) : WD_UNKNOWN;
      void* variable = x.name ? getVarByType(index, type, nullptr) : nullptr;
      EXPECT_TRUE(variable || !x.name) << x.name;
      EXPECT_GT(wrBinaryVar(x.kind, variable, &f, 1, nullptr, 1, nullptr, 0, 0), 0) << x.kind;
    }
    binclose(&f, 1);
    return shellstate::fileBytes(at);
  }
  // What the list command shows of the shell, and what it does not show of
  // the objects: their source files, crystal frames and display state.
  std::string listed() {
    run("list\n");
    return this->printed + shellstate::objectState();
  }
  std::vector<int> kinds(const std::string& file) {
    std::vector<int> k;
    S_VKBNFILE f;
    if (binopen((this->home + "/" + file).c_str(), 0, &f) != 1) return k;
    for (int i = 0; i < f.nEntries; i++) k.push_back(f.dir_list[i].kind);
    binclose(&f, 0);
    return k;
  }
  // Save, empty the shell, read, save again: both files and both listings
  // must agree, and the first file must hold a record of kind.
  void trip(const char* what, int kind, const std::vector<Extra>& extra = {}) {
    // Window parameters waiting to be set belong to the process, not to the
    // shell: a project read by an earlier test may have left some pending.
    guiParamsToSet.pending = false;
    vkDesktopWindow = 0;
    std::string before = listed();
    std::string first = save("first.vkb", extra);
    std::vector<int> k = kinds("first.vkb");
    EXPECT_NE(std::find(k.begin(), k.end(), kind), k.end()) << what << ": no record of kind " << kind;
    run("delete all\n");
    if (rdBinaryAll((this->home + "/first.vkb").c_str(), RA_NAME_GIVEN | RA_STOP_ON_FAILURE, nullptr, nullptr) != 1) {
      ADD_FAILURE() << what << ": the first save was not read: " << testshell::drain(this->err);
      return;
    }
    std::string messages = testshell::drain(this->out);
    // A window-parameters record read waits for a window to take it; this
    // shell has none, and the extra records are written by hand.
    guiParamsToSet.pending = false;
    EXPECT_EQ(listed(), before) << what;
    std::string second = save("second.vkb", extra);
    EXPECT_EQ(shellstate::entries(second), shellstate::entries(first)) << what;
    if (second != first) {
      size_t at = 0;
      while (at < first.size() && at < second.size() && first[at] == second[at]) at++;
      ADD_FAILURE() << what << ": the second save differs from byte " << at << " in record "
                    << shellstate::entryAt(first, at) << " (read: " << messages << ")" << shellstate::hexAround(first, at) << shellstate::hexAround(second, at);
    }
  }
};

}  // namespace tripfixture

#endif
