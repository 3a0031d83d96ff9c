// The fixture of the record-family tests: a started shell, a project file
// in its home, records written one by one through wrBinaryVar into a new
// container and read back through rdBinaryVar, and the bytes of a record.
#ifndef VKB_TESTS_ENGINE_PROJECTFILE_RECFIXTURE_H
#define VKB_TESTS_ENGINE_PROJECTFILE_RECFIXTURE_H

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/projectfile/container.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/nametable.h"
#include "tests/engine/projectfile/vkbbuilder.h"
#include "tests/engine/testscript.h"

namespace recfixture {

// One record to write: its kind, the variable (null for the session
// kinds), the embed argument and the object list.
struct Rec {
  int kind;
  void* variable;
  int embed = 1;
  S_OB_** objects = nullptr;
};

class RecordTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    path = home + "/rec.vkb";
  }
  template <typename T>
  T* value(const char* name, int wanted) {
    int index = -1;
    int type = fnimna(name, &index);
    return type == wanted ? static_cast<T*>(getVarByType(index, type, nullptr)) : nullptr;
  }
  // Writes the records as top-level records of a new file; the sizes
  // wrBinaryVar returned.
  std::vector<long> write(const std::vector<Rec>& recs) {
    std::vector<long> sizes;
    S_VKBNFILE f;
    EXPECT_EQ(binopen(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, &f), 1);
    for (const Rec& r : recs) sizes.push_back(wrBinaryVar(r.kind, r.variable, &f, 1, nullptr, r.embed, r.objects, 0, 0));
    binclose(&f, 1);
    return sizes;
  }
  // Reads every record of the file; how many were read.
  int readAll(unsigned long long options = 0) {
    S_VKBNFILE f;
    EXPECT_EQ(binopen(path.c_str(), 0, &f), 1);
    int n = 0;
    for (int i = 0; i < f.nEntries; i++) n += rdBinaryVar(&f, &f.dir_list[i], nullptr, options, nullptr) ? 1 : 0;
    binclose(&f, 0);
    return n;
  }
  // Entry i of the file and the bytes of its record.
  S_VKDIRENTRY entry(int i, std::string* bytes = nullptr) {
    S_VKBNFILE f;
    EXPECT_EQ(binopen(path.c_str(), 0, &f), 1);
    S_VKDIRENTRY e = f.dir_list[i];
    if (bytes) {
      EXPECT_EQ(rdRecordBytes(&f, e.offset, e.size, bytes), 1);
    }
    binclose(&f, 0);
    return e;
  }
  // Writes a hand-made project.
  void put(const vkbbuilder::Project& p) { testshell::writeFile(path, p.bytes()); }
  std::string path;
};

}  // namespace recfixture

#endif
