// Collections and variant arrays: parrays whose items are KivVariantMap
// (kind 24, one item) or KivVariant values (kind 25); their indexing,
// element assignment and deletion, joining, conversion of command words
// into variants and the system collection HTTP.cookies.
#ifndef VKB_ENGINE_SHELL_INTERP_COLLECTIONS_H
#define VKB_ENGINE_SHELL_INTERP_COLLECTIONS_H

struct S_CMWD;
struct S_VAPTAY;
struct S_VASTAY;
struct S_VAIIAY;
class KivVariant;
class KivVariantMap;

#include "tables/shell/pitem.h"  // for the item kinds PT_COLLECTION, PT_VARIANT

// Creates the system collection HTTP.cookies. Returns 1, or 0 after an
// error was reported.
int initCollections();

// Entries of a collection's map; 0 for any other parray.
int collectionNof(const S_VAPTAY* p);

// The value of a command word as a variant (Null when it has none).
KivVariant wd2variant(const S_CMWD* word);

// Converts the word's value to word type `type` (parray item kind
// `itemKind` for parrays); 1 with the word holding the converted value,
// 0 without a message when it cannot be converted.
int convertValueTo(S_CMWD* word, int type, int itemKind = 0);

// Three-way comparison of the two values; null stands for the null value.
int variant_compare(const KivVariant* a, const KivVariant* b);
// 1 when the variant matches the word's value; 0 otherwise or for null.
int variantMatch(const KivVariant* v, const S_CMWD* word);

// The entries of `map` whose keys are listed in `keys`.
KivVariantMap mapSubset(const KivVariantMap& map, const S_VASTAY* keys);

// a with every entry of b merged in (b's values replace a's); null unless
// both are collections.
S_VAPTAY* collectionContact(S_VAPTAY* a, const S_VAPTAY* b);
// p joined with the word's value (see the operator "//"); null on failure.
S_VAPTAY* arrayContact(S_VAPTAY* p, const S_CMWD* word);

// Reads p[index...]: `first` is the first index word; sets *type to the
// result's word type and *close to the closing "]". A temporary record, or
// null after an error (or without a message for an unsupported base).
void* collectionIndex(S_VAPTAY* p, S_CMWD* first, int* type, S_CMWD** close);

// Applies operation op (0 "=", 1 "+=", 2 "-=", 3 "*=", 4 "/=", 5 "//=",
// -1 delete) to the element of p that the index words from `first` name.
// 1 on success, 0 on failure.
int collectionAssign(int op, S_VAPTAY* p, S_CMWD* first, S_CMWD* value);
// Deletes the element named by p's pending index; 0 when it has none.
int dtCollectionIndex(S_VAPTAY* p);
// Removes `key`, or every key of `keys`, from the collection. 1, or 0 for
// a constant collection.
int deleteCollectionIndex(S_VAPTAY* p, const char* key, const S_VASTAY* keys);
// Deletes the elements at `indices` (or the single `index`) of the array
// record of word type `type`; 0 after an error.
int deleteArrayIndex(int type, void* array, int index, const S_VAIIAY* indices);

#endif
