// Fixture of the text data readers' tests: a script shell working in its
// home, files written there, a reader run on a text in section mode (as the
// all-file reader hands it a section), and the values of the variables
// read, as texts.
#ifndef VKB_TESTS_ENGINE_IO_READ_RDTEXTFIXTURE_H
#define VKB_TESTS_ENGINE_IO_READ_RDTEXTFIXTURE_H

#include <cstdio>
#include <functional>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "tests/engine/testscript.h"

namespace rdtextfixture {

class ReaderTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
  }
  void file(const std::string& name, const std::string& bytes) {
    testshell::writeFile(home + "/" + name, bytes);
  }
  // Runs read on text, written to the file name first.
  void readFile(const std::string& kind, const std::string& name, const std::string& text,
                const std::string& options = "") {
    file(name, text);
    run(("read " + kind + " \"" + name + "\" " + options + "\n").c_str());
  }
  // Calls reader on text as the section named name; what it reported is
  // left in reported.
  int section(const char* name, const std::string& text, const std::function<int()>& reader) {
    testshell::drain(err);
    if (!bstropen(text.c_str())) return -1;
    sh->sectionMode = 1;
    sh->sectionName = name;
    testing::internal::CaptureStderr();
    int r = reader();
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    sh->sectionMode = 0;
    sh->sectionName = nullptr;
    return r;
  }
  // The variable's kind and value as a text: numbers as %g, logicals yes
  // or no, arrays and matrix rows blank-separated (rows by "; "); "none"
  // when there is no variable of that name.
  std::string value(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    if (!v) return "none";
    char b[64];
    std::string s;
    auto num = [&](double d) {
      std::snprintf(b, sizeof b, "%g", d);
      if (!s.empty() && s.back() != ' ') s += ' ';
      s += b;
    };
    switch (type) {
      case WD_INTEGER: num(static_cast<double>(static_cast<S_VAII*>(v)->value)); return "i " + s;
      case WD_REAL: num(static_cast<S_VADB*>(v)->value); return "r " + s;
      case WD_LOGICAL: return static_cast<S_VALO*>(v)->value ? "l yes" : "l no";
      case WD_STRING:
        return "s " + std::string(static_cast<S_VAST*>(v)->vu ? static_cast<S_VAST*>(v)->vu : "");
      case WD_IARRAY: {
        const S_VAIIAY* a = static_cast<S_VAIIAY*>(v);
        for (int i = 0; i < a->size; i++) num(a->pt[i]);
        return "I " + s;
      }
      case WD_RARRAY: {
        const S_VADBAY* a = static_cast<S_VADBAY*>(v);
        for (int i = 0; i < a->size; i++) num(a->pt[i]);
        return "R " + s;
      }
      case WD_MATRIX: {
        const S_VAMT* m = static_cast<S_VAMT*>(v);
        for (int r = 0; r < m->rows; r++) {
          if (r) s += "; ";
          for (int c = 0; c < m->cols; c++) num(m->mt[r][c]);
        }
        return "M " + s;
      }
      default: return "type " + std::to_string(type);
    }
  }
};

}  // namespace rdtextfixture

#endif
