// The scratch area: a bump allocator over the shell's main area with up to
// 100 extra heap chunks once it is full. Allocation is last in, first out
// within a command: the cursor only grows and bfree moves it back.
#include "engine/shell/interp/scratch.h"

#include <cstdint>  // for uintptr_t
#include <cstdlib>  // for free
#include <cstring>  // for memcpy, memset, memmove

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace {

const char* const kScratchModule = "../vkts";  // module named in chunk messages

char* alignUp(char* p) {
  uintptr_t a = reinterpret_cast<uintptr_t>(p);
  return reinterpret_cast<char*>((a + 7) & ~static_cast<uintptr_t>(7));
}

long long round8(long long n) { return (n + 7) & ~7LL; }

// Size of the main area: 0 before start-up has made it.
long long mainSize() { return sh->scratch ? sh->BufferSpace : 0; }

char* mainEnd() { return sh->scratch + mainSize(); }

bool inMain(const char* p) {
  return sh->scratch && p >= sh->scratch && p < mainEnd();
}


// Takes n bytes from the main area when they fit below its end.
char* fromMain(size_t n, bool aligned) {
  if (!sh->scratch) return nullptr;
  if (aligned) {
    char* top = alignUp(sh->scratchTop);
    sh->scratchTop = top < mainEnd() ? top : mainEnd();
  }
  unsigned long long used = sh->scratchTop - sh->scratch;
  if (n >= static_cast<unsigned long long>(mainSize()) - used) return nullptr;
  char* p = sh->scratchTop;
  sh->scratchTop += n;
  return p;
}

// Takes n bytes from the last chunk when the used part and n stay within
// the main area's size (less 8 for aligned requests).
char* fromLastChunk(size_t n, bool aligned) {
  if (sh->nScratchChunks == 0) return nullptr;
  int last = sh->nScratchChunks - 1;
  long long used = sh->scratchChunkUsed[last];
  long long limit = mainSize() - (aligned ? 8 : 0);
  if (n > static_cast<unsigned long long>(INT64_MAX) ||
      used + static_cast<long long>(n) > limit)
    return nullptr;
  long long start = aligned ? round8(used) : used;
  if (start + static_cast<long long>(n) > sh->scratchChunkSize[last])
    return nullptr;
  sh->scratchChunkUsed[last] = start + n;
  return sh->scratchChunk[last] + start;
}

// Registers a new chunk of max(main size, n) bytes with n of them used.
char* newChunk(size_t n) {
  if (sh->nScratchChunks >= S_VKSHELL_::SCRATCH_CHUNKS) {
    wrer("[2759] out of extra chunks of buffer space (max number of them= %d) in %s",
         static_cast<int>(S_VKSHELL_::SCRATCH_CHUNKS),
         sh->rawLine ? sh->rawLine : "");
    sh->noMemory = 1;
    return nullptr;
  }
  unsigned long long size = mainSize();
  if (n > size) size = n;
  if (settingOn("l_warn"))
    wrwarn(" Warning> increasing buffer space by %dMb\n",
           static_cast<int>(size / 1048576));
  char* chunk = nullptr;
  if (sh->spareChunk && static_cast<unsigned long long>(sh->spareChunkSize) >= size) {
    chunk = sh->spareChunk;
    size = static_cast<unsigned long long>(sh->spareChunkSize);
    sh->spareChunk = nullptr;
    sh->spareChunkSize = 0;
  } else {
    chunk = static_cast<char*>(vkNew(size, "char", kScratchModule, __LINE__));
  }
  if (!chunk) return nullptr;
  sh->noMemory = 0;
  int k = sh->nScratchChunks++;
  sh->scratchChunk[k] = chunk;
  sh->scratchChunkSize[k] = static_cast<long long>(size);
  sh->scratchChunkUsed[k] = static_cast<long long>(n);
  return chunk;
}

void* take(size_t n, bool aligned) {
  char* p = fromMain(n, aligned);
  if (!p) p = fromLastChunk(n, aligned);
  if (!p) p = newChunk(n);
  return p;
}

// The used chunk that holds p, or -1. The end of the used part counts, so
// that an empty block taken last can be released too.
int chunkOf(const char* p, bool includeEnd) {
  for (int k = sh->nScratchChunks - 1; k >= 0; k--) {
    const char* base = sh->scratchChunk[k];
    const char* end = base + sh->scratchChunkUsed[k];
    if (p >= base && (p < end || (includeEnd && p == end))) return k;
  }
  return -1;
}


// Reports a matrix that could not be had; noMemory keeps what the failed
// allocation (if any) made of it.
void** matrixFailed(int rows, int columns, int elementSize) {
  unsigned char noMemory = sh->noMemory;
  wrer("[2761] could not allocate %.0f Mb for new buffer matrix<%d*%d>",
       static_cast<double>(rows) * columns * elementSize / 1048576.0, rows,
       columns);
  sh->noMemory = noMemory;
  return nullptr;
}

void setRows(void** rowArray, char* block, int rows, int columns,
             int elementSize) {
  size_t rowBytes = static_cast<size_t>(columns) * elementSize;
  for (int i = 0; i < rows; i++) rowArray[i] = block + i * rowBytes;
}

}  // namespace

void* banew(size_t n) { return take(n, true); }

void* bunew(size_t n) { return take(n, false); }

char* bsnew(size_t n) {
  char* p = static_cast<char*>(bunew(n == SIZE_MAX ? n : n + 1));
  if (p) p[n] = 0;
  return p;
}

char* scratchCopy(const char* text, size_t n) {
  char* copy = bsnew(n);
  if (!copy) return nullptr;
  memcpy(copy, text, n);
  copy[n] = 0;
  return copy;
}

void* banew0(size_t n) {
  if (n == 0) return nullptr;
  void* p = banew(n);
  if (p) memset(p, 0, n);
  return p;
}

void** bmnew(int rows, int columns, int elementSize) {
  size_t bytes;
  if (!matrixBytes(rows, columns, elementSize, &bytes))
    return matrixFailed(rows, columns, elementSize);
  void** rowArray = static_cast<void**>(banew(rows * sizeof(void*)));
  if (!rowArray) return matrixFailed(rows, columns, elementSize);
  char* block = static_cast<char*>(banew(bytes));
  if (!block) {
    bfree(rowArray);
    return matrixFailed(rows, columns, elementSize);
  }
  setRows(rowArray, block, rows, columns, elementSize);
  return rowArray;
}

int bfree(const void* pointer) {
  const char* p = static_cast<const char*>(pointer);
  if (inMain(p)) {
    sh->scratchTop = sh->scratch + (p - sh->scratch);
    return 1;
  }
  int k = chunkOf(p, true);
  if (k >= 0) {
    sh->scratchChunkUsed[k] = p - sh->scratchChunk[k];
    return 1;
  }
  return wrer("[2757] vek-absurd in bfree (%p)", pointer);
}

int isbfcm(const void* pointer) {
  const char* p = static_cast<const char*>(pointer);
  if (inMain(p) || chunkOf(p, false) >= 0) return 1;
  return ictmppt(pointer) ? 1 : 0;
}

int isbfmain(const void* pointer) {
  return inMain(static_cast<const char*>(pointer)) ? 1 : 0;
}

int isbfinuse(const void* pointer) {
  const char* p = static_cast<const char*>(pointer);
  if (inMain(p)) return p < sh->scratchTop ? 1 : 0;
  if (chunkOf(p, false) >= 0) return 1;
  return ictmppt(pointer) ? 1 : 0;
}

int bresize(const void* pointer, size_t oldBytes, size_t newBytes) {
  const char* p = static_cast<const char*>(pointer);
  if (!inMain(p) || oldBytes > static_cast<size_t>(mainEnd() - p) ||
      p + oldBytes != sh->scratchTop)
    return 0;
  // The same rule as fromMain: what is in use stays below the area's size.
  if (newBytes >= static_cast<unsigned long long>(mainEnd() - p)) return 0;
  sh->scratchTop = sh->scratch + (p - sh->scratch) + newBytes;
  return 1;
}

void** mnew(int rows, int columns, int elementSize) {
  size_t bytes;
  if (!matrixBytes(rows, columns, elementSize, &bytes))
    return matrixFailed(rows, columns, elementSize);
  void** rowArray = static_cast<void**>(
      vkNew(rows * sizeof(void*), "char", kScratchModule, __LINE__));
  if (!rowArray) return matrixFailed(rows, columns, elementSize);
  char* block = static_cast<char*>(vkNew(bytes, "char", kScratchModule, __LINE__));
  if (!block) {
    free(rowArray);
    return matrixFailed(rows, columns, elementSize);
  }
  setRows(rowArray, block, rows, columns, elementSize);
  return rowArray;
}

char* memali(char** p) {
  *p = alignUp(*p);
  return *p;
}

void** mtcp(void** dst, void** src, int rows, int width, int offset,
            int elementSize) {
  if (!dst || !src || rows <= 0 || width <= 0 || offset < 0 ||
      elementSize <= 0)
    return dst;
  size_t bytes = static_cast<size_t>(width) * elementSize;
  size_t skip = static_cast<size_t>(offset) * elementSize;
  for (int i = 0; i < rows; i++)
    memmove(dst[i], static_cast<char*>(src[i]) + skip, bytes);
  return dst;
}

int itScratch() {
  sh->scratch = NNEW(char, sh->BufferSpace);
  sh->scratchTop = sh->scratch;
  sh->nScratchChunks = 0;
  return sh->scratch != nullptr;
}

namespace {

// The largest chunk released (up to kSpareLimit) is kept as the spare for
// the next command's first chunk: a command that needs a big block line
// after line then reuses pages already mapped instead of faulting in new
// ones.
// A spare larger than this goes back to the system at once.
const long long kSpareLimit = 256LL << 20;

void keepSpareChunk(char* chunk, long long size) {
  if (size > sh->spareChunkSize && size <= kSpareLimit) {
    free(sh->spareChunk);
    sh->spareChunk = chunk;
    sh->spareChunkSize = size;
  } else {
    free(chunk);
  }
}

}  // namespace

void freeScratchChunks(int keep) {
  if (keep < 0) keep = 0;
  for (int k = sh->nScratchChunks - 1; k >= keep; k--) {
    keepSpareChunk(sh->scratchChunk[k], sh->scratchChunkSize[k]);
    sh->scratchChunk[k] = nullptr;
    sh->scratchChunkUsed[k] = 0;
    sh->scratchChunkSize[k] = 0;
  }
  if (sh->nScratchChunks > keep) sh->nScratchChunks = keep;
}

void freeScratch() {
  freeScratchChunks(0);
  free(sh->spareChunk);
  sh->spareChunk = nullptr;
  sh->spareChunkSize = 0;
  free(sh->scratch);
  sh->scratch = nullptr;
  sh->scratchTop = nullptr;
}
