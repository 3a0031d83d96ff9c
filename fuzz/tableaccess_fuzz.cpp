// Fuzz harness of the rows of flat files and their column guessing: the
// first byte picks the kind (SD, SMILES, CSV with or without header), the
// rest is the file. The guesses from the path (100 records) and from the
// whole index with the uniqueness test must give typed fields (CSV fields
// by their position); the reader, its columns guessed or, when that fails,
// set from the first bytes, must stream every indexed record into rows of
// its column count, a restart giving the same number again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/eval/kivfindex.h"
#include "base/values/kivvariantvector.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tables/indexed/vektableaccess.h"

namespace {

const KivFileFormat kFormats[] = {FileFormatSdf, FileFormatSmiles, FileFormatCsv, FileFormatCsvHeader};

std::string sdRecord(const std::string& items) {
  return "\n  seed\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    1.5000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "  1  2  1  0\nM  END\n" + items + "$$$$\n";
}

void check(bool ok) {
  if (!ok) abort();
}

void fieldsSound(const SqlFieldVector& fields, KivFileFormat format) {
  for (int i = 0; i < fields.size(); ++i) {
    check(fields[i].type != KV_Null);
    check(fields[i].length >= 0);
    if (format == FileFormatCsv || format == FileFormatCsvHeader) check(fields[i].columnIndex == i);
  }
}

// Rows until the end; each of the column count.
int stream(KivFindexTableAccess& reader, int columns) {
  reader.beginRows();
  KivVariantVector row;
  int n = 0;
  while (reader.loadNextRow()) {
    reader.getRow(row);
    check(row.size() == columns);
    check(++n <= reader.index().count());
  }
  return n;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  out.add("sd", std::string(1, '\0') + sdRecord("> <id>\n1\n\n> <Name>\nx y\n\n") +
                    sdRecord("> <ID>\n2.5\n\n> <ORVANTA_TABLE_HEADER>\nt\n\n") + sdRecord(""));
  out.add("sdbroken", std::string(1, '\0') + sdRecord("> <a>\n1\n\n") + "junk\n$$$$\n");
  out.add("smiles", std::string(1, '\1') + "CCO 1 ethanol\nc1ccccc1 2\nC(C x\n\nN\n");
  out.add("csv", std::string(1, '\2') + "1,2,3\n4,\"5,6\",x\n7\n,,\n");
  out.add("csvheader", std::string(1, '\3') + "id, two words ,m/z\n1,a,2.5\n2,\"b\"\"c\",\n3\n");
  out.add("csvempty", std::string(1, '\3') + "only,a,header\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkbfuzz::startQuietShell();
  if (size < 1) return 0;
  KivFileFormat format = kFormats[data[0] % 4];
  const std::string path = vkbfuzz::homeDir() + "rows.txt";
  vkbfuzz::writeFile(path, data + 1, size - 1);
  const KivString file(path.c_str());

  SqlFieldVector sample = fieldsFromFile(file, format);
  fieldsSound(sample, format);

  KivFindexTableAccess reader;
  check(reader.openFile(file));
  if (!reader.buildIndex(format)) return 0;
  {
    FILE* g = std::fopen(path.c_str(), "rb");
    if (!g) abort();
    KivFindex index;
    if (index.buildIndex(format, g, nullptr, -1)) fieldsSound(fieldsFromFile(format, index, -1, true), format);
    std::fclose(g);
  }
  if (!reader.guessColumnsFromFile()) {
    // Columns of the reader's own choosing: names, types and sources from
    // the first bytes, sources beyond the fields included.
    KivStringVector names(0);
    GVector<KivVariantType> types(0);
    NumVector<int> order(0);
    const KivVariantType kinds[] = {KV_Chemical, KV_Int, KV_Real, KV_String};
    for (size_t i = 1; i < size && i < 6; ++i) {
      names.append(KivString::stdColumnName(static_cast<int>(data[i] % 5), 'A', 26));
      types.append(kinds[data[i] % 4]);
      order.append(static_cast<int>(data[i] % 7) - 1);
    }
    reader.setColumns(names, types, order);
  }
  int columns = reader.columnNames().size();
  check(reader.columnTypes().size() == columns);
  int rows = stream(reader, columns);
  check(rows == reader.countRows());
  check(stream(reader, columns) == rows);
  return 0;
}
