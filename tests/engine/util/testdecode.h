// Test fixture of the decoders: loads a file or bytes through the
// compressed-input reader and keeps everything the load printed.
#ifndef VKB_TESTS_ENGINE_UTIL_TESTDECODE_H
#define VKB_TESTS_ENGINE_UTIL_TESTDECODE_H

#include <fcntl.h>   // for open
#include <unistd.h>  // for close

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/util/compressed.h"
#include "tests/engine/testshell.h"

namespace testdecode {

class DecoderTest : public testshell::ShellOutputTest {
protected:
  std::string messages;  // everything the last load printed

  // Decodes the file; *ok false when the reader returned null.
  std::string loadFile(const std::string& file, bool* ok) {
    int fd = open(file.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    int64_t len = -1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    char* block = readOrGunzip_frto(file.c_str(), fd, &len, nullptr, 0, -1);
    messages = testing::internal::GetCapturedStdout();
    messages += testing::internal::GetCapturedStderr();
    messages += testshell::drain(out) + testshell::drain(err);
    close(fd);
    *ok = block != nullptr;
    std::string s = block ? std::string(block, size_t(len)) : std::string();
    std::free(block);
    return s;
  }

  // Writes bytes to a file named name in the test's home, then decodes it.
  std::string loadBytes(const std::string& bytes, const char* name, bool* ok) {
    std::string file = home + "/" + name;
    FILE* f = std::fopen(file.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return loadFile(file, ok);
  }
};

}  // namespace testdecode

#endif
