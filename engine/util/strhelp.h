// The engine's bounded, in-place text helpers on NUL-terminated 8-bit texts:
// quoted-literal copies, case changes, prefix/suffix tests, trimming and
// padding, fixed-width copies, small edits, byte values, counts in arrays,
// and the home directory with library file names resolved against it.
#ifndef VKB_ENGINE_UTIL_STRHELP_H
#define VKB_ENGINE_UTIL_STRHELP_H

// True for the ASCII digits, whatever the locale.
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Copies source into out decoding C escapes while the source position is
// below source + n - 1; an escape begun below the limit is taken whole, so
// out needs n bytes. Returns the bytes written (out is NUL-terminated).
int vkstrncpy(char* out, const char* source, int n);
// The same, knowing only the doubled single quote (written once).
int s_vkstrncpy(char* out, const char* source, int n);

char* sttoup(char* text);  // upper-cases in place (ASCII letters only)
char* sttolw(char* text);  // lower-cases in place
void bftolw();             // lower-cases the shell's input buffer
int stfs(const char* text, const char* prefix);  // 1: text starts with prefix
int sten(const char* text, const char* suffix);  // 1: text ends with suffix
// 1 when name ends with extension ignoring case; an empty one gives 1.
int isFileExt(const char* name, const char* extension);
int stxs(const char* text);  // 1 for a non-empty text

char* stzctl(char* text);  // drops trailing blanks, tabs, CR and LF
char* stlfof(char* text);  // drops leading white space
char* strmcr(char* text);  // cuts at the first newline after the first byte
// n characters of the static blanks buffer (see the .cpp for 253..255).
const char* spaces(int n);
char* adbk(char* buffer, int n);  // pads with blanks to n characters

// Positions from..to (1-based, inclusive) of text into out; returns out.
char* cpstfr(char* out, const char* text, int from, int to);
// text cut or padded to n characters in one of two alternating static
// slots; null (after an error) for n above 126.
const char* stfxle(const char* text, int n);
// The first n (at most 127) characters; a cut text ends in two full stops.
const char* stfxle2(const char* text, int n);
// Appends a blank and text when it fits the capacity; returns buffer.
char* txt_append(char* buffer, const char* text, int capacity);
// Removes the first occurrence of piece in place: 1 when found.
int txt_fnzc(char* text, const char* piece);
// Replaces the first occurrence of piece by replacement in place; work
// holds the tail meanwhile (it must hold the text). A result that would not
// fit capacity bytes with its NUL is refused: text stays as it is.
char* sbst(char* text, const char* piece, const char* replacement, char* work,
           int capacity);

int hex2bin(char high, char low);  // byte of two hexadecimal digits
// Index of text in a list ended by an empty text, or -1.
int ixstar(const char* text, const char* const* list);
// How many of n elements of width 1, 2, 4 or 8 bytes equal *value.
int n_occur(const void* array, int width, int n, const void* value);

// Stores text (when not null) as the home directory; returns it.
const char* getvekhome(const char* text);
// name joined to the directory in s_vekhome unless it holds a separator;
// the empty text when the joined path does not fit 1023 characters.
const char* s_lib1(const char* name);
const char* s_lib();  // s_lib1 of the string setting s_lib

#endif
