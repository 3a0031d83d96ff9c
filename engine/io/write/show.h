// The show command: its dispatch of words and values to the listings and
// writers, the capture of everything it prints into a string variable,
// and its own small listings (links, planes, the test assignment, flag
// letters, the version and the active energy terms).
#ifndef VKB_ENGINE_IO_WRITE_SHOW_H
#define VKB_ENGINE_IO_WRITE_SHOW_H

struct S_CMWD;

// show ...: prints what the words and values of the current command name;
// with output=<name> everything printed goes into that string variable
// instead. 1, or 0 after an error was reported.
int vkShow();

// Molecules and sequences linked to each other, for the objects of the
// next atom-selection argument (all objects without one). 1.
int shLink();
// The seven display planes with their marks and names. 1.
int shPlane();
// One ASSIGN line per residue of the native objects of the next
// atom-selection argument, with the residue its first atom is tethered to.
// 0 without libraries or objects.
int shTest();
// The flag letters of every remaining argument; 0 after "unrecognized
// type".
int shProperty();
// The version line " Info> version ..."; the program's path is left out
// for page input. The result of the print.
int shVersion();
// The active energy terms (every term with all), their names also into
// s_out. 0 when s_out cannot be made.
int shTerm(int all);

// The 32 flag letters of a flag word into out (33 bytes): letter i of
// "0123456789abcdefghijkmnopqrstvwx" where bit i is set, '_' elsewhere.
void flagLetters(unsigned int flags, char out[33]);
// flagLetters of the word's variable record; for an atom selection those
// of the object holding its first atom. Constants without a record have no
// flags set. 0 for the kinds without a flag word (profiles, maps, variable
// selections, keywords).
int mgToString(const S_CMWD* word, char out[33]);

// Length of the version number in the version text: up to the first "/".
int numberVersionLength();

#endif
