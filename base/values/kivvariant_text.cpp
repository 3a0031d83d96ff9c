// Text forms of KivVariant: the display text, the expression-language
// literal, the double-quoted and CSV texts, and the JSON writers of lists
// and maps of variants, appending to a KivString or printing on VekOut.

#include "base/values/extreal.h"
#include "base/values/kivabstractvector.h"
#include "base/values/kivbitset.h"
#include "base/values/kivcolor.h"
#include "base/values/kivdate.h"
#include "base/values/kivforeign.h"
#include "base/io/kivimage.h"
#include "base/values/kivpointer.h"
#include "base/io/kivregex.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/io/kivengine.h"  // for wrou
#include "base/values/numvector.h"
#include "base/values/umatrix.h"

namespace kivvariant_text_h {

// ---- output pieces: appended to a string, or printed one at a time ----

void put(KivString& out, const KivString& text) { out += text; }
void put(KivString& out, const char* text) { out += text; }
void put(VekOut&, const KivString& text) { wrou("%s", text.c_str()); }
void put(VekOut&, const char* text) { wrou("%s", text); }

template <class Out>
void putBlanks(Out& out, int n) {
  if (n > 0) put(out, KivString(n, ' '));
}

// The default real text with a "0" after a trailing point, so that whole
// numbers read as reals in JSON ("1." becomes "1.0").
KivString jsonReal(const KivString& text) {
  if (text.endsWith(".")) return text + "0";
  return text;
}

KivString jsonReal(double x) { return jsonReal(ftoa(x)); }

// A list is written on one line when it holds only strings and numbers.
bool isSimpleItem(const KivVariant& v) {
  KivVariantType t = v.type();
  return t == KV_String || t == KV_Int || t == KV_Real;
}

bool isSimpleList(const KivVariant* items, int count) {
  for (int i = 0; i < count; ++i)
    if (!isSimpleItem(items[i])) return false;
  return true;
}

// The elements of an abstract vector, one per line at the given indent
// inside brackets indented by indent - 1.
template <class Out>
void writeVectorBlock(Out& out, int indent, const KivVariant& v) {
  putBlanks(out, indent - 1);
  put(out, "[\n");
  const URefPointer<KivAbstractVector>& p = v.vectorRef();
  int n = p.get() ? p->size() : 0;
  for (int i = 0; i < n; ++i) {
    if (i > 0) put(out, ",\n");
    putBlanks(out, indent);
    put(out, p->at(i).toString());
  }
  put(out, "\n");
  putBlanks(out, indent - 1);
  put(out, "]");
}

KivString joinDressed(const KivStringVector& v, const char* open, const char* close) {
  KivString out(open);
  for (int i = 0; i < v.size(); ++i) {
    if (i > 0) out += ",";
    out += v[i].dressed();
  }
  out += close;
  return out;
}

KivString joinSingleQuoted(const KivStringVector& v) {
  KivString out("{");
  for (int i = 0; i < v.size(); ++i) {
    if (i > 0) out += ",";
    out += KivString::dressSingleQuote(v[i], true);
  }
  out += "}";
  return out;
}

KivString jsonRVector(const NumVector<double>& v) {
  KivString out("[");
  for (int i = 0; i < v.size(); ++i) {
    if (i > 0) out += ",";
    out += jsonReal(v[i]);
  }
  out += "]";
  return out;
}

template <class Out>
void writeList(Out& out, int indent, const KivVariant* items, int count);
template <class Out>
void writeMap(Out& out, int indent, const KivVariantMap& map);

// One item of a list at the list's indent.
template <class Out>
void writeListItem(Out& out, int indent, const KivVariant& v) {
  switch (v.type()) {
    case KV_Null: put(out, "null"); break;
    case KV_String: put(out, v.stringRef().dressed()); break;
    case KV_Collection: {
      const KivVariantVector& list = v.collectionRef();
      writeList(out, indent + 2, list.data(), list.size());
      break;
    }
    case KV_Vector: writeVectorBlock(out, indent + 3, v); break;
    case KV_Map: writeMap(out, indent + 2, v.mapRef()); break;
    case KV_Real: put(out, jsonReal(v.toString())); break;
    default: put(out, v.toString()); break;
  }
}

template <class Out>
void writeList(Out& out, int indent, const KivVariant* items, int count) {
  if (isSimpleList(items, count)) {
    put(out, "[ ");
    if (count == 0) {
      put(out, " ]");
      return;
    }
    for (int i = 0; i < count; ++i) {
      if (i > 0) put(out, ", ");
      writeListItem(out, indent, items[i]);
    }
    put(out, " ]");
    return;
  }
  putBlanks(out, indent);
  put(out, "[\n");
  for (int i = 0; i < count; ++i) {
    if (i > 0) put(out, ",\n");
    // A map writes its own indent.
    if (items[i].type() != KV_Map) putBlanks(out, indent + 1);
    writeListItem(out, indent, items[i]);
  }
  put(out, "\n");
  putBlanks(out, indent);
  put(out, "]");
}

// One value of a map entry at the map's indent. Logical values print as
// true and false here, unlike in lists.
template <class Out>
void writeMapValue(Out& out, int indent, const KivVariant& v) {
  switch (v.type()) {
    case KV_Null: put(out, "null"); break;
    case KV_String: put(out, v.stringRef().dressed()); break;
    case KV_Real: put(out, jsonReal(v.rawReal())); break;
    case KV_Logical: put(out, v.rawInt() ? "true" : "false"); break;
    case KV_Collection: {
      const KivVariantVector& list = v.collectionRef();
      if (!isSimpleList(list.data(), list.size())) put(out, "\n");
      writeList(out, indent + 2, list.data(), list.size());
      break;
    }
    case KV_SVector: put(out, joinDressed(v.sVectorRef(), "[", "]")); break;
    case KV_IVector: put(out, v.iVectorRef().join("[", ",", "]")); break;
    case KV_RVector: put(out, jsonRVector(v.rVectorRef())); break;
    case KV_Vector:
      put(out, "\n");
      writeVectorBlock(out, indent + 3, v);
      break;
    case KV_Map:
      put(out, "\n");
      writeMap(out, indent + 2, v.mapRef());
      break;
    default: put(out, v.toString()); break;
  }
}

template <class Out>
void writeMap(Out& out, int indent, const KivVariantMap& map) {
  putBlanks(out, indent);
  put(out, "{\n");
  bool first = true;
  for (KivVariantMap::ConstIterator it = map.begin(); it != map.end(); ++it) {
    if (!first) put(out, ",\n");
    first = false;
    putBlanks(out, indent + 1);
    put(out, it.key().dressed());
    put(out, ": ");
    writeMapValue(out, indent, it.value());
  }
  put(out, "\n");
  putBlanks(out, indent);
  put(out, "}");
}

// The display text of an owned value of the upper layers; null (and a
// failure) while the type's table is not registered.
KivString foreignText(const KivVariant& v, bool* ok) {
  const KivForeignType* t = KivForeignType::find(v.type());
  if (!t || !v.ownedPtr()) {
    if (ok) *ok = false;
    return KivString();
  }
  return t->toText(v.ownedPtr());
}

KivString matrixText(const KivVariant& v) {
  // Five blank brackets: one blank before each row, one after each element.
  static const char* const kBrackets = "     ";
  if (v.type() == KV_IMatrix) return v.iMatrixRef().toString(3, kBrackets, " ", "\n");
  return v.rMatrixRef().toString(3, kBrackets, " ", "\n");
}

KivString listJson(const KivVariantVector& list) {
  KivString out("");
  writeList(out, 0, list.data(), list.size());
  return out;
}

KivString mapJson(const KivVariantMap& map) {
  KivString out("");
  writeMap(out, 0, map);
  return out;
}

}  // namespace kivvariant_text_h

using namespace kivvariant_text_h;

// ---- KivVariant ----

KivString KivVariant::toString(bool* ok) const {
  if (ok) *ok = true;
  switch (type_) {
    case KV_Null: return KivString();
    case KV_String: return stringRef();
    case KV_Int: return i64toa(static_cast<long>(u_.i));
    case KV_Real: return dspectoa(u_.r, static_cast<E_DBSPEC>(qualifier_), "%g");
    case KV_Collection: return listJson(collectionRef());
    case KV_LVector: return bitSetRef().toString("", "");
    case KV_Chemical:
    case KV_Reaction:
    case KV_Sequence:
    case KV_Molob: return foreignText(*this, ok);
    case KV_Regexp: return regexPtr() ? regexPtr()->pattern() : KivString();
    case KV_Logical: return KivString(u_.i ? "1" : "0");
    case KV_SVector: return sVectorRef().join(KivString("{"), KivString(","), KivString("}"));
    case KV_IVector: return iVectorRef().join("{", ",", "}");
    case KV_RVector: return rVectorRef().join("{", ",", "}");
    case KV_IMatrix:
    case KV_RMatrix: return matrixText(*this);
    case KV_Type: return KivString("T") + itoa(static_cast<int>(u_.i));
    case KV_Color: return KivColor(static_cast<unsigned int>(u_.i)).hexName("#");
    case KV_Image: return imagePtr() ? imagePtr()->describe() : KivString();
    case KV_Date: return dateValue().toString();
    case KV_Map: return mapJson(mapRef());
    default:
      // Sparse vectors, Enum, Variant, Char, Vector, NullVector, XRVector,
      // DateVector and unknown codes have no display text.
      if (ok) *ok = false;
      return KivString();
  }
}

KivString KivVariant::toEvalString(bool* ok) const {
  if (ok) *ok = true;
  switch (type_) {
    case KV_Null: return KivString("null");
    case KV_String: return KivString::dressSingleQuote(stringRef(), true);
    case KV_Real: {
      KivString text = dspectoa(u_.r, static_cast<E_DBSPEC>(qualifier_), "");
      if (qualifier_ == DBSPEC_PLAIN) return text;
      return KivString("Real('") + text + "')";
    }
    case KV_Collection: return collectionRef().toEvalString();
    case KV_Chemical:
    case KV_Reaction: return KivString::dressSingleQuote(toString(ok), true);
    case KV_Logical: return KivString(u_.i ? "yes" : "no");
    case KV_SVector: return joinSingleQuoted(sVectorRef());
    default: return toString(ok);
  }
}

KivString KivVariant::toDressedString(bool* ok) const {
  if (ok) *ok = true;
  switch (type_) {
    case KV_String: return stringRef().dressed();
    case KV_SVector: return joinDressed(sVectorRef(), "{", "}");
    default: return toString(ok);
  }
}

KivString KivVariant::toCsvEscapedString(char separator, bool* ok) const {
  if (type_ == KV_Int || type_ == KV_Real) return toString(ok);
  return toString(ok).escapedForCsv(separator);
}

// ---- lists and maps ----

KivString KivVariantVector::toString() const { return listJson(*this); }

KivString KivVariantVector::toEvalString() const {
  KivString out("{");
  for (int i = 0; i < size(); ++i) {
    if (i > 0) out += ",";
    out += (*this)[i].toEvalString();
  }
  out += "}";
  return out;
}

KivStringVector KivVariantVector::toSVector() const {
  KivStringVector out(size());
  for (int i = 0; i < size(); ++i) out.r(i) = (*this)[i].toString();
  return out;
}

KivString KivVariantMap::toString() const { return mapJson(*this); }

template <class Out>
void KivVariantMap::toJSON(Out& out, int indent) const {
  writeMap(out, indent, *this);
}

template <class T, class U>
void VariantVectorHelper<T, U>::toJSON(T& out, int indent, const U* items, int count) {
  writeList(out, indent, items, count);
}

template void KivVariantMap::toJSON<KivString>(KivString&, int) const;
template void KivVariantMap::toJSON<VekOut>(VekOut&, int) const;
template class VariantVectorHelper<KivString, KivVariant>;
template class VariantVectorHelper<VekOut, KivVariant>;
