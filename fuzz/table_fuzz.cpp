// Fuzz harness of the table's binary record (project files hand it over):
// a record that does not read leaves the table as it was; one that reads
// gives cells that can all be read and written as CSV, and writes a record
// that reads back and writes the same bytes again. Seeds are tables of
// every column kind written by the table's own writer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/eval/kivtable.h"
#include "base/io/kivimage.h"
#include "base/io/ubinstream.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "fuzz/fuzzseeds.h"

namespace {

std::string bytesOf(const KivString& s) { return std::string(s.data(), s.length()); }

std::string written(const KivTable& t) {
  OBinStream out;
  if (!t.writeBinary(&out)) abort();
  return bytesOf(out);
}

KivTable sample() {
  KivTable t;
  t.readFromCsvInputString(KivString("Mass,Name,n,e\n2.5,\"a,b\",7,\n300,x,-1,y\n"), KivString(","),
                           TableHeaderNames, GVector<KivVariantType>());
  t.columns.r(1).attribute = 12;
  t.rows.r(0).flags = 3;
  return t;
}

// Reads every cell and the CSV text: nothing may index past a column.
void touch(const KivTable& t) {
  for (int r = 0; r < t.rowCount(); ++r)
    for (int k = 0; k < t.columnCount(); ++k) t.cell(r, k).toString();
  KivString csv;
  t.writeAsCsvTo(csv, ',', t.names.isNull() ? 0 : 1);
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("sample", written(sample()));
  KivTable empty;
  out.add("empty", written(empty));
  KivTable image;
  KivImage picture;
  picture.setImage(ImageTypePng, 2, 2, KivString("png"));
  KivVariantVector row(1);
  row.r(0) = KivVariant(picture);
  image.extendColumnNumber(1);
  image.resizeSetRowGuessTypes(0, row);
  image.generateMissingColumnNames();
  out.add("image", written(image));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IBinStream in(reinterpret_cast<const char*>(data), static_cast<int64_t>(size));
  KivTable t = sample();
  std::string before = written(t);
  if (!t.readBinary(&in)) {
    if (written(t) != before) abort();  // a failed read changed the table
    return 0;
  }
  touch(t);
  std::string first = written(t);
  IBinStream again(first.data(), static_cast<int64_t>(first.size()));
  KivTable back;
  if (!back.readBinary(&again) || again.bytesLeft() != 0) abort();
  if (written(back) != first) abort();
  return 0;
}
