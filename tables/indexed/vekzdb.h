// VekTableEssence, the bridge between ZDB files and shell tables: the ZDB
// layout of a shell table, table rows written as ZDB rows and decoded back,
// the columns of a new shell table made from a file's layout, and the
// process-wide cache of the layouts and row indexes of the files in use.
#ifndef VKB_TABLES_INDEXED_VEKZDB_H
#define VKB_TABLES_INDEXED_VEKZDB_H

#include <cstdint>  // for the byte counts
#include <cstdio>   // for FILE

#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"
#include "tables/indexed/zdb.h"

class OBinStream;
class IBinStream;
class VekTable;

class VekTableEssence : public TableEssence {
public:
  // The name made absolute against the current directory, with the
  // extension "zdb" when it has none: the key of the cache.
  static KivString expandZDBName(const KivString& name);
  // The cached layout of the file, or null. An entry whose file changed
  // (size, modification time or identity) since its index was built is
  // dropped and null is answered. With a file, a cached index is pointed
  // at it (current -1, record emptied).
  static URefPointer<VekTableEssence> getZDB(const KivString& name, FILE* f);
  // The entry under key as given (the caller expands it), made empty when
  // there is none; the file's present state is recorded with it. The
  // caller fills the layout and builds its index.
  static URefPointer<VekTableEssence> addZDB(const KivString& key);
  // Removes the entry under key, if any (an index that failed to build).
  static void dropZDB(const KivString& key);

  // The layout of a shell table: a hidden never-null 4-byte unsigned field,
  // then one field per column (integer, real, string or value column).
  // False for a table with a column of another kind.
  bool init(const VekTable& table);
  // Gives a table without columns the layout's visible columns, renamed
  // where the shell needs it (a warning under l_warn).
  bool createColumns(VekTable& table) const;
  // Appends table row row as a ZDB row; every field is written present
  // (empty strings with length 0) but an empty value cell, which is null.
  bool writeRow(OBinStream& s, const VekTable& table, int row);
  // Decodes one ZDB row (from its signature) into row row of table.
  bool readRow(IBinStream& s, VekTable& table, int row);
  // readRow over the bytes, which the row must use up exactly.
  bool stringToRow(const KivString& bytes, VekTable& table, int row);
  bool bytesToRow(const char* bytes, int64_t n, VekTable& table, int row);
};

#endif
