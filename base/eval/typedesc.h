// Type descriptions and signatures: TypeDesc (which value kinds, single or
// array, an argument or result may hold, read from type letters such as
// "r*" or "1S"), TypeSignature (a typed argument list with names, repeat
// counts and defaults), FuncSignature (an argument list with a result type,
// "(x s:atom='*')->i") and TableSignature (the columns of a table).
#ifndef VKB_BASE_EVAL_TYPEDESC_H
#define VKB_BASE_EVAL_TYPEDESC_H

#include "base/values/gvector.h"          // for the argument lists
#include "base/values/kivbitset.h"        // for the type bits
#include "base/values/kivstringvector.h"  // for names and defaults
#include "base/values/numvector.h"        // for counts and matches

// A set of allowed KivVariantType kinds (bits 0 to 30) with a single-value
// flag (bit 31) and an array flag (bit 32). Copies share the bit set.
class TypeDesc {
public:
  enum { SingleBit = 31, ArrayBit = 32, NofBits = 33 };

  // The empty type (33 bits, none set).
  TypeDesc();
  explicit TypeDesc(const KivString& text);
  // length -1: up to the terminating NUL.
  TypeDesc(const char* text, int length);

  // Adds what the type text states; null or a length of 0 or less adds nothing.
  void initFromString(const char* text, int length);
  // Replaces this type by the type text starting at *position (0 when null),
  // which ends before a blank, comma or ')' or at the end; stores the
  // position where it stopped. Always true.
  bool fromString(const KivString& text, int* position);
  // The canonical text: letters in the order i r l s x y e o w q, then '*'
  // for single-or-array, or all upper case for array only.
  KivString toString() const;

  TypeDesc asArray() const;           // array flag only
  TypeDesc asElement() const;         // single-value flag only
  TypeDesc asArrayOrElement() const;  // both flags

  // Whether kind bit 0..30 is set (false outside that range).
  bool allows(int kind) const;
  bool acceptsSingle() const { return bits[SingleBit]; }
  bool acceptsArray() const { return bits[ArrayBit]; }
  bool isEmpty() const { return bits.isEmptySet(); }
  // Plain bit-set superset test.
  bool isSupersetOf(const TypeDesc& o) const { return bits.isSuperSetOf(o.bits); }
  bool operator==(const TypeDesc& o) const { return bits == o.bits; }
  bool operator!=(const TypeDesc& o) const { return !(bits == o.bits); }
  TypeDesc& operator|=(const TypeDesc& o);
  void setBit(int position, bool value = true) { bits.setBit(position, value); }

  KivBitSet bits;  // always 33 bits
};

// An ordered argument list; all lists are copy-on-write and shared by copies.
class TypeSignature {
public:
  GVector<TypeDesc> types;   // type of each argument
  KivStringVector argNames;  // may be shorter than types; empty entry: unnamed
  NumVector<int> counts;     // repeat counts; null until some count exceeds 1
  KivStringVector defaults;  // null or missing entry: no default

  TypeSignature() {}
  // One argument per kind, with only that kind's bit (kind 0: no bit).
  TypeSignature(const GVector<int>& kinds, const KivStringVector& names);

  int nofArgs() const { return types.size(); }
  // Arguments whose default is present (non-null).
  int nofDefaults() const;
  bool hasDefault(int i) const { return i < defaults.size() && !defaults[i].isNull(); }
  // The name of argument i; empty when it has none.
  KivString argName(int i) const;
  // The repeat count of argument i (1 when none is stored).
  int count(int i) const { return i < counts.size() ? counts[i] : 1; }

  bool addType(const TypeDesc& type, const KivString& name, int count);
  // Replaces the signature by the parse of text from *position (0 when
  // position is null). With a position, text after the closing parenthesis
  // is allowed and its start stored there; without, it fails the parse.
  bool fromString(const KivString& text, int* position = nullptr);
  KivString toString() const;

  TypeSignature subset(const KivBitSet& selection) const;
  KivStringVector names(const KivBitSet& selection) const;
  KivString nameList(const KivBitSet& selection, const KivString& pattern,
                     const KivString& separator) const;
  KivBitSet descThatAre(const TypeDesc& type) const;
  NumVector<int> matchNamesAndTypesIn(const TypeSignature& other) const;
  void vectorizeTypes();
  KivString defaultAsSingleQuoteString(int i) const;
};

// An argument list followed by the result type.
class FuncSignature : public TypeSignature {
public:
  TypeDesc result;

  // "(args)->result"; false without an arrow or for a bad argument list,
  // result then keeps its previous value.
  bool fromString(const KivString& text);
  KivString toString() const;
  // Arguments without a default take their single-or-array form, the result
  // its array form.
  FuncSignature vectorizedNonDef() const;
};

// The columns of a table as an argument list, with a table name and a set
// of columns filled and read by the code that builds table signatures.
class TableSignature : public TypeSignature {
public:
  KivString name;
  KivBitSet columnSet;

  TableSignature() {}
  TableSignature(const TypeSignature& s) : TypeSignature(s) {}
  TableSignature(const TableSignature& o) = default;
  TableSignature& operator=(const TableSignature& o) = default;
  ~TableSignature() {}
};

#endif
