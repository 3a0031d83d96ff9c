// The signatures of text-database index files: trigram words of 32 bits
// or two words of 64 (a bit per run of three characters), the forms that
// cut trailing blanks first, the digram word, and the stored word order.
#include "engine/projectfile/textindex.h"

#include <cctype>  // for toupper
#include <cstring>

namespace textindex {

// The signature bit of the triple starting at p, modulo bits.
unsigned tripleBit(const char* p, unsigned bits) {
  unsigned c1 = static_cast<unsigned char>(toupper(static_cast<unsigned char>(p[0])));
  unsigned c2 = static_cast<unsigned char>(toupper(static_cast<unsigned char>(p[1])));
  unsigned c3 = static_cast<unsigned char>(toupper(static_cast<unsigned char>(p[2])));
  return (c3 + 841 * c1 + 29 * c2) % bits;
}

unsigned upper(const char* p) {
  return static_cast<unsigned char>(toupper(static_cast<unsigned char>(*p)));
}

void cutTrailingBlanks(char* text) {
  size_t n = strlen(text);
  while (n > 0 && strchr(" \t\n\r", text[n - 1])) n--;
  text[n] = '\0';
}

void putSignature(unsigned char* to, const unsigned* words) {
  unsigned long long v = static_cast<unsigned long long>(words[1]) << 32 | words[0];
  for (int i = 0; i < 8; i++) to[i] = static_cast<unsigned char>(v >> (56 - 8 * i));
}

void getSignature(const unsigned char* from, unsigned* words) {
  unsigned long long v = 0;
  for (int i = 0; i < 8; i++) v = v << 8 | from[i];
  words[0] = static_cast<unsigned>(v & 0xffffffffu);
  words[1] = static_cast<unsigned>(v >> 32);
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


unsigned SLEPOK2(char* text) {
  if (!text) return 0;
  textindex::cutTrailingBlanks(text);
  return slepok(text);
}

void ISLEPOK2(char* text, unsigned* words) {
  if (text) textindex::cutTrailingBlanks(text);
  islepok(text, words);
}

unsigned slepok_(const char* text) {
  if (!text || !text[0]) return 1;
  unsigned s = 0, a = 0;
  for (const char* p = text;; p++) {
    unsigned b = *p ? textindex::upper(p) : 0;
    s |= 1u << ((29 * a + b) % 32);
    if (!*p) break;
    a = b;
  }
  return s;
}
