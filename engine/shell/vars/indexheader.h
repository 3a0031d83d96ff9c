// The header of an index file that an index table owns (flag 0x2000 of the
// table) and the descriptor of one indexed field, which such a table's
// column holds in place of its values (the column's size is then -1).
// Both are plain records on the heap: the header owns its file-name array
// and the names in it.
#ifndef VKB_ENGINE_SHELL_VARS_INDEXHEADER_H
#define VKB_ENGINE_SHELL_VARS_INDEXHEADER_H

struct S_IXHD {
  char directory[256];   // prefixes every data file name
  char indexPath[256];   // the index file
  char extension[8];     // follows every data file name
  char** fileNames;      // one per data file
  int nFiles;
  int entrySize;         // bytes of one index record
  int tableOffset;       // where the first index record starts
  char wide;             // 64-bit offsets and lengths
};

struct S_IXFD {
  char name[128];
  const char* tableName;
  int kind;
  int dataOffset;
  int elementSize;
  int entryOffset;       // the field's position in an index record
};

#endif
