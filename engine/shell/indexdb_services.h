// What element access and row selections read of the indexed databases
// before that subsystem lands: the records behind a virtual array, in their
// least form. An array whose size is -1 holds in its `link` a view
// (S_DBVIEW) of a database; the database and its index description belong
// to whoever made the view.
#ifndef VKB_ENGINE_SHELL_INDEXDB_SERVICES_H
#define VKB_ENGINE_SHELL_INDEXDB_SERVICES_H

// The index file of a text database and the files its entries point into.
struct S_DBINDEX {
  const char* indexPath;     // the index file
  int entrySize;             // E: bytes of one entry
  int headerSize;            // H: bytes before the first entry
  unsigned char wide;        // entries hold 64-bit offsets
  int nFiles;                // N: database files
  const char* const* fileNames;  // the name part of each file
  const char* extension;     // common to all files
  const char* dbPath;        // prefixes every file name
};

struct S_TEXTDB {
  int nEntries;              // elements of the database
  const S_DBINDEX* index;
};

// Kinds of a view: a table column of 8-bit unsigned, 16-bit or 32-bit
// integers (0 to 2), 32-bit floats (3), or texts with 32-bit or 64-bit
// signatures (4, 5; also the indexed text views of string arrays).
struct S_DBVIEW {
  int kind;
  int lengthOffset;          // f: offset of the length field in an entry, 0: none
  const S_TEXTDB* db;
  int elementSize;           // bytes per row in the column's block: 1 2 4 4 4 8
  long long blockOffset;     // where the column's block starts in the index file
};

#endif
