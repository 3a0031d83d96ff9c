// VekTableEssence: shell tables as ZDB layouts and rows, and the cache of
// the layouts of ZDB files. A cache entry remembers the file's size,
// modification time and identity when it was filled, so a file rewritten
// since is never read at the offsets of its old layout.
#include "tables/indexed/vekzdb.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "base/io/kivdir.h"
#include "base/values/kivmap.h"
#include "base/values/kivvariant.h"
#include "base/io/ubinstream.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"  // bsnew
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/parray.h"  // freeParrayItem
#include "tables/shell/pitem.h"   // sequence items
#include "tables/shell/tablevariant.h"
#include "tables/shell/vektable.h"

namespace vekzdb {

// What tells a file apart from its rewritten self.
struct FileStamp {
  // A default stamp has size -1, which no file that could be examined has, so it stands for a file
  // whose state could not be read.
  long long size = -1;
  long long seconds = 0;
  long long nanoseconds = 0;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool operator==(const FileStamp& o) const {
    // The fields cover different kinds of change: size and time show a rewrite in place, while
    // device and inode show another file put under the same path, even one with equal size and
    // time.
    return size == o.size && seconds == o.seconds && nanoseconds == o.nanoseconds && device == o.device &&
           inode == o.inode;
  }
};

FileStamp stampOf(const struct stat& st) {
  FileStamp s;
  s.size = static_cast<long long>(st.st_size);
  s.seconds = static_cast<long long>(st.st_mtim.tv_sec);
  s.nanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
  s.device = static_cast<unsigned long long>(st.st_dev);
  s.inode = static_cast<unsigned long long>(st.st_ino);
  return s;
}

// The stamp of the open file, else of the path; size -1 when neither can
// be told.
FileStamp stampOf(const KivString& path, FILE* f) {
  struct stat st;
  // An open file is asked through its descriptor, because the path may by now lead to another file
  // than the one f reads.
  if (f ? fstat(fileno(f), &st) == 0 : stat(path.c_str(), &st) == 0) return stampOf(st);
  return FileStamp();
}

struct CacheEntry {
  URefPointer<VekTableEssence> layout;
  FileStamp stamp;
};

typedef KivMap<KivString, CacheEntry> Cache;

// dictZDB_: made at the first insertion, destroyed at exit.
struct CacheHolder {
  // The holder's destructor drops the references the map has on its layouts; a layout still held
  // through another URefPointer outlives its entry.
  Cache* map = nullptr;
  ~CacheHolder() { delete map; }
};
CacheHolder dictZDB_;

// The field's row bytes before the data: presence bits and the lengths of
// the present variable strings.
unsigned long rowHeaderBytes(const RawEssence& raw) {
  // Only fields that may be null take a presence bit, rounded up to whole bytes: 9 nullable fields
  // give (9 + 7) / 8 = 2 bytes, none gives 0. The result depends on raw.present, so it holds for
  // the current row only and must be taken after that row's nulls are known.
  int nullable = 0;
  unsigned long lengths = 0;
  for (int i = 0; i < raw.types.size(); i++) {
    if (!raw.notNull[i]) nullable++;
    if (raw.present[i]) lengths += static_cast<unsigned long>(RawEssence::dfieldLenLen(raw.types[i]));
  }
  return static_cast<unsigned long>((nullable + 7) / 8) + lengths;
}

bool warnings() { return settingOn("l_warn"); }

// A null string has no characters to point at, and its pointer must not reach a %s.
const char* orEmpty(const KivString& s) { return s.c_str() ? s.c_str() : ""; }

// A new cell text of n characters, in the scratch buffer or on the heap.
char* newCellText(size_t n, bool inBuffer) {
  // The terminator at p[n] is written in both cases. The heap request adds a byte for it, while
  // bsnew is given the bare length and is relied on to leave room for it.
  char* p = inBuffer ? bsnew(n) : NNEW(char, static_cast<long long>(n) + 1);
  if (p) p[n] = 0;
  return p;
}

void freeCellText(char* p, bool inBuffer) {
  // Text in the scratch buffer is not a heap block of its own, so passing it to free would be an
  // error; inBuffer must be the value that newCellText was given.
  if (p && !inBuffer) std::free(p);
}

// Sequence cells are their owner's objects, which the table's variant forms
// of cells leave out: they are taken and made here.
KivVariant cellAsVariant(const S_VAPTAY* a, int row) {
  if (a->itemKind != PT_SEQUENCE) return VekTable::elementAsVariant(WD_PARRAYCONST, a, row);
  // A row past the end of the array and an empty item both come out as a null variant, which
  // writeRow turns into an absent field.
  const void* item = a->pt && row < a->size ? a->pt[row] : nullptr;
  return item ? KivVariant(*static_cast<const Sequence*>(item)) : KivVariant();
}

bool setCell(S_VAPTAY* a, int row, const KivVariant& v, bool inBuffer) {
  if (a->itemKind != PT_SEQUENCE) return VekTable::setVariantElement(WD_PARRAYCONST, a, row, v, inBuffer);
  const S_PITEM_OWNER* owner = pitem_owner(PT_SEQUENCE);
  if (v.type() != KV_Sequence || !owner || !owner->makeCopy) return false;
  // The copy is made before the old item is freed, so a failed copy leaves the cell as it was.
  void* item = owner->makeCopy(v.sequencePtr());
  if (!item) return false;
  freeParrayItem(a, row);
  a->pt[row] = item;
  return true;
}

}  // namespace vekzdb

KivString VekTableEssence::expandZDBName(const KivString& name) {
  // With /work as the current directory, "a" becomes "/work/a.zdb", while "b.dat" becomes
  // "/work/b.dat" because it already has an extension.
  return KivDir::setExtensionIfNone(KivDir::makeAbsolutePath(name), KivString("zdb"));
}

URefPointer<VekTableEssence> VekTableEssence::getZDB(const KivString& name, FILE* f) {
  using namespace vekzdb;
  if (!dictZDB_.map) return URefPointer<VekTableEssence>();
  const KivString key = expandZDBName(name);
  Cache::Iterator it = dictZDB_.map->find(key);
  if (it == dictZDB_.map->end()) return URefPointer<VekTableEssence>();
  // The stamp is compared on each lookup, before the layout is handed out. Removing a stale entry
  // only drops the cache's reference, so holders of the old layout keep a valid object.
  if (!(it.value().stamp == stampOf(key, f))) {
    dictZDB_.map->remove(key);
    return URefPointer<VekTableEssence>();
  }
  URefPointer<VekTableEssence> layout = it.value().layout;
  // An index without rows is left alone. Otherwise the new handle replaces the old one in the
  // shared layout, so the change is seen by all holders, and f has to stay open as long as the
  // index reads through it. The current row and its record came from the earlier handle and are
  // forgotten with it.
  if (f && layout && layout->index.count() > 0) {
    layout->index.file = f;
    layout->index.current = -1;
    layout->index.record = KivString();
  }
  return layout;
}

URefPointer<VekTableEssence> VekTableEssence::addZDB(const KivString& key) {
  using namespace vekzdb;
  if (!dictZDB_.map) dictZDB_.map = new Cache;
  // The lookup inserts an entry when the key is new. For a known key the same layout object is
  // kept with its contents, and only its stamp is renewed.
  CacheEntry& entry = (*dictZDB_.map)[key];
  if (!entry.layout) entry.layout = new VekTableEssence;
  // The stamp is taken here, before the caller builds the index, so a file changed after this
  // point no longer matches at the next getZDB.
  entry.stamp = stampOf(key, nullptr);
  return entry.layout;
}

void VekTableEssence::dropZDB(const KivString& key) {
  if (vekzdb::dictZDB_.map) vekzdb::dictZDB_.map->remove(key);
}

// Sets up the numbering the row methods count on: field 0 is the hidden one, and table column c is
// field c + 1 in both columns and raw. On false the layout may be partly filled and must not be
// used for rows.
bool VekTableEssence::init(const VekTable& table) {
  const S_VATB* t = table.record();
  if (!t) return false;
  const int nCol = t->tb ? t->nCol : 0;
  columns = GVector<URefPointer<ColumnPack>>();
  // The fields are appended one by one at the end, so those of an earlier layout have to go first.
  raw.resize(0);
  if (!columns.resize(nCol + 1)) return false;
  ColumnPack* hidden = new ColumnPack(RESS_UINT4);
  hidden->flags = ColumnPack::HiddenFlag;
  columns.setAt(0, URefPointer<ColumnPack>(hidden));
  for (int c = 0; c < nCol; c++) {
    ColumnPack* p = nullptr;
    switch (t->tbty[c]) {
      case WD_IARRAYCONST: p = new ColumnPack(RESS_INT4); break;
      case WD_RARRAYCONST: p = new ColumnPack(RESS_FLOAT8); break;
      case WD_SARRAYCONST: p = new ColumnPack_String; break;
      case WD_PARRAYCONST: {
        KivVariantType type = static_cast<KivVariantType>(table.columnElementVariantType(c));
        ColumnPack_Object* o = new ColumnPack_Object(type);
        p = o;
        break;
      }
      default: return false;  // no ZDB column holds this kind
    }
    p->name = KivString(checkcolname(static_cast<const S_VAANY*>(t->tb[c])->name));
    columns.setAt(c + 1, URefPointer<ColumnPack>(p));
  }
  for (int i = 0; i < columns.size(); i++) {
    const ColumnPack* p = columns[i];
    // Numeric fields are declared never null, the string and value ones nullable. A table with an
    // integer, a string and a value column gives 4 fields, 2 of them nullable, hence one presence
    // byte per row.
    if (!p->addTo(&raw, p->kind != ColumnPack::NumericKind)) return false;
  }
  return true;
}

bool VekTableEssence::createColumns(VekTable& table) const {
  const S_VATB* t = table.record();
  // The table must start without columns, since readRow matches visible fields to table columns by
  // position. A failure further down leaves the columns added so far in the table.
  if (!t || columns.size() == 0 || t->nCol > 0) return false;
  for (int i = 0; i < columns.size(); i++) {
    const ColumnPack* p = columns[i];
    if (p->flags & ColumnPack::HiddenFlag) continue;
    KivString name = table.validNewColumnName(p->name, WD_UNKNOWN, nullptr);
    if (!(name == p->name) && vekzdb::warnings())
      wrwarn(" Warning> column renamed from '%s' to '%s'.\n", vekzdb::orEmpty(p->name), name.c_str());
    bool added = false;
    // Of the numeric types only 4-byte integers and 8-byte reals have a shell column here; a
    // visible field of another numeric type ends in false.
    if (p->kind == ColumnPack::StringKind)
      added = table.addSarrayColumn(name, -1) != nullptr;
    else if (p->kind == ColumnPack::ObjectKind)
      added = table.addVariantColumn(p->variantType(), name, -1);
    else if (p->kind == ColumnPack::NumericKind && p->type == RESS_INT4)
      added = table.addIarrayColumn(name, -1) != nullptr;
    else if (p->kind == ColumnPack::NumericKind && p->type == RESS_FLOAT8)
      added = table.addRarrayColumn(name, -1) != nullptr;
    if (!added) return false;
  }
  return true;
}

// Works in two passes, because the row header with the null marks and lengths precedes the data:
// the first pass collects values and lengths into columns and raw, the second writes the data in
// field order. An integer column and a string "abc" make 4 (hidden) + 4 + 3 = 11 data bytes. After
// a false return the stream may hold part of a row.
bool VekTableEssence::writeRow(OBinStream& s, const VekTable& table, int row) {
  const S_VATB* t = table.record();
  if (!t || (!t->tb && t->nCol > 0) || t->nRow <= 0 || row < 0 || row >= t->nRow) return false;
  // The layout must come from init on a table of this shape, with one field more than the table
  // has columns.
  if (columns.size() != t->nCol + 1 || raw.types.size() != columns.size()) return false;
  raw.newRow();
  for (int c = 0; c < t->nCol; c++) {
    ColumnPack* p = columns[c + 1];
    const int type = t->tbty[c];
    if (type == WD_SARRAYCONST && p->kind == ColumnPack::StringKind) {
      const S_VASTAY* a = static_cast<const S_VASTAY*>(t->tb[c]);
      // A missing text is written as an empty string, so the difference between the two is not
      // kept in the file.
      const char* text = a->pt && row < a->size && a->pt[row] ? a->pt[row] : "";
      ColumnPack_String* sp = static_cast<ColumnPack_String*>(p);
      sp->length = std::strlen(text);
      sp->source = KivString(text, static_cast<int>(sp->length));
      sp->hasValue = true;
    } else if (type == WD_PARRAYCONST && p->kind == ColumnPack::ObjectKind) {
      // An empty cell is an absent field: nothing to encode, read back empty.
      const KivVariant v = vekzdb::cellAsVariant(static_cast<const S_VAPTAY*>(t->tb[c]), row);
      if (v.isNull()) {
        // The mark in raw goes into the row header, and hasValue makes the second pass skip the
        // field; both are needed for header and data to agree.
        p->hasValue = false;
        raw.setNull(c + 1);
        continue;
      }
      if (!static_cast<ColumnPack_Object*>(p)->setValue(v)) return false;
    } else if (!((type == WD_IARRAYCONST && p->type == RESS_INT4) ||
                 (type == WD_RARRAYCONST && p->type == RESS_FLOAT8))) {
      return false;  // the table changed since the layout was made
    }
    if (p->kind != ColumnPack::NumericKind) {
      // Only variable fields add their length here, as a numeric field's width is fixed by its
      // type.
      raw.fieldLengths.setAt(c + 1, p->length);
      raw.rowDataSize += p->length;
    }
  }
  const long start = static_cast<long>(s.length());
  // The hidden field is first in the layout, so its four zero bytes go directly after the row
  // header.
  if (!raw.writeRowHeader(s) || !s.write4(0u)) return false;
  for (int c = 0; c < t->nCol; c++) {
    bool ok;
    switch (t->tbty[c]) {
      case WD_IARRAYCONST: {
        const S_VAIIAY* a = static_cast<const S_VAIIAY*>(t->tb[c]);
        ok = s.write4(a->pt && row < a->size ? a->pt[row] : 0);
        break;
      }
      case WD_RARRAYCONST: {
        const S_VADBAY* a = static_cast<const S_VADBAY*>(t->tb[c]);
        ok = s.write8(a->pt && row < a->size ? a->pt[row] : 0.0);
        break;
      }
      default: ok = !columns[c + 1]->hasValue || columns[c + 1]->writeValue_v(s);
    }
    if (!ok) return false;
  }
  const unsigned long written = static_cast<unsigned long>(static_cast<long>(s.length()) - start);
  // The 12 bytes are the fixed start of a row, before presence bits and lengths. A mismatch means
  // the header describes other data than was written.
  return written == 12 + raw.rowDataSize + vekzdb::rowHeaderBytes(raw);
}

// Cells are stored as they are decoded, so a false return can leave earlier cells of the row
// already changed. The row must exist in the table beforehand.
bool VekTableEssence::readRow(IBinStream& s, VekTable& table, int row) {
  using namespace vekzdb;
  S_VATB* t = table.record();
  if (!t || t->nRow <= 0 || row < 0 || row >= t->nRow) return false;
  const bool inBuffer = table.isInBuffer();
  const int64_t start = s.position();
  if (raw.readRowSignature(s, nullptr) != RawEssence::NoError) return false;
  if (raw.readRowHeaderBody(s) != RawEssence::NoError) return false;
  const unsigned long header = rowHeaderBytes(raw);
  if (static_cast<unsigned long>(s.position() - start) != 12 + header) return false;
  if (raw.types.size() != columns.size()) return false;
  // Table columns are counted apart from fields, because hidden fields have no table column and
  // may stand anywhere in a file's layout.
  int col = 0;
  for (int f = 0; f < columns.size(); f++) {
    ColumnPack* p = columns[f];
    const bool present = raw.present[f];
    const unsigned long length = raw.fieldLengths[f];
    const int64_t before = s.position();
    if (p->flags & ColumnPack::HiddenFlag) {
      // The hidden value is read only to move the stream on to the next field.
      if (present && !p->readValue(length, s)) return false;
    } else {
      if (col >= t->nCol || !t->tb) return false;
      const int type = t->tbty[col];
      void* array = t->tb[col];
      switch (type) {
        case WD_IARRAYCONST: {
          S_VAIIAY* a = static_cast<S_VAIIAY*>(array);
          int v = 0;
          // An absent number is stored as 0, since v keeps its initial value.
          if ((present && !p->readValueInt(s, &v)) || !a->pt || row >= a->size) return false;
          a->pt[row] = v;
          break;
        }
        case WD_RARRAYCONST: {
          S_VADBAY* a = static_cast<S_VADBAY*>(array);
          double v = 0.0;
          if ((present && !p->readValueDouble(s, &v)) || !a->pt || row >= a->size) return false;
          a->pt[row] = v;
          // A spec entry belonging to the cell's previous value must not stay with the new number.
          if (a->spec) a->spec[row] = 0;
          break;
        }
        case WD_SARRAYCONST: {
          S_VASTAY* a = static_cast<S_VASTAY*>(array);
          if (!a->pt || row >= a->size) return false;
          char* text;
          if (present) {
            // The length comes from the file: nothing is sized from it
            // before the stream is known to hold that many bytes.
            if (p->kind != ColumnPack::StringKind || length > RawEssence::kMaxBlock ||
                static_cast<int64_t>(length) > s.bytesLeft())
              return false;
            p->length = length;
            p->hasValue = true;
            text = newCellText(length, inBuffer);
            if (!text) return false;
            if (!static_cast<ColumnPack_String*>(p)->readValueDirect(s, text)) {
              freeCellText(text, inBuffer);
              return false;
            }
          } else {
            text = newCellText(0, inBuffer);
            if (!text) return false;
          }
          // The old text is released only once the new one is complete, so a failed read leaves
          // this cell intact.
          releaseCellText(a->pt[row]);
          a->pt[row] = text;
          break;
        }
        case WD_PARRAYCONST: {
          S_VAPTAY* a = static_cast<S_VAPTAY*>(array);
          if (!a->pt || row >= a->size) return false;
          if (present) {
            if (!p->readValue(length, s)) return false;
            KivVariant v = p->hasValue ? p->getAsVariant_v() : KivVariant();
            if (!setCell(a, row, v, inBuffer)) return false;
            table.markRowUpdated(row, -1);
          } else {
            freeParrayItem(a, row);
          }
          break;
        }
        default: return false;
      }
      col++;
    }
    const int64_t used = s.position() - before;
    // Each field has to use exactly the length stated for it, and an absent one nothing; otherwise
    // the following fields would be decoded from the wrong offset.
    if (used != (present ? static_cast<int64_t>(length) : 0)) return false;
  }
  return static_cast<unsigned long>(s.position() - start) == 12 + header + raw.rowDataSize;
}

bool VekTableEssence::stringToRow(const KivString& bytes, VekTable& table, int row) {
  IBinStream s(bytes);
  // The check for left-over bytes comes after decoding, so with trailing bytes the answer is false
  // although the cells are already set.
  return readRow(s, table, row) && s.bytesLeft() == 0;
}

bool VekTableEssence::bytesToRow(const char* bytes, int64_t n, VekTable& table, int row) {
  IBinStream s(bytes, n);
  return readRow(s, table, row) && s.bytesLeft() == 0;
}
