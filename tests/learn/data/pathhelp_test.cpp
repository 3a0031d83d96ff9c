// Tests of the time, directory, URL, clock-text and file helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "learn/data/pathhelp.h"
#include "base/values/kivstring.h"

namespace pathhelp_test {

std::string str(const KivString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

TEST(PathHelp, Times) {
  timeval a{10, 900000}, b{12, 100000};
  EXPECT_EQ(time_diff_msec(a, b), 1200);
  EXPECT_EQ(time_diff_sec(a, b), 2);
  timeval far{0, 0}, later{3000000, 0};  // 3e9 ms wraps at 32 bits
  EXPECT_EQ(time_diff_msec(far, later), static_cast<int>(static_cast<uint32_t>(3000000000u)));
  struct {
    long long s;
    const char* text;
  } cases[] = {{3725, "01:02:05"}, {360000, "100:00:00"}, {59, "00:00:59"}, {0, "00:00:00"}};
  char buf[32];
  for (auto& c : cases) EXPECT_STREQ(convert_time_to_string(buf, c.s), c.text) << c.s;
}

TEST(PathHelp, Urls) {
  KivString host, path, user, password;
  EXPECT_EQ(splitURL(KivString("http://example.org/a/b"), host, path), 1);
  EXPECT_EQ(str(host), "example.org");
  EXPECT_EQ(str(path), "/a/b");
  EXPECT_EQ(splitURL(KivString("ftp://files"), host, path), 1);
  EXPECT_EQ(str(host), "files");
  EXPECT_EQ(str(path), "");
  EXPECT_EQ(splitURL(KivString("gopher://x/y"), host, path), 0);
  EXPECT_EQ(str(host), "");
  int port = -1;
  EXPECT_EQ(_splitURL(KivString("http://me:secret@example.org:8080/dir/file"), host, path, port, user, password), 1);
  EXPECT_EQ(str(user), "me");
  EXPECT_EQ(str(password), "secret");
  EXPECT_EQ(str(host), "example.org");
  EXPECT_EQ(port, 8080);
  EXPECT_EQ(str(path), "/dir/file");
  EXPECT_EQ(_splitURL(KivString("http://bare"), host, path, port, user, password), 1);
  EXPECT_EQ(str(host), "bare");
  EXPECT_EQ(str(path), "/");
  EXPECT_EQ(port, 0);
  _splitURL(KivString("http://a@b:c@host/x"), host, path, port, user, password);
  EXPECT_EQ(str(host), "host");
  EXPECT_EQ(str(user), "a@b");
  EXPECT_EQ(str(password), "c");
  _splitURL(KivString("http"), host, path, port, user, password);
  EXPECT_EQ(str(path), "/");
}

TEST(PathHelp, Directories) {
  const char* oldTmp = std::getenv("TMP");
  const char* oldTemp = std::getenv("TEMP");
  std::string keepTmp = oldTmp ? oldTmp : "", keepTemp = oldTemp ? oldTemp : "";
  setenv("TMP", "/scratch", 1);
  EXPECT_EQ(str(getTmpPath()), "/scratch/");
  unsetenv("TMP");
  setenv("TEMP", "/var$TMPDIR/", 1);
  EXPECT_EQ(str(getTmpPath()), "/var$TMPDIR/");
  unsetenv("TEMP");
  EXPECT_EQ(str(getTmpPath()), "");
  if (oldTmp) setenv("TMP", keepTmp.c_str(), 1);
  if (oldTemp) setenv("TEMP", keepTemp.c_str(), 1);
  KivString error;
  KivString value("kept");
  EXPECT_EQ(regGetKey("k", 0, value, &error), 0);
  EXPECT_EQ(str(error), "not supported on that platform");
  EXPECT_EQ(str(value), "kept");
}

TEST(PathHelp, Files) {
  std::string dir = testing::TempDir();
  std::string empty = dir + "/pathhelp_empty", full = dir + "/pathhelp_full";
  std::fclose(std::fopen(empty.c_str(), "wb"));
  FILE* f = std::fopen(full.c_str(), "wb");
  std::fwrite("ab\0cd", 1, 5, f);
  std::fclose(f);
  KivString e = readFileS(empty.c_str());
  EXPECT_FALSE(e.isNull());
  EXPECT_EQ(e.length(), 0);
  EXPECT_EQ(str(readFileS(full.c_str())), std::string("ab\0cd", 5));
  EXPECT_TRUE(readFileS((dir + "/pathhelp_missing").c_str()).isNull());
  KivString used;
  char* b = readFile("pathhelp_full", dir.c_str(), used);
  ASSERT_TRUE(b);
  EXPECT_EQ(std::string(b, 2), "ab");
  EXPECT_EQ(str(used), dir);
  std::free(b);
  std::remove(empty.c_str());
  std::remove(full.c_str());
}

}  // namespace pathhelp_test
