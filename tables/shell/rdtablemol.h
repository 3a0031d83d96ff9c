// Tables from molecule files: the column kinds of the SD reader's cell
// texts and the shell table built from them (a column of chemicals, the
// data item columns, the index column and the molecule-name column).
#ifndef VKB_TABLES_SHELL_RDTABLEMOL_H
#define VKB_TABLES_SHELL_RDTABLEMOL_H

#include <vector>

struct S_TBMOLRD;

// True when text holds one of the characters of set; false for a null
// text or an empty set.
bool strContains(const char* text, const char* set);
// Each column's kind from its cells (trailing white space of every cell is
// cut in place): integer, then real, then string as the values demand,
// never back; an integer outside 32 bits makes the column real. With exact
// an empty value makes a string column.
void rdTableMol_guessTypes(S_TBMOLRD* r, int exact);
// The shell table name of rows x cols cells: column 0 of chemicals from
// the records' molfile texts, integer, real and string columns in the
// order of their orders; columns without a name, and in index mode "_NAME"
// and names beginning "IX", are left out; in index mode the column IX of
// rowNumbers or 1 to rows. Then the molecule-name column "NAME_" (flags
// 0x400020) and flag 0x20 on the chemicals when none is 3D. flags bit
// 0x40000: quiet; all flags go on to mkSortTable. 1, or 0 after a message.
int mkShellTable(const char* name, int rows, int cols, char** names, const int* kinds, char*** cells,
                 int index, const std::vector<int>* rowNumbers, const int* orders, unsigned long long flags);

#endif
