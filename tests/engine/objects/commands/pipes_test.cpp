// Tests of the pipe reader: outputs that end inside the free scratch part,
// exactly fill it or twice it (the heap buffer doubled), an empty output,
// the open-pipe table left as it was, its limit, and the l_bug trace of the
// buffer sizes.
#include "engine/objects/commands/pipes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testscript.h"

namespace pipes_test {

class PipeTest : public testscript::ScriptTest {
protected:
  // The output of command as rdPipe reads it; *ok its result.
  std::string read(const std::string& command, int* ok, long long* length = nullptr) {
    char* buffer = nullptr;
    long long n = -1;
    testing::internal::CaptureStderr();
    *ok = rdPipe(command.c_str(), &buffer, &n, 0);
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    if (length) *length = n;
    std::string text = buffer ? std::string(buffer, static_cast<size_t>(n > 0 ? n - 1 : 0)) : "<none>";
    if (buffer) {
      EXPECT_EQ(buffer[n - 1], 0);
    }
    std::free(buffer);
    return text;
  }
  // Leaves exactly bytes free in the scratch area's main block; the mark to
  // release it again.
  void* leaveFree(size_t bytes) {
    size_t room = static_cast<size_t>(sh->scratch + sh->BufferSpace - sh->scratchTop);
    EXPECT_GT(room, bytes + 64);
    void* mark = bunew(room - bytes);
    EXPECT_EQ(static_cast<size_t>(sh->scratch + sh->BufferSpace - sh->scratchTop), bytes);
    return mark;
  }
};

TEST_F(PipeTest, OutputOfEveryLength) {
  const size_t room = 1000;
  const struct {
    size_t bytes;
  } cases[] = {{0}, {1}, {room - 1}, {room}, {room + 1}, {2 * room}, {4 * room + 3}};
  void* mark = leaveFree(room);
  for (const auto& c : cases) {
    int ok = 0;
    long long length = 0;
    std::string text = read("  head -c " + std::to_string(c.bytes) + " /dev/zero | tr '\\0' x", &ok, &length);
    EXPECT_EQ(ok, 1) << c.bytes << reported;
    EXPECT_EQ(text, std::string(c.bytes, 'x')) << c.bytes;
    EXPECT_EQ(length, static_cast<long long>(c.bytes) + 1);
    EXPECT_EQ(sh->nrfppi, 0);
  }
  bfree(mark);
}

TEST_F(PipeTest, TheBufferDoublingIsTracedWithLbug) {
  void* mark = leaveFree(100);
  setLogical("l_bug", 1);
  int ok = 0;
  std::string text = read("head -c 450 /dev/zero | tr '\\0' y", &ok);
  setLogical("l_bug", 0);
  bfree(mark);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(text.size(), 450u);
  // 100 in the scratch part, then 200, doubled to 400 and 800.
  EXPECT_NE(printed.find(" 400 800"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\n Info> 450 bytes read from the pipe \"head -c 450 /dev/zero | tr '\\0' y\"\n"),
            std::string::npos)
      << printed;
}

TEST_F(PipeTest, TheTenthPipeIsRefusedAndNothingRuns) {
  const int open = sh->nrfppi;
  sh->nrfppi = S_VKSHELL_::VK_FILTER_PIPES;
  int ok = 1;
  char* buffer = nullptr;
  testing::internal::CaptureStderr();
  ok = rdPipe(("touch " + home + "/ran").c_str(), &buffer, nullptr, 0);
  reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
  sh->nrfppi = open;
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_NE(reported.find("[941] too many pipes open (10)"), std::string::npos) << reported;
  EXPECT_NE(access((home + "/ran").c_str(), F_OK), 0);
}

TEST_F(PipeTest, AFailedCommandStillGivesItsOutput) {
  int ok = 0;
  std::string text = read("echo partial; exit 3", &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(text, "partial\n");
  EXPECT_EQ(sh->nrfppi, 0);
}

}  // namespace pipes_test
