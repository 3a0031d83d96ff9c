// KivVariant: the tagged value that holds any value of the base library and
// of the chemistry, sequence and object layers in 8 payload bytes, a type
// byte and a qualifier byte. Shared payloads are the single-pointer value
// objects themselves; owned payloads are heap objects of the variant alone.
#ifndef VKB_BASE_VALUES_KIVVARIANT_H
#define VKB_BASE_VALUES_KIVVARIANT_H

#include <cstdint>  // for int64_t

class KivString;
class KivBitSet;
class KivStringVector;
class KivDate;
class KivDateVector;
class KivColor;
class KivRegex;
class KivImage;
class KivAbstractVector;
class KivVariantVector;
class KivVariantMap;
class OBinStream;
class IBinStream;
class UOStream;
class UIStream;
class Chemical;
class Reaction;
class Sequence;
class VekMolob;
template <class T> class NumVector;
template <class T> class UMatrix;
template <class T> class URefPointer;
template <class I, class T> class SparseVector;
template <class T> class GVector;

// Type codes; the binary, SQL and text forms store them, so they never change.
// The fixed underlying type keeps any stored byte a valid value.
enum KivVariantType : int {
  KV_Null = 0,
  KV_String = 1,
  KV_Int = 2,
  KV_Real = 3,
  KV_Collection = 4,
  KV_LVector = 5,
  KV_Chemical = 6,
  KV_Reaction = 7,
  KV_Sequence = 8,
  KV_Regexp = 9,
  KV_Logical = 10,
  KV_SVector = 11,
  KV_IVector = 12,
  KV_RVector = 13,
  KV_SparseIVector = 14,
  KV_SparseRVector = 15,
  KV_IMatrix = 16,
  KV_RMatrix = 17,
  KV_Enum = 18,
  KV_Variant = 19,
  KV_Char = 20,
  KV_Vector = 21,
  KV_Type = 22,
  KV_Molob = 23,
  KV_Color = 24,
  KV_NullVector = 25,
  KV_Image = 26,
  KV_XRVector = 27,
  KV_Date = 28,
  KV_DateVector = 29,
  KV_Map = 30,
  KV_TypeCount = 31  // entries of the name tables before their null entry
};

class KivVariant {
public:
  // The name tables indexed by type code: 31 names and a null pointer.
  static const char* const typeNames[KV_TypeCount + 1];
  static const char* const typeFullNames[KV_TypeCount + 1];

  // ---- construction; every constructor sets the qualifier to 0 ----
  KivVariant() : type_(KV_Null), qualifier_(0) { u_.i = 0; }
  KivVariant(const KivString& s);
  KivVariant(const char* s);  // String; keeps a C text from turning Logical
  KivVariant(int64_t v);
  KivVariant(int v);          // Int; an int would otherwise be ambiguous
  KivVariant(double v);
  KivVariant(bool v);
  KivVariant(const KivBitSet& v);
  KivVariant(const KivStringVector& v);
  KivVariant(const NumVector<int>& v);
  KivVariant(const NumVector<double>& v);
  KivVariant(const SparseVector<int, int>& v);
  KivVariant(const SparseVector<int, double>& v);
  KivVariant(const UMatrix<int>& v);
  KivVariant(const UMatrix<double>& v);
  KivVariant(const KivDateVector& v);
  KivVariant(const KivDate& v);
  KivVariant(const KivVariantVector& v);
  KivVariant(const KivVariantMap& v);
  KivVariant(const URefPointer<KivAbstractVector>& v);  // Null for a null pointer
  KivVariant(const KivImage& v);
  KivVariant(const KivRegex& v);  // the pattern is recompiled, not copied
  // Defined by the upper layers (chem/model/chemical.cpp, engine/sequence/align/sequence.cpp,
  // engine/objects/model/vekmolob.cpp): each holds a heap copy of the argument.
  KivVariant(const Chemical& v);
  KivVariant(const Reaction& v);
  KivVariant(const Sequence& v);
  KivVariant(const VekMolob& v);

  KivVariant(const KivVariant& o) : type_(KV_Null), qualifier_(0) {
    u_.i = 0;
    copyToEmptyFrom(o);
  }
  KivVariant& operator=(const KivVariant& o);
  ~KivVariant() { destroy(); }

  // A value of an inline type (Logical, Enum, Char, Type, Color, NullVector,
  // Int) holding v as its payload; Variant, XRVector and codes above 30 with
  // the type code alone; Null for the types that hold objects.
  static KivVariant inlineValue(KivVariantType type, int64_t v);

  static KivVariant createEmpty(int type);
  static KivVariant createEmptyND(int type);

  // ---- copy and destruction ----
  void copyToEmptyFrom(const KivVariant& o);
  void destroy();
  KivVariant& qVector();

  // ---- type and queries ----
  KivVariantType type() const { return static_cast<KivVariantType>(type_); }
  unsigned char qualifier() const { return qualifier_; }
  void setQualifier(unsigned char q) { qualifier_ = q; }
  bool isNull() const { return type_ == KV_Null; }
  int vectorSize() const;
  bool defined() const;
  KivVariantType elementType() const;

  static bool isVectorType(int type);
  static KivVariantType vectorType(int type);
  static KivString typeName(int type);
  static KivString typeFullName(int type);
  static KivVariantType typeFromName(const KivString& name);
  static KivVariantType typeFromFullName(const KivString& name);
  static KivVariantType guessColumnType(int column, int cell);
  // Whether values of the type hold a heap object of their own.
  static bool isOwnedType(int type);
  // Whether values of the type hold a shared single-pointer value object.
  static bool isSharedType(int type);

  // ---- raw payload views: the caller has checked the type ----
  int64_t rawInt() const { return u_.i; }
  double rawReal() const { return u_.r; }
  void* ownedPtr() const { return u_.p; }
  KivDate dateValue() const;  // the 7 date bytes as a KivDate

  KivString& stringRef() { return *reinterpret_cast<KivString*>(u_.bytes); }
  const KivString& stringRef() const { return *reinterpret_cast<const KivString*>(u_.bytes); }
  KivVariantVector& collectionRef() { return *reinterpret_cast<KivVariantVector*>(u_.bytes); }
  const KivVariantVector& collectionRef() const {
    return *reinterpret_cast<const KivVariantVector*>(u_.bytes);
  }
  KivBitSet& bitSetRef() { return *reinterpret_cast<KivBitSet*>(u_.bytes); }
  const KivBitSet& bitSetRef() const { return *reinterpret_cast<const KivBitSet*>(u_.bytes); }
  KivStringVector& sVectorRef() { return *reinterpret_cast<KivStringVector*>(u_.bytes); }
  const KivStringVector& sVectorRef() const {
    return *reinterpret_cast<const KivStringVector*>(u_.bytes);
  }
  NumVector<int>& iVectorRef() { return *reinterpret_cast<NumVector<int>*>(u_.bytes); }
  const NumVector<int>& iVectorRef() const {
    return *reinterpret_cast<const NumVector<int>*>(u_.bytes);
  }
  NumVector<double>& rVectorRef() { return *reinterpret_cast<NumVector<double>*>(u_.bytes); }
  const NumVector<double>& rVectorRef() const {
    return *reinterpret_cast<const NumVector<double>*>(u_.bytes);
  }
  SparseVector<int, int>& sparseIVectorRef() {
    return *reinterpret_cast<SparseVector<int, int>*>(u_.bytes);
  }
  const SparseVector<int, int>& sparseIVectorRef() const {
    return *reinterpret_cast<const SparseVector<int, int>*>(u_.bytes);
  }
  SparseVector<int, double>& sparseRVectorRef() {
    return *reinterpret_cast<SparseVector<int, double>*>(u_.bytes);
  }
  const SparseVector<int, double>& sparseRVectorRef() const {
    return *reinterpret_cast<const SparseVector<int, double>*>(u_.bytes);
  }
  UMatrix<int>& iMatrixRef() { return *reinterpret_cast<UMatrix<int>*>(u_.bytes); }
  const UMatrix<int>& iMatrixRef() const { return *reinterpret_cast<const UMatrix<int>*>(u_.bytes); }
  UMatrix<double>& rMatrixRef() { return *reinterpret_cast<UMatrix<double>*>(u_.bytes); }
  const UMatrix<double>& rMatrixRef() const {
    return *reinterpret_cast<const UMatrix<double>*>(u_.bytes);
  }
  URefPointer<KivAbstractVector>& vectorRef() {
    return *reinterpret_cast<URefPointer<KivAbstractVector>*>(u_.bytes);
  }
  const URefPointer<KivAbstractVector>& vectorRef() const {
    return *reinterpret_cast<const URefPointer<KivAbstractVector>*>(u_.bytes);
  }
  KivDateVector& dateVectorRef() { return *reinterpret_cast<KivDateVector*>(u_.bytes); }
  const KivDateVector& dateVectorRef() const {
    return *reinterpret_cast<const KivDateVector*>(u_.bytes);
  }
  KivVariantMap& mapRef() { return *reinterpret_cast<KivVariantMap*>(u_.bytes); }
  const KivVariantMap& mapRef() const { return *reinterpret_cast<const KivVariantMap*>(u_.bytes); }

  Chemical* chemicalPtr() const { return static_cast<Chemical*>(u_.p); }
  Reaction* reactionPtr() const { return static_cast<Reaction*>(u_.p); }
  Sequence* sequencePtr() const { return static_cast<Sequence*>(u_.p); }
  KivRegex* regexPtr() const { return static_cast<KivRegex*>(u_.p); }
  VekMolob* molobPtr() const { return static_cast<VekMolob*>(u_.p); }
  KivImage* imagePtr() const { return static_cast<KivImage*>(u_.p); }

  // ---- typed accessors of the upper-layer types: conversions defined beside
  // their classes (chem/model/chemical.cpp, engine/sequence/align/sequence.cpp,
  // engine/objects/model/vekmolob.cpp). ok, when given, receives whether the value
  // could be converted; copyTo assigns the result also on failure.
  Chemical toChemical(bool* ok = nullptr) const;
  Reaction toReaction(bool* ok = nullptr) const;
  Sequence toSequence(bool* ok = nullptr) const;
  VekMolob toMolob(bool* ok = nullptr) const;
  bool copyTo(Chemical& target) const;
  bool copyTo(Reaction& target) const;
  bool copyTo(Sequence& target) const;
  bool copyTo(VekMolob& target) const;

  // ==== text forms (base/values/kivvariant_text.cpp) ====
  // Each form takes an optional success flag, set true on entry and false
  // when the type has no text (the text is then the null string).
  // The display text of tables, messages and conversions to String.
  KivString toString(bool* ok = nullptr) const;
  // The literal of the expression language: null, 'text', yes/no, {...}.
  KivString toEvalString(bool* ok = nullptr) const;
  // A String (and each string of an SVector) as a double-quoted C literal;
  // other types as toString.
  KivString toDressedString(bool* ok = nullptr) const;
  // toString escaped for a CSV cell with the separator; Int and Real bare.
  KivString toCsvEscapedString(char separator, bool* ok = nullptr) const;
  // ==== end text forms ====

  // ==== conversions (base/values/kivvariant_convert.cpp) ====
  // Typed accessors. ok, when given, is set true on entry and false when
  // the value cannot be read as the type; the neutral value is returned
  // then. Shared payloads are returned shared.
  int64_t toInt(bool* ok = nullptr) const;
  double toReal(bool* ok = nullptr) const;  // the qualifier is ignored
  bool toBool(bool* ok = nullptr) const;
  int toChar(bool* ok = nullptr) const;  // a byte 0..255 or a value -128..127
  KivDate toDate(bool* ok = nullptr) const;
  KivColor toColor(bool* ok = nullptr) const;
  KivBitSet toBitVector(bool* ok = nullptr) const;
  NumVector<int> toIVector(bool* ok = nullptr) const;
  NumVector<double> toRVector(bool* ok = nullptr) const;
  KivStringVector toSVector(bool* ok = nullptr) const;
  KivVariantVector toVVector(bool* ok = nullptr) const;  // never fails
  UMatrix<int> toIMatrix(bool* ok = nullptr) const;
  UMatrix<double> toRMatrix(bool* ok = nullptr) const;
  KivDateVector toDateVector(bool* ok = nullptr) const;
  KivVariantMap toMap(bool* ok = nullptr) const;
  SparseVector<int, int> toSparseIVector(bool* ok = nullptr) const;
  SparseVector<int, double> toSparseRVector(bool* ok = nullptr) const;
  URefPointer<KivAbstractVector> toVector(bool* ok = nullptr) const;
  KivRegex toRegex(bool* ok = nullptr) const;
  KivImage toImage(bool* ok = nullptr) const;
  // The accessor's result assigned to target, also on failure; its flag.
  bool copyTo(KivDate& target) const;
  bool copyTo(KivStringVector& target) const;
  bool copyTo(KivImage& target) const;

  // A new value of the type built from this one. ok is not set on entry:
  // only the accessor used sets it (false for types nothing converts to).
  KivVariant convertTo(int type, bool* ok = nullptr) const;

  // Int, Real, String or Null from text, the most specific the text holds,
  // starting from the allowed type (Null, Int or Real; others: String).
  static KivVariant fromStringGuessSimpleType(const KivString& text, int allowed);
  // The type the simple guess ends with over the texts in order.
  static KivVariantType guessSimpleType(const KivStringVector& texts, int start);
  // Int (32-bit), Real or String from text.
  static KivVariant createFromString(const KivString& text);
  // The simple guess that also recognises Molfiles, RXN records and, when
  // asked for by type, SMILES/SMARTS and reaction SMILES.
  static KivVariant fromStringGuessExtendedType(const KivString& text, int type);
  // ==== end conversions ====

  // ==== binary forms (base/values/kivvariant_binary.cpp) ====
  // Header byte (class and version nibbles), the type byte for class 0xF,
  // then the data; false when a write fails or the value is a Variant.
  bool writeBinary(OBinStream* s) const;
  // One value in that form; see the free readBinary for what a failure leaves.
  bool readBinary(IBinStream* s);
  // The version of the data of a value of the type; with a null value the
  // widest version (4 for Int, 1 for Real and Char, 2 for Logical).
  static int versionBinary_h(int type, const KivVariant* value);
  // The class of the type in the high nibble of a header byte: Null 0x00,
  // String 0x10, Int 0x20, Real 0x30, Logical 0x40, Char 0x50, others 0xF0.
  static unsigned char headerBinary(int type);
  // The type of a header byte's class 0x1 to 0x5; Null for the others
  // (class 0xF names its type in the next byte).
  static KivVariantType typeFromHeader(unsigned char header);
  // ==== end binary forms ====

  // ==== SQL forms (base/values/kivvariant_sql.cpp) ====
  // ==== end SQL forms ====

  // ==== comparison and arithmetic (base/values/kivvariant_compare.cpp) ====
  // Three-way order across types: negative, 0 or positive as this value
  // sorts before, with or after o. Unrelated types order by type code.
  int compareTo(const KivVariant& o) const;
  // Whether compareTo's result c puts this value in an order against the
  // other: not for a Real whose qualifier leaves it open (dspecOrdered).
  bool ordered(int c) const;
  // Whether this subject matches the pattern: numbers by value, maps entry
  // by entry, anything else by regular-expression search in its text.
  bool matches(const KivVariant& pattern) const;
  // In-place arithmetic; an operation the type does not support (and an
  // integer division by 0) turns the value into Null. A Real ND on either
  // side leaves this value unchanged with the qualifier ND.
  KivVariant& operator+=(const KivVariant& o);
  KivVariant& operator-=(const KivVariant& o);
  KivVariant& operator*=(const KivVariant& o);
  KivVariant& operator/=(const KivVariant& o);
  // Int: the negated Int (wrapping); any other type: the Real -toReal ().
  KivVariant operator-() const;
  // This value promoted for a binary operation with o (the evaluator's
  // left operand): scalars become vectors or texts to match o.
  KivVariant numBinOpConvert(const KivVariant& o) const;
  // Int or Real power of the promoted value; Null for other types.
  KivVariant toPower(const KivVariant& exponent) const;
  // ==== end comparison and arithmetic ====

  // ==== element access (base/values/kivvariant_element.cpp) ====
  // Indices are 0-based (indexAt: 1-based). An index outside the vector
  // reads Null and makes a write fail without changing anything.
  // Element index as a value: Char, copy, Logical, String, Int, Real, Date
  // or the abstract vector's element; Null for a NullVector; the Int 0 for
  // types that are not vectors.
  KivVariant elementAt(int index) const;
  // Sets an existing element, converted to the element type; detaches a
  // shared payload first. A NullVector takes the type of the first
  // non-Null value written. False for types that are not vectors.
  bool setElementAt(int index, const KivVariant& value);
  // setElementAt, growing the vector to index + 1 elements when needed.
  bool resizeSetElementAt(int index, const KivVariant& value);
  bool appendElement(const KivVariant& value);
  // Inserts before index (0 to the count).
  bool insertElementAt(int index, const KivVariant& value);
  // The elements from start on (count -1: to the end), of this type;
  // Collection, IVector and RVector results have exactly count elements.
  KivVariant vectorMid(int start, int count) const;
  // A Map's value under the key's text; a Collection of maps looked up by
  // a String key; else the element at the 1-based index. ok is set true on
  // entry and false for a bad index (the result is then Null).
  KivVariant indexAt(const KivVariant& index, bool* ok = nullptr) const;
  // A vector of the type with n elements all equal to this value; Null for
  // types that are not vectors or a negative n.
  KivVariant vectorize(int vectorType, int n) const;
  // A vector for elements of the type with n default elements (n < 0
  // counts as 0); the elements are filled also without initialise.
  static KivVariant createDefaultVectorOf(int elementType, int n, bool initialise);
  // A vector-valued copy whose elements have the given type.
  KivVariant convertToVectorOf(int type) const;
  // ==== end element access ====

private:
  // Places an owned heap object (or null) of the given type in the payload.
  void setOwned_h(KivVariantType type, void* obj) {
    type_ = static_cast<unsigned char>(type);
    u_.p = obj;
  }

  // The 8 payload bytes: an integer, a double, a pointer, or a single-pointer
  // value object placed into the bytes.
  union Payload {
    int64_t i;
    double r;
    void* p;
    alignas(8) unsigned char bytes[8];
  };

  Payload u_;
  unsigned char type_;       // a KivVariantType code
  unsigned char qualifier_;  // E_DBSPEC of a Real; 0 for the other types
};

// ==== text forms: free declarations (base/values/kivvariant_text.cpp) ====
// The engine's normal output channel as a target of the JSON writers: an
// empty tag; every piece of text written to it is printed with wrou ("%s").
struct VekOut {};

// JSON text of a list of values, appended to a KivString or printed on a
// VekOut (T); U is the item type, KivVariant. Instantiated for both outputs.
template <class T, class U>
class VariantVectorHelper {
public:
  static void toJSON(T& out, int indent, const U* items, int count);
};
// ==== end text forms: free declarations ====

// ==== conversions: free declarations (base/values/kivvariant_convert.cpp) ====
enum E_DBSPEC : int;  // qualifier of an extended real (extreal.h)
// ==== end conversions: free declarations ====

// ==== binary forms: free declarations (base/values/kivvariant_binary.cpp) ====
bool writeBinary(OBinStream* s, const KivVariant& value);
// Fails on a missing byte, a bad version, a type code above 30, a type that
// createEmpty cannot make or a failed data reader. The target is unchanged
// when the header could not be read, Null when the type cannot be made, and
// of the read type holding what was read when the data failed.
bool readBinary(IBinStream* s, KivVariant& value);
// The data alone, for callers that keep type and version elsewhere.
// readBinaryData reads into a value that already has the wanted type.
bool writeBinaryData(OBinStream* s, int version, const KivVariant& value);
bool readBinaryData(IBinStream* s, int version, KivVariant& value);
// Int data: version 0 none (0), 1 to 4 a signed 1, 2, 4 or 8 byte integer.
bool writeBinaryInt(OBinStream* s, int version, int64_t value);
bool readBinaryInt(IBinStream* s, int version, int64_t& value);
// Real data: version 0 none (0.0), 1 an 8-byte double.
bool writeBinaryReal(OBinStream* s, int version, double value);
bool readBinaryReal(IBinStream* s, int version, double& value);
// The list form: 2-byte version 1, 8-byte size of what follows, then packed
// null or the packed count and each element. The reader stays inside the
// record and moves to its end also after a failure inside it.
bool writeBinary(OBinStream* s, const KivVariantVector& list);
bool readBinary(IBinStream* s, KivVariantVector& list);
// ==== end binary forms: free declarations ====

// ==== SQL forms: free declarations (base/values/kivvariant_sql.cpp) ====
// 0xDC, the version byte, the type as 2 bytes little-endian, then the data;
// the null string when a write fails.
KivString variantToSqlBlob(const KivVariant& value);
// A variant blob, a conformation blob, or else the String of all the bytes
// (also for a variant blob whose data cannot be read). plainText, when
// given, tells whether the bytes were text rather than a blob.
KivVariant variantFromSqlBlob(int length, const char* bytes, bool* plainText = nullptr);
// Whether the bytes begin with a variant blob header of the type.
bool checkSqlBlobHeader(int length, const char* bytes, int type);
// The literal text of a value for SQL: "NULL", a String's or Regexp's text
// (needsQuotes set), an Int in decimal, a Real as sqlRealText (null for
// NaN), and for every other type its SQL blob (needsQuotes and isBlob set).
KivString variantToSqlString(const KivVariant& value, bool& needsQuotes, bool& isBlob);
// A double as text with a point whatever the locale: with digits 0 the
// shortest text that reads back as the same double, else printf's
// %.<digits>g; "1e999" or "-1e999" for an infinity (NaN is the caller's).
KivString sqlRealText(double x, int digits = 0);
// variantToSqlString, quoted with single quotes when quotes are needed and
// every inner single quote doubled.
KivString variantToEscapedSqlString(const KivVariant& value);
// The conformation body after its magic: a 4-byte count n, then 3n single
// floats, as an RVector; no elements for n < 1; Null for a short read.
KivVariant variantFromBinConf(IBinStream* s);
// ==== end SQL forms: free declarations ====

// ==== comparison and arithmetic: free declarations (base/values/kivvariant_compare.cpp) ====
// compareTo below 0: the order of variants as map keys.
bool operator<(const KivVariant& a, const KivVariant& b);
// ==== end comparison and arithmetic: free declarations ====

// ==== element access: free declarations (base/values/kivvariant_element.cpp) ====
// ==== end element access: free declarations ====

#endif
