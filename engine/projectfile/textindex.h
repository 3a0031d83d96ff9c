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

#endif
