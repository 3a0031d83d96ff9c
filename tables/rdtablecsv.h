// The delimited-text table reader behind read table: a two-pass scanner
// over the input buffer (fields cut in place, cells pointing into it), the
// per-cell type guess, and the shell table made from the result.
#ifndef VKB_TABLES_RDTABLECSV_H
#define VKB_TABLES_RDTABLECSV_H

#include <cstddef>  // size_t
#include <vector>

class KivString;

// Flags of vkRdTableCsv: the keyword flags of the read command.
enum : unsigned long long {
  CSV_ALL = 1ULL << 2,
  CSV_AUTO = 1ULL << 3,
  CSV_DELETE = 1ULL << 8,
  CSV_GROUP = 1ULL << 13,
  CSV_HEADER = 1ULL << 14,
  CSV_MUTE = 1ULL << 18,
  CSV_NEW = 1ULL << 19,
  CSV_NONE = 1ULL << 20,
  CSV_NUMBER = 1ULL << 21,
  CSV_SIMPLE = 1ULL << 30
};

// The type a column has after one more cell: Null (0), String (1), Int (2)
// or Real (3). Int only for a text whose whole reads as a base-10 integer
// that fits 32 bits; Real for any other extended real.
int guessTypeWDbspec(const KivString& text, int typeSoFar, bool number);

// What the scanner found in a buffer of NUL-separated lines.
struct S_CSVSCAN {
  int nCols = 0;
  int nRows = 0;                     // rows of the second pass, header included
  bool header = false;               // row 1 holds the column names
  std::vector<int> types;            // the column types, Null made String
  int warnedQuoteLine = 0;           // line of the one stray-quote warning
  // Cells as offsets into the buffer plus one (0: empty), column by column,
  // so that a filled column's cells can go.
  const char* base = nullptr;
  std::vector<std::vector<unsigned>> columns;

  const char* cell(int row, int col) const {
    unsigned o = columns[static_cast<size_t>(col)][static_cast<size_t>(row)];
    return o ? base + o - 1 : nullptr;
  }
  void release(int col) { std::vector<unsigned>().swap(columns[static_cast<size_t>(col)]); }
};

// Scans bytes (length n, lines ended by NULs, the last one inside n) in
// two passes, cutting fields in place. skip lines are ignored first,
// comment (null: none) starts skipped lines. 1 on success with scan filled;
// 0 when there are no rows (scan.nRows 0), -1 when the column count is 0
// and -2 for a buffer of 4 GB or more.
int scanCsvBuffer(char* bytes, long long n, char separator, const char* comment, int skip,
                  unsigned long long flags, bool warn, S_CSVSCAN& scan);

// The generic table reader's form (keyword new): the file at path, not
// decompressed, into the new shell table name. 1, or 0 after the message.
int readTableCsvNew(char separator, const char* path, const char* name, int unused);

// The read table reader: the file at path into a new shell table (named
// name, else after the file). 1 when the read finished (also with no data),
// 0 after the error was reported.
int vkRdTableCsv(char separator, const char* path, const char* name, const char* comment, int skip,
                 unsigned long long flags);

#endif
