// The decoder of pack data, magic 1F 1E: a stored Huffman tree (leaf counts
// per code length and the leaf bytes) followed by codes read most
// significant bit first and an end-of-block code; the length is checked.
#ifndef VKB_ENGINE_UTIL_UNPACK_H
#define VKB_ENGINE_UTIL_UNPACK_H

// Decodes the data after the two magic bytes; 0 when the end-of-block code
// was decoded and the length matches, 1 after a reported error.
int unpack(int in, int out);

#endif
