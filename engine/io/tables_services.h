// The least table builder of tables of chemicals until the tables
// subsystem's own lands: the column kinds of the SD table reader's cells
// and the shell table made of them.
#ifndef VKB_ENGINE_IO_TABLES_SERVICES_H
#define VKB_ENGINE_IO_TABLES_SERVICES_H

#include <vector>

struct S_TBMOLRD;
struct S_VATB;

// The display property of a table: "[2796] not supported in this
// configuration" and 0 until the tables subsystem's own lands.
int setDisplayTableProperty(S_VATB* table, int property, int value);

// True when text holds one of the characters of set; false for a null
// text or an empty set.
bool strContains(const char* text, const char* set);
// Each column's kind from its cells (trailing white space of every cell is
// cut in place): integer, then real, then string as the values demand;
// with exact an empty value makes a string column.
void rdTableMol_guessTypes(S_TBMOLRD* r, int exact);
// The shell table name of rows x cols cells: column 0 of chemicals from
// the records' molfile texts, integer, real and string columns, columns in
// the order of their orders; columns without a name, "_NAME" and (with an
// index column) names beginning "IX" are left out; the index column IX of
// rowNumbers or 1 to rows. flags bit 0x40000: quiet. 1, or 0 after a
// message.
int mkShellTable(const char* name, int rows, int cols, char** names, const int* kinds, char*** cells,
                 int index, const std::vector<int>* rowNumbers, const int* orders, unsigned long long flags);

#endif
