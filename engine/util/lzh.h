// The decoder of LZH data, magic 1F A0: the -lh5- method (8,192-byte
// dictionary, blocks of Huffman-coded literals, match lengths and
// positions), read through the shared decompression state of compressed.h.
#ifndef VKB_ENGINE_UTIL_LZH_H
#define VKB_ENGINE_UTIL_LZH_H

// Decodes the data after the two magic bytes; 0 when a block count of 0
// ends the data, 1 after a reported error (input that ends before that
// count is reported as an unexpected end of file).
int unlzh(int in, int out);

#endif
