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

#endif
