// The text scrambler of enciphered scripts and scrambled texts: a key
// schedule (init_crypt), the self-inverse byte transformation
// (crypt_buffer), and the recognition and deciphering of script files that
// start with the four signature bytes.
#ifndef VKB_ENGINE_SHELL_INTERP_ENCIPHER_H
#define VKB_ENGINE_SHELL_INTERP_ENCIPHER_H

class KivString;

// The four bytes at the start of an enciphered script file.
extern const unsigned char MCRYPT_SIGNATURE[4];
enum { CRYPT_PAIRS = 94, CRYPT_MASK = 256 };

// Derives the scrambler state from key (null counts as empty). Returns 1
// when every one of the 94 positions got a partner, else 0.
int init_crypt(const char* key, unsigned char* pairs, unsigned char* mask,
               int* start, int* increment);
// Transforms length bytes of text in place; returns the last running shift.
int crypt_buffer(char* text, long length, int shift, int increment,
                 const unsigned char* pairs, const unsigned char* mask);
// Scrambles the NUL-terminated text in place under key; returns text.
char* vekcrypt_inplace(char* text, const char* key);
// A scrambled copy of text (null for a null text).
KivString vekcrypt(const KivString& text, const char* key);

// The key of enciphered scripts: the string setting s_scriptKey when the
// shell has one, else the built-in default.
const char* scriptCryptKey();
// 1 when the n bytes start with MCRYPT_SIGNATURE.
int hasCryptSignature(const char* bytes, long n);
// Deciphers a script read into buffer (n bytes) in place: a signature is
// dropped and the rest transformed; without a signature the text is
// transformed only when force is set (the ".e" extension). Returns the new
// length; after a dropped signature the byte at the new length is NUL.
long decipherScript(char* buffer, long n, int force);

#endif
