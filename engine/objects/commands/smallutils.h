// Small services of the modelling commands: renaming the elements of a
// table that gets a new name, and the synthesis-step count of nucleotide
// probes whose bases are added in the fixed cycle T, G, C, A.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SMALLUTILS_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SMALLUTILS_H

struct S_VATB;

// Renames every column and header of table from "old.x" to "newName.x";
// the table still carries its old name. Everything is checked before any
// element changes: "[947] new name \"%s%s\" is too long." past 126
// characters, "[946] bad element name  %s  in table  %s" for an element
// named after neither table. Elements already carrying the new name are
// left (a warning with l_bug). 1, or 0 after the message with nothing
// renamed.
int renameTabElements(S_VATB* table, const char* newName);

// The steps of the cycle T, G, C, A that spell the first length letters of
// text (0: all of it): the last letter's place in the cycle (1 to 4) plus
// 4 for every letter whose place is not after its predecessor's. With
// lenient (the rename command's count) other letters are skipped and case
// is ignored, an empty text counting 0; otherwise only the four capitals
// count and any other letter, or an empty text, gives 99.
int cycleSteps(const char* text, int length, bool lenient);

// The synthesis steps of the first length letters (0: the whole text),
// 99 for invalid input: cycleSteps in its strict form.
int NofAffySteps(const char* letters, int length);

#endif
