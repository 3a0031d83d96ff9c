// Compressed SMILES text: the fixed Huffman code of SMILES characters, built
// once from the character counts below, and the encoder and decoder of the
// "length-base64" form. The construction (stable sorts, the order of
// children) fixes every code; changing it changes the format.
#include "chem/model/kivhuffman.h"

#include <algorithm>  // for std::stable_sort
#include <climits>    // for INT_MAX, LONG_MAX

namespace kivhuffman_cpp {

// Character and its count in a large body of SMILES; ends with character 0.
struct CharFreq {
  int32_t ch;
  uint32_t count;
};

const CharFreq smiles_char_freq[] = {
    {'c', 33580648}, {'C', 28826976}, {')', 16448904}, {'(', 16448904}, {'1', 11868924},
    {'O', 9942680},  {'=', 7119024},  {'N', 6402140},  {'2', 5452068},  {'@', 4818536},
    {']', 4689852},  {'[', 4689852},  {'H', 3149240},  {'n', 3085464},  {'3', 1523788},
    {'S', 918760},   {'F', 893372},   {'l', 646224},   {'s', 323624},   {'4', 302508},
    {'o', 275712},   {'#', 163500},   {'B', 149352},   {'r', 141028},   {'P', 84768},
    {'+', 75976},    {'5', 68300},    {'-', 33612},    {'I', 21088},    {'6', 17416},
    {'%', 5592},     {'7', 5580},     {'*', 4536},     {'i', 3532},     {'8', 3220},
    {'e', 2992},     {'9', 1876},     {'t', 1808},     {'A', 1320},     {'0', 1308},
    {'u', 1220},     {'T', 624},      {'M', 612},      {'a', 472},      {'R', 444},
    {'g', 408},      {'V', 244},      {'W', 196},      {'Z', 156},      {'b', 144},
    {'d', 120},      {'K', 92},       {'G', 88},       {'p', 72},       {'v', 68},
    {';', 68},       {'X', 52},       {'L', 48},       {'h', 44},       {'Y', 40},
    {'f', 40},       {':', 40},       {'m', 32},       {'E', 32},       {'U', 12},
    {'y', 4},        {'q', 4},        {'k', 4},        {'D', 4},        {',', 4},
    {'_', 4},        {'.', 1},        {0, 0}};

// Standard base64 with "-" for 62 and "_" for 63.
const char SmilesBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Built on first use and kept for the life of the process.
huffman_node_tag* smiles_huffman_root = nullptr;
huffman_code_tag* smiles_huffman_se[256] = {};
huffman_node_tag* sf[256] = {};

// Nodes before empty slots, nodes by ascending weight.
bool SFComp(const huffman_node_tag* a, const huffman_node_tag* b) {
  if (!a || !b) return a && !b;
  return a->weight < b->weight;
}

// Appends the bits [0, bitCount) of code to the stream kept in out, acc and
// nAcc (bits of the byte being filled, low bit first).
void putCode(const huffman_code_tag& code, KivString& out, unsigned& acc, int& nAcc) {
  for (uint64_t i = 0; i < code.bitCount; ++i) {
    acc |= unsigned((code.bitBytes[i / 8] >> (i % 8)) & 1) << nAcc;
    if (++nAcc == 8) {
      out.append(char(acc));
      acc = 0;
      nAcc = 0;
    }
  }
}

// The leading decimal number of text as strtol reads it (blanks, a sign,
// digits; saturated), within the text's own length; pos is the first
// character after it. False without digits.
bool readLength(const KivString& text, long& n, int& pos) {
  const char* p = text.data();
  const int len = text.length();
  pos = 0;
  while (pos < len && (p[pos] == ' ' || (p[pos] >= '\t' && p[pos] <= '\r'))) ++pos;
  bool negative = pos < len && p[pos] == '-';
  if (pos < len && (p[pos] == '-' || p[pos] == '+')) ++pos;
  int first = pos;
  n = 0;
  for (; pos < len && p[pos] >= '0' && p[pos] <= '9'; ++pos)
    n = n > (LONG_MAX - 9) / 10 ? LONG_MAX : n * 10 + (p[pos] - '0');
  if (negative) n = -n;
  return pos > first;
}

}  // namespace kivhuffman_cpp

void reverse_bits(uint8_t* bytes, uint64_t bitCount) {
  if (bitCount < 2) return;
  for (uint64_t i = 0, j = bitCount - 1; i < j; ++i, --j) {
    int bi = (bytes[i / 8] >> (i % 8)) & 1;
    int bj = (bytes[j / 8] >> (j % 8)) & 1;
    if (bi == bj) continue;
    bytes[i / 8] ^= uint8_t(1u << (i % 8));
    bytes[j / 8] ^= uint8_t(1u << (j % 8));
  }
}

void build_symbol_encoder(huffman_node_tag* node, huffman_code_tag** table) {
  if (!node) return;
  if (!node->leaf) {
    build_symbol_encoder(node->branch0, table);
    build_symbol_encoder(node->branch1, table);
    return;
  }
  huffman_code_tag* code = new huffman_code_tag;
  // Leaf to root, then reversed so the code runs from the root.
  for (const huffman_node_tag* n = node; n->up; n = n->up) {
    if (n->up->branch1 == n) code->bitBytes[code->bitCount / 8] |= uint8_t(1u << (code->bitCount % 8));
    ++code->bitCount;
  }
  reverse_bits(code->bitBytes, code->bitCount);
  table[node->ch & 255] = code;
}

void init_smiles_huffman() {
  using namespace kivhuffman_cpp;
  if (smiles_huffman_root) return;
  int m = 0;
  for (const CharFreq* p = smiles_char_freq; p->ch; ++p) {
    huffman_node_tag*& leaf = sf[p->ch & 255];
    if (!leaf) {
      leaf = new huffman_node_tag;
      leaf->leaf = 1;
      leaf->ch = p->ch;
      ++m;
    }
    leaf->weight += p->count;
  }
  // Stable: leaves of equal weight stay in character order, and a new
  // node (put in slot 0) precedes the older nodes of its weight.
  std::stable_sort(sf, sf + 256, SFComp);
  for (int step = 0; step < m - 1; ++step) {
    huffman_node_tag* node = new huffman_node_tag;
    node->branch0 = sf[0];
    node->branch1 = sf[1];
    node->weight = sf[0]->weight + sf[1]->weight;
    sf[0]->up = node;
    sf[1]->up = node;
    sf[0] = node;
    sf[1] = nullptr;
    std::stable_sort(sf, sf + m, SFComp);
  }
  build_symbol_encoder(sf[0], smiles_huffman_se);
  smiles_huffman_root = sf[0];
}

int huffman_encode_memory(const unsigned char* data, unsigned n, KivString& out) {
  using namespace kivhuffman_cpp;
  init_smiles_huffman();
  KivString bytes("");
  unsigned acc = 0;
  int nAcc = 0;
  for (unsigned i = 0; i < n; ++i) {
    const huffman_code_tag* code = smiles_huffman_se[data[i]];
    // A text cut at an unknown character would still claim its full
    // length: give nothing rather than another SMILES.
    if (!code) {
      out = KivString("");
      return 0;
    }
    putCode(*code, bytes, acc, nAcc);
  }
  if (nAcc) bytes.append(char(acc));
  out = bytes;
  return 1;
}

KivString huffman_encode_smiles(const KivString& smiles) {
  KivString bytes;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(smiles.data());
  if (!huffman_encode_memory(p, unsigned(smiles.length()), bytes)) return KivString();
  KivString text = KivString::printf("%d-", smiles.length());
  text += bytes.toBase64(kivhuffman_cpp::SmilesBase64, INT_MAX);
  return text;
}

KivString huffman_decode_smiles(const KivString& text) {
  using namespace kivhuffman_cpp;
  init_smiles_huffman();
  long n = 0;
  int pos = 0;
  if (!readLength(text, n, pos) || pos >= text.length() || text[pos] != '-') return KivString();
  KivString bytes;
  Base64ToStr(text.mid(pos + 1), bytes, SmilesBase64);
  KivString out("");
  const huffman_node_tag* node = smiles_huffman_root;
  // The output grows with the bits read, never with the claimed length.
  for (int i = 0; i < bytes.length() && n > 0; ++i) {
    unsigned b = static_cast<unsigned char>(bytes[i]);
    for (int bit = 0; bit < 8 && n > 0; ++bit) {
      node = (b >> bit) & 1 ? node->branch1 : node->branch0;
      if (!node->leaf) continue;
      out.append(char(node->ch));
      node = smiles_huffman_root;
      --n;
    }
  }
  return out;
}
