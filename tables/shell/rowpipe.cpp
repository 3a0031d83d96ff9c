// The binary row pipe: each row of a table as a self-contained record of
// the magic 0x04F248EA, a 64-bit length of the rest, the column names and
// the row's values; records written to a stdio stream or a named file, and
// read back from the input buffer into a shell or free-standing table with
// columns matched by name from record to record.
#include "tables/shell/rowpipe.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "base/eval/kivtable.h"
#include "base/io/ubinstream.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"
#include "tables/shell/vektable.h"

namespace {

const unsigned int kMagic = 0x04F248EAu;
const unsigned long long kAppend = 1;
const unsigned long long kErrorBit = 1ULL << 61;

// The selection word bit of a bit number; none outside the word.
unsigned int rowMask(int rowBit) { return rowBit >= 0 && rowBit < 32 ? 1u << rowBit : 0u; }

// Whether two name lists hold the same names in the same order.
bool sameNames(const KivStringVector& a, const KivStringVector& b) {
  if (a.isNull() != b.isNull() || a.size() != b.size()) return false;
  for (int i = 0; i < a.size(); i++)
    if (a[i].length() != b[i].length() || a[i].compare(b[i], ExactBytes) != 0) return false;
  return true;
}

// The column of each name, columns added at the end for names the table
// has not seen, typed by the record's value.
NumVector<int> columnMapFor(KivTable& table, const KivStringVector& names,
                            const KivVariantVector& values) {
  NumVector<int> map(names.size());
  for (int i = 0; i < names.size(); i++) {
    int c = table.findColumnByName(names[i], ExactBytes);
    if (c < 0) {
      table.addColumn(names[i], values[i].type());
      c = table.columnCount() - 1;
    }
    map.r(i) = c;
  }
  return map;
}

// Every record from the stream into the generic table, until one does not
// read or its row is refused.
void collectRows(IBinStream* s, KivTable& table) {
  KivStringVector previous;
  NumVector<int> map;  // null: values in column order
  bool first = true;
  for (;;) {
    KivStringVector names;
    KivVariantVector values = readRowBinary(s, names);
    if (values.isNull() || names.size() != values.size()) return;
    if (first) {
      GVector<KivVariantType> types(values.size());
      for (int i = 0; i < values.size(); i++) types.r(i) = values[i].type();
      table.setColumns(names, types);
      first = false;
    } else if (!sameNames(names, previous)) {
      map = columnMapFor(table, names, values);
    }
    previous = names;
    if (table.appendRow(values, map) < 0) return;
  }
}

// The table the rows go to: free-standing without a name, the existing
// shell table with the append flag, else a new shell table. *made tells
// whether it was made here.
S_VATB* targetTable(const char* name, unsigned long long flags, bool* made) {
  *made = true;
  VekTable t;
  if (!name) {
    t.make(0);
    return t.record();
  }
  int index = -1;
  if ((flags & kAppend) && fnimna(name, &index) == WD_TABLE) {
    *made = false;
    return &sh->vatb[index];
  }
  t.makeInShell(KivString(name), 0, false);
  return t.record();
}

}  // namespace

bool VekTable::writeRowBinary(int row, const KivStringVector& names, OBinStream* s) const {
  if (!t || !s || row < 0 || row >= t->nRow) return false;
  if (!s->write4(kMagic)) return false;
  long lengthAt = s->length();
  if (!s->write8(0UL)) return false;
  long body = s->length();
  KivVariantVector values(0);
  for (int c = 0; t->tb && c < t->nCol; c++) values.append(elementAsVariant(t->tbty[c], t->tb[c], row));
  if (!names.writeBinary(s) || !writeBinary(s, values)) return false;
  return s->modify8(lengthAt, static_cast<unsigned long>(s->length() - body));
}

bool VekTable::writeBinaryPipe(FILE* f, int rowBit) const {
  if (!t || !f) return false;
  // Records are no text for a terminal: it gets the row summary.
  if (isatty(fileno(f))) {
    showBinaryInfo(rowBit);
    return true;
  }
  KivStringVector names = columnNames(true);
  unsigned int mask = rowMask(rowBit);
  for (int row = 0; t->ms && row < t->nRow; row++) {
    if (!(static_cast<unsigned int>(t->ms[row]) & mask)) continue;
    OBinStream record;
    if (!writeRowBinary(row, names, &record)) return false;
    size_t n = static_cast<size_t>(record.length());
    if (std::fwrite(record.data(), 1, n, f) != n) return false;
  }
  return std::fflush(f) == 0;
}

int vkWriteTablePipe(S_VATB* table, int rowBit) {
  if (!table) return 0;
  const char* name = gecmst(nullptr);
  FILE* f = stdout;
  if (name) {
    int errors = sh->errorCount;
    f = efopen(name, "w");
    // The opener names most failures itself; a silent one is named here.
    if (!f) return sh->errorCount == errors ? wrer("cannot open %s for writing\n", name) : 0;
  } else {
    gecmop(cm_stdout);
  }
  bool ok = VekTable(table).writeBinaryPipe(f, rowBit);
  if (f != stdout && std::fclose(f) != 0) ok = false;
  return ok ? 1 : 0;
}

KivVariantVector readRowBinary(IBinStream* s, KivStringVector& names) {
  unsigned int magic = 0;
  unsigned long length = 0;
  if (!s) return KivVariantVector::null;
  if (!s->read4(magic) || !s->read8(length)) {
    // A failed read moves past the end: the stream stops at its end.
    if (s->position() > s->size) s->next = s->first + s->size;
    return KivVariantVector::null;
  }
  int64_t start = s->position();
  uint64_t left = static_cast<uint64_t>(s->bytesLeft());
  // A length counts only when the stream holds it; the record is read
  // within it, so that a short length never reads into the next record.
  bool whole = static_cast<uint64_t>(length) <= left;
  IBinStream body(s->first + start, static_cast<int64_t>(whole ? length : left));
  KivVariantVector values;
  bool ok = names.readBinary(&body) && readBinary(&body, values);
  int64_t stop = whole ? static_cast<int64_t>(length) : body.position();
  if (stop > static_cast<int64_t>(left)) stop = static_cast<int64_t>(left);
  s->next = s->first + start + stop;
  return ok ? values : KivVariantVector::null;
}

S_VATB* rdTableMolBinPipe(const char* name, int* rows, unsigned long long flags) {
  if (!sh) return nullptr;
  // The bytes from the read position to the end of the buffer (a buffer
  // without a start counts its length from the position).
  const char* at = sh->gbfipo;
  const char* base = sh->gbfibf ? sh->gbfibf : sh->gbfipo;
  int64_t n = 0;
  if (at && base && at >= base && at - base <= sh->gbfiln) n = sh->gbfiln - (at - base);
  IBinStream s(at, at ? n : 0);
  KivTable generic;
  collectRows(&s, generic);
  bool made = false;
  S_VATB* record = targetTable(name, flags, &made);
  if (!record) {
    bclose(kErrorBit, nullptr);
    return nullptr;
  }
  if (rows) *rows = generic.rowCount();
  VekTable t(record);
  // A table that has columns or rows takes the rows by name; an empty one
  // takes the generic table's columns as well.
  bool filling = record->nRow == 0 && record->nCol == 0;
  bool ok = filling ? t.setFromTable(generic) : t.addTableRows(generic, 1, -1);
  if (!ok) {
    // A refused fill leaves the columns added before it, not all filled.
    if (made && !name) t.kill();
    else if (made) VekTable::killInShell(t);
    else if (filling) t.deleteAllColumns();
    bclose(kErrorBit, nullptr);
    return nullptr;
  }
  bclose(0, nullptr);
  return record;
}
