// The chemical search of tables and files (find table): rows whose
// chemical holds a substructure, is the same structure, is similar to a
// reference or matches a 2D pharmacophore, under a row condition and
// exclusion patterns, copied into a result table, marked in the source or
// counted; and the reader of pattern arguments that it shares with the
// chemical database search.
#ifndef VKB_CHEM_SHELL_FINDTABLE_H
#define VKB_CHEM_SHELL_FINDTABLE_H

#include <cstdint>

class KivStringVector;

// The pattern texts of the command word word (the empty word 322: the next
// unnamed argument; another word: its option word=value): a string, a
// string array, a chemical parray. *smiles tells whether they read as
// SMILES. hydrogens turns explicit hydrogens of "[H]" patterns into
// counts; asDrawn fixes every atom's drawn degree. Option bit 35 writes
// coordinates; bits 10 or 45 give Molfile texts instead of SMILES.
KivStringVector getPatternArg(bool* smiles, uint64_t options, int word, bool hydrogens, bool asDrawn);

// find table {<T_table>|filename=<s_file>} ...: file names the source file
// (null or empty: the filename= option). 1, or 0 after the message.
int vkFindTable(const char* file);

#endif
