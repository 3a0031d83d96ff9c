// Text-database index files: the trigram signatures that let a text search
// skip most entries before it reads their text.
#ifndef VKB_ENGINE_PROJECTFILE_TEXTINDEX_H
#define VKB_ENGINE_PROJECTFILE_TEXTINDEX_H

// Text signatures of database index files: for every run of three
// upper-cased characters c1 c2 c3 the bit (c3 + 841 c1 + 29 c2) mod 32
// (mod 64 for the two-word form, word 0 holding bits 0 to 31) is set; 0
// for texts shorter than three characters.
unsigned int slepok(const char* text);
void islepok(const char* text, unsigned int* words);
// The same after trailing spaces, tabs, line feeds and carriage returns
// are cut from the text in place.
unsigned SLEPOK2(char* text);
void ISLEPOK2(char* text, unsigned* words);
// Digram signature: over 0, c1 ... cn, 0 every adjacent pair (a, b) of
// upper-cased bytes sets bit (29 a + b) mod 32; the empty text gives 1.
unsigned slepok_(const char* text);

namespace textindex {
// A two-word signature as index files keep it: one big-endian 64-bit value
// whose bit k is signature bit k, so word 1 (bits 32 to 63) comes first.
// Writers and readers go through these two alone.
void putSignature(unsigned char* to, const unsigned* words);
void getSignature(const unsigned char* from, unsigned* words);
}  // namespace textindex

#endif
