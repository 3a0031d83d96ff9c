// ZDB tables: the columns of a layout, the extra header with the column
// descriptions and the table-level vectors, rows written from and read into
// the columns, and the row index of the open file.
#include "tables/indexed/zdb.h"

#include <sys/types.h>  // for off_t

#include "base/io/ubinstream.h"

namespace zdbtable {

// The header bytes of the current row of a layout: presence bits and the
// lengths of its present variable strings.
unsigned long rowHeaderBytes(const RawEssence& raw) {
  const int n = raw.types.size();
  // The weight of notNull is the number of fields without a presence bit: 10 fields with one never
  // null leave 9, which take (9 + 7) / 8 = 2 bytes.
  unsigned long bytes = static_cast<unsigned long>((n - raw.notNull.weight() + 7) / 8);
  for (int i = 0; i < n; ++i)
    if (raw.present[i] && isVariableStringType(raw.types[i]))
      bytes += static_cast<unsigned long>(RawEssence::dfieldLenLen(raw.types[i]));
  return bytes;
}

// A packed count, backed by at least width bytes each in the stream.
bool readCount(IBinStream& s, int width, int& n, bool& isNull) {
  isNull = false;
  if (!s.readPackedLength(n, &isNull)) return false;
  if (isNull) return true;
  // A count of 1000 with width 4 needs 4000 bytes left, so a damaged count is refused before a
  // vector is sized from it. The product is formed in 64 bits and cannot overflow. For a null
  // vector n is not checked, so callers test isNull first.
  return n >= 0 && static_cast<int64_t>(n) * width <= s.bytesLeft();
}

}  // namespace zdbtable

// The count starts at zero; the first URefPointer to the layout takes the first reference.
TableEssence::TableEssence() : refCount(0) {}

TableEssence::~TableEssence() {}

void TableEssence::addColumn(ColumnPack* column, const KivString& name) {
  if (!column) return;
  column->name = name;
  // The column now belongs to the reference count, and the caller must not delete it.
  columns.append(URefPointer<ColumnPack>(column));
  column->addTo(&raw, true);
}

int TableEssence::findColumnByName(const KivString& name) const {
  for (int i = 0; i < columns.size(); ++i) {
    const KivString& c = columns[i]->name;
    // A null name finds only a column whose name is null, not one with an empty name. With
    // duplicates the first column wins.
    if (name.isNull() ? c.isNull() : (!c.isNull() && c == name)) return i;
  }
  return -1;
}

int TableEssence::findColumnByType(KivVariantType type) const {
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i]->variantType() == type) return i;
  return -1;
}

bool TableEssence::isCompatibleWith(const TableEssence& o) const {
  if (!raw.isCompatibleWith(o.raw) || columns.size() != o.columns.size()) return false;
  // Kinds are compared as well because string and value columns share one field type, so the field
  // layouts alone cannot tell them apart.
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i]->kind != o.columns[i]->kind) return false;
  return true;
}

void TableEssence::clearRowData() {
  for (int i = 0; i < columns.size(); ++i) columns[i]->hasValue = false;
}

bool TableEssence::writeHeader(OBinStream& s) const {
  if (columns.size() != raw.types.size() || !raw.writeHeader(s)) return false;
  const long at = s.length();
  // The 8 zero bytes hold the place of the extra header's length, unknown until all is written;
  // the 1 is the version that readHeaderExtra demands.
  if (!s.write8(0UL) || !s.write4(1)) return false;
  for (int i = 0; i < columns.size(); ++i)
    if (!columns[i] || !columns[i]->writeHeader(s)) return false;
  if (!headerBits.writeBinary(&s)) return false;
  // A null vector and an empty one are written differently, so that reading gives back the same
  // one.
  bool ok = headerInts.isNull() ? s.writePackedNull() : s.writePackedLength(headerInts.size());
  for (int i = 0; ok && i < headerInts.size(); ++i) ok = s.write4(headerInts[i]);
  ok = ok && (headerReals.isNull() ? s.writePackedNull() : s.writePackedLength(headerReals.size()));
  for (int i = 0; ok && i < headerReals.size(); ++i) ok = s.write8(headerReals[i]);
  ok = ok && (headerStrings.isNull() ? s.writePackedNull() : s.writePackedLength(headerStrings.size()));
  for (int i = 0; ok && i < headerStrings.size(); ++i) ok = headerStrings[i].writeBinary(&s);
  // The length leaves out its own 8 bytes: with at = 100 and a stream now 160 long, 52 is stored.
  return ok && s.modify8(at, static_cast<unsigned long>(s.length() - at - 8));
}

bool TableEssence::readHeader(IBinStream& s) {
  unsigned long x = 0;
  if (raw.readSignature(s) != RawEssence::NoError || raw.readHeaderBody(s, &x) != RawEssence::NoError)
    return readError();
  return readHeaderExtra(s, x);
}

bool TableEssence::readHeader(FILE* f) {
  unsigned long x = 0;
  // The size limit is tested before the buffer is read, which also keeps the cast to int below in
  // range.
  if (raw.readHeader(f, &x) != RawEssence::NoError || x > RawEssence::kMaxBlock) return readError();
  KivString extra;
  if (x > 0 && !extra.readBytesGreedy(f, static_cast<int>(x))) return readError();
  IBinStream s(extra);
  return readHeaderExtra(s, x);
}

// The column headers and vectors are read from the X bytes alone; what a
// newer writer put behind them is skipped. A header refused in any part
// leaves no columns, so no half-built layout is used for rows.
bool TableEssence::readHeaderExtra(IBinStream& s, unsigned long x) {
  columns = GVector<URefPointer<ColumnPack>>();
  // A length above the signed 64-bit range turns negative in the cast and is refused here, before
  // the comparison with the bytes left could accept it.
  if (static_cast<int64_t>(x) < 0 || static_cast<int64_t>(x) > s.bytesLeft()) return readError();
  // The inner stream ends after the x bytes, so a damaged column header cannot read on into the
  // rows.
  IBinStream in(s.next, static_cast<int64_t>(x));
  const int n = raw.types.size();
  GVector<URefPointer<ColumnPack>> cols(n);
  int version;
  if (!in.read4(version) || version != 1) return readError();
  for (int i = 0; i < n; ++i) {
    ColumnPack* c = ColumnPack::createFromBinary(in, raw.types[i]);
    if (!c) return readError();
    cols.r(i) = c;
  }
  KivBitSet bits;
  if (!bits.readBinary(&in)) return readError();
  int count;
  bool isNull;
  GVector<int> ints;
  if (!zdbtable::readCount(in, 4, count, isNull)) return readError();
  if (!isNull) ints = GVector<int>(count);
  for (int i = 0; !isNull && i < count; ++i)
    if (!in.read4(ints.r(i))) return readError();
  GVector<double> reals;
  if (!zdbtable::readCount(in, 8, count, isNull)) return readError();
  if (!isNull) reals = GVector<double>(count);
  for (int i = 0; !isNull && i < count; ++i)
    if (!in.read8(reals.r(i))) return readError();
  GVector<KivString> strings;
  // Even an empty string takes at least one byte, hence the width of 1.
  if (!zdbtable::readCount(in, 1, count, isNull)) return readError();
  if (!isNull) strings = GVector<KivString>(count);
  for (int i = 0; !isNull && i < count; ++i)
    if (!strings.r(i).readBinary(&in)) return readError();
  // The members are replaced only now that every part has been read; until here the results are in
  // locals, which are released on failure.
  columns = cols;
  headerBits = bits;
  headerInts = ints;
  headerReals = reals;
  headerStrings = strings;
  // Reading went through the inner stream and did not move s, so it is advanced here to the first
  // row.
  s.skip(static_cast<int64_t>(x));
  return true;
}

bool TableEssence::begin(FILE* f) {
  unsigned long x = 0;
  if (raw.readHeader(f, &x) != RawEssence::NoError) return readError();
  // The extra header is jumped over unread, so the column objects are not refreshed; readHeader is
  // the way to get them.
  if (fseeko(f, static_cast<off_t>(x), SEEK_CUR)) return readError();
  return true;
}

bool TableEssence::writeRow(OBinStream& s) {
  const int n = raw.types.size();
  if (columns.size() != n) return false;
  const long start = s.length();
  raw.newRow();
  for (int i = 0; i < n; ++i) {
    const ColumnPack* c = columns[i];
    if (!c->hasValue) {
      // Nulls and lengths must be settled before writeRowHeader, which puts them ahead of the
      // data.
      raw.setNull(i);
    } else if (isVariableStringType(raw.types[i])) {
      raw.fieldLengths.r(i) = c->length;
      raw.rowDataSize += c->length;
    }
  }
  if (!raw.writeRowHeader(s)) return false;
  for (int i = 0; i < n; ++i)
    if (columns[i]->hasValue && !columns[i]->writeValue_v(s)) return false;
  return static_cast<unsigned long>(s.length() - start) == 12 + raw.rowDataSize + zdbtable::rowHeaderBytes(raw);
}

bool TableEssence::readRow(IBinStream& s) {
  const int64_t start = s.position();
  unsigned long size = 0;
  if (raw.readRowSignature(s, &size) != RawEssence::NoError) return readError();
  if (raw.readRowHeaderBody(s) != RawEssence::NoError) return readError();
  const unsigned long header = zdbtable::rowHeaderBytes(raw);
  // Three checks narrow down damage: the header's size here, each field's length in readRowBody,
  // and the whole row at the end.
  if (static_cast<unsigned long>(s.position() - start) != 12 + header) return readError();
  if (!readRowBody(s)) return readError();
  if (static_cast<unsigned long>(s.position() - start) != 12 + header + raw.rowDataSize)
    return readError();
  return true;
}

bool TableEssence::readRowBody(IBinStream& s) {
  const int n = raw.types.size();
  if (columns.size() != n) return readError();
  for (int i = 0; i < n; ++i) {
    ColumnPack* c = columns[i];
    if (!raw.present[i]) {
      // Clearing the flag keeps the previous row's value from passing for this row's.
      c->hasValue = false;
      continue;
    }
    const int64_t before = s.position();
    const unsigned long len = raw.fieldLengths[i];
    if (!c->readValue(len, s) || static_cast<unsigned long>(s.position() - before) != len)
      return readError();
  }
  return true;
}

bool TableEssence::readNextRow(FILE* f, bool* ok, KivString& buffer) {
  bool done = false;
  if (!ok) ok = &done;
  *ok = false;
  unsigned long size = 0;
  RawEssence::ReadError e = RawEssence::NoError;
  // The signature reader returns false both at the end of the rows and on damage; e tells which,
  // and ok passes it on.
  if (!raw.readNextRowSignature(f, &size, &e)) {
    *ok = e == RawEssence::NoError;
    return false;
  }
  if (size > RawEssence::kMaxBlock) return readError();
  // The buffer is emptied first, so a row of size 0 does not see the bytes of the previous one.
  buffer = KivString("");
  if (size > 0 && !buffer.readBytesGreedy(f, static_cast<int>(size))) return readError();
  IBinStream s(buffer);
  // The signature was already taken from the file, so decoding starts at the header body, and the
  // row must use up the buffer exactly.
  if (raw.readRowHeaderBody(s) != RawEssence::NoError || !readRowBody(s) || s.bytesLeft() != 0)
    return readError();
  *ok = true;
  return true;
}

bool TableEssence::createIndex(FILE* f, RawEssence::Progress progress) {
  // Reading the whole header both fills the columns and leaves the file at the first row, where
  // the index scan begins.
  if (!readHeader(f)) return readError();
  return raw.createIndex(f, index, progress) == RawEssence::NoError || readError();
}

bool TableEssence::readError() const { return false; }
