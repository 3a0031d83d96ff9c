// The decoder of compress (LZW) data, magic 1F 9D: codes of 9 to 16 bits,
// least significant bit first, with block mode and its CLEAR code. It reads
// and writes through the shared decompression state of compressed.h.
#ifndef VKB_ENGINE_UTIL_LZW_H
#define VKB_ENGINE_UTIL_LZW_H

// Decodes the data after the two magic bytes; 0 at the end of the data,
// 1 after a reported error.
int unlzw(int in, int out);

#endif
