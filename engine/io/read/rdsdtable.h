// SD files into tables of chemicals (read table mol, read table of a .sdf,
// .mol or .sdf.gz file, the SD entries of an index table): column 0 holds
// the chemicals, every data item name becomes a column. An .rdf file goes
// to the chemistry layer's RD reader.
#ifndef VKB_ENGINE_IO_READ_RDSDTABLE_H
#define VKB_ENGINE_IO_READ_RDSDTABLE_H

#include <vector>

struct S_VASTAY;

// The working record of the SD scan, shared with the kind guesser and the
// table builder.
struct S_TBMOLRD {
  int rows;          // records
  int columns;       // in use, column 0 included
  int allocated;     // columns with room
  char*** cells;     // per column one text per record (null: no item)
  char** names;      // column 0 is "mol"
  int* kinds;        // 13 integer, 15 real, 17 string, 42 undecided
  int* orders;       // largest position of the item among a record's items
  int line;          // line being scanned, from 1 in each pass
  const char* tableName;
  // The columns by their names folded to lower case, built as items are
  // met (null until the first); rdTableMol_finish frees it.
  struct S_TBMOLRD_NAMES* byName;
};

// Reads the SD text of file (or, inMemory, of the current input buffer
// into the table named file, "chem" without one) into a table. rowNumbers
// fill the index column; columns (the column= array) keep only the named
// data items. 1, or 0 after a message.
int rdTableMol(const char* file, const char* name, bool inMemory, unsigned long long flags,
               const std::vector<int>* rowNumbers, const S_VASTAY* columns);

// Room for records rows and the items of the first record; 0 after [3800]
// (no records) or an allocation message.
int rdTableMol_init(S_TBMOLRD* r, int records, int items, const char* tableName, unsigned long long flags);
// The column of the item whose header follows the '>' at header, added
// when new; 0 after a message.
int rdTableMol_propIndex(const char* header, S_TBMOLRD* r);
// Half as many columns again; 0 after a message.
int rmTableMol_extend(S_TBMOLRD* r);
void rdTableMol_finish(S_TBMOLRD* r);

// The scan of the SD text text[0, n) (NUL at n) in two passes into r,
// whose table name is set; NULs are written into the text to end the
// kept texts. header gets the first table header item's text. 1, or 0
// after a message (r's arrays are then released by the caller too).
int sdScan(char* text, long long n, S_TBMOLRD* r, unsigned long long flags, char** header);

#endif
