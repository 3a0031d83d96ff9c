// Column guessing: SQL fields (value type, text length, name, source column,
// FIELD_MAY_BE_UNIQUE) from the columns of a shell table or from the first
// records of an indexed SD, SMILES or CSV file. Guesses look at no more than
// the records or values they are given: 100 for the shell-table samples;
// the uniqueness samples of files keep at most 100 rows of 1000 columns.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/io/kivdir.h"  // guessType
#include "base/values/kivvariantvector.h"
#include "chem/model/chemical.h"
#include "chem/model/molreader.h"  // the SD reader state the sample's records share
#include "engine/shell/interp/pagegate.h"  // pageMayRead
#include "engine/shell/interp/vkwords.h"  // the column word types
#include "engine/shell/vars/vkvars.h"
#include "tables/indexed/vektableaccess.h"
#include "tables/shell/sdtext.h"         // SD_TABLE_HEADER_ITEM
#include "tables/shell/tablevariant.h"   // cellChemical
#include "tables/shell/vektable.h"

namespace {

const int kSample = 100;  // values a shell-table column is judged by, rows of a file's sample
const int kSampleColumns = 1000;  // columns of a file's uniqueness sample
const unsigned kKeyOptions = 6;  // the unique SMILES key without salts and hydrogens

// Texts, a null one told apart from an empty one.
typedef std::pair<bool, std::string> Text;

Text text(const char* p) { return p ? Text(true, std::string(p)) : Text(false, std::string()); }
Text text(const KivString& s) {
  return s.isNull() ? Text(false, std::string()) : Text(true, std::string(s.data(), s.length()));
}

template <class T>
bool distinct(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return std::adjacent_find(values.begin(), values.end()) == values.end();
}

Text chemicalKey(const Chemical& c) { return text(c.uniqueKeySmiles(kKeyOptions)); }
Text chemicalKey(const KivVariant& value) { return chemicalKey(value.toChemical()); }

// Whether a file's uniqueness sample takes another row.
bool sampling(bool uniqueTest, const KivTable& table) { return uniqueTest && table.rowCount() < kSample; }

// The field's type widened to String when nothing typed it.
void nullToString(SqlFieldVector& fields) {
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].type == KV_Null) fields.r(i).type = KV_String;
}

void finish(SqlFieldVector& fields, bool uniqueTest, const KivTable& table) {
  if (uniqueTest) setMayBeUniqueFields(fields, table);
  nullToString(fields);
}

// The table's SQL primary-key column; -1 when it has none.
int keyColumn(const VekTable& table) {
  int key = -1;
  return table.findSqlPKeyColumn(&key) ? key : -1;
}

// fieldFromColumn with the key column looked up by the caller: the fields
// of a table look it up once, not once per integer column.
SqlField columnField(const VekTable& table, int col, bool uniqueTest, int key, bool* isKey) {
  if (isKey) *isKey = false;
  SqlField f;
  f.name = KivString("");  // the Null field of a column that is not there or of another kind
  const S_VATB* t = table.record();
  if (!t || !t->tb || col < 0 || col >= t->nCol || !t->tb[col]) return f;
  const void* array = t->tb[col];
  int type = t->tbty[col] | 1;
  KivString name(checkcolname(static_cast<const S_VAANY*>(array)->name));
  if (type == WD_IARRAY) {
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(array);
    f.type = KV_Int;
    if (uniqueTest) {
      std::vector<int> v;
      if (a->pt) v.assign(a->pt, a->pt + std::min(a->size, kSample));
      if (distinct(v)) f.flags |= FIELD_MAY_BE_UNIQUE;
    }
    if (isKey && key == col) *isKey = true;
  } else if (type == WD_RARRAY) {
    f.type = KV_Real;
  } else if (type == WD_SARRAY) {
    const S_VASTAY* a = static_cast<const S_VASTAY*>(array);
    int n = a->pt ? std::min(a->size, kSample) : 0, longest = 0;
    std::vector<Text> v;
    for (int i = 0; i < n; ++i) {
      const char* s = a->pt[i];
      longest = std::max(longest, s ? static_cast<int>(std::strlen(s)) : 0);
      if (uniqueTest) v.push_back(text(s));
    }
    f.type = KV_String;
    f.length = longest ? 2 * longest : 10;
    if (uniqueTest && distinct(v)) f.flags |= FIELD_MAY_BE_UNIQUE;
  } else if (type == WD_PARRAY) {
    const S_VAPTAY* a = static_cast<const S_VAPTAY*>(array);
    f.type = static_cast<KivVariantType>(VekTable::columnElementVariantType(t->tbty[col], a->itemKind));
    if (uniqueTest && f.type == KV_Chemical) {
      std::vector<Text> v;
      for (int i = 0, n = a->pt ? std::min(a->size, kSample) : 0; i < n; ++i)
        v.push_back(chemicalKey(cellChemical(a->pt[i])));
      if (distinct(v)) f.flags |= FIELD_MAY_BE_UNIQUE;
    }
  } else {
    return f;
  }
  f.name = name;
  f.columnIndex = col;
  return f;
}

}  // namespace

SqlField fieldFromColumn(const VekTable& table, int col, bool uniqueTest, bool* isKey) {
  return columnField(table, col, uniqueTest, isKey ? keyColumn(table) : -1, isKey);
}

SqlFieldVector fieldsFromTable(const VekTable& table, bool skipKey, bool uniqueTest,
                               const KivStringVector& fieldTexts) {
  const S_VATB* t = table.record();
  if (!t) return SqlFieldVector();
  SqlFieldVector fields(0);
  bool isKey = false;
  int key = keyColumn(table);
  if (fieldTexts.isNull()) {
    for (int c = 0; c < t->nCol; ++c) {
      SqlField f = columnField(table, c, uniqueTest, key, &isKey);
      if (!(skipKey && isKey)) fields.append(f);
    }
    return fields;
  }
  KivMap<KivString, int> byName = table.columnNameSearch();
  for (int i = 0; i < fieldTexts.size(); ++i) {
    SqlField f;
    if (!f.fromString(fieldTexts[i])) continue;
    int col = f.columnIndex;
    if (col < 0) {
      KivMap<KivString, int>::ConstIterator it = byName.find(f.name);
      if (it == byName.end()) continue;
      col = it.value();
    }
    // A column number from the text that is not a column of the table.
    if (col >= t->nCol) continue;
    SqlField guess = columnField(table, col, uniqueTest, key, &isKey);
    f.type = guess.type;
    f.name = guess.name;
    f.columnIndex = col;
    if (!(skipKey && isKey)) fields.append(f);
  }
  return fields;
}

bool isTableColumnAllUnique(const KivTable& table, int col) {
  if (col < 0 || col >= table.columnCount()) return false;
  int n = table.rowCount();
  switch (table.columnType(col)) {
    case KV_Int: {
      std::vector<int64_t> v;
      for (int r = 0; r < n; ++r) v.push_back(table.cell(r, col).toInt());
      return distinct(v);
    }
    case KV_Chemical: {
      std::vector<Text> v;
      for (int r = 0; r < n; ++r) v.push_back(chemicalKey(table.cell(r, col)));
      return distinct(v);
    }
    case KV_String: {
      std::vector<Text> v;
      for (int r = 0; r < n; ++r) {
        KivVariant cell = table.cell(r, col);
        v.push_back(cell.type() == KV_String ? text(cell.stringRef()) : Text(false, std::string()));
      }
      return distinct(v);
    }
    default: return false;
  }
}

void setMayBeUniqueFields(SqlFieldVector& fields, const KivTable& table) {
  for (int i = 0; i < fields.size() && i < table.columnCount(); ++i)
    if (isTableColumnAllUnique(table, i)) fields.r(i).flags |= FIELD_MAY_BE_UNIQUE;
}

SqlFieldVector fieldsFromSMI(KivFindex& index, int count, bool uniqueTest) {
  SqlFieldVector fields(0);
  KivTable table;
  int named = 0;  // letter names given so far
  index.begin(0);
  for (int r = 0; r < count && index.readRecord(); ++r) {
    KivStringVector words = smilesWords(index.record);
    for (int i = 0; i < words.size(); ++i) {
      KivVariantType hint = i < fields.size() ? fields[i].type : i == 0 ? KV_Chemical : KV_Null;
      KivVariantType type = KivVariant::fromStringGuessExtendedType(words[i], hint).type();
      if (i >= fields.size()) {
        SqlField f;
        f.name = i == 0 && type == KV_Chemical ? KivString("mol")
                                               : KivString::stdColumnName(named++, 'A', 26);
        fields.append(f);
      }
      SqlField& f = fields.r(i);
      f.type = type;
      if (type == KV_String) f.length = std::max(f.length, 2 * words[i].length());
    }
    if (sampling(uniqueTest, table) && words.size() > 0) {
      if (table.columnCount() == 0) table.addColumn(KivString("mol"), KV_Chemical);
      if (words.size() > kSampleColumns) words.resize(kSampleColumns);
      table.extendColumnNumber(words.size());
      table.resizeSetRowGuessTypes(table.rowCount(), words, GVector<KivVariantType>());
    }
  }
  finish(fields, uniqueTest, table);
  return fields;
}

SqlFieldVector fieldsFromSDF(KivFindex& index, int count, bool uniqueTest) {
  SqlFieldVector fields(0);
  fields.append(SqlField(KivString("mol"), KV_Chemical, 0));
  KivUniqueIndex<KivString> positions;
  positions.add(KivString("mol"));
  KivTable table;
  KivVariantVector row;
  S_KEMB reader{KivString()};
  index.begin(0);
  for (int r = 0; r < count && index.readRecord(); ++r) {
    Chemical c;
    KivStringVector items;
    if (!sdRecordChemical(index.record, reader, c, items)) return SqlFieldVector();
    bool sample = sampling(uniqueTest, table);
    if (sample) {
      row = KivVariantVector(std::min(fields.size(), kSampleColumns));
      row.r(0) = KivVariant(c);
    }
    for (int k = 0; k < items.size(); ++k) {
      KivString name = items[k].asUpper();
      // The table description the shell's SD writer puts in its records.
      if (name == SD_TABLE_HEADER_ITEM) continue;
      KivVariant value = sdItemValue(c, items[k]);
      int length = value.type() == KV_String ? 2 * value.toString().length() : 0;
      int at = positions.add(name);
      if (at >= fields.size()) {
        fields.append(SqlField(name, KivVariant::guessColumnType(KV_Null, value.type()), length));
      } else {
        SqlField& f = fields.r(at);
        f.type = KivVariant::guessColumnType(f.type, value.type());
        f.length = std::max(f.length, length);
      }
      if (sample && at < kSampleColumns) row.resizeSetAt(at, value);
    }
    if (sample) {
      table.extendColumnNumber(row.size());
      table.resizeSetRowGuessTypes(table.rowCount(), row);
    }
  }
  finish(fields, uniqueTest, table);
  return fields;
}

SqlFieldVector fieldsFromCSV(KivFindex& index, int count, bool uniqueTest,
                             TableReadHeaderMode mode) {
  SqlFieldVector fields(0);
  index.begin(0);
  bool header = mode == TableHeaderNames;
  if (header) {
    if (!index.readRecord()) return SqlFieldVector();
    GVector<KivString> names = index.record.parseCsv(',', 0);
    for (int k = 0; k < names.size(); ++k) {
      SqlField f;
      f.name = SqlField::makeSqlName(names[k].trimmed()).asUpper();
      f.columnIndex = k;
      fields.append(f);
    }
  }
  KivTable table;
  if (uniqueTest) table.extendColumnNumber(std::min(fields.size(), kSampleColumns));
  for (int r = 0; r < count && index.readRecord(); ++r) {
    GVector<KivString> values = index.record.parseCsv(',', fields.size());
    if (!header && r == 0) {
      for (int k = 0; k < values.size(); ++k) {
        SqlField f;
        f.name = KivString::stdColumnName(k, 'A', 26);
        f.columnIndex = k;
        fields.append(f);
      }
      // The fields are known only now: the sample gets their columns.
      if (uniqueTest) table.extendColumnNumber(std::min(fields.size(), kSampleColumns));
      continue;
    }
    int n = std::min(values.size(), fields.size());
    for (int k = 0; k < n; ++k) {
      const KivString& v = values[k];
      SqlField& f = fields.r(k);
      f.type = KivVariant::fromStringGuessExtendedType(v, f.type).type();
      f.length = std::max(f.length, v.isEmpty() ? 10 : 2 * v.length() + 10);
    }
    if (sampling(uniqueTest, table)) {
      // Values beyond the fields, or beyond the sample's columns, have no
      // column in the sample.
      KivStringVector kept(std::min(n, kSampleColumns));
      for (int k = 0; k < kept.size(); ++k) kept.r(k) = values[k];
      table.resizeSetRowGuessTypes(table.rowCount(), kept, GVector<KivVariantType>());
    }
  }
  finish(fields, uniqueTest, table);
  return fields;
}

SqlFieldVector fieldsFromFile(KivFileFormat format, KivFindex& index, int count, bool uniqueTest) {
  if (count == -1) {
    count = index.count();
    if (format == FileFormatCsvHeader) return fieldsFromCSV(index, count - 1, uniqueTest, TableHeaderNames);
  }
  switch (format) {
    case FileFormatSdf: return fieldsFromSDF(index, count, uniqueTest);
    case FileFormatSmiles: return fieldsFromSMI(index, count, uniqueTest);
    case FileFormatCsv:
      return fieldsFromCSV(index, count, uniqueTest, static_cast<TableReadHeaderMode>(2));
    case FileFormatCsvHeader: return fieldsFromCSV(index, count, uniqueTest, TableHeaderNames);
    default: return SqlFieldVector();
  }
}

SqlFieldVector fieldsFromFile(const KivString& path, KivFileFormat format) {
  if (path.isEmpty() || !pageMayRead(path.c_str())) return SqlFieldVector();
  if (format == FileFormatUnknown) format = KivDir::guessType(path);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return SqlFieldVector();
  KivFindex index;
  SqlFieldVector fields;
  if (index.buildIndex(format, f, nullptr, kSample)) fields = fieldsFromFile(format, index, -1, false);
  std::fclose(f);
  return fields;
}
