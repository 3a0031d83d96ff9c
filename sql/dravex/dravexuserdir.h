// The user directory of a chemical database: two tables that describe its
// users held in memory, with an index from the integer id in the first
// column of one of them to its row.
#ifndef VKB_SQL_DRAVEX_DRAVEXUSERDIR_H
#define VKB_SQL_DRAVEX_DRAVEXUSERDIR_H

#include "base/eval/kivtable.h"
#include "base/values/kivmap.h"

class DravexUserDirectory {
public:
  // Replaces both tables (shared, copy on write) and rebuilds the index
  // of the keyed table's first column.
  void setTables(const KivTable& keyed, const KivTable& second);

  KivTable secondTable;
  KivTable keyedTable;
  // id in the first column of keyedTable -> row index
  KivMap<int, int> rowByKey;
};

#endif
