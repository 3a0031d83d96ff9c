// The shell's name table: one array of entries sorted by name (equal names
// by level, innermost first) with a 256-entry index of the runs that share
// a first character, mapping every known name to its word type and record
// index; its maintenance, the lookups and the assembly of table variables.
#ifndef VKB_ENGINE_SHELL_INTERP_NAMETABLE_H
#define VKB_ENGINE_SHELL_INTERP_NAMETABLE_H

struct S_VAPREF;
struct S_VATB;

// One entry. `name` points into the owning record (a variable's or macro's
// name field, whose byte 127 holds the record's level) or at a vocabulary
// text (level 0).
struct S_VKSHOB {
  char* name;
  int type;   // E_VKWDTY
  int index;  // record index in its store; the code for vocabulary words
};

// Word type of name: the innermost entry's type (its index to *index when
// index is not null); for an unknown name 6 when it is digits only, 8 for
// digits, a point and digits (either part may be empty), else 42.
int fnimna(const char* name, int* index);
// fnimna, and the variable record for the types 7, 9, 11, 13, 15, 17, 19,
// 21, 23, 25, 27, 29, 33, 35 and 41; null for every other type.
void* fnimnaValue(const char* name, int* type);
// The record of the variable name when it exists with word type type,
// else null (also without a shell).
void* settingRecord(const char* name, int type);
// True when name is a logical variable (a switch setting such as l_warn)
// that is on; false without a shell.
bool settingOn(const char* name);
// The value of the integer, real or preference (its current choice)
// variable name, or fallback when there is none of that type.
long long settingInteger(const char* name, long long fallback);
double settingReal(const char* name, double fallback);
int settingChoice(const char* name, int fallback);
// The chosen word of the preference name, or fallback when there is none.
const char* settingWord(const char* name, const char* fallback);
// The text of the string variable name; "" when there is none or it is
// null.
const char* settingText(const char* name);
// Sets the integer, real or logical variable name when it exists with
// that type; nothing otherwise.
void setSettingInteger(const char* name, long long value);
void setSettingReal(const char* name, double value);
void setSettingLogical(const char* name, int value);
// Gives the string variable name its own copy of text (the old value is
// freed unless it is the shared empty text): 1, 1 when there is no such
// variable, 0 after the allocator's report with the value unchanged.
int setSettingText(const char* name, const char* text);
// The record of index in the store of word type 6-41 (constants and
// variables of a kind share the store); *isSystem becomes 1 below the
// kind's system count. Null (and *isSystem 0) outside the store.
void* getVarByType(int index, int type, int* isSystem);

// ~position of the first entry named name (negative) when found, else the
// position where it would be inserted.
int fnimshob(const char* name);
// Inserts an entry at position (0..nNames), growing the array when full.
// Returns 1, or 0 after an error.
int ieimshob(int position, char* name, int type, int index);
// Removes the entry at position and renumbers the later records of its
// store (except sequences). Returns 1, or 0 after an error.
int dtimshob(int position);
// Renames the entry whose name is the record field oldName to newName and
// moves it to its sorted place. Returns 1, or 0 after an error.
int mvimshob(char* oldName, const char* newName);
// The greatest number that follows prefix in a name starting with prefix;
// 0 when none does, -1 for an empty prefix.
int mximshob(const char* prefix);
// Sorts the whole array and rebuilds the buckets. Returns 1.
int soimshob();
// Builds the table at start-up from the vocabulary and the stores.
int itimshob();
// Deletes the temporaries of a macro level when the macro returns.
// Returns 1.
int dtlvimshob(int level);
// The sort order: strcmp of the names, then the higher level first.
int ceimshob(const void* a, const void* b);

// Index of the name of exactly length characters with word type type, or
// -1 (type 3 searches the aliases).
int vkfnty(int type, const char* name, int length);
// Classifies a token for the lexer into sh->classifiedWord: a known name,
// else an integer or real constant. 1, or 0 for an unknown word.
int vkfnwd(const char* text, int length);
// Index of the table named by the text before the first point of name, or
// -1.
int vkfntb(const char* name);
// vkfntb, when element is also one of that table's column records (by
// pointer); *column becomes its position (-1 when not).
int vkfntbel(const char* element, int* column);
// As vkfntbel over the columns and the headers.
int vkfntbhdel(const char* element, int* column);
// The table before the point and the column named name by text; *column is
// -1 when the table exists but has no such column.
int vkfntbelna(const char* name, int* column);
// Position of word among the preference's allowed words, or -1.
int fnPrefItem(const S_VAPREF* preference, const char* word);
// Assembles table from the variables named table name + "." + suffix: the
// nColumns given suffixes first, then every other such variable in
// name-table order as headers; the table's flags become flags. 1, or 0
// after an error.
int mkTable(S_VATB* table, int nColumns, const char* const* columnSuffixes,
            unsigned int flags);
// The table's row count becomes rows, every row selected in a new row
// mask. 1, or 0 after the allocation message (the table unchanged).
int selectAllTableRows(S_VATB* table, int rows);

#endif
