// Tests of the SD result files of enumeration and reactions: memory or
// file by GUI.enumerationMemoryLimit, the first free number created
// exclusively with its full path printed, a given name, write, flush and
// close failures reported (a full disk), and page input kept in its
// private directory.
#include "chem/shell/resultfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/values/kivstring.h"
#include "engine/shell/interp/pagegate.h"
#include "tests/engine/io/read/rdtextfixture.h"

namespace resultfile_test {

class ResultFileTest : public rdtextfixture::ReaderTest {
protected:
  // openResultFile's answer, the name it left and what it printed and
  // reported; the file it opened is finished and its finish recorded.
  struct Opened {
    int ok = -1;
    bool file = false;
    int finished = -1;
    std::string name, said;
  };
  Opened open(const char* prefix, uint64_t total, const std::string& given,
              const std::string& bytes = "") {
    Opened o;
    KivString name(given.c_str());
    SdResultFile* f = nullptr;
    testing::internal::CaptureStderr();
    o.said = shown([&] { return o.ok = openResultFile(prefix, total, name, &f); });
    o.file = f != nullptr;
    if (f) {
      f->write(bytes.data(), int(bytes.size()));
      o.finished = f->finish();
      delete f;
    }
    o.said += testing::internal::GetCapturedStderr() + testshell::drain(err);
    o.name = name.c_str();
    return o;
  }
  static bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
};

TEST_F(ResultFileTest, MemoryUpToTheLimitThenTheFirstFreeNumber) {
  setInteger("GUI.enumerationMemoryLimit", 100);
  Opened m = open("enum", 100, "");
  EXPECT_EQ(m.ok, 1);
  EXPECT_FALSE(m.file);
  EXPECT_EQ(m.name, "");
  EXPECT_EQ(m.said, "");

  // An earlier result under the first number is never overwritten.
  file("enum1.sdf", "earlier\n");
  Opened f = open("enum", 101, "", "record\n$$$$\n");
  EXPECT_EQ(f.ok, 1);
  EXPECT_TRUE(f.file);
  EXPECT_EQ(f.finished, 1);
  EXPECT_EQ(f.name, home + "/enum2.sdf");
  EXPECT_EQ(f.said, " Warning> result size 101 exceeds 100 compounds. Setting output to file '" +
                        home + "/enum2.sdf'\n");
  EXPECT_EQ(testshell::readFile(home + "/enum1.sdf"), "earlier\n");
  EXPECT_EQ(testshell::readFile(home + "/enum2.sdf"), "record\n$$$$\n");

  // A saturated size is still above every limit; the prefix is the caller's.
  Opened r = open("react", UINT64_MAX, "");
  EXPECT_EQ(r.name, home + "/react1.sdf");
  EXPECT_NE(r.said.find("result size 18446744073709551615 exceeds 100"), std::string::npos) << r.said;
}

TEST_F(ResultFileTest, GivenNameIsWrittenWhateverTheSize) {
  file("out.sdf", "old contents that are longer\n");
  Opened g = open("enum", 1, "out.sdf", "new\n");
  EXPECT_EQ(g.ok, 1);
  EXPECT_TRUE(g.file);
  EXPECT_EQ(g.finished, 1);
  EXPECT_EQ(g.name, "out.sdf");
  EXPECT_EQ(g.said, "");
  EXPECT_EQ(testshell::readFile(home + "/out.sdf"), "new\n");
}

TEST_F(ResultFileTest, FailuresAreReported) {
  struct Case {
    const char* name;
    std::string bytes;
    int ok, finished;
    const char* message;
  } cases[] = {
      // A full disk: the small write sits in the buffer until finish.
      {"/dev/full", "a record\n", 1, 0, "[3180] could not write file  /dev/full"},
      // More than the buffer: the write itself fails.
      {"/dev/full", std::string(200000, 'x'), 1, 0, "No space left on device"},
      {"no/such/dir/x.sdf", "", 0, -1, "[3180] could not open file  no/such/dir/x.sdf"},
  };
  for (const Case& c : cases) {
    Opened o = open("enum", 1, c.name, c.bytes);
    EXPECT_EQ(o.ok, c.ok) << c.name;
    EXPECT_EQ(o.finished, c.finished) << c.name;
    EXPECT_NE(o.said.find(c.message), std::string::npos) << c.name << ": " << o.said;
  }
  // Writes after a failure are refused at once.
  KivString name("/dev/full");
  SdResultFile* f = nullptr;
  ASSERT_EQ(openResultFile("enum", 1, name, &f), 1);
  std::unique_ptr<SdResultFile> owned(f);
  std::string big(200000, 'x');
  EXPECT_EQ(f->write(big.data(), int(big.size())), -1);
  EXPECT_TRUE(f->failed());
  EXPECT_EQ(f->write("y", 1), -1);
}

TEST_F(ResultFileTest, PageInputWritesOnlyInItsPrivateDirectory) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string dir = pagePrivateDir();
  setInteger("GUI.enumerationMemoryLimit", 10);
  sh->autoStartup = 1;
  Opened chosen = open("enum", 11, "");
  Opened outside = open("enum", 1, home + "/page.sdf");
  Opened inside = open("enum", 1, dir + "page.sdf");
  Opened plain = open("enum", 1, "plain.sdf");
  Opened badName = open("enum", 1, "..");
  sh->autoStartup = 0;
  EXPECT_EQ(plain.name, dir + "plain.sdf");
  EXPECT_TRUE(exists(dir + "plain.sdf"));
  EXPECT_EQ(badName.ok, 0);
  EXPECT_NE(badName.said.find("[3254]"), std::string::npos) << badName.said;
  EXPECT_EQ(chosen.name, dir + "enum1.sdf");
  EXPECT_TRUE(exists(dir + "enum1.sdf"));
  EXPECT_FALSE(exists(home + "/enum1.sdf"));
  EXPECT_EQ(outside.ok, 0);
  EXPECT_NE(outside.said.find("[3252]"), std::string::npos) << outside.said;
  EXPECT_FALSE(exists(home + "/page.sdf"));
  EXPECT_EQ(inside.ok, 1);
  EXPECT_TRUE(exists(dir + "page.sdf"));
  pageRemovePrivateDir();
}

}  // namespace resultfile_test
