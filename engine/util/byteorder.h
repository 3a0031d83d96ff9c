// Big-endian scalars on raw descriptors: the engine's binary files keep
// their numbers big-endian, so every scalar is reversed byte by byte on its
// way between a descriptor and the little-endian memory of the process.
#ifndef VKB_ENGINE_UTIL_BYTEORDER_H
#define VKB_ENGINE_UTIL_BYTEORDER_H

// Reads exactly size (1 to 8) bytes and stores them reversed at to.
// 1, or 0 without a message when fewer came (to unchanged).
int vkrd(int fd, void* to, int size);
// Writes the size (1 to 8) bytes of from reversed with one write call;
// returns that call's result.
long vkwr(int fd, const void* from, int size);
// Reads nbytes into buffer and reverses each element of elementSize bytes
// in place over its full width (sizes 0 and 1: a plain read). The buffer
// needs room for nbytes only. 1, or 0 after a reported error.
int vkrdChunk(int fd, void* buffer, int elementSize, long long nbytes);
// An index entry of 12 bytes (8-byte then 4-byte value) or of 6 bytes
// (4-byte then 2-byte value), both big-endian. 1, or 0 after an error.
int vkrdChunk84(int fd, void* value8, void* value4);
int vkrdChunk42(int fd, void* value4, void* value2);

// Reads n bytes at offset with pread, continuing after short reads and
// interrupted calls: the count read (less at the end of the file or on an
// error).
long long readAt(int fd, void* to, long long n, long long offset);
// The n (1 to 8) bytes at p as one big-endian number.
unsigned long long bigEndian(const unsigned char* p, int n);

#endif
