// Tables made from string arrays of name-value fields and back, and the
// transposed table: the table forms of the Split, Sum and Transpose
// functions. Results live in the result buffer.
#ifndef VKB_TABLES_SHELL_SARRAYTABLE_H
#define VKB_TABLES_SHELL_SARRAYTABLE_H

class KivString;
struct S_VASTAY;
struct S_VATB;

// Options of splitSarrayTable.
enum : unsigned long long {
  SPLIT_FIELD_NAMES = 0x10,      // each field names a logical column set to 1
  SPLIT_LITERAL = 0x40000000ULL  // separators taken literally, else as regular expressions
};

// One row per element of array, one column per field name in the order
// first met; null after "Error in regular expression '%s'" or a refused
// column.
S_VATB* splitSarrayTable(const S_VASTAY* array, const KivString& sep1, const KivString& sep2,
                         unsigned long long options);
// Per row the cells of the named columns (all with null columns) joined as
// label, valueSep, text and itemSep between items; a scratch string array.
S_VASTAY* sumSarrayTable(const S_VATB* table, const S_VASTAY* columns, const KivString& itemSep,
                         const KivString& valueSep);
// The table whose rows are the columns of table; nameColumn (-1: none)
// names the new columns. Null when nothing is left to transpose.
S_VATB* transposeTable(const S_VATB* table, int nameColumn);

#endif
