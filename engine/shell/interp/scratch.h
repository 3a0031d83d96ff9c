// The per-shell scratch area: a bump allocator over one block of
// BufferSpace bytes, rewound by the command loop after every command, with
// up to 100 extra heap chunks when the block is full; plus the heap twin
// of its matrices (mnew) and two small pointer routines.
#ifndef VKB_ENGINE_SHELL_INTERP_SCRATCH_H
#define VKB_ENGINE_SHELL_INTERP_SCRATCH_H

#include <cstddef>  // for size_t

// Space of n bytes aligned to 8, or null after an error was reported.
void* banew(size_t n);
// Space of n bytes without alignment, or null.
void* bunew(size_t n);
// n characters and a terminating NUL (bunew of n + 1 bytes), or null.
char* bsnew(size_t n);
// The n bytes of text and a NUL in bsnew space, or null.
char* scratchCopy(const char* text, size_t n);
// banew space filled with zeros; null when n is 0 or the allocation failed.
void* banew0(size_t n);
// A rows x columns matrix of elementSize elements: a row-pointer array and
// one data block, both scratch; null after an error.
void** bmnew(int rows, int columns, int elementSize);
// Releases the scratch back to p (everything taken after it). 1, or 0
// after the error message for a pointer that is not scratch.
int bfree(const void* p);
// 1 when p lies in the main area, in the used part of an extra chunk or in
// one of the shell's temporary parrays.
int isbfcm(const void* p);
// 1 when p lies in the main area.
int isbfmain(const void* p);
// 1 when p lies in the part of the scratch in use: below the main area's
// cursor, in the used part of an extra chunk or in a temporary parray.
int isbfinuse(const void* p);
// Resizes in place the block of oldBytes at p that ends at the main area's
// cursor (the last block taken there) to newBytes: 1, or 0 with nothing
// changed when p is not that block or the area has no room.
int bresize(const void* p, size_t oldBytes, size_t newBytes);
// The bmnew layout on the heap (two blocks the caller frees); null after
// an error.
void** mnew(int rows, int columns, int elementSize);
// Rounds the pointer held in *p up to a multiple of 8, stores and returns it.
char* memali(char** p);
// Moves width elements from element offset of each source row to the start
// of each destination row; returns dst.
void** mtcp(void** dst, void** src, int rows, int width, int offset,
            int elementSize);

// Start-up and shutdown of the main area: itScratch allocates BufferSpace
// bytes (1, or 0 after the out-of-memory message); freeScratch releases the
// area and every extra chunk.
int itScratch();
void freeScratch();
// Frees the extra chunks registered after the first `keep` and unregisters
// them; the command loop calls it after each command.
void freeScratchChunks(int keep);

#endif
