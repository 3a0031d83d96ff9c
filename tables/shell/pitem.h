// Parray items: the item kinds E_PTTY and the plain functions, keyed by
// kind, that make, copy, free, compare and convert one item, with their
// binary and text forms. Kinds whose values belong to later subsystems
// (chemicals, reactions, models, trees, sequences, slides, pair-distance
// sets, comments, graphics objects) go through an owner table that their
// subsystem installs; until it does, their operations report "[2796] not
// supported in this configuration" and give null.
#ifndef VKB_TABLES_SHELL_PITEM_H
#define VKB_TABLES_SHELL_PITEM_H

#include "base/values/kivstring.h"  // for the text forms

enum E_PTTY {
  PT_NONE = 0,
  PT_MOL = 1,
  PT_GENOME = 2,
  PT_MODEL = 3,
  PT_TREE = 4,
  PT_SEQUENCE = 5,
  PT_SLIDE = 6,
  PT_REACTION = 7,
  PT_IMAGE = 8,
  PT_BITVECTOR = 9,
  PT_RVECTOR = 10,
  PT_IVECTOR = 11,
  PT_OBJECT = 12,
  PT_SPARSE_RVECTOR = 13,
  PT_SPARSE_IVECTOR = 14,
  PT_VECTOR = 15,       // argument prototypes only: a parray of any vector kind
  PT_LABEL3D = 16,
  PT_COMMENT = 17,
  PT_SOAP_MESSAGE = 18,
  PT_SOAP_TYPE = 19,
  PT_PAGE = 20,
  PT_GROB = 21,
  PT_SVECTOR = 22,
  PT_DATE = 23,
  PT_COLLECTION = 24,
  PT_VARIANT = 25,
  PT_AUDIO = 26
};

// Option bits of the text forms (the show and write keywords).
enum : unsigned long long {
  PITEM_TEXT_FULL = 0x1000ULL,          // no cut of numeric vectors
  PITEM_TEXT_TABLE = 0x1000000000ULL,   // bit sets padded, groups blank-separated
  PITEM_TEXT_WRITE = 0x40000000000ULL   // numeric vectors bare, "," between
};

// The length pitem_as_bin gives when an item exists but could not be
// written: the caller must not store it as an absent item.
enum : unsigned int { PITEM_BIN_FAILED = 0xFFFFFFFFu };

// The name of a kind in the kind-name table, "" for kinds without one.
const char* pitemKindName(int kind);

// The operations of a kind owned by a later subsystem. Entries may be null
// where the kind has no such operation.
struct S_PITEM_OWNER {
  void* (*makeDefault)();
  void* (*makeCopy)(const void* item);
  void (*release)(void* item);
  int (*compare)(const void* a, const void* b);        // sorts and group-by
  int (*columnCompare)(const void* a, const void* b);  // sort-order checks
  int (*equal)(const void* a, const void* b);
  // An item from a shell value record of word type `type`, or null.
  void* (*fromShellObject)(int type, const void* record);
  // A malloc'd byte form with *length set; null after a failure.
  char* (*asBin)(const void* item, unsigned int* length, int format);
  void* (*fromBin)(const char* bytes, unsigned int length, unsigned int* consumed,
                   const char* version);
  KivString (*toText)(const void* item, unsigned long long options);
};
// Installs (or with null removes) the owner of kind 1, 3-7, 16, 17 or 21;
// 1, or 0 for any other kind.
int pitem_set_owner(int kind, const S_PITEM_OWNER* owner);
// 1 for the kinds whose operations their owner supplies.
int pitem_is_owned_kind(int kind);
// The installed owner of a kind, or null.
const S_PITEM_OWNER* pitem_owner(int kind);

// What the table code needs of the chemistry subsystem, which installs it.
struct S_TABLE_CHEMISTRY {
  // 1 when the text parses as a chemical or a reaction.
  int (*parsesAsSmiles)(const char* text);
  // The chemical's name text (null for none) and its replacement.
  const char* (*name)(const void* chemical);
  void (*setName)(void* chemical, const char* text);
  // The bit mask of atom-label features named by text; 1, or 0 when the
  // text is not a feature text.
  int (*labelFeatures)(const char* text, unsigned int* mask);
  // A new chemical: a copy without hydrogens, normalised by the rules that
  // joins compare with.
  void* (*joinKey)(const void* chemical);
};
void setTableChemistry(const S_TABLE_CHEMISTRY* chemistry);
// The installed chemistry, or null.
const S_TABLE_CHEMISTRY* tableChemistry();

// ---- item life and comparison (tables/shell/pitem.cpp)
void* pitem_make_default(int kind);
void* pitem_make_copy(int kind, const void* item);
// An item whose holder lets it go, turned into what its copy would be:
// the item itself, or null when its kind has no such hand-over or others
// share it (the caller copies it then). A kind's owner installs the
// hand-over (null removes it).
void* pitem_take(int kind, void* item);
void pitem_set_taker(int kind, void* (*take)(void* item));
void pitem_free(int kind, void* item);
int pitem_compare(int kind, const void* a, const void* b);
int pitem_equal(int kind, const void* a, const void* b);
// The element comparison of a parray column: chemicals by atom count, then
// unique SMILES; dates and variants as pitem_compare; the rest equal.
int pitem_column_compare(int kind, const void* a, const void* b);
// Kind 10 from a real array (word type 14), kind 11 from an integer array
// (12), kind 5 from a sequence (22), kind 21 from a graphics object (30,
// 31); null for any other pair.
void* pitem_from_shell_object(int kind, int type, const void* record);
int parray_is_vector_type(int kind);

// ---- byte form (tables/shell/pitembin.cpp)
// A new malloc'd byte form of the item with its length in *length (null
// for a null length pointer). Null with length 0 for an absent item or a
// kind without byte form; null with PITEM_BIN_FAILED when the item exists
// and its bytes could not be made.
char* pitem_as_bin(int kind, const void* item, unsigned int* length, int format);
// A new item read from the bytes, with the bytes used in *consumed (when
// given); null when they do not hold one.
void* pitem_from_bin(int kind, const char* bytes, unsigned int length, unsigned int* consumed,
                     const char* version);

// ---- text form (tables/shell/pitemtext.cpp)
// The item's text; the null string for a null item or a kind without text.
KivString pitemToString(int kind, const void* item, unsigned long long options);
// The same text in a malloc'd string the caller frees; "" for none.
char* pitem_as_string(int kind, const void* item, unsigned long long options);

#endif
