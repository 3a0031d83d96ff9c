// Engine allocation: the allocation macros NEW, NNEW, NEW0, NNEW0, NREALLOC
// and NRENEW that name the record type, source module and line in their
// out-of-memory message, the heap helpers (msnew, msncpy, new_mt, new0_mt,
// memswap) and the duplicators that place their result in scratch memory.
#ifndef VKB_ENGINE_UTIL_VKALLOC_H
#define VKB_ENGINE_UTIL_VKALLOC_H

#include <cstddef>  // for size_t

#include "engine/shell/interp/vkshell.h"  // for sh->lastAlloc in NREALLOC, NRENEW

// The out-of-memory message texts: 0 alone (the %s of other messages),
// 1 NEW, 2 NNEW, 3 NEW0, 4 NNEW0, 5 NREALLOC.
extern const char* const NOMORE_MESSAGE[6];

// Workers behind the macros. Each stores its result in sh->lastAlloc,
// clears sh->noMemory on success and on failure reports its message,
// sets sh->noMemory and returns null. A negative count or a byte count
// that overflows fails like an exhausted heap, and so does a request of
// page input beyond its memory budget (engine/shell/interp/pagebudget.h), after
// the budget's message.
void* vkNew(size_t size, const char* type, const char* module, int line);
void* vkNNew(size_t size, long long n, const char* type, const char* module,
             int line);
void* vkNew0(size_t size, const char* type, const char* module, int line);
void* vkNNew0(size_t size, long long n, const char* type, const char* module,
              int line);
// Resizes old to n records; the old block stays valid on failure.
void* vkRealloc(void* old, size_t size, long long n, const char* pointer,
                const char* type, const char* module, int line);
// Grow or create: vkRealloc of an existing block, vkNNew of a missing one.
// A failed reallocation reports the NREALLOC line, then the NNEW line.
void* vkRenew(void* old, size_t size, long long n, const char* pointer,
              const char* type, const char* module, int line);

#define NEW(type) \
  static_cast<type*>(vkNew(sizeof(type), #type, __FILE__, __LINE__))
#define NNEW(type, n) \
  static_cast<type*>(vkNNew(sizeof(type), (n), #type, __FILE__, __LINE__))
#define NEW0(type) \
  static_cast<type*>(vkNew0(sizeof(type), #type, __FILE__, __LINE__))
#define NNEW0(type, n) \
  static_cast<type*>(vkNNew0(sizeof(type), (n), #type, __FILE__, __LINE__))
// NREALLOC and NRENEW replace `pointer` only on success and yield the new
// block, or null after the message (the old block is kept).
#define NREALLOC(pointer, type, n)                                          \
  ((sh->lastAlloc = vkRealloc((pointer), sizeof(type), (n), #pointer, #type, \
                              __FILE__, __LINE__))                          \
       ? ((pointer) = static_cast<type*>(sh->lastAlloc))                    \
       : static_cast<type*>(nullptr))
#define NRENEW(pointer, type, n)                                          \
  ((sh->lastAlloc = vkRenew((pointer), sizeof(type), (n), #pointer, #type, \
                            __FILE__, __LINE__))                          \
       ? ((pointer) = static_cast<type*>(sh->lastAlloc))                  \
       : static_cast<type*>(nullptr))

// Heap helpers; results belong to the caller.
char* msnew(int n);                       // n characters and a NUL
char* msncpy(const char* text, int n);    // first n characters; -1: all
// The bytes of a rows x columns matrix of elementSize-byte cells; false
// when a count is 0 or negative or the product overflows.
bool matrixBytes(int rows, int columns, int elementSize, size_t* bytes);
void** new_mt(int rows, int columns, int elementSize);
void** new0_mt(int rows, int columns, int elementSize);
// Swaps n bytes through a process-wide block; returns b, or 0 on failure.
void* memswap(void* a, void* b, int n);

// Scratch duplicators: the results vanish when the command's scratch is
// released. Null arguments count as empty texts; null means the scratch
// could not grow (already reported).
char* bstrdup(const char* text);
char* bstrdup2(const char* a, const char* b);
char* bstrdup3(const char* a, const char* b, const char* c);
// C-style escapes of control characters, quotes and backslashes; the text
// itself when the scratch cannot grow. shSpecCh2 adds surrounding quotes.
const char* shSpecCh(const char* text);
const char* shSpecCh2(const char* text);

// Test hook: the n-th heap allocation of these helpers from now on fails
// as if the heap were exhausted (1 = the next one); 0 disarms it.
void vkAllocFailAfter(int n);

#endif
