// What the column and the database readers share: the number scanner that
// settles a value's kind, the value cells of their matrices, the free
// name of an array the shell already knows, and the making of one array
// from a column of cells.
#ifndef VKB_ENGINE_IO_READ_COLSHARED_H
#define VKB_ENGINE_IO_READ_COLSHARED_H

#include <string>

// One cell of a reader's value matrix: a number of a numeric column or
// the text of a string column (in the input buffer).
union U_COLCELL {
  double x;
  const char* s;
};

// Kind 'r' or 'i' of a number's text from text to end: real when it holds
// '.', 'E' or 'e', or when its value does not fit an integer (a value
// truncated to an integer must be one).
char colNumberKind(const char* text, const char* end, double value);

// strtod with colNumberKind's kind (below).
double colNumberSlow(const char* text, const char** end, char* kind);
extern const double kColExact10[23];

// The C library's strtod over text, with a faster exact road for plain
// decimal numbers (the same value and end); *kind, when asked, is what
// colNumberKind says of the number. The road: sign, digits, point,
// digits and exponent, at most 19 digits whose value fits 2^53 and a
// power of ten a double holds exactly, so that one multiplication or
// division rounds the value as strtod does. Every other text goes to
// strtod.
inline double colNumber(const char* text, const char** end, char* kind = nullptr) {
  const char* s = text;
  bool negative = *s == '-';
  if (*s == '-' || *s == '+') s++;
  unsigned long long m = 0;
  int digits = 0, scale = 0;
  bool real = false;
  for (; static_cast<unsigned>(*s - '0') < 10; s++, digits++) m = m * 10 + static_cast<unsigned>(*s - '0');
  if (*s == '.') {
    real = true;
    const char* f = ++s;
    for (; static_cast<unsigned>(*s - '0') < 10; s++) m = m * 10 + static_cast<unsigned>(*s - '0');
    scale = static_cast<int>(f - s);
    digits -= scale;
  }
  if (digits == 0 || digits > 19 || m > (1ULL << 53)) return colNumberSlow(text, end, kind);
  if (*s == 'e' || *s == 'E') {
    const char* e = s + 1;
    bool down = *e == '-';
    if (*e == '-' || *e == '+') e++;
    if (static_cast<unsigned>(*e - '0') < 10) {
      int x = 0;
      for (; static_cast<unsigned>(*e - '0') < 10; e++)
        if (x < 1000) x = x * 10 + (*e - '0');
      scale += down ? -x : x;
      s = e;
      real = true;
    }
  }
  if (*s == 'x' || *s == 'X') return colNumberSlow(text, end, kind);  // hexadecimal: strtod's
  double v = static_cast<double>(m);
  if (m != 0) {
    if (scale < -22 || scale > 22) return colNumberSlow(text, end, kind);
    v = scale < 0 ? v / kColExact10[-scale] : v * kColExact10[scale];
  }
  if (kind) *kind = real || !(v <= (negative ? 2147483648.0 : 2147483647.0)) ? 'r' : 'i';
  *end = s;
  return negative ? -v : v;
}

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
