// Compressed SMILES text: the characters of a SMILES string coded with a
// fixed Huffman code built once from a built-in table of character counts,
// packed low bit first, written in URL-safe base64 behind the decimal length
// of the plain text ("CCO" is "3-fwI="). The code table and its tie-breaks
// are the format: every build gives the same codes.
#ifndef VKB_CHEM_MODEL_KIVHUFFMAN_H
#define VKB_CHEM_MODEL_KIVHUFFMAN_H

#include <cstdint>

#include "base/values/kivstring.h"

// A node of the code tree: a leaf holds a character, an internal node two
// children (branch0 for bit 0, branch1 for bit 1).
struct huffman_node_tag {
  uint8_t leaf = 0;
  uint64_t weight = 0;
  huffman_node_tag* up = nullptr;
  int ch = 0;
  huffman_node_tag* branch0 = nullptr;
  huffman_node_tag* branch1 = nullptr;
};

// The code of one character, root bit first: bit i in byte i / 8 at
// position i mod 8.
struct huffman_code_tag {
  uint64_t bitCount = 0;
  uint8_t bitBytes[16] = {};
};

// Builds the tree and the code table on the first call.
void init_smiles_huffman();
// Fills table (256 entries, by byte value) for every leaf under node.
void build_symbol_encoder(huffman_node_tag* node, huffman_code_tag** table);
// Reverses the order of the first bitCount bits of bytes in place.
void reverse_bits(uint8_t* bytes, uint64_t bitCount);
// The packed codes of n characters into out (emptied first); 0 when a
// character has no code, out then holds nothing.
int huffman_encode_memory(const unsigned char* data, unsigned n, KivString& out);
// "length-base64"; the null text when a character lies outside the table.
KivString huffman_encode_smiles(const KivString& smiles);
// The SMILES of a compressed text; the null text without the leading
// decimal length and hyphen-minus. Shorter when the bits run out.
KivString huffman_decode_smiles(const KivString& text);

#endif
