// The scene reader tests' fixture: a started shell in its home with the
// information and warning lines on, ZIP archives written by python3's
// zipfile (members from texts or files, stored or deflated), and the
// points of a graphics object with their bounds.
#ifndef VKB_TESTS_GRAPHICS_SCENES_SCENEFIXTURE_H
#define VKB_TESTS_GRAPHICS_SCENES_SCENEFIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "graphics/scenes/daemodel.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace scenefixture {

// One member: its name, its text (or, with fromFile, the file whose bytes
// it holds) and whether it is deflated.
struct Member {
  std::string name;
  std::string text;
  bool deflated = false;
  bool fromFile = false;
};

// The committed small COLLADA documents.
inline std::string dataDir() { return testsource::sourceDir() + "/tests/data/collada"; }

class SceneTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
  }
  std::string put(const std::string& file, const std::string& text) {
    testshell::writeFile(home + "/" + file, text);
    return home + "/" + file;
  }
  static std::string py(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
      if (c == '\\' || c == '\'') q += '\\';
      if (c == '\n') q += "\\n";
      else if (c == '\r') q += "\\r";
      else q += c;
    }
    return q + "'";
  }
  // The lines of zip.py that write the archive home/file.
  std::string zipScript(const std::string& file, const std::vector<Member>& members) {
    std::string script = "z = zipfile.ZipFile(" + py(home + "/" + file) + ", 'w')\n";
    for (const Member& m : members) {
      const std::string method = m.deflated ? "zipfile.ZIP_DEFLATED" : "zipfile.ZIP_STORED";
      const std::string data = m.fromFile ? "open(" + py(m.text) + ", 'rb').read()" : py(m.text) + ".encode('latin-1')";
      script += "z.writestr(" + py(m.name) + ", " + data + ", " + method + ")\n";
    }
    return script + "z.close()\n";
  }
  std::string zip(const std::string& file, const std::vector<Member>& members) {
    return zipAll({{file, members}}).front();
  }
  // Several archives (file and members) written in one start; their paths.
  std::vector<std::string> zipAll(const std::vector<std::pair<std::string, std::vector<Member>>>& archives) {
    std::string script = "import zipfile\n";
    std::vector<std::string> paths;
    for (const auto& a : archives) {
      script += zipScript(a.first, a.second);
      paths.push_back(home + "/" + a.first);
    }
    testshell::writeFile(home + "/zip.py", script);
    EXPECT_EQ(std::system(("/usr/bin/python3 " + home + "/zip.py").c_str()), 0);
    return paths;
  }
  // Runs the COLLADA listener over the text; what it printed and
  // reported in said, the traversal's answer returned.
  bool parse(DaeListener& l, const std::string& text) {
    XmlReader reader(KivString(static_cast<int>(text.size()), text.data()));
    reader.listener = &l;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const bool ok = reader.traverse(KivString("<"), 0, XmlReader::npos);
    said = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout() + testshell::drain(err) +
           testshell::drain(out);
    return ok;
  }
  std::string said;
  // Reads path as graphics object g (deleting an earlier one); the object
  // or null.
  S_VAGROB* readGrob(const std::string& path, const char* name = "g") {
    if (grobNamed(name)) run((std::string("delete ") + name + "\n").c_str());
    run(("read grob \"" + path + "\" name=\"" + name + "\"\n").c_str());
    return grobNamed(name);
  }
};

// A COLLADA 1.4.1 document around the body.
inline std::string doc(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\">\n" + body + "</COLLADA>\n";
}

inline std::string str(const KivString& s) { return std::string(s.c_str(), s.length()); }

template <class T>
std::vector<T> values(const GVector<T>& v) {
  return std::vector<T>(v.begin(), v.end());
}

struct Box {
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
};

inline Box bounds(const S_VAGROB* g) {
  Box b;
  for (int i = 0; i < g->npoints; i++)
    for (int k = 0; k < 3; k++) {
      const float v = g->points[3 * i + k];
      if (i == 0 || v < b.lo[k]) b.lo[k] = v;
      if (i == 0 || v > b.hi[k]) b.hi[k] = v;
    }
  return b;
}

}  // namespace scenefixture

#endif
