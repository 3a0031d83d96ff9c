// Small C helpers: hexadecimal digit pairs, backslash escapes, the string
// hash, C-string copies, random draws from the process-wide 48-bit generator
// (seeded from the clock on first use) and reversal of low bits.
#include "base/values/kivctools.h"

#include <cstdint>  // for int32_t, uint32_t
#include <cstdlib>  // for malloc, drand48, lrand48, srand48
#include <cstring>  // for memcpy, strlen
#include <ctime>    // for time
#include <new>      // for std::bad_alloc

unsigned char __InitRandomSeed__ = 1;

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// Value of one hexadecimal digit of either case; anything else counts as 0.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void seedOnce() {
  if (!__InitRandomSeed__) return;
  __InitRandomSeed__ = 0;
  srand48(static_cast<long>(time(nullptr)));
}

}  // namespace

void bin2hex_(char out[2], unsigned char b) {
  out[0] = kHexDigits[b >> 4];
  out[1] = kHexDigits[b & 0x0F];
}

int hex2bin_(const char* text) { return hexValue(text[0]) * 16 + hexValue(text[1]); }

int escape2special(const char* text, int& consumed) {
  char c = text[0];
  if (isDigit(c)) {
    int v = c - '0';
    consumed = 1;
    while (consumed < 3 && isDigit(text[consumed])) v = v * 10 + (text[consumed++] - '0');
    return v;
  }
  consumed = 1;
  switch (c) {
    case 'a': return 7;
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    case 'x': {
      // Two digits follow; a text that ends early is not read past its NUL
      // (a missing digit counts as 0 and is not consumed).
      int hi = 0, lo = 0;
      if (text[1]) {
        hi = hexValue(text[1]);
        ++consumed;
        if (text[2]) {
          lo = hexValue(text[2]);
          ++consumed;
        }
      }
      return hi * 16 + lo;
    }
    default: return static_cast<unsigned char>(c);
  }
}

int str_hash(const char* text, int modulus, int multiplier) {
  if (modulus <= 0) return 0;
  int32_t h = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // 32-bit signed arithmetic that wraps on overflow instead of being undefined.
    uint32_t t = static_cast<uint32_t>(multiplier) * static_cast<uint32_t>(h) + *p;
    h = static_cast<int32_t>(t) % modulus;
  }
  return h;
}

char* _newStr(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* p = static_cast<char*>(std::malloc(n));
  if (!p) throw std::bad_alloc();
  std::memcpy(p, text, n);
  return p;
}

char* newStr(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* p = new char[n];
  std::memcpy(p, text, n);
  return p;
}

double dbrnnu_(double a, double b) {
  seedOnce();
  return a + (b - a) * drand48();
}

long iirnnu_(long a, long b) {
  seedOnce();
  if (a == b) return a;
  return a + lrand48() % (b - a);
}

unsigned int rev_bits(unsigned int value, int n) {
  if (n <= 0) return 0;
  if (n > 32) n = 32;
  unsigned int r = 0;
  for (int i = 0; i < n; ++i)
    if (value & (1u << i)) r |= 1u << (n - 1 - i);
  return r;
}
