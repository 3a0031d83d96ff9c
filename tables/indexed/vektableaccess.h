// Rows from flat files and column guesses: the row-reader interface
// AbstractTableAccess, its reader over the record index of an SD, SMILES or
// CSV file (KivFindexTableAccess), the decoding of SD and SMILES records
// that rows and guesses share, and the guessing of SQL fields from the
// columns of a shell table or from the first records of such a file.
#ifndef VKB_TABLES_INDEXED_VEKTABLEACCESS_H
#define VKB_TABLES_INDEXED_VEKTABLEACCESS_H

#include <cstdio>  // for FILE
#include <memory>  // the kept SD reader state

#include "base/eval/kivfindex.h"  // the reader's record index
#include "base/eval/kivtable.h"   // for TableReadHeaderMode
#include "base/values/gvector.h"
#include "base/values/kivmap.h"     // the SD name index
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "sql/client/vksqlfield.h"  // SqlField, SqlFieldVector

class Chemical;
class KivVariantVector;
class VekTable;
struct S_KEMB;

// A source of rows: its columns, then the rows one by one.
class AbstractTableAccess {
public:
  virtual ~AbstractTableAccess() {}
  virtual int countRows() = 0;
  virtual KivStringVector columnNames() = 0;
  virtual GVector<KivVariantType> columnTypes() = 0;
  // Starts the rows again from the first.
  virtual void beginRows() = 0;
  // Moves to the next row; false at the end.
  virtual bool loadNextRow() = 0;
  // The row reached last into row; false when it is incomplete.
  virtual bool getRow(KivVariantVector& row) = 0;
};

// Rows of an SD file (45), a SMILES file (46) or a CSV file without (48)
// or with (49) a header line, read record by record through the file's
// index. Order of use: openFile, buildIndex, setColumns or
// guessColumnsFromFile, then beginRows and loadNextRow / getRow.
class KivFindexTableAccess : public AbstractTableAccess {
public:
  KivFindexTableAccess();
  ~KivFindexTableAccess() override;
  KivFindexTableAccess(const KivFindexTableAccess&) = delete;
  KivFindexTableAccess& operator=(const KivFindexTableAccess&) = delete;

  // Closes the file open before, opens path "rb" (page input: only where
  // the page gate lets it read); true when it opened.
  bool openFile(const KivString& path);
  // Indexes the whole open file as format (progress line, warnings under
  // l_warn); false without a file or when the index fails.
  bool buildIndex(KivFileFormat format);
  // The reader's columns: names, value types and, per column, the source
  // field (a CSV field or SMILES word, 0 the structure; null: column i
  // reads source i). For SD files a repeated name maps no column, nor do
  // the names after it.
  void setColumns(const KivStringVector& names, const GVector<KivVariantType>& types,
                  const NumVector<int>& order);
  // Columns guessed from the first 100 records; false when nothing could
  // be guessed.
  bool guessColumnsFromFile();

  // The records, less the header line of a CSV file with header.
  int countRows() override;
  KivStringVector columnNames() override { return columnNames_; }
  GVector<KivVariantType> columnTypes() override { return columnTypes_; }
  void beginRows() override;
  bool loadNextRow() override;
  // SD values stay as the record gives them; SMILES words and CSV fields
  // are converted to the column types. False for a record that does not
  // parse or lacks a column's source (the columns before it are filled).
  bool getRow(KivVariantVector& row) override;

  const KivFindex& index() const { return findex_; }

private:
  bool sdRow(KivVariantVector& row);
  bool smilesRow(KivVariantVector& row);
  bool csvRow(KivVariantVector& row);
  // The source of column i and the value of a text in its column's type.
  int source(int i) const;
  KivVariant typed(const KivString& text, int i) const;

  KivFileFormat format_;
  FILE* file_;
  KivFindex findex_;
  KivStringVector columnNames_;
  GVector<KivVariantType> columnTypes_;
  NumVector<int> columnOrder_;
  KivMap<KivString, int> nameIndex_;
  std::unique_ptr<S_KEMB> sdReader_;  // one reader state for every SD record; made on first use
};

// ---- records of SD and SMILES files, as rows and guesses read them ----

// The chemical of an SD record into c and the names of its data items,
// in file order, into items; false when the record gives no chemical.
// reader is the caller's state kept across records (reset for each).
bool sdRecordChemical(const KivString& record, S_KEMB& reader, Chemical& c, KivStringVector& items);
// The value of c's data item whose name matches case-insensitively; the
// null value when there is none.
KivVariant sdItemValue(const Chemical& c, const KivString& name);
// The words of a SMILES record, split at runs of white space.
KivStringVector smilesWords(const KivString& record);

// ---- column guessing (tables/indexed/vektablefields.cpp) ----

// The field of column col of a shell table: its type by the column's kind,
// a length for texts, the short name, and FIELD_MAY_BE_UNIQUE when the
// first 100 values are distinct (with uniqueTest). *isKey (may be null)
// tells whether it is the table's SQL primary-key column. A column that is
// not there, or of another kind, gives a Null field without name and index.
SqlField fieldFromColumn(const VekTable& table, int col, bool uniqueTest, bool* isKey);
// The fields of every column, or of the field texts given (each parsed,
// its column found by index or by exact name, its type and name taken
// from the column; texts that do not parse or name no column are left
// out). skipKey leaves out the primary-key column. Null for a null table.
SqlFieldVector fieldsFromTable(const VekTable& table, bool skipKey, bool uniqueTest,
                               const KivStringVector& fieldTexts);
// Whether the Int, String or Chemical column col holds distinct values
// (chemicals by their unique SMILES key); false for other types.
bool isTableColumnAllUnique(const KivTable& table, int col);
// Sets FIELD_MAY_BE_UNIQUE on field i when column i of table is all
// unique; never clears it.
void setMayBeUniqueFields(SqlFieldVector& fields, const KivTable& table);
// Fields from the first count records of an indexed file of that kind.
SqlFieldVector fieldsFromSMI(KivFindex& index, int count, bool uniqueTest);
SqlFieldVector fieldsFromSDF(KivFindex& index, int count, bool uniqueTest);
// mode 1 (TableHeaderNames): the first record names the fields; 2: no
// header, the fields are A, B, ...
SqlFieldVector fieldsFromCSV(KivFindex& index, int count, bool uniqueTest,
                             TableReadHeaderMode mode);
// By format (45, 46, 48, 49); count -1: every indexed record. Null for
// another format.
SqlFieldVector fieldsFromFile(KivFileFormat format, KivFindex& index, int count, bool uniqueTest);
// The file at path (format 0: guessed from the file), its first 100
// records indexed and read; null when the page gate refuses it or it does
// not open or index.
SqlFieldVector fieldsFromFile(const KivString& path, KivFileFormat format);

#endif
