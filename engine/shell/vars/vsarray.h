// Elements of virtual string arrays: a column of an index table whose size
// is -1 holds its field's descriptor (S_IXFD) in place of values, and its
// table the index file's header (S_IXHD, engine/shell/vars/indexheader.h); its
// elements are read through the index file, one entry per element, from
// the database file the entry names.
#ifndef VKB_ENGINE_SHELL_VARS_VSARRAY_H
#define VKB_ENGINE_SHELL_VARS_VSARRAY_H

struct S_IXFD;
struct S_IXHD;
struct S_VASTAY;
struct S_VATB;

// What a virtual column reads: its field, its table's index header and
// the table's row count (the database's entries).
struct S_VTVIEW {
  const S_IXFD* field;
  const S_IXHD* header;
  int rows;
};
// The view of column (an array record) in table, or, for a null table, in
// the index table whose column it is; false when the column is not a
// virtual column of an index table.
bool vtViewOf(const void* column, const S_VATB* table, S_VTVIEW* view);

// Reads element i (1-based) of the view into a new scratch string, *text.
// 1, or 0 after a message (an index outside the database is refused
// before any file is opened).
int readVirtualElement(const S_VASTAY* a, long i, char** text);

// Reads the elements of the view named by the m indices into a new
// scratch string array of m elements; null after a message.
S_VASTAY* readVirtualElements(const S_VASTAY* a, const int* indices, int m);

// Elements read one at a time, as a search reads its candidates: the index
// file stays open, and so does the database file of the previous element
// while the next lies in the same file.
struct S_VTREADER {
  S_VTVIEW view;             // field null while closed
  int index;                 // index file, -1 closed
  int db;                    // open database file, -1 none
  int file;                  // its number
};
// Opens the index file of column a of table (null: the index table whose
// column it is); 0 after a message ([2248] for a column that is not an
// indexed text column).
int vtOpenReader(S_VTREADER* r, const S_VASTAY* a, const S_VATB* table);
// Element i (1-based) in a new scratch string; null after a message, full
// being the one for a scratch area without room.
char* vtReadElement(S_VTREADER* r, long i, const char* full);
void vtCloseReader(S_VTREADER* r);
// Opens a file of a database for reading, after the page gate; -1 after
// "Interrupted" (the user interrupted) or the missing message with path.
int vtOpenFile(const char* path, const char* missing);

#endif
