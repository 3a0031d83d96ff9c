// ZDB tables: column objects, table headers and rows, the filter scan.
#include "tables/zdb.h"

#include "base/kivvariantvector.h"
#include "base/ubinstream.h"

// Puts column, table and filter objects into a defined empty state and answers their operations
// with fixed values. String and object packs pass their own kind to the same base constructor as a
// plain pack, which takes the numeric kind, so the common fields are set in one place. Most reads,
// writes and searches return false, -1 or a null result and leave streams and arguments alone.
ColumnPack::ColumnPack(RESS_FIELD_TYPE t) : ColumnPack(t, NumericKind) {}
ColumnPack::ColumnPack(RESS_FIELD_TYPE t, int k)
    : type(t), kind(k), flags(0), storage(0), length(0), hasValue(false), refCount(0) {
  // Clears the value's storage through its i member; hasValue stays false, so this zero does not
  // count as a cell's value.
  value.i = 0;
}
ColumnPack::~ColumnPack() {}
// The base header hooks report success, while the string and object overrides return false.
bool ColumnPack::writeHeader_v(OBinStream&) const { return true; }
bool ColumnPack::readHeader_v(IBinStream&) { return true; }
bool ColumnPack::writeValue_v(OBinStream&) const { return false; }
KivVariant ColumnPack::getAsVariant_v() const { return KivVariant(); }
KivVariantType ColumnPack::variantType() const { return KV_Null; }
int ColumnPack::memStrorageType(RESS_FIELD_TYPE) { return 0; }
bool ColumnPack::setValueFromString(unsigned long, const char*) { return false; }
bool ColumnPack::writeHeader(OBinStream&) const { return false; }
bool ColumnPack::readHeader(IBinStream&) { return false; }
bool ColumnPack::readValue(unsigned long, IBinStream&) { return false; }
bool ColumnPack::readValueInt(IBinStream&, int*) const { return false; }
bool ColumnPack::readValueDouble(IBinStream&, double*) const { return false; }
bool ColumnPack::addTo(RawEssence*, bool) const { return false; }
ColumnPack* ColumnPack::createFromBinary(IBinStream&, RESS_FIELD_TYPE) { return nullptr; }

// String and object packs share one storage type, so the kind, not the type, tells them apart.
ColumnPack_String::ColumnPack_String() : ColumnPack(RESS_VSTRING4, StringKind) {}
ColumnPack_String::~ColumnPack_String() {}
bool ColumnPack_String::writeHeader_v(OBinStream&) const { return false; }
bool ColumnPack_String::readHeader_v(IBinStream&) { return false; }
bool ColumnPack_String::writeValue_v(OBinStream&) const { return false; }
KivVariant ColumnPack_String::getAsVariant_v() const { return KivVariant(); }
KivVariantType ColumnPack_String::variantType() const { return KV_String; }
bool ColumnPack_String::readValueDirect(IBinStream&, char*) { return false; }

// Without a given type the pack reports the null variant type.
ColumnPack_Object::ColumnPack_Object()
    : ColumnPack(RESS_VSTRING4, ObjectKind), objectType(KV_Null), binaryVersion(0) {}
ColumnPack_Object::ColumnPack_Object(KivVariantType t)
    : ColumnPack(RESS_VSTRING4, ObjectKind), objectType(t), binaryVersion(0) {}
ColumnPack_Object::~ColumnPack_Object() {}
bool ColumnPack_Object::writeHeader_v(OBinStream&) const { return false; }
bool ColumnPack_Object::readHeader_v(IBinStream&) { return false; }
bool ColumnPack_Object::writeValue_v(OBinStream&) const { return false; }
KivVariant ColumnPack_Object::getAsVariant_v() const { return KivVariant(); }
// Answers with the type from construction, whether or not a value has been set.
KivVariantType ColumnPack_Object::variantType() const { return objectType; }
bool ColumnPack_Object::setValue(const KivVariant&) { return false; }

// The count starts at 0, so creating the object does not itself hold a reference.
TableEssence::TableEssence() : refCount(0) {}
TableEssence::~TableEssence() {}
void TableEssence::addColumn(ColumnPack*, const KivString&) {}
// A negative result is not an index, so callers must test for it before using it on the columns.
int TableEssence::findColumnByName(const KivString&) const { return -1; }
int TableEssence::findColumnByType(KivVariantType) const { return -1; }
bool TableEssence::isCompatibleWith(const TableEssence&) const { return false; }
void TableEssence::clearRowData() {}
bool TableEssence::writeHeader(OBinStream&) const { return false; }
bool TableEssence::readHeader(IBinStream&) { return false; }
bool TableEssence::readHeader(FILE*) { return false; }
bool TableEssence::readHeaderExtra(IBinStream&, unsigned long) { return false; }
bool TableEssence::begin(FILE*) { return false; }
bool TableEssence::writeRow(OBinStream&) const { return false; }
bool TableEssence::readRow(IBinStream&) { return false; }
bool TableEssence::readRowBody(IBinStream&) { return false; }
bool TableEssence::readNextRow(FILE*, bool* ok, KivString&) {
  // The flag is optional. Clearing it lets a caller tell a failed read from the normal end of the
  // rows, since both return false.
  if (ok) *ok = false;
  return false;
}
bool TableEssence::createIndex(FILE*, RawEssence::Progress) { return false; }
bool TableEssence::readError() const { return false; }

TessEval::TessEval(TableEssence* t) : table(t) {}
TessEval::~TessEval() {}
KivVariant TessEval::funcI(int, const KivVariantVector&) const { return KivVariant(); }
int TessEval::funcHash(const KivString&, int, KivVariantType&) { return UnknownName; }
KivBitSet TessEval::runSelectQuery(FILE*, int) { return KivBitSet(); }
