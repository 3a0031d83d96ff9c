// KivTable's binary record, little-endian: the 64-bit size of what follows
// it, the 32-bit version 0, the names (packed count or packed null, then
// each string), the column and row counts, each column's attribute and
// values, and each row's flags. The reader fills a separate table and
// swaps it in only when the whole record has read.
#include "base/eval/kivtable.h"

#include "base/io/ubinstream.h"

namespace kivtable_binary_h {

bool writeNames(OBinStream* out, const KivStringVector& names) {
  if (names.isNull()) return out->writePackedNull();
  if (!out->writePackedLength(names.size())) return false;
  for (int i = 0; i < names.size(); ++i)
    if (!names[i].writeBinary(out)) return false;
  return true;
}

bool readNames(IBinStream* in, KivStringVector& names) {
  int n = 0;
  bool isNull = false;
  if (!in->readPackedLength(n, &isNull)) return false;
  if (isNull) {
    names = KivStringVector();
    return true;
  }
  // Every name takes at least one byte.
  if (n < 0 || n > in->bytesLeft()) return false;
  KivStringVector read(n);
  for (int i = 0; i < n; ++i)
    if (!read.r(i).readBinary(in)) return false;
  names = read;
  return true;
}

// The two counts, each checked against the bytes left: at least 4 per
// column and 2 per row follow.
bool readCounts(IBinStream* in, int& nColumns, int& nRows) {
  if (!in->read4(nColumns) || !in->read4(nRows)) return false;
  if (nColumns < 0 || nRows < 0) return false;
  return 4LL * nColumns + 2LL * nRows <= in->bytesLeft();
}

}  // namespace kivtable_binary_h

using namespace kivtable_binary_h;

bool KivTable::writeBinary(OBinStream* out) const {
  long sizeAt = static_cast<long>(out->length());
  if (!out->write8(0UL) || !out->write4(0)) return false;
  if (!writeNames(out, names)) return false;
  if (!out->write4(columns.size()) || !out->write4(rows.size())) return false;
  for (int k = 0; k < columns.size(); ++k)
    if (!out->write4(static_cast<int>(columns[k].attribute)) || !columns[k].values.writeBinary(out))
      return false;
  for (int r = 0; r < rows.size(); ++r)
    if (!out->write2(static_cast<unsigned short>(rows[r].flags))) return false;
  unsigned long size = static_cast<unsigned long>(out->length() - sizeAt - 8);
  return out->modify8(sizeAt, size);
}

bool KivTable::readBinary(IBinStream* in) {
  long size = 0;
  if (!in->read8(size)) return false;
  int64_t bodyStart = in->position();
  int version = 0;
  if (!in->read4(version)) return false;  // not checked: only version 0 exists
  KivTable fresh;
  if (!readNames(in, fresh.names)) return false;
  int nColumns = 0, nRows = 0;
  if (!readCounts(in, nColumns, nRows)) return false;
  fresh.columns = GVector<KivTableColumn>(nColumns);
  for (int k = 0; k < nColumns; ++k) {
    KivTableColumn& c = fresh.columns.r(k);
    int attribute = 0;
    if (!in->read4(attribute) || !c.values.readBinary(in)) return false;
    c.attribute = attribute;
  }
  fresh.rows = GVector<KivTableRow>(nRows);
  for (int r = 0; r < nRows; ++r) {
    unsigned short flags = 0;
    if (!in->read2(flags)) return false;
    fresh.rows.r(r).flags = flags;
  }
  // The size must cover what was read and lie inside the stream; what the
  // record holds beyond that is skipped.
  int64_t consumed = in->position() - bodyStart;
  if (size < consumed || size > in->size - bodyStart) return false;
  in->next = in->first + bodyStart + size;
  swap(fresh);
  return true;
}
