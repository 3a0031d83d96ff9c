// SqlField: construction, the primary-key field, the names in use, the
// SQL-safe name maker and the one-line text form; SqlFieldVector: the list
// builders, the name search map and the look-ups.
#include "sql/client/vksqlfield.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/io/kivregex.h"
#include "base/values/kivmap.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"

namespace {

// The leading decimal number of a word as strtol reads it (0 when it has
// none), held to 32 bits; whole tells whether the number is the whole word.
int32_t leadingInt(const KivString& word, bool& whole) {
  KivString own(word.c_str(), word.length());  // terminated copy
  const char* p = own.c_str();
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(p, &end, 10);
  whole = end != p && end == p + own.length();
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

// ---- SqlField

SqlField::SqlField(const KivString& name, KivVariantType type, int32_t length)
    : type(type), length(length), name(name) {}

SqlField SqlField::primary(const KivString& name) {
  SqlField f(name, KV_Int, 0);
  f.flags = FIELD_NOT_NULL | FIELD_PKEY | FIELD_AUTOINC;
  return f;
}

KivString SqlField::makeSqlName(const KivString& text) {
  static const KivRegex nonWord(KivString("\\W+"), 0);
  int error = 0;
  return nonWord.replace(text, "_", error);
}

KivString SqlField::sqlName() const { return sqlName_.isEmpty() ? name : sqlName_; }

KivString SqlField::typeName() const { return KivVariant::typeName(type).asLower(); }

KivString SqlField::shortTableName() const {
  int dot = tableName.rfind('.');
  return dot < 0 ? tableName : tableName.mid(dot + 1);
}

KivString SqlField::toString() const {
  KivString s("");
  if (columnIndex >= 0)
    s.appendf(0, "%lld", static_cast<long long>(columnIndex) + 1);
  else
    s += name;
  s += " ";
  s += typeName();
  if (length != 0) s.appendf(0, "(%d)", length);
  s += " ";
  s += sqlName();
  if (flags & FIELD_PKEY) s += " pkey";
  if (flags & FIELD_AUTOINC) s += " autoinc";
  if (flags & FIELD_UNIQUE) s += " unique";
  if (indexType == IndexFulltext) s += " fulltext";
  return s;
}

bool SqlField::fromString(const KivString& text) {
  GVector<KivString> words = text.split(' ', KeepEmptyParts);
  if (words.isEmpty()) return false;

  bool numbered = false;
  int32_t source = leadingInt(words[0], numbered);
  columnIndex = source == INT_MIN ? INT_MIN : source - 1;
  if (!numbered) name = words[0];

  if (words.size() < 2) return false;
  const KivString& word = words[1];
  int open = word.index('(');
  KivString typeText = open < 0 ? word : word.mid(0, open);
  type = KivVariant::typeFromName(typeText);
  if (type == KV_Null) return false;  // unknown, or a field without value type
  int close = open < 0 ? -1 : word.index(')', open + 1);
  if (close < 0) {
    length = 0;
  } else {
    bool whole = false;
    length = leadingInt(word.mid(open + 1, close - open - 1), whole);
  }

  if (words.size() >= 3) {
    sqlName_ = words[2];
    if (numbered) name = words[2];
  }

  flags = 0;
  indexType = IndexNone;
  for (int i = 3; i < words.size(); ++i) {
    const KivString& w = words[i];
    if (w == "pkey")
      flags |= FIELD_PKEY;
    else if (w == "autoinc")
      flags |= FIELD_AUTOINC;
    else if (w == "unique")
      flags |= FIELD_UNIQUE;
    else if (w == "fulltext")
      indexType = IndexFulltext;
  }
  return true;
}

// ---- SqlFieldVector

namespace {

// Calls take(field) for each field kept by withPkey, in order.
template <class F>
void eachField(const SqlFieldVector& v, bool withPkey, F take) {
  for (const SqlField& f : v)
    if (withPkey || !(f.flags & FIELD_PKEY)) take(f);
}

}  // namespace

NumVector<int> SqlFieldVector::listColumnOrder(bool withPkey) const {
  NumVector<int> out;
  out.reserve(size());
  eachField(*this, withPkey, [&](const SqlField& f) { out.append(f.columnIndex); });
  return out;
}

GVector<KivVariantType> SqlFieldVector::listColumnElementTypes(bool withPkey) const {
  GVector<KivVariantType> out;
  out.reserve(size());
  eachField(*this, withPkey, [&](const SqlField& f) { out.append(f.type); });
  return out;
}

KivStringVector SqlFieldVector::listColumnNames(bool withPkey) const {
  KivStringVector out;
  out.reserve(size());
  eachField(*this, withPkey, [&](const SqlField& f) { out.append(f.name); });
  return out;
}

KivStringVector SqlFieldVector::listColumnSqlNames(bool withPkey) const {
  KivStringVector out;
  out.reserve(size());
  eachField(*this, withPkey, [&](const SqlField& f) { out.append(f.sqlName()); });
  return out;
}

KivStringVector SqlFieldVector::listColumnSqlTypes(bool withPkey) const {
  KivStringVector out;
  out.reserve(size());
  eachField(*this, withPkey, [&](const SqlField& f) { out.append(f.sqlType); });
  return out;
}

KivStringVector SqlFieldVector::listColumnNamesAndTypes(bool withPkey) const {
  KivStringVector out;
  out.reserve(size());
  eachField(*this, withPkey, [&](const SqlField& f) { out.append(f.name + " " + f.typeName()); });
  return out;
}

KivStringVector SqlFieldVector::fulltextFieldList() const {
  KivStringVector out;
  for (const SqlField& f : *this)
    if (f.indexType == IndexFulltext) out.append(f.sqlName());
  return out;
}

SqlFieldVector SqlFieldVector::copyNonPkeyFields() const {
  SqlFieldVector out;
  out.reserve(size());
  eachField(*this, false, [&](const SqlField& f) { out.append(f); });
  return out;
}

KivMap<KivString, int> SqlFieldVector::buildNameSearch() const {
  KivMap<KivString, int> search;
  for (const SqlField& f : *this) search.insert(f.sqlName(), search.count());
  return search;
}

KivString SqlFieldVector::chemicalColumnSqlName() const {
  for (const SqlField& f : *this)
    if (f.type == KV_Chemical) return f.sqlName();
  return KivString();
}

int SqlFieldVector::findByName(const KivString& name) const {
  for (int i = 0; i < size(); ++i)
    if ((*this)[i].name == name) return i;
  return -1;
}
