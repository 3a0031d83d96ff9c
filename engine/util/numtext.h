// Number text in the engine's own look (a real always shows its point and
// no trailing zeros: "3.", "2.5") written into bounded buffers; the spec
// bytes (E_DBSPEC codes, base/values/extreal.h) beside the elements of real arrays
// with the tables of their arithmetic; variable records by store index.
#ifndef VKB_ENGINE_UTIL_NUMTEXT_H
#define VKB_ENGINE_UTIL_NUMTEXT_H

struct S_VAANY;
struct S_VADBAY;
struct S_VAMT;
struct S_VAAL;
struct S_VAMP;

// ---- number text; buffers hold n + 1 bytes (iitoa 12, liitoa 21) ----

// value printed with format (one real conversion), cut after n characters,
// trailing zeros removed after a point, a point appended to a whole number;
// "[3203]" when the point does not fit. Returns buffer.
char* dtoa_fmt(char* buffer, int n, const char* format, double value);
// dtoa_fmt with "%f".
char* dtoa(char* buffer, int n, double value);
// decimals digits after the point, cut after n characters, then trailing
// zeros and a bare point removed; "[3204]" when no point was copied.
char* dntoa(char* buffer, int n, int decimals, double value);
// "%-d" / "%-ld"; "[3205]" when the text has n or more characters.
char* iitoa(int value, char* buffer, int n);
char* liitoa(long value, char* buffer, int n);
// The text of a value with its spec code: the number, "ND", "<" or ">"
// and the number, "-INF", "+INF"; an unknown code leaves buffer unchanged.
char* dspectoa_c(int spec, char* buffer, int n, const char* format, double value);

// ---- spec arithmetic: row = left operand, column = right operand ----

// Spec codes in and out: table[6 * left + right].
extern const int dbspec_binop_add[36];
extern const int dbspec_binop_subtract[36];
// Extended classes (a spec with the sign of its value, 0-9) in and out:
// table[10 * left + right].
extern const int xdspec_binop_mul[100];
extern const int xdspec_binop_div[100];
// Negation of a spec code.
extern const int dbspec_invert[6];
// Sign (-1, 0, 1) and spec code of each extended class.
extern const int xdspec_sign[10];
extern const int xdspec_spec[10];

// The extended class of a spec code and its value; an unknown code is
// class 3 (not determined).
int extSpec(int spec, double value);
int binExtOpSpecReal(int specA, int specB, const int* table, double a, double b);

// ---- spec bytes of a real array (null: every element plain) ----
// scratch selects the command's scratch area instead of the heap.

int dspecOf(const S_VADBAY* array, int i);
unsigned char* allocArraySpec(int n, bool scratch);
unsigned char* demandArraySpec(S_VADBAY* array, bool scratch);
void freeArraySpec(S_VADBAY* array, bool scratch);
unsigned char* reallocArraySpec(S_VADBAY* array, int newSize, int oldSize, bool scratch);
unsigned char* insertIntoArraySpec(S_VADBAY* array, int position, int count, int oldSize,
                                   bool scratch);
unsigned char* copyArraySpec(S_VADBAY* array, const unsigned char* source, bool scratch);
void invertSpec(S_VADBAY* array);
// result spec i = table[10 * class(a[i]) + class(b[i])] over result->size
// elements, when at least one operand has spec bytes. Returns 0 only when
// the result's spec bytes could not be made (already reported).
int binExtOpSpec(S_VADBAY* result, bool scratch, const double* a, const unsigned char* specA,
                 const double* b, const unsigned char* specB, const int* table);
int binExtOpSpecI(S_VADBAY* result, bool scratch, const double* a,
                  const unsigned char* specA, const int* b, const unsigned char* specB,
                  const int* table);
// result spec i = table[6 * specA[i] + specB[i]], when either has spec bytes.
int binOpSpec(S_VADBAY* result, bool scratch, const unsigned char* specA,
              const unsigned char* specB, const int* table);

// Sets the row count of a float matrix, keeping its values and zeroing new
// rows; 0 rows frees the data. Returns 1, or 0 for a null record or a
// failed allocation.
int resizeMatrixRows(S_VAMT* matrix, int rows);

// ---- variable records by store index ----

// The n-th record of the store of a word type (constant or variable code
// of a kind); null for other codes or an index outside the store.
S_VAANY* ty2vaay(int type, int n);
S_VAAL* geali(int n);
S_VAMP* gemap(int n);

#endif
