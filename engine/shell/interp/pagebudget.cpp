// The budgets of page input: the state of the running page call (its start,
// the heap in use at its start) and the two questions asked by the
// allocation layer and by the command loop.
#include "engine/shell/interp/pagebudget.h"

#include <malloc.h>  // for mallinfo2
#include <stdint.h>  // for SIZE_MAX
#include <time.h>    // for clock_gettime

// Under AddressSanitizer the heap is the sanitizer's, and it counts it.
#if defined(__SANITIZE_ADDRESS__)
#define VKB_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VKB_SANITIZER_HEAP 1
#endif
#endif
#ifdef VKB_SANITIZER_HEAP
#include <sanitizer/allocator_interface.h>
#endif

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace {

// Requests below this are summed and the heap measured when the sum
// reaches it: measuring walks the allocator's lists.
const size_t kMeasureEvery = 1 << 20;

// The running call. Viewers run their calls one at a time under the
// context lock, so one record serves every shell.
struct PageCall {
  int depth = 0;          // command loops open
  double start = 0;       // monotonic seconds at the outermost entry
  size_t heapBase = 0;    // heap in use then
  bool baseKnown = false; // heapBase measured (see pageBudgetEnter)
  size_t unmeasured = 0;  // bytes asked for since the last measure
  bool timeUp = false;    // PAGE_TIME_REFUSED printed in this call
  bool asking = false;    // a question is being answered (its message allocates)
};
PageCall call;

double seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Bytes handed out by the allocator, from its arenas and mapped blocks.
size_t heapInUse() {
#ifdef VKB_SANITIZER_HEAP
  return __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

long long integerSetting(const char* name, long long fallback) {
  int type = WD_UNKNOWN;
  void* record = fnimnaValue(name, &type);
  return type == WD_INTEGER && record ? static_cast<S_VAII*>(record)->value : fallback;
}

double timeBudget() { return static_cast<double>(integerSetting("PAGE.timeBudgetMs", 10000)) / 1000; }

bool inPageCall() { return sh && call.depth > 0 && !call.asking && pageInput(); }

// The memory budget in MB, PAGE.memoryBudgetMb within 0 and a petabyte
// (no budget at all).
int budgetMb() {
  long long mb = integerSetting("PAGE.memoryBudgetMb", 256);
  if (mb < 0) mb = 0;
  if (mb > (1LL << 30)) mb = 1LL << 30;
  return static_cast<int>(mb);
}

// What the heap grew by since the call began; its base taken now when
// page input had not asked before.
size_t heapGrown() {
  if (!call.baseKnown) {
    call.heapBase = heapInUse();
    call.baseKnown = true;
    return 0;
  }
  size_t used = heapInUse();
  return used > call.heapBase ? used - call.heapBase : 0;
}

}  // namespace

void pageBudgetEnter() {
  if (call.depth++ > 0) return;
  call.start = seconds();
  // Measuring walks the allocator's lists, a cost of every command typed
  // or run from a script: only a call that is page input from its start
  // takes its base here; one that turns to page input later takes it when
  // page input first asks for memory.
  call.baseKnown = pageInput() != 0;
  call.heapBase = call.baseKnown ? heapInUse() : 0;
  call.unmeasured = 0;
  call.timeUp = false;
}

void pageBudgetLeave() {
  if (call.depth > 0) call.depth--;
  // The size limit of the private directory's files holds for the call.
  if (call.depth == 0) pageEndWriteLimit();
}

int pageMayAllocate(size_t bytes) {
  if (!inPageCall()) return 1;
  if (!call.baseKnown) {
    call.heapBase = heapInUse();
    call.baseKnown = true;
  }
  call.unmeasured += bytes;
  if (bytes < kMeasureEvery && call.unmeasured < kMeasureEvery) return 1;
  call.unmeasured = 0;
  call.asking = true;
  int mb = budgetMb();
  size_t limit = static_cast<size_t>(mb) << 20;
  size_t grown = heapGrown();
  bool fits = bytes <= limit && grown <= limit - bytes;
  if (!fits) wrer(PAGE_MEMORY_REFUSED, mb);
  call.asking = false;
  return fits ? 1 : 0;
}

size_t pageMemoryLeft() {
  if (!inPageCall()) return SIZE_MAX;
  call.asking = true;
  size_t limit = static_cast<size_t>(budgetMb()) << 20;
  size_t grown = heapGrown();
  call.asking = false;
  return grown < limit ? limit - grown : 0;
}

void pageMemoryRefused() {
  if (!inPageCall()) return;
  call.asking = true;
  wrer(PAGE_MEMORY_REFUSED, budgetMb());
  call.asking = false;
}

int pageOutOfTime() {
  if (!inPageCall()) return 0;
  if (call.timeUp) return 1;
  call.asking = true;
  double limit = timeBudget();
  call.timeUp = seconds() - call.start > limit;
  if (call.timeUp) wrer(PAGE_TIME_REFUSED, limit);
  call.asking = false;
  return call.timeUp ? 1 : 0;
}

double pageTimeLeft() {
  if (!inPageCall()) return -1;
  double left = timeBudget() - (seconds() - call.start);
  return left > 0 ? left : 0;
}
