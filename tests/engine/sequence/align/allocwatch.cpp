// The global operator new and delete of the sequence test program, on the
// C heap, recording the largest request (see allocwatch.h).
#include "tests/engine/sequence/align/allocwatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace allocwatch {

std::atomic<size_t> largestRequest{0};

void reset() { largestRequest = 0; }

size_t largest() { return largestRequest; }

void* allocate(size_t n) {
  size_t seen = largestRequest.load();
  while (n > seen && !largestRequest.compare_exchange_weak(seen, n)) {
  }
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace allocwatch

void* operator new(size_t n) { return allocwatch::allocate(n); }
void* operator new[](size_t n) { return allocwatch::allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
// The library's temporary buffers (stable_sort) take the nothrow forms and
// give them back through the plain delete: they must share its heap.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocwatch::allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
