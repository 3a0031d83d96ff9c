// Fuzz harness of the column and field model. Byte 0 is the length of a
// field text that follows; the bytes after it describe two columns. The
// text is read as a field line: a field that reads is written and read
// again, giving the same field and the same line (unless the field has no
// column number and its name begins with one). The columns go through every text and value
// operation, widening (both must fit the result where the categories
// agree) and narrowing (a fitting result, or failure only for two fixed
// numbers without a digit left); the text is also read as a value of each.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzseeds.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlfield.h"

namespace {

// Bytes read in order; 0 once they are used up.
class ByteReader {
public:
  ByteReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  uint8_t byte() { return pos_ < n_ ? p_[pos_++] : 0; }
  uint32_t word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | byte();
    return w;
  }

private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

// A column of any category from 14 bytes: flags (category in bits 0-1),
// precision, scale (low byte 0xff: floating), length as big-endian words,
// and a byte whose bit 0 gives a default. Bit 0x80 of the flags keeps
// precision and scale within 16 bits, so that widening does not saturate.
SqlColumn column(ByteReader& in, bool& small) {
  uint8_t head = in.byte();
  SqlColumn c;
  c.dataType = static_cast<SqlColumn::DataType>(head & 3);
  c.nullable = head & 4;
  c.unlimited = head & 8;
  c.fixedLength = head & 16;
  c.character = head & 32;
  c.autoPopulated = head & 64;
  small = head & 0x80;
  uint32_t p = in.word(), s = in.word();
  c.precision = small ? p & 0xffff : p;
  if ((s & 0xff) == 0xff)
    c.scale = SqlColumn::undefScale;
  else
    c.scale = small ? static_cast<int16_t>(s & 0xffff) : static_cast<int32_t>(s);
  c.length = in.word();
  c.name = "c";
  if (in.byte() & 1) c.defaultValue = "0";
  return c;
}

// The operations that answer for any column, a thrown VekSqlError allowed.
void touch(const SqlColumn& c, const KivString& text) {
  c.type();
  c.str(true);
  c.num2maxLength();
  c.integer2bytes();
  SqlColumn s = c.toString();
  if (s.dataType != SqlColumn::DataString && s.dataType != SqlColumn::DataNull) abort();
  try {
    c.getResultSize();
    c.getKivVariant(text);
  } catch (const VekSqlError& e) {
    if (e.code() < 4153 || e.code() > 4156) abort();
  }
  if (c.dataType != SqlColumn::DataNull && !(c == SqlColumn(c))) abort();
}

void checkColumns(const SqlColumn& a, const SqlColumn& b, bool small, const KivString& text) {
  touch(a, text);
  touch(b, text);
  SqlColumn wide = a;
  wide.generalize(b);
  touch(wide, text);
  if (small) {
    if (wide.dataType == b.dataType && !b.fits(wide)) abort();
    if (wide.dataType == a.dataType && !a.fits(wide)) abort();
  }
  SqlColumn narrow = a;
  bool ok = narrow.makeFit(b);
  if (narrow.dataType != a.dataType) abort();
  if (ok && !narrow.fits(b)) abort();
  if (!ok && a.dataType == b.dataType &&
      (a.dataType != SqlColumn::DataNumber || a.scale == SqlColumn::undefScale ||
       b.scale == SqlColumn::undefScale))
    abort();
}

// Whether the word gives a column number when it opens a field line: it
// begins with a decimal number (a name such as 3abc is read as column 3).
bool opensWithNumber(const KivString& word) {
  KivString own(word.c_str(), word.length());
  char* end = nullptr;
  std::strtoll(own.c_str(), &end, 10);
  return end != own.c_str();
}

// The same bytes; a line cannot tell a null name from an empty one.
bool sameText(const KivString& a, const KivString& b) {
  return a.length() == b.length() && (a.isEmpty() || a == b);
}

void checkField(const KivString& text) {
  SqlField f;
  if (!f.fromString(text)) return;
  if (f.type == KV_Null) abort();
  KivString line = f.toString();
  SqlField g;
  if (!g.fromString(line)) abort();
  if (f.columnIndex < 0 && opensWithNumber(f.name)) return;
  const int written = FIELD_PKEY | FIELD_AUTOINC | FIELD_UNIQUE;
  if (g.type != f.type || g.length != f.length || (g.flags & written) != (f.flags & written) ||
      g.indexType != f.indexType || !sameText(g.sqlName(), f.sqlName()))
    abort();
  if (f.columnIndex >= 0 ? g.columnIndex != f.columnIndex : !sameText(g.name, f.name)) abort();
  if (!(g.toString() == line)) abort();
}

}  // namespace

// The 14 bytes of a column.
std::string columnBytes(uint8_t flags, uint32_t precision, uint32_t scale, uint32_t length) {
  std::string b(1, static_cast<char>(flags));
  for (uint32_t w : {precision, scale, length})
    for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((w >> shift) & 0xff);
  b += '\1';
  return b;
}

VKB_FUZZ_SEEDS(out) {
  const char* lines[] = {"3 string(40) title unique", "mw real mw", "x STRING(12) y pkey autoinc fulltext",
                         "3abc int", "a  real", "0 int 5"};
  // small columns: a nullable INTEGER(10,2), a CHAR(40), a FLOAT(8), a date
  std::string columns[] = {columnBytes(0x84, 10, 2, 0) + columnBytes(0xb1, 0, 0, 40),
                           columnBytes(0x80, 8, 0xff, 0) + columnBytes(0x86, 0, 0, 0)};
  int k = 0;
  for (const char* line : lines) {
    for (const std::string& c : columns) {
      std::string bytes(1, static_cast<char>(std::string(line).size()));
      bytes += line;
      bytes += c;
      out.add("field_" + std::to_string(k++), bytes);
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t n = data[0];
  if (n > size - 1) n = size - 1;
  KivString text(reinterpret_cast<const char*>(data + 1), static_cast<int>(n));
  checkField(text);
  ByteReader in(data + 1 + n, size - 1 - n);
  bool smallA = false, smallB = false;
  SqlColumn a = column(in, smallA);
  SqlColumn b = column(in, smallB);
  checkColumns(a, b, smallA && smallB, text);
  checkColumns(b, a, smallA && smallB, text);
  return 0;
}
