// KivTable's CSV text: writing with the separator deciding what is quoted,
// reading a file through its record index (every record is data) and
// reading lines from an input with an optional header line, comment lines
// and a type list. The readers fill a separate table and swap it in.
#include <cctype>  // for isalnum

#include "base/eval/kivfindex.h"
#include "base/eval/kivtable.h"
#include "base/io/kivfd.h"
#include "base/values/kivvariantvector.h"

namespace kivtable_csv_h {

// Separators that can occur inside a number make every value quoted when
// needed, numbers included.
bool separatorInNumbers(char separator) {
  return std::isalnum(static_cast<unsigned char>(separator)) || separator == '.' ||
         separator == '+' || separator == '-';
}

void appendRowText(const KivTable& t, int row, char separator, bool numbersToo, KivString& out) {
  for (int k = 0; k < t.columns.size(); ++k) {
    if (k > 0) out.append(separator);
    KivVariant v = t.cell(row, k);
    if (numbersToo)
      out += v.toString().escapedForCsv(separator);
    else
      out += v.toCsvEscapedString(separator);
  }
  out.append('\n');
}

// Stores the fields as a new last row, after making room for them.
void appendFields(KivTable& t, const KivStringVector& fields,
                  const GVector<KivVariantType>& types) {
  t.extendColumnNumber(fields.size());
  t.resizeSetRowGuessTypes(t.rowCount(), fields, types);
}

}  // namespace kivtable_csv_h

using namespace kivtable_csv_h;

bool KivTable::writeAsCsvTo(KivString& out, char separator, unsigned options) const {
  if ((options & 1) && names.isNull()) return false;
  if (out.isNull()) out = KivString("");
  if (options & 1) {
    names.writeAsCsvTo(out, separator);
    out.append('\n');
  }
  bool numbersToo = separatorInNumbers(separator);
  for (int r = 0; r < rows.size(); ++r) appendRowText(*this, r, separator, numbersToo, out);
  return true;
}

void KivTable::readFromCsvFile(char separator, FILE* file, TableReadHeaderMode, Progress progress) {
  KivFindex index;
  KivTable fresh;
  if (!index.buildCsvIndex(file, separator, progress, -1)) {
    swap(fresh);
    return;
  }
  fresh.resizeEmptyTable(index.count());
  GVector<KivVariantType> noTypes;
  if (index.begin(0)) {
    for (int i = 0; index.readRecord(); ++i) {
      KivStringVector fields = index.record.parseCsv(separator, fresh.columnCount());
      fresh.extendColumnNumber(fields.size());
      fresh.resizeSetRowGuessTypes(i, fields, noTypes);
    }
  }
  fresh.generateColumnNames(fresh.columnCount());
  swap(fresh);
}

void KivTable::readFromCsvInput(KivIn& in, const KivString& separators, TableReadHeaderMode mode,
                                char comment, const GVector<KivVariantType>& types) {
  KivTable fresh;
  KivString line;
  if (in.atEnd() || !in.readString(line, false, false, true)) {
    swap(fresh);
    return;
  }
  if (mode == TableHeaderNames) {
    // The header is never a comment line.
    fresh.setColumns(line.parseCsvAnyOf(separators, -1), GVector<KivVariantType>());
  } else if (comment == 0 || line.isEmpty() || line[0] != comment) {
    appendFields(fresh, line.parseCsvAnyOf(separators, -1), types);
  }
  while (in.readString(line, false, false, true)) {
    if (comment != 0 && line.length() > 0 && line[0] == comment) continue;
    appendFields(fresh, line.parseCsvAnyOf(separators, fresh.columnCount()), types);
  }
  fresh.generateMissingColumnNames();
  swap(fresh);
}

void KivTable::readFromCsvInputString(const KivString& text, const KivString& separators,
                                      TableReadHeaderMode mode,
                                      const GVector<KivVariantType>& types) {
  StringKivIn in(text);
  in.setName(KivString("buffer"));
  readFromCsvInput(in, separators, mode, 0, types);
}
