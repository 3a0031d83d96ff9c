// The shell commands that print values: print (values, progress bars, the
// picture) and the printf family (printf, printf error, sprintf, fprintf);
// the letter text of a value's flag word.
#ifndef VKB_ENGINE_UTIL_PRINT_H
#define VKB_ENGINE_UTIL_PRINT_H

// print: writes the current command's arguments; 1, or 0 after wrer.
int vkPrint();

struct S_CMWD;

// The 32 flag letters of a flag word into out (33 bytes): letter i of
// "0123456789abcdefghijkmnopqrstvwx" where bit i is set, '_' elsewhere.
void flagLetters(unsigned int flags, char out[33]);
// flagLetters of the word's variable record; constants without a record
// have no flags set. 0 for the kinds without a flag word (profiles, maps,
// variable selections, keywords) and for atom selections, whose flags are
// those of an object (the caller's to find).
int mgToString(const S_CMWD* word, char out[33]);

// printf family; `kind` is the command code: cm_printf, cm_error (printf
// error, the keyword already taken by the command switch), cm_sprintf or
// cm_fprintf. 1, or 0 after a reported error.
int vkPrintf(int kind);

// print image: the picture as EPS with the size of the option window=.
int vkPrintImage();

#endif
