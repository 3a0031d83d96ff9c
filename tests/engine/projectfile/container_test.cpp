// The project container: fresh headers, the header and directory fields in
// their big-endian places, appending, compressed files, memory sources,
// lookups by kind, and hostile headers and directories.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/projectfile/container.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/projectfile/vkbbuilder.h"
#include "tests/engine/testscript.h"

namespace container_test {

using vkbbuilder::Body;
using vkbbuilder::Project;

// Checks project files from both sides: the container routines write or open them, and the tests
// compare the raw bytes or the entries loaded from the directory. A file is a 48-byte header, the
// records, then a directory of 48 bytes an entry, whose place and count stand in the header. The
// byte helpers read whole files and big-endian fields, and the fixture supplies one path in the
// test's home. Damaged input is made by patching single fields of a good project, so a refusal can
// be traced to one field.
std::string fileBytes(const std::string& path) {
  std::string s;
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return s;
  char b[4096];
  size_t n;
  while ((n = std::fread(b, 1, sizeof b, fp)) > 0) s.append(b, n);
  std::fclose(fp);
  return s;
}

// Goes through unsigned char so that bytes from 0x80 up are not sign-extended into the higher
// bits. There is no bounds check: callers assert the size of the string first.
unsigned be(const std::string& s, size_t at, int n) {
  unsigned v = 0;
  for (int i = 0; i < n; i++) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

class ContainerTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    path = home + "/c.vkb";
  }
  std::string path;
};

TEST_F(ContainerTest, AnEmptyFileOpenedForWritingGetsAFreshHeader) {
  testshell::writeFile(path, "");
  S_VKBNFILE f;
  EXPECT_EQ(binopen(path.c_str(), 0, &f), 0);
  // Must be set before the open, since the fresh header takes the user name from the environment.
  setenv("USER", "a-user-name-longer-than-15", 1);
  ASSERT_EQ(binopen(path.c_str(), O_RDWR | O_CREAT, &f), 1);
  binclose(&f, 1);
  std::string h = fileBytes(path);
  ASSERT_EQ(h.size(), 48u);
  EXPECT_EQ(be(h, 0, 4), 0x03C11BEAu);
  EXPECT_EQ(be(h, 4, 2), 16u);
  // With no records the directory would start right behind the header, hence offset 48 and count
  // 0.
  EXPECT_EQ(be(h, 6, 4), 48u);
  EXPECT_EQ(be(h, 10, 4), 0u);
  char version[9];
  vkbVersionText(version);
  EXPECT_NE(version[0], 0);
  EXPECT_EQ(std::strchr(version, ' '), nullptr);
  EXPECT_EQ(std::strchr(version, '/'), nullptr);
  EXPECT_EQ(h.substr(14, std::strlen(version)), version);
  EXPECT_EQ(h.substr(23, 15), "a-user-name-lon");
  // The name is cut to 15 characters, and the byte after them, 23 + 15 = 38, stays zero to end it.
  EXPECT_EQ(h[38], 0);
}

TEST_F(ContainerTest, RecordsAndDirectoryRoundTripAndAppend) {
  int i = variable("n", WD_INTEGER);
  sh->vaii[i].value = 3;
  S_VKBNFILE f;
  ASSERT_EQ(binopen(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, &f), 1);
  EXPECT_EQ(wrBinaryVar(WD_INTEGER, &sh->vaii[i], &f, 1, nullptr, 0, nullptr, 0, 0), 4);
  binclose(&f, 1);
  std::string b = fileBytes(path);
  // Header 48, integer value 4, one directory entry 48: 100 bytes, with the directory at 48 + 4 =
  // 52.
  ASSERT_EQ(b.size(), 48u + 4 + 48);
  EXPECT_EQ(be(b, 6, 4), 52u);
  EXPECT_EQ(be(b, 10, 4), 1u);
  EXPECT_EQ(b.substr(52, 1), "n");
  EXPECT_EQ(be(b, 52 + 33, 4), 4u);   // size
  EXPECT_EQ(be(b, 52 + 37, 2), 7u);   // kind
  EXPECT_EQ(be(b, 52 + 39, 4), 48u);  // offset
  // Appending: the new record starts where the directory was.
  ASSERT_EQ(binopen(path.c_str(), O_RDWR | O_CREAT, &f), 1);
  EXPECT_EQ(f.position, 52);
  sh->vaii[i].value = 4;
  // The second record has the same name as the first; it is added as a new entry, not written over
  // the old one.
  EXPECT_EQ(wrBinaryVar(WD_INTEGER, &sh->vaii[i], &f, 1, nullptr, 0, nullptr, 0, 0), 4);
  binclose(&f, 1);
  ASSERT_EQ(binopen(path.c_str(), 0, &f), 1);
  ASSERT_EQ(f.nEntries, 2);
  EXPECT_EQ(f.dir_list[1].offset, 52);
  // The second value takes bytes 52 to 55, over the old directory, and closing writes the
  // directory anew behind it at 56.
  EXPECT_EQ(f.dirOffset, 56);
  EXPECT_EQ(dirByType(&f, "integer", nullptr), &f.dir_list[0]);
  // The last argument is the entry to continue after; null starts at the beginning. Passing each
  // result back in walks all entries of a kind until null comes back.
  EXPECT_EQ(dirByType(&f, "integer", &f.dir_list[0]), &f.dir_list[1]);
  EXPECT_EQ(dirByType(&f, "integer", &f.dir_list[1]), nullptr);
  EXPECT_EQ(dirByType(&f, "real", nullptr), nullptr);
  EXPECT_EQ(dirByNameAndType(&f, "n", "integer"), &f.dir_list[0]);
  binclose(&f, 0);
}

TEST_F(ContainerTest, TheInputBufferIsReadInPlaceAndNeverDecompressed) {
  Project p;
  p.add("n", 7, vkbbuilder::intBody(1));
  std::string bytes = p.bytes();
  // The buffer belongs to the local string, so the container may only drop its pointer on closing;
  // freeing it would corrupt the heap.
  sh->gbfibf = sh->gbfipo = &bytes[0];
  sh->gbfiln = static_cast<long long>(bytes.size());
  S_VKBNFILE f;
  ASSERT_EQ(binopen(VKB_INTERNAL_BUFFER, 0, &f), 1);
  EXPECT_EQ(f.nEntries, 1);
  char c;
  // Seeking past the end succeeds, and it is the read that then reports 0 bytes.
  EXPECT_EQ(lseekbin(&f, 1000, 0), 1000);
  EXPECT_EQ(rdbin(&f, &c, 1), 0);
  EXPECT_EQ(lseekbin(&f, 0, 2), static_cast<long long>(bytes.size()));
  binclose(&f, 0);
  EXPECT_EQ(sh->gbfibf, nullptr);  // forgotten, not freed
  // A compressed project in the buffer is not a container.
  testshell::writeFile(path, bytes);
  ASSERT_EQ(system(("gzip -c '" + path + "' > '" + path + ".gz'").c_str()), 0);
  std::string z = fileBytes(path + ".gz");
  sh->gbfibf = sh->gbfipo = &z[0];
  sh->gbfiln = static_cast<long long>(z.size());
  EXPECT_EQ(binopen(VKB_INTERNAL_BUFFER, 0, &f), 0);
  // The buffer is forgotten after a refused open too, so a later open cannot pick up stale bytes.
  EXPECT_EQ(sh->gbfibf, nullptr);
  // The same compressed bytes do open when they are named as a file.
  EXPECT_EQ(binopen((path + ".gz").c_str(), 0, &f), 1);
  EXPECT_EQ(f.nEntries, 1);
  binclose(&f, 0);
}

TEST_F(ContainerTest, HostileHeadersAndDirectories) {
  Project good;
  good.add("n", 7, vkbbuilder::intBody(1));
  std::string base = good.bytes();
  // Returns a copy of the good project with the low n bytes of v stored big-endian at the given
  // place. For v = 0x10000 and n = 4 the shifts 24, 16, 8, 0 give the bytes 00 01 00 00. The good
  // project itself stays unchanged for the next case.
  auto with = [&](size_t at, unsigned v, int n) {
    std::string s = base;
    for (int i = 0; i < n; i++) s[at + i] = static_cast<char>(v >> (8 * (n - 1 - i)));
    return s;
  };
  const struct {
    const char* what;
    std::string bytes;
    int opens;
  } cases[] = {
      {"entry count 0x7fffffff", with(10, 0x7fffffff, 4), 0},
      {"negative entry count", with(10, 0xffffffff, 4), 0},
      {"directory past the end", with(6, 0x10000, 4), 0},
      {"directory inside the header", with(6, 8, 4), 0},
      {"directory cut", base.substr(0, base.size() - 1), 0},
      {"bad magic", with(0, 0x03C11BEC, 4), 0},
      {"locked magic", with(0, 0x03C11BEB, 4), 1},
  };
  for (const auto& c : cases) {
    testshell::writeFile(path, c.bytes);
    S_VKBNFILE f;
    int r = binopen(path.c_str(), 0, &f);
    EXPECT_EQ(r, c.opens) << c.what;
    // Only a successful open is closed.
    if (r) binclose(&f, 0);
  }
  // A record reaching past the directory, or starting before the file, is
  // damaged.
  setLogical("l_warn", 1);
  // The entry starts at 48 + 4 = 52, so these are its size and offset fields. A size of 0x100 from
  // offset 48 would end at 304, far past the directory at 52; 0xfffffff0 is -16 as a signed 32-bit
  // offset.
  for (auto edit : {std::make_pair(48 + 4 + 33, 0x100u), std::make_pair(48 + 4 + 39, 0xfffffff0u)}) {
    std::string s = with(static_cast<size_t>(edit.first), edit.second, 4);
    testshell::writeFile(path, s);
    S_VKBNFILE f;
    // The open still succeeds, because the damage lies in one entry and is found only when that
    // record is read.
    ASSERT_EQ(binopen(path.c_str(), 0, &f), 1);
    EXPECT_EQ(rdBinaryVar(&f, &f.dir_list[0], nullptr, 0, nullptr), nullptr);
    binclose(&f, 0);
    // A damaged record must not leave a variable behind.
    EXPECT_EQ(fnimna("n", nullptr), WD_UNKNOWN);
  }
  EXPECT_NE(testshell::drain(out).find(" Warning> record 'n' is damaged: skipped\n"), std::string::npos);
}

TEST_F(ContainerTest, SmallRoutines) {
  // The list carries no length; the null pointer ends it.
  const char* const list[] = {"a", "bc", nullptr};
  EXPECT_EQ(contains_name("bc", list), 1);
  // Whole names are compared: "b" is only the start of "bc".
  EXPECT_EQ(contains_name("b", list), 0);
  EXPECT_EQ(otherEndian(0x01020304u), 0x04030201u);
  // Trailing blanks, tabs and line ends are not counted, so six characters give 2.
  EXPECT_EQ(STRLEN2("ab \t\r\n"), 2);
  EXPECT_EQ(STRLEN2(""), 0);
}

}  // namespace container_test
