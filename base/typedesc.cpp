// Type descriptions and signatures (stub bodies while the parser is built).
#include "base/typedesc.h"

TypeDesc::TypeDesc() : bits(NofBits) {}
TypeDesc::TypeDesc(const KivString& text) : bits(NofBits) { initFromString(text.c_str(), text.length()); }
TypeDesc::TypeDesc(const char* text, int length) : bits(NofBits) { initFromString(text, length); }
// Nothing is parsed and bits is not touched, so both text constructors give the same description
// as the default one.
void TypeDesc::initFromString(const char*, int) {}
// The int behind the pointer is not written, so a caller that reads it afterwards must set it
// first.
bool TypeDesc::fromString(const KivString&, int*) { return true; }
KivString TypeDesc::toString() const { return KivString(""); }
TypeDesc TypeDesc::asArray() const { return *this; }
TypeDesc TypeDesc::asElement() const { return *this; }
TypeDesc TypeDesc::asArrayOrElement() const { return *this; }
// The range test comes first so that bits is indexed only with 0 to 30; kind -1 or 31 gives false
// without a lookup.
bool TypeDesc::allows(int kind) const { return kind >= 0 && kind < 31 && bits[kind]; }
// Union in place: a kind that either operand allows is allowed afterwards.
TypeDesc& TypeDesc::operator|=(const TypeDesc& o) { bits |= o.bits; return *this; }

TypeSignature::TypeSignature(const GVector<int>&, const KivStringVector& names) : argNames(names) {}
int TypeSignature::nofDefaults() const { return 0; }
KivString TypeSignature::argName(int) const { return KivString(); }
// Only types grows; argNames keeps its length, so an index into one need not fit the other.
bool TypeSignature::addType(const TypeDesc& t, const KivString&, int) { types.append(t); return true; }
bool TypeSignature::fromString(const KivString&, int*) { return false; }
KivString TypeSignature::toString() const { return KivString("()"); }
TypeSignature TypeSignature::subset(const KivBitSet&) const { return *this; }
KivStringVector TypeSignature::names(const KivBitSet&) const { return KivStringVector(); }
KivString TypeSignature::nameList(const KivBitSet&, const KivString&, const KivString&) const { return KivString(); }
KivBitSet TypeSignature::descThatAre(const TypeDesc&) const { return KivBitSet(nofArgs()); }
NumVector<int> TypeSignature::matchNamesAndTypesIn(const TypeSignature&) const { return NumVector<int>(); }
void TypeSignature::vectorizeTypes() {}
// Gives the null KivString, as dspectoa does for an unknown qualifier.
KivString TypeSignature::defaultAsSingleQuoteString(int) const { return KivString(); }

bool FuncSignature::fromString(const KivString&) { return false; }
KivString FuncSignature::toString() const { return KivString("()->"); }
FuncSignature FuncSignature::vectorizedNonDef() const { return *this; }
