// Test fixture for scripts run through the command-input stack and the
// command loop in a started shell: what a script printed (the shell's
// output and the process's standard output) and what it reported (errors
// and warnings), compared with a table of expected texts.
#ifndef VKB_TESTS_ENGINE_TESTSCRIPT_H
#define VKB_TESTS_ENGINE_TESTSCRIPT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"  // mnew
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testshell.h"

namespace testscript {

using testshell::drain;

// One script and what it must print; errors (null: none expected) must
// appear in what it reports.
struct Script {
  const char* text;
  const char* printed;
  const char* reported;
};

class ScriptTest : public testshell::ShellOutputTest {
protected:
  // Runs text as a pushed command input with the source mode bits given.
  // Output of child processes (the process's standard output) is added to
  // the printed text.
  void run(const char* text, int mode = 0) {
    ASSERT_EQ(oecmbf(msncpy(text, -1), 0), 1);
    sh->inputSource.lineMode |= mode;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int r = vkEnterLoop(0);
    std::string childOut = testing::internal::GetCapturedStdout();
    reported = testing::internal::GetCapturedStderr() + drain(err);
    printed = drain(out) + childOut;
    EXPECT_EQ(r, 1);
  }
  void check(const Script* scripts, size_t n, int mode = 0) {
    for (size_t i = 0; i < n; i++) {
      const Script& s = scripts[i];
      run(s.text, mode);
      EXPECT_EQ(printed, s.printed) << s.text;
      if (s.reported)
        EXPECT_NE(reported.find(s.reported), std::string::npos) << s.text << " reported: " << reported;
      else
        EXPECT_EQ(reported, "") << s.text;
      // quit leaves its input open: close it for the next script.
      sh->quitRequest = 0;
      while (sh->inputDepth > 0) czcmfi();
    }
  }
  // A writer's test: the home is the working folder, with the information
  // and warning lines on and no overwrite question.
  void enterHomeForWriting() {
    enterHome();
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    setLogical("l_confirm", 0);
  }
  void setLogical(const char* name, unsigned char value) {
    int type = 0;
    S_VALO* r = static_cast<S_VALO*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_LOGICAL) << name;
    r->value = value;
  }
  void setInteger(const char* name, long long value) {
    int type = 0;
    S_VAII* r = static_cast<S_VAII*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_INTEGER) << name;
    r->value = value;
  }
  void setString(const char* name, const std::string& text) {
    int type = 0;
    S_VAST* r = static_cast<S_VAST*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_STRING) << name;
    free(r->vu);
    r->vu = strdup(text.c_str());
  }
  // What f, a writer called directly, printed on the shell's output
  // channel; its result in *result.
  std::string shown(const std::function<int()>& f, int* result = nullptr) {
    drain(out);
    int r = f();
    if (result) *result = r;
    return drain(out);
  }
  // The value of the integer variable name; -1 when there is none.
  long long integer(const char* name) {
    int type = 0;
    const S_VAII* v = static_cast<const S_VAII*>(fnimnaValue(name, &type));
    return type == WD_INTEGER && v ? v->value : -1;
  }
  // The table name read quietly from csv (a header line of column names)
  // through the command loop; null when it was not made.
  S_VATB* csvTable(const char* name, const std::string& csv) {
    testshell::writeFile(home + "/" + name + ".csv", csv);
    run(("read table \"" + home + "/" + name + ".csv\" header mute\n").c_str());
    int type = 0;
    void* v = fnimnaValue(name, &type);
    EXPECT_EQ(type, WD_TABLE) << name;
    return type == WD_TABLE ? static_cast<S_VATB*>(v) : nullptr;
  }
  int variable(const char* name, int type) {
    int index = -1;
    EXPECT_EQ(mkshva(name, type, &index), 1) << name;
    return index;
  }
  // A new graphics-object variable of that name, and the one of that name
  // wherever the store holds it now (null when there is none).
  S_VAGROB* grobVariable(const char* name) {
    int index = variable(name, WD_GROB);
    return index >= 0 ? &sh->vagrob[index] : nullptr;
  }
  static S_VAGROB* grobNamed(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_GROB && index >= 0 ? &sh->vagrob[index] : nullptr;
  }
  // The rows x cols matrix variable name with the values row by row.
  void matrix(const char* name, int rows, int cols, const std::vector<float>& values) {
    S_VAMT* m = &sh->vamt[variable(name, WD_MATRIX)];
    m->mt = reinterpret_cast<float**>(mnew(rows, cols, 4));
    m->rows = rows;
    m->cols = cols;
    for (int i = 0; i < rows * cols; i++) m->mt[i / cols][i % cols] = values[static_cast<size_t>(i)];
  }
  std::string printed, reported;
};

#define CHECK_SCRIPTS(table, ...) check(table, sizeof table / sizeof table[0], ##__VA_ARGS__)

}  // namespace testscript

#endif
