// Fuzz harness of the ZDB readers. The input is a ZDB file: its header
// with the column descriptions is read from the file and from memory, its
// row index is built, every row is read with each column's value, and a
// small filter on the first column is run with and without a hit limit.
// Rows read are written again from the columns and read back to the same
// values; row starts lie inside the file in ascending order.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/io/ubinstream.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "fuzz/fuzzseeds.h"
#include "tables/indexed/zdb.h"

namespace {

std::string valuesOf(const TableEssence& t) {
  std::string s;
  for (int i = 0; i < t.columns.size(); ++i) {
    const ColumnPack* c = t.columns[i];
    s += c->hasValue ? c->getAsVariant_v().toString().c_str() : "<null>";
    s += '\x1F';
  }
  return s;
}

// The current row written from the columns and read back gives its values.
void checkRewrite(TableEssence& t) {
  for (int i = 0; i < t.columns.size(); ++i) {
    ColumnPack* c = t.columns[i];
    if (c->kind == ColumnPack::StringKind) static_cast<ColumnPack_String*>(c)->source = c->text;
  }
  const std::string before = valuesOf(t);
  OBinStream s;
  if (!t.writeRow(s)) return;  // e.g. a value too long for a narrow length field
  IBinStream in(s);
  t.clearRowData();
  if (!t.readRow(in) || in.bytesLeft() != 0 || valuesOf(t) != before) abort();
}

FILE* fileOf(const uint8_t* data, size_t size) {
  FILE* f = std::tmpfile();
  if (!f) return nullptr;
  if (size && std::fwrite(data, 1, size, f) != size) {
    std::fclose(f);
    return nullptr;
  }
  std::rewind(f);
  return f;
}

void run(FILE* f, size_t size) {
  TableEssence t;
  if (!t.readHeader(f)) {
    // A refused header leaves a layout that reads no rows.
    KivString buffer;
    bool ok = false;
    if (t.raw.types.size() > 0 && t.begin(f) && t.readNextRow(f, &ok, buffer)) abort();
    TessEval e(&t);
    if (e.setExpression("1 == 1") && !e.runSelectQuery(f, -1).isNull()) abort();
    return;
  }
  if (!t.createIndex(f, nullptr)) return;
  const int rows = t.index.count();
  for (int i = 0; i < rows; ++i) {
    if (t.index.offsets[i] < 0 || (i > 0 && t.index.offsets[i] <= t.index.offsets[i - 1])) abort();
    if (t.index.offsets[i] + 12 > static_cast<long>(size)) abort();
  }
  if (!t.begin(f)) abort();
  bool ok = false;
  int read = 0;
  KivString buffer;
  while (t.readNextRow(f, &ok, buffer)) {
    if (++read > rows) abort();
    valuesOf(t);
    checkRewrite(t);
  }
  if (ok && read != rows) abort();
  if (t.columns.isEmpty()) return;
  TessEval e(&t);
  KivString name = t.columns[0]->name;
  const bool plain = isIdent(name.c_str());
  if (!e.setExpression(plain ? (std::string(name.c_str()) + " > 1").c_str() : "1 == 1")) return;
  KivBitSet all = e.runSelectQuery(f, -1);
  if (!all.isNull() && all.size() != rows) abort();
  KivBitSet some = e.runSelectQuery(f, 2);
  if (!some.isNull() && (some.size() > rows || some.weight() > 2)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fileOf(data, size);
  if (!f) return 0;
  run(f, size);
  std::fclose(f);
  // The same bytes as a header in memory, then rows one after the other.
  TableEssence m;
  IBinStream s(reinterpret_cast<const char*>(data), static_cast<int64_t>(size));
  if (m.readHeader(s)) {
    while (s.bytesLeft() > 0) {
      const int64_t at = s.position();
      if (!m.readRow(s)) break;
      if (s.position() <= at) abort();
      valuesOf(m);
    }
  }
  return 0;
}

namespace {

// A table of the given columns written by our writer with its rows.
struct Writer {
  TableEssence t;
  OBinStream s;
  void numeric(const char* name, RESS_FIELD_TYPE type) { t.addColumn(new ColumnPack(type), KivString(name)); }
  void text(const char* name) { t.addColumn(new ColumnPack_String(), KivString(name)); }
  void object(const char* name, KivVariantType type) { t.addColumn(new ColumnPack_Object(type), KivString(name)); }
  void header() {
    if (!t.writeHeader(s)) abort();
  }
  void setNumber(int i, double v) {
    ColumnPack* c = t.columns[i];
    if (c->storage == 3) c->value.d = v;
    else c->value.i = static_cast<int64_t>(v);
    c->hasValue = true;
  }
  void setText(int i, const char* v) {
    ColumnPack_String* c = static_cast<ColumnPack_String*>(t.columns[i].get());
    c->source = KivString(v);
    c->length = static_cast<unsigned long>(c->source.length());
    c->hasValue = true;
  }
  void setObject(int i, const KivVariant& v) {
    if (!static_cast<ColumnPack_Object*>(t.columns[i].get())->setValue(v)) abort();
  }
  void row() {
    if (!t.writeRow(s)) abort();
    t.clearRowData();
  }
  std::string bytes() const { return std::string(s.data(), static_cast<size_t>(s.length())); }
};

}  // namespace

VKB_FUZZ_SEEDS(out) {
  {
    Writer w;
    w.numeric("id", RESS_INT4);
    w.numeric("weight", RESS_FLOAT8);
    w.numeric("ratio", RESS_FLOAT4);
    w.text("name");
    w.object("tag", KV_String);
    w.numeric("small", RESS_INT1);
    w.numeric("count", RESS_UINT8);
    w.header();
    w.setNumber(0, 1);
    w.setNumber(1, 2.5);
    w.setNumber(2, 0.1);
    w.setText(3, "alpha");
    w.setObject(4, KivVariant("x"));
    w.row();
    w.setNumber(5, 127);
    w.setText(3, "");
    w.row();
    w.row();
    out.add("people.zdb", w.bytes());
  }
  {
    Writer w;
    w.numeric("u1", RESS_UINT1);
    w.numeric("u2", RESS_UINT2);
    w.numeric("u4", RESS_UINT4);
    w.numeric("i2", RESS_INT2);
    w.numeric("i8", RESS_INT8);
    w.object("reals", KV_Real);
    w.object("ints", KV_Int);
    w.t.headerBits = KivBitSet(12, 1);
    w.t.headerInts.append(3);
    w.t.headerReals.append(0.5);
    w.t.headerStrings.append(KivString("note"));
    w.header();
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i < 5; ++i) w.setNumber(i, k * 100 + i);
      w.setObject(5, KivVariant(k * 0.25));
      w.setObject(6, KivVariant(k - 2));
      w.row();
    }
    out.add("numbers.zdb", w.bytes() + "tail");
  }
  {
    Writer w;
    w.header();
    out.add("empty.zdb", w.bytes());
  }
}
