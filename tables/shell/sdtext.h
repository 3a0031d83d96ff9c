// Tables written as SD records: one record per row, the row's chemical as
// a molfile block, its cells as data items, the table's headers in the
// first record.
#ifndef VKB_TABLES_SHELL_SDTEXT_H
#define VKB_TABLES_SHELL_SDTEXT_H

class KivString;
struct S_VATB;

// The data item of the first record that carries the table's headers.
#define SD_TABLE_HEADER_ITEM "ORVANTA_TABLE_HEADER"

// Bits of the callers' flags.
enum : unsigned long long {
  SDOUT_COMPRESS = 0x40,    // compact atom and bond lines
  SDOUT_FULL = 0x1000,      // empty strings written as data items too
  SDOUT_HEADER = 0x4000,    // the table's headers in the first record
  SDOUT_NONE = 0x100000     // molfile blocks only
};

// The record of row row, "$$$$" line included.
KivString shTableMolEntry(const S_VATB* table, int row, unsigned long long flags);
// The records of the rows carrying selection bit rowBit, printed; 1.
int shTableMol(const S_VATB* table, int rowBit, unsigned long long flags);
// text with runs of line feeds cut to one and trailing line feeds dropped.
KivString formatForSDF(const KivString& text);

#endif
