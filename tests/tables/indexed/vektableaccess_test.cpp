// Tests of the rows of flat files and the column guessing: the fields of
// rdkit-data's SD, SMILES and CSV files (item names, types and lengths
// against the files' own values), every row streamed through the reader
// and checked with Python's reading of the same file (RDKit for the SD
// items), short and broken records, the SD name index, the samples of 100
// records or values, and the fields of shell-table columns made in code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/eval/kivfindex.h"
#include "base/eval/kivtable.h"
#include "base/values/kivvariantvector.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "engine/shell/interp/cmfile.h"  // CMFI_AUTO_STARTUP
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "tables/indexed/vektableaccess.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testshell.h"
#include "tests/tables/shell/tablescript.h"

namespace vektableaccess_test {

const char* const kBzr = "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf";
const char* const kCdk2 = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";
const char* const kChembl =
    "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/examples/chembl24_structs_randomtestSample_100.csv";
const char* const kNci = "/usr/share/RDKit/Data/NCI/first_5K.smi";

std::string str(const KivString& s) { return s.isNull() ? "<null>" : std::string(s.data(), s.length()); }

// Each field as "NAME:Type(length)", "@k" for a source column k and "!"
// for FIELD_MAY_BE_UNIQUE.
std::vector<std::string> described(const SqlFieldVector& fields) {
  std::vector<std::string> out;
  if (fields.isNull()) return {"<null>"};
  for (int i = 0; i < fields.size(); ++i) {
    const SqlField& f = fields[i];
    std::string s = (f.name.isNull() ? "" : str(f.name)) + ":" + str(KivVariant::typeName(f.type)) + "(" +
                    std::to_string(f.length) + ")";
    if (f.columnIndex >= 0) s += "@" + std::to_string(f.columnIndex);
    if (f.flags & FIELD_MAY_BE_UNIQUE) s += "!";
    out.push_back(s);
  }
  return out;
}

// A cell as "Type:text" (chemicals by their atom count).
std::string cell(const KivVariant& v) {
  if (v.type() == KV_Chemical) return "Chemical:" + std::to_string(v.toChemical()->nAtoms()) + " atoms";
  if (v.isNull()) return "Null:";
  return str(KivVariant::typeName(v.type())) + ":" + str(v.toString());
}

std::vector<std::string> rowCells(const KivVariantVector& row) {
  std::vector<std::string> out;
  for (int i = 0; i < row.size(); ++i) out.push_back(cell(row[i]));
  return out;
}

// What python3 prints for a script (one line per value).
std::vector<std::string> python(const std::string& script) {
  std::string command = "/usr/bin/python3 -c '" + script + "' 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::vector<std::string> lines;
  if (!p) return lines;
  char buffer[65536];
  while (std::fgets(buffer, sizeof buffer, p)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  pclose(p);
  return lines;
}

class TableAccessTest : public tablescript::ChemicalTableTest {
protected:
  void SetUp() override {
    tablescript::ChemicalTableTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
    setLogical("l_info", 0);
  }
  static bool present(const char* file) {
    bool there = access(file, R_OK) == 0;
    EXPECT_TRUE(there) << file << " is missing: install rdkit-data";
    return there;
  }
  // text as the file name in the home.
  std::string file(const std::string& name, const std::string& text) {
    testshell::writeFile(path(name), text);
    return path(name);
  }
  // The reader over path as format with the guessed columns.
  static bool open(KivFindexTableAccess& reader, const std::string& p, KivFileFormat format) {
    return reader.openFile(KivString(p.c_str())) && reader.buildIndex(format) && reader.guessColumnsFromFile();
  }
  // Every row of the reader: its cells, or "false" with the cells of a row
  // that failed.
  static std::vector<std::vector<std::string>> rows(KivFindexTableAccess& reader) {
    std::vector<std::vector<std::string>> out;
    reader.beginRows();
    KivVariantVector row;
    while (reader.loadNextRow()) {
      bool ok = reader.getRow(row);
      std::vector<std::string> c = rowCells(row);
      if (!ok) c.insert(c.begin(), "false");
      out.push_back(c);
    }
    return out;
  }
};

// A record in SD form: a one-atom molfile and its data items.
std::string sdRecord(const std::vector<std::pair<std::string, std::string>>& items) {
  std::string s =
      "\n  test\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n";
  for (const auto& item : items) s += "> <" + item.first + ">\n" + item.second + "\n\n";
  return s + "$$$$\n";
}

// The fields of the real files, each guessed from its first 100 records;
// the SD types are what the files' values give (integers, numbers with a
// point, texts), the names the items upper-cased with other characters as
// underscores.
TEST_F(TableAccessTest, RealFilesGiveTheirFields) {
  struct Case {
    const char* file;
    KivFileFormat format;
    std::vector<std::string> fields;
  } cases[] = {
      {kBzr, FileFormatUnknown, {"mol:Chemical(0)", "ACTIVITY:Real(0)"}},
      {kCdk2,
       FileFormatSdf,
       {"mol:Chemical(0)", "ID:String(24)", "CLUSTER:Int(0)", "MODEL_SOURCE:String(56)", "MODEL_CCRATIO:Int(0)",
        "R_MMFFLD_POTENTIAL_ENERGY_OPLS_2005:Real(0)", "R_MMFFLD_RMS_DERIVATIVE_OPLS_2005:Real(0)",
        "B_MMFFLD_MINIMIZATION_CONVERGED_OPLS_2005:Int(0)", "S_ST_CHIRALITY_1:String(32)",
        "S_ST_CHIRALITY_2:String(24)", "S_ST_CHIRALITY_3:String(26)"}},
      {kChembl, FileFormatCsvHeader, {"MOLREGNO:Int(24)@0", "SMILES:String(272)@1", "CHEMBLID:String(36)@2"}},
      {kNci, FileFormatUnknown, {"mol:Chemical(0)", "A:Int(0)"}},
  };
  for (const Case& c : cases) {
    if (!present(c.file)) continue;
    EXPECT_EQ(described(fieldsFromFile(KivString(c.file), c.format)), c.fields) << c.file;
  }
}

// Every record of bzr.sdf streams through the reader: the chemical and the
// item as RDKit reads them (ForwardSDMolSupplier without sanitising).
TEST_F(TableAccessTest, EverySdRowStreams) {
  if (!present(kBzr)) return;
  KivFindexTableAccess reader;
  ASSERT_TRUE(open(reader, kBzr, FileFormatSdf));
  EXPECT_EQ(reader.countRows(), 163);
  std::vector<std::string> peer = python(
      std::string("from rdkit import Chem\n"
                  "for m in Chem.ForwardSDMolSupplier(\"") +
      kBzr +
      "\", sanitize=False):\n"
      "  print(\"Chemical:%d atoms|Real:%s\" % (m.GetNumAtoms(), m.GetProp(\"ACTIVITY\")))\n");
  ASSERT_EQ(peer.size(), 163u) << (peer.empty() ? "" : peer[0]);
  std::vector<std::vector<std::string>> got = rows(reader);
  ASSERT_EQ(got.size(), 163u);
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].size(), 2u) << i;
    // The reader's reals print as the shell prints them: compare numbers.
    // SD values are not converted to the column's type: an item without a
    // point stays an integer.
    std::string want = peer[i].substr(0, peer[i].find('|'));
    std::string text = peer[i].substr(peer[i].find("Real:") + 5);
    std::string type = text.find('.') == std::string::npos ? "Int:" : "Real:";
    EXPECT_EQ(got[i][0], want) << i;
    ASSERT_EQ(got[i][1].substr(0, type.size()), type) << i << " " << got[i][1];
    EXPECT_DOUBLE_EQ(std::stod(got[i][1].substr(type.size())), std::stod(text)) << i;
  }
  // beginRows starts again.
  EXPECT_EQ(rows(reader).size(), 163u);
}

// Every CSV and SMILES row streams, the cells as Python's csv module and
// split() read the lines.
TEST_F(TableAccessTest, EveryCsvAndSmilesRowStreams) {
  struct Case {
    const char* file;
    KivFileFormat format;
    const char* peer;  // prints each row's cells after the structure, "|"-joined
    int rows;
  } cases[] = {
      {kChembl, FileFormatCsvHeader,
       "import csv\nr = list(csv.reader(open(\"%s\")))[1:]\n"
       "for x in r: print(\"Int:%%s|String:%%s|String:%%s\" %% (x[0], x[1], x[2]))\n",
       100},
      {kNci, FileFormatSmiles, "for l in open(\"%s\"): w = l.split(); print(\"Int:\" + w[1])\n", 4999},
  };
  for (const Case& c : cases) {
    if (!present(c.file)) continue;
    KivFindexTableAccess reader;
    ASSERT_TRUE(open(reader, c.file, c.format)) << c.file;
    EXPECT_EQ(reader.countRows(), c.rows) << c.file;
    char script[512];
    std::snprintf(script, sizeof script, c.peer, c.file);
    std::vector<std::string> peer = python(script);
    ASSERT_EQ(peer.size(), static_cast<size_t>(c.rows)) << c.file;
    std::vector<std::vector<std::string>> got = rows(reader);
    ASSERT_EQ(got.size(), static_cast<size_t>(c.rows)) << c.file;
    int failed = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      if (got[i][0] == "false") {
        ++failed;
        continue;
      }
      std::string joined;
      for (size_t k = c.format == FileFormatSmiles ? 1 : 0; k < got[i].size(); ++k)
        joined += (joined.empty() ? "" : "|") + got[i][k];
      EXPECT_EQ(joined, peer[i]) << c.file << " row " << i;
    }
    // Structures the SMILES reader refuses fail their rows; they are few.
    EXPECT_LT(failed, c.rows / 100 + 1) << c.file;
  }
}

// Rows of small files: types converted for SMILES and CSV, SD values as
// the record gives them, short records and unreadable structures failing
// with the columns before them filled.
TEST_F(TableAccessTest, RowsOfSmallFiles) {
  struct Case {
    const char* what;
    const char* name;
    std::string text;
    KivFileFormat format;
    std::vector<const char*> names;
    std::vector<KivVariantType> types;
    std::vector<int> order;  // empty: column i reads source i
    std::vector<std::vector<std::string>> rows;
  } cases[] = {
      {"csv with header: the header row is skipped", "a.csv", "x,y\n1,one\n2,\"t,w\"\n", FileFormatCsvHeader,
       {"X", "Y"}, {KV_Int, KV_String}, {}, {{"Int:1", "String:one"}, {"Int:2", "String:t,w"}}},
      {"a short csv line fails after the leading columns", "b.csv", "1,2,3\n4,5\n", FileFormatCsv,
       {"A", "B", "C"}, {KV_Int, KV_Int, KV_Real},
       {}, {{"Int:1", "Int:2", "Real:3"}, {"false", "Int:4", "Int:5", "Null:"}}},
      {"csv columns by source order", "c.csv", "1,2,3\n", FileFormatCsv, {"C", "A"}, {KV_String, KV_Int},
       {2, 0}, {{"String:3", "Int:1"}}},
      {"csv source outside the fields", "d.csv", "1,2\n", FileFormatCsv, {"A", "Z"}, {KV_Int, KV_Int}, {0, 7},
       {{"false", "Int:1", "Null:"}}},
      {"smiles words converted", "e.smi", "CCO 12 ethanol\n", FileFormatSmiles, {"mol", "A", "B"},
       {KV_Chemical, KV_Int, KV_String}, {}, {{"Chemical:3 atoms", "Int:12", "String:ethanol"}}},
      {"a smiles line without a name fails after mol", "f.smi", "CCO\n", FileFormatSmiles, {"mol", "A"},
       {KV_Chemical, KV_String}, {}, {{"false", "Chemical:3 atoms", "Null:"}}},
      {"an unreadable structure fails the whole row", "g.smi", "C(C 1\n", FileFormatSmiles, {"mol", "A"},
       {KV_Chemical, KV_Int}, {}, {{"false", "Null:", "Null:"}}},
      {"an empty smiles line fails", "h.smi", "  \nC 2\n", FileFormatSmiles, {"mol", "A"},
       {KV_Chemical, KV_Int}, {}, {{"false", "Null:", "Null:"}, {"Chemical:1 atoms", "Int:2"}}},
      {"sd values stay unconverted", "i.sdf", sdRecord({{"n", "7"}, {"r", "1.5"}}), FileFormatSdf,
       {"mol", "N", "R"}, {KV_Chemical, KV_String, KV_Int}, {},
       {{"Chemical:1 atoms", "Int:7", "Real:1.5"}}},
      {"sd items by upper-cased name, absent ones null", "j.sdf", sdRecord({{"Name", "x"}}) + sdRecord({}),
       FileFormatSdf, {"NAME", "mol"}, {KV_String, KV_Chemical}, {},
       {{"String:x", "Chemical:1 atoms"}, {"Null:", "Chemical:1 atoms"}}},
      {"a repeated sd name and those after it map no column", "k.sdf",
       sdRecord({{"a", "1"}, {"b", "2"}, {"c", "3"}}), FileFormatSdf, {"mol", "A", "B", "A", "C"},
       {KV_Chemical, KV_Int, KV_Int, KV_Int, KV_Int}, {},
       {{"Chemical:1 atoms", "Int:1", "Int:2", "Null:", "Null:"}}},
      {"an sd record that does not read fails", "l.sdf", "no molfile\n$$$$\n", FileFormatSdf, {"mol"},
       {KV_Chemical}, {}, {{"false", "Null:"}}},
      // The reader state is kept from record to record: one left in a failed
      // read must not swallow the next record.
      {"the record after one that failed reads whole", "m.sdf",
       "bad\n\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
       "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\nM  APO  3   1   1\nM  END\n$$$$\n" +
           sdRecord({{"n", "1"}}),
       FileFormatSdf, {"mol", "N"}, {KV_Chemical, KV_Int}, {},
       {{"false", "Null:", "Null:"}, {"Chemical:1 atoms", "Int:1"}}},
  };
  for (const Case& c : cases) {
    KivFindexTableAccess reader;
    ASSERT_TRUE(reader.openFile(KivString(file(c.name, c.text).c_str()))) << c.what;
    ASSERT_TRUE(reader.buildIndex(c.format)) << c.what;
    KivStringVector names(0);
    for (const char* n : c.names) names.append(KivString(n));
    GVector<KivVariantType> types(0);
    for (KivVariantType t : c.types) types.append(t);
    NumVector<int> order;
    if (!c.order.empty()) {
      order = NumVector<int>(0);
      for (int o : c.order) order.append(o);
    }
    reader.setColumns(names, types, order);
    EXPECT_EQ(reader.columnNames().size(), names.size()) << c.what;
    EXPECT_EQ(reader.countRows(), static_cast<int>(c.rows.size())) << c.what;
    EXPECT_EQ(rows(reader), c.rows) << c.what;
  }
}

// Guesses from small files: names, types widened over the records, text
// lengths, the header forms, the uniqueness of the sampled values, and
// what makes a guess fail.
TEST_F(TableAccessTest, FieldsOfSmallFiles) {
  std::string rows150 = "n,t\n";
  for (int i = 0; i < 150; ++i) rows150 += std::to_string(i) + (i == 120 ? ",text\n" : ",7\n");
  // Distinct keys in the first 100 rows, a repeat after them.
  std::string keys150 = "k\n";
  for (int i = 0; i < 150; ++i) keys150 += std::to_string(i == 120 ? 5 : i) + "\n";
  struct Case {
    const char* what;
    const char* name;
    std::string text;
    KivFileFormat format;
    bool unique;  // through the index with the uniqueness test, else the path
    std::vector<std::string> fields;
  } cases[] = {
      {"csv with header and no data", "a.csv", "first,second\n", FileFormatCsvHeader, false,
       {"FIRST:String(0)@0", "SECOND:String(0)@1"}},
      {"two header words joined, spaces trimmed", "b.csv", " heavy atoms , m/z\n1,2.5\n", FileFormatCsvHeader,
       false, {"HEAVY_ATOMS:Int(12)@0", "M_Z:Real(16)@1"}},
      {"csv types widen, empty values become texts", "c.csv", "a,b,c\n1,2,x\n2.5,,y\n", FileFormatCsvHeader,
       false, {"A:Real(16)@0", "B:String(12)@1", "C:String(12)@2"}},
      {"csv without header: the first line fixes the fields only", "d.csv", "x,y\n1,2\n", FileFormatCsv, false,
       {"A:Int(12)@0", "B:Int(12)@1"}},
      {"only the first 100 records are indexed", "e.csv", rows150, FileFormatCsvHeader, false,
       {"N:Int(14)@0", "T:Int(12)@1"}},
      {"the uniqueness sample is the first 100 rows", "e2.csv", keys150, FileFormatCsvHeader, true,
       {"K:Int(16)@0!"}},
      {"distinct csv values are marked", "f.csv", "k,v\n1,a\n2,a\n3,b\n", FileFormatCsvHeader, true,
       {"K:Int(12)@0!", "V:String(12)@1"}},
      {"csv without header, uniqueness of the data rows", "g.csv", "x,x\n1,1\n2,1\n", FileFormatCsv, true,
       {"A:Int(12)@0!", "B:Int(12)@1"}},
      {"smiles: structures, names and later words", "h.smi", "CCO eth 1\nC me 2.5 extra\n", FileFormatSmiles,
       false, {"mol:Chemical(0)", "A:String(6)", "B:Real(0)", "C:String(10)"}},
      {"smiles: distinct structures and names", "i.smi", "CCO a\nOCC b\nC c\n", FileFormatSmiles, true,
       {"mol:Chemical(0)", "A:String(2)!"}},
      {"smiles: one unreadable structure makes the column text", "j.smi", "C(C x\nCC y\n", FileFormatSmiles,
       false, {"A:String(6)", "B:String(2)"}},
      {"sd: names differing in case are one field, widened", "k.sdf",
       sdRecord({{"act", "1"}}) + sdRecord({{"ACT", "2.5"}}), FileFormatSdf, false,
       {"mol:Chemical(0)", "ACT:Real(0)"}},
      {"sd: the table header item is never a field", "l.sdf",
       sdRecord({{"ORVANTA_TABLE_HEADER", "t"}, {"id", "5"}}), FileFormatSdf, false,
       {"mol:Chemical(0)", "ID:Int(0)"}},
      {"sd: the table header item in other cases", "l2.sdf",
       sdRecord({{"orvanta_table_header", "t"}, {"Orvanta_Table_Header", "u"}, {"id", "5"}}), FileFormatSdf,
       false, {"mol:Chemical(0)", "ID:Int(0)"}},
      {"sd: item values and the structures' keys tested", "m.sdf",
       sdRecord({{"id", "1"}, {"g", "a"}}) + sdRecord({{"id", "2"}, {"g", "a"}}), FileFormatSdf, true,
       {"mol:Chemical(0)", "ID:Int(0)!", "G:String(2)"}},
      {"sd: an item missing in a record stays null", "n.sdf",
       sdRecord({{"a", "1"}}) + sdRecord({{"b", "2"}}), FileFormatSdf, false,
       {"mol:Chemical(0)", "A:Int(0)", "B:Int(0)"}},
      {"sd: a record that does not read gives nothing", "o.sdf", sdRecord({{"a", "1"}}) + "junk\n$$$$\n",
       FileFormatSdf, false, {"<null>"}},
      {"a file of another kind gives nothing", "p.cif", "data_x\n", FileFormatMmcif, false, {"<null>"}},
  };
  for (const Case& c : cases) {
    std::string p = file(c.name, c.text);
    if (!c.unique) {
      EXPECT_EQ(described(fieldsFromFile(KivString(p.c_str()), c.format)), c.fields) << c.what;
      continue;
    }
    FILE* f = std::fopen(p.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    KivFindex index;
    ASSERT_TRUE(index.buildIndex(c.format, f, nullptr, -1)) << c.what;
    EXPECT_EQ(described(fieldsFromFile(c.format, index, -1, true)), c.fields) << c.what;
    std::fclose(f);
  }
  EXPECT_EQ(described(fieldsFromFile(KivString(path("none.sdf").c_str()), FileFormatSdf)),
            std::vector<std::string>{"<null>"});
  // The reader's own guess fails for an SD sample that does not read.
  KivFindexTableAccess reader;
  ASSERT_TRUE(reader.openFile(KivString(path("o.sdf").c_str())));
  ASSERT_TRUE(reader.buildIndex(FileFormatSdf));
  EXPECT_FALSE(reader.guessColumnsFromFile());
  EXPECT_FALSE(reader.openFile(KivString(path("none.sdf").c_str())));
  EXPECT_FALSE(reader.buildIndex(FileFormatSdf));
}

// The reader guesses its columns from the first 100 records only, though
// it indexes them all; its first row after beginRows of a CSV file with
// header is the header's, all null.
TEST_F(TableAccessTest, ReaderGuessesFromTheFirst100Records) {
  std::string text = "n,t\n";
  for (int i = 0; i < 150; ++i) text += std::to_string(i) + (i == 120 ? ",text\n" : ",7\n");
  KivFindexTableAccess reader;
  ASSERT_TRUE(open(reader, file("r.csv", text), FileFormatCsvHeader));
  EXPECT_EQ(reader.countRows(), 150);
  GVector<KivVariantType> types = reader.columnTypes();
  ASSERT_EQ(types.size(), 2);
  EXPECT_EQ(types[0], KV_Int);
  EXPECT_EQ(types[1], KV_Int);  // record 120 is beyond the sample
  reader.beginRows();
  KivVariantVector row;
  EXPECT_TRUE(reader.getRow(row));
  EXPECT_EQ(rowCells(row), (std::vector<std::string>{"Null:", "Null:"}));
  ASSERT_TRUE(reader.loadNextRow());
  EXPECT_TRUE(reader.getRow(row));
  EXPECT_EQ(rowCells(row), (std::vector<std::string>{"Int:0", "Int:7"}));
}

// A file's uniqueness sample keeps at most 1000 columns: the fields beyond
// them are never marked, however distinct their values.
TEST_F(TableAccessTest, WideRecordsBoundTheUniquenessSample) {
  std::string text;
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 1100; ++k) text += (k ? "," : "") + std::to_string(r * 10000 + k);
    text += "\n";
  }
  std::string p = file("w.csv", text);
  FILE* f = std::fopen(p.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  KivFindex index;
  ASSERT_TRUE(index.buildIndex(FileFormatCsv, f, nullptr, -1));
  SqlFieldVector fields = fieldsFromFile(FileFormatCsv, index, -1, true);
  std::fclose(f);
  ASSERT_EQ(fields.size(), 1100);
  for (int k : {0, 999, 1000, 1099})
    EXPECT_EQ((fields[k].flags & FIELD_MAY_BE_UNIQUE) != 0, k < 1000) << k;
}

// Under page input the reader and the guess from a path open only what
// the page gate lets them read.
TEST_F(TableAccessTest, PageInputOpensThroughTheGate) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string inside = std::string(pagePrivateDir()) + "p.csv";
  testshell::writeFile(inside, "a,b\n1,2\n");
  std::string outside = file("p.csv", "a,b\n1,2\n");
  struct Case {
    std::string path;
    KivFileFormat format;
    bool opens;
  } cases[] = {
      {inside, FileFormatCsvHeader, true},
      {outside, FileFormatCsvHeader, false},
      {outside, FileFormatUnknown, false},
      {"/etc/passwd", FileFormatUnknown, false},
  };
  for (const Case& c : cases) {
    KivFindexTableAccess reader;
    bool opened = false;
    SqlFieldVector fields;
    std::string said = errorsReported([&] {
      sh->inputSource.lineMode |= CMFI_AUTO_STARTUP;
      opened = reader.openFile(KivString(c.path.c_str()));
      fields = fieldsFromFile(KivString(c.path.c_str()), c.format);
      sh->inputSource.lineMode &= ~CMFI_AUTO_STARTUP;
    });
    EXPECT_EQ(opened, c.opens) << c.path;
    EXPECT_EQ(fields.isNull(), !c.opens) << c.path;
    if (c.opens)
      EXPECT_EQ(said, "") << c.path;
    else
      EXPECT_NE(said.find("a script from a web page cannot read this file"), std::string::npos) << c.path << said;
  }
}

// A shell table made in code: i (150 integers, the first 100 distinct),
// d (integers with a repeat), r (reals), s (texts empty in the first 100
// rows), w (texts), m (chemicals, chains that repeat), k (the SQL key) and
// u (chemicals, the first 100 distinct, repeats after them), v (texts,
// the first 100 distinct, repeats after them).
class TableFieldsTest : public TableAccessTest {
protected:
  void SetUp() override {
    TableAccessTest::SetUp();
    if (HasFatalFailure()) return;
    const int n = 150;
    t.makeInShell(KivString("t"), n, false);
    ASSERT_FALSE(t.isNull());
    NumVector<int> i(n), d(n), k(n);
    NumVector<double> r(n);
    KivStringVector s(n), w(n), v(n);
    std::vector<Chemical> m(static_cast<size_t>(n)), u(static_cast<size_t>(n));
    for (int row = 0; row < n; ++row) {
      i.r(row) = row < 100 ? row : 0;
      d.r(row) = row == 5 ? 4 : row;
      k.r(row) = row + 1;
      r.r(row) = row * 0.5;
      s.r(row) = KivString(row < 100 ? "" : "late text");
      w.r(row) = KivString(("w" + std::to_string(row)).c_str());
      v.r(row) = KivString(("v" + std::to_string(row % 100)).c_str());
      m[static_cast<size_t>(row)] = Chemical(KivString(std::string(row % 20 + 1, 'C').c_str()), nullptr);
      u[static_cast<size_t>(row)] = Chemical(KivString(std::string(row % 100 + 1, 'C').c_str()), nullptr);
    }
    ASSERT_TRUE(t.addIarrayColumn(KivString("i"), i, -1, 0));
    ASSERT_TRUE(t.addIarrayColumn(KivString("d"), d, -1, 0));
    ASSERT_TRUE(t.addRarrayColumn(KivString("r"), r, -1, 0));
    ASSERT_TRUE(t.addSarrayColumn(KivString("s"), s, -1, 0));
    ASSERT_TRUE(t.addSarrayColumn(KivString("w"), w, -1, 0));
    ASSERT_TRUE(t.addParrayColumn(KivString("m"), m, -1));
    ASSERT_TRUE(t.addIarrayColumn(KivString("k"), k, -1, 0));
    ASSERT_TRUE(t.addParrayColumn(KivString("u"), u, -1));
    ASSERT_TRUE(t.addSarrayColumn(KivString("v"), v, -1, 0));
    ASSERT_TRUE(t.setSqlPKeyColumn(6));
  }
  VekTable t;
};

TEST_F(TableFieldsTest, FieldsOfColumns) {
  struct Case {
    int col;
    bool unique;
    std::string field;
    bool key;
  } cases[] = {
      {0, true, "i:Int(0)@0!", false},   // later repeats are beyond the sample
      {1, true, "d:Int(0)@1", false},
      {1, false, "d:Int(0)@1", false},
      {2, true, "r:Real(0)@2", false},   // reals are never marked
      {3, true, "s:String(10)@3", false},  // empty in the first 100 rows
      {4, true, "w:String(6)@4!", false},
      {4, false, "w:String(6)@4", false},
      {5, true, "m:Chemical(0)@5", false},  // the chains repeat after 20 rows
      {6, true, "k:Int(0)@6!", true},
      {7, true, "u:Chemical(0)@7!", false},  // by their keys
      {7, false, "u:Chemical(0)@7", false},
      {8, true, "v:String(6)@8!", false},  // later repeats are beyond the sample
      {9, true, ":Null(0)", false},
      {-1, true, ":Null(0)", false},
  };
  for (const Case& c : cases) {
    bool key = !c.key;
    SqlField f = fieldFromColumn(t, c.col, c.unique, &key);
    EXPECT_EQ(described(SqlFieldVector(GVector<SqlField>(1, f))), std::vector<std::string>{c.field}) << c.col;
    EXPECT_EQ(key, c.key) << c.col;
    if (f.type == KV_Null) {
      EXPECT_FALSE(f.name.isNull()) << c.col;  // empty, not null
      EXPECT_TRUE(f.name.isEmpty()) << c.col;
    }
  }
  EXPECT_EQ(described(SqlFieldVector(GVector<SqlField>(1, fieldFromColumn(VekTable(), 0, true, nullptr)))),
            std::vector<std::string>{":Null(0)"});
}

// A column whose storage is missing (a count without cells) is read as
// empty, never through the null cells.
TEST_F(TableFieldsTest, ColumnsWithoutCells) {
  struct Case {
    int col;
    std::string field;
  } cases[] = {{0, "i:Int(0)@0!"}, {4, "w:String(10)@4!"}};
  S_VATB* r = const_cast<S_VATB*>(t.record());
  auto withoutCells = [&](auto* a, int col) {
    auto cells = a->pt;
    a->pt = nullptr;
    SqlField f = fieldFromColumn(t, col, true, nullptr);
    a->pt = cells;
    return f;
  };
  for (const Case& c : cases) {
    SqlField f = (r->tbty[c.col] | 1) == WD_IARRAY ? withoutCells(static_cast<S_VAIIAY*>(r->tb[c.col]), c.col)
                                                    : withoutCells(static_cast<S_VASTAY*>(r->tb[c.col]), c.col);
    EXPECT_EQ(described(SqlFieldVector(GVector<SqlField>(1, f))), std::vector<std::string>{c.field}) << c.col;
  }
}

TEST_F(TableFieldsTest, FieldsOfTables) {
  auto texts = [](std::vector<const char*> list) {
    KivStringVector v(0);
    for (const char* s : list) v.append(KivString(s));
    return v;
  };
  struct Case {
    const char* what;
    bool skipKey;
    KivStringVector texts;
    std::vector<std::string> fields;
  } cases[] = {
      {"every column", false, KivStringVector(),
       {"i:Int(0)@0!", "d:Int(0)@1", "r:Real(0)@2", "s:String(10)@3", "w:String(6)@4!", "m:Chemical(0)@5",
        "k:Int(0)@6!", "u:Chemical(0)@7!", "v:String(6)@8!"}},
      {"the key column left out", true, KivStringVector(),
       {"i:Int(0)@0!", "d:Int(0)@1", "r:Real(0)@2", "s:String(10)@3", "w:String(6)@4!", "m:Chemical(0)@5",
        "u:Chemical(0)@7!", "v:String(6)@8!"}},
      // The text's length and flags stay; type and name come from the column.
      {"field texts by name and number", false,
       texts({"w string(99) wsql unique", "3 int rsql", "nothere int x", "k int key", "10 int far", "bad"}),
       {"w:String(99)@4", "r:Real(0)@2", "k:Int(0)@6"}},
      {"field texts without the key", true, texts({"k int key", "i int"}), {"i:Int(0)@0"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(described(fieldsFromTable(t, c.skipKey, true, c.texts)), c.fields) << c.what;
  EXPECT_EQ(described(fieldsFromTable(VekTable(), false, true, KivStringVector())),
            std::vector<std::string>{"<null>"});
  // The flag of a parsed text is kept, and the guessed one is not copied.
  SqlFieldVector kept = fieldsFromTable(t, false, true, texts({"w string(99) wsql unique"}));
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept[0].flags, FIELD_UNIQUE);
  EXPECT_EQ(str(kept[0].sqlName_), "wsql");
}

// Uniqueness of generic-table columns and the flags it sets.
TEST(TableColumnUnique, ByType) {
  struct Case {
    const char* what;
    KivVariantType type;
    std::vector<KivVariant> values;
    bool unique;
  } cases[] = {
      {"integers", KV_Int, {KivVariant(1), KivVariant(3), KivVariant(2)}, true},
      {"integers with a repeat", KV_Int, {KivVariant(1), KivVariant(3), KivVariant(1)}, false},
      {"no rows", KV_Int, {}, true},
      {"texts", KV_String, {KivVariant("a"), KivVariant("b")}, true},
      {"texts with a repeat", KV_String, {KivVariant("a"), KivVariant("b"), KivVariant("a")}, false},
      {"an empty text and a null one differ", KV_String, {KivVariant(""), KivVariant(KivString())}, true},
      {"two null texts are equal", KV_String,
       {KivVariant("a"), KivVariant(KivString()), KivVariant(KivString())}, false},
      {"reals are never unique", KV_Real, {KivVariant(1.5), KivVariant(2.5)}, false},
      {"chemicals by their key", KV_Chemical,
       {KivVariant(Chemical(KivString("CCO"), nullptr)), KivVariant(Chemical(KivString("OCC"), nullptr))}, false},
      {"distinct chemicals", KV_Chemical,
       {KivVariant(Chemical(KivString("CCO"), nullptr)), KivVariant(Chemical(KivString("CCN"), nullptr))}, true},
  };
  for (const Case& c : cases) {
    KivTable table;
    table.addColumn(KivString("x"), c.type);
    for (size_t r = 0; r < c.values.size(); ++r)
      table.resizeSetRowGuessTypes(static_cast<int>(r), KivVariantVector(GVector<KivVariant>(1, c.values[r])));
    EXPECT_EQ(isTableColumnAllUnique(table, 0), c.unique) << c.what;
    SqlFieldVector fields(2);
    fields.r(0).flags = FIELD_PKEY;
    fields.r(1).flags = FIELD_MAY_BE_UNIQUE;
    setMayBeUniqueFields(fields, table);
    EXPECT_EQ(fields[0].flags, FIELD_PKEY | (c.unique ? FIELD_MAY_BE_UNIQUE : 0)) << c.what;
    EXPECT_EQ(fields[1].flags, FIELD_MAY_BE_UNIQUE) << c.what;  // never cleared
    EXPECT_FALSE(isTableColumnAllUnique(table, 1));
    EXPECT_FALSE(isTableColumnAllUnique(table, -1));
  }
}

}  // namespace vektableaccess_test
