// Registry of the value types that KivVariant holds but base does not know:
// chemicals, reactions, sequences and molecular objects. Each upper layer
// registers one table of plain functions for its type code from a static
// initializer; base reaches these types only through the tables.
#ifndef VKB_BASE_VALUES_KIVFOREIGN_H
#define VKB_BASE_VALUES_KIVFOREIGN_H

class KivString;
class KivVariant;
class OBinStream;
class IBinStream;
class KivAbstractVector;

// Which reader fromText runs; each table accepts the kinds of its type and
// returns false for the others.
enum KivForeignTextKind {
  ForeignSmarts = 0,        // Chemical: SMILES or SMARTS text
  ForeignMolfile = 1,       // Chemical: Molfile text
  ForeignChemPacket = 2,    // Chemical: binary packet held in a text (first byte 1 to 8)
  ForeignRxn = 3,           // Reaction: one RXN record
  ForeignReactionSmiles = 4,// Reaction: reaction SMILES "A>B>C" or "A>>B"
  ForeignSequenceText = 5   // Sequence: residue letters under the sequence's alphabet
};

// The functions of one foreign type. Objects are passed as void* to heap
// objects of the registered type; every entry must be set.
struct KivForeignType {
  // A new heap object holding the type's empty value.
  void* (*createEmpty)();
  // A new heap object copy-constructed from obj.
  void* (*clone)(const void* obj);
  // Destroys and frees the heap object (null is ignored).
  void (*destroy)(void* obj);
  // Whether the value counts as present (KivVariant::defined).
  bool (*defined)(const void* obj);
  // Appends the value's binary form as a variant stores it; false when a
  // write fails.
  bool (*writeBinary)(const void* obj, OBinStream* s);
  // Reads a value in that form into obj from the stream. Chemical and
  // Reaction hand their packet reader the bytes from the position to the end
  // of the range and move the position on by the bytes it reports used;
  // false (position past the end) when it uses none or more than remain.
  bool (*readBinary)(void* obj, IBinStream* s);
  // The display text of the value (KivVariant::toString).
  KivString (*toText)(const void* obj);
  // Reads text of the given kind into obj; false when the kind does not
  // belong to the type or the text cannot be read.
  bool (*fromText)(void* obj, const KivString& text, KivForeignTextKind kind);
  // Sets obj from a value of another type by the type's typed accessor
  // (KivVariant::toChemical, toReaction, toSequence, toMolob); the result
  // says whether the conversion succeeded. obj holds the result either way.
  bool (*fromVariant)(void* obj, const KivVariant& value);
  // Three-way order of two values of the type (chemicals by unique SMILES).
  int (*compare)(const void* a, const void* b);
  // A new abstract vector of n empty elements of the type, reference count 0.
  KivAbstractVector* (*createVector)(int n);

  // The table of a type code, or null when none is registered.
  static const KivForeignType* find(int typeCode);
  // Installs the table for a type code (one of 6, 7, 8, 23) and returns true;
  // false for any other code. The table must live for the process. A null
  // table removes the registration.
  static bool install(int typeCode, const KivForeignType* table);
};

#endif
