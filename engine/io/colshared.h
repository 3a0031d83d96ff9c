// What the column and the database readers share: the number scanner that
// settles a value's kind, the value cells of their matrices, the free
// name of an array the shell already knows, and the making of one array
// from a column of cells.
#ifndef VKB_ENGINE_IO_COLSHARED_H
#define VKB_ENGINE_IO_COLSHARED_H

#include <string>

// One cell of a reader's value matrix: a number of a numeric column or
// the text of a string column (in the input buffer).
union U_COLCELL {
  double x;
  const char* s;
};

// The C library's strtod over text, with a faster exact road for plain
// decimal numbers (the same value and end).
double colNumber(const char* text, const char** end);

// Kind 'r' or 'i' of a number's text from text to end: real when it holds
// '.', 'E' or 'e', or when its value does not fit an integer (a value
// truncated to an integer must be one).
char colNumberKind(const char* text, const char* end, double value);

// The name an array of kind ('i', 'r', 's') gets when name is known to
// the shell: "rarray", "sarray" and "iarray" first become R, S and I, then
// the smallest free suffix 1 to 1000 is appended. Unknown names stay. 1,
// or 0 after the kind's message of tooMany (real, string, integer).
int colFreeName(std::string* name, char kind, const char* const tooMany[3]);

// Makes (or reuses) the array name of kind 'i', 'r' or 's' with rows
// elements from cells; spec, when given, becomes a real array's
// qualifier array (taken over) and is released for other kinds. text
// gives a string cell's heap copy (null: out of memory, reported as
// noMemory with the engine's text). 1, or 0 after the report.
int colMakeArray(const std::string& name, char kind, const U_COLCELL* cells, int rows,
                 unsigned char* spec, char* (*text)(const char* cell, const void* context),
                 const void* context, const char* noMemory);

#endif
