// The bridge between shell values and variants: the four mappings between
// word types, parray item kinds and variant types, whole values as
// variants, and (as members of VekTable, engine/shell/vektable.h) table
// cells read and written as variants and as texts.
#ifndef VKB_ENGINE_SHELL_TABLEVARIANT_H
#define VKB_ENGINE_SHELL_TABLEVARIANT_H

class KivVariant;
struct S_VAANY;

// Mapping A: the variant type of a whole shell value of a constant word
// type (a parray by its item kind); Null (0) for every other code.
int itemVariantType(int type, int itemKind);
// Mapping B: the word type of the shell value that holds a variant type;
// 42 (none) where no shell value does. *itemKind is written only for the
// parray rows that name a kind.
int variantVekType(int variantType, int* itemKind = nullptr);
// A shell value of a constant word type as a variant: Int, Real with its
// qualifier, String, IVector, RVector (qualifiers dropped), SVector,
// Logical, RMatrix, a parray of variants as a Collection, other parrays as
// a Vector over their items. Null for a null record and other types.
KivVariant item2variant(int type, const S_VAANY* record);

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
