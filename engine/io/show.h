// The flag letters of the show command: the letter text of a value's flag
// word, which show property and the Property function print.
#ifndef VKB_ENGINE_IO_SHOW_H
#define VKB_ENGINE_IO_SHOW_H

struct S_CMWD;

// The 32 flag letters of a flag word into out (33 bytes): letter i of
// "0123456789abcdefghijkmnopqrstvwx" where bit i is set, '_' elsewhere.
void flagLetters(unsigned int flags, char out[33]);
// flagLetters of the word's variable record; constants without a record
// have no flags set. 0 for the kinds without a flag word (profiles, maps,
// variable selections, keywords) and for atom selections, whose flags are
// those of an object (the caller's to find).
int mgToString(const S_CMWD* word, char out[33]);

#endif
