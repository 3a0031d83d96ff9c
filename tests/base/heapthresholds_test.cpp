// Tests of the programs' heap thresholds: once they are set, a block of
// megabytes comes from the heap rather than a mapping of its own, and its
// space stays with the heap after it is freed. Run in a child process,
// whose heap the settings change instead of the test program's.
#include "base/heapthresholds.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace heapthresholds_test {

#if defined(__SANITIZE_ADDRESS__)
#define VKB_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VKB_OWN_ALLOCATOR 1
#endif
#endif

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
// megabytes, and the child first gives back the free top its heap
// inherits (tests before this one may have kept one of many megabytes),
// so that no free space can hold them.
TEST(HeapThresholds, StartupBlocksAreMappingsTillTheProgramThresholds) {
#ifdef VKB_OWN_ALLOCATOR
  GTEST_SKIP() << "the sanitizer's allocator ignores the thresholds";
#endif
  const size_t text = 8u << 20, store = 4u << 20;
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    malloc_trim(0);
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
    ::_exit(status);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the block came from the heap under the start-up threshold";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the block was mapped under the program's thresholds";
}

}  // namespace heapthresholds_test
