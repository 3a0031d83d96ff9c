// Fuzz harness of the delimited-text table reader. The first byte picks
// the separator (comma, tab, semicolon, space) and the keyword flags; the
// rest is the file. The scanner and the cutting pass run on a copy first:
// the types must be known ones, every row of the scan must be cut and
// every cell must lie inside the copy, ended by a NUL. Then the file is read
// through read table's reader: afterwards the input buffer is closed and a
// table made has equal-length columns whose string cells all exist.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tables/shell/rdtablecsv.h"
#include "tables/shell/vektable.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string path;

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  path = std::string(vkbfuzz::privateHome()) + "/f.csv";
}

const char kSeparators[] = {',', '\t', ';', ' '};

unsigned long long flagsOf(uint8_t b) {
  unsigned long long f = 0;
  if (b & 0x04) f |= CSV_HEADER;
  if (b & 0x08) f |= CSV_AUTO;
  if (b & 0x10) f |= CSV_NUMBER;
  if (b & 0x20) f |= CSV_SIMPLE;
  if (b & 0x40) f |= CSV_NONE;
  return f;
}

// Checks the cells the cutting pass hands over.
class CheckedSink : public CsvRowSink {
public:
  CheckedSink(const char* lo, const char* hi, int nCols) : lo_(lo), hi_(hi), nCols_(nCols) {}
  void cell(int row, int col, const char* text, size_t length) override {
    if (row != rows_ || col < 0 || col >= nCols_) abort();
    if (text && (text < lo_ || text + length >= hi_ || text[length] != '\0')) abort();
  }
  bool endRow(int row, int fields, const char*) override {
    if (row != rows_++ || fields < 0 || fields > nCols_) abort();
    return true;
  }
  int rows() const { return rows_; }

private:
  const char* lo_;
  const char* hi_;
  int nCols_;
  int rows_ = 0;
};

void checkScan(const std::string& text, char separator, unsigned long long flags, bool comment) {
  std::vector<char> bytes(text.begin(), text.end());
  for (char& c : bytes)
    if (c == '\n') c = '\0';
  bytes.push_back('\0');
  S_CSVSCAN scan;
  const char* marks = comment ? "#" : nullptr;
  int r = scanCsvBuffer(bytes.data(), static_cast<long long>(bytes.size()), separator, marks, 0, flags, scan);
  if (r != 1) return;
  if (scan.nCols <= 0 || scan.nRows <= 0 || static_cast<int>(scan.types.size()) != scan.nCols) abort();
  for (int t : scan.types)
    if (t < 1 || t > 3) abort();
  CheckedSink sink(bytes.data(), bytes.data() + bytes.size(), scan.nCols);
  int cut = cutCsvBuffer(bytes.data(), static_cast<long long>(bytes.size()), separator, marks, 0, flags,
                         false, scan, sink);
  if (cut != scan.nRows || sink.rows() != cut) abort();
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("header", std::string("\x04") + "a,b,c\n1,2.5,x\n3,<4,\"y, z\"\n");
  out.add("quotes", std::string("\x00", 1) + "\"a\"\"b\",\"two\nlines\"\n\"open\n");
  out.add("tabs", std::string("\x05") + "a\tb\tc\n1\t\t3\n4\n");
  out.add("auto", std::string("\x18") + "# c\nname,val\nx,5\n,\n12345678901,ND\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size == 0) return 0;
  char separator = kSeparators[data[0] & 3];
  unsigned long long flags = flagsOf(data[0]);
  bool comment = (data[0] & 0x80) != 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (text.find('\0') != std::string::npos) return 0;  // the opener refuses NULs in text
  checkScan(text, separator, flags, comment);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  vkRdTableCsv(separator, path.c_str(), "F", comment ? "#" : nullptr, 0, flags);
  if (sh->gbfibf) abort();
  int index = -1;
  if (fnimna("F", &index) == WD_TABLE) {
    VekTable t(&sh->vatb[index]);
    if (!t.assertCorrectness()) abort();
    const S_VATB* r = t.record();
    for (int c = 0; c < r->nCol; c++) {
      if (r->tbty[c] != WD_SARRAYCONST) continue;
      const S_VASTAY* a = static_cast<const S_VASTAY*>(r->tb[c]);
      for (int k = 0; k < a->size; k++)
        if (!a->pt[k]) abort();
    }
    dtTable(index, 1);
  }
  return 0;
}
