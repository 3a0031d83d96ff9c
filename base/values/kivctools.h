// Small C helpers of the base library: hexadecimal digit pairs, backslash
// escapes, a string hash, C-string copies, random numbers in a half-open
// range from one lazily seeded process-wide generator, bit reversal, the C
// white-space test and the variants' int cap.
#ifndef VKB_BASE_VALUES_KIVCTOOLS_H
#define VKB_BASE_VALUES_KIVCTOOLS_H

// 1 until the first random draw seeds the generator from the clock.
extern unsigned char __InitRandomSeed__;

void bin2hex_(char out[2], unsigned char b);
int hex2bin_(const char* text);
int escape2special(const char* text, int& consumed);
int str_hash(const char* text, int modulus, int multiplier);
char* _newStr(const char* text);  // malloc copy, free it with free
char* newStr(const char* text);   // new[] copy, free it with delete[]
double dbrnnu_(double a, double b);
long iirnnu_(long a, long b);
unsigned int rev_bits(unsigned int value, int n);

// The C locale's white space: blank, tab, line feed, vertical tab, form
// feed, carriage return.
inline bool isCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// An int from a 64-bit value as the variants convert one: above INT_MAX it
// is INT_MAX, otherwise its low 32 bits.
inline int capInt(long long v) {
  if (v > 2147483647LL) return 2147483647;
  return static_cast<int>(static_cast<unsigned>(static_cast<unsigned long long>(v)));
}

#endif
