// The fixed-size block pool: slabs of blocksPerSlab blocks, each block an
// 8-byte link word followed by the caller's bytes.
#include "base/io/memmanager.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kLinkBytes = 8;
// Every slab starts with one link word chaining it to the previous slab, so
// that the destructor can release them all.
constexpr size_t kSlabHeader = 8;

void*& linkOf(void* block) { return *static_cast<void**>(block); }

}  // namespace

MemoryManager::MemoryManager(int blocksPerSlab, int blockSize)
    : blocksPerSlab_(blocksPerSlab),
      // A negative or overflowing size leaves a stride that fill_list refuses.
      stride_(blockSize >= 0 && blockSize <= INT32_MAX - kLinkBytes ? blockSize + kLinkBytes : 0),
      freeList_(nullptr),
      slab_(nullptr) {}

MemoryManager::~MemoryManager() {
  while (slab_) {
    void* previous = linkOf(slab_);
    std::free(slab_);
    slab_ = previous;
  }
}

bool MemoryManager::fill_list() {
  if (blocksPerSlab_ <= 0 || stride_ <= 0) return false;
  const size_t stride = static_cast<size_t>(stride_);
  const size_t count = static_cast<size_t>(blocksPerSlab_);
  if (count > (SIZE_MAX - kSlabHeader) / stride) return false;
  char* slab = static_cast<char*>(std::malloc(kSlabHeader + count * stride));
  if (!slab) return false;
  linkOf(slab) = slab_;
  slab_ = slab;
  char* first = slab + kSlabHeader;
  // Link the blocks front to back; the last one ends the list.
  for (size_t i = 0; i + 1 < count; ++i) linkOf(first + i * stride) = first + (i + 1) * stride;
  linkOf(first + (count - 1) * stride) = nullptr;
  freeList_ = first;
  return true;
}

void* MemoryManager::getmem() {
  if (!freeList_ && !fill_list()) return nullptr;
  char* block = static_cast<char*>(freeList_);
  freeList_ = linkOf(block);
  return block + kLinkBytes;
}

void MemoryManager::freemem(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - kLinkBytes;
  linkOf(block) = freeList_;
  freeList_ = block;
}
