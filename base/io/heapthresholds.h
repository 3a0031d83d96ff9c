// The heap thresholds of the programs that own their process, the console
// vkb and the host vkb-host: set once at their start. The plug-in never sets
// them, so a browser that loads it keeps its own heap as it chose.
#ifndef VKB_BASE_IO_HEAPTHRESHOLDS_H
#define VKB_BASE_IO_HEAPTHRESHOLDS_H

#include <malloc.h>  // for mallopt
#include <sys/mman.h>  // for madvise

#include <cstdint>
#include <cstdlib>

// Blocks up to this size come from the heap, not from mappings of their own.
const int kProgramMmapThreshold = 32 << 20;
// Up to this much free space at the heap's top stays with the process.
const int kProgramTrimThreshold = 64 << 20;

// Blocks from this size on are mappings of their own while the console
// starts its shell (setStartupHeapThresholds).
const int kStartupMmapThreshold = 64 << 10;

// Whether the process's heap keeps its free top (the thresholds below).
inline bool programHeapKept = false;

// The software rasteriser frees and takes again a few megabytes of the heap
// in every replay of the ball and stick lists. With glibc's starting
// thresholds the free top of the heap goes back to the kernel each time,
// and the next frame faults every page of it in again (a fault costs
// microseconds; tens of thousands of them a capture). The thresholds are
// set to the values glibc's own sliding ones reach at their maximum.
inline void setProgramHeapThresholds() {
  mallopt(M_MMAP_THRESHOLD, kProgramMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, kProgramTrimThreshold);
  programHeapKept = true;
}

// Start-up allocates stores of 64 KB to a few hundred KB zeroed, most of
// whose pages are never written. glibc's starting threshold of 128 KB
// rises to the size of every mapped block freed (the first library text
// read at start-up is one), after which such stores come from the heap
// and calloc clears them page by page: each page cleared is a fault (a
// few microseconds here). A fixed threshold below them keeps those the
// heap's free top cannot hold mappings, which the kernel fills only where
// they are written. For the time before setProgramHeapThresholds, which
// replaces it.
inline void setStartupHeapThresholds() { mallopt(M_MMAP_THRESHOLD, kStartupMmapThreshold); }

// Whether the pages from from to to (page-aligned, to > from) are in
// memory already, judged by the first and the last: a block the heap hands
// out again is, and populating it once more would only walk its page
// tables.
inline bool pagesResident(uintptr_t from, uintptr_t to) {
  const uintptr_t page = 4096;
  unsigned char in = 0;
  if (mincore(reinterpret_cast<void*>(from), page, &in) != 0 || !(in & 1)) return false;
  in = 0;
  return mincore(reinterpret_cast<void*>(to - page), page, &in) == 0 && (in & 1);
}

// Maps in about bytes of free heap at once where the heap keeps its top: a
// block taken, its pages populated in one call and given back, so that a
// reader about to make many small records finds them mapped instead of
// faulting them in page by page. The whole 2 MB stretches of the first
// reach bytes (at least bytes) are marked for huge pages: records linked
// across pages (residues in blocks of their own, atoms in chains) are
// walked many times after a read, and with small pages each step to a
// new page costs a translation miss. Stretches beyond bytes are only
// marked, so they become resident when a record first lands there.
// Elsewhere (a browser's heap) it does nothing.
inline void warmHeapTop(size_t bytes, size_t reach = 0) {
#ifdef MADV_POPULATE_WRITE
  const size_t most = static_cast<size_t>(kProgramMmapThreshold);
  if (!programHeapKept || bytes < (256u << 10) || bytes >= most) return;
  // A block this large would be a mapping of its own, not the heap's top.
  if (reach < bytes || reach >= most) reach = bytes;
  char* block = static_cast<char*>(std::malloc(reach));
  if (!block) return;
  const uintptr_t page = 4096, huge = 2u << 20;
  uintptr_t from = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  uintptr_t to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
  if (to > from && !pagesResident(from, to)) {
    uintptr_t hugeFrom = (from + huge - 1) & ~(huge - 1);
    uintptr_t hugeTo = (reinterpret_cast<uintptr_t>(block) + reach) & ~(huge - 1);
    if (hugeTo > hugeFrom) madvise(reinterpret_cast<void*>(hugeFrom), hugeTo - hugeFrom, MADV_HUGEPAGE);
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
  }
  std::free(block);
#else
  (void)bytes;
  (void)reach;
#endif
}

#endif
