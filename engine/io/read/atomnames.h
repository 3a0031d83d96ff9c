// Atom names and atom codes of read structures: list membership of a name,
// the atom code of a name or of a SYBYL type, the number of an atom-code
// name, the SYBYL type of an atom, fractional to Cartesian coordinates, and
// the normalisation of names read from files into the engine's convention
// (lower case for one-letter elements, a capital first letter for
// two-letter ones).
#ifndef VKB_ENGINE_IO_READ_ATOMNAMES_H
#define VKB_ENGINE_IO_READ_ATOMNAMES_H

struct S_AT_;
struct S_ATCD_;

// Set while the PDB reader reads with its fix option: names whose second
// letter is c, n, o, s, p or h stay one-letter elements.
extern int vxFix;

// 1 when word equals one item of list (items separated by "," or "/");
// an empty list gives 0, an empty word matches an empty item.
int inList(const char* list, const char* word);
// The first atom code whose name starts with name's first character and
// whose second character is absent or equals name's; null when none.
S_ATCD_* isatcd(const char* name);
// The atom code sharing the longest beginning with name (the first in
// table order on ties); record 0 when none shares the first character;
// null only for an empty table.
S_ATCD_* pdb_atcd(const char* name);
// The atom code of an atom whose element is known (atomic number): among
// the codes of that element that stand for one atom (united atoms left
// out), the one sharing the longest beginning with name, the first in
// table order on ties; null when the element has no such code.
S_ATCD_* pdb_atcdElement(const char* name, int element);
// Held by a reader for the length of one read, which leaves the atom-code
// table as it is: within the scope the lookups above use an index of the
// table, checked against the table once (and made again when the table
// changed since the last read); outside one they scan it. Scopes nest.
struct AtomCodeReadScope {
  AtomCodeReadScope();
  ~AtomCodeReadScope();
  AtomCodeReadScope(const AtomCodeReadScope&) = delete;
  AtomCodeReadScope& operator=(const AtomCodeReadScope&) = delete;
};
// 1-based position of name among the distinct atom-code names, or -1.
int fnatcd(const char* name);
// The atom code of a SYBYL type as the MOL2 reader prepares it; record 0
// for an unknown type; null when the MMFF type has no code (reported).
S_ATCD_* mol2_atcd(const char* type);
// The SYBYL type name of the atom's MMFF type; null above 99.
const char* mmff2sybyl(const S_AT_* atom);
// Cartesian coordinates of fractional ones through the upper triangle of
// the row-stored 3x3 cell matrix.
void dbgrco(const double* cell, const double* fractional, double* cartesian);
// Normalises one atom name in place (mode 0: the PDB reader's, with its
// renaming warnings; element: the PDB element field in lower case, or
// null; a field naming a one-letter element keeps the name in the
// one-letter form, so "1hg" with "h" is the hydrogen "hg1", not the
// mercury "Hg1"); the normalised name, in the buffer or one character further. A
// null name resets the shell's renaming counter (returns ""), an empty
// name reports it ([394]).
char* atna2vk(char* name, int mode, const char* element);

#endif
