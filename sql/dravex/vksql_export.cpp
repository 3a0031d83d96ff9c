// The export of one table of a chemical database to an SD file, a
// delimited text file or a table of a local database file, read in blocks
// of primary-key values (the files) or row by row (the database file).
#include <cstdio>
#include <string>

#include "base/eval/kivtable.h"
#include "base/io/kivdir.h"
#include "base/io/kivfileformat.h"
#include "base/io/ustream.h"
#include "base/values/kivstringrep.h"
#include "base/values/kivvariantvector.h"
#include "engine/projectfile/outfile.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/lineedit_services.h"
#include "sql/client/dotsprogress.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlkeys.h"
#include "sql/client/vksqlschema.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "sql/dravex/vksql_commands.h"
#include "sql/dravex/vksql_tableaccess.h"
#include "tables/shell/sdtext.h"
#include "tables/shell/vektable.h"

namespace vksql_export_cpp {

const char* const kWriteSyntax =
    "Syntax:\n write dravex [mol|separator=[<s_>] [header]] [key] table=<s_name> <s_fileName> "
    "[connect=<s_connect>]\n";

// Counts key values, not rows: gaps in the keys make a block hold fewer rows.
const int kBlock = 10000;

// The source side of one export, filled by vkWriteDravexTable and only read by the three writers.
struct Export {
  URefPointer<VekSql> session;
  KivString table;
  KivString key;  // the primary-key column; empty without one
  KivStringVector columns;
  // With both left at 1, as for a table without a key, the block loops run exactly once and that
  // pass reads the whole table.
  int64_t last = 1;
  int64_t block = 1;
};

// The rows of the block [lo, hi] of key values; the whole table without a key.
KivTable readBlock(const Export& e, int64_t lo, int64_t hi) {
  // Stays null without a key, so no where clause limits the query. Both bounds are inclusive; the
  // callers' blocks must therefore not overlap.
  KivString condition;
  if (!e.key.isEmpty())
    condition = KivStringRep("where %1>=%2 and %1<=%3")
                    .arg(e.session->escapedColumnName(e.key))
                    .arg(KivString(std::to_string(lo).c_str()))
                    .arg(KivString(std::to_string(hi).c_str()))
                    .s();
  return e.session->queryColumns(e.columns, GVector<KivVariantType>(), e.table, condition, 4);
}

// Writes through the shell's wr output, which is opened here and must be closed on each path after
// that, with WR_CLOSE_FAILED when a block cannot be made into a table.
int writeSd(const Export& e, const KivString& file) {
  if (!wr(WR_OPEN, file.c_str(), ".sdf")) return 0;
  long records = 0;
  {
    // The inner scope ends the progress line before the closing call below.
    RDotsProgress line(KivString("Writing"), static_cast<int>(e.last));
    // With last = 25000 and blocks of 10000 the passes are 1-10000, 10001-20000 and 20001-30000;
    // lo = 30001 then ends the loop.
    for (int64_t lo = 1, hi = e.block; lo <= e.last; lo += e.block, hi += e.block) {
      const KivTable rows = readBlock(e, lo, hi);
      VekTable t;
      t.make(rows.columnVariants(), rows.names, false);
      if (t.isNull()) {
        line.close();
        wr(WR_CLOSE_FAILED, nullptr, nullptr);
        return 0;
      }
      shTableMol(t.record(), 0, SDOUT_COMPRESS);
      records += rows.rowCount();
      // Done in each pass, before the next block is read, so tables do not pile up over a long
      // export.
      t.kill();
      // A true answer ends the loop early; the file is still closed normally, with the count of
      // records reached so far.
      if (line.dot(static_cast<int>(lo))) break;
    }
  }
  return wr(WR_CLOSE, "compounds", std::to_string(records).c_str()) ? 1 : 0;
}

int writeDelimited(const Export& e, const KivString& file, char separator, bool header) {
  // Must come before the open, since mode "wb" empties an existing file.
  if (!confirmOver(file.c_str())) return 0;
  UFile out;
  if (!out.open(file, "wb")) return 0;
  RDotsProgress line(KivString("Writing"), static_cast<int>(e.last));
  bool first = true;
  for (int64_t lo = 1, hi = e.block; lo <= e.last; lo += e.block, hi += e.block) {
    const KivTable rows = readBlock(e, lo, hi);
    KivString text;
    // The header goes with the first block only; otherwise the column names would turn up again
    // among the data.
    rows.writeAsCsvTo(text, separator, header && first ? 1 : 0);
    first = false;
    // A block whose key range yields no text is skipped; a short write fails the export.
    if (text.length() && std::fwrite(text.c_str(), 1, size_t(text.length()), out.file()) != size_t(text.length()))
      return 0;
    if (line.dot(static_cast<int>(lo))) break;
  }
  line.close();
  // close() returns nonzero on failure, and buffered data may fail to reach the disk only at that
  // point, so its result decides the command's.
  return out.close() ? 0 : 1;
}

// Copies the table row by row into a database file, then builds there the kinds of keys the source
// has. Creation, rows and keys share one transaction, and each return after begin() and before
// commit() reports failure.
int writeDatabase(const Export& e, const KivString& file) {
  VekSql& s = *e.session;
  const unsigned keys = s.availableDravexKeysFor(e.table);
  if (!confirmOver(file.c_str())) return 0;
  // A qualified name loses its prefix: "main.mols" becomes "mols" in the file.
  const int dot = e.table.rfind('.');
  const KivString target = dot >= 0 ? e.table.mid(dot + 1) : e.table;
  URefPointer<VekSql> t = VekSql::makeLocalInstance(true, KivDir::standardize(KivDir::makeAbsolutePath(file)));
  if (!t) return 0;
  t->writable = !static_cast<VekSqlite*>(t.get())->readOnly;
  if (t->tableExists(target) && !t->dropTable(target, 0)) return 0;
  VekSqlTableAccess reader;
  if (!reader.setDatabaseSource(e.session, e.table)) return 0;
  SqlFieldVector def(0);
  // The source's key column leads the new definition as its primary key; without one the
  // definition holds the reader's fields alone.
  if (!e.key.isEmpty()) def.append(SqlField::primary(e.key));
  for (int i = 0; i < reader.fields().size(); ++i) def.append(reader.fields()[i]);
  VekSqlAutoRollback guard(t.get());
  if (!guard.begin() || !t->createDravexTable(target, def, 0)) return 0;
  // Taken from the reader and not from def, so that the names match the values getRow delivers.
  const KivStringVector columns = reader.fields().listColumnSqlNames(false);
  {
    RDotsProgress line(KivString("Exporting database records"), static_cast<int>(e.last));
    reader.beginRows();
    KivVariantVector row;
    for (int i = 0; reader.loadNextRow(); ++i) {
      if (!reader.getRow(row)) return wrer("problems retrieving row number %d", i + 1);
      if (!t->insertIntoTable(target, columns, row, nullptr)) return wrer("problems writing row %d", i + 1);
      // Asked at rows 0, 1000, 2000 and so on. Unlike in the file writers, a true answer here
      // gives up the whole export, as the commit is not reached.
      if (i % 1000 == 0 && line.active && line.dot(i)) return 0;
    }
  }
  // Has to follow the inserts, because the keys are computed from the stored rows; a source
  // without keys skips it.
  if (keys && !t->rebuildDravexKeys(target, KivString("mol"), keys, 0, NumVector<int>())) return 0;
  return guard.commit() ? 1 : 0;
}

}  // namespace vksql_export_cpp

int vkWriteDravexTable() {
  using namespace vksql_export_cpp;
  if (pageInput()) return wrer(PAGE_WRITE_REFUSED, "write dravex");
  const bool withKey = gecmop(cm_key) != 0;
  Export e;
  e.table = KivString(geopst(cm_table));
  if (e.table.isEmpty()) return wrer("%s", kWriteSyntax);
  const KivString given(gecmst(""));
  // Without a file name the table's name serves as one, and its extension may then choose the
  // format below.
  const KivString file = given.isEmpty() ? e.table : given;
  e.session = VekSql::connectedInstance(KivString(geopst(cm_connect)), nullptr, 0);
  if (!e.session) return wrer("No database connection");
  if (!e.session->tableExists(e.table)) return wrer("table %s not found", e.table.c_str());
  int keyPosition = -1;
  const SqlFieldVector fields = e.session->describeTable(e.table, 1 | 2 | 4 | 8 | 32, &keyPosition);
  if (fields.isEmpty()) return wrer("unable to retrieve field from %s", e.table.c_str());
  // The position stays -1 when no key is reported; e.key is then empty and the table is read in
  // one piece.
  if (keyPosition >= 0 && keyPosition < fields.size()) e.key = fields[keyPosition].sqlName();
  e.columns = fields.listColumnSqlNames(false);
  if (withKey) e.columns.insertAt(0, e.key);
  // Output kind and separator.
  const bool mol = gecmop(cm_mol) != 0;
  const bool comma = gecmop(cm_separator) != 0;
  const bool header = gecmop(cm_header) != 0;
  // The bare word separator keeps the comma; separator=<s_> supplies its own character, which must
  // be exactly one.
  const KivString sep(geopst(cm_separator));
  char separator = ',';
  KivFileFormat kind = FileFormatUnknown;
  // The words win over the file name: mol first, then the two separator forms, and only without
  // them the extension. So mol with "out.csv" still writes SD text.
  if (mol) {
    kind = FileFormatSdf;
  } else if (comma) {
    kind = header ? FileFormatCsvHeader : FileFormatCsv;
  } else if (!sep.isEmpty()) {
    if (sep.length() != 1) return wrer("only one-character separators are supported");
    separator = sep[0];
    kind = header ? FileFormatCsvHeader : FileFormatCsv;
  } else {
    // Lowered so that "OUT.CSV" is recognised like "out.csv".
    const KivString ext = KivDir::fileExtension(file).asLower();
    if (ext == "csv") kind = header ? FileFormatCsvHeader : FileFormatCsv;
    else if (ext == "sdf" || ext == "mol" || ext == "rdf") kind = FileFormatSdf;
    else if (ext == VEK_SQLITE_FILE_EXT) kind = FileFormatSqlite;
    else return wrer("unsupported or unspecified file format for %s", file.c_str());
  }
  if (!e.key.isEmpty()) {
    e.last = e.session->maxPkey(e.table, e.key);
    e.block = kBlock;
  }
  if (kind == FileFormatSdf) return writeSd(e, file);
  if (kind == FileFormatSqlite) return writeDatabase(e, file);
  return writeDelimited(e, file, separator, kind == FileFormatCsvHeader);
}
