// Entries of indexed databases: `read <kind> T` for a table whose selected
// rows name entries of database files. A plain table gives each entry's
// place in its columns (ID, ST, LE, DA, FI and the headers DIR, EXT); an
// index table over an index file (flag 0x2000, an S_IXHD) finds them in
// the index records. Each entry is handed to the reader of its kind in
// section mode, as if it were a file of its own.
#ifndef VKB_ENGINE_IO_READ_RDINDEX_H
#define VKB_ENGINE_IO_READ_RDINDEX_H

#include <cstddef>

struct S_VATB;

// The entries of table's rows whose selection word has bit, read as kind
// (a keyword code; cm_unknown prints them). 1 (also when some entries
// failed), 0 after an error that stops the command.
int vkRdShowEntry(S_VATB* table, unsigned int bit, int kind);
// Molecules (mol, mol2, table) and SWISS-PROT entries (sequence) of an
// index table; i_out the entries read. 1, or 0 after a message.
int vkRdShowEntryIxMol(S_VATB* table, unsigned int bit, int kind);
// Sequences of an index table from their SQ, ID, DE and DR fields; i_out
// and S_out the sequences read. 1, or 0 after a message.
int rdShowEntryIxSe(S_VATB* table, unsigned int bit);

// An index record's entry offset split into data file and position; false
// (a broken record) for a file count below 1 or a negative offset.
bool splitEntryOffset(long long offset, int nFiles, int* file, long long* position);

#endif
