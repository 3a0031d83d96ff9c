// Fuzz harness of the binary row pipe reader. The first byte picks the
// target (a free-standing table, a new shell table, or appending to one)
// and, with its high bits, a length to plant; the rest is the stream. The
// records are read one by one with readRowBinary: each read moves forward
// and stays inside the bytes. Then the stream is read into a table by
// rdTableMolBinPipe from the input buffer, which must be closed afterwards,
// with tables of equal-length columns. Records that writeRowBinary makes of
// a sample table and of the table read must fail at every proper prefix and
// under any planted length either fail or give the row's values unchanged.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/io/ubinstream.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/tablecheck.h"
#include "tables/shell/rowpipe.h"
#include "tables/shell/vektable.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

S_VATB* shellTable(const char* name) {
  int index = -1;
  return fnimna(name, &index) == WD_TABLE ? &sh->vatb[index] : nullptr;
}

void dropTable(const char* name) {
  int index = -1;
  if (fnimna(name, &index) == WD_TABLE) dtTable(index, 1);
}

// The shell table S of an integer, a real and a string column, two rows.
void makeSample() {
  VekTable t;
  t.makeInShell(KivString("S"), 2, false);
  if (t.isNull()) abort();
  S_VAIIAY* i = t.addIarrayColumn(KivString("n"), -1);
  S_VADBAY* r = t.addRarrayColumn(KivString("mass"), -1);
  S_VASTAY* s = t.addSarrayColumn(KivString("name"), -1);
  if (!i || !r || !s) abort();
  i->pt[0] = 7;
  i->pt[1] = -70000;
  r->pt[0] = 2.5;
  r->pt[1] = 1e300;
  VekTable::setVariantElement(WD_SARRAYCONST, s, 0, KivVariant(KivString("x")), false);
  VekTable::setVariantElement(WD_SARRAYCONST, s, 1, KivVariant(KivString(std::string(200, 'y').c_str())), false);
}

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  makeSample();
}

std::string recordsOf(S_VATB* t, int rowBit) {
  std::string bytes;
  KivStringVector names = VekTable(t).columnNames(true);
  for (int row = 0; row < t->nRow; row++) {
    if (!(t->ms[row] & (1 << rowBit))) continue;
    OBinStream s;
    if (!VekTable(t).writeRowBinary(row, names, &s)) abort();
    bytes.append(s.data(), static_cast<size_t>(s.length()));
  }
  return bytes;
}

// Reads record after record; each read moves forward inside the bytes.
void readAll(const std::string& bytes) {
  IBinStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
  for (;;) {
    int64_t before = s.position();
    KivStringVector names;
    KivVariantVector values = readRowBinary(&s, names);
    if (s.position() < before || s.position() > static_cast<int64_t>(bytes.size())) abort();
    if (values.isNull()) return;
    if (s.position() == before) abort();
    for (int i = 0; i < values.size(); i++) values[i].toString();
  }
}

// The values' binary form (reals may be NaN: bytes, not values, compare).
std::string formOf(const KivVariantVector& values) {
  OBinStream s;
  if (!writeBinary(&s, values)) abort();
  return std::string(s.data(), static_cast<size_t>(s.length()));
}

// Row 0 of table t as one record: no proper prefix reads (when prefixes),
// and a planted length either fails or leaves the values as they were.
void checkRecord(S_VATB* t, unsigned long long planted, bool prefixes) {
  if (!t || t->nRow < 1) return;
  OBinStream out;
  KivStringVector names = VekTable(t).columnNames(true);
  if (!VekTable(t).writeRowBinary(0, names, &out)) abort();
  std::string record(out.data(), static_cast<size_t>(out.length()));
  IBinStream whole(record.data(), static_cast<int64_t>(record.size()));
  KivStringVector got;
  KivVariantVector values = readRowBinary(&whole, got);
  if (values.isNull() || whole.bytesLeft() != 0 || got.size() != names.size()) abort();
  std::string form = formOf(values);
  for (size_t n = 0; prefixes && n < record.size(); n++) {
    IBinStream prefix(record.data(), static_cast<int64_t>(n));
    KivStringVector ignored;
    if (!readRowBinary(&prefix, ignored).isNull()) abort();
    if (prefix.position() > static_cast<int64_t>(n)) abort();
  }
  const unsigned long long lengths[] = {0, 1, record.size() - 13, record.size() - 11, 1ULL << 63,
                                        ~0ULL, ~0ULL - 11, planted};
  for (unsigned long long length : lengths) {
    std::string hostile = record;
    for (int i = 0; i < 8; i++) hostile[4 + i] = static_cast<char>(length >> (8 * i) & 0xFF);
    IBinStream s(hostile.data(), static_cast<int64_t>(hostile.size()));
    KivStringVector ignored;
    KivVariantVector v = readRowBinary(&s, ignored);
    if (s.position() > static_cast<int64_t>(hostile.size())) abort();
    if (!v.isNull() && formOf(v) != form) abort();
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  setUp();
  std::string records = recordsOf(shellTable("S"), 0);
  out.add("sample", std::string("\x00", 1) + records);
  out.add("append", std::string("\x02") + records + records);
  out.add("cut", std::string("\x01") + records.substr(0, records.size() - 5));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size == 0) return 0;
  int mode = data[0] % 3;
  unsigned long long planted = 1ULL << (data[0] >> 2);
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  readAll(bytes);
  bclose(1ULL << 18, nullptr);
  char* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (!copy) abort();
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  copy[bytes.size()] = 0;
  sh->gbfibf = sh->gbfipo = copy;
  sh->gbfiln = static_cast<long long>(bytes.size());
  if (mode == 2 && !shellTable("F")) {
    VekTable f;
    f.makeInShell(KivString("F"), 0, false);
  }
  int rows = -1;
  S_VATB* t = rdTableMolBinPipe(mode == 0 ? nullptr : "F", &rows, mode == 2 ? 1 : 0);
  if (sh->gbfibf) abort();
  if (t && rows < 0) abort();
  if (t && !VekTable(t).assertCorrectness()) abort();
  vkbfuzz::checkTables();
  // The sample's prefixes are the same for every input: read them once.
  static bool samplePrefixesRead = false;
  checkRecord(shellTable("S"), planted, !samplePrefixesRead);
  samplePrefixesRead = true;
  checkRecord(t, planted, true);
  if (t && mode == 0) {
    VekTable loose(t);
    loose.kill();
  }
  // Appending grows F input after input; it starts over now and then.
  S_VATB* f = shellTable("F");
  if (f && (mode != 2 || f->nRow > 1000)) dropTable("F");
  return 0;
}
