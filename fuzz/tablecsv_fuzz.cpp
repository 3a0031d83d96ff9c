// Fuzz harness of the table's CSV readers (pages hand over CSV text): the
// first byte picks the header mode, the separators, the comment character,
// a type list that asks for binary cells, and the line reader or the file
// reader over the same bytes. The table read must be consistent (every
// column as long as the row list) and write itself as CSV.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/eval/kivtable.h"
#include "base/io/kivfd.h"
#include "fuzz/fuzzseeds.h"

namespace {

void check(const KivTable& t) {
  if (!t.isCorrect()) abort();
  if (!t.names.isNull() && t.names.size() != t.columnCount()) abort();
  KivString csv;
  t.writeAsCsvTo(csv, ';', 1);
}

void lines(const std::string& text, uint8_t choice) {
  static const char* const separators[] = {",", ";", "\t ", ",;"};
  GVector<KivVariantType> types;
  if (choice & 16) {
    types = GVector<KivVariantType>(3);
    types.r(0) = KV_String;
    types.r(1) = KV_Image;
    types.r(2) = KV_IVector;
  }
  KivTable t;
  StringKivIn in(KivString(text.data(), static_cast<int>(text.size())));
  t.readFromCsvInput(in, KivString(separators[(choice >> 1) & 3]),
                     (choice & 8) ? TableHeaderNames : TableHeaderAsData, (choice & 32) ? '#' : 0,
                     types);
  check(t);
}

void file(const std::string& text, uint8_t choice) {
  if (text.empty()) return;  // fmemopen needs a buffer
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  if (!f) return;
  KivTable t;
  t.readFromCsvFile((choice & 2) ? ';' : ',', f, TableHeaderAsData, nullptr);
  std::fclose(f);
  check(t);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("header", std::string("\x08") + "a,b\n1,x\n2,2.5\n,\n");
  out.add("quoted", std::string("\x08") + "a,b\n\"x\ny\",\"say \"\"hi\"\"\"\n\"open\n");
  out.add("comments", std::string("\x28") + "#h\n1\n#c\n2,3,4\n");
  out.add("hex", std::string("\x18") + "s,i,v\nx,f001020304,f00c00\n");
  out.add("file", std::string("\x01") + "a,b\r\n\"1\n2\",3\n4");
  out.add("separators", std::string("\x06") + "a;b,c\n1,2;3\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1)
    file(text, data[0]);
  else
    lines(text, data[0]);
  return 0;
}
