// Small C helpers of the base library: hexadecimal digit pairs, backslash
// escapes, a string hash, C-string copies, random numbers in a half-open
// range from one lazily seeded process-wide generator, and bit reversal.
#ifndef VKB_BASE_KIVCTOOLS_H
#define VKB_BASE_KIVCTOOLS_H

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

#endif
