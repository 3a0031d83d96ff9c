// The binary row pipe: self-contained records of one table row each
// (magic 0x04F248EA, a 64-bit length, the column names, the row's values)
// written to files or a parent process and read back into tables.
#ifndef VKB_TABLES_SHELL_ROWPIPE_H
#define VKB_TABLES_SHELL_ROWPIPE_H

class IBinStream;
class KivStringVector;
class KivVariantVector;
struct S_VATB;

// The records of the rows carrying selection bit rowBit written to the
// file named by the command's string argument, or to standard output
// (the keyword stdout is taken when given). 1, or 0 after the file could
// not be opened ("cannot open %s for writing" when the opener said
// nothing) or a write failed.
int vkWriteTablePipe(S_VATB* table, int rowBit);
// One record from s: its column names into names and its values, or the
// null vector for an incomplete or malformed record.
KivVariantVector readRowBinary(IBinStream* s, KivStringVector& names);
// Every record of the input buffer from its position into the table name
// (null: a free-standing table), appended to an existing table with flags
// bit 1; *rows (when given) the records read. The table, or null after an
// error.
S_VATB* rdTableMolBinPipe(const char* name, int* rows, unsigned long long flags);

#endif
