// Number text in the engine's look, the spec-byte arithmetic of real arrays
// (not determined, bounds, infinities) with the operations that make,
// resize, copy and free spec bytes, matrix row resizing, and the lookup of
// variable records by word type and index.
#include "engine/util/numtext.h"

#include <climits>  // for INT_MAX
#include <clocale>  // for struct lconv
#include <cmath>    // for floor
#include <cstdio>   // for snprintf
#include <cstdlib>  // for free
#include <cstring>  // for memcpy, memmove, memset, strchr, strlen

#include "base/values/extreal.h"    // for the DBSPEC codes
#include "base/values/kivstring.h"  // for currentLconv
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

// ---- spec tables ----

const int dbspec_binop_add[36] = {
    0, 1, 2, 3, 4, 5,  //
    1, 1, 1, 1, 1, 1,  //
    2, 1, 2, 1, 4, 1,  //
    3, 1, 1, 3, 1, 5,  //
    4, 1, 4, 1, 4, 1,  //
    5, 1, 1, 5, 1, 5};

// Equal to the addition table with the right operand negated by dbspec_invert, so a change to one
// must be carried into the other. Below minus above (row 2, column 3) is below: <2 minus >5 is
// <-3.
const int dbspec_binop_subtract[36] = {
    0, 1, 3, 2, 5, 4,  //
    1, 1, 1, 1, 1, 1,  //
    2, 1, 1, 2, 1, 4,  //
    3, 1, 3, 1, 5, 1,  //
    4, 1, 1, 4, 1, 4,  //
    5, 1, 5, 1, 5, 1};

// A plain zero gives zero with everything except class 3. Bounds whose sign is open (classes 5 and
// 6) give class 3 with each other and with the other bounds and infinities. Row 4, column 1 is 7:
// <-2 times -3 is >6.
const int xdspec_binop_mul[100] = {
    0, 0, 0, 3, 0, 0, 0, 0, 0, 0,  //
    0, 2, 1, 3, 7, 6, 5, 4, 9, 8,  //
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9,  //
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  //
    0, 7, 4, 3, 7, 3, 3, 4, 9, 8,  //
    0, 6, 5, 3, 3, 3, 3, 3, 3, 3,  //
    0, 5, 6, 3, 3, 3, 3, 3, 3, 3,  //
    0, 4, 7, 3, 4, 3, 3, 7, 8, 9,  //
    0, 9, 8, 3, 9, 3, 3, 8, 9, 8,  //
    0, 8, 9, 3, 8, 3, 3, 9, 8, 9};

// Column 0 is class 3 throughout, as a division by zero is not determined. A plain nonzero number
// over an infinity gives zero. Row 1, column 4 is 5: -1 over <-2 lies below 0.5.
const int xdspec_binop_div[100] = {
    3, 0, 0, 3, 3, 3, 3, 3, 3, 3,  //
    3, 2, 1, 3, 5, 3, 3, 6, 0, 0,  //
    3, 1, 2, 3, 6, 3, 3, 5, 0, 0,  //
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  //
    3, 7, 4, 3, 7, 3, 3, 4, 3, 3,  //
    3, 6, 5, 3, 3, 3, 3, 3, 3, 3,  //
    3, 5, 6, 3, 3, 3, 3, 3, 3, 3,  //
    3, 4, 7, 3, 4, 3, 3, 7, 3, 3,  //
    3, 9, 8, 3, 3, 3, 3, 3, 3, 3,  //
    3, 8, 9, 3, 3, 3, 3, 3, 3, 3};

const int dbspec_invert[6] = {0, 1, 3, 2, 5, 4};

// Classes 0 and 3 both have sign 0, so the sign alone does not separate a zero from a value that
// is not determined; xdspec_spec is needed too.
const int xdspec_sign[10] = {0, -1, 1, 0, -1, 1, -1, 1, -1, 1};
// The three plain classes fold into code 0. Class 6, for example, splits into sign -1 here above
// and code 3: above a negative number.
const int xdspec_spec[10] = {0, 0, 0, 1, 2, 2, 3, 3, 4, 5};

namespace {

// printf's output of one real is read into a work buffer of this size.
const int kWorkBuffer = 1024;

// The decimal point of the numeric locale the engine has read, else '.'.
char decimalPoint() {
  if (currentLconv && currentLconv->decimal_point && currentLconv->decimal_point[0])
    return currentLconv->decimal_point[0];
  return '.';
}

// True when format holds exactly one conversion and it takes a double
// ("%%" aside), so that a format from a setting can never read arguments
// that were not passed.
bool isOneRealFormat(const char* format) {
  int conversions = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    // The second percent sign is consumed here, so "%.2f%%" still counts as one conversion.
    if (*++p == '%') continue;
    while (*p && std::strchr("-+ #0'", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    // One l changes nothing for a double. An L is refused below, since it would make printf read a
    // long double.
    if (*p == 'l') ++p;
    // The end test is needed because strchr also finds the terminator. A star for width or
    // precision fails here too, as it would take an int argument that nobody passes.
    if (!*p || !std::strchr("fFeEgGaA", *p)) return false;
    ++conversions;
  }
  return conversions == 1;
}

// What a bounded copy of printf's text held.
struct CopiedText {
  // The flags describe the copied part only: a point lying beyond the cut leaves point false, and
  // callers rely on that to notice lost digits.
  int length = 0;
  bool point = false;
  bool exponent = false;
};

// Copies at most n characters of text into buffer and terminates it.
CopiedText copyBounded(char* buffer, int n, const char* text) {
  CopiedText c;
  char dot = decimalPoint();
  while (c.length < n && text[c.length]) {
    char ch = text[c.length];
    if (ch == dot) c.point = true;
    if (ch == 'e' || ch == 'E') c.exponent = true;
    buffer[c.length++] = ch;
  }
  // With n characters copied the terminator lands at index n, hence buffers of n + 1 bytes.
  buffer[c.length] = 0;
  return c;
}

// Removes trailing zeros after the point (the point itself stays).
int trimZeros(char* buffer, int length) {
  while (length > 0 && buffer[length - 1] == '0') buffer[--length] = 0;
  return length;
}

// Prints value with format into work; an output error leaves it empty.
void printReal(char* work, const char* format, double value) {
  // The largest double takes 309 digits before the point, so plain "%f" output fits easily; longer
  // text from a wide format is cut by snprintf.
  if (std::snprintf(work, kWorkBuffer, format, value) < 0) work[0] = 0;
}

bool validSpec(int spec) { return spec >= 0 && spec <= 5; }

// A spec byte as an index into the 6 x 6 tables: a byte that no writer
// makes (an array read from outside may hold anything) counts as ND.
int specIndex(const unsigned char* specs, int i) {
  // No spec bytes means that each element is plain, code 0.
  if (!specs) return 0;
  return validSpec(specs[i]) ? specs[i] : 1;
}

}  // namespace

// ---- number text ----

char* dtoa_fmt(char* buffer, int n, const char* format, double value) {
  if (n < 0) n = 0;
  // A format that fails the check is replaced without a message, so the value is still printed.
  if (!format || !isOneRealFormat(format)) format = "%f";
  char work[kWorkBuffer];
  printReal(work, format, value);
  CopiedText c = copyBounded(buffer, n, work);
  // Trailing zeros of an exponent are significant: trimming would turn "1.000000e+10" into
  // "1.000000e+1".
  if (c.exponent) return buffer;
  // 2.5 is printed as "2.500000" and becomes "2.5"; 3 becomes "3." because trimming stops at the
  // point.
  if (c.point) {
    if (c.length > 0 && buffer[c.length - 1] == '0') trimZeros(buffer, c.length);
    return buffer;
  }
  // Reached when no point was copied, either because the format prints none or because the cut
  // came before it. With n = 5, "123" becomes "123.", while "1234" stays as it is and is reported.
  // Text cut at n characters has length n, so a shortened number never gets a point.
  if (c.length < n - 1) {
    buffer[c.length] = decimalPoint();
    buffer[c.length + 1] = 0;
  } else {
    wrer("[3203] DTOA: double %f doesn't fit into a string of length %d", value, n);
  }
  return buffer;
}

char* dtoa(char* buffer, int n, double value) { return dtoa_fmt(buffer, n, "%f", value); }

char* dntoa(char* buffer, int n, int decimals, double value) {
  if (n < 0) n = 0;
  if (decimals < 0) decimals = 0;
  char format[32];
  std::snprintf(format, sizeof format, "%%.%df", decimals);
  char work[kWorkBuffer];
  printReal(work, format, value);
  CopiedText c = copyBounded(buffer, n, work);
  // Without a point the zeros belong to the whole part, and trimming would turn 1200 into 12. The
  // copied digits stay in the buffer after the message.
  if (!c.point) {
    wrer("[3204] DNTOA: double %f doesn't fit into a string of length %d", value, n);
    return buffer;
  }
  // With two decimals 2.5 goes from "2.50" to "2.5". For 3 the trim leaves "3." and the next step
  // removes the point, unlike dtoa, which keeps it.
  int length = trimZeros(buffer, c.length);
  if (length > 0 && buffer[length - 1] == decimalPoint()) buffer[length - 1] = 0;
  return buffer;
}

char* iitoa(int value, char* buffer, int n) {
  int length = std::sprintf(buffer, "%-d", value);
  // Here n includes the terminator, unlike in dtoa: with n = 5, 1234 passes and 12345 is reported.
  if (length >= n)
    wrer("[3205] ITOA: integer %d doesn't fit into a string of length %d", value, n);
  return buffer;
}

char* liitoa(long value, char* buffer, int n) {
  int length = std::sprintf(buffer, "%-ld", value);
  if (length >= n)
    wrer("[3205] ITOA: long integer %ld doesn't fit into a string of length %d", value, n);
  return buffer;
}

char* dspectoa_c(int spec, char* buffer, int n, const char* format, double value) {
  switch (spec) {
    case DBSPEC_PLAIN:
      return dtoa_fmt(buffer, n, format, value);
    case DBSPEC_ND:
      // The fixed words are written whole or not at all; when n is too small the buffer keeps its
      // old content.
      if (n > 1) std::strcpy(buffer, "ND");
      break;
    case DBSPEC_BELOW:
    case DBSPEC_ABOVE:
      if (n > 0) {
        buffer[0] = spec == DBSPEC_BELOW ? '<' : '>';
        // One character of the limit has gone to the sign. The number is printed with "%f": the
        // caller's format applies to plain values only.
        dtoa(buffer + 1, n - 1, value);
      }
      break;
    case DBSPEC_MINF:
    case DBSPEC_PINF:
      if (n > 3) std::strcpy(buffer, spec == DBSPEC_MINF ? "-INF" : "+INF");
      break;
    default:
      break;
  }
  return buffer;
}

// ---- spec arithmetic ----

int extSpec(int spec, double value) {
  switch (spec) {
    case DBSPEC_PLAIN:
      // Plain values split into zero, negative and positive, since products and quotients depend
      // on the sign.
      return value == 0 ? 0 : value < 0 ? 1 : 2;
    case DBSPEC_BELOW:
      // A bound at 0 joins the class whose sign is certain: all that lies below 0 is negative. In
      // the same way "above 0" falls into class 7, not 6.
      return value <= 0 ? 4 : 5;
    case DBSPEC_ABOVE:
      return value < 0 ? 6 : 7;
    case DBSPEC_MINF:
      return 8;
    case DBSPEC_PINF:
      return 9;
    default:
      return 3;
  }
}

// The result is an extended class, to be split by xdspec_sign and xdspec_spec. For -2 times <-3
// the classes are 1 and 4, and entry 14 of the product table is 7: above a positive number.
int binExtOpSpecReal(int specA, int specB, const int* table, double a, double b) {
  return table[10 * extSpec(specA, a) + extSpec(specB, b)];
}

// ---- spec bytes ----

int dspecOf(const S_VADBAY* array, int i) { return array->spec ? array->spec[i] : 0; }

unsigned char* allocArraySpec(int n, bool scratch) {
  // Null is the normal answer for an empty array, so callers look at the size before they take
  // null for a failure.
  if (n <= 0) return nullptr;
  if (scratch) return static_cast<unsigned char*>(banew0(n));
  return reinterpret_cast<unsigned char*>(NNEW0(char, n));
}

unsigned char* demandArraySpec(S_VADBAY* array, bool scratch) {
  // Bytes already present are kept with their values. New ones are sized by array->size, which
  // must be set before the call.
  if (!array->spec) array->spec = allocArraySpec(array->size, scratch);
  return array->spec;
}

void freeArraySpec(S_VADBAY* array, bool scratch) {
  // Scratch bytes do not come from the heap and must not reach free, so the flag has to match the
  // way the bytes were made. Afterwards the array counts as plain.
  if (!scratch) free(array->spec);
  array->spec = nullptr;
}

// The sizes come from the arguments alone: pay->size is neither read nor changed, so the caller
// keeps it in step.
unsigned char* reallocArraySpec(S_VADBAY* pay, int newSize, int oldSize, bool scratch) {
  if (newSize <= 0) {
    freeArraySpec(pay, scratch);
    return nullptr;
  }
  // An array without bytes is plain at any size and needs none, so this null does not signal a
  // failure.
  if (!pay->spec) return nullptr;
  if (oldSize < 0) oldSize = 0;
  if (scratch) {
    unsigned char* bytes = allocArraySpec(newSize, true);
    if (!bytes) return nullptr;
    // The smaller of the two sizes is copied, so shrinking does not write past the new block. The
    // old block is left to the scratch area.
    std::memcpy(bytes, pay->spec, static_cast<size_t>(oldSize < newSize ? oldSize : newSize));
    pay->spec = bytes;
    return bytes;
  }
  // The NREALLOC worker, called directly so that its message names the
  // bytes as char while the record holds them unsigned.
  void* grown = vkRealloc(pay->spec, 1, newSize, "pay->spec", "char", __FILE__, __LINE__);
  // The record still holds its old pointer here, as it is replaced only after success.
  if (!grown) return nullptr;
  pay->spec = static_cast<unsigned char*>(grown);
  // Added elements start as plain. Growing from 3 to 5 clears bytes 3 and 4.
  if (newSize > oldSize)
    std::memset(pay->spec + oldSize, 0, static_cast<size_t>(newSize - oldSize));
  return pay->spec;
}

unsigned char* insertIntoArraySpec(S_VADBAY* array, int position, int count, int oldSize,
                                   bool scratch) {
  if (!array->spec) return nullptr;
  if (oldSize < 0) oldSize = 0;
  // A position equal to oldSize appends. The limit is tested by subtraction because oldSize +
  // count itself could overflow an int.
  if (count < 0 || position < 0 || position > oldSize || count > INT_MAX - oldSize)
    return nullptr;
  if (count == 0) return array->spec;
  unsigned char* bytes = reallocArraySpec(array, oldSize + count, oldSize, scratch);
  if (!bytes) return nullptr;
  // With 4 old bytes, position 1 and count 2, bytes 1 to 3 move to 3 to 5, and bytes 1 and 2 are
  // then cleared to plain. The ranges can overlap, which memmove allows and memcpy does not.
  std::memmove(bytes + position + count, bytes + position,
               static_cast<size_t>(oldSize - position));
  std::memset(bytes + position, 0, static_cast<size_t>(count));
  return bytes;
}

unsigned char* copyArraySpec(S_VADBAY* array, const unsigned char* source, bool scratch) {
  // A source without bytes is all plain, so the target's old bytes have to go or they would mark
  // the copied values wrongly.
  if (!source) {
    freeArraySpec(array, scratch);
    return nullptr;
  }
  unsigned char* bytes = demandArraySpec(array, scratch);
  // The source must hold at least array->size bytes, and so must bytes the target already had,
  // since those are reused without resizing.
  if (bytes) std::memcpy(bytes, source, static_cast<size_t>(array->size));
  return bytes;
}

void invertSpec(S_VADBAY* array) {
  if (!array->spec) return;
  // The lookup goes through specIndex, so a byte outside 0 to 5 turns into ND instead of reading
  // past the table.
  for (int i = 0; i < array->size; ++i) array->spec[i] = dbspec_invert[specIndex(array->spec, i)];
}

int binExtOpSpec(S_VADBAY* result, bool scratch, const double* a, const unsigned char* specA,
                 const double* b, const unsigned char* specB, const int* table) {
  // Two plain operands leave the result's record untouched, including spec bytes it may already
  // have.
  if (!specA && !specB) return 1;
  unsigned char* out = demandArraySpec(result, scratch);
  // Null is a failure only if the result has elements.
  if (!out) return result->size <= 0;
  // The classes depend on the signs of a[i] and b[i], so this must run before the operands' values
  // are overwritten in place. With the product and quotient tables the stored bytes are extended
  // classes, not spec codes.
  for (int i = 0; i < result->size; ++i)
    out[i] = table[10 * extSpec(specA ? specA[i] : 0, a[i]) + extSpec(specB ? specB[i] : 0, b[i])];
  return 1;
}

int binExtOpSpecI(S_VADBAY* result, bool scratch, const double* a,
                  const unsigned char* specA, const int* b, const unsigned char* specB,
                  const int* table) {
  if (!specA && !specB) return 1;
  unsigned char* out = demandArraySpec(result, scratch);
  if (!out) return result->size <= 0;
  // The integer b[i] is converted to double for its class, which is exact for a 32-bit int.
  for (int i = 0; i < result->size; ++i)
    out[i] = table[10 * extSpec(specA ? specA[i] : 0, a[i]) + extSpec(specB ? specB[i] : 0, b[i])];
  return 1;
}

int binOpSpec(S_VADBAY* result, bool scratch, const unsigned char* specA,
              const unsigned char* specB, const int* table) {
  if (!specA && !specB) return 1;
  unsigned char* out = demandArraySpec(result, scratch);
  if (!out) return result->size <= 0;
  // No values are needed, because sums and differences of bounds do not depend on signs. Below
  // plus above reads entry 6 * 2 + 3 = 15 of the addition table, which is ND.
  for (int i = 0; i < result->size; ++i)
    out[i] = table[6 * specIndex(specA, i) + specIndex(specB, i)];
  return 1;
}

// ---- matrix rows ----

int resizeMatrixRows(S_VAMT* matrix, int rows) {
  if (!matrix || rows < 0) return 0;
  // All cells lie in one block that starts at mt[0], and the other row pointers point into it.
  // Only this pointer and mt itself are ever freed.
  float* oldData = matrix->mt ? matrix->mt[0] : nullptr;
  int cols = matrix->cols > 0 ? matrix->cols : 0;
  // A matrix without columns also ends up without data but still records the new row count.
  if (rows == 0 || cols == 0) {
    free(oldData);
    free(matrix->mt);
    matrix->mt = nullptr;
    matrix->rows = rows;
    return 1;
  }
  // The product is formed in 64 bits: 50000 rows of 50000 columns exceed an int.
  long long cells = static_cast<long long>(rows) * cols;
  float* data = NNEW(float, cells);
  if (!data) return 0;
  float** rowArray = NNEW(float*, rows);
  if (!rowArray) {
    // The matrix has not been touched yet, so a failed allocation leaves it as it was.
    free(data);
    return 0;
  }
  int oldRows = matrix->mt && matrix->rows > 0 ? matrix->rows : 0;
  // Going from 2 to 4 rows of 3 columns keeps 6 cells and clears the other 6; going down to 1 row
  // keeps 3.
  long long kept = static_cast<long long>(oldRows < rows ? oldRows : rows) * cols;
  if (kept > 0) std::memcpy(data, oldData, static_cast<size_t>(kept) * sizeof(float));
  std::memset(data + kept, 0, static_cast<size_t>(cells - kept) * sizeof(float));
  for (int r = 0; r < rows; ++r) rowArray[r] = data + static_cast<long long>(r) * cols;
  // The old block may be freed only now, after its values were copied.
  free(oldData);
  free(matrix->mt);
  matrix->mt = rowArray;
  matrix->rows = rows;
  return 1;
}

// ---- variable records by index ----

namespace {

// Index n of an array of records of type T holding capacity records.
template <class T>
S_VAANY* at(T* store, int capacity, int n) {
  // The bound is the capacity of the store, not the number of records in use, so a non-null result
  // may be an unused record.
  if (!store || n < 0 || n >= capacity) return nullptr;
  // The implicit conversion compiles only for record types derived from S_VAANY.
  return &store[n];
}

}  // namespace

S_VAANY* ty2vaay(int type, int n) {
  if (!sh) return nullptr;
  // Each bound has to match the size of its own store. Point arrays of WD_PARRAY use
  // VK_SCALAR_STORE, whereas integer, real and string arrays use MnArrays.
  switch (type) {
    case WD_INTCONST: case WD_INTEGER: return at(sh->vaii, VK_SCALAR_STORE, n);
    case WD_REALCONST: case WD_REAL: return at(sh->vadb, VK_SCALAR_STORE, n);
    case WD_STRCONST: case WD_STRING: return at(sh->vast, VK_SCALAR_STORE, n);
    case WD_IARRAYCONST: case WD_IARRAY: return at(sh->vaiiay, sh->MnArrays, n);
    case WD_RARRAYCONST: case WD_RARRAY: return at(sh->vadbay, sh->MnArrays, n);
    case WD_SARRAYCONST: case WD_SARRAY: return at(sh->vastay, sh->MnArrays, n);
    case WD_LOGCONST: case WD_LOGICAL: return at(sh->valo, VK_SCALAR_STORE, n);
    case WD_MATRIXCONST: case WD_MATRIX: return at(sh->vamt, VK_SCALAR_STORE, n);
    case WD_SEQCONST: case WD_SEQUENCE: return at(sh->vase, sh->MnSequences, n);
    case WD_ALIGNCONST: case WD_ALIGNMENT: return at(sh->vaal, sh->MnAlignments, n);
    case WD_PROFCONST: case WD_PROFILE: return at(sh->vapf, sh->MnProfiles, n);
    case WD_MAPCONST: case WD_MAP: return at(sh->vamp, sh->MnMaps, n);
    case WD_GROBCONST: case WD_GROB: return at(sh->vagrob, sh->MnGrobs, n);
    case WD_TABLECONST: case WD_TABLE: return at(sh->vatb, sh->MnTables, n);
    case WD_PREFCONST: case WD_PREFERENCE: return at(sh->vapref, VK_SCALAR_STORE, n);
    case WD_ASELCONST: case WD_ASELECTION: return at(sh->vaslat, VK_SELECTION_STORE, n);
    case WD_VSELCONST: case WD_VSELECTION: return at(sh->vaslva, VK_SELECTION_STORE, n);
    case WD_PARRAYCONST: case WD_PARRAY: return at(sh->vaptay, VK_SCALAR_STORE, n);
    default: return nullptr;
  }
}

// The downcast is valid because this word type selects the vaal store; a null result stays null.
S_VAAL* geali(int n) { return static_cast<S_VAAL*>(ty2vaay(WD_ALIGNMENT, n)); }

S_VAMP* gemap(int n) { return static_cast<S_VAMP*>(ty2vaay(WD_MAP, n)); }
