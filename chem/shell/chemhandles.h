// The C-callable family over chemical and reaction handles that the
// engine's procedural code uses (built-in functions, operators, sort, the
// parray items of tables, the show and project writers): making, copying
// and releasing, names, counts and simple descriptors, SMILES, SMARTS,
// Molfile, SD and binary packets, equality and order, stereo marks,
// splitting, fingerprints and substructure matching.
//
// A chemical handle is a ChemicalData pointer (null: no chemical) whose
// plain reference count the handle functions keep: a handle returned here
// carries one reference for the caller, dropped with free_chemical. A
// reaction handle is a heap Reaction released with free_reaction. Text
// results are malloc'd C strings the caller frees (a copy of "" when the
// writer gave nothing), or engine copies (bstrdup) where a flag asks;
// name and unique-SMILES getters point into the record. Null handles give
// the neutral result: 0, null or "".
#ifndef VKB_CHEM_SHELL_CHEMHANDLES_H
#define VKB_CHEM_SHELL_CHEMHANDLES_H

class ChemicalData;
class Reaction;
class KivBitSet;
class KivString;
class Chemical;
struct S_VAPTAY;
struct S_VAIIAY;

// ---- making, copying, releasing
ChemicalData* chemical();
// A deep copy (count 1); a null handle gives a new empty record.
ChemicalData* make_chemical_copy(const ChemicalData* c, int unused);
// Drops one reference; the record goes when the count was 1 or less.
void free_chemical(ChemicalData* c);
Reaction* reaction();
// A new record sharing both lists of r (a new empty one for null).
Reaction* make_reaction_copy(const Reaction* r);
void free_reaction(Reaction* r);

// ---- names and counts
const char* chemical_name(const ChemicalData* c);
const char* chemical_get_name_const(const ChemicalData* c);
void chemical_set_name(ChemicalData* c, const char* text);
int chemical_nof_atom(const ChemicalData* c);
// Connected fragments; 1 for a null handle.
int chemical_nof_mol(ChemicalData* c);
int chemical_nof_ring(const ChemicalData* c);
// Smallest and largest perceived ring; 0 without rings.
int chemical_minRing_size(const ChemicalData* c);
int chemical_maxRing_size(const ChemicalData* c);
int chemical_maxFusedRing_size(ChemicalData* c);
int chemical_nof_apo(const ChemicalData* c);
// Atoms whose chirality mark (1 S, 2 R, 3 both bits) equals kind; kind -1
// counts every marked atom.
int chemical_nof_chiral(const ChemicalData* c, int kind);
int chemical_nof_hbd(const ChemicalData* c);
int chemical_nof_hba(const ChemicalData* c);
int chemical_nof_rotb(const ChemicalData* c);
// Explicit charges (whole units, truncated) plus valence excess of the
// atoms without one (negative for boron).
int chemical_charge(const ChemicalData* c);
// Average mass when average is non-zero, else monoisotopic.
double chemical_mass(const ChemicalData* c, int average);

// ---- reading text; err (may be null) gets at most n - 1 bytes and a NUL
ChemicalData* chemical_from_smiles(const char* text, char* err, int n);
ChemicalData* chemical_from_smarts(const char* text, char* err, int n);
// One Molfile or SD record; null for a null text, an empty record for
// text that gives no structure.
ChemicalData* chemical_from_molfile(const char* text);
Reaction* reaction_from_smiles(const char* text, char* err, int n);
// One RXN record of length bytes, or null.
Reaction* reaction_from_molfile(const char* buffer, int length);
// 1 when a ">" not preceded by "-" stands at the second character or later.
int is_reaction_smiles(const char* text);

// ---- writing text
char* chemical_as_smiles(ChemicalData* c, bool unique, bool topology);
// The cached unique SMILES with and without stereo ("" when none).
const char* chemical_get_usmiles(ChemicalData* c);
const char* chemical_get_usmiles_ns(ChemicalData* c);
// Molfile text; bit 0x40 of options writes the short atom and bond lines.
char* chemical_as_molfile(ChemicalData* c, int unused, int options);
// Every record as Molfile text followed by a line "$$$$".
char* chemical_as_sdf(ChemicalData* const* list, int n);
char* chemical_get_formula(ChemicalData* c, bool engineAllocation);
char* reaction_as_smiles(const Reaction* r, bool unique);
char* reaction_as_molfile(const Reaction* r, int unused);

// ---- binary packets
// A malloc'd packet with its length; null and 0 for a null handle, null
// when the chemical is beyond what a packet holds.
char* chemical_as_bin(ChemicalData* c, int* length);
// The chemical of a packet of length bytes; status (may be null) gets the
// bytes used (0: unreadable, and no chemical). A version text that sorts
// before "3.5-1j" reads the packet of those older writers.
ChemicalData* chemical_from_bin(const char* bytes, int length, int* status, const char* version);
char* reaction_as_bin(const Reaction* r, int* length);
// Null for length 0; else a reaction, even when reading failed (status 0).
Reaction* reaction_from_bin(const char* bytes, int length, int* status);

// ---- comparison and order
int chemical_eq(ChemicalData* a, ChemicalData* b);
// Atom counts first, then the unique SMILES bytes.
int chemical_compare(ChemicalData* a, ChemicalData* b);
// The unique SMILES bytes of *a and *b; the second is a qsort comparator
// over arrays of handles.
int chemical_cmp_usmiles(ChemicalData* const* a, ChemicalData* const* b);
int chemref_cmp_usmiles(const void* a, const void* b);
// Reactions never compare equal: 0.
int reaction_eq(const Reaction* a, const Reaction* b);

// ---- stereo, splitting, fingerprints, matching
// Chirality marks from coordinates and wedges; the number of centres.
int chemical_set_chirality(ChemicalData* c);
// Clears (clear) or assigns the marks of the listed rows (1-based; others
// skipped) of a chemical parray, or of every element without a list; the
// count (0 when clearing everything) to count (may be null). Always 1.
int chemical_set_chiral(S_VAPTAY* chemicals, bool clear, const S_VAIIAY* rows, int* count);
// The fragments (enantiomers) as a malloc'd array of handles, each with a
// reference of its own; their number. A null handle gives one null.
int chemical_split_mol(ChemicalData* c, ChemicalData*** out);
int chemical_split_chiral(ChemicalData* c, ChemicalData*** out);
// The 1536-bit path fingerprint of depth 6, by the similarity or the
// substructure codes; an empty 1536-bit set for null.
KivBitSet chemical_fp(ChemicalData* c, bool similarity);
// Empties the cached fingerprints of a chemical parray.
void clear_fp(S_VAPTAY* chemicals);
// The substructure search of pattern in target (the pattern copied, its
// explicit hydrogens made implicit): 0 without a match, the number of
// matches with countAll, else 1. mark leaves the hit bit 2 on the
// target's matched atoms and bonds; options are the match flags.
int chemical_match(ChemicalData* target, ChemicalData* pattern, bool countAll, bool mark, int options);

// ---- items of shell parrays and the table chemistry
// Installs the owners of chemical (kind 1) and reaction (kind 7) items and
// the chemistry that tables ask; start-up calls it, readers may again.
void installChemicalItems();
void installReactionItems();

// ---- shell-wide values
// Names of special per-atom properties: scaffold cut points and their
// direction, optional pharmacophore points, tree order, ring closures.
extern const KivString _CUTPOINT_;
extern const KivString _CUTDIR_;
extern const KivString _PH4OPTIONAL_;
extern const KivString TreeOrderFieldName;
extern const KivString RingClosureFieldName;
// The chemical handed to the chemical editor window, and the texts of the
// table search window; empty until the window command sets them.
extern Chemical chemicalToEdit;
extern KivString columnNameToFilter;
extern KivString tableSearchString;

#endif
