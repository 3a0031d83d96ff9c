// The delimited-text table reader behind read table: a scanner that
// guesses the column types over the input buffer, a second pass that cuts
// the fields in place and hands them on row by row, and the shell table
// filled from it.
#ifndef VKB_TABLES_SHELL_RDTABLECSV_H
#define VKB_TABLES_SHELL_RDTABLECSV_H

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
  int nRows = 0;                     // rows, header included
  bool header = false;               // row 1 holds the column names
  std::vector<int> types;            // the column types, Null made String
  int warnedQuoteLine = 0;           // line of the one stray-quote warning
};

// Scans bytes (length n, lines ended by NULs, the last one inside n)
// without changing them: the column count from row 1, the rows counted,
// the column types guessed and the header decided. skip lines are ignored
// first, comment (null: none) starts skipped lines. 1 on success with
// scan filled; 0 when there are no rows (scan.nRows 0), -1 when the column
// count is 0 and -2 for a buffer of 4 GB or more.
int scanCsvBuffer(char* bytes, long long n, char separator, const char* comment, int skip,
                  unsigned long long flags, S_CSVSCAN& scan);

// Receives the rows of cutCsvBuffer as they are cut.
class CsvRowSink {
public:
  virtual ~CsvRowSink() = default;
  // Field col of row (0: the file's first row): a NUL-terminated text of
  // length bytes inside the buffer, a quoted one with its opening quote
  // and its doubled quotes; null for an empty field.
  virtual void cell(int row, int col, const char* text, size_t length) = 0;
  // The end of row after its first fields columns; next is where the
  // bytes not yet cut start. false stops the cutting.
  virtual bool endRow(int row, int fields, const char* next) = 0;
};

// The pass after scanCsvBuffer over the same bytes with the same options:
// cuts the fields of its scan.nRows rows in place, handing them to sink,
// with the warnings of skipped comment lines and of the first stray quote
// when warn is set. The rows cut, or -1 when the sink stopped.
int cutCsvBuffer(char* bytes, long long n, char separator, const char* comment, int skip,
                 unsigned long long flags, bool warn, S_CSVSCAN& scan, CsvRowSink& sink);

// The generic table reader's form (keyword new): the file at path, not
// decompressed, into the new shell table name. 1, or 0 after the message.
int readTableCsvNew(char separator, const char* path, const char* name, int unused);

// The read table reader: the file at path into a new shell table (named
// name, else after the file). 1 when the read finished (also with no data),
// 0 after the error was reported.
int vkRdTableCsv(char separator, const char* path, const char* name, const char* comment, int skip,
                 unsigned long long flags);

#endif
