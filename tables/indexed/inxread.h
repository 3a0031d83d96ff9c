// Index files of text databases read into the shell: "read index" makes an
// index table (flag 0x2000) whose rows are the database entries and whose
// columns are the indexed fields, kept on disk (each column's size is -1
// and its data pointer its S_IXFD); the table owns the S_IXHD header.
#ifndef VKB_TABLES_INDEXED_INXREAD_H
#define VKB_TABLES_INDEXED_INXREAD_H

struct S_IXHD;

// read index <file> [<table>] [name=<table>] [database=<dir>]: the words
// after the file name come from the current command. 1, or 0 after the
// message.
int vkRdIndex(const char* name);

// Releases the index header a table owns, with its file-name array and the
// names in it; a null header is ignored.
void freeIndexHeader(S_IXHD* header);

#endif
