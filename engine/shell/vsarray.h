// Elements of virtual string arrays: a string array whose size is -1 is a
// view of a text database (engine/shell/indexdb_services.h); its elements
// are read through the database's index file, one entry per element, from
// the database file the entry names.
#ifndef VKB_ENGINE_SHELL_VSARRAY_H
#define VKB_ENGINE_SHELL_VSARRAY_H

struct S_VASTAY;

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
struct S_DBVIEW;
struct S_VTREADER {
  const S_DBVIEW* view;
  int index;                 // index file, -1 closed
  int db;                    // open database file, -1 none
  int file;                  // its number
};
// Opens the view's index file; 0 after a message ([2248] for a view that
// is not an indexed text view).
int vtOpenReader(S_VTREADER* r, const S_VASTAY* a);
// Element i (1-based) in a new scratch string; null after a message, full
// being the one for a scratch area without room.
char* vtReadElement(S_VTREADER* r, long i, const char* full);
void vtCloseReader(S_VTREADER* r);
// Opens a file of a database for reading, after the page gate; -1 after
// "Interrupted" (the user interrupted) or the missing message with path.
int vtOpenFile(const char* path, const char* missing);

#endif
