// Version(graphic) in the viewer, which draws with OpenGL under the test's
// own X server: the vendor, renderer and version lines of its context, and
// with full the extensions and limits after them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/removetree.h"

namespace glreport_gui_test {

const char kPdb[] = "HEADER    TEST\nATOM      1  N   ALA A   1       0.000   0.000   0.000\nEND\n";

TEST(GlReport, VersionOfGraphicNamesTheContext) {
  // mkdtemp overwrites the six X characters in place, so the template has to be a writable array.
  char tmpl[] = "/tmp/glreportXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the host starts.
  std::ofstream(dir + "/a.pdb") << kPdb;
  std::ofstream(dir + "/page.txt") << "embed width=160 height=120 src=a.pdb\n"
                                      "wait 1500\n"
                                      "call RunCommands \"s_gl = Version(graphic)\"\n"
                                      "call GetShellVar \"s_gl\"\n"
                                      "call RunCommands \"s_gf = Version(graphic full)\"\n"
                                      "call GetShellVar \"s_gf\"\n"
                                      "quit\n";
  // The cd lets the relative names a.pdb and page.txt resolve. If the time limit expires, timeout
  // exits with 124, which fails the status check below.
  const std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' TMPDIR='" + dir +
                          "' timeout 120 '" VKB_HOST "' --plugin '" VKB_PLUGIN_SO "' --page page.txt 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  // Reads to end of file before pclose, so the host cannot block on a full pipe.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = pclose(p);
  // Removed before the status is asserted, since a failed ASSERT leaves the test at once and would
  // keep the folder.
  EXPECT_TRUE(testfiles::removeTree(dir)) << dir;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  const size_t gl = out.find("\"s_gl\": \" GL_VENDOR     = ");
  ASSERT_NE(gl, std::string::npos) << out;
  // Cut at the closing brace of this answer; otherwise the later full report would be searched too
  // and its GL_EXTENSIONS would break the absence check.
  const std::string shortReport = out.substr(gl, out.find('}', gl) - gl);
  // The host prints line ends inside strings escaped, so the match is a backslash and an n.
  EXPECT_NE(shortReport.find("\\n GL_RENDERER   = "), std::string::npos) << shortReport;
  EXPECT_NE(shortReport.find("\\n GL_VERSION    = "), std::string::npos) << shortReport;
  EXPECT_EQ(shortReport.find("GL_EXTENSIONS"), std::string::npos) << shortReport;
  const size_t gf = out.find("\"s_gf\": \" GL_VENDOR     = ");
  ASSERT_NE(gf, std::string::npos) << out;
  const std::string full = out.substr(gf, out.find('}', gf) - gf);
  for (const char* line : {"\\n GL_EXTENSIONS = ", "\\n GL_MAX_VIEWPORT_DIMS = ", "\\n GL_MAX_LIGHTS = ",
                           "\\n GL_MAX_CLIP_PLANES = ", "\\n GL_STENCIL_BITS = ", "\\n GL_MAX_TEXTURE_SIZE = "})
    EXPECT_NE(full.find(line), std::string::npos) << line << full;
  EXPECT_NE(full.find(" x "), std::string::npos) << full;
}

}  // namespace glreport_gui_test
