// Temporary values: nameless variable records for intermediate results,
// created in the per-command scratch area so that they vanish when the
// command ends; temporary parrays live on the heap in a shell list that the
// command loop frees after the command.
#ifndef VKB_ENGINE_SHELL_INTERP_TEMPVALS_H
#define VKB_ENGINE_SHELL_INTERP_TEMPVALS_H

struct S_VAII;
struct S_VADB;
struct S_VALO;
struct S_VAST;
struct S_VAIIAY;
struct S_VADBAY;
struct S_VASTAY;
struct S_VAMT;
struct S_VASLAT;
struct S_VASLVA;
struct S_VAGROB;
struct S_VATB;
struct S_VAMP;
struct S_VAPF;
struct S_VASE;
struct S_VAAL;
struct S_VAPREF;
struct S_VAPTAY;

// Capacity of the shell's list of temporary parrays.
enum { VK_MAX_TMP_PARRAYS = 100 };

// Scalars: zero-filled records (empty name, flags 0). mkbfnd marks the
// real as not defined. Null when the scratch area failed.
S_VAII* mkbfii();
S_VADB* mkbfdb();
S_VADB* mkbfnd();
S_VALO* mkbflo();

// A string record with an empty name, flags 0 and an empty text with room
// for n characters; n negative gives a null text. Null when the scratch
// area failed.
S_VAST* mkbfst(int n);

// Arrays of n zero elements; n == -1 gives a virtual array (count 0, no
// data). Null for n < -1 or a failed allocation. mkbfdbay1 also copies the
// element marks of `source`; mkbfstay always has room for one pointer.
S_VAIIAY* mkbfiiay(int n);
S_VADBAY* mkbfdbay(int n);
S_VADBAY* mkbfdbay1(int n, int ignored, const S_VADBAY* source);
S_VASTAY* mkbfstay(int n);
// As mkbfdbay1 with the elements left unset, for callers that write every
// one of them (large results need not be cleared first).
S_VADBAY* mkbfdbayUnset(int n, const S_VADBAY* source);

// A rows x columns matrix of 4-byte reals; with a size not positive the
// empty record. Null when the matrix could not be had.
S_VAMT* mkbfmt(int rows, int columns);

// Selection records naming the slot that holds the selection.
S_VASLAT* mkbfslat(int slot);
S_VASLVA* mkbfslva(int slot);

S_VAGROB* mkbfgrob();   // colour indices 6, 5, 5, 6
S_VATB* mkbftb();       // table flag word 0x800000

// A map of `bytes` bytes: 1024 header bytes, then the grid. Null for a
// negative size or a failed allocation.
S_VAMP* mkbfmp(long long bytes, int mode);
// A profile of n positions of 29 reals; null for n < 0 or failure.
S_VAPF* mkbfpf(int n);
// A sequence of n residues (blank-free empty text of n characters).
S_VASE* mkbfse(int n);
// An alignment of n sequences with its n x n matrix and format 8.
S_VAAL* mkbfal(int n);
// A preference of nItems words (at most PREF_MAX_ITEMS) with `current`;
// null for a negative count, and "[3246] ..." for too many items.
S_VAPREF* mkbfpref(int nItems, int current, int ignored);

// A heap parray of n null items of kind itemKind (-1: no item array),
// entered in the shell's list of temporary parrays. Null for n < -1, a
// failed allocation, or a full list (reported).
S_VAPTAY* mkbfptay(int n, int itemKind);

// Frees the temporary parrays registered after the first `position` (the
// collection and variant-array items with them) and shortens the list.
// Returns 1.
int freeTmpParrays(int position);
// 1 when `record` is one of the shell's temporary parrays.
int ictmppt(const void* record);

#endif
