// The trigram signatures of text-database index files: one word of 32 bits
// or two words of 64, a bit per run of three characters.
#include "engine/projectfile/textindex.h"

#include <cctype>  // for toupper

namespace textindex {

// The signature bit of the triple starting at p, modulo bits.
unsigned tripleBit(const char* p, unsigned bits) {
  unsigned c1 = static_cast<unsigned char>(toupper(static_cast<unsigned char>(p[0])));
  unsigned c2 = static_cast<unsigned char>(toupper(static_cast<unsigned char>(p[1])));
  unsigned c3 = static_cast<unsigned char>(toupper(static_cast<unsigned char>(p[2])));
  return (c3 + 841 * c1 + 29 * c2) % bits;
}

}  // namespace textindex

unsigned int slepok(const char* text) {
  unsigned int s = 0;
  for (const char* p = text; p && p[0] && p[1] && p[2]; p++) s |= 1u << textindex::tripleBit(p, 32);
  return s;
}

void islepok(const char* text, unsigned int* words) {
  words[0] = words[1] = 0;
  for (const char* p = text; p && p[0] && p[1] && p[2]; p++) {
    unsigned k = textindex::tripleBit(p, 64);
    words[k / 32] |= 1u << (k % 32);
  }
}

