// Loose arrays and tables in the column form ("#>col") and the record form
// ("#>db") of the shell text form. The data file readers read both
// sections back, so their layouts are a file format.
#ifndef VKB_ENGINE_IO_WRITE_SHOWCOLUMNS_H
#define VKB_ENGINE_IO_WRITE_SHOWCOLUMNS_H

#include <string>
#include <vector>

struct S_VATB;

// show column / show factor: a table argument goes to the table writer;
// otherwise the arguments are integer, real and string arrays listed side
// by side (options name, separator, comment). number is KF_number or 0.
// Consumes every argument. 1, or 0 after an error ([2720]).
int shColumn(unsigned long long number);

// The rows of table in row selection rowBit as records: header values
// first, then "#>db" and one record per row opened by s_entryDelimiter.
// Leaves the fields written in i_out. 1, or 0 after an error.
int shTableDatabase(const S_VATB* table, int rowBit);

// show database: a table argument in the record form, else named arrays
// as records separated by "#" (option name). Consumes every argument.
// 1, or 0 after an error ([2734]).
int shDatabase();

// An index table (TB_OWNS_INDEX with its index header): its rows are the
// entries of a database.
bool hasIndexEntries(const S_VATB* table);
// Prints the database entries of the rows in row selection rowBit of an
// index table. 1, or 0 after the message ([2717] for a stored length past
// the line buffer, [2478] for a record or an entry past its file's end).
int getIndexEntries(const S_VATB* table, int rowBit);
// The same entries appended to out instead of printed.
int getIndexEntries(const S_VATB* table, int rowBit, std::vector<std::string>* out);

#endif
