// A test fixture giving each test a private temporary folder, removed after
// the test, with HOME and TMPDIR pointing into it, and helpers that write
// and read whole files in it.
#ifndef VKB_TESTS_BASE_IO_TESTTMPDIR_H
#define VKB_TESTS_BASE_IO_TESTTMPDIR_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testtmpdir {

class TmpDirTest : public ::testing::Test {
protected:
  // prefix names the folder (prefix_XXXXXX), so that leftovers show whose they are.
  explicit TmpDirTest(const char* prefix) : prefix_(prefix) {}

  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix_ + "_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name.data();
    std::filesystem::create_directory(dir_ + "/home");
    std::filesystem::create_directory(dir_ + "/tmp");
    saveEnv("HOME", dir_ + "/home");
    saveEnv("TMPDIR", dir_ + "/tmp");
  }
  void TearDown() override {
    for (auto& e : env_) {
      if (e.had) setenv(e.name.c_str(), e.old.c_str(), 1);
      else unsetenv(e.name.c_str());
    }
    std::filesystem::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  void writeFile(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen(path(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  // The whole file, or "<missing>" when it cannot be opened.
  std::string readFile(const std::string& name) {
    FILE* f = std::fopen(path(name).c_str(), "rb");
    if (!f) return "<missing>";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
  }

  std::string dir_;

private:
  struct Saved {
    std::string name;
    bool had;
    std::string old;
  };
  void saveEnv(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    env_.push_back({name, old != nullptr, old ? old : ""});
    setenv(name, value.c_str(), 1);
  }

  const char* prefix_;
  std::vector<Saved> env_;
};

}  // namespace testtmpdir

#endif  // VKB_TESTS_BASE_IO_TESTTMPDIR_H
