// Text forms of UMatrix: printing with configurable brackets, separator and
// line end to a text stream or a string, and reading a matrix back from a
// text stream or a string.
#include "base/values/umatrix.h"

#include <climits>  // for INT_MAX
#include <cstring>  // for memchr, memcpy, strlen

#include "base/io/ustream.h"
#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"

namespace {

// The brackets of the learning layers' model files: numbers apart by white
// space, rows by a vertical bar, the whole in parentheses.
const char* const kModelBrackets = "(   |)";

// The six bracket characters. A shorter text gives its terminating NUL in
// the next place and blanks (none) after it; no text: all blanks.
void bracketChars(const char* brackets, char b[6]) {
  const char* p = brackets ? brackets : "      ";
  bool ended = false;
  for (int i = 0; i < 6; ++i) {
    if (ended) {
      b[i] = ' ';
    } else {
      b[i] = p[i];
      ended = p[i] == '\0';
    }
  }
}

// A bracket character (unless blank), then the text.
void writeMark(UOStream* os, char bracket, const char* text) {
  if (bracket != ' ') os->write(bracket);
  if (text && *text) os->write(text);
}

bool isBracket(int c, char b) { return c == static_cast<unsigned char>(b); }

// The numbers of one row up to its end: the row closing (with a row
// separator after it taken too), the row separator, or the matrix closing
// (left for the row loop). False at the end of the input or on a number
// that does not read.
template <class T>
bool readRow(UIStream* is, const char b[6], NumVector<T>& row) {
  for (;;) {
    if (!is->eatWhite()) return false;
    int c = is->get();
    if (c < 0) return false;
    if (isBracket(c, b[2])) {
      if (!is->eatWhite()) return false;
      c = is->get();
      if (c < 0) return false;
    }
    if (isBracket(c, b[3])) {
      if (!is->eatWhite()) return false;
      int e = is->get();
      if (e < 0) return false;
      if (!isBracket(e, b[4])) is->putback(static_cast<char>(e));
      return true;
    }
    if (isBracket(c, b[4])) return true;
    if (isBracket(c, b[5])) {
      is->putback(static_cast<char>(c));
      return true;
    }
    is->putback(static_cast<char>(c));
    T x;
    if (!is->read(x)) return false;
    row.append(x);
  }
}

}  // namespace

template <class T>
bool UMatrix<T>::printTo(UOStream* os, int width, const char* brackets, const char* separator,
                         const char* lineEnd) const {
  char b[6];
  bracketChars(brackets, b);
  const char* sep = separator ? separator : "";
  const char* end = lineEnd ? lineEnd : "";
  if (b[0] != ' ') writeMark(os, b[0], end);
  int nr = rows(), nc = cols();
  for (int i = 0; i < nr; ++i) {
    writeMark(os, b[1], sep);
    for (int j = 0; j < nc; ++j) {
      os->width(width);
      os->write(value(i, j));
      writeMark(os, j + 1 < nc ? b[2] : ' ', sep);
    }
    writeMark(os, b[3], nullptr);
    writeMark(os, i + 1 < nr ? b[4] : ' ', end);
  }
  writeMark(os, b[5], nullptr);
  return true;
}

// Five blank brackets close with a NUL byte; the text ends there.
template <class T>
KivString UMatrix<T>::toString(int width, const char* brackets, const char* separator,
                               const char* lineEnd) const {
  UOStrStream ss;
  printTo(&ss, width, brackets, separator, lineEnd);
  const KivString& text = ss.str();
  const void* nul = std::memchr(text.data(), 0, static_cast<size_t>(text.length()));
  if (!nul) return text;
  return KivString(text.data(), static_cast<int>(static_cast<const char*>(nul) - text.data()));
}

// Rows are gathered first, so a failure leaves the matrix as it was. A
// closing bracket met when the text did not open the matrix ends it and is
// left unread. Shorter rows are padded with zeros to the longest one.
template <class T>
bool UMatrix<T>::readFrom(UIStream* is, const char* brackets) {
  if (!brackets || std::strlen(brackets) < 5) return false;
  char b[6];
  std::memcpy(b, brackets, 5);
  b[5] = brackets[5];  // the terminating NUL when there are five
  bool opened = false;
  if (is->eatWhite()) {
    int c = is->get();
    if (isBracket(c, b[0])) {
      opened = true;
      is->eatWhite();
    } else if (c >= 0) {
      is->putback(static_cast<char>(c));
    }
  }
  GVector<NumVector<T>> rowList;
  int width = 0;
  for (;;) {
    if (!is->eatWhite()) break;
    int c = is->get();
    if (c < 0) break;
    if (isBracket(c, b[5])) {
      if (!opened) is->putback(static_cast<char>(c));
      break;
    }
    if (isBracket(c, b[1]))
      is->eatWhite();
    else
      is->putback(static_cast<char>(c));
    NumVector<T> row;
    if (!readRow(is, b, row)) return false;
    rowList.append(row);
    if (row.size() > width) width = row.size();
  }
  int nr = rowList.size();
  if (static_cast<long long>(nr) * width > INT_MAX) return false;
  UMatrix m(nr, width, T(0));
  for (int i = 0; i < nr; ++i) {
    const NumVector<T>& row = rowList[i];
    if (row.size() > 0)
      std::memcpy(m.d->vectors[i], row.data(), sizeof(T) * static_cast<size_t>(row.size()));
  }
  *this = m;
  return true;
}

template <class T>
bool UMatrix<T>::fromString(const KivString& text) {
  UIStrStream is(text);
  return readFrom(&is, kModelBrackets);
}

template bool UMatrix<int>::printTo(UOStream*, int, const char*, const char*, const char*) const;
template bool UMatrix<double>::printTo(UOStream*, int, const char*, const char*, const char*) const;
template KivString UMatrix<int>::toString(int, const char*, const char*, const char*) const;
template KivString UMatrix<double>::toString(int, const char*, const char*, const char*) const;
template bool UMatrix<int>::readFrom(UIStream*, const char*);
template bool UMatrix<double>::readFrom(UIStream*, const char*);
template bool UMatrix<int>::fromString(const KivString&);
template bool UMatrix<double>::fromString(const KivString&);
