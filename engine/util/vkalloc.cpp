// Engine allocation: the workers of the allocation macros with their
// out-of-memory messages, the heap helpers and the scratch duplicators.
// Every failure is reported once, here, and leaves sh->noMemory set.
#include "engine/util/vkalloc.h"

#include <malloc.h>  // for malloc_usable_size

#include <cstdint>  // for PTRDIFF_MAX
#include <cstdlib>  // for malloc, calloc, realloc, free
#include <cstring>  // for memcpy, memmove, strlen, strnlen

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/scratch.h"

const char* const NOMORE_MESSAGE[6] = {
    "*** NO MORE MEMORY, COMMAND FAILED ***",
    "*** NO MORE MEMORY, COMMAND FAILED *** while NEW(%s) in %s:%d",
    "*** NO MORE MEMORY, COMMAND FAILED *** while NNEW(%s,%d) in %s:%d",
    "*** NO MORE MEMORY, COMMAND FAILED *** while NEW0(%s) in %s:%d",
    "*** NO MORE MEMORY, COMMAND FAILED *** while NNEW0(%s,%d) in %s:%d",
    "*** NO MORE MEMORY, COMMAND FAILED *** while NREALLOC(%s,%s,%d) in %s:%d"};

namespace {

int failCountdown = 0;  // test hook: the allocation that brings it to 0 fails

// The one place that asks the C library for memory. A request of 0 bytes
// asks for 1 so that success always yields a distinct block. Page input
// asks its memory budget for what the block grows by.
void* rawAlloc(void* old, size_t bytes, bool zeroed) {
  if (failCountdown > 0 && --failCountdown == 0) return nullptr;
  if (bytes > static_cast<size_t>(PTRDIFF_MAX)) return nullptr;  // never fits
  if (bytes == 0) bytes = 1;
  size_t had = old ? malloc_usable_size(old) : 0;
  if (bytes > had && !pageMayAllocate(bytes - had)) return nullptr;
  if (old) return realloc(old, bytes);
  return zeroed ? calloc(1, bytes) : malloc(bytes);
}

// n records of size bytes; false for a negative count or an overflow.
bool byteCount(size_t size, long long n, size_t* bytes) {
  if (n < 0) return false;
  return !__builtin_mul_overflow(size, static_cast<unsigned long long>(n),
                                 bytes);
}

void setNoMemory(bool failed) {
  if (sh) sh->noMemory = failed ? 1 : 0;
}

// Records a macro's result in the shell.
void* noteResult(void* p) {
  if (sh) sh->lastAlloc = p;
  setNoMemory(p == nullptr);
  return p;
}

void* allocCount(size_t size, long long n, bool zeroed) {
  size_t bytes;
  if (!byteCount(size, n, &bytes)) return nullptr;
  return rawAlloc(nullptr, bytes, zeroed);
}


double megabytes(int rows, int columns, int elementSize) {
  return static_cast<double>(rows) * columns * elementSize / 1048576.0;
}

void** matrix(int rows, int columns, int elementSize, bool zeroed,
              const char* failure) {
  setNoMemory(false);
  size_t bytes = 0;
  void** rowArray = nullptr;
  char* block = nullptr;
  if (matrixBytes(rows, columns, elementSize, &bytes)) {
    rowArray = static_cast<void**>(
        rawAlloc(nullptr, static_cast<size_t>(rows) * sizeof(void*), false));
    if (rowArray) block = static_cast<char*>(rawAlloc(nullptr, bytes, zeroed));
  }
  if (!block) {
    free(rowArray);
    wrer(failure, megabytes(rows, columns, elementSize), rows, columns);
    setNoMemory(true);
    return nullptr;
  }
  size_t rowBytes = static_cast<size_t>(columns) * elementSize;
  for (int i = 0; i < rows; i++) rowArray[i] = block + i * rowBytes;
  return rowArray;
}

// Writes the escaped form of text at out; returns the end.
char* escapeInto(char* out, const char* text) {
  static const char kEscapes[] = "abtnvfr";  // for the bytes 7 to 13
  for (const char* p = text; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 7 && c <= 13) {
      *out++ = '\\';
      *out++ = kEscapes[c - 7];
    } else if (c == '"' || c == '\\') {
      *out++ = '\\';
      *out++ = static_cast<char>(c);
    } else {
      *out++ = static_cast<char>(c);
    }
  }
  return out;
}

const char* orEmpty(const char* text) { return text ? text : ""; }

}  // namespace

// Rows x columns x element size in bytes; false when it is 0, negative or
// overflows 64 bits.
bool matrixBytes(int rows, int columns, int elementSize, size_t* bytes) {
  if (rows <= 0 || columns <= 0 || elementSize <= 0) return false;
  size_t cells;
  return !__builtin_mul_overflow(static_cast<size_t>(rows),
                                 static_cast<size_t>(columns), &cells) &&
         !__builtin_mul_overflow(cells, static_cast<size_t>(elementSize),
                                 bytes);
}

void vkAllocFailAfter(int n) { failCountdown = n > 0 ? n : 0; }

// The report comes first: wrer may allocate itself, and the flag must tell
// of this allocation.
void* vkNew(size_t size, const char* type, const char* module, int line) {
  void* p = rawAlloc(nullptr, size, false);
  if (!p) wrer(NOMORE_MESSAGE[1], type, module, line);
  return noteResult(p);
}

void* vkNNew(size_t size, long long n, const char* type, const char* module,
             int line) {
  void* p = allocCount(size, n, false);
  if (!p) wrer(NOMORE_MESSAGE[2], type, static_cast<int>(n), module, line);
  return noteResult(p);
}

void* vkNew0(size_t size, const char* type, const char* module, int line) {
  void* p = rawAlloc(nullptr, size, true);
  if (!p) wrer(NOMORE_MESSAGE[3], type, module, line);
  return noteResult(p);
}

void* vkNNew0(size_t size, long long n, const char* type, const char* module,
              int line) {
  void* p = allocCount(size, n, true);
  if (!p) wrer(NOMORE_MESSAGE[4], type, static_cast<int>(n), module, line);
  return noteResult(p);
}

void* vkRealloc(void* old, size_t size, long long n, const char* pointer,
                const char* type, const char* module, int line) {
  size_t bytes;
  void* p = byteCount(size, n, &bytes) ? rawAlloc(old, bytes, false) : nullptr;
  if (!p)
    wrer(NOMORE_MESSAGE[5], pointer, type, static_cast<int>(n), module, line);
  return noteResult(p);
}

void* vkRenew(void* old, size_t size, long long n, const char* pointer,
              const char* type, const char* module, int line) {
  if (!old) return vkNNew(size, n, type, module, line);
  void* p = vkRealloc(old, size, n, pointer, type, module, line);
  if (!p) {
    wrer(NOMORE_MESSAGE[2], type, static_cast<int>(n), module, line);
    noteResult(nullptr);
  }
  return p;
}

char* msnew(int n) {
  char* p = n < 0 ? nullptr
                  : static_cast<char*>(
                        rawAlloc(nullptr, static_cast<size_t>(n) + 1, false));
  if (!p) {
    wrer("[3207] %s in msnew", NOMORE_MESSAGE[0]);
    setNoMemory(true);
    return nullptr;
  }
  setNoMemory(false);
  p[n] = 0;
  return p;
}

char* msncpy(const char* text, int n) {
  text = orEmpty(text);
  size_t length = n < 0 ? strlen(text) : strnlen(text, static_cast<size_t>(n));
  char* p = static_cast<char*>(rawAlloc(nullptr, length + 1, false));
  if (!p) {
    wrer("[3208] %s in msncpy (len=%d)", NOMORE_MESSAGE[0], n);
    setNoMemory(true);
    return nullptr;
  }
  setNoMemory(false);
  memcpy(p, text, length);
  p[length] = 0;
  return p;
}

void** new_mt(int rows, int columns, int elementSize) {
  return matrix(rows, columns, elementSize, false,
                "[3209] could not allocate %.0f Mb for new matrix<%d*%d>");
}

void** new0_mt(int rows, int columns, int elementSize) {
  return matrix(rows, columns, elementSize, true,
                "[3210] could not allocate %.0f Mb for new0 matrix<%d*%d>");
}

void* memswap(void* a, void* b, int n) {
  // Process-wide and kept: grows to the largest n seen, never freed.
  static char* block = nullptr;
  static size_t capacity = 0;
  if (n <= 0) return b;
  size_t need = static_cast<size_t>(n);
  if (need > capacity) {
    char* grown = static_cast<char*>(rawAlloc(block, need, false));
    if (!grown) {
      wrer(block ? "[3212] %s in memswap2" : "[3211] %s in memswap1",
           NOMORE_MESSAGE[0]);
      setNoMemory(true);
      return nullptr;
    }
    block = grown;
    capacity = need;
  }
  setNoMemory(false);
  memcpy(block, a, need);
  memmove(a, b, need);
  memcpy(b, block, need);
  return b;
}

char* bstrdup(const char* text) { return bstrdup3(text, nullptr, nullptr); }

char* bstrdup2(const char* a, const char* b) {
  return bstrdup3(a, b, nullptr);
}

char* bstrdup3(const char* a, const char* b, const char* c) {
  a = orEmpty(a);
  b = orEmpty(b);
  c = orEmpty(c);
  size_t la = strlen(a), lb = strlen(b), lc = strlen(c);
  char* p = bsnew(la + lb + lc);
  if (!p) return nullptr;
  memcpy(p, a, la);
  memcpy(p + la, b, lb);
  memcpy(p + la + lb, c, lc);
  return p;
}

const char* shSpecCh(const char* text) {
  text = orEmpty(text);
  char* p = static_cast<char*>(bunew(2 * strlen(text) + 6));
  if (!p) return text;
  *escapeInto(p, text) = 0;
  return p;
}

const char* shSpecCh2(const char* text) {
  text = orEmpty(text);
  char* p = static_cast<char*>(bunew(4 * strlen(text) + 12));
  if (!p) return text;
  p[0] = '"';
  char* end = escapeInto(p + 1, text);
  end[0] = '"';
  end[1] = 0;
  return p;
}
