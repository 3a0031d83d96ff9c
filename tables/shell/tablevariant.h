// The bridge between shell values and variants: the four mappings between
// word types, parray item kinds and variant types, whole values as
// variants, and (as members of VekTable, tables/shell/vektable.h) table
// cells read and written as variants and as texts.
#ifndef VKB_TABLES_SHELL_TABLEVARIANT_H
#define VKB_TABLES_SHELL_TABLEVARIANT_H

class Chemical;
class KivVariant;
class KivAbstractVector;
template <class T> class URefPointer;
struct S_VAANY;
struct S_VAPTAY;
struct S_CMWD;

// Mapping A: the variant type of a whole shell value of a constant word
// type (a parray by its item kind); Null (0) for every other code.
int itemVariantType(int type, int itemKind);
// Mapping B: the word type of the shell value that holds a variant type;
// 42 (none) where no shell value does. *itemKind is written only for the
// parray rows that name a kind.
int variantVekType(int variantType, int* itemKind = nullptr);
// The chemical of a cell of a chemical parray (a ChemicalData record, may
// be null) as a handle with a reference of its own: the parray keeps its one.
Chemical cellChemical(void* item);
// A shell value of a constant word type as a variant: Int, Real with its
// qualifier, String, IVector, RVector (qualifiers dropped), SVector,
// Logical, RMatrix, a parray of variants as a Collection, other parrays as
// a Vector over their items. Null for a null record and other types.
KivVariant item2variant(int type, const S_VAANY* record);
// As item2variant, but integer, real and string arrays and parrays of
// chemicals as Collections of their elements.
KivVariant var2variant(int type, const S_VAANY* record);
// Stores v into a record of a constant word type, new storage and texts in
// the result buffer (inBuffer) or on the heap. False for a null record,
// other types, a size that differs from existing matrix or parray storage,
// and allocation failures (reported).
bool copyVariant2Item(const KivVariant& v, int type, S_VAANY* record, bool inBuffer);
// The word's value becomes a scratch record holding v, of the word type of
// mapping B; false when no shell value holds v.
bool copyVariant2Item(const KivVariant& v, S_CMWD* word);
// A scratch parray of kind with p's count of null items (the caller fills
// them), sharing p's element names; null unless both kinds are vector kinds
// and inBuffer is true.
S_VAPTAY* createVectorParray(const S_VAPTAY* p, int kind, bool inBuffer);
// The items of p as an abstract vector of their element variant type; null
// for kinds without one.
URefPointer<KivAbstractVector> parrayAsAVector(const S_VAPTAY* p);

// 1 when format holds exactly one printf conversion whose letter is one of
// letters (flags, width and precision allowed, "%%" ignored, no "*" and no
// "%n"); user formats are used only then.
int isSingleConversionFormat(const char* format, const char* letters);

// A heap copy of a cell text (a scratch copy with inBuffer); an allocation
// failure names module. Null when memory ran out.
char* cellTextCopy(const char* text, bool inBuffer, const char* module);
// Releases a string cell: heap texts are freed, scratch ones and the shell's
// shared empty text stay.
void releaseCellText(char* text);

#endif
