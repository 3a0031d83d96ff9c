// KivFindexTableAccess: the rows of an SD, SMILES or CSV file read one
// record at a time through the file's record index, converted into rows of
// the reader's columns; the SD and SMILES record decoding that the column
// guess reads its samples with too.
#include "tables/indexed/vektableaccess.h"

#include "base/io/kivregex.h"  // the white space between SMILES words
#include "base/values/kivvariantvector.h"
#include "chem/model/chemdata.h"      // the SD record's data items
#include "chem/model/chemical.h"
#include "chem/model/molreader.h"     // the SD reader state and record reading
#include "engine/shell/interp/messages.h"    // wrwarn_cond_strz
#include "engine/shell/interp/pagegate.h"    // pageMayRead
#include "engine/util/rdots.h"        // the progress line

namespace {

// Feeds rows from a flat file: a record index finds each record, and a decoder chosen by format
// turns its text into the cells of the caller's row. The format is stored when the index is built
// and also decides whether a name map is made, so the columns must be set afterwards. loadNextRow
// leaves the record text in the index and getRow converts that text. SD values find their columns
// by name, SMILES words and CSV fields by source number.
int lookup(const KivMap<KivString, int>& map, const KivString& key) {
  KivMap<KivString, int>::ConstIterator it = map.find(key);
  return it != map.end() ? it.value() : -1;
}

}  // namespace

bool sdRecordChemical(const KivString& record, S_KEMB& reader, Chemical& c, KivStringVector& items) {
  return String2Chemical(record, c, &items, reader) && !c.isNull();
}

KivVariant sdItemValue(const Chemical& c, const KivString& name) {
  int p = c->propIndexByName(name);
  return p >= 0 ? c->props[p].second : KivVariant();
}

KivStringVector smilesWords(const KivString& record) { return record.split(*KivRegex::whitespace(), SkipEmptyParts); }

KivFindexTableAccess::KivFindexTableAccess() : format_(FileFormatUnknown), file_(nullptr) {}

KivFindexTableAccess::~KivFindexTableAccess() {
  if (file_) std::fclose(file_);
}

bool KivFindexTableAccess::openFile(const KivString& path) {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!path.isEmpty() && pageMayRead(path.c_str())) file_ = std::fopen(path.c_str(), "rb");
  // The index must not read through a handle that is gone.
  findex_.file = file_;
  findex_.current = -1;
  return file_ != nullptr;
}

bool KivFindexTableAccess::buildIndex(KivFileFormat format) {
  format_ = format;
  if (!file_) return false;
  findex_.messageCallback = wrwarn_cond_strz;
  return findex_.buildIndex(format, file_, rdots, -1);
}

void KivFindexTableAccess::setColumns(const KivStringVector& names,
                                      const GVector<KivVariantType>& types,
                                      const NumVector<int>& order) {
  columnNames_ = names;
  columnTypes_ = types;
  columnOrder_ = order;
  if (format_ != FileFormatSdf) return;
  nameIndex_.clear();
  for (int i = 0; i < names.size(); ++i) {
    // For the names mol, ID, ID, NAME the map holds only mol at 0 and ID at 1.
    if (nameIndex_.contains(names[i])) break;
    nameIndex_.insert(names[i], i);
  }
}

bool KivFindexTableAccess::guessColumnsFromFile() {
  // Guessing moves the shared index through its records, so beginRows has to come before the first
  // row is loaded.
  SqlFieldVector fields = fieldsFromFile(format_, findex_, 100, false);
  if (fields.isNull()) return false;
  setColumns(fields.listColumnNames(false), fields.listColumnElementTypes(false), NumVector<int>());
  return true;
}

int KivFindexTableAccess::countRows() {
  int n = findex_.count();
  // 11 records give 10 rows; the test on n keeps an empty file at 0 instead of -1.
  return format_ == FileFormatCsvHeader && n > 0 ? n - 1 : n;
}

void KivFindexTableAccess::beginRows() {
  findex_.begin(0);
  if (format_ == FileFormatCsvHeader) findex_.readRecord();
}

bool KivFindexTableAccess::loadNextRow() { return findex_.readRecord(); }

// With order {2, 0}, column 0 reads source 2, column 1 reads source 0 and column 2 gets -1, which
// makes the SMILES and CSV decoders reject the row.
int KivFindexTableAccess::source(int i) const {
  if (columnOrder_.isNull()) return i;
  return i < columnOrder_.size() ? columnOrder_[i] : -1;
}

KivVariant KivFindexTableAccess::typed(const KivString& text, int i) const {
  KivVariant value(text);
  if (i >= columnTypes_.size() || columnTypes_[i] == KV_String) return value;
  return value.convertTo(columnTypes_[i]);
}

bool KivFindexTableAccess::getRow(KivVariantVector& row) {
  int n = columnNames_.size();
  // Either branch leaves no value of the previous row behind, which matters where an SD record
  // lacks an item.
  if (row.size() != n) row = KivVariantVector(n);
  else row.setAll(KivVariant());
  switch (format_) {
    case FileFormatSdf: return sdRow(row);
    case FileFormatSmiles: return smilesRow(row);
    case FileFormatCsvHeader: {
      // A current of 1 gives last 0, the header, answered with a row of nulls and true; 2 gives
      // the first data line.
      int last = findex_.current >= 0 ? findex_.current - 1 : findex_.offsets.size() - 1;
      if (last <= 0) return true;  // the header line
      return csvRow(row);
    }
    case FileFormatCsv: return csvRow(row);
    default: return false;
  }
}

bool KivFindexTableAccess::sdRow(KivVariantVector& row) {
  if (!sdReader_) sdReader_.reset(new S_KEMB(KivString()));
  Chemical c;
  KivStringVector items;
  if (!sdRecordChemical(findex_.record, *sdReader_, c, items)) return false;
  // The structure's key is lower case while item names are looked up in upper case, so a data item
  // called mol becomes MOL and does not overwrite the structure.
  int at = lookup(nameIndex_, KivString("mol"));
  if (at >= 0 && at < row.size()) row.r(at) = KivVariant(c);
  for (int k = 0; k < items.size(); ++k) {
    // Items without a column are skipped and columns without an item stay null; neither fails the
    // row.
    at = lookup(nameIndex_, items[k].asUpper());
    if (at >= 0 && at < row.size()) row.r(at) = sdItemValue(c, items[k]);
  }
  return true;
}

bool KivFindexTableAccess::smilesRow(KivVariantVector& row) {
  KivStringVector words = smilesWords(findex_.record);
  if (words.isEmpty()) return false;
  Chemical c;
  // The first word must parse as a structure even when no column asks for source 0.
  if (!c.fromSmarts(words[0], nullptr, 1)) return false;
  for (int i = 0; i < row.size(); ++i) {
    int s = source(i);
    if (s < 0 || s >= words.size()) return false;
    row.r(i) = s == 0 ? KivVariant(c) : typed(words[s], i);
  }
  return true;
}

bool KivFindexTableAccess::csvRow(KivVariantVector& row) {
  GVector<KivString> fields = findex_.record.parseCsv(',', row.size());
  for (int k = 0; k < row.size(); ++k) {
    int s = source(k);
    // Fields that no column refers to are ignored, but a short line fails at the first column
    // whose field is missing.
    if (s < 0 || s >= fields.size()) return false;
    row.r(k) = typed(fields[s], k);
  }
  return true;
}
