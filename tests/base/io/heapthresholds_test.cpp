// Tests of the programs' heap thresholds: once they are set, a block of
// megabytes comes from the heap rather than a mapping of its own, and its
// space stays with the heap after it is freed. Run in a child process,
// whose heap the settings change instead of the test program's.
#include "base/io/heapthresholds.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/ownallocator.h"

namespace heapthresholds_test {

TEST(HeapThresholds, BlocksOfMegabytesStayOnTheHeap) {
#ifdef VKB_OWN_ALLOCATOR
  GTEST_SKIP() << "the sanitizer's allocator ignores the thresholds";
#endif
  const size_t block = 8u << 20;
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setProgramHeapThresholds();
    struct mallinfo2 before = mallinfo2();
    void* p = std::malloc(block);
    struct mallinfo2 during = mallinfo2();
    int status = p && during.hblks == before.hblks ? 0 : 1;
    std::free(p);
    // The heap the child inherits may hold the block in a hole of earlier
    // tests' frees rather than at its top: what must not happen is that the
    // heap gives memory back to the kernel.
    if (mallinfo2().arena < during.arena) status |= 2;
    ::_exit(status);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the block was mapped on its own";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the freed top went back to the kernel";
}

// Under the start-up threshold a large zeroed block is a mapping of its
// own even after a larger mapped block was freed (which raises glibc's
// own threshold past it), and it comes from the heap again once the
// program's thresholds replace the start-up one. The blocks are of
// megabytes. A forked child would inherit the holes earlier tests left in
// the heap, where the block could be served whatever the threshold, so
// the check runs in a fresh run of this program filtered to this test.
constexpr char kFreshHeap[] = "VKB_HEAPTHRESHOLD_FRESH";

int startupThresholdStatus() {
  const size_t text = 8u << 20, store = 4u << 20;
  setStartupHeapThresholds();
  std::free(std::malloc(text));
  int status = 0;
  size_t before = mallinfo2().hblks;
  void* p = std::calloc(1, store);
  if (!p || mallinfo2().hblks != before + 1) status |= 1;
  std::free(p);
  setProgramHeapThresholds();
  before = mallinfo2().hblks;
  p = std::calloc(1, store);
  if (!p || mallinfo2().hblks != before) status |= 2;
  std::free(p);
  return status;
}

TEST(HeapThresholds, StartupBlocksAreMappingsTillTheProgramThresholds) {
#ifdef VKB_OWN_ALLOCATOR
  GTEST_SKIP() << "the sanitizer's allocator ignores the thresholds";
#endif
  // 64 marks that the check itself ran in the fresh program.
  if (std::getenv(kFreshHeap)) ::_exit(64 | startupThresholdStatus());
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv(kFreshHeap, "1", 1);
    // The fresh run is one test: a shard number inherited from CTest would
    // leave it in no shard but the first.
    ::unsetenv("VKB_SHARD_INDEX");
    ::unsetenv("VKB_SHARD_COUNT");
    if (FILE* null = std::freopen("/dev/null", "w", stdout)) (void)null;
    const char* filter = "--gtest_filter=HeapThresholds.StartupBlocksAreMappingsTillTheProgramThresholds";
    ::execl("/proc/self/exe", "/proc/self/exe", filter, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status) & ~3, 64) << "the check did not run in a fresh run of the test program";
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the block came from the heap under the start-up threshold";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the block was mapped under the program's thresholds";
}

}  // namespace heapthresholds_test
