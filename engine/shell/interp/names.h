// Names, word types and short texts: word-type names, the mapping between
// value types, variable stores and keywords, legal and unique names for
// variables, tables, columns and sequences, residue-code translation and a
// few tiny text and index helpers. Most results live in static buffers that
// the next call of the same function overwrites.
#ifndef VKB_ENGINE_SHELL_INTERP_NAMES_H
#define VKB_ENGINE_SHELL_INTERP_NAMES_H

struct S_CMWD;
struct S_VATB;

// Ten-character, blank-padded name of a word type ("ERRORty%-3d" beyond).
const char* ic2name(int type);
// Text of a word: keyword, operator, function, alias, macro or control
// word; three blanks for value words.
const char* iwd2name(const S_CMWD* word);
// Word type of a variable kind from the name's prefix before the first
// "_"; *itemKind (when not null) is set for the parray prefixes P and h.
int na2ty(const char* name, int* itemKind);
// Keyword code naming the kind of a value type; VK_N_COMMANDS for none.
int ty2wd(int type);
// Record of index in the store of an odd variable type (4: macros), or
// null after an error.
void* nu2pva(int index, int type);
// Index of a record in the store of its type, or 0 after an error.
int pva2nu(const void* record, int type);

const char* legalName(const char* text);
// room: characters to keep free; prefix (or null) goes before a leading
// digit. Null for a null text.
const char* legalNameEx(const char* text, int room, const char* prefix);
// *given receives text when the name had to be changed, else null.
const char* legalSeqName(const char* text, int n, const char** given);
const char* s_uqtbna();
const char* s_uqtbelna(const char* table, const char* proposed,
                       const char* const* names, int count);
const char* s_tbelna(int k);  // spreadsheet-style column letters
int ixtbcl(const S_VATB* table, const char* column);

// text, or its first n characters and "..": dest needs n + 3 bytes.
char* s_trim(char* dest, const char* text, int n);
const char* s_end(const char* text);  // its last character

const char* tr123(char code);
char tr321(const char* name);
char tr321ty(const char* name, int* kind);
int splitrenu(const char* text, int* number, char* insertion);

int ixcmar(int value, int origin, int count, int step);
double ptime();  // elapsed real time in seconds

#endif
