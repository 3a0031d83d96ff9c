// The index writers of the tables layer: the SD-file index of a database
// described by a shell table, and the field-less index of the records
// that a begin and an end marker cut from a text file.
#ifndef VKB_TABLES_INDEXED_INXWRITE_H
#define VKB_TABLES_INDEXED_INXWRITE_H

struct S_VATB;

// write index mol <table> [s_index] [heavy]: the entries of the SD file
// dir + FI[0] + ext (ended by "$$$$" lines) and, for every name of the
// table's "fd", where its value sits and its signature or number. The
// index is s_index, or the table's name, with the extension ".inx". 1
// (i_out = entries), or 0 after a message.
int vkWrIndexMol(S_VATB* table);

// The 64-bit index without fields of the records of data that begin at
// lines starting with `begin` (end: the text that ends a record). index
// null or empty: the data file's base name; ".inx" added when it has no
// extension. 1, or 0 after a message.
int wrIndexPattern(const char* data, const char* index, const char* begin, const char* end);

#endif
