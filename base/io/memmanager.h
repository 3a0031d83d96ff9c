// MemoryManager: a pool of equal-sized memory blocks carved from slabs that
// are allocated in one piece, with a free list through the blocks' link words.
#ifndef VKB_BASE_IO_MEMMANAGER_H
#define VKB_BASE_IO_MEMMANAGER_H

class MemoryManager {
public:
  // Nothing is allocated until the first getmem.
  MemoryManager(int blocksPerSlab, int blockSize);
  ~MemoryManager();
  MemoryManager(const MemoryManager&) = delete;
  MemoryManager& operator=(const MemoryManager&) = delete;

  // A free block's user bytes; null when a needed slab cannot be allocated.
  void* getmem();
  // Returns a block obtained from getmem to the front of the free list.
  void freemem(void* p);
  // Allocates one slab and makes its blocks the free list; false on failure.
  bool fill_list();

private:
  int blocksPerSlab_;
  int stride_;      // requested block size plus the 8-byte link word
  void* freeList_;  // first free block (its link word)
  void* slab_;      // most recent slab; each slab links to the one before
};

#endif
