// What element access reads of the indexed databases before that
// subsystem lands: the records behind a virtual string array, in their
// least form. A string array whose size is -1 holds in its `link` a view
// (S_DBVIEW) of a text database; the database and its index description
// belong to whoever made the view.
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

struct S_DBVIEW {
  int kind;                  // 4 or 5: an indexed text view
  int lengthOffset;          // f: offset of the length field in an entry, 0: none
  const S_TEXTDB* db;
};

#endif
