// Tests of KivDir: path splitting and joining from tables, the environment
// directories, file status and comparison, exclusive temporary files, and
// listings by wildcard of real directories made under a private folder
// (hidden entries, case, recursion, unreadable and missing directories).
#include "base/io/kivdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "base/io/kivregex.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "tests/removetree.h"

namespace kivdir_test {

// Marks a null string in the tables.
const char* const kNull = nullptr;

// A null pointer becomes a null string rather than an empty one, so a table row can ask for
// either.
KivString ks(const char* s) { return s ? KivString(s) : KivString(); }
KivString ks(const std::string& s) { return KivString(s.c_str()); }

// The text of a string, or "<null>" so that null and empty differ.
std::string text(const KivString& s) {
  return s.isNull() ? "<null>" : std::string(s.data(), static_cast<size_t>(s.length()));
}
// Puts a table's expected value through the same "<null>" marker as the result, so null matches
// only null.
std::string text(const char* s) { return s ? s : "<null>"; }

// The order of directory entries is not defined, so listings are sorted before they are compared.
// Duplicates stay in, so an entry listed twice fails the test.
std::vector<std::string> sorted(const KivStringVector& v) {
  std::vector<std::string> r;
  for (int i = 0; i < v.size(); ++i) r.push_back(text(v[i]));
  std::sort(r.begin(), r.end());
  return r;
}

using Names = std::vector<std::string>;

// Sets an environment variable for the lifetime of the guard (null: unset).
class EnvGuard {
public:
  // The old value is copied, because setenv may invalidate the pointer getenv returned. had_ keeps
  // an unset variable apart from one set to an empty text.
  EnvGuard(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvGuard() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

private:
  // Only the pointer is kept, so the name must outlive the guard; the tests pass literals.
  const char* name_;
  bool had_;
  std::string old_;
};

// ---- Name parts ---------------------------------------------------------

TEST(KivDirNames, FileNameStartPosition) {
  struct {
    const char* p;
    int pos;
  } cases[] = {{"dir/", 4}, {"name", 0}, {"a\\b", 2}, {"/usr/x", 5}, {"", 0}, {kNull, 0}};
  // The position is one past the last separator, slash or backslash: "/usr/x" gives 5, and "dir/"
  // gives 4, its whole length, as no name follows.
  for (const auto& c : cases) EXPECT_EQ(KivDir::fileNameStartPosition(ks(c.p)), c.pos) << text(c.p);
}

TEST(KivDirNames, FileExtensionWithRest) {
  // Only a dot after the last separator counts, so "x.d\\y" has no extension. A null extension
  // means no dot, an empty one a dot at the end; fileExtensionWDot tells these apart as "" and
  // ".".
  struct {
    const char* p;
    const char* ext;
    const char* rest;
    const char* withDot;
  } cases[] = {
      {"archive.tar.gz", "gz", "archive.tar", ".gz"},
      {"dir.d/file", kNull, "dir.d/file", ""},
      {"dir/.hidden", "hidden", "dir/", ".hidden"},
      {"name.", "", "name", "."},
      {"a\\b.c", "c", "a\\b", ".c"},
      {"x.d\\y", kNull, "x.d\\y", ""},
  };
  for (const auto& c : cases) {
    KivString rest;
    EXPECT_EQ(text(KivDir::fileExtension(ks(c.p), &rest)), text(c.ext)) << c.p;
    EXPECT_EQ(text(rest), text(c.rest)) << c.p;
    EXPECT_EQ(text(KivDir::fileExtensionWDot(ks(c.p))), text(c.withDot)) << c.p;
  }
  EXPECT_TRUE(KivDir::fileExtension(ks("a.b")).equals(ks("b")));  // rest is optional
}

TEST(KivDirNames, FileNameSplit) {
  // The directory keeps its separator and the extension its dot, so directory, base and extension
  // put together give the path again. A part that does not occur stays null, while the base is
  // null only for a null path.
  struct {
    const char* p;
    const char* base;
    const char* dir;
    const char* ext;
  } cases[] = {
      {"dir/name.ext", "name", "dir/", ".ext"},
      {"a.b/c", "c", "a.b/", kNull},
      {"name.", "name", kNull, "."},
      {"dir/.hidden", "", "dir/", ".hidden"},
      {"/usr/lib/x.so", "x", "/usr/lib/", ".so"},
      {"c:\\data\\p.vkb", "p", "c:\\data\\", ".vkb"},
      {"dir/", "", "dir/", kNull},
      {kNull, kNull, kNull, kNull},
  };
  for (const auto& c : cases) {
    KivString dir, ext;
    EXPECT_EQ(text(KivDir::fileNameSplit(ks(c.p), &dir, &ext)), text(c.base)) << text(c.p);
    EXPECT_EQ(text(dir), text(c.dir)) << text(c.p);
    EXPECT_EQ(text(ext), text(c.ext)) << text(c.p);
  }
}

TEST(KivDirNames, FileNameWExt) {
  // Unlike fileNameSplit, this drops the separator from the directory. "/x" therefore gives an
  // empty directory and "x" a null one, which keeps the root apart from no directory.
  struct {
    const char* p;
    const char* name;
    const char* dir;
  } cases[] = {
      {"/usr/lib/x.so", "x.so", "/usr/lib"},
      {"x", "x", kNull},
      {"/x", "x", ""},
      {"a\\b\\c.txt", "c.txt", "a\\b"},
      {"dir/", "", "dir"},
  };
  for (const auto& c : cases) {
    KivString dir;
    EXPECT_EQ(text(KivDir::fileNameWExt(ks(c.p), &dir)), text(c.name)) << c.p;
    EXPECT_EQ(text(dir), text(c.dir)) << c.p;
  }
}

TEST(KivDirNames, SetExtension) {
  // Only the part after the last dot is replaced: "a.b.c" with "x" becomes "a.b.x". A dot leading
  // the new extension is not doubled. For setExtensionIfNone a final dot already counts as an
  // extension, so "name." stays as it is.
  struct {
    const char* p;
    const char* ext;
    const char* set;
    const char* ifNone;
  } cases[] = {
      {"a.txt", "csv", "a.csv", "a.txt"},
      {"a.txt", ".csv", "a.csv", "a.txt"},
      {"a", "csv", "a.csv", "a.csv"},
      {"dir.d/file", "pdb", "dir.d/file.pdb", "dir.d/file.pdb"},
      {"a.b.c", "x", "a.b.x", "a.b.c"},
      {"name.", "x", "name.x", "name."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text(KivDir::setExtension(ks(c.p), ks(c.ext))), c.set) << c.p;
    EXPECT_EQ(text(KivDir::setExtensionIfNone(ks(c.p), ks(c.ext))), c.ifNone) << c.p;
  }
}

TEST(KivDirNames, JoinAndJoinFileName) {
  // join puts in a slash whenever both sides have text, even after one that is there, so "dir/"
  // and "x" give "dir//x". An empty or null side drops out together with the slash.
  struct {
    const char* dir;
    const char* name;
    const char* joined;
  } cases[] = {
      {"dir/", "x", "dir//x"}, {"dir", "x", "dir/x"}, {"", "x", "x"},
      {kNull, "x", "x"},       {"dir", "", "dir"},    {"dir", kNull, "dir"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text(KivDir::join(ks(c.dir), ks(c.name))), c.joined) << text(c.dir);
  // An empty or null extension adds no dot.
  EXPECT_EQ(text(KivDir::joinFileName(ks("d"), ks("n"), ks(""))), "d/n");
  EXPECT_EQ(text(KivDir::joinFileName(ks("d"), ks("n"), KivString())), "d/n");
  EXPECT_EQ(text(KivDir::joinFileName(ks("d"), ks("n"), ks("pdb"))), "d/n.pdb");
  EXPECT_EQ(text(KivDir::joinFileName(ks(""), ks("n"), ks("pdb"))), "n.pdb");
}

TEST(KivDirNames, Standardize) {
  // Backslashes become slashes and runs shrink to one, except at the start, where two are kept for
  // server names: "///x" becomes "//x". standardizeDir also ends the path with one slash, so an
  // empty or null path turns into the root.
  struct {
    const char* p;
    const char* std;
    const char* dir;
  } cases[] = {
      {"a\\b\\\\c//d", "a/b/c/d", "a/b/c/d/"},
      {"//server//share", "//server/share", "//server/share/"},
      {"\\\\srv\\x", "//srv/x", "//srv/x/"},
      {"///x", "//x", "//x/"},
      {"/", "/", "/"},
      {"a//", "a/", "a/"},
      {"", "", "/"},
      {kNull, kNull, "/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text(KivDir::standardize(ks(c.p))), text(c.std)) << text(c.p);
    EXPECT_EQ(text(KivDir::standardizeDir(ks(c.p))), c.dir) << text(c.p);
  }
}

TEST(KivDirNames, AbsolutePathsAndUrls) {
  struct {
    const char* p;
    bool absolute;
    bool url;
  } cases[] = {
      {"/x", true, false},         {"x/y", false, false},     {"", false, false},
      {"http://h/p", false, true}, {"ftp://h", false, true},  {"HTTP://h", false, false},
      {"https://h", false, false}, {"file:///x", false, false}, {"\\x", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KivDir::isAbsolutePath(ks(c.p)), c.absolute) << c.p;
    EXPECT_EQ(KivDir::isUrl(ks(c.p)), c.url) << c.p;
  }
  EXPECT_EQ(text(KivDir::makeAbsolutePath(ks("/abs"))), "/abs");
  // current() ends with a slash, so the relative path follows it directly.
  EXPECT_EQ(text(KivDir::makeAbsolutePath(ks("rel/x"))), text(KivDir::current()) + "rel/x");
}

// ---- Environment --------------------------------------------------------

TEST(KivDirEnvironment, TemporaryDirectory) {
  {
    EnvGuard g("TMPDIR", nullptr);
    EXPECT_EQ(text(KivDir::temporary()), "/tmp");
  }
  {
    // A variable that is set but empty counts like an unset one. The inner blocks restore the
    // variable before the next guard saves it.
    EnvGuard g("TMPDIR", "");
    EXPECT_EQ(text(KivDir::temporary()), "/tmp");
  }
  EnvGuard g("TMPDIR", "/var/scratch");
  EXPECT_EQ(text(KivDir::temporary()), "/var/scratch");
}

TEST(KivDirEnvironment, HomeAndDesktop) {
  {
    EnvGuard g("HOME", "/home/u");
    EXPECT_EQ(text(KivDir::userHome()), "/home/u");
    EXPECT_EQ(text(KivDir::userDataHome()), "/home/u");
    EXPECT_EQ(text(KivDir::desktop()), "/home/u/Desktop");
  }
  // Without HOME the desktop is null too, not a bare "/Desktop".
  EnvGuard g("HOME", nullptr);
  EXPECT_TRUE(KivDir::userHome().isNull());
  EXPECT_TRUE(KivDir::desktop().isNull());
}

TEST(KivDirEnvironment, CurrentEndsWithASlash) {
  char buf[4096];
  ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
  std::string expect = buf;
  // getcwd ends in a slash only for the root directory, where a second one must not be added.
  if (expect.back() != '/') expect += '/';
  EXPECT_EQ(text(KivDir::current()), expect);
}

// ---- Files --------------------------------------------------------------

// A private folder under $TMPDIR (default /tmp), removed with its contents.
class KivDirFiles : public ::testing::Test {
protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    root_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/kivdir_XXXXXX";
    // mkdtemp overwrites the X characters in place, so it gets the string's own buffer. The folder
    // is open to its owner alone, which is why tests that change the user first set it to 0755.
    ASSERT_NE(mkdtemp(&root_[0]), nullptr);
  }
  void TearDown() override {
    EXPECT_TRUE(testfiles::removeTree(root_)) << root_;
  }
  // root_ has no slash at its end, so a relative name must not begin with one.
  std::string at(const std::string& rel) const { return root_ + "/" + rel; }
  // Returns the full path even when the file could not be made; the failure is recorded by the
  // EXPECT. Directories in the name must exist already.
  std::string file(const std::string& rel, const std::string& content) {
    std::string p = at(rel);
    std::FILE* f = std::fopen(p.c_str(), "wb");
    EXPECT_NE(f, nullptr) << p;
    if (f) {
      std::fwrite(content.data(), 1, content.size(), f);
      std::fclose(f);
    }
    return p;
  }
  // Makes one level only, so parents have to be made first.
  std::string dir(const std::string& rel) {
    std::string p = at(rel);
    EXPECT_EQ(mkdir(p.c_str(), 0755), 0) << p;
    return p;
  }

  std::string root_;
};

// In a forked child, gives up root so that permissions apply, runs the
// check and exits with 0 when it holds.
void dropRoot() {
  // setuid called by root cannot be undone, so this belongs in a child process only. Exit code 3
  // tells a failed change of user from a failed check, which gives 1.
  if (geteuid() == 0 && setuid(65534) != 0) std::_Exit(3);
}

TEST_F(KivDirFiles, StatusOfFilesAndDirectories) {
  std::string f = file("f.txt", "12345");
  std::string d = dir("d");
  std::string missing = at("missing");
  // fileExists is true for anything at the path, directories included; isRegular below is the
  // narrower test.
  EXPECT_TRUE(KivDir::fileExists(f.c_str()));
  EXPECT_TRUE(KivDir::fileExists(d.c_str()));
  EXPECT_FALSE(KivDir::fileExists(missing.c_str()));
  EXPECT_FALSE(KivDir::fileExists(nullptr));
  EXPECT_TRUE(KivDir::isRegular(f.c_str()));
  EXPECT_FALSE(KivDir::isRegular(d.c_str()));
  EXPECT_FALSE(KivDir::isRegular(missing.c_str()));

  struct {
    std::string p;
    bool isDir;
  } dirs[] = {{"/", true}, {"//", true}, {"/tmp/", true}, {d, true}, {d + "/", true},
              {d + "//\\", true}, {f, false}, {f + "/", false}, {missing, false}, {"", false}};
  // Trailing separators of both kinds are ignored, yet a slash after a regular file does not make
  // it a directory, and "/" and "//" must not shrink to an empty path, which is no directory.
  for (const auto& c : dirs) EXPECT_EQ(KivDir::isDirectory(ks(c.p)), c.isDir) << c.p;
}

TEST_F(KivDirFiles, SizesOfPathsDescriptorsAndStreams) {
  std::string f = file("s.bin", std::string(1000, 'x'));
  EXPECT_EQ(KivDir::fileSize(f.c_str()), 1000);
  EXPECT_EQ(KivDir::fileSize(at("missing").c_str()), -1);
  // The cast picks the overload: a bare nullptr would fit the path and the stream version equally
  // well.
  EXPECT_EQ(KivDir::fileSize(static_cast<const char*>(nullptr)), -1);
  std::FILE* s = std::fopen(f.c_str(), "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(KivDir::fileSize(s), 1000);
  EXPECT_EQ(KivDir::fileSize(fileno(s)), 1000);
  std::fclose(s);
  EXPECT_EQ(KivDir::fileSize(static_cast<FILE*>(nullptr)), -1);
  EXPECT_EQ(KivDir::fileSize(-1), -1);
}

TEST_F(KivDirFiles, Times) {
  std::string f = file("t.txt", "x");
  // The access time comes first and the modification time second. They differ so that reading the
  // wrong one would show as 1000000000.
  utimbuf times{1000000000, 1234567890};
  ASSERT_EQ(utime(f.c_str(), &times), 0);
  EXPECT_EQ(KivDir::fileModification(ks(f)), 1234567890);
  // utime cannot set the status-change time; the system sets it to the present, which lies after
  // the modification time given above.
  EXPECT_GT(KivDir::fileCreation(ks(f)), 1234567890);  // the status change just made
  // Times report a missing file as 0, where fileSize reports -1.
  EXPECT_EQ(KivDir::fileModification(ks(at("missing"))), 0);
  EXPECT_EQ(KivDir::fileCreation(ks(at("missing"))), 0);
}

TEST_F(KivDirFiles, AccessTests) {
  std::string rw = file("rw", "x");
  std::string ro = file("ro", "x");
  ASSERT_EQ(chmod(ro.c_str(), 0444), 0);
  EXPECT_TRUE(KivDir::isReadable(rw.c_str()));
  EXPECT_TRUE(KivDir::isWriteable(rw.c_str()));
  EXPECT_TRUE(KivDir::isReadWrite(rw.c_str()));
  EXPECT_FALSE(KivDir::isReadable(at("missing").c_str()));
  EXPECT_FALSE(KivDir::isWriteable(nullptr));
  // Permissions as a user without privileges: root passes every test.
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  // EXPECT_EXIT runs the block in a child process, so the change of user does not reach the tests
  // that follow. The child reports through its exit code, since an expectation failing there would
  // not count here.
  EXPECT_EXIT(
      {
        dropRoot();
        bool ok = KivDir::isReadable(ro.c_str()) && !KivDir::isWriteable(ro.c_str()) &&
                  !KivDir::isReadWrite(ro.c_str()) && KivDir::isReadable(rw.c_str()) &&
                  !KivDir::isWriteable(rw.c_str());
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(KivDirFiles, DeleteRenameAndCreate) {
  std::string f = file("del", "x");
  // Starts as true so that the check below proves deleteFile clears it.
  bool denied = true;
  EXPECT_TRUE(KivDir::deleteFile(f.c_str(), &denied));
  EXPECT_FALSE(denied);
  EXPECT_FALSE(KivDir::fileExists(f.c_str()));
  EXPECT_FALSE(KivDir::deleteFile(f.c_str(), &denied));
  EXPECT_FALSE(denied);  // missing, not refused
  EXPECT_FALSE(KivDir::deleteFile(nullptr));

  std::string a = file("a", "1");
  EXPECT_TRUE(KivDir::renameFile(a.c_str(), at("b").c_str()));
  EXPECT_TRUE(KivDir::fileExists(at("b").c_str()));
  // The first rename moved the file away, so its old name no longer exists.
  EXPECT_FALSE(KivDir::renameFile(a.c_str(), at("c").c_str()));

  // With no umask, the mode checked below is the one createDirectory itself asks for. A request
  // for 0777 would show here, while a usual umask would hide it.
  mode_t old = umask(0);
  EXPECT_TRUE(KivDir::createDirectory(at("made").c_str()));
  umask(old);
  struct stat st;
  ASSERT_EQ(stat(at("made").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_FALSE(KivDir::createDirectory(at("made").c_str()));        // exists
  EXPECT_FALSE(KivDir::createDirectory(at("no/such/dir").c_str()));  // one level only
}

TEST_F(KivDirFiles, DeletionRefusedForLackOfPermission) {
  std::string f = file("kept", "x");
  // Removing a file needs write permission on its directory, not on the file. Mode 0755 lets other
  // users reach the file but not remove it.
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  EXPECT_EXIT(
      {
        dropRoot();
        bool denied = false;
        bool ok = !KivDir::deleteFile(f.c_str(), &denied) && denied;
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Checked in the parent, which sees the same file system as the child.
  EXPECT_TRUE(KivDir::fileExists(f.c_str()));
}

TEST_F(KivDirFiles, FilesEqual) {
  // The lengths are set around this block size for a comparison that reads in such blocks. The big
  // text has 2 * 262144 + 17 = 524305 bytes, two full blocks and a tail of 17, and the changed
  // byte at 524291 lies in that tail. The exact text ends right on a block's end.
  const int block = 262144;
  std::string big(block * 2 + 17, 'a');
  std::string bigOther = big;
  bigOther[block * 2 + 3] = 'b';  // differs in the last block only
  std::string exact(block, 'z');
  struct {
    std::string a, b;
    bool equal;
    bool error;
  } cases[] = {
      {file("x1", "same"), file("x2", "same"), true, false},
      {file("y1", "abcd"), file("y2", "abce"), false, false},
      {file("z1", "abc"), file("z2", "abcd"), false, false},
      {file("e1", ""), file("e2", ""), true, false},
      {file("b1", big), file("b2", big), true, false},
      {file("c1", big), file("c2", bigOther), false, false},
      {file("k1", exact), file("k2", exact), true, false},
      {file("m1", "x"), at("missing"), false, true},
      {at("missing"), file("m2", "x"), false, true},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so a call that leaves it unset fails.
    // Differing content or size is a plain false; error is for files that cannot be read.
    bool error = !c.error;
    EXPECT_EQ(KivDir::filesEqual(ks(c.a), ks(c.b), &error), c.equal) << c.a << " " << c.b;
    EXPECT_EQ(error, c.error) << c.a << " " << c.b;
  }
  // The table's first row made these two files.
  EXPECT_TRUE(KivDir::filesEqual(ks(at("x1")), ks(at("x2"))));  // error is optional
}

TEST_F(KivDirFiles, FilesEqualReportsAFileThatCannotBeOpened) {
  std::string a = file("p1", "x");
  std::string b = file("p2", "x");
  // Both files hold the same byte, so a false result can come only from the file that cannot be
  // opened.
  ASSERT_EQ(chmod(b.c_str(), 0), 0);
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  EXPECT_EXIT(
      {
        dropRoot();
        bool error = false;
        bool ok = !KivDir::filesEqual(ks(a), ks(b), &error) && error;
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- Temporary files ----------------------------------------------------

TEST_F(KivDirFiles, TempFilesAreNewPrivateAndInTheTemporaryDirectory) {
  // KivDir::temporary() reads TMPDIR, so the new files land in this test's folder and go away with
  // it.
  EnvGuard g("TMPDIR", root_.c_str());
  mode_t old = umask(0);  // the mode must not depend on a permissive umask
  KivString a = KivDir::tempFileName(ks("tmp"), KivString(), false);
  // A null directory above and an empty one here both stand for the temporary directory.
  KivString b = KivDir::tempFileName(ks("tmp"), ks(""), true);
  umask(old);
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  EXPECT_NE(text(a), text(b));
  for (const KivString& p : {a, b}) {
    std::string s = text(p);
    EXPECT_EQ(s.rfind(root_ + "/tmp", 0), 0u) << s;
    // The name is the folder, a slash, the three letters of the prefix and six more characters
    // that make it unique.
    EXPECT_EQ(s.size(), root_.size() + 1 + 3 + 6) << s;
    struct stat st;
    ASSERT_EQ(stat(s.c_str(), &st), 0) << s;
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u) << s;
    // The file is already there and empty on return, so the name is taken and a later call cannot
    // hand it out again.
    EXPECT_EQ(st.st_size, 0);
  }
}

TEST_F(KivDirFiles, TempFilesInAGivenDirectory) {
  std::string d = dir("scratch");
  // The slashes at the end are dropped before the name is added, or the path would hold
  // "scratch///vkb".
  KivString p = KivDir::tempFileName(ks("vkb"), ks(d + "//"), false);
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(text(p).rfind(d + "/vkb", 0), 0u) << text(p);
  EXPECT_TRUE(KivDir::isRegular(p.c_str()));
}

TEST_F(KivDirFiles, TempFileFailures) {
  // A missing directory gives null; there is no falling back to the temporary directory.
  EXPECT_TRUE(KivDir::tempFileName(ks("t"), ks(at("missing")), false).isNull());
  // A prefix with a separator would leave the directory.
  EXPECT_TRUE(KivDir::tempFileName(ks("../t"), ks(root_), false).isNull());
  EXPECT_TRUE(KivDir::tempFileName(ks("a\\b"), ks(root_), false).isNull());
}

// ---- Listing ------------------------------------------------------------

// a.pdb, b.PDB, .c.pdb, notes.txt, sub/ (d.pdb, deep/e.pdb), .hid/ (f.pdb),
// x.pdb/ (a directory whose name matches).
class KivDirListing : public KivDirFiles {
protected:
  void SetUp() override {
    // The base SetUp makes root_, so it must run before the entries are created.
    KivDirFiles::SetUp();
    file("a.pdb", "");
    file("b.PDB", "");
    file(".c.pdb", "");
    file("notes.txt", "");
    dir("sub");
    file("sub/d.pdb", "");
    dir("sub/deep");
    file("sub/deep/e.pdb", "");
    dir(".hid");
    file(".hid/f.pdb", "");
    dir("x.pdb");
  }
};

TEST_F(KivDirListing, WildcardMatchesNamesCaseSensitivelyWithHiddenEntries) {
  KivStringVector out;
  // Matching looks at the name alone: the hidden .c.pdb and the directory x.pdb are listed, while
  // b.PDB differs in case.
  EXPECT_TRUE(KivDir_rdDir(ks(root_), ks("*.pdb"), out, false, false, false));
  EXPECT_EQ(sorted(out), (Names{".c.pdb", "a.pdb", "x.pdb"}));
}

TEST_F(KivDirListing, ListingOptions) {
  // Recursion enters subdirectories whether or not their names match: "sub" does not fit "*.pdb",
  // yet d.pdb and e.pdb are found. Hidden directories are listed but not entered, so f.pdb never
  // appears. No match at all is still a success with an empty list.
  struct {
    const char* wildcard;
    bool dirsOnly, fullPaths, recursive;
    Names names;  // relative to the root; full paths are checked with the root
  } cases[] = {
      {"*", true, false, false, {".hid", "sub", "x.pdb"}},
      {"?.pdb", false, false, false, {"a.pdb", "x.pdb"}},
      {"*.PDB", false, false, false, {"b.PDB"}},
      {"*.pdb", false, false, true, {".c.pdb", "a.pdb", "d.pdb", "e.pdb", "x.pdb"}},
      {"*.pdb", false, true, true, {".c.pdb", "a.pdb", "sub/d.pdb", "sub/deep/e.pdb", "x.pdb"}},
      {"*", true, true, true, {".hid", "sub", "sub/deep", "x.pdb"}},
      {"[ab]*", false, false, false, {"a.pdb", "b.PDB"}},
      {"*.xyz", false, false, true, {}},
  };
  for (const auto& c : cases) {
    KivStringVector out;
    EXPECT_TRUE(KivDir_rdDir(ks(root_), ks(c.wildcard), out, c.dirsOnly, c.fullPaths, c.recursive));
    Names expect;
    for (const std::string& n : c.names) expect.push_back(c.fullPaths ? root_ + "/" + n : n);
    // Brings the expected names into the order that sorted() gives the result.
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(sorted(out), expect) << c.wildcard;
  }
}

TEST_F(KivDirListing, PathsAreNotDoubledAfterATrailingSlash) {
  KivStringVector out;
  EXPECT_TRUE(KivDir_rdDir(ks(root_ + "/sub/"), ks("*.pdb"), out, false, true, false));
  EXPECT_EQ(sorted(out), (Names{root_ + "/sub/d.pdb"}));
}

TEST_F(KivDirListing, ResultsAreAppended) {
  KivStringVector out;
  // The entry put in first must survive: a listing adds to the vector and does not clear it.
  out.append(ks("kept"));
  EXPECT_TRUE(KivDir_rdDir(ks(root_ + "/sub"), ks("*.pdb"), out, false, false, false));
  EXPECT_EQ(sorted(out), (Names{"d.pdb", "kept"}));
}

TEST_F(KivDirListing, ByRegularExpression) {
  KivRegex re(ks("^[a-c]\\."));
  // The expression must be compiled before it is used for a listing; 0 means success. It asks for
  // a, b or c as the first character, so .c.pdb is left out.
  ASSERT_EQ(re.compile(0), 0);
  KivStringVector out;
  EXPECT_TRUE(KivDir_rdDir(ks(root_), re, out, false, false, false));
  EXPECT_EQ(sorted(out), (Names{"a.pdb", "b.PDB"}));
}

TEST_F(KivDirListing, EmptyDirectoryIsTheWorkingDirectory) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(at("sub").c_str()), 0);
  KivStringVector out;
  // The result is kept and the working directory restored before anything is checked, since the
  // directory belongs to the whole process. With an empty directory even full paths are bare
  // names.
  bool ok = KivDir_rdDir(ks(""), ks("*"), out, false, true, false);
  ASSERT_EQ(chdir(old), 0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(sorted(out), (Names{"d.pdb", "deep"}));
}

TEST_F(KivDirListing, FailuresToList) {
  KivStringVector out;
  EXPECT_FALSE(KivDir_rdDir(ks(at("missing")), ks("*"), out, false, false, false));
  EXPECT_FALSE(KivDir_rdDir(ks(at("a.pdb")), ks("*"), out, false, false, false));  // a file
  EXPECT_FALSE(KivDir_rdDir(ks(root_), ks("[a"), out, false, false, false));        // bad pattern
  // None of the three failures may leave a partial result behind.
  EXPECT_EQ(out.size(), 0);

  std::string locked = dir("locked");
  file("locked/inside.pdb", "");
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  // The five names are .c.pdb, a.pdb, d.pdb, e.pdb and x.pdb. The total holds only if the failed
  // first call added nothing and inside.pdb stayed out.
  EXPECT_EXIT(
      {
        dropRoot();
        KivStringVector names;
        bool ok = !KivDir_rdDir(ks(locked), ks("*"), names, false, false, false) &&
                  names.size() == 0;
        // A recursive listing passes over the subdirectory it cannot open.
        ok = ok && KivDir_rdDir(ks(root_), ks("*.pdb"), names, false, false, true);
        std::_Exit(ok && names.size() == 5 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(KivDirListing, PathPartsNameDirectories) {
  // The parts are joined with slashes, and absolute puts one in front. An empty list therefore
  // names the root or, when relative, the empty path.
  struct {
    std::vector<const char*> parts;
    bool absolute;
    Names dirs;
  } cases[] = {
      {{"usr", "lib"}, true, {"/usr/lib"}},
      {{"usr", "lib"}, false, {"usr/lib"}},
      {{}, true, {"/"}},
      {{}, false, {""}},
      {{"no", "such"}, false, {"no/such"}},  // without wildcards: no check
  };
  for (const auto& c : cases) {
    KivStringVector parts, out;
    for (const char* p : c.parts) parts.append(ks(p));
    EXPECT_TRUE(KivDir_rdDir(parts, out, c.absolute));
    EXPECT_EQ(sorted(out), c.dirs);
  }
}

TEST_F(KivDirListing, WildcardPartsExpandToTheMatchingDirectories) {
  // Splitting loses the leading slash of root_, and the true passed for absolute puts it back.
  // "s*" then finds sub, and "de?p" finds deep within it.
  KivStringVector parts(ks(root_).split('/', SkipEmptyParts));
  parts.append(ks("s*"));
  parts.append(ks("de?p"));
  KivStringVector out;
  EXPECT_TRUE(KivDir_rdDir(parts, out, true));
  EXPECT_EQ(sorted(out), (Names{root_ + "/sub/deep"}));

  KivStringVector parts2(ks(root_).split('/', SkipEmptyParts));
  parts2.append(ks("*"));
  KivStringVector out2;
  EXPECT_TRUE(KivDir_rdDir(parts2, out2, true));  // directories only, hidden too
  EXPECT_EQ(sorted(out2), (Names{root_ + "/.hid", root_ + "/sub", root_ + "/x.pdb"}));
}

TEST_F(KivDirListing, RdDirListsEveryDirectoryThePathNames) {
  KivStringVector out;
  // fullPaths before dirsOnly here.
  EXPECT_TRUE(KivDir::rdDir(ks(root_ + "/*"), ks("*.pdb"), out, true, false, false));
  // Every directory that fits the path's wildcard is listed, .hid included because the path itself
  // reaches it. x.pdb is empty and adds nothing, and files such as a.pdb are not taken as
  // directories.
  EXPECT_EQ(sorted(out), (Names{root_ + "/.hid/f.pdb", root_ + "/sub/d.pdb"}));

  KivStringVector names;
  // Doubled and trailing slashes in the path do no harm. With dirsOnly set, d.pdb is left out.
  EXPECT_TRUE(KivDir::rdDir(ks(root_ + "//sub/"), ks("*"), names, false, true, false));
  EXPECT_EQ(sorted(names), (Names{"deep"}));

  KivRegex re(ks("\\.pdb$"));
  ASSERT_EQ(re.compile(0), 0);
  KivStringVector byRegex;
  EXPECT_TRUE(KivDir::rdDir(ks(root_), re, byRegex, false, false, true));
  EXPECT_EQ(sorted(byRegex), (Names{".c.pdb", "a.pdb", "d.pdb", "e.pdb", "x.pdb"}));

  KivStringVector missing;
  // Unlike KivDir_rdDir on a single directory, which fails when it is missing, this call succeeds
  // and lists nothing.
  EXPECT_TRUE(KivDir::rdDir(ks(root_ + "/nothing"), ks("*"), missing, false, false, false));
  EXPECT_EQ(missing.size(), 0);
}

}  // namespace kivdir_test
