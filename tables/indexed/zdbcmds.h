// The ZDB commands: read zdb (rows of a ZDB file into a new shell table),
// find zdb (rows selected by a filter expression), make zdb index (the row
// index kept in the process-wide cache) and write zdb (a shell table, or a
// SWISS-PROT file converted to sequences, as a ZDB file). The handlers read
// their command words and answer 1, or 0 after the message.
#ifndef VKB_TABLES_INDEXED_ZDBCMDS_H
#define VKB_TABLES_INDEXED_ZDBCMDS_H

#include <cstdio>  // for FILE

class KivString;
struct S_VATB;

// Takes the command's next string argument as the file name, expanded
// (absolute, extension "zdb" when it has none) into *name. With a stream,
// a file open in it is closed and the expanded name opened for reading.
// False after "file not specified. %s" (syntax), the page gate's refusal
// or "Unable to open file '%s' for reading."; false without a stream too.
bool vkOpenZdbFile(FILE** stream, const char* syntax, KivString* name);

int vkReadZdb();
int vkFindZdb();
int vkMakeZdb();
int vkWriteZdb();

// The rows of table as ZDB rows to f, a new file's header first; flags
// bit 0 appends to the file's rows after checking its layout. *rows gets
// the number of rows written.
bool essence_write(S_VATB* table, FILE* f, long* rows, int flags);
// A SWISS-PROT file as a ZDB file of the columns ID, AC (strings) and SQ
// (sequences); *rows gets the number of entries written. The last
// argument is not used.
bool essence_index_swiss(const char* swissFile, FILE* f, long* rows, int unused);

#endif
