// The matrix SMILES reader of the older chemistry layer: a syntax scan with
// an atom count and a 30-bit screening key (maskSmiles), a full parse into
// element numbers and connectivity and bond-type matrices (bondSmiles), and
// the single-atom token readers of the parse and of the object builder.
// Errors are printed with the text and a caret line under the fault.
#ifndef VKB_ENGINE_OBJECTS_BUILD_SMILESMATRIX_H
#define VKB_ENGINE_OBJECTS_BUILD_SMILESMATRIX_H

#include <cstdint>

// One record per character of the text (record 0 stands before the first).
struct S_SMILES_ATOM {
  int serial;   // 1-based atom serial, 0 when no atom starts here
  int depth;    // parenthesis depth at this character
  int charge;
  int hydrogens;  // -1 no "H", -1-n "Hn" while reading; then the count n
  int later;    // later chain atoms bonded to this one
  int element;  // element number; 0 "*", -1 the any-atom "A"
};

// An atom token as the object builder reads it.
struct S_SMILES_TYPE {
  int charge;
  int valence;   // 6 C, 4 N and P, 2 O and S, 0 others; the hydrogen code
                 // of a bracket atom
  int aromatic;  // 1 for c, n, p, o and s
};

// Largest atom count of a parse into the shell's scratch space: the two
// matrices take 2 n^2 bytes.
enum { SMILES_MATRIX_MAX = 4000 };

// The any-atom "A" in the element array of bondSmiles.
enum { SMILES_ANY_ATOM = 255 };

// Checks the token syntax of text: 1 with the atom count (atom tokens plus
// the explicit hydrogens of bracket atoms) and the screening key, or 0
// after the error was printed.
int maskSmiles(const char* text, int* count, uint32_t* key);

// Parses text into *n atoms: elements[i] the element of atom i (explicit
// hydrogens follow their atom), matrices the n x n connectivity matrix
// then the n x n bond-type matrix (0 unspecified, 1-3, 4 aromatic). With
// *n > 0 on entry the buffers are the caller's, of capacity *n; with 0 the
// parse takes them from the shell's scratch space, returns them and prints
// the matrices. 1, or 0 after the error was printed.
int bondSmiles(const char* text, int* n, unsigned char** elements, unsigned char** matrices);

// The atom token at text + pos for bondSmiles and for the object builder;
// width gets the symbol's length (2 for Br, Cl and two-letter bracket
// symbols). Inside brackets the token is read up to its "]". 1, or 0 after
// the error was printed.
int fnsmtytr(const char* text, int pos, S_SMILES_ATOM* atom, int* width, int bracket);
int fnsmty(const char* text, int pos, S_SMILES_TYPE* atom, int* width, int bracket);

#endif
